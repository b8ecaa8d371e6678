/*
 * Answers move scripts' questions about the battle around the running object: who it is, who
 * controls it, how the round, stage and network stand, and which music applies. The free functions
 * start from the status stack's current object, some climbing to its root or owning player, and
 * then read the shared battle state, its services and the info kept for each side. Without a
 * current object they fall back to 0 or a default struct, except GetMvStageStatus, which needs
 * none. A few write back, such as the round marks, the tutorial flags and the down status. The two
 * functions at the end bind it all to Squirrel and must run before scripts use these names.
 */
#include "code/sqfunccpp/btlmvinfo.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "code/btlfunc/world/btlservices.h"
#include "code/btlfunc/rounds/btllessonmode.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/input/btlinputdist.h"
#include "code/btlfunc/motion/btlknockback.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/training/btltrainingmode.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/sqfunccpp/btlmvdata.h"
#include "code/sqfunccpp/btlmvvalues.h"
#include "code/sqfunccpp/sqconstants.h"

using BtlMvFunc::MvNetworkInfo;
using BtlMvFunc::MvRoundStatus;
using BtlMvFunc::MvStageStatus;

namespace {

// Can be null when no script object is current, so callers test the result or hand it to Root and
// test that.
CHARA_DATA* MoveInfoCurrent() { return BattleStatusStack().Current(); }

// Callers pass the current object in untested and check only what comes back, so MoveScriptRoot
// has to accept null.
CHARA_DATA* Root(CHARA_DATA* o) { return MoveScriptRoot(o); }

// The order of the mode numbers matters: GetFixStageBGM takes every mode from kModeTraining
// upwards as training or a lesson.
constexpr int32_t kModeSingle = 0, kModeTraining = 3, kModeTutorial = 4, kModeSkillTraining = 5;
constexpr int32_t kPlayKindTraining = 1, kPlayKindSurvival = 4;
// Separate bits, because both marks are ORed into the same roundEndFlags word and can stand
// together as 3.
constexpr uint8_t kRoundMarkStart = 1, kRoundMarkEnd = 2;
// Compared with the timer's index, not with its remaining time.
constexpr int32_t kTimerNoLimit = 4;

// These share battleBgm with the values scripts set, so SetBattleBgm(-1) makes IsBgmAuto answer 1
// and SetBattleBgm(-2) does the same for IsBgmMute.
constexpr int32_t kBgmAuto = -1, kBgmMute = -2;

// The input device kind of a fighter (0..3 for a player), kept in the player's second word.
int32_t ControlType(const CHARA_DATA& o)
{
    const PLAYER_DATA* p = o.GetRootPlayer();
    return p ? p->playerWord2 : 0;
}

int GetPlayerSide()
{
    const CHARA_DATA* o = MoveInfoCurrent();
    return o ? o->side : 0;
}
// The owner slot for a fighter and -1 for another kind of object. With no object the answer is 0,
// the same as for slot 0.
int GetPlayerNo()
{
    const CHARA_DATA* o = MoveInfoCurrent();
    if (o == nullptr) return 0;
    return o->IsFighter() ? o->ownerSlot : -1;
}
int GetCharaNo()
{
    const CHARA_DATA* o = MoveInfoCurrent();
    return o ? o->charaNumber : 0;
}
int GetSelectColor()
{
    const CHARA_DATA* o = MoveInfoCurrent();
    return o ? o->selectedColour : 0;
}
// A controlByte of 1 marks the computer; GetRapidBeatType and GetBoss rely on the same value.
int IsCpu()
{
    const CHARA_DATA* o = MoveInfoCurrent();
    return o && o->controlByte == 1 ? 1 : 0;
}
int IsStartSide()
{
    const CHARA_DATA* o = MoveInfoCurrent();
    return o && o->side == Battle().status.localSide ? 1 : 0;
}
int GetControlType()
{
    CHARA_DATA* root = Root(MoveInfoCurrent());
    return root ? ControlType(*root) : 0;
}

// The rapid-press kind of the root's input device: 0 for the computer, in lessons and for other
// devices.
int GetRapidBeatType(int k)
{
    CHARA_DATA* root = Root(MoveInfoCurrent());
    if (root == nullptr || root->controlByte == 1 || IsTutorialOrSkillTraining()) return 0;
    const int32_t type = ControlType(*root);
    // The type indexes the four-entry tables below, so it must be within 0 to 3 by then.
    if (type < 0 || type > 3) return 0;
    // Indexed by device type, one table for each k. Type 2 gives 2 for k 0 but 1 for k 1, and type
    // 3 gives 0 and 1.
    static constexpr std::array<int, 4> kKind0{0, 1, 2, 0}, kKind1{0, 1, 1, 1};
    if (k == 0) return kKind0[size_t(type)];
    if (k == 1) return kKind1[size_t(type)];
    return 0;
}

// k 0: whether the root's owner is its side's active fighter; else whether it is still alive and
// in play (not standing by).
int IsActivePlayer(int k)
{
    CHARA_DATA* root = Root(MoveInfoCurrent());
    PLAYER_DATA* p = root ? root->GetRootPlayer() : nullptr;
    if (p == nullptr) return 0;
    if (k == 0) return GetSideActivePlayer(p) == p ? 1 : 0;
    const auto& alive = p->overrides.alive;
    // An active override replaces the knockout test altogether: value 0 counts as dead without a
    // knockout, and another value counts as alive even after one.
    if (alive.Active() ? alive.value == 0 : KoFinishKind(*p) != 0) return 0;
    // Any of the three low flag bits takes the player out of play.
    return (p->playerFlags & 7u) == 0 ? 1 : 0;
}

// The boss value of the current route entry, for a computer opponent in single play.
int GetBoss()
{
    const CHARA_DATA* o = MoveInfoCurrent();
    const BTL_STATUS& s = Battle().status;
    if (o == nullptr || o->controlByte != 1 || s.battleMode != kModeSingle) return 0;
    // Lets play kinds 0 and 2 to 5 through; kind 1, training, has no boss.
    if (s.playKind != 0 && (s.playKind < 2 || s.playKind > 5)) return 0;
    // The route is read from the local side's info although the object asking is the computer's.
    // The mask keeps the index at 0 or 1.
    const BATTLE_PC_INFO& info = GetPcInfo(s.localSide & 1);
    if (!info.route.loaded || info.stageIndex < 0 || info.stageIndex >= info.route.count) return 0;
    return info.route.entries[info.stageIndex].boss;
}

// In a lesson: 2 while the mission's sample word is set, 1 while its first sample flag is set and
// its second clear, else 0.
int IsMissionSample()
{
    if (MoveInfoCurrent() == nullptr || !IsTutorialOrSkillTraining()) return 0;
    const MISSION_SAMPLE_STATE m = Battle().Services().lesson->MissionSample();
    if (m.word != 0) return 2;
    return m.first != 0 && m.second == 0 ? 1 : 0;
}

// 1 unless the battle's talk is in state 1; then whether a talk belongs to this battle, which only
// a story single play (play kind 0) can have.
int TalkScript_IsDone()
{
    if (MoveInfoCurrent() == nullptr) return 0;
    IBattleSceneServices& scene = *Battle().Services().scene;
    if (scene.TalkState() != 1) return 1;
    const BTL_STATUS& s = Battle().status;
    if (s.battleMode != kModeSingle || s.playKind != 0) return 0;
    return scene.BattleTalkApplies() ? 1 : 0;
}

// The local side's opponent knocked down in a lesson: the battle's down-status word becomes 2.
void TM_SetDownStatus()
{
    CHARA_DATA* root = Root(MoveInfoCurrent());
    CBattleWorld& w = Battle();
    if (root == nullptr || (root->side & 1) == (w.status.localSide & 1) || IsTrainingBattle(w)) return;
    if (IsLessonBattleMode(w.status.battleMode)) w.g.DownStatus = 2;
}

// In training, for the dummy's side: 1 when the training cancel-shield record is the one linked to
// the root's owner player.
int TM_GetCancelShieldTiming()
{
    CHARA_DATA* o = MoveInfoCurrent();
    CBattleWorld& w = Battle();
    if (o == nullptr || !IsTrainingBattle(w) || o->side == w.status.localSide) return 0;
    CHARA_DATA* root = Root(o);
    const PLAYER_DATA* p = root ? root->GetRootPlayer() : nullptr;
    // Record 0 means there is none. Without the test for it, a player whose shieldTiming is also 0
    // would match.
    const int32_t record = TrainingMode().cancelShieldRecord;
    return p && record != 0 && p->shieldTiming == record ? 1 : 0;
}

int GetTutoMvFlag()
{
    const CHARA_DATA* o = MoveInfoCurrent();
    return o ? o->tutorialFlags : 0;
}
// Replaces the whole word, so a script that wants to keep earlier flags must read them first and
// combine. The word belongs to the current object itself, not to its owner player.
void SetTutoMvFlag(int v)
{
    if (CHARA_DATA* o = MoveInfoCurrent()) o->tutorialFlags = v;
}

// The round marks live on the owning player, so scripts of different objects with the same owner
// write to the same words. Null without a current object or an owner, and the setters below then
// do nothing.
PLAYER_DATA* Owner()
{
    CHARA_DATA* o = MoveInfoCurrent();
    return o ? o->GetRootPlayer() : nullptr;
}
void SetRoundStart()
{
    if (PLAYER_DATA* p = Owner()) p->roundEndFlags |= kRoundMarkStart;
}
void SetRoundEnd()
{
    if (PLAYER_DATA* p = Owner()) p->roundEndFlags |= kRoundMarkEnd;
}
void SetRoundStartType(int v)
{
    if (PLAYER_DATA* p = Owner()) p->roundWords[0] = v;
}
void BattleActivity_Increment(int i)
{
    if (MoveInfoCurrent() != nullptr) CountBattleAchievementStat(i);
}
void Achievement_Unlock(int) {}

// True as soon as one fighter in use on that side has a knockout finish; the others may still
// stand. The side must be 0 or 1, as it is compared with a masked value.
bool SideKnockedOut(int side)
{
    CBattleWorld& w = Battle();
    for (int slot = 0; slot < kFighterSlots; ++slot) {
        PLAYER_DATA& p = w.Player(slot);
        if (p.inUse && (p.side & 1) == side && KoFinishKind(p) != 0) return true;
    }
    return false;
}

MvRoundStatus GetMvRoundStatus()
{
    MvRoundStatus r;
    CHARA_DATA* o = MoveInfoCurrent();
    if (o == nullptr) return r;
    CBattleWorld& w = Battle();
    const BTL_STATUS& s = w.status;
    const int side = o->side & 1;
    // Covers both sides, while isMyKo looks only at the current object's owner player.
    r.isKo = (SideKnockedOut(0) || SideKnockedOut(1)) ? 1 : 0;
    const PLAYER_DATA* p = o->GetRootPlayer();
    r.isMyKo = p && KoFinishKind(const_cast<PLAYER_DATA&>(*p)) != 0 ? 1 : 0;
    // A side has lost a round when the other side has won one, so at one win each both flags are
    // 1.
    r.isWinRound = w.roundWins.side[size_t(side)].count > 0 ? 1 : 0;
    r.isLoseRound = w.roundWins.side[size_t(1 - side)].count > 0 ? 1 : 0;
    r.isFirstLoseRound = w.roundWins.side[size_t(side)].firstLoseRound;
    r.isExtraRound = w.roundWins.extraRound;
    // Negative values stand for battles without a round number: -2 in lessons, -1 in training and
    // survival. Elsewhere it is the round index.
    if (IsLessonBattleMode(s.battleMode)) r.Round = -2;
    else if ((s.battleMode == kModeSingle && (s.playKind == kPlayKindTraining || s.playKind == kPlayKindSurvival)) ||
             s.battleMode == kModeTraining)
        r.Round = -1;
    else r.Round = int16_t(w.roundWins.roundIndex);
    // The remaining count is turned into units of 60 and rounded so that 0 shows only once time
    // has run out: 59 gives 1, 60 gives 2 and 599 gives 10. The cap is 999, and -1 means no limit.
    if (w.roundTimer.index == kTimerNoLimit) r.Time = -1;
    else if (w.roundTimer.remaining <= 0) r.Time = 0;
    else r.Time = int16_t(std::min(w.roundTimer.remaining / 60 + 1, 999));
    r.TimeUpdate = IsBattleTimeFlowing() ? 1 : 0;
    const int32_t winner = w.roundFlow.winnerSide;
    // The flow's winner word is 0 until a round is decided: it counts only with a win type.
    const bool decided = (w.roundFlow.winType != 0 || w.roundFlow.matchDecided != 0) && winner >= 0;
    // 1 when the object's own side won, 0 when the other did, -1 while undecided or when the
    // winner is negative.
    r.WinType = decided ? (winner == side ? 1 : 0) : -1;
    r.CharaMoveMode = int16_t(w.g.CharaMoveMode);
    return r;
}

// Single-play flag, local side, side 0's character, 0, side 1's character, 0.
MvStageStatus GetMvStageStatus()
{
    const BTL_STATUS& s = Battle().status;
    MvStageStatus m;
    // The MvStageStatus methods below read these words by position, so the order has to match
    // theirs: 1 is the local side, 2 and 4 are the characters of sides 0 and 1.
    m.words = {int16_t(s.battleMode == kModeSingle ? 1 : 0), int16_t(s.localSide), int16_t(GetPcInfo(0).chara), 0,
               int16_t(GetPcInfo(1).chara), 0};
    return m;
}

MvNetworkInfo GetMvNetworkInfo()
{
    MvNetworkInfo n;
    CHARA_DATA* o = MoveInfoCurrent();
    PLAYER_DATA* p = o ? o->GetRootPlayer() : nullptr;
    if (p == nullptr) return n;
    IBattleOnlineServices& online = *Battle().Services().online;
    const int32_t kind = online.LobbyKind();
    // Any other lobby kind leaves both fields at their defaults.
    if (kind != 1 && kind != 2) return n;
    if (online.IsNetworkBattle()) {
        // Lobby kind 1 gives 0 in a network battle and 2 outside one; kind 2 gives 1 and 3. These
        // numbers must agree with the _NetworkVsMode constants that scripts compare with.
        n.NetworkVsMode = int16_t(kind == 1 ? 0 : 1);
        const int32_t local = online.LocalNetworkPlayer();
        // A negative local player gives 2, spectator. Otherwise it is 0 when the object's owner is
        // on the local player's side and 1 when not. Outside a network battle this field keeps its
        // default.
        n.NetworkVsControlType = int16_t(local < 0 ? 2 : (p->side & 1) == local ? 0 : 1);
    } else {
        n.NetworkVsMode = int16_t(kind == 1 ? 2 : 3);
    }
    return n;
}

}  // namespace

namespace BtlMvFunc {

int MvStageStatus::IsStoryBattle() const { return words[0] != 0 ? 1 : 0; }
// Answers a kind rather than a plain yes: 1 for training, 2 for the tutorial, 3 for skill
// training, 0 for the rest. It reads the running battle, not the words stored in this object.
int MvStageStatus::IsTrainingBattle() const
{
    const BTL_STATUS& s = Battle().status;
    // The leading :: is needed because the member of the same name hides the free function here.
    if (::IsTrainingBattle(Battle())) return 1;
    return s.battleMode == kModeTutorial ? 2 : s.battleMode == kModeSkillTraining ? 3 : 0;
}
// Picks the character of the local side, and GetCpuChara mirrors it. With local side 1 and
// characters 12 and 7, this gives 7 and GetCpuChara gives 12.
int MvStageStatus::GetPcChara() const { return words[1] == 1 ? words[4] : words[2]; }
int MvStageStatus::GetCpuChara() const { return words[1] == 1 ? words[2] : words[4]; }
int MvStageStatus::GetStartSide() const { return words[1]; }

// Queries about the characters in the battle; scripts make an instance and call its methods.
struct CSqBtlInfo {
    uint8_t spare = 0;
    // No health is read here: a fighter with that character number counts as long as its list
    // entry is valid and lacks the removed mark.
    int CheckCharaAlive(int n)
    {
        CBattleWorld& w = Battle();
        for (int i = 0; i < w.charaList.count; ++i) {
            const CHARA_DATA* c = w.charaList.Valid(i);
            if (c && c->IsFighter() && !(w.charaList.entries[size_t(i)].flags & kCharaListRemoved) && c->charaNumber == n)
                return 1;
        }
        return 0;
    }
    // Whether the music is chosen by the players: in training, and in versus battles played here
    // (not over the network).
    int IsSelectBgm()
    {
        CBattleWorld& w = Battle();
        if (::IsTrainingBattle(w)) return 1;
        if (w.status.battleMode == 1 || w.status.battleMode == 2) return w.Services().online->IsNetworkBattle() ? 0 : 1;
        return 0;
    }
    int GetSelectBgm() { return GetPcInfo(Battle().status.localSide & 1).selectedMusic; }
    int IsBgmAuto() { return Battle().status.battleBgm == kBgmAuto ? 1 : 0; }
    int IsBgmMute() { return Battle().status.battleBgm == kBgmMute ? 1 : 0; }
    void SetBattleBgm(int v) { Battle().status.battleBgm = v; }
    // The fixed stage music: of the route entry's character in single play with a route (survival
    // reads the first entry), else of the deciding side's character: the local side in training
    // and lessons, the network's second side in a network battle, otherwise the local side's
    // opponent.
    int GetFixStageBGM()
    {
        CBattleWorld& w = Battle();
        const BTL_STATUS& s = w.status;
        if (s.battleMode == kModeSingle) {
            const BATTLE_PC_INFO& info = GetPcInfo(s.localSide & 1);
            const int32_t index = s.playKind == kPlayKindSurvival ? 0 : info.stageIndex;
            // An index outside the route does not fail; it falls through to the choice by side
            // below.
            if (info.route.loaded && index >= 0 && index < info.route.count)
                return GetCharaStageBgm(info.route.entries[size_t(index)].enemy);
        }
        int32_t side;
        if (::IsTrainingBattle(w) || s.battleMode >= kModeTraining) side = s.localSide;
        else if (w.Services().online->IsNetworkBattle()) side = w.Services().online->MatchSideNumber(1);
        else side = 1 - (s.localSide & 1);
        // The side may come straight from the online service or from an unmasked localSide, so
        // anything but 0 or 1 ends here before it can pick a side's info.
        if (side != 0 && side != 1) return 0;
        return GetCharaStageBgm(GetPcInfo(side).chara);
    }
    // Turns a short name into a character number, which is the entry's index in the character
    // table, and leaves the rest to CheckCharaAlive. The first matching entry decides; a null or
    // unknown name answers 0.
    int CheckCharaAlive_str(const char* name)
    {
        if (name == nullptr) return 0;
        const CBtlCharaTable& table = GetBtlCharaTable();
        for (uint32_t i = 0; i < table.GetEntryCount(); ++i) {
            const BTL_CHARA_ENTRY* e = table.GetValid(i);
            if (e && e->name_short == name) return CheckCharaAlive(int(i));
        }
        return 0;
    }
};

}  // namespace BtlMvFunc

namespace {

// The numbers have to stay in step with what the functions above return: a GetMvNetworkInfo mode
// of 2, for example, is what scripts test as _NetworkVsMode_RankMatch.
constexpr NamedConstant kInfoConstants[] = {
    {"_InterruptType_Ko_Atk", 0}, {"_InterruptType_Ko_Def", 1}, {"_InterruptType_Judge", 2},
    {"_InterruptType_DrawMotion", 3}, {"_InterruptType_WinMotion", 4}, {"_InterruptType_LoseMotion", 5},
    {"_InterruptType_SupportCharge", 6}, {"_InterruptType_Orb", 7}, {"_InterruptType_SurgeCharge", 8},
    {"_InterruptType_TM_TideDriveReset", 9}, {"_CharaMoveMode_Enable", 0}, {"_CharaMoveMode_Limit", 1},
    {"_CharaMoveMode_Disable", 2}, {"_NetworkVsMode_VsRankMatch", 0}, {"_NetworkVsMode_VsPlayerMatch", 1},
    {"_NetworkVsMode_RankMatch", 2}, {"_NetworkVsMode_PlayerMatch", 3}, {"_NetworkVsMode_None", -1},
    {"_NetworkVsControlType_Controller", 0}, {"_NetworkVsControlType_NotController", 1},
    {"_NetworkVsControlType_Spectator", 2}, {"_NetworkVsControlType_None", -1},
};

}  // namespace

// The quoted names are what scripts call, so changing one breaks the scripts that use it. The
// functions go into the given table, while the constants are registered through the machine
// itself.
void RegisterMoveInfoFunctions(HSQUIRRELVM vm, Sqrat::Table& t)
{
    t.Func("GetPlayerSide", &GetPlayerSide)
        .Func("GetPlayerNo", &GetPlayerNo)
        .Func("GetCharaNo", &GetCharaNo)
        .Func("GetSelectColor", &GetSelectColor)
        .Func("IsCpu", &IsCpu)
        .Func("IsStartSide", &IsStartSide)
        .Func("GetControlType", &GetControlType)
        .Func("GetRapidBeatType", &GetRapidBeatType)
        .Func("IsActivePlayer", &IsActivePlayer)
        .Func("GetBoss", &GetBoss)
        .Func("IsMissionSample", &IsMissionSample)
        .Func("TalkScript_IsDone", &TalkScript_IsDone)
        .Func("TM_SetDownStatus", &TM_SetDownStatus)
        .Func("TM_GetCancelShieldTiming", &TM_GetCancelShieldTiming)
        .Func("GetTutoMvFlag", &GetTutoMvFlag)
        .Func("SetTutoMvFlag", &SetTutoMvFlag)
        .Func("SetRoundStart", &SetRoundStart)
        .Func("SetRoundEnd", &SetRoundEnd)
        .Func("SetRoundStartType", &SetRoundStartType)
        .Func("BattleActivity_Increment", &BattleActivity_Increment)
        .Func("Achievement_Unlock", &Achievement_Unlock)
        .Func("GetMvRoundStatus", &GetMvRoundStatus)
        .Func("GetMvStageStatus", &GetMvStageStatus)
        .Func("GetMvNetworkInfo", &GetMvNetworkInfo);
    RegisterConstants(vm, kInfoConstants);
}

// Bound as a class, so scripts call these on an instance. The answers come from the battle and not
// from the instance, which makes one instance as good as another.
void RegisterBtlInfoClass(HSQUIRRELVM vm, Sqrat::Table& t)
{
    using BtlMvFunc::CSqBtlInfo;
    t.Bind("CBtlInfo", Sqrat::Class<CSqBtlInfo>(vm)
                           .Func("CheckCharaAlive", &CSqBtlInfo::CheckCharaAlive)
                           .Func("CheckCharaAlive_str", &CSqBtlInfo::CheckCharaAlive_str)
                           .Func("IsSelectBgm", &CSqBtlInfo::IsSelectBgm)
                           .Func("GetSelectBgm", &CSqBtlInfo::GetSelectBgm)
                           .Func("IsBgmAuto", &CSqBtlInfo::IsBgmAuto)
                           .Func("IsBgmMute", &CSqBtlInfo::IsBgmMute)
                           .Func("GetFixStageBGM", &CSqBtlInfo::GetFixStageBGM)
                           .Func("SetBattleBgm", &CSqBtlInfo::SetBattleBgm));
}
