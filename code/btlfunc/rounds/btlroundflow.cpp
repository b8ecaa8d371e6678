/*
 * Carries a battle round from the frame its result is known to the request for the next round or
 * the end of the match. RoundFlowFrame ticks the round clock and, on logic frames, calls
 * RoundFlowStep, which dispatches on roundFlow.state to a step function; the steps move on through
 * ROUND_FLOW_STATE::Enter. They share the flow state, win marks and bonuses held in the battle
 * world. On the decided frame the order matters: the win type is set, then the winner is chosen,
 * then the finish is announced, and only then is the round recorded, because the middle steps read
 * match point as it stood before this round. Results wait in a booking list until their frame is
 * confirmed, and the flow state can be written to and read from a byte buffer.
 */
#include "code/btlfunc/rounds/btlroundflow.h"

#include <algorithm>
#include <cstring>

#include "code/btlfunc/rounds/btllessonmode.h"
#include "code/btlfunc/effects/btleffectcmd.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/motion/btlknockback.h"
#include "code/btlfunc/rounds/btlmatchend.h"
#include "code/btlfunc/objects/btlobjaction.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/replay/btlreplaylink.h"
#include "code/btlfunc/replay/btlreplayseek.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/gauge/cockpit.h"
#include "code/btlfunc/training/btlbonustally.h"
#include "base/bytestream.h"
#include "code/btlfunc/world/btlfightstate.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/loadcharaset/stagetable.h"
#include "code/savedata/savedata.h"
#include "network/match/netmatchwords.h"
#include "librariesandsdks/gamelibrary/graphics.h"

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
// flowFrames stops counting at this value instead of growing on through a long end sequence.
constexpr int32_t kFlowFramesCap = 65535;

// Single play of kind 1. Unlike battle mode 3, whose rounds do not end the match, a time-up here
// is a decided match.
bool IsTrainingAc(const CBattleWorld& w) { return w.status.battleMode == 0 && w.status.playKind == 1; }
bool IsTraining(const CBattleWorld& w) { return w.status.battleMode == 3; }

// The game frame copies the frame it presents into the screen capture once: the screens that
// follow the round (the next round's opening, the match's end screens) start from that still.
void RequestScreenCapture() { GetScreenTargetSet().captureRequested = true; }

// A replay side handed over to a player: its round ends back in the replay, never in the next round.
bool ReplayTakeoverPending() { return GetReplayTakeover().active != 0; }

// The knock-out word of a fighter's root player is set once it is knocked out.
bool KnockedOut(const PLAYER_DATA* root) { return root && root->roundWords[1] != 0; }

// Asks the root player rather than the object itself; an object without a root counts as not
// knocked out.
bool RootKnockedOut(const CHARA_DATA& o) { return KnockedOut(o.GetRootPlayer()); }

// Round words of the root fighter beyond the knock-out word.
// The finishing hit stores here whether the finish list silences the finish (its no-announce value).
int32_t FinisherId(const PLAYER_DATA& p) { return p.roundWords[2]; }
// A nonzero value ends the round as a mission end, but only while no side is knocked out.
int32_t MissionEndValue(const PLAYER_DATA& p) { return p.roundWords[3]; }

// The in-use main fighters that are their side's current member.
template <class Fn>
void ForEachActiveFighter(CBattleWorld& w, Fn&& fn)
{
    // Slots are visited in ascending order, so a callback that keeps its first hit keeps the
    // lowest slot. inUse is tested first, and the side check is skipped for empty slots.
    for (int slot = 0; slot < kFighterSlots; ++slot) {
        PLAYER_DATA& p = w.Player(slot);
        if (p.inUse && IsSideActivePlayer(p)) fn(p);
    }
}

// One side's in-use fighters, current member or not. chara stays -1 until the side's first fighter
// is met.
struct SIDE_TALLY {
    int32_t chara = -1, count = 0, koCount = 0, missionValue = 0;
};

std::array<SIDE_TALLY, 2> BuildSideTally(CBattleWorld& w)
{
    std::array<SIDE_TALLY, 2> t{};
    for (int slot = 0; slot < kFighterSlots; ++slot) {
        PLAYER_DATA& p = w.Player(slot);
        // The tally has two entries, so a fighter with a higher side number must be skipped before
        // it is used as an index.
        if (!p.inUse || p.side > 1) continue;
        SIDE_TALLY& s = t[p.side];
        if (s.chara < 0) s.chara = p.charaNumber;
        ++s.count;
        if (const PLAYER_DATA* root = p.GetRootPlayer()) {
            if (KnockedOut(root)) ++s.koCount;
            // With several nonzero values on one side, the one in the highest slot remains.
            if (MissionEndValue(*root) != 0) s.missionValue = MissionEndValue(*root);
        }
    }
    return t;
}

// Counts knocked-out sides, not fighters: two knocked-out fighters on side 0 and none on side 1
// give knocked = 1, a normal KO, while one on each side gives 2, a double KO. A knock-out outranks
// a mission value that appears in the same frame.
int32_t WinTypeOfTally(const std::array<SIDE_TALLY, 2>& t)
{
    int knocked = 0;
    bool mission = false;
    for (const SIDE_TALLY& s : t) {
        if (s.count > 0 && s.koCount > 0) ++knocked;
        if (s.missionValue != 0) mission = true;
    }
    if (knocked == 1) return kWinTypeNormalKo;
    if (knocked >= 2) return kWinTypeDoubleKo;
    return mission ? kWinTypeMissionEnd : kWinTypeNone;
}

// Returns the character of the side's current member in the lowest slot, or -1 when the side has
// none.
int32_t SideChara(CBattleWorld& w, int side)
{
    int32_t chara = -1;
    for (int slot = 0; slot < kFighterSlots && chara < 0; ++slot) {
        PLAYER_DATA& p = w.Player(slot);
        if (p.inUse && p.side == side && IsSideActivePlayer(p)) chara = p.charaNumber;
    }
    return chara;
}

// hasDefinition separates a fighter whose health cannot be rated from one that is really at 0,
// since both return 0.
int32_t HealthPerMille(const PLAYER_DATA& p, bool& hasDefinition)
{
    const CHARA_DEFINITION* def = p.GetCharaDef();
    hasDefinition = def != nullptr;
    return def ? GetHealthPerMille(HealthGaugeOf(*def), p.health) : 0;
}


// Takes the highest finish type among the active fighters' roots. The floor of 1 covers a forced
// winner, where nobody needs to be knocked out.
int32_t FinishKindOfRoots(CBattleWorld& w)
{
    int32_t kind = 0;
    ForEachActiveFighter(w, [&](PLAYER_DATA& p) {
        if (const PLAYER_DATA* root = p.GetRootPlayer()) kind = std::max(kind, root->roundWords[1]);
    });
    return std::max(kind, 1);
}

// Takes the value from the first knocked-out fighter in slot order. It returns 0 when there is
// none, and AnnounceFinish then plays the finish sound.
int32_t FirstFinisherId(CBattleWorld& w)
{
    int32_t id = 0;
    bool found = false;
    ForEachActiveFighter(w, [&](PLAYER_DATA& p) {
        const PLAYER_DATA* root = p.GetRootPlayer();
        if (!found && KnockedOut(root)) {
            id = FinisherId(*root);
            found = true;
        }
    });
    return id;
}

// The win mark of the decided round (special finish and perfect raise it).
int32_t WinMarkOfRound(CBattleWorld& w)
{
    const ROUND_FLOW_STATE& f = w.roundFlow;
    int32_t mark = kWinMarkNormal;
    if (f.winType == kWinTypeNormalKo) {
        bool checked = false;
        ForEachActiveFighter(w, [&](PLAYER_DATA& p) {
            const PLAYER_DATA* root = p.GetRootPlayer();
            // Only the first knocked-out fighter outside the winner's side decides the mark; later
            // ones are passed over through checked.
            if (checked || p.side == f.winnerSide || !root || root->roundWords[1] == 0) return;
            checked = true;
            if (root->roundWords[1] != 1) mark = kWinMarkSpecial;
        });
        // Perfect is applied last and so outranks a special finish: a round won by finish type 2
        // at full health gets the perfect mark.
        if (f.perfect) mark = kWinMarkPerfect;
    } else if (f.winType == kWinTypeTimeup) {
        mark = kWinMarkTimeup;
    }
    return mark;
}

// Must run after DecideRoundWinner, which fills winnerSide and perfect and still needs the win
// marks as they were before this round.
void RecordRound(CBattleWorld& w)
{
    ROUND_FLOW_STATE& f = w.roundFlow;
    int32_t repeat = 1;
    // A forced winner brings its own repeat count. A negative one falls back to 1, while 0 is
    // passed on as 0.
    if (f.forcedWinner >= 0) repeat = f.forcedRepeat < 0 ? 1 : f.forcedRepeat;
    // Training and lesson rounds are recorded with a repeat of 0, even when a forced winner asked
    // for more.
    if (IsTrainingAc(w) || IsTraining(w) || IsLessonBattleMode(w.status.battleMode)) repeat = 0;
    const int32_t drawMark = f.winType == kWinTypeTimeup ? kWinMarkTimeup
                             : f.winType == kWinTypeDoubleKo ? kWinMarkDraw
                                                             : kWinMarkNormal;
    w.roundWins.RecordRoundResult(f.winnerSide, WinMarkOfRound(w), drawMark, repeat);
    if (IsTraining(w)) w.roundWins.Reset(w.status.rules.roundsToWin);
    // Copied after recording, so the booking made later in this frame carries the marks including
    // this round.
    f.marksSide0 = w.roundWins.side[0].count;
    f.marksSide1 = w.roundWins.side[1].count;
}

void AnnounceFinish(CBattleWorld& w, int32_t winner);

// A decided single-play match: 3 when the local side lost; 100 when it cleared the course (the
// 999th survival win, or the last stage of its stage list); else 0, the course goes on.
int32_t SinglePlayMatchEndKind(CBattleWorld& w)
{
    // Tested ahead of the course checks, so losing on the last stage still gives 3. A draw also
    // sets winnerNotLocal and lands here.
    if (w.roundFlow.winnerNotLocal) return 3;
    const BATTLE_PC_INFO& local = GetPcInfo(w.status.localSide & 1);
    // The win being decided is added to the stored count: 998 stored wins make 999 and give 100,
    // 997 give 0.
    if (w.status.playKind == 4) return local.survivalWins + 1 >= 999 ? 100 : 0;
    const int32_t stages = local.GetRouteLength();
    // stageIndex counts from 0: on a route of 8 stages, index 7 gives 8 >= 8 and clears the
    // course. An empty route never does.
    return stages > 0 && local.stageIndex + 1 >= stages ? 100 : 0;
}

// A decided versus match ends the set when the game settings say so: a single match (event mode),
// or the winner's next win reaching the win limit. Offline only: a setting of one machine cannot
// end a match both peers of an online battle play out alike.
bool VersusSetOver(CBattleWorld& w, int32_t winner)
{
    if (w.Services().online->IsNetworkBattle()) return false;
    const CSaveDataSet& settings = GetSaveDataSet();
    if (settings.IsEventMode()) return true;
    const int32_t limit = int32_t(settings.GetVsWinLimit());
    // This win is added to the stored count: with a limit of 3, a winner holding 2 wins ends the
    // set. A limit of 0 or less switches the rule off.
    return limit > 0 && GetPcInfo(winner).winCount + 1 >= limit;
}

// State 0: watch for the end of the round; 1 on the decided frame.
int StepFighting(CBattleWorld& w)
{
    ROUND_FLOW_STATE& f = w.roundFlow;
    BATTLE_SERVICES& s = w.Services();
    // A forced winner makes the round a normal KO without looking at the fighters at all.
    int32_t result = f.forcedWinner >= 0 ? kWinTypeNormalKo : WinTypeOfTally(BuildSideTally(w));
    if (result == kWinTypeNone && w.roundTimer.timeOver) {
        // In training a time option other than -2 restarts the clock at zero time and play goes
        // on, with the hold counter cleared.
        if (IsTraining(w) && w.trainingOptions.timeOption != -2) {
            w.roundTimer.Start();
            f.koDelay = 0;
        } else {
            result = kWinTypeTimeup;
        }
    }
    // The hold counts consecutive frames only; a frame without a result starts it again from 0.
    if (result == kWinTypeNone) {
        f.koDelay = 0;
        return 0;
    }
    // The result is worked out anew on each held frame, so a second side knocked out during the
    // hold still turns a normal KO into a double KO. If kKoHoldFrames were 3, koDelay would go 0
    // to 1, then 1 to 2, and the third frame would decide.
    if (f.koDelay < kKoHoldFrames - 1) {
        ++f.koDelay;
        return 0;
    }

    f.skipDisabled = 0;
    // DecideRoundWinner switches on winType, so it has to be stored before that call.
    f.winType = result;
    // Locks the input of all active fighters and sets bit 4 in the round-end flags of the
    // knocked-out roots.
    SetFighterKeyCheck(false, true);
    // IsSpecialStageFinish and AnnounceFinish below rely on the matchDecided, perfect and
    // winnerChara values this call stores.
    const int32_t winner = DecideRoundWinner();

    if (IsSpecialStageFinish(winner)) {
        // The hidden stage's finish: no announcements, a white fade, and no skipping it.
        f.specialStageFinish = 1;
        s.hud->MarkFinishCallDone();
        StartRoundFade(120, kOpaqueWhite);
        f.skipDisabled = 1;
    } else {
        AnnounceFinish(w, winner);
    }
    if (!IsLessonBattleMode(w.status.battleMode)) f.damageLock = ROUND_FLOW_STATE::kDamageLockDecided;
    // Lessons pause 90 frames before the finish wait, a normal round 10, and a forced winner goes
    // on without a pause.
    f.Enter(kFlowFinishWait, IsLessonBattleMode(w.status.battleMode) ? 90 : f.forcedWinner == -1 ? 10 : 0);
    // Recorded last, because AnnounceFinish and DecideRoundWinner above read matchPoint as it
    // stood before this round.
    RecordRound(w);
    return 1;
}

// The finish and winner calls of a decided round, and the finish sound.
void AnnounceFinish(CBattleWorld& w, int32_t winner)
{
    ROUND_FLOW_STATE& f = w.roundFlow;
    BATTLE_SERVICES& s = w.Services();
    // Call 1 names the winning side; call 4 with zeros stands for no winner. The arcade training
    // time-up and the double KO cases below replace it with an all-zero call.
    s.hud->SetWinnerCall(winner >= 0 ? 1 : 4, winner >= 0 ? winner : 0, winner >= 0 ? f.winnerChara : 0, f.perfect);
    f.specialStageFinish = 0;
    f.finishKind = 0;
    int32_t callKind = 0;
    int32_t finisherId = 0;
    switch (f.winType) {
    case kWinTypeNormalKo:
        f.finishKind = FinishKindOfRoots(w);
        finisherId = FirstFinisherId(w);
        // A special finish plays the blackout's finish animation from its start.
        if (f.finishKind == 2) w.cutIn.ShowFinish();
        // In lessons the call depends on who won, not on match point: 0 for the local side's win,
        // 4 otherwise.
        if (IsLessonBattleMode(w.status.battleMode)) {
            callKind = winner == w.status.localSide ? 0 : 4;
        } else {
            // The round is not recorded yet, so matchPoint here means that this very win decides
            // the match; that picks call 1 and, below, sound 93 instead of 90.
            callKind = (winner == 0 || winner == 1) && w.roundWins.side[size_t(winner)].matchPoint ? 1 : 0;
        }
        if (finisherId == 0) s.sound->PlayListSound("normal_se", callKind == 1 ? 93 : 90);
        break;
    case kWinTypeTimeup:
        callKind = 4;
        s.sound->PlayListSound("normal_se", 95);
        if (IsTrainingAc(w)) s.hud->SetWinnerCall(0, 0, 0, 0);
        break;
    case kWinTypeDoubleKo:
        s.hud->SetWinnerCall(0, 0, 0, 0);
        // A double KO inside the extra round gets call 3, any earlier one call 2.
        callKind = w.roundWins.extraRound ? 3 : 2;
        s.sound->PlayListSound("normal_se", 91);
        break;
    default:
        callKind = 7;
        break;
    }
    if (f.winType != kWinTypeMissionEnd) {
        s.hud->StartFinishCall(callKind, finisherId);
        ++f.koDelay;
    } else {
        // A mission end starts no finish call. Marking it done keeps StepFinishWait from waiting
        // for a call that never began.
        s.hud->MarkFinishCallDone();
    }
}

// Bit 2 of the root's round-end flags ends the wait for a knocked-out fighter; it is tested on the
// active fighters only.
bool SomeKnockedOutRootStillPlaying(CBattleWorld& w)
{
    bool waiting = false;
    ForEachActiveFighter(w, [&](PLAYER_DATA& p) {
        const PLAYER_DATA* root = p.GetRootPlayer();
        if (KnockedOut(root) && !(root->roundEndFlags & 2)) waiting = true;
    });
    return waiting;
}

void StepFinishWait(CBattleWorld& w)
{
    ROUND_FLOW_STATE& f = w.roundFlow;
    if (f.waitTimer > 0) return;
    // With a forced winner nothing is waited for once the timer has run out.
    if (f.forcedWinner < 0) {
        bool ready = true;
        // This call also locks again any fighter input that a script has opened, so it acts on the
        // fighters each time it is asked.
        if (CountUnsettledFighters() > 0) {
            ready = false;
        } else if (!IsLessonBattleMode(w.status.battleMode) && f.winType != kWinTypeTimeup && SomeKnockedOutRootStillPlaying(w)) {
            ready = false;
        }
        // The hidden stage's finish does not wait for the fighters; its finish call was already
        // marked done on the decided frame.
        if (f.specialStageFinish) ready = true;
        // The 960-frame limit keeps the round from hanging on a fighter that never settles or a
        // call that never finishes.
        const bool leave = f.skipRequested || f.framesAfterWait > 960 || (ready && w.Services().hud->FinishCallDone());
        if (!leave) return;
    }
    // Lessons go straight to their closing talk. The hidden stage's finish passes over the result
    // motions and the winner call and enters the score tally.
    f.Enter(IsLessonBattleMode(w.status.battleMode) ? kFlowLessonTalk : f.specialStageFinish ? kFlowScoreTally : kFlowResultMotions, 0);
}

void StepResultMotions(CBattleWorld& w)
{
    ROUND_FLOW_STATE& f = w.roundFlow;
    if (f.waitTimer > 0) return;
    f.stateEntered = 0;
    if (f.forcedWinner < 0) {
        // stateOnce stays set until at least one motion was requested, so the request is repeated
        // each frame while the winner cannot act yet. After a skip no motion is requested.
        if (f.stateOnce && !f.skipRequested && RequestResultMotions() != 0) f.stateOnce = 0;
        // A time-up round takes no skip press in this state.
        if (f.winType != kWinTypeTimeup) CheckRoundSkip();
        bool playing = false;
        ForEachActiveFighter(w, [&](PLAYER_DATA& p) {
            const PLAYER_DATA* root = p.GetRootPlayer();
            if (root && root->roundWords[1] == 0 && !(root->roundEndFlags & 2)) playing = true;
        });
        // Waits while a standing fighter's root lacks bit 2 in its round-end flags, for at most
        // 480 frames after the wait. A skip leaves at once.
        if (f.framesAfterWait <= 480 && !f.skipRequested && playing) return;
    }
    if (IsLessonBattleMode(w.status.battleMode)) f.Enter(kFlowLessonTalk, 60);
    else f.Enter(kFlowWinnerCall, 0);
}

// Adds to the winner's totals rather than setting them, so it must run once per round;
// StepWinnerCall guards it with stateOnce. Draws, arcade training and rounds the local side did
// not win add nothing.
void AddRoundBonuses(CBattleWorld& w)
{
    const ROUND_FLOW_STATE& f = w.roundFlow;
    if (f.winnerSide != 0 && f.winnerSide != 1) return;
    if (IsTrainingAc(w) || f.winnerNotLocal) return;
    std::array<int64_t, 6>& bonus = w.roundBonus[size_t(f.winnerSide)];
    // At most 20000 at full health: 75 percent left gives 75 * 20000 / 100 = 15000.
    bonus[CBattleWorld::kBonusHealth] += int64_t(f.winnerHpPercent) * 20000 / 100;
    if (f.perfect) bonus[CBattleWorld::kBonusPerfect] += 100000;
    bonus[CBattleWorld::kBonusCombo] += int64_t(GetPcInfo(f.winnerSide).bestComboHits) * 500;
    const int32_t seconds = w.roundTimer.GetDisplaySeconds(true);
    // A negative display time counts as 10 seconds and gives 2000; 45 seconds left give 9000.
    bonus[CBattleWorld::kBonusTime] += int64_t(seconds < 0 ? 10 : seconds) * 200;
    const ROUND_WIN_SIDE& other = w.roundWins.side[size_t(1 - f.winnerSide)];
    // The marks already include this round: a match decided at 2 marks to 0 adds 100000, while a
    // single mark for the loser cancels this bonus.
    if (f.matchDecided && other.count == 0)
        bonus[CBattleWorld::kBonusStraightWin] += int64_t(w.roundWins.side[size_t(f.winnerSide)].count) * 50000;
    if (f.finishKind == 2) bonus[CBattleWorld::kBonusFinish] += 20000;
    if (f.finishKind == 3) bonus[CBattleWorld::kBonusFinish] += 50000;
}

// A won survival stage: the local winner's health, topped up by the time left and a special
// finish, and its special gauge go into the side's survival record for the next stage (0 and 0
// when the side has no fighter to be found).
void CarrySurvivalHealth(CBattleWorld& w)
{
    const ROUND_FLOW_STATE& f = w.roundFlow;
    PLAYER_DATA* fighter = nullptr;
    ForEachActiveFighter(w, [&](PLAYER_DATA& p) {
        if (fighter == nullptr && p.side == f.winnerSide) fighter = &p;
    });
    int32_t carried = 0, gauge = 0;
    if (fighter != nullptr) {
        const PLAYER_DATA* root = fighter->GetRootPlayer();
        // The maximum comes from the root when there is one, while the health and gauge come from
        // the fighter itself.
        const int64_t maxHp = GetMaxHp(root != nullptr ? *root : *fighter);
        // Infinite time gives no time bonus (as -1 seconds it would take health away).
        const int64_t seconds = std::clamp(w.roundTimer.GetDisplaySeconds(true), 0, 100);
        const int64_t finish = f.finishKind == 2 ? maxHp / 10 : f.finishKind == 3 ? maxHp / 5 : 0;
        // Each second is worth a hundredth of a fifth of the maximum. With a maximum of 1000, 400
        // health, 30 seconds and finish type 2, it is 400 + 30 * 200 / 100 + 100 = 560. The sum
        // never exceeds the maximum.
        carried = int32_t(std::min(maxHp, fighter->health + seconds * (maxHp / 5) / 100 + finish));
        gauge = fighter->gauge.value;
    }
    BATTLE_PC_INFO& record = GetPcInfo(w.status.localSide & 1);
    record.survivalWord1 = gauge;
    record.survivalWord2 = carried;
}

void StepWinnerCall(CBattleWorld& w)
{
    ROUND_FLOW_STATE& f = w.roundFlow;
    BATTLE_SERVICES& s = w.Services();
    // Entry work runs on the first frame, before the wait is looked at; the survival record is
    // therefore written once per won stage.
    if (f.stateEntered) {
        if (!IsTrainingAc(w)) s.hud->ShowNewWinMarks(true);
        if (w.status.battleMode == 0 && w.status.playKind == 4 && f.winnerSide == w.status.localSide)
            CarrySurvivalHealth(w);
        f.stateEntered = 0;
    }
    if (f.waitTimer > 0) return;
    // Runs once after the wait. A skip leaves out the winner call, but the bonuses are still
    // added.
    if (f.stateOnce) {
        if (!f.skipRequested) s.hud->StartWinnerCall();
        AddRoundBonuses(w);
        f.stateOnce = 0;
    }
    CheckRoundSkip();
    // A forced winner leaves at once, without waiting for the call to finish. Arcade training has
    // no score tally and goes straight to the result wait.
    if (f.forcedWinner >= 0 || f.skipRequested || s.hud->WinnerCallDone()) {
        f.Enter(IsTrainingAc(w) ? kFlowResultWait : kFlowScoreTally, 0);
    }
}

// The tally is started once on entry and then only watched for its done flag. A skip leaves
// without the 120-frame wait that a finished tally gets.
void StepScoreTally(CBattleWorld& w)
{
    ROUND_FLOW_STATE& f = w.roundFlow;
    BTL_BONUS_TALLY& tally = GetBonusTally();
    if (f.stateEntered) {
        f.stateEntered = 0;
        // A won score-attack round lists the winner's bonuses, and their sum becomes its points.
        const bool winner = f.winnerSide == 0 || f.winnerSide == 1;
        // A round without a winner passes an empty bonus list, because winnerSide could not index
        // the two sides.
        const std::array<int64_t, 6> none{};
        const BTL_BONUS_TALLY::RoundEnd end{f.winType != kWinTypeNone, false, f.winnerSide,
                                            w.status.battleMode == 0 && w.status.playKind == 2};
        // Points are paid only when Start answers nonzero and there is a winner. The sum covers
        // all six bonuses of that side.
        if (tally.Start(end, winner ? w.roundBonus[size_t(f.winnerSide)] : none) != 0 && winner) {
            int64_t sum = 0;
            for (int64_t b : w.roundBonus[size_t(f.winnerSide)]) sum += b;
            w.AddBonusPoints(f.winnerSide, sum);
        }
    }
    CheckRoundSkip();
    // The tally is stepped where it is drawn; a round without one counts as finished at once.
    if (f.skipRequested) f.Enter(kFlowResultWait, 0);
    else if (tally.done != 0) f.Enter(kFlowResultWait, 120);
}

void StepResultWait(CBattleWorld& w)
{
    ROUND_FLOW_STATE& f = w.roundFlow;
    // A press that arrives here cuts the remaining wait short. With a skip from an earlier state
    // the wait is ignored by the next line.
    if (!f.skipRequested && CheckRoundSkip()) f.waitTimer = 0;
    if (!f.skipRequested && f.waitTimer > 0) return;
    const int kind = GetMatchOverKind();
    // Also the way out for a round that does not end the match: the screen fades before the next
    // round.
    int32_t next = kFlowFadeOut;
    if (kind == 1 || kind == 2) {
        // A decided rank match shows its point panel; the score modes and the arcade cabinet
        // leave through the black fade; every other decided match ends at once.
        const bool scoreModes = w.status.battleMode == 0 && (w.status.playKind >= 2 && w.status.playKind <= 4);
        if (IsOnlineBattle() && IsRankMatch()) next = kFlowRankPanel;
        else if (scoreModes || w.arcadeCabinetSwitch != 0) next = kFlowFadeOut;
        else next = kFlowRoundOver;
    }
    f.Enter(next, 0);
}

// State 204: after a won round the lesson's closing talk plays; then the lesson menu.
void StepLessonTalk(CBattleWorld& w)
{
    ROUND_FLOW_STATE& f = w.roundFlow;
    if (f.waitTimer > 0) return;
    IBattleLessonServices& lesson = *w.Services().lesson;
    // After a lost lesson the talk is left out and the state ends at once.
    if (f.winnerNotLocal == 0) {
        if (f.stateEntered) {
            f.stateEntered = 0;
            // stateOnce is reused here to mean that a talk is running. When none could be started
            // it is 0 and the menu follows in the same frame.
            f.stateOnce = lesson.StartLessonEndTalk() ? 1 : 0;
        }
        if (f.stateOnce && !lesson.LessonTalkDone()) return;
    }
    // A tutorial clear that completes its course shows the course's message before the menu.
    f.Enter(w.status.battleMode == 4 && lesson.LessonCourseCleared() ? kFlowLessonClear : kFlowLessonMenu, 0);
}

// State 205: the battle system frame opens the lesson menu on its next frame, for the local side.
void StepLessonMenuRequest(CBattleWorld& w)
{
    ROUND_FLOW_STATE& f = w.roundFlow;
    if (f.waitTimer > 0) return;
    w.pause.pausePlayer = w.status.localSide != 0 ? 1 : 0;
    w.pause.pauseKind = 1;
    // The waiting state does no work, so the pause request above is made only once.
    f.Enter(kFlowLessonMenuWait, 0);
}

// State 207: the course's completion message; the lesson menu follows once it has closed.
void StepLessonClear(CBattleWorld& w)
{
    ROUND_FLOW_STATE& f = w.roundFlow;
    IBattleLessonServices& lesson = *w.Services().lesson;
    if (f.stateEntered) {
        f.stateEntered = 0;
        lesson.OpenLessonClearMessage(w.status.localSide);
    }
    // Also tested on the frame that opens the message, so a message that did not open leads
    // straight to the lesson menu.
    if (!lesson.LessonClearMessageOpen()) f.Enter(kFlowLessonMenu, 0);
}

void StepEndDecision(CBattleWorld& w)
{
    ROUND_FLOW_STATE& f = w.roundFlow;
    if (f.waitTimer > 0) return;
    // 0 means another round follows. StepHandOff reads this stored value, so the answer is fixed
    // here, while the forced winner is still set.
    f.endCommand = GetMatchOverKind();
    if (f.endCommand != 0) {
        ReplayMatchEnded(f.winnerSide);
        // The match is over: the cockpit slides away with it.
        if (CBattleCockpit* c = GetBattleCockpit()) c->Hide(true);
    }
    // Demo and training matches skip both the win mark reset and the drawn-match marker.
    if (!w.status.demo && !IsTraining(w)) {
        if (IsTrainingAc(w)) {
            w.roundWins.Reset(w.status.rules.roundsToWin);
            // The arcade training's clock goes on from the round's time left.
            GetLocalPcInfo().SetAcTrainingClock(w.roundTimer.GetDisplaySeconds(true) - 1);
        } else if (f.winnerSide < 0 && w.roundWins.extraRound && f.forcedWinner < 0 && w.status.battleMode != 0) {
            w.drawnMatchMarker = 255;
        }
    }
    f.Enter(kFlowHandOff, 0);
}

// Holds until the wait and any fade are over, then publishes the end command. It does not leave
// its state, so it runs again on later frames until the flow is reset.
void StepHandOff(CBattleWorld& w)
{
    ROUND_FLOW_STATE& f = w.roundFlow;
    if (f.waitTimer > 0 || !IsRoundFadeDone()) return;
    int32_t command = f.endCommand;
    if (command == 0 && ReplayTakeoverPending()) {
        // The taken-over round is over: the replay goes back to the mark the take-over started
        // from (its next frame puts that image back), and the side is the replay's again.
        EndTakeover();
    } else if (command == 0 && !ReplayNextRound()) {
        // A replay that has no block for the next round ends the match there.
        command = 1;
    } else if (command == 0) {
        w.g.BattleStartRequest = 1;
        // With 255 stored, another frame in this state matches none of the branches above and does
        // not request the next round twice; it only writes 255 again.
        f.endCommand = 255;
        RequestScreenCapture();
        w.roundWins.pauseMenuTraining = 0;
        command = 255;
    }
    w.g.BattleEndCommand = command;
    f.forcedRepeat = 0;
    // Cleared at the very end, so a forced result cannot decide the following round too. -1 is the
    // value for no forced winner.
    f.forcedWinner = -1;
}

} // namespace

// Rearms both one-shot flags: the steps use stateEntered for work on the first frame and stateOnce
// mostly for work after the wait. RoundFlowStep lowers the timer before it dispatches, so a wait
// of 10 lets the new state act on the tenth frame, and waits of 0 and 1 both act on the next one.
void ROUND_FLOW_STATE::Enter(int32_t next, int32_t wait)
{
    state = next;
    framesAfterWait = 0;
    stateEntered = 1;
    stateOnce = 1;
    waitTimer = wait;
}

// Meant for the start of a round; win marks live outside the flow state and are not touched here.
void ResetRoundFlowState()
{
    CBattleWorld& w = Battle();
    w.roundFlow.Reset();
    // Each round's bonuses are counted afresh.
    w.roundBonus = {};
}

// Clears the battle's frame counters and the demo cancel flag before it resets the round flow.
void ClearMatchSetup()
{
    BTL_STATUS& status = Battle().status;
    status.frameAdvanced = 0;
    status.logicFrames = status.fightFrames = status.liveFrames = 0;
    status.demoCancelled = 0;
    ResetRoundFlowState();
}

void RoundFlowFrame(bool runLogic)
{
    CBattleWorld& w = Battle();
    // Asked before the flow step, so a round decided in this frame still counts its time by the
    // earlier state.
    const bool timeFlows = IsBattleTimeFlowing() != 0;
    // A paused battle, or one the network holds, keeps its clock as it stands: the round's time
    // is the time the fighters could move.
    if (!IsBattleFrozen(w) && !(IsTrainingAc(w) && !runLogic)) w.roundTimer.Tick(timeFlows);
    // Without logic neither the flow nor the bookings move on. The clock above may still have
    // ticked, except in arcade training.
    if (!runLogic) return;
    const int decided = RoundFlowStep();
    // A decided challenger match counts each side's shown points up to its points.
    const ROUND_FLOW_STATE& f = w.roundFlow;
    // endFrames counts from the decided frame, so the points start to climb 150 frames into the
    // end sequence.
    if (!w.status.demo && f.matchDecided && (w.status.battleMode == 1 || w.status.battleMode == 2) &&
        f.endFrames >= 150 && w.Services().sequencer->IsChallengerMatch())
        w.Services().hud->RampShownPoints(f.endFrames);
    // Runs for each decided round, not just the last of a match. It comes before the flush, so a
    // battle without rollback applies the result in the same frame.
    if (decided == 1) BookMatchEnd();
    FlushRoundBookings();
    w.Services().online->StepSeriesQuitWatch();
}

// Copies the round's result by value, because the flow state moves on, and is reset, while a
// booking may still wait for confirmation. Demo battles book nothing.
void BookMatchEnd()
{
    CBattleWorld& w = Battle();
    if (w.status.demo) return;
    const ROUND_FLOW_STATE& f = w.roundFlow;
    ROUND_BOOKING b;
    // FlushRoundBookings compares this frame with the confirmed one to tell whether the result can
    // still be rolled back.
    b.frame = w.matchFrame;
    b.battleMode = w.status.battleMode;
    b.playKind = w.status.playKind;
    b.localSide = w.status.localSide;
    b.winnerSide = f.winnerSide;
    b.winType = f.winType;
    b.finishKind = f.finishKind;
    b.perfect = f.perfect;
    b.matchDecided = f.matchDecided;
    b.matchEndKind = f.matchEndKind;
    b.sideChara = f.sideChara;
    b.marks = {f.marksSide0, f.marksSide1};
    w.roundBookings.push_back(b);
}

void FlushRoundBookings()
{
    CBattleWorld& w = Battle();
    if (w.roundBookings.empty()) return;
    BATTLE_SERVICES& s = w.Services();
    // Without a rollback session the limit is the largest value, so all bookings are applied at
    // once.
    const uint32_t confirmed = s.online->HasRollbackSession() ? s.online->ConfirmedLogicFrame() : UINT32_MAX;
    // Bookings that must wait are moved to the front in their order. kept never passes the entry
    // being read, so no unread booking is overwritten. With frames 100 and 130 and frame 120
    // confirmed, the first is applied, the second moves to index 0 and the list shrinks to one.
    size_t kept = 0;
    for (const ROUND_BOOKING& b : w.roundBookings) {
        if (b.frame <= confirmed) {
            ApplyMatchEndBooking(b);
            s.core->BookRoundResult(b);
        } else {
            w.roundBookings[kept++] = b;
        }
    }
    w.roundBookings.resize(kept);
}

// Advances the timers, runs the current state once and then steps the fade. Returns 1 only on the
// frame that StepFighting decides the round.
int RoundFlowStep()
{
    CBattleWorld& w = Battle();
    ROUND_FLOW_STATE& f = w.roundFlow;
    // Lowered before the dispatch and never below 0; framesAfterWait starts counting on the frame
    // the timer reaches 0.
    f.waitTimer = std::max(f.waitTimer - 1, 0);
    if (f.waitTimer == 0) ++f.framesAfterWait;
    f.endFrames = f.state == kFlowFighting ? 0 : f.endFrames + 1;

    int decided = 0;
    switch (f.state) {
    case kFlowFighting: decided = StepFighting(w); break;
    case kFlowFinishWait: StepFinishWait(w); break;
    case kFlowResultMotions: StepResultMotions(w); break;
    case kFlowWinnerCall: StepWinnerCall(w); break;
    case kFlowScoreTally: StepScoreTally(w); break;
    case kFlowLessonTalk: StepLessonTalk(w); break;
    case kFlowLessonMenu: StepLessonMenuRequest(w); break;
    case kFlowLessonMenuWait: break;  // the lesson menu's action leaves this state
    case kFlowLessonClear: StepLessonClear(w); break;
    case kFlowResultWait: StepResultWait(w); break;
    case kFlowFadeOut:
        // The fade starts once on entry and takes its first step at the end of this same frame;
        // its end is seen one frame after full opacity.
        if (f.stateEntered) {
            StartRoundFade(30, kOpaqueBlack);
            f.stateEntered = 0;
        }
        if (IsRoundFadeDone()) f.Enter(kFlowRoundOver, 0);
        break;
    case kFlowRankPanel:
        if (f.stateEntered) {
            // The cockpit fades out from the level it has.
            if (CBattleCockpit* c = GetBattleCockpit()) c->fadeState = 2;
            StartResultPanel();
            f.stateEntered = 0;
        }
        StepResultPanel();
        // 999 is the panel's last step. Match-over kind 1 ends directly, any other kind goes
        // through the black fade first.
        if (f.panelStep == 999) f.Enter(GetMatchOverKind() == 1 ? kFlowRoundOver : kFlowFadeOut, 0);
        break;
    case kFlowRoundOver:
        // Requested before the end is decided, so the still exists whether the match ends or
        // another round follows.
        RequestScreenCapture();
        f.Enter(kFlowEndDecision, 0);
        break;
    case kFlowEndDecision: StepEndDecision(w); break;
    case kFlowHandOff: StepHandOff(w); break;
    case kFlowChallengerRestart:
        if (f.waitTimer == 0) {
            // This state does not leave itself, so the request is raised on each frame until the
            // flow state is changed elsewhere.
            w.g.BattleStartRequest = 1;
            f.forcedRepeat = 0;
            f.forcedWinner = -1;
        }
        break;
    default: f.stateEntered = 0; break;
    }

    // Stepped after the dispatch and in every state, so a white fade begun on the decided frame
    // goes on across the states that follow.
    StepRoundFade();
    // Starts with the first held frame of a result, before the round is decided, because koDelay
    // is already above 0 then.
    if ((f.state != 0 || f.koDelay != 0) && f.flowFrames < kFlowFramesCap) ++f.flowFrames;
    return decided;
}

// Applies the same order as StepFighting, forced winner, knock-out or mission, then time-up, but
// changes nothing: no hold is counted and the training clock is not restarted.
int32_t DetermineWinType()
{
    CBattleWorld& w = Battle();
    if (w.roundFlow.forcedWinner >= 0) return kWinTypeNormalKo;
    const int32_t t = WinTypeOfTally(BuildSideTally(w));
    if (t != kWinTypeNone) return t;
    if (w.roundTimer.timeOver && !(IsTraining(w) && w.trainingOptions.timeOption != -2)) return kWinTypeTimeup;
    return kWinTypeNone;
}

// Returns the side with the highest health ratio, or -1 on a tie or when no fighter can be rated.
// It also writes winnerHpPercent and perfect, and some callers want only those.
int32_t PickWinnerByHp()
{
    CBattleWorld& w = Battle();
    ROUND_FLOW_STATE& f = w.roundFlow;
    int32_t best = -1, winner = -1;
    ForEachActiveFighter(w, [&](PLAYER_DATA& p) {
        // With a forced winner only that side's fighters are rated, knocked out or not; otherwise
        // knocked-out fighters are left out.
        if (f.forcedWinner >= 0 ? p.side != f.forcedWinner : RootKnockedOut(p)) return;
        bool hasDefinition = false;
        const int32_t ratio = HealthPerMille(p, hasDefinition);
        if (!hasDefinition) return;
        // best starts at -1, so a ratio of 0 still counts. With 640 against 750 the second side
        // wins and winnerHpPercent becomes 75; 500 against 500 takes the winner back to -1.
        if (ratio > best) {
            best = ratio;
            winner = p.side;
            f.winnerHpPercent = ratio / 10;
            if (ratio == 1000) f.perfect = 1;
        } else if (ratio == best) {
            winner = -1;
        }
    });
    return winner;
}

// Fills in the winner, the characters and whether the match is decided. It needs winType set and
// the win marks not yet updated.
int32_t DecideRoundWinner()
{
    CBattleWorld& w = Battle();
    ROUND_FLOW_STATE& f = w.roundFlow;
    const std::array<SIDE_TALLY, 2> tally = BuildSideTally(w);
    int32_t winner = -1;
    if (f.forcedWinner >= 0) {
        // Called for the health percent and perfect flag it stores; the winner itself is given.
        PickWinnerByHp();
        winner = f.forcedWinner;
    } else {
        switch (f.winType) {
        case kWinTypeNormalKo:
            // The winner is the first side that has fighters and none of them knocked out; an
            // empty side cannot win.
            for (int side = 0; side < 2 && winner < 0; ++side) {
                if (tally[size_t(side)].count > 0 && tally[size_t(side)].koCount == 0) winner = side;
            }
            // The return value is dropped on purpose: the knock-outs chose the winner, and only
            // the health percent and perfect flag are needed.
            PickWinnerByHp();
            break;
        case kWinTypeTimeup:
            winner = IsTrainingAc(w) ? -1 : PickWinnerByHp();
            // Full health at time-up is not a perfect, so the flag PickWinnerByHp may have set is
            // taken back.
            f.perfect = 0;
            break;
        case kWinTypeDoubleKo: f.perfect = 0; break;
        case kWinTypeMissionEnd: winner = w.status.localSide; break;
        default: break;
        }
    }
    f.winnerSide = winner;
    f.sideChara = {SideChara(w, 0), SideChara(w, 1)};
    const bool hasWinner = winner == 0 || winner == 1;
    f.winnerChara = hasWinner ? f.sideChara[size_t(winner)] : -1;
    f.loserChara = hasWinner ? f.sideChara[size_t(1 - winner)] : -1;
    // A draw has winner -1 and therefore also counts as not won by the local side.
    f.winnerNotLocal = winner == w.status.localSide ? 0 : 1;

    f.matchDecided = 0;
    f.matchEndKind = 0;
    if (IsTrainingAc(w)) {
        // Only the clock ends arcade training; a knock-out leaves the match undecided.
        if (f.winType == kWinTypeTimeup) {
            f.matchEndKind = 1;
            f.matchDecided = 1;
        }
        return winner;
    }
    if (hasWinner) {
        // matchPoint is read before RecordRound adds this win, so it tells whether this win is the
        // last one needed.
        f.matchDecided = w.roundWins.side[size_t(winner)].matchPoint ? 1 : 0;
    } else if (w.roundWins.extraRound) {
        // An extra round without a winner still ends the match; no further round is played to
        // break the tie.
        f.matchEndKind = 1;
        f.matchDecided = 1;
        return winner;
    }
    // A forced result worth more than one round decides the match even without match point.
    if (f.forcedWinner >= 0 && f.forcedRepeat > 1) f.matchDecided = 1;
    if (!f.matchDecided) return winner;
    if (w.status.battleMode == 0) {
        f.matchEndKind = SinglePlayMatchEndKind(w);
    } else if ((w.status.battleMode == 1 || w.status.battleMode == 2) && hasWinner && VersusSetOver(w, winner)) {
        f.matchEndKind = 2;
    }
    return winner;
}

// Counts the active fighters the finish wait must still wait for. Besides counting, it locks
// inputs again, so it is not a plain query.
int CountUnsettledFighters()
{
    CBattleWorld& w = Battle();
    int count = 0;
    ForEachActiveFighter(w, [&](PLAYER_DATA& p) {
        // A fighter whose input a script opened again is locked once more and waited for.
        if (w.g.CharaMoveMode != kCharaMoveModeDisable && p.inputLock == 0) {
            p.inputLock = 1;
            ++count;
            return;
        }
        // Comes after the input check, so a knocked-out fighter is locked again too; apart from
        // that it counts as settled.
        if (RootKnockedOut(p)) return;
        if (!p.currentFrame || !chara::IsMoveAble(p)) {
            ++count;
            return;
        }
        const int stance = chara::PositionStatus(p);
        // Only stances 0 and 2 count as settled, even when the fighter is able to move.
        if (stance != 0 && stance != 2) ++count;
    });
    return count;
}

// keepKnockedOut picks both the fighters and the direction: false locks all active fighters, true
// unlocks those still standing and leaves the knocked-out ones as they are.
void SetFighterKeyCheck(bool keepKnockedOut, bool markKnockedOut)
{
    CBattleWorld& w = Battle();
    ForEachActiveFighter(w, [&](PLAYER_DATA& p) {
        const bool knocked = RootKnockedOut(p);
        if (keepKnockedOut && knocked) return;
        // The fighter's command-input lock: a locked fighter's input and the computer's choices
        // read as nothing, so once a round is decided nobody steps or attacks any more.
        p.inputLock = keepKnockedOut ? 0 : 1;
        if (markKnockedOut && knocked) {
            if (PLAYER_DATA* root = p.GetRootPlayer()) root->roundEndFlags |= 4;
        }
    });
}

// Works in two passes, so no motion is requested until all checked fighters can act. It returns 0
// both when somebody is not ready and when nobody is standing; the caller then tries again.
int RequestResultMotions()
{
    CBattleWorld& w = Battle();
    const ROUND_FLOW_STATE& f = w.roundFlow;
    bool ready = true;
    ForEachActiveFighter(w, [&](PLAYER_DATA& p) {
        if (RootKnockedOut(p)) return;
        // With a winner only that side has to be ready. Without one, all standing fighters are
        // checked after a time-up and none after other results.
        const bool checked = f.winnerSide >= 0 ? p.side == f.winnerSide : f.winType == kWinTypeTimeup;
        if (!checked) return;
        if (!p.currentFrame || !chara::IsMoveAble(p)) ready = false;
    });
    if (!ready) return 0;
    int count = 0;
    ForEachActiveFighter(w, [&](PLAYER_DATA& p) {
        if (RootKnockedOut(p)) return;
        chara::RequestResultMove(p);
        ++count;
    });
    return count;
}

int CheckRoundSkip()
{
    CBattleWorld& w = Battle();
    ROUND_FLOW_STATE& f = w.roundFlow;
    // A skip stays in force for the rest of the round, so the later states see it without a new
    // press.
    if (f.skipRequested) return 1;
    if (f.skipDisabled || IsLessonBattleMode(w.status.battleMode)) return 0;
    // A versus match that ends its set cannot be skipped.
    if ((w.status.battleMode == 1 || w.status.battleMode == 2) && f.matchDecided && f.matchEndKind == 2) return 0;
    // A button of any active human-driven fighter's current input skips.
    ForEachActiveFighter(w, [&](PLAYER_DATA& p) {
        if (p.controlByte != 1 && (p.input.current & 0xF) != 0) f.skipRequested = 1;
    });
    return f.skipRequested;
}

int IsRoundSkipDisabled() { return Battle().roundFlow.skipDisabled; }

// Returns 0 when another round follows and nonzero when the match is over. The order of the tests
// matters: a demo is over before any mode is looked at, and the training modes and a replay
// take-over answer before the win marks count.
int GetMatchOverKind()
{
    CBattleWorld& w = Battle();
    const ROUND_FLOW_STATE& f = w.roundFlow;
    if (w.status.demo) return 1;
    if (IsTraining(w)) return 0;
    if (IsTrainingAc(w)) return f.winType == kWinTypeTimeup ? 1 : 0;
    if (ReplayTakeoverPending()) return 0;
    if (f.winnerSide == 0 || f.winnerSide == 1) return IsMatchWinningRound();
    // Without a winner the match is over only when extraRound is set: kind 2 outside single play,
    // kind 1 in it.
    if (w.roundWins.extraRound) return w.status.battleMode != 0 ? 2 : 1;
    return 0;
}

int IsSpecialStageFinish(int32_t winner)
{
    CBattleWorld& w = Battle();
    const BTL_STATUS& st = w.status;
    if (st.battleMode != 0 || st.playKind != 0 || st.bossRush == 0) return 0;
    const BATTLE_PC_INFO& info = GetPcInfo(st.localSide & 1);
    // The index must lie within the route before the entry is read from it.
    if (info.stageIndex < 0 || info.stageIndex >= info.route.count) return 0;
    const STAGE_TABLE_ENTRY& entry = info.route.entries[info.stageIndex];
    // matchDecided comes from DecideRoundWinner, so this question is only valid after that call.
    if (!w.roundFlow.matchDecided || entry.boss != 2) return 0;
    if (winner == 1 && CurrentBossRushTableId() != 0) return 0;
    return 1;
}

int IsMatchWinningRound()
{
    CBattleWorld& w = Battle();
    const ROUND_FLOW_STATE& f = w.roundFlow;
    // Mirrors DecideRoundWinner, where a forced repeat above 1 also decides the match.
    if (f.forcedWinner >= 0 && f.forcedRepeat > 1) return 1;
    if (f.winnerSide != 0 && f.winnerSide != 1) return 0;
    return w.roundWins.extraRound || w.roundWins.side[size_t(f.winnerSide)].matchPoint ? 1 : 0;
}

// Reads each fighter's own round words, not its root's, and includes fighters that are not their
// side's current member. Returns 0 when nobody is knocked out.
int32_t GetFirstKoFinishType()
{
    CBattleWorld& w = Battle();
    for (int slot = 0; slot < kFighterSlots; ++slot) {
        PLAYER_DATA& p = w.Player(slot);
        if (p.inUse && p.roundWords[1] != 0) return p.roundWords[1];
    }
    return 0;
}

// Returns 2 when the root is already knocked out, 0 when health is not below zero, 100 when the
// script answers 100, and 1 for other knock-outs.
int ForceKnockOut(CHARA_DATA& fighter, bool withEffect)
{
    PLAYER_DATA* root = fighter.GetRootPlayer();
    if (KnockedOut(root)) return 2;
    // Health of exactly 0 is not enough here; only a negative value leads to the knock-out.
    if (fighter.health >= 0) return 0;
    // The script runs before health is set to 0 and before the knock-out word gets its default, so
    // it can still see the negative health.
    const int32_t answer = chara::CallScriptInt(fighter, "KoCheck");
    fighter.overrides.alive.Clear();
    // The knock-out's sound: the fighter's sound command 99.
    if (withEffect) PlayPlayerListSound99(fighter);
    fighter.health = 0;
    // The knock-out word holds the finish type; a plain knock-out is type 1 until the finishing
    // move says otherwise.
    if (root && root->roundWords[1] == 0) root->roundWords[1] = 1;
    return answer == 100 ? 100 : 1;
}

void StartRoundFade(int32_t frames, uint32_t colour)
{
    ROUND_FLOW_STATE& f = Battle().roundFlow;
    // Only the colour's lower three bytes are kept, 0xFFFFFFFF becoming 0xFFFFFF; the opacity
    // comes from fadeAlpha, which StepRoundFade raises.
    f.fadeColour = int32_t(colour & 0xFFFFFFu);
    f.fadeLength = frames;
    f.fadeKind = 0;
    f.fadeAlpha = 0;
    f.fadeFrame = 0;
    f.fadeDone = 0;
}

void StepRoundFade()
{
    ROUND_FLOW_STATE& f = Battle().roundFlow;
    if (f.fadeKind != 0) return;
    ++f.fadeFrame;
    // At frame 60 of 120 the opacity is 60 * 255 / 120 = 127. The product is taken in 64 bits
    // against overflow, and a length of 0 or less is opaque at once, which also avoids dividing by
    // zero.
    f.fadeAlpha = f.fadeLength <= 0 ? 255 : std::min(255, int32_t(int64_t(f.fadeFrame) * 255 / f.fadeLength));
    if (f.fadeAlpha >= 255) f.fadeDone = 1;
}

bool IsRoundFadeDone()
{
    const ROUND_FLOW_STATE& f = Battle().roundFlow;
    // A nonzero fadeKind means StepRoundFade does nothing, so it counts as done; otherwise a state
    // waiting for the fade would never go on.
    return f.fadeKind != 0 || f.fadeDone != 0;
}

int32_t GetRoundFadeFrame() { return Battle().roundFlow.fadeFrame; }

void StartResultPanel()
{
    ROUND_FLOW_STATE& f = Battle().roundFlow;
    f.panelStep = 1;
    f.panelAlpha = 0.0f;
    f.panelProgress = 0;
    f.panelStepFrames = 0;
    f.panelFrames = 0;
}

// Fades the panel in, holds it, fills the progress to 1000, holds again and ends at 999. That
// takes 17, 60, 120 and 60 calls, 257 in all after StartResultPanel.
void StepResultPanel()
{
    ROUND_FLOW_STATE& f = Battle().roundFlow;
    int32_t next = f.panelStep;
    switch (f.panelStep) {
    case 1:
        // A sixteenth per frame: frame 8 gives 0.5, and frame 16 is set to exactly 1.
        f.panelAlpha = float(f.panelStepFrames) * 0.0625f;
        if (f.panelStepFrames >= 16) {
            f.panelAlpha = 1.0f;
            next = 10;
        }
        break;
    case 10:
        if (f.panelStepFrames >= 60) next = 11;
        break;
    case 11:
        // Rises by 8 a frame to 952 at frame 119; frame 120 then jumps to the full 1000.
        f.panelProgress = f.panelStepFrames * 8;
        if (f.panelStepFrames >= 120) {
            f.panelProgress = 1000;
            next = 20;
        }
        break;
    case 20:
        if (f.panelStepFrames >= 60) next = 999;
        break;
    default: break;
    }
    if (next != f.panelStep) {
        f.panelStep = next;
        // The increment below still runs in this call, so a new step first sees its frame counter
        // at 1, not 0.
        f.panelStepFrames = 0;
    }
    ++f.panelFrames;
    ++f.panelStepFrames;
}

void ResetResultPanel()
{
    ROUND_FLOW_STATE& f = Battle().roundFlow;
    f.panelStep = f.panelStepFrames = f.panelFrames = f.panelProgress = 0;
    f.panelAlpha = 0.0f;
}

void DrawRoundFlowOverlay()
{
    CBattleWorld& w = Battle();
    const ROUND_FLOW_STATE& f = w.roundFlow;
    // The opacity goes into the top byte: 127 over black gives 0x7F000000.
    if (f.fadeKind == 0) w.Services().hud->DrawScreenFade(uint32_t(f.fadeAlpha) << 24 | (uint32_t(f.fadeColour) & 0xFFFFFFu));
    DrawRankResultPanel();
}

// Writes 42 big-endian integers, the four opacity bytes and the panel progress, 176 bytes in all.
// LoadRoundFlowState reads the same order, so a field added or moved here must change there as
// well. Returns 0 when the buffer is too small.
size_t SaveRoundFlowState(const ROUND_FLOW_STATE& s, std::span<uint8_t> buffer)
{
    if (buffer.size() < ROUND_FLOW_STATE::kStateSize) return 0;
    bytes::SpanWriter out(buffer);
    for (int32_t v : {s.winType, s.finishKind, s.winnerSide, s.winnerChara, s.loserChara, s.winnerNotLocal, s.perfect,
                      s.winnerHpPercent, s.matchDecided, s.matchEndKind, s.state, s.flowFrames, s.stateEntered,
                      s.stateOnce, s.waitTimer, s.framesAfterWait, s.endFrames, s.specialStageFinish,
                      s.skipRequested, s.skipDisabled, s.fadeDone, s.fadeKind, s.fadeFrame, s.fadeLength,
                      s.fadeColour, s.fadeAlpha, s.forcedWinner, s.forcedRepeat, s.damageLock, s.koDelay,
                      s.endCommand, s.marksSide0, s.reserved0, s.sideChara[0], s.sideIsCpu[0], s.marksSide1,
                      s.reserved1, s.sideChara[1], s.sideIsCpu[1], s.panelStep, s.panelStepFrames, s.panelFrames}) {
        out.i32be(v);
    }
    // The panel opacity keeps the float's bytes in host order.
    uint8_t alpha[4];
    std::memcpy(alpha, &s.panelAlpha, 4);
    out.bytes(alpha, 4);
    out.i32be(s.panelProgress);
    return out.ok() ? ROUND_FLOW_STATE::kStateSize : 0;
}

size_t LoadRoundFlowState(ROUND_FLOW_STATE& s, std::span<const uint8_t> buffer)
{
    // Bytes beyond the state's size are allowed and ignored; a shorter buffer is refused before
    // anything is read.
    if (buffer.size() < ROUND_FLOW_STATE::kStateSize) return 0;
    bytes::ByteReader in(buffer.first(ROUND_FLOW_STATE::kStateSize));
    // Read into a local copy first, so the caller's state stays as it was when reading fails.
    ROUND_FLOW_STATE r;
    for (int32_t* v : {&r.winType, &r.finishKind, &r.winnerSide, &r.winnerChara, &r.loserChara, &r.winnerNotLocal,
                       &r.perfect, &r.winnerHpPercent, &r.matchDecided, &r.matchEndKind, &r.state, &r.flowFrames,
                       &r.stateEntered, &r.stateOnce, &r.waitTimer, &r.framesAfterWait, &r.endFrames,
                       &r.specialStageFinish, &r.skipRequested, &r.skipDisabled, &r.fadeDone, &r.fadeKind,
                       &r.fadeFrame, &r.fadeLength, &r.fadeColour, &r.fadeAlpha, &r.forcedWinner, &r.forcedRepeat,
                       &r.damageLock, &r.koDelay, &r.endCommand, &r.marksSide0, &r.reserved0, &r.sideChara[0],
                       &r.sideIsCpu[0], &r.marksSide1, &r.reserved1, &r.sideChara[1], &r.sideIsCpu[1],
                       &r.panelStep, &r.panelStepFrames, &r.panelFrames}) {
        *v = in.i32be();
    }
    uint8_t alpha[4];
    in.bytes(alpha, 4);
    // Copied byte for byte, matching the host-order copy in SaveRoundFlowState, so this one field
    // depends on both machines sharing a byte order.
    std::memcpy(&r.panelAlpha, alpha, 4);
    r.panelProgress = in.i32be();
    if (!in.ok()) return 0;
    s = r;
    return ROUND_FLOW_STATE::kStateSize;
}
