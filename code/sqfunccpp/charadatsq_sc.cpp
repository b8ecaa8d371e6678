/*
 * Exposes the battle engine to the Squirrel move scripts: small native functions read or change
 * one battle object, and the Register functions at the end bind them through Sqrat into root-table
 * entries such as BMvTbl, BMvCore, BMvIf and tKVB. Scripts mostly don't name the object they act
 * on; it is the current one of the battle status stack, which PushCharaData and PopCharaData
 * switch, so scripts have to balance the two. Without a current object the accessors fall back to
 * a neutral answer such as 0, -1 or an empty record. Objects reach scripts as CCharaData records
 * that carry an id, which is resolved again when the record is used.
 */
#include "code/sqfunccpp/charadatsq_sc.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <string>

#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/hits/btlclash.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/motion/btlknockback.h"
#include "code/btlfunc/objects/btlpatcmd.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/btlfunc/world/btlupdate.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/hits/btlclash.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/motion/btlknockback.h"
#include "code/btlfunc/objects/btlpatcmd.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/btlfunc/objects/btltagswitch.h"
#include "code/btlfunc/world/btlupdate.h"
#include "code/btlfunc/com/btlcom.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/sqfunccpp/btlmvdata.h"
#include "code/sqfunccpp/btlmvflags.h"
#include "code/sqfunccpp/btlmvinput.h"
#include "code/sqfunccpp/btlmvmotion.h"
#include "code/sqfunccpp/btlmvvalues.h"
#include "code/sqfunccpp/btlmvhit.h"
#include "code/sqfunccpp/btlmvinfo.h"
#include "code/sqfunccpp/btlsq_effobject.h"
#include "code/sqfunccpp/btlsq_efftools.h"
#include "code/sqfunccpp/btlsqdebug.h"
#include "code/sqfunccpp/scenestatus.h"
#include "code/squirrelfunc/sqslotread.h"
#include "librariesandsdks/sqrat/sqrat.h"
#include "code/btlfunc/objects/btlmovestatusnow.h"

using BtlSqCoreFunc::CCharaData;

// Tests a position state (0, 1 or 2) against a mask whose bits are 1, 2 and 4 for those states,
// the values scripts know as the _PosState_ constants. Kind 5 is 1 | 4, so state 2 with kind 5
// gives 1 and state 1 with kind 5 gives 0.
int PositionStateMatches(int state, int kind)
{
    switch (kind) {
    case 1: return state == 0 ? 1 : 0;
    case 2: return state == 1 ? 1 : 0;
    case 4: return state == 2 ? 1 : 0;
    case 5: return state == 0 || state == 2 ? 1 : 0;
    // All three bits are set, so the state isn't looked at.
    case 7: return 1;
    // Only the masks listed above are recognised; 3 and 6 land here and give 0 for each state.
    default: return 0;
    }
}

namespace {

// The operation codes scripts pass to Frame_Proc. They have to stay equal to _ValSet and _ValAdd
// in kMoveTableConstants, because scripts use those names.
constexpr int32_t kCharaScriptValSet = 0;
constexpr int32_t kCharaScriptValAdd = 2;

// The result can be null, so callers test it before use. It also changes when a script pushes
// another object, which is why each function asks anew instead of keeping the pointer.
CHARA_DATA* CharaScriptCurrent() { return BattleStatusStack().Current(); }

// ---- Checked access to the move records ----------------------------------------------------------

// Move code i (0..7) of a request; an index outside the codes reads 0.
int32_t MoveCode(const CMvRequest& r, int32_t i)
{
    // The range test comes before the cast, as a negative index turned into size_t would become a
    // huge one.
    return i >= 0 && i < CMvRequest::kMoveCodeCount ? r.words[size_t(CMvRequest::kMoveCodeWord + i)] : 0;
}
// Here the move codes start at word 0 of the record, while in CMvRequest they start at
// kMoveCodeWord, so the two readers can't share an offset.
int32_t PreviousMoveCode(const PREV_MOVE_RECORD& r, int32_t i)
{
    return i >= 0 && i < CMvRequest::kMoveCodeCount ? r.words[size_t(i)] : 0;
}

// Reads or writes one word of the current object's current move record.
int32_t GetWord(int word)
{
    // The word index isn't checked here. Callers pass either a CMvRequest constant or an index
    // they have already tested.
    CHARA_DATA* o = CharaScriptCurrent();
    return o ? o->currentMove.words[size_t(word)] : 0;
}
// Without a current object the value is dropped and the script isn't told.
void SetWord(int word, int32_t value)
{
    if (CHARA_DATA* o = CharaScriptCurrent()) o->currentMove.words[size_t(word)] = value;
}

// ---- Patterns and frames -------------------------------------------------------------------------

// A pattern name (first record of that name) or index; -1 for anything else.
int32_t ResolvePattern(const CHARA_DATA& o, const Sqrat::Object& pattern)
{
    // Scripts may give a pattern either way, so the type of the value decides. An integer is
    // handed back as it is, without a check against the pattern table, and may therefore be
    // negative.
    switch (pattern.GetType()) {
    case OT_INTEGER: return pattern.Cast<int32_t>();
    case OT_STRING: {
        // Only the object's own table is searched, and a name too long for the record's field
        // matches none.
        const std::string name = pattern.Cast<std::string>();
        if (o.patternTable == nullptr || name.size() >= sizeof(CJudraPattern::name)) return -1;
        return chara::FindPatternByName(o, name);
    }
    default: return -1;
    }
}

// Switches at once, starting at frame 0. An unresolved name yields -1, which makes this the same
// call that Frame_Proc uses to set frame 0 without naming a pattern.
int SetPattern(Sqrat::Object pattern)
{
    if (CHARA_DATA* o = CharaScriptCurrent()) chara::ChangePattern(*o, ResolvePattern(*o, pattern), 0);
    return 0;
}

// Leaves the switch to the pattern player by filling its pending fields. An unresolved or negative
// pattern changes nothing, so an earlier reservation survives.
int SetPattern_Reserve(Sqrat::Object pattern)
{
    CHARA_DATA* o = CharaScriptCurrent();
    if (o == nullptr) return 0;
    const int32_t p = ResolvePattern(*o, pattern);
    if (p >= 0) {
        o->player.pendingPattern = p;
        // Overwrites a frame reserved earlier, since that index belonged to another pattern. To
        // reserve both, the frame must come second, but JumpFrameID_Reserve looks its ID up in the
        // pattern now playing, not in the reserved one.
        o->player.pendingFrame = 0;
    }
    return 0;
}

// Accepts one pattern or an array that may mix names and indices, and gives 1 as soon as one of
// them is the pattern now playing. An empty array gives 0.
int CheckPattern(Sqrat::Object pattern)
{
    CHARA_DATA* o = CharaScriptCurrent();
    if (o == nullptr || o->currentPattern == nullptr) return 0;
    const int32_t current = o->player.pattern;
    if (pattern.GetType() != OT_ARRAY) return ResolvePattern(*o, pattern) == current ? 1 : 0;
    SQ_ObjectArray items(pattern);
    Sqrat::Object item;
    for (int i = 0; i < items.GetSize(); ++i) {
        // An element that can't be fetched is skipped instead of ending the search.
        if (items.GetAt(item, i) && ResolvePattern(*o, item) == current) return 1;
    }
    return 0;
}

// Sets or shifts the frame within the current pattern and returns the frame the player is on
// afterwards. Other operations, such as _ValGet, change nothing and so serve as a plain read.
int Frame_Proc(int n, int op)
{
    CHARA_DATA* o = CharaScriptCurrent();
    if (o == nullptr) return 0;
    const int32_t frame = o->player.frame;
    // Pattern -1 stands for the one already playing. A target below 0 is refused, not clamped:
    // from frame 3, adding -2 moves to frame 1, while adding -4 leaves frame 3 and returns 3.
    // Adding 0 is skipped so that it doesn't restart the frame.
    if (op == kCharaScriptValSet && n >= 0) chara::ChangePattern(*o, -1, n);
    else if (op == kCharaScriptValAdd && n != 0 && frame + n >= 0) chara::ChangePattern(*o, -1, frame + n);
    // Read back from the player instead of returning the requested number, so the script sees what
    // ChangePattern really left.
    return o->player.frame;
}

// The frame-ID functions look at the frame records of the current pattern: each frame carries a
// signed 16-bit ID and four parameter bytes for the scripts.
int GetFrameID()
{
    // Zero is also a possible ID, so a script can't tell a missing frame record from a frame whose
    // ID is 0.
    CHARA_DATA* o = CharaScriptCurrent();
    return o != nullptr && o->currentFrame != nullptr ? o->currentFrame->afid : 0;
}

// Parameter byte i (0..3) of the current frame; 0 for another index.
int GetFrameParam(int i)
{
    CHARA_DATA* o = CharaScriptCurrent();
    if (o == nullptr || o->currentFrame == nullptr || i < 0 || i >= 4) return 0;
    return o->currentFrame->afpa[i];
}

// Index of the first frame of the current pattern whose ID is id; -1 when none has it.
int32_t FindFrameId(const CHARA_DATA& o, int id)
{
    if (o.currentPattern == nullptr) return -1;
    // The lowest index wins when several frames share an ID, so later duplicates can't be reached
    // by ID.
    for (int i = 0; i < o.currentPattern->FrameCount(); ++i) {
        const CJudraFrame* f = o.currentPattern->Frame(i);
        if (f != nullptr && f->afid == id) return i;
    }
    return -1;
}

// Changes to the frame with that ID at once (dropping a reserved frame): the frame index, or -1.
int JumpFrameID(int id)
{
    CHARA_DATA* o = CharaScriptCurrent();
    if (o == nullptr) return -1;
    // The search comes before the change, so an unknown ID leaves the player on its frame.
    const int32_t frame = FindFrameId(*o, id);
    if (frame < 0) return -1;
    chara::ChangePattern(*o, -1, frame);
    return o->player.frame;
}

// Reserves the frame with that ID for the pattern player's next step: its index, or -1.
int JumpFrameID_Reserve(int id)
{
    CHARA_DATA* o = CharaScriptCurrent();
    if (o == nullptr) return -1;
    const int32_t frame = FindFrameId(*o, id);
    // Only the frame is reserved; a pending pattern set by SetPattern_Reserve stays as it is.
    if (frame >= 0) o->player.pendingFrame = frame;
    return frame;
}

// 1 when the current frame ends its pattern (end action 3) and its timer plus n reaches the
// frame length.
int CheckFrameFinalize(int n)
{
    CHARA_DATA* o = CharaScriptCurrent();
    if (o == nullptr || o->currentFrame == nullptr || o->currentFrame->endCode != 3) return 0;
    // Summed in 64 bits so that a large n can't overflow. With 8 ticks of 10 gone, n = 2 gives 1
    // and n = 1 gives 0, so scripts can ask a few ticks ahead.
    return int64_t(o->player.ticks) + n >= int64_t(o->player.duration) ? 1 : 0;
}

// The kind is one of the _PosState_ values; PositionStateMatches holds the rule for the combined
// ones.
int CheckPosState(int kind)
{
    CHARA_DATA* o = CharaScriptCurrent();
    if (o == nullptr) return 0;
    return PositionStateMatches(o->PositionState(), kind);
}

// ---- Move control --------------------------------------------------------------------------------

void SetNextMoveTable(std::string name)
{
    // Asks for the change through the pending move; the current move record isn't touched here.
    if (CHARA_DATA* o = CharaScriptCurrent()) RequestNextMoveTable(*o, std::move(name));
}
// Uses the same pending request as a real change of table, with a fixed name, and so competes with
// other requests in the same way.
void SetDeleteMoveTable() { SetNextMoveTable("..."); }

// Marks the current move as asked to end and stores the code next to it. The kind word is the one
// FromFinalize reads, but that function looks for kFinalized, not for the request written here.
void SetFinalize(int code)
{
    if (CHARA_DATA* o = CharaScriptCurrent()) {
        o->currentMove.words[CMvRequest::kKindWord] = kFinalizeRequested;
        o->currentMove.words[CMvRequest::kFinalizeCodeWord] = code;
    }
}
// Changes the code alone and doesn't ask for the end of the move, unlike SetFinalize.
void SetFinalizeCode(int code) { SetWord(CMvRequest::kFinalizeCodeWord, code); }
int GetFinalizeCode() { return GetWord(CMvRequest::kFinalizeCodeWord); }
int FromFinalize() { return GetWord(CMvRequest::kKindWord) == kFinalized ? 1 : 0; }
// Shorthand for code 0: it reaches the same word as SetMoveCodeEx with index 0.
void SetMoveCode(int v) { SetWord(CMvRequest::kMoveCodeWord, v); }
int GetMoveCode() { return GetWord(CMvRequest::kMoveCodeWord); }
void SetMoveCodeEx(int i, int v)
{
    // SetWord doesn't check its index, so without this test a wrong script index would overwrite
    // an unrelated word of the move record.
    if (i >= 0 && i < CMvRequest::kMoveCodeCount) SetWord(CMvRequest::kMoveCodeWord + i, v);
}
int GetMoveCodeEx(int i)
{
    CHARA_DATA* o = CharaScriptCurrent();
    return o ? MoveCode(o->currentMove, i) : 0;
}
int GetCmdNumber()
{
    CHARA_DATA* o = CharaScriptCurrent();
    return o ? o->currentMove.kind1 : 0;
}
// The index a script passes is ignored; each index gives the same value.
int GetCmdParam(int)
{
    CHARA_DATA* o = CharaScriptCurrent();
    return o ? o->currentMove.kind2 : 0;
}
void SetMvAction(int v) { SetWord(CMvRequest::kMoveActionWord, v); }
int GetMvAction() { return GetWord(CMvRequest::kMoveActionWord); }
void SetSparkDisableAttack(int v) { SetWord(CMvRequest::kSparkAttackWord, v); }
int GetSparkDisableAttack() { return GetWord(CMvRequest::kSparkAttackWord); }
void SetSparkDisableMove(int v) { SetWord(CMvRequest::kSparkMoveWord, v); }
int GetSparkDisableMove() { return GetWord(CMvRequest::kSparkMoveWord); }
// The level is kept on the object itself and not in the move record, so it isn't part of what the
// move code functions read or write.
void SetSkillLv(int v)
{
    if (CHARA_DATA* o = CharaScriptCurrent()) o->skillLevel = v;
}
int GetSkillLv()
{
    CHARA_DATA* o = CharaScriptCurrent();
    return o ? o->skillLevel : 0;
}
std::string GetMvName()
{
    CHARA_DATA* o = CharaScriptCurrent();
    return o ? o->currentMove.name : std::string();
}
// The ChangeMv_ functions read previousMove, a separate record from currentMove, so a script can
// look at the move it came from while its own is already in place.
std::string ChangeMv_GetMvName()
{
    CHARA_DATA* o = CharaScriptCurrent();
    return o ? o->previousMove.name : std::string();
}
int ChangeMv_GetMoveCodeEx(int i)
{
    CHARA_DATA* o = CharaScriptCurrent();
    return o ? PreviousMoveCode(o->previousMove, i) : 0;
}
int ChangeMv_GetMvAction()
{
    CHARA_DATA* o = CharaScriptCurrent();
    return o ? o->previousMove.words[PREV_MOVE_RECORD::kMoveActionWord] : 0;
}

// Worked out anew from the object on each call, whereas GetMvStatusBF hands out a stored copy.
BtlMvFunc::MvStatus GetMvStatus()
{
    const CHARA_DATA* o = CharaScriptCurrent();
    return o ? ReadMoveStatus(*o) : BtlMvFunc::MvStatus{};
}

// The status the fighter's owner player kept at its last move change; zero for any other object.
BtlMvFunc::MvStatus GetMvStatusBF()
{
    const CHARA_DATA* o = CharaScriptCurrent();
    if (o == nullptr || o->IsEffect()) return {};
    const PLAYER_DATA* p = o->GetRootPlayer();
    return p ? p->lastMoveStatus : BtlMvFunc::MvStatus{};
}

// Whether the other object (datatype 1 the root, 2 the linked object) is still in the move whose
// serial number this object remembered; with setid non-zero a different serial is remembered.
int CheckMvUniqueID(Sqrat::Object table)
{
    // Returns 1 while the serials match and 0 otherwise, also for a bad table, an unknown datatype
    // or an object that is gone.
    CHARA_DATA* o = CharaScriptCurrent();
    if (o == nullptr || table.GetType() != OT_TABLE) return 0;
    const int32_t kind = SqGetIntSlot(table, "datatype", 0);
    const CHARA_DATA* other = nullptr;
    if (kind == 1) other = o->GetRootPlayer();
    else if (kind == 2) other = ResolveObject(o->linked);
    else return 0;
    // A serial of 0 on this object is treated as having no move to compare for, so nothing is
    // remembered either.
    if (other == nullptr || o->moveUniqueId == 0) return 0;
    if (other->moveUniqueId == o->rememberedMoveId) return 1;
    // Remembering doesn't turn this call into a match. With 5 remembered and the other object in
    // move 7, a call with setid returns 0 and stores 7; the next call returns 1 as long as move 7
    // goes on.
    if (SqGetIntSlot(table, "setid", 0) != 0) o->rememberedMoveId = other->moveUniqueId;
    return 0;
}

// ---- BMvIf ---------------------------------------------------------------------------------------

// Runs one pattern command {type, param[0..9]} on the current object, unless the stop list holds
// the object; 1 when the command was handed over.
int CharaScriptStdCall(Sqrat::Object table)
{
    CHARA_DATA* o = CharaScriptCurrent();
    if (o == nullptr || table.GetType() != OT_TABLE) return 0;
    CJudraIfRecord command;
    command.type = SqGetIntSlot(table, "type", 0);
    // Type 0, which is also what a missing type slot reads as, counts as no command.
    if (command.type == 0) return 0;
    effscript::ReadIntegerParams(table.GetSlot("param"), command.params);
    return PatternCommandStdCall(*o, command);
}

// ---- BMvCore -------------------------------------------------------------------------------------

CCharaData Record(CHARA_DATA* o, bool activeFlag = false)
{
    // With activeFlag set, an existing but inactive object gives IsDone 0 and still carries its
    // id. Without it, IsDone is 1 for an object that exists, active or not. Only a null object
    // gives the empty record.
    if (o == nullptr) return {};
    return CCharaData{activeFlag ? (o->IsActive() ? 1 : 0) : 1, o->id};
}

CCharaData GetMyCharaData() { return Record(CharaScriptCurrent()); }
CCharaData GetPlayerCharaData()
{
    CHARA_DATA* o = CharaScriptCurrent();
    return o ? Record(o->GetRootChara()) : CCharaData{};
}
CCharaData GetParentCharaData()
{
    CHARA_DATA* o = CharaScriptCurrent();
    return o ? Record(ResolveObject(o->parent)) : CCharaData{};
}

// Shared by the three getters below: the member pointer picks which remembered id to follow. The
// id is resolved now, so an object that has gone since gives an empty record.
CCharaData LastLinked(ObjectId CHARA_DATA::*link, int root)
{
    CHARA_DATA* o = CharaScriptCurrent();
    if (o == nullptr) return {};
    CHARA_DATA* target = ResolveObject(o->*link);
    if (target != nullptr && root != 0) {
        // If the root can't be resolved, the object itself is kept as the answer.
        if (CHARA_DATA* r = ResolveObject(target->root)) target = r;
    }
    return Record(target, true);
}
CCharaData GetLastDamageCharaData(int root) { return LastLinked(&CHARA_DATA::lastDamaged, root); }
CCharaData GetLastHitCharaData(int root) { return LastLinked(&CHARA_DATA::lastHit, root); }
CCharaData GetLastCatchCharaData(int root) { return LastLinked(&CHARA_DATA::lastCaught, root); }

void SetLastDamageCharaData(CCharaData record)
{
    CHARA_DATA* o = CharaScriptCurrent();
    CHARA_DATA* target = record.Resolve();
    if (o == nullptr || target == nullptr) return;
    // Objects of class 240 and up that carry flag 0x8000 are recorded as their root, if it
    // resolves. Both conditions are needed; others are stored as themselves.
    if (target->objectClass >= 240 && (target->objectFlags & 0x8000) != 0) {
        if (CHARA_DATA* r = ResolveObject(target->root)) target = r;
    }
    o->lastDamaged = target->id;
}

// Makes the record's object the current one for the calls that follow, until PopCharaData. The
// script pops once per push whatever this returns.
int PushCharaData(CCharaData record)
{
    if (CHARA_DATA* target = record.Resolve()) {
        BattleStatusStack().Push({target, 0});
        // The object has been pushed even when this gives 0, for instance for a record taken from
        // an inactive object.
        return record.IsDone != 0 ? 1 : 0;
    }
    // An unresolved record still pushes, repeating the top entry. The current object stays the
    // same and the script's matching pop removes this copy, not an entry that belongs to an outer
    // caller.
    BattleStatusStack().Push(BattleStatusStack().Top());
    return 0;
}
int PopCharaData()
{
    // The result is 1 in either case, so it doesn't tell a script whether something was removed.
    BattleStatusStack().Pop();  // an empty stack stays empty
    return 1;
}
int CharaScriptGetCharaNo()
{
    CHARA_DATA* o = CharaScriptCurrent();
    return o ? o->charaNumber : -1;
}
int AlwaysZero() { return 0; }

// The team record of the object's side when that side plays as a tag team, else null.
const SIDE_TEAM_INFO* TagTeamOf(const CHARA_DATA& o)
{
    // The mask keeps the index to the two sides.
    const SIDE_TEAM_INFO& team = SideTeamInfo(o.side & 1);
    return team.teamMode == 1 ? &team : nullptr;
}

// -1 without an object or outside a tag side; 1 for the side's fighter in play, else 0.
int GetTagStatus()
{
    CHARA_DATA* o = CharaScriptCurrent();
    const SIDE_TEAM_INFO* team = o ? TagTeamOf(*o) : nullptr;
    if (team == nullptr) return -1;
    // Fighter slots alternate between the sides: slot = side + 2 * member. On side 1 with
    // activeMember 1, the fighter in play is the one in slot 3. Effects owned by that fighter give
    // 0 because of the IsFighter test.
    return o->IsFighter() && int32_t(o->ownerSlot) == (o->side & 1) + 2 * team->activeMember ? 1 : 0;
}

// The other member of a tag fighter's side: the one in play when this fighter waits.
CCharaData GetPertnerCharaData()
{
    CHARA_DATA* o = CharaScriptCurrent();
    const SIDE_TEAM_INFO* team = o && o->IsFighter() ? TagTeamOf(*o) : nullptr;
    const PLAYER_DATA* self = o ? o->GetRootPlayer() : nullptr;
    if (team == nullptr || self == nullptr) return {};
    const int32_t active = team->activeMember & 1;
    // With member 0 active, the fighter in play gets member 1 and the waiting one gets member 0.
    // The answer rests on this fighter's own waiting flag, not on a comparison of slots.
    const int32_t member = (self->playerFlags & kPlayerWaiting) ? active : 1 - active;
    const int32_t slot = team->memberSlots[size_t(member)];
    // A side's member slot may hold a number outside the fighter slots, and it must not reach
    // Player.
    if (slot < 0 || slot >= kFighterSlots) return {};
    return Record(&Battle().Player(slot), true);
}

// The object its root holds (or it holds itself when the root holds none).
CCharaData GetCaptureCharaData()
{
    CHARA_DATA* o = CharaScriptCurrent();
    if (o == nullptr) return {};
    CHARA_DATA* root = o->GetRootChara();
    // The root's link is tried first, so an effect reports what its fighter holds. An object
    // without a root uses its own link here.
    CHARA_DATA* held = ResolveObject((root ? root : o)->linked);
    return Record(held ? held : ResolveObject(o->linked));
}

// A tag side's change of fighters: the waiting member comes into play; 1 when it switched.
int Brannwe_CallSwitch()
{
    CHARA_DATA* o = CharaScriptCurrent();
    const SIDE_TEAM_INFO* team = o ? TagTeamOf(*o) : nullptr;
    if (team == nullptr) return 0;
    const int32_t active = team->activeMember & 1;
    const int32_t inPlay = team->memberSlots[size_t(active)], waiting = team->memberSlots[size_t(1 - active)];
    // Both slots are checked before either is used, so an incomplete team leaves the fighters as
    // they are and returns 0.
    if (inPlay < 0 || inPlay >= kFighterSlots || waiting < 0 || waiting >= kFighterSlots) return 0;
    CBattleWorld& w = Battle();
    return SwitchTagCharacter(w.Player(inPlay), w.Player(waiting)) == 1 ? 1 : 0;
}

// Hands the setup word of the object's side through unchanged, so scripts shouldn't count on just
// 0 or 1.
int GetBossFlag()
{
    CHARA_DATA* o = CharaScriptCurrent();
    return o ? GetPcInfo(o->side & 1).setupWords[1] : 0;
}

// The value belongs to the whole battle; the current object only decides whether it is given out.
int GetBossRushFlag() { return CharaScriptCurrent() ? Battle().status.bossRush : 0; }

// Same search as GetEnemyCharaData called with neither type nor length.
CCharaData GetNearEnemyCharaData()
{
    CHARA_DATA* o = CharaScriptCurrent();
    return o ? Record(FindNearestEnemy(*o, 0, 0)) : CCharaData{};
}

// An argument that isn't a table is no error: type and length are then both 0.
CCharaData GetEnemyCharaData(Sqrat::Object args)
{
    CHARA_DATA* o = CharaScriptCurrent();
    if (o == nullptr) return {};
    const bool table = args.GetType() == OT_TABLE;
    const int32_t type = table ? SqGetIntSlot(args, "type", 0) : 0;
    const int32_t length = table ? SqGetIntSlot(args, "length", 0) : 0;
    return Record(FindNearestEnemy(*o, type, length));
}

// Asks on behalf of the root character, so an effect gets the same answer as the fighter it
// belongs to.
CCharaData GetActiveCharaData()
{
    CHARA_DATA* o = CharaScriptCurrent();
    return o ? Record(GetSideActivePlayer(o->GetRootChara())) : CCharaData{};
}

// Ignores its argument and starts no work; the result only says that there is a current object.
int CallEntryBCCachePreTransfer(Sqrat::Object) { return CharaScriptCurrent() ? 1 : 0; }

// BtlSqCoreFunc::CFindObject: walks the current object's children by battle id.
struct CFindObjectState {
    // Starts at 1 so that a search that has not found an owner with children ends at once.
    int32_t done = 1;
    // Next slot of the children array to read; it also counts empty slots.
    int32_t next = 0;
    // Live children met since SetFirst, compared with childCount to stop early.
    int32_t examined = 0;
    // Kept as an id and resolved on each call, so an owner that disappears between calls ends the
    // search instead of leaving a stale pointer.
    ObjectId owner = 0;

    // The owner is fixed here. Objects pushed or popped later don't change whose children are
    // walked.
    CFindObjectState()
    {
        if (CHARA_DATA* o = CharaScriptCurrent()) owner = o->id;
        SetFirst();
    }
    // Rewinds to the first child and reads childCount again, so a script can reuse one finder
    // after the set of children has changed.
    void SetFirst()
    {
        next = 0;
        examined = 0;
        const CHARA_DATA* o = ResolveObject(owner);
        done = (o == nullptr || o->childCount <= 0) ? 1 : 0;
    }
    // Returns the next child whose number is id, or simply the next child when id is negative, and
    // goes on from there at the following call. An empty record means there are no more. Looking
    // for a second id needs SetFirst first, as children already passed over aren't seen again.
    CCharaData Get(int id)
    {
        const CHARA_DATA* o = ResolveObject(owner);
        while (!done && o != nullptr) {
            if (next >= int32_t(o->children.size())) {
                done = 1;
                break;
            }
            // The position moves on before the null test, so an empty slot is skipped and can't
            // stall the loop.
            CHARA_DATA* child = ResolveObject(o->children[size_t(next++)]);
            if (child == nullptr) continue;
            ++examined;
            // Spares reading the empty tail of the array. With childCount 2 and children in slots
            // 0 and 5, the second live child sets done and the slots from 6 on are not read. It is
            // set before the id test, so that last child can still be returned by this call.
            if (examined >= o->childCount) done = 1;
            if (id < 0 || int32_t(child->objectNumber) == id) return Record(child);
        }
        return {};
    }
};
// Index 0: the other party of the clash or attack catch the battle is checking; {0, null} else.
CCharaData GetParamCharaData(int index)
{
    if (index != 0 || CurrentBattle() == nullptr) return {};
    return Record(ParamCharaData());
}
// Comes from the scene and not from a battle object, so it needs no current object.
int VsScreen_GetCharaNo() { return GetSceneVsCharaNo(); }

// ---- tKVB ----------------------------------------------------------------------------------------

int CharaScriptZeroNoArgs() { return 0; }
// These functions ignore their arguments and return a constant. There is one per signature because
// Sqrat takes the argument count and types a script must pass from the C++ function type.
int CharaScriptZeroInt(int) { return 0; }
int ZeroIntInt(int, int) { return 0; }
int ZeroObject(Sqrat::Object) { return 0; }
int OneInt(int) { return 1; }
int OneTextIntInt(const char*, int, int) { return 1; }
int OneTextInt(const char*, int) { return 1; }
int OneIntIntTextInt(int, int, const char*, int) { return 1; }
int MinusOneNoArgs() { return -1; }
int MinusOneInt(int) { return -1; }
void NothingNoArgs() {}
void CharaScriptNothingInt(int) {}
void NothingIntInt(int, int) {}

int IsSingleMode()
{
    if (CurrentBattle() == nullptr) return 0;
    const BTL_STATUS& st = Battle().status;
    if (st.battleMode == 5) return 1;
    // Mode 0 counts only for play kinds 0, 2, 3 and 4, so play kind 1 gives 0; mode 5 has already
    // been accepted above for any play kind.
    return st.battleMode == 0 && (st.playKind == 0 || st.playKind == 2 || st.playKind == 3 || st.playKind == 4) ? 1 : 0;
}

// Either battle freeze flag (network stop, pause) holds the battle.
bool BattleFrozen(const CBattleWorld& w) { return w.g.NetworkStop || w.g.PauseFlag; }

// Hit points and recoverable hit points within 0 and the character's maximum (when its definition
// gives one), the recoverable ones at least the hit points.
void ClampHitPoints(CHARA_DATA& o, int64_t health, int64_t recoverable)
{
    const CHARA_DEFINITION* def = o.GetCharaDef();
    // Without a limit from the definition the largest 32-bit value is used, which keeps the casts
    // below within range.
    const int64_t max = def != nullptr && def->maxLife > 0 ? def->maxLife : INT32_MAX;
    health = std::clamp<int64_t>(health, 0, max);
    // Has to follow the line above, since the clamped hit points are the lower bound here. With a
    // maximum of 1000, a request for 1100 and 950 becomes 1000 and 1000.
    recoverable = std::clamp<int64_t>(recoverable, health, max);
    o.health = int32_t(health);
    o.recoverableHealth = int32_t(recoverable);
}

// Adds hp and hpsource, either of which may be negative, to the current values. While the battle
// is frozen nothing changes and the result is 0.
int HP_Add(Sqrat::Object args)
{
    CHARA_DATA* o = CharaScriptCurrent();
    if (o == nullptr || CurrentBattle() == nullptr || BattleFrozen(Battle())) return 0;
    const bool table = args.GetType() == OT_TABLE;
    const int32_t hp = table ? SqGetIntSlot(args, "hp", 0) : 0;
    const int32_t source = table ? SqGetIntSlot(args, "hpsource", 0) : 0;
    // The sums are made in 64 bits, so huge script values reach the clamp without overflowing.
    ClampHitPoints(*o, int64_t(o->health) + hp, int64_t(o->recoverableHealth) + source);
    // Starts the regeneration delay again on each accepted call, even when both amounts are 0 or
    // the argument isn't a table.
    if (const CHARA_DEFINITION* def = o->GetCharaDef()) o->regenDelay = def->regenDelay;
    return 1;
}

// The source-damage mode: a timed value whose running time a flag with bit 0x80 protects.
int HP_SourceDamMode(Sqrat::Object args)
{
    CHARA_DATA* o = CharaScriptCurrent();
    if (o == nullptr) return 0;
    const bool table = args.GetType() == OT_TABLE;
    // Only the low 8 bits are kept, so a value of 256 is stored as 0.
    const uint8_t value = uint8_t(table ? SqGetIntSlot(args, "value", 0) : 0);
    const int32_t time = table ? SqGetIntSlot(args, "time", 0) : 0;
    const uint8_t flag = uint8_t(uint16_t(table ? SqGetIntSlot(args, "flag", 0) : 0));
    TIMED_OVERRIDE<uint8_t>& mode = o->overrides.damageSourceMode;
    // The bit is tested in the flag of the new request, not in the one stored earlier. With 30
    // frames left, a call with flag 0x80 and time 60 returns 1 but leaves the 30; the same call
    // with flag 0 replaces them with 60.
    if ((flag & 0x80) != 0 && mode.frames > 0) return 1;
    mode.frames = time;
    mode.value = value;
    mode.clearMask = flag;
    return 1;
}

// Adds to the owner player's reverse correction (kept in 0..10000) and lengthens its recovery time.
int ReverseCorrect_Set(Sqrat::Object args)
{
    CHARA_DATA* o = CharaScriptCurrent();
    PLAYER_DATA* p = o != nullptr ? o->GetRootPlayer() : nullptr;
    if (p == nullptr) return 0;
    const bool table = args.GetType() == OT_TABLE;
    // Widened before the addition, so the limits below see the true sum.
    const int64_t correction = int64_t(table ? SqGetIntSlot(args, "hosei", 0) : 0) + p->reductionValue;
    const int32_t recovery = table ? SqGetIntSlot(args, "recovery", 60) : 60;
    // From 9500, adding 800 gives 10000; from 300, adding -500 gives 0.
    p->reductionValue = correction > 10000 ? 10000 : correction < 1 ? 0 : int32_t(correction);
    // The longer delay wins: a recovery of 60 leaves a remaining 90 alone and raises a remaining
    // 20 to 60. The function returns 0 either way.
    p->reductionDelay = std::max(recovery, p->reductionDelay);
    return 0;
}

// A demo battle, a replay playing back, or an online match watched from outside both sides.
int IsNotPlayMode()
{
    if (CurrentBattle() == nullptr) return 0;
    CBattleWorld& w = Battle();
    BATTLE_SERVICES& s = w.Services();
    if (w.status.demo != 0 || s.replay->ReplayMode() == 2) return 1;
    // The side number is only asked for in a network battle, so a local match ends up with 0.
    return s.online->IsNetworkBattle() && s.online->MatchSideNumber(0) < 0 ? 1 : 0;
}

// Online only: 1 for a spectator (no first side number) and for objects of the second side.
int IsNotEnemySide()
{
    CHARA_DATA* o = CharaScriptCurrent();
    if (o == nullptr || CurrentBattle() == nullptr) return 0;
    IBattleOnlineServices& online = *Battle().Services().online;
    // Offline both sides get 0, so a script can't use this to tell the sides apart in a local
    // match.
    if (!online.IsNetworkBattle()) return 0;
    if (online.MatchSideNumber(0) < 0) return 1;
    return o->side == online.MatchSideNumber(1) ? 1 : 0;
}

// Gives scripts that call these names a function with a fixed answer, since Squirrel raises an
// error when a script calls a slot that doesn't exist. The groups follow the signature and result;
// to give one name real behaviour, take it out of its list, or the entry in the list would bind it
// as well.
void RegisterKvbStubs(Sqrat::Table& t)
{
    for (const char* name : {"Wildcard_GetValue", "Wildcard_GetMax", "Wildcard_CheckTime", "Wildcard_CheckStatus",
                             "Wildcard_GetTime", "Wildcard_FinalizeProc", "Wildcard_SubMax", "Surge_IsUse",
                             "Surge_GetUseMode", "Surge_CheckPeakMode", "Surge_EndPeakMode", "Ember_CheckMode",
                             "Ember_GetTimeCost", "Ember_UseGauge", "Tide_GetType", "Tide_GetValue",
                             "Tide_TideDriveEnd", "Tide_TideDriveIsInfinite", "Support_IsUse", "Support_Use",
                             "Support_GetCallCount", "Support_GetRecastCost", "Support_GetType", "Support_GetCharaNo",
                             "Support_GetSelectColor", "SubSp_GetChara", "SubSp_GetType"}) {
        t.Func(name, &CharaScriptZeroNoArgs);
    }
    for (const char* name : {"Wildcard_Add", "WildcardWatch_GetParam", "Surge_AddPoint", "Surge_Use", "Surge_SetFailed",
                             "Tide_SetType", "Tide_SetValue", "Tide_AddValue", "Support_SetFailed",
                             "Support_StartRecast", "Support_SetRecastCost", "Orb_GetRunFlag", "Orb_IsWorking",
                             "Orb_IsWorkingEff", "PowerUpSys_GetCount"}) {
        t.Func(name, &CharaScriptZeroInt);
    }
    for (const char* name : {"Wildcard_TimeAdd", "Surge_SetPeakTime"}) t.Func(name, &ZeroIntInt);
    for (const char* name : {"Surge_SetParam", "Tide_TideDriveStart"}) t.Func(name, &ZeroObject);
    // These two-valued answers are 1 and not 0, so scripts that test the result take the branch
    // for success.
    t.Func("Tide_ChangeTideDriveTimeSpeed", &OneInt);
    t.Func("Support_SetMessage", &OneTextIntInt);
    t.Func("Orb_SetMessage", &OneTextInt);
    t.Func("Orb_SetMessageEx", &OneIntIntTextInt);
    // The last result is -1 here and for the next name, which keeps it apart from the 0 that
    // PowerUpSys_GetCount gives.
    t.Func("PowerUpSys_GetLast", &MinusOneNoArgs);
    t.Func("PowerUpSys_IsDouble", &MinusOneInt);
    for (const char* name : {"Wildcard_SetTimeValue", "WildcardWatch_SetEndPalette", "WildcardWatch_SetParam",
                             "ExOrb_Attack"}) {
        t.Func(name, &NothingIntInt);
    }
    for (const char* name : {"Wildcard_SetInstallCount", "Wildcard_TimeDamageMinus", "Support_SetPowerupRecastMax",
                             "Orb_AddCount", "SkillCountPlus"}) {
        t.Func(name, &CharaScriptNothingInt);
    }
    for (const char* name : {"Wildcard_TimeClear", "AchievementSousai"}) t.Func(name, &NothingNoArgs);
}

// ---- Constants -----------------------------------------------------------------------------------

constexpr NamedConstant kMoveTableConstants[] = {
    {"_isDebugModeExe", 0}, {"_PlatformType", 0}, {"_PlatformAPM", 0}, {"_DevWindows", 1}, {"_DevPS3", 0},
    {"_DevVITA", 0}, {"_DevPS4", 0}, {"_DevPS5", 0}, {"_PrioType_", 7}, {"_ValSet", 0}, {"_ValGet", 1},
    {"_ValAdd", 2}, {"_ValClear", 3}, {"_ValErase", 4}, {"_ValCheck", 5},
    {"_MoveCode0_NoMoveBasicAction", 16777216}, {"_ClearFlag_ChangeMv", 1}, {"_ClearFlag_ChangeFrame", 2},
    {"_ClearFlag_ChangePattern", 4}, {"_ClearFlag_ComboEnd", 64}, {"_PosState_Stand", 1}, {"_PosState_Air", 2},
    {"_PosState_Crouch", 4}, {"_PosState_Ground", 5}, {"_PosState_Always", 7}, {"_MvStFlag_CounterAtk", 1},
    {"_MvStFlag_CounterDef", 2}, {"_MvStFlag_DangerHPDef", 4}, {"_MvStFlag_DangerHPAtk", 8},
    {"_HitType_Guard", 1}, {"_HitType_Damage", 2}, {"_HitType_Sousai", 4}, {"_HitType_Hit", 7},
    {"_HitType_SuperArmor", 8}, {"_HitType_FlagSousai", 16}, {"_HitType_Player", 32}, {"_HitType_Partner", 64},
    {"_Judra_Error", -7654321},
};

// The flag and state constants of vConst, in registration order; the values are the battle
// engine's own flag bits. The hit-box extra flags _JudraFlag_FlagEx00..24 follow the table.
constexpr NamedConstant kVConstConstants[] = {
    {"_Status_Stand", 0},
    {"_Status_Air", 1},
    {"_Status_Crouch", 2},
    {"_GuardFlag_Stand", 1},
    {"_GuardFlag_Air", 2},
    {"_GuardFlag_Crouch", 4},
    {"_GuardFlag_ShStand", 0x10},
    {"_GuardFlag_ShAir", 0x20},
    {"_GuardFlag_ShCrouch", 0x40},
    {"_GuardFlag_ShXStand", 0x80000},
    {"_GuardFlag_ShXAir", 0x100000},
    {"_GuardFlag_ShXCrouch", 0x200000},
    {"_GuardFlag_XStand", 0x100},
    {"_GuardFlag_XAir", 0x200},
    {"_GuardFlag_XCrouch", 0x400},
    {"_GuardFlag_XBound", 0x800},
    {"_GuardFlag_XGuard", 0x1000},
    {"_GuardFlag_XDown", 0x2000},
    {"_GuardFlag_XExceptGuard", 0x4000},
    {"_GuardFlag_XExceptDown", 0x8000},
    {"_GuardFlag_XRemoveBound", 0x10000},
    {"_GuardFlag_XRemoveDamage", 0x20000},
    {"_GuardFlag_XRemoveDamagePlus", 0x40000},
    {"_ThrowType_IsDone", 1},
    {"_ThrowType_Kasanari", 2},
    {"_ThrowType_Center", 4},
    {"_ThrowType_HitNageMuteki", 8},
    {"_ThrowType_NoRecover", 0x10},
    {"_ThrowType_NoRecoverEx", 0x20},
    {"_ThrowType_TypeBlow", 0x40},
    {"_FrameFlagEx_ChakutiEnd", 1},
    {"_FrameFlagEx_LoopCheck", 2},
    {"_FrameFlagEx_JumpRel", 4},
    {"_FrameFlagEx_LEJumpRel", 8},
    {"_StatusFlag0_GuardS", 0x100},
    {"_StatusFlag0_GuardC", 0x200},
    {"_StatusFlag0_GuardA", 0x400},
    {"_StatusFlag1_ExCancel", 1},
    {"_StatusFlag1_JumpCancel", 4},
    {"_StatusFlag1_RelayTurn", 8},
    {"_StatusFlag1_GuardRev", INT32_MIN},
    {"_StatusFlag1_HitEraseDisable", 0x10},
    {"_AtkFlag_HpCut", 1},
    {"_AtkFlag_NoKo", 2},
    {"_AtkFlag_ComboEnd", 4},
    {"_AtkFlag_ChgCounterVec", 0x10},
    {"_AtkFlag_NoHitPlus", 0x20},
    {"_AtkFlag_HitYure", 0x40},
    {"_AtkFlag_NoAirUkemi", 0x80},
    {"_AtkFlag_NoGroundUkemi", 0x100},
    {"_AtkFlag_TeamHit", 0x200},
    {"_AtkFlag_NoHitStop", 0x400},
    {"_AtkFlag_NoFirstAttack", 0x1000},
    {"_AtkFlag_ChgReflexHitVec", 0x4000},
    {"_AtkFlag_GuardStop", 0x10000},
    {"_AtkFlag_NoBoundCorrect", 0x20000},
    {"_AtkFlag_NoCounter", 0x40000},
    {"_AtkFlag_VectorSp", 0x80000},
    {"_AtkFlag_NoBoundCorrectPlus", 0x100000},
    {"_AtkFlag_NoPrio", 0x200000},
    {"_AtkFlag_NoWallUkemi", 0x800000},
    {"_AtkFlag_SwingPlus", 0x1000000},
    {"_AtkFlag_AttackStop", 0x2000000},
    {"_AtkFlag_ChgHitFlagVec", 0x4000000},
    {"_AtkFlag_TimeCorrect", 0x8000000},
    {"_AtkFlag_NoBurst", 0x20000000},
    {"_AtkFlag_ArmorBreak", 0x8000},
    {"_JudraFlag_Head", 1},
    {"_JudraFlag_Body", 2},
    {"_JudraFlag_Legs", 4},
    {"_JudraFlag_FireBall", 8},
    {"_JudraFlag_Throw", 0x10},
    {"_JudraFlag_Reverse", 0x40000000},
    {"_Jud6Judra_Attack", 0},
    {"_Jud6Judra_Kasanari", 1},
    {"_Jud6Judra_Kurai", 2},
    {"_Jud6Judra_Etc", 3},
};

// The _PAniFlag_ and _PAniFrame_ values are two separate numberings that overlap, so a value means
// nothing without knowing which group it came from.
constexpr NamedConstant kPAniConstants[] = {
    {"_PAniFlag_JpEqual", 1},    {"_PAniFlag_JpGrater", 2},  {"_PAniFlag_JpLess", 3},
    {"_PAniFrame_IpNormal", 0},  {"_PAniFrame_IpAccel", 1},  {"_PAniFrame_IpDecel", 2},
    {"_PAniFrame_IpAccelEx", 3}, {"_PAniFrame_IpDecelEx", 4}, {"_PAniFrame_IpAtoD", 5},
    {"_PAniFrame_IpDtoA", 6},    {"_PAniFrame_IpNone", 7},
};

}  // namespace

// Builds a fresh request that carries only the name, with the other fields at their defaults.
// Whether it takes the place of a request already pending is left to AssignIfPriority, so a call
// here doesn't promise that the move changes.
void RequestNextMoveTable(CHARA_DATA& o, std::string name)
{
    CMvRequest request;
    request.name = std::move(name);
    o.pendingMove.AssignIfPriority(request, true);
}

// ---- Registration --------------------------------------------------------------------------------

void RegisterBMvCoreTable(HSQUIRRELVM vm)
{
    Sqrat::Table t(vm);
    t.Func("GetMyCharaData", &GetMyCharaData)
        .Func("GetCaptureCharaData", &GetCaptureCharaData)
        .Func("GetParentCharaData", &GetParentCharaData)
        .Func("GetPlayerCharaData", &GetPlayerCharaData)
        .Func("GetNearEnemyCharaData", &GetNearEnemyCharaData)
        .Func("GetEnemyCharaData", &GetEnemyCharaData)
        .Func("GetLastDamageCharaData", &GetLastDamageCharaData)
        .Func("SetLastDamageCharaData", &SetLastDamageCharaData)
        .Func("GetLastHitCharaData", &GetLastHitCharaData)
        .Func("GetLastCatchCharaData", &GetLastCatchCharaData)
        .Func("CallEntryBCCachePreTransfer", &CallEntryBCCachePreTransfer)
        .Func("Brannwe_CallSwitch", &Brannwe_CallSwitch)
        .Func("GetTagStatus", &GetTagStatus)
        .Func("GetCharaNo", &CharaScriptGetCharaNo)
        .Func("GetBossFlag", &GetBossFlag)
        .Func("GetBossRushFlag", &GetBossRushFlag)
        .Func("VsScreen_GetCharaNo", &VsScreen_GetCharaNo)
        .Func("GetActiveCharaData", &GetActiveCharaData)
        .Func("GetPertnerCharaData", &GetPertnerCharaData)
        .Func("PushCharaData", &PushCharaData)
        .Func("PopCharaData", &PopCharaData)
        .Func("GetParamCharaData", &GetParamCharaData)
        .Func("IsJud6Squirrel", &AlwaysZero);
    // The getters above return CCharaData by value, and Sqrat can only hand such an instance to a
    // script once the class is known to this VM. Scripts see IsDone and the four methods; the id
    // isn't exposed to them.
    t.Bind("CCharaData", Sqrat::Class<CCharaData>(vm)
                             .Var("IsDone", &CCharaData::IsDone)
                             .Func("push", &CCharaData::push)
                             .Func("pop", &CCharaData::pop)
                             .Func("isdone", &CCharaData::isdone)
                             .Func("isPlayer", &CCharaData::isPlayer));
    // Scripts create the finder without arguments, so its default constructor ties it to the
    // object that is current at that moment.
    t.Bind("CFindObject",
           Sqrat::Class<CFindObjectState>(vm).Func("SetFirst", &CFindObjectState::SetFirst).Func("Get", &CFindObjectState::Get));
    Sqrat::RootTable(vm).Bind("BMvCore", t);
}

// Fills tKVB with six working functions and the fixed-answer ones, then binds BMvConst.
void RegisterBMvConstFunctions(HSQUIRRELVM vm)
{
    Sqrat::Table t(vm);
    t.Func("IsNotEnemySide", &IsNotEnemySide)
        .Func("IsNotPlayMode", &IsNotPlayMode)
        .Func("IsSingleMode", &IsSingleMode)
        .Func("HP_Add", &HP_Add)
        .Func("HP_SourceDamMode", &HP_SourceDamMode)
        .Func("ReverseCorrect_Set", &ReverseCorrect_Set);
    RegisterKvbStubs(t);
    // A VM has a single constant table, so BMvConst refers to that shared table and not to a copy.
    // Binding it again, as RegisterMoveTableScriptApi does before calling this, leaves the same
    // table under the name.
    Sqrat::RootTable(vm).Bind("tKVB", t).Bind("BMvConst", Sqrat::ConstTable(vm));
}

// Main entry point for the move scripts: fills BMvTbl, then sets up the other tables it depends
// on. Returns 0 for a null VM, with nothing registered, and 1 otherwise.
int RegisterMoveTableScriptApi(HSQUIRRELVM vm)
{
    if (vm == nullptr) return 0;
    Sqrat::Table t(vm);
    t.Func("SetPattern", &SetPattern)
        .Func("SetPattern_Reserve", &SetPattern_Reserve)
        .Func("CheckPattern", &CheckPattern)
        .Func("Frame_Proc", &Frame_Proc)
        .Func("CheckFrameFinalize", &CheckFrameFinalize)
        .Func("GetFrameID", &GetFrameID)
        .Func("GetFrameParam", &GetFrameParam)
        .Func("JumpFrameID", &JumpFrameID)
        .Func("JumpFrameID_Reserve", &JumpFrameID_Reserve)
        .Func("CheckPosState", &CheckPosState)
        .Func("SetNextMoveTable", &SetNextMoveTable)
        .Func("SetDeleteMoveTable", &SetDeleteMoveTable)
        .Func("SetFinalize", &SetFinalize)
        .Func("SetFinalizeCode", &SetFinalizeCode)
        .Func("GetFinalizeCode", &GetFinalizeCode)
        .Func("FromFinalize", &FromFinalize)
        .Func("SetMoveCode", &SetMoveCode)
        .Func("GetMoveCode", &GetMoveCode)
        .Func("SetMoveCodeEx", &SetMoveCodeEx)
        .Func("GetMoveCodeEx", &GetMoveCodeEx)
        .Func("GetCmdNumber", &GetCmdNumber)
        .Func("GetCmdParam", &GetCmdParam)
        .Func("SetMvAction", &SetMvAction)
        .Func("GetMvAction", &GetMvAction)
        .Func("SetSparkDisableAttack", &SetSparkDisableAttack)
        .Func("GetSparkDisableAttack", &GetSparkDisableAttack)
        .Func("SetSparkDisableMove", &SetSparkDisableMove)
        .Func("GetSparkDisableMove", &GetSparkDisableMove)
        .Func("SetSkillLv", &SetSkillLv)
        .Func("GetSkillLv", &GetSkillLv)
        .Func("GetMvName", &GetMvName)
        .Func("ChangeMv_GetMvName", &ChangeMv_GetMvName)
        .Func("ChangeMv_GetMoveCodeEx", &ChangeMv_GetMoveCodeEx)
        .Func("ChangeMv_GetMvAction", &ChangeMv_GetMvAction)
        .Func("GetMvStatus", &GetMvStatus)
        .Func("GetMvStatusBF", &GetMvStatusBF)
        .Func("CheckMvUniqueID", &CheckMvUniqueID);
    // These helpers add their own functions and classes to the same table, so their names share
    // one namespace with the list above; a repeated name would replace the earlier entry.
    RegisterMoveMotionFunctions(vm, t);
    RegisterMoveFlagFunctions(vm, t);
    RegisterMoveValueFunctions(t);
    RegisterMoveHitFunctions(t);
    RegisterMoveInfoFunctions(vm, t);
    RegisterMoveInputFunctions(t);
    RegisterMoveDataClasses(vm, t);
    RegisterBtlInfoClass(vm, t);
    Sqrat::RootTable root(vm);
    root.Bind("BMvTbl", t);
    // The names and values come from kMoveTableConstants and must match the codes the native
    // functions compare with, for example _ValAdd in Frame_Proc.
    RegisterConstants(vm, kMoveTableConstants);
    root.Bind("BMvConst", Sqrat::ConstTable(vm));
    Sqrat::Table bmvIf(vm);
    bmvIf.Func("StdCall", &CharaScriptStdCall);
    root.Bind("BMvIf", bmvIf);
    RegisterBMvEffTable(vm);
    RegisterBMvCoreTable(vm);
    RegisterBSoundTable(vm);
    RegisterBMvConstFunctions(vm);
    RegisterComScriptApi(vm);
    return 1;
}

// Registers the flag constants and generates the numbered ones, then binds the result as vConst.
// As vConst is the VM's shared constant table, names must not clash with those of the other
// constant lists.
void RegisterVConstTable(HSQUIRRELVM vm)
{
    if (vm == nullptr) return;
    RegisterConstants(vm, kVConstConstants);
    Sqrat::ConstTable consts(vm);
    for (int n = 0; n <= 24; ++n) {
        char name[32];
        // The longest name, _JudraFlag_FlagEx24, takes 19 characters and the terminator, so it
        // fits. The number is padded to two digits, which makes the first name end in 00.
        std::snprintf(name, sizeof name, "_JudraFlag_FlagEx%02d", n);
        // Number 0 gives 0x20, the bit after _JudraFlag_Throw, and number 24 gives 0x20000000, the
        // bit just before _JudraFlag_Reverse. A count beyond 24 would run into that flag.
        consts.Const(name, int32_t(1u << (5 + n)));
    }
    Sqrat::RootTable(vm).Bind("vConst", consts);
}

// Works like RegisterVConstTable: tPAniConst is another name for the same shared constant table,
// so constants registered for other tables can be reached through it too.
void RegisterPAniConstants(HSQUIRRELVM vm)
{
    if (vm == nullptr) return;
    RegisterConstants(vm, kPAniConstants);
    Sqrat::RootTable(vm).Bind("tPAniConst", Sqrat::ConstTable(vm));
}
