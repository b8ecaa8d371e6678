/*
 * Chooses at most one skill per check for a fighter and turns it into the pending move.
 * CheckSkillCommands first drops a pending skill whose condition has failed, then walks the
 * command list in order or looks up one skill number, and offers the chosen entry as a request
 * with a priority. Entry filter, command match and condition are separate steps, and a choice by
 * number skips the match. Results pass through Battle().skillQuery and the player's skill state,
 * where the last record becomes the previous one once the update event succeeds.
 */
#include "code/btlfunc/input/btlskillcheck.h"

#include <algorithm>

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/hits/btlguard.h"
#include "code/btlfunc/input/btlinputstate.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/com/btlcomreflexes.h"

namespace {


bool SkillCheckIsComputer(const CHARA_DATA& o) { return o.controlByte != 0; }
bool SkillCheckIsStandby(const PLAYER_DATA& p) { return (p.playerFlags & 4) != 0; }

bool KoOrRoundEndPending()
{
    const CBattleWorld& w = Battle();
    return w.roundFlow.koDelay != 0 || w.roundFlow.state != 0;
}

// Calls an entry's condition with the list's top entry on the battle status stack; `direct` tells
// the condition that the skill was chosen by number.
bool AskCondition(CBtlSkillCommandList& list, CHARA_DATA& fighter, const SKILL_COMMAND_ENTRY& e, bool direct = false)
{
    if (!e.condition) return false;
    CBtlStatusStack_Auto guard(BattleStatusStack(), list.Top());
    bool& directCommand = Battle().skillQuery.directCommand;
    // The outer value is put back afterwards, so a check made from inside a condition does not
    // leave the caller's flag changed.
    const bool outer = directCommand;
    directCommand = direct;
    const bool taken = e.condition(fighter);
    directCommand = outer;
    return taken;
}

CBtlSkillCommandList* ListOf(const PLAYER_DATA* p) { return p ? p->skillState.commands.get() : nullptr; }

} // namespace

// The first entry with the number wins. A number that is not in the list gives the list's size,
// not -1, so callers must compare with entries.size() before indexing.
int CBtlSkillCommandList::FindIndex(int32_t number) const
{
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].number == number) return int(i);
    }
    return int(entries.size());
}

SKILL_COMMAND_ENTRY& CBtlSkillCommandList::Add(int32_t number, std::initializer_list<const char*> commands,
                                               uint32_t posStatus, uint32_t flags)
{
    SKILL_COMMAND_ENTRY& e = entries.emplace_back();
    e.number = number;
    e.posStatus = posStatus;
    e.flags = flags;
    for (const char* text : commands) {
        CMD_PATTERN& pattern = e.commands.emplace_back();
        // A text that does not compile keeps its place with valid false. SkillCommandEntryCheck
        // skips it, so the indices it returns still count positions in the given texts.
        pattern.valid = CompileCommand(pattern, text);
    }
    return e;
}


int IsDirectCommandCheck() { return Battle().skillQuery.directCommand ? 1 : 0; }

const SKILL_SUCCESS& LastSkillSuccess() { return Battle().skillQuery.success; }

// Gathers what stays the same for the whole walk. The stance masks are bits, so an entry with
// posStatus 7 accepts all three stances, while any other position status gives mask 0 and lets
// nothing pass.
SKILL_CHECK_CONTEXT MakeSkillCheckContext(CHARA_DATA& fighter)
{
    SKILL_CHECK_CONTEXT ctx;
    ctx.fighter = &fighter;
    ctx.player = fighter.GetRootPlayer();
    ctx.list = ListOf(ctx.player);
    switch (chara::PositionStatus(fighter)) {
    case 0: ctx.stanceMask = 1; break;
    case 1: ctx.stanceMask = 2; break;
    case 2: ctx.stanceMask = 4; break;
    default: ctx.stanceMask = 0; break;
    }
    ctx.delayCode = fighter.commandDelayMode == 1 ? 8 : fighter.commandDelayMode == 2 ? 2 : 255;
    if (ctx.player && ctx.player->SkillWindowState() == 10) ctx.extendedWindow = ctx.player->SkillWindowCounter();
    return ctx;
}

bool SkillEntryPasses(const SKILL_CHECK_CONTEXT& ctx, const SKILL_COMMAND_ENTRY& e)
{
    if (!ctx.player || !ctx.fighter) return false;
    if (e.flags & kSkillFlagAddCommand) return false;
    if ((e.flags & kSkillFlagCpuSkill) && !SkillCheckIsComputer(*ctx.fighter)) return false;
    if (Battle().g.CharaMoveMode == kCharaMoveModeLimit && !(e.flags & kSkillFlagRoundStart)) return false;
    if (e.coolDown > 0) return false;
    if ((e.flags & kSkillFlagFailedKo) && KoOrRoundEndPending()) return false;
    // Both sides must agree: a fighter on standby takes only partner-command entries, and one not
    // on standby takes none of them.
    if (((e.flags & kSkillFlagPartnerCommand) != 0) != SkillCheckIsStandby(*ctx.player)) return false;
    return (e.posStatus & ctx.stanceMask) != 0;
}

int GetCommandMirror(const CHARA_DATA& o, int kind)
{
    switch (kind) {
    case 0: {
        if (!o.patternTable && !o.player.data) return 0;
        const int pos = chara::PositionStatus(o);
        // Without a current frame the fighter counts as on the ground. There a differing
        // enemyFacing wins, so facing 1 with enemyFacing 0 gives 0, while in the air the same
        // values give 1.
        const bool onGround = pos == 0 || pos == 2 || !o.currentFrame;
        if (onGround && o.facing != o.enemyFacing) return o.enemyFacing == 1 ? 1 : 0;
        return o.facing == 1 ? 1 : 0;
    }
    case 1: return o.facing == 1 ? 1 : 0;
    case 2: return o.enemyFacing == 1 ? 1 : 0;
    default: return 0;
    }
}

int SkillCommandEntryCheck(CHARA_DATA& fighter, const SKILL_COMMAND_ENTRY& e, int window)
{
    const PLAYER_DATA* p = fighter.GetRootPlayer();
    if (!p || fighter.inputLock) return -1;
    const CMD_MATCHER matcher(p->history, 100);
    CMD_MATCH_PARAM param;
    param.flags = int(e.flags);
    param.mirror = GetCommandMirror(fighter, e.mirrorKind);
    param.first_custom = 1;
    param.window1 = (e.flags & kSkillFlagLastDelay) ? 4 : 0;
    param.window2 = window;
    for (size_t i = 0; i < e.commands.size(); ++i) {
        if (!e.commands[i].valid) continue;
        CMD_CURSOR cursor = CMD_CURSOR::AtNewest(p->history);
        if (matcher.Match(e.commands[i], cursor, param)) return int(i);
    }
    return -1;
}

// Only the command match is left out; the entry filter and the condition still hold. Unlike the
// walk, it does not go on to a later entry with the same number when the first one refuses.
int FindDirectSkill(CHARA_DATA& fighter, int skillNumber)
{
    const SKILL_CHECK_CONTEXT ctx = MakeSkillCheckContext(fighter);
    if (!ctx.list) return -1;
    const int index = ctx.list->FindIndex(skillNumber);
    if (index >= int(ctx.list->entries.size())) return -1;
    const SKILL_COMMAND_ENTRY& e = ctx.list->entries[size_t(index)];
    if (!SkillEntryPasses(ctx, e)) return -1;
    return AskCondition(*ctx.list, fighter, e, true) ? index : -1;
}

namespace {

// The computer's buffered reversal when no command was entered: the id names group id / 100000,
// table (id mod 100000) / 1000 - 1 and entry id mod 1000; a fighter has one table, group 1
// table 0. The id waits until the fighter can act; an id naming no entry is dropped.
int TakeReversalEntry(CHARA_DATA& fighter, const CBtlSkillCommandList& list)
{
    const int32_t id = TakeComReversal(fighter);
    if (id <= 0) return -1;
    if (!chara::IsMoveAble(fighter)) {
        PutBackComReversal(fighter, id);
        return -1;
    }
    // Example: 101007 gives group 1, table 1007 / 1000 - 1 = 0 and entry 7. An id of 100007 gives
    // table -1 and is dropped.
    const int32_t group = id / 100000, table = (id % 100000) / 1000 - 1, entry = id % 1000;
    if (group != 1 || table != 0 || entry >= int32_t(list.entries.size())) return -1;
    return int(entry);
}

} // namespace

// With s above 0 only that skill number is looked at, otherwise the list is walked. Returns the
// chosen entry's index or -1. The index also comes back when the pending move did not accept the
// request, so it does not prove that a move started.
int CheckSkillCommands(PLAYER_DATA& p, int s)
{
    CHARA_DATA& fighter = p;
    SKILL_CHECK_QUERY& query = Battle().skillQuery;
    query.partner = SKILL_PARTNER{};
    query.success = SKILL_SUCCESS{};
    int found = -1;
    // Read before the update event runs: a window that stood at 10 here is closed at the end,
    // while one first set to 10 during this check stays open for the next.
    const int32_t windowState = p.SkillWindowState();
    CBtlSkillCommandList* list = ListOf(&p);
    bool accepted = false;
    if (list) {
        CBtlStatusStack_Auto onList(*list, {&fighter, 0});
        // A pending skill whose condition no longer holds is dropped.
        if (!fighter.pendingMove.name.empty()) {
            const int from = list->FindIndex(fighter.pendingMove.kind1);
            if (from < int(list->entries.size()) && list->entries[size_t(from)].condition &&
                !AskCondition(*list, fighter, list->entries[size_t(from)])) {
                fighter.pendingMove.Clear();
                query.partner = SKILL_PARTNER{};
            }
        }
        list->remaining = 0;
        list->delayByte = fighter.commandDelayMode;
        list->delayCount = fighter.commandDelayMode ? fighter.commandDelay : 0;

        if (s <= 0) {
            const SKILL_CHECK_CONTEXT ctx = MakeSkillCheckContext(fighter);
            const int32_t chosen = BattleInput().ComputerChosenSkill(fighter.ownerSlot);
            for (size_t i = 0; i < list->entries.size(); ++i) {
                const SKILL_COMMAND_ENTRY& e = list->entries[i];
                if (!SkillEntryPasses(ctx, e)) continue;
                const bool byNumber = SkillCheckIsComputer(fighter) && chosen == e.number;
                bool matched = byNumber;
                if (!matched) {
                    int window = ctx.delayCode;
                    // The extended window can only widen the normal one: with delay mode 2 the
                    // window is 2, so a counter of 6 raises it to 6, while with mode 1 it stays 8.
                    if (ctx.extendedWindow > 0 && (e.flags & kSkillFlagAirSkill) && ctx.extendedWindow >= window)
                        window = ctx.extendedWindow;
                    const int index = SkillCommandEntryCheck(fighter, e, window);
                    matched = index >= 0;
                    // Set before the condition is asked, so the condition can already read which
                    // command matched and its final buttons. A refused entry leaves its values
                    // until a later match replaces them.
                    if (matched) query.success = {e.commands[size_t(index)].final_buttons, index};
                    if (matched && !SkillCheckIsComputer(fighter)) query.partner.index = index;
                }
                if (matched && AskCondition(*list, fighter, e, byNumber)) {
                    found = int(i);
                    break;
                }
            }
            if (found < 0 && SkillCheckIsComputer(fighter)) found = TakeReversalEntry(fighter, *list);
        } else {
            found = FindDirectSkill(fighter, s);
        }

        if (found >= 0) {
            const SKILL_COMMAND_ENTRY& e = list->entries[size_t(found)];
            CMvRequest request = e.request;
            request.kind1 = e.number;
            // With 5 entries, index 0 gets priority 5 and index 4 gets 1, so earlier entries carry
            // the higher number and the value never reaches 0.
            request.SetPriority(int32_t(list->entries.size()) - found);
            // The check's "remaining" word rides on the request as its start value.
            request.words[CMvRequest::kStartValueWord] = list->remaining;
            accepted = fighter.pendingMove.AssignIfPriority(request, false) != 0;
        }
        // Counted once per check, after the walk, whether or not a skill was found, so a cool-down
        // of 3 blocks three checks and the fourth can take the entry.
        for (SKILL_COMMAND_ENTRY& e : list->entries) {
            if (e.coolDown > 0) --e.coolDown;
        }
    }

    if (!fighter.pendingMove.name.empty()) {
        if (found >= 0 && accepted) {
            // Recorded before the update event, because starting the move can change the frame
            // these values are read from.
            LAST_SKILL_RECORD& r = p.skillState.last;
            r.skill = list->entries[size_t(found)].number;
            r.partnerIndex = query.partner.index;
            r.moveable = chara::IsMoveAble(fighter) ? 255 : 0;
            r.cancels = CancelResults(fighter);
            r.cancelType1 = CurrentCancelType1(fighter);
            r.cancelType2 = CurrentCancelType2(fighter);
        }
        // A request still pending from an earlier check can start here too, and then the record
        // written earlier moves to previous. The frame count is stored before the counter is set
        // to 0.
        if (chara::RunUpdateEvent(fighter, false)) {
            p.skillState.previous = p.skillState.last;
            p.skillState.framesAtPrevious = p.FramesSinceSkill();
            p.FramesSinceSkill() = 0;
        }
    }
    if (windowState == 10) {
        p.SkillWindowState() = 0;
        p.SkillWindowCounter() = 0;
    }
    return found;
}

// ---- move-able and cancel tests ----

bool CancelTypeAllows(int type, int contact)
{
    switch (type) {
    case 1: return contact != 0;
    case 2: return true;
    case 3: return contact == 2;
    default: return false;
    }
}

// A low byte of 0xFF in a running override leaves type 1 to the frame. An override of 0x0203 gives
// 3 here and 2 for type 2.
int CurrentCancelType1(const CHARA_DATA& o)
{
    const auto& status = o.overrides.status;
    if (status.Active() && (status.value & 0xFF) != 0xFF) return status.value & 0xFF;
    return (o.currentFrame && o.currentFrame->state) ? o.currentFrame->state->ascn : 0;
}

int CurrentCancelType2(const CHARA_DATA& o)
{
    const auto& status = o.overrides.status;
    if (status.Active() && status.value < 0xFF00) return status.value >> 8;
    return (o.currentFrame && o.currentFrame->state) ? o.currentFrame->state->ascs : 0;
}

// 255 marks a fighter that may act freely, 1 one that may only cancel. The move-able test comes
// first, so such a fighter gets 255 even for kinds 0.
int CheckCancel(const CHARA_DATA& o, int kinds)
{
    if (chara::IsMoveAble(o)) return 255;
    if (!o.currentFrame || kinds == 0) return 0;
    const int contact = o.contactFlags == 0 ? 0 : (o.contactFlags & 2) ? 2 : 1;
    const uint32_t statusFlags = o.currentFrame->state ? o.currentFrame->state->asf0 : 0;
    const auto& as = o.overrides.asFlags;
    if ((kinds & 1) && CancelTypeAllows(CurrentCancelType1(o), contact)) return 1;
    if ((kinds & 2) && CancelTypeAllows(CurrentCancelType2(o), contact)) return 1;
    // A running override replaces the frame's flag instead of adding to it: for kind 8 an override
    // value of 1 gives 0 even if the frame's flag 8 is set.
    if ((kinds & 4) && (as.Active() ? (as.value & 1) : (statusFlags & 1))) return 1;
    if ((kinds & 8) && (as.Active() ? (as.value & 2) : (statusFlags & 8))) return 1;
    return 0;
}

std::array<uint8_t, 5> CancelResults(const CHARA_DATA& o)
{
    // The fifth result combines kinds 2 and 4, so it is set when either would be.
    static constexpr int kKinds[5] = {1, 2, 4, 8, 6};
    std::array<uint8_t, 5> out{};
    for (size_t k = 0; k < out.size(); ++k) out[k] = uint8_t(CheckCancel(o, kKinds[k]));
    return out;
}

// ---- proximity guard ----

int CheckProximityGuard(CHARA_DATA& o)
{
    if (!o.IsFighter()) return 0;
    const PLAYER_DATA* p = o.GetRootPlayer();
    if (p && SkillCheckIsStandby(*p)) return 0;
    if (chara::PositionStatus(o) == 1 || o.held) return 0;
    // A stop added on this frame already holds the object.
    if (Battle().stopList.IsStopped(o.stopKey, 1)) return 0;
    if (!IsGuardOpen(o, chara::IsMoveAble(o))) return 0;
    if (o.overrides.asFlags.Active() && (o.overrides.asFlags.value & kAsFlagGuardRev)) return 0;
    if (!chara::IsEnemyAttackNear(o)) return 0;
    return chara::GetGuardStance(o, false, nullptr);
}

// ---- command input records ----

namespace {

void CopyHalf(const LAST_SKILL_RECORD& r, int32_t* out)
{
    out[0] = r.skill;
    out[1] = r.partnerIndex;
    out[2] = r.moveable;
    for (size_t i = 0; i < r.cancels.size(); ++i) out[3 + i] = r.cancels[i];
    out[8] = r.cancelType1;
    out[9] = r.cancelType2;
}

} // namespace

COMMAND_INPUT_WORDS CommandInputRecord(const PLAYER_DATA& p, int index)
{
    COMMAND_INPUT_WORDS words{};
    if (index == 0) {
        CopyHalf(p.skillState.last, &words[0]);
        CopyHalf(p.skillState.previous, &words[10]);
        words[20] = p.skillState.framesAtPrevious;
    } else if (index == 1) {
        std::copy(p.secondSkillCheck[0].begin(), p.secondSkillCheck[0].end(), words.begin());
        std::copy(p.secondSkillCheck[1].begin(), p.secondSkillCheck[1].end(), words.begin() + 10);
        words[20] = p.skillState.framesSinceSkill;
    }
    return words;
}

// Cool-downs would otherwise keep blocking entries for their remaining checks; the entries
// themselves and their commands stay.
void RestartSkillCommands(CBtlSkillCommandList& list)
{
    list.spUseWord = 0;
    for (SKILL_COMMAND_ENTRY& e : list.entries) e.coolDown = 0;
}

