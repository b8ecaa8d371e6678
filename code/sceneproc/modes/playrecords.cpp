/*
 * Turns what happens in battle into lasting records: save data counts, achievements and the
 * statistics of ranked online matches. Round start and round result first copy the battle's state
 * into one shared block, g_battle, and the functions that book wins, results and unlocks read that
 * block, so the copy has to come first. Statistic writes are applied at once or queued, depending
 * on whether the battle can roll back. The seen flags at the end are a separate bit table.
 */
#include "code/sceneproc/modes/playrecords.h"

#include <algorithm>
#include <bitset>
#include <cstdint>

#include "code/btlfunc/world/btlservices.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/info/btlstatus.h"
#include "code/btlfunc/rounds/btlroundflow.h"
#include "code/playerresult/matchstats.h"
#include "code/playerresult/playerunlocks.h"
#include "code/savedata/systemsavedata.h"
#include "code/sceneproc/modes/gamemode.h"
#include "code/sceneproc/interrupt/sceneinterrupt.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "network/rollback/deferredachievement.h"
#include "network/rollback/rollbackglue.h"
#include "network/match/matchsession.h"
#include "network/profile/networkmatchlog.h"
#include "platform/system/rtctick.h"

namespace {

constexpr uint32_t kScoreTotalHigh = 1000000000u;
constexpr int32_t kCharaRecords = 28;
constexpr uint8_t kClearedProgress = 99;
constexpr int32_t kTimeAttackGoodStages = 3;

BattleRecordWords g_battle;
uint8_t g_achievementOff = 0;
// One flat bit set for all rows; a flag sits at row * kSeenFlagsPerRow + bit.
std::bitset<size_t(kSeenRows) * kSeenFlagsPerRow> g_seen;

int32_t BattleMode()
{
    return GetBtlStatus().battleMode;
}
int32_t LocalSide()
{
    // Values other than 1 become side 0, so the result can index the two-sided arrays directly.
    return GetBtlStatus().localSide == 1 ? 1 : 0;
}
bool IsDemoBattle()
{
    return GetSceneRequestWords().demoBattle[0] != 0;
}
// The online match as the match session set it up: whether its battle is played over the network,
// the remote player's side (-1 when there is none), its kind (1 rank match, 2 room match) and the
// rank match's sub-mode (1 ranked).
bool NetworkPlay()
{
    return GetMatchSession().stream.networkBattle != 0;
}
int32_t RemoteSide()
{
    return GetMatchSession().stream.remoteSide;
}
bool HasRemotePlayer()
{
    return RemoteSide() >= 0;
}

// In a battle that can roll back (the battle scene while a rollback session runs or in an online
// battle) achievements and their statistics wait in the deferred achievement queue, so that a
// frame simulated again cannot change them twice; the queue carries them out 60 logic frames on.
// The queue's actions are installed with the first deferral.
bool Deferring()
{
    const bool canRollBack = GetRollbackSession() != nullptr || GetMatchStream().networkBattle != 0;
    if (GetSceneState().sceneId != kSceneBattle || !canRollBack) return false;
    // The static's initialiser runs once, at the first call that gets this far, and yields true;
    // later calls just return it.
    static const bool actionsSet = [] {
        DEFERRED_ACHIEVEMENT_ACTIONS actions;
        actions.unlock = UnlockAchievementNow;
        actions.statIncrement = matchstats::AddAchievementStatNow;
        actions.statSet = matchstats::SetAchievementStatNow;
        actions.statAdd = [](int32_t index, uint16_t value) { matchstats::AddAchievementStatValueNow(index, value); };
        DeferredAchievements().SetActions(actions);
        return true;
    }();
    return actionsSet;
}

void Unlock(int32_t id)
{
    // The off byte is tested when the unlock is asked for, so an unlock made while it is set is
    // dropped, not postponed.
    if (g_achievementOff != 0) return;
    UnlockAchievement(id);
}

// What the battle-start check needs to know of the play that starts.
BattleStartState CurrentBattleStartState()
{
    // The online match as the match session set it up: its kind (1 rank match, 2 room match),
    // the rank match's sub-mode and the two sides of the stream.
    const MatchSession& session = GetMatchSession();
    const bool online = session.stream.networkBattle != 0;
    const int32_t mode = BattleMode();
    BattleStartState s;
    s.demoBattle = IsDemoBattle();
    s.replayPlayback = IsReplayPlayback();
    s.onlineProfileMode = online;
    s.localSide = session.stream.localSide;
    s.remoteSide = session.stream.remoteSide;
    s.onlineMatchKind = session.onlineMode;
    // The sub-mode has a meaning in a rank match alone, so for other kinds it is reported as 0.
    s.rankSubMode = session.onlineMode == 1 ? session.matchKind : 0;
    s.noSave = g_achievementOff != 0;
    s.versusPlay = mode == 1 || mode == 2;
    s.selectSideByte = g_battle.versusExclusion;
    s.singleArcadeOrTimeAttack = mode == 0 && (GetBtlStatus().playKind == 0 || IsTimeAttack());
    s.scoreAttackOrSurvival = IsScoreAttack() || IsSurvival();
    s.networkSettingsApplied = online;
    s.trainingBattle = mode == 3 || IsTrainingAC();
    s.tutorialOrSkillTraining = mode == 4 || mode == 5;
    return s;
}

// Below 10 minutes, or 10:00.00 exactly, as the run's clock shows it (frames of 1/60 s).
bool IsGoodStageTime(int32_t frames)
{
    // 36000 frames are 10 minutes, 0 seconds and 0 hundredths and still count. Frame 36001 leaves
    // a remainder of 1, and 1 * 100 / 60 gives 1 hundredth, so it does not.
    const int32_t minutes = frames / 3600;
    const int32_t seconds = frames / 60 % 60;
    const int32_t hundredths = frames % 60 * 100 / 60;
    return minutes < 10 || (minutes == 10 && seconds == 0 && hundredths == 0);
}

}  // namespace

void InstallPlayerRecordHooks()
{
    // Hands over the test for deferring together with the action that queues an unlock, so that
    // unlocks follow the same rule as the statistics below.
    SetAchievementDeferral({&Deferring, [](int32_t id) { DeferredAchievements().QueueUnlock(id); }});
    SetBattleStartStateSource(&CurrentBattleStartState);
    SetBattleStartCounterStore([] { return GetSystemSaveData().BattleStartCounters(); });
}

BattleRecordWords& GetBattleRecordWords()
{
    return g_battle;
}

uint8_t& AchievementOffByte()
{
    return g_achievementOff;
}

void TakeBattleRecordWords()
{
    for (int32_t side = 0; side < 2; ++side) {
        const BATTLE_PC_INFO& info = GetPcInfo(side);
        const size_t k = size_t(side);
        g_battle.sideCharacter[k] = info.chara;
        // A negative character number means that the side has no character; the win and result
        // functions test this mark before they book anything for a winner.
        g_battle.sideValid[k] = info.chara >= 0 ? 1 : 0;
        g_battle.sideProgress[k] = info.stageIndex;
        g_battle.finalScore[k] = int64_t(info.totalScore);
        g_battle.timeAttackWord[k] = info.playWord5;
        g_battle.survivalCount[k] = info.survivalWins;
        for (size_t stage = 0; stage < g_battle.stageTimes[k].size(); ++stage)
            g_battle.stageTimes[k][stage] = info.points.GetHistory(int32_t(stage));
    }
}

void PlayRecordRoundStart()
{
    // The statistics begin by storing both characters from g_battle, so the words have to be taken
    // first.
    TakeBattleRecordWords();
    BeginOnlineMatchStats();
}

void RecordRoundResult(const ROUND_BOOKING& booking)
{
    // Order matters here: the words are refreshed, the booking's fields are added, and then the
    // win and the online result are recorded from them. The statistics are pushed last, so that
    // they can include this round's result, and once per match, when the booking decides it.
    TakeBattleRecordWords();
    g_battle.winner = booking.winnerSide;
    g_battle.endKind = booking.finishKind;
    g_battle.finishFlag = booking.perfect;
    g_battle.roundEndType = booking.winType;
    g_battle.progressWord = g_battle.sideProgress[size_t(LocalSide())];
    RecordBattleWin();
    RecordOnlineMatchResult();
    if (booking.matchDecided != 0) PushOnlineMatchStatistics();
}

bool CountCharacterPlay(int32_t side, int32_t character, int32_t kind)
{
    if (IsDemoBattle() || IsReplayPlayback()) return false;
    // A play is sorted into kind 1 (a non-remote side online, or local versus without the
    // exclusion) or kind 0 (the rest), and it counts when the caller asked for that kind. Training
    // with kind 0 counts, for example, while training with kind 1 does not. An active interrupt
    // notice blocks the plays of kind 0.
    int32_t qualified = 0;
    if (NetworkPlay() && !IsRemoteSideOrNoRemote(side)) {
        qualified = 1;
    } else if (!NetworkPlay() && (BattleMode() == 1 || BattleMode() == 2) && g_battle.versusExclusion == 0) {
        qualified = 1;
    } else if (GetInterruptNotice().active != 0) {
        return false;
    }
    // Rejects character numbers outside 0 to 27 before they are turned into an unsigned index.
    if (qualified != kind || character < 0 || character >= kCharaRecords) return false;
    GetSystemSaveData().CountG1(uint32_t(character));
    return true;
}

void CheckModeAchievements()
{
    if (IsNormalBattle() || IsReplayPlayback()) return;
    const int32_t human = LocalSide();
    // With no network this is false and the local side goes on; online without a known remote
    // player nothing is recorded.
    if (IsRemoteSideOrNoRemote(human)) return;
    if (IsScoreAttack()) {
        // Keeps the low 32 bits of the 64-bit score, the width the save data's total takes.
        const uint32_t score = uint32_t(uint64_t(g_battle.finalScore[human]));
        GetSystemSaveData().AddPointsTotal(score);
        // Read back after adding, so the run just finished counts towards the threshold.
        // Achievement 4 needs no threshold.
        const uint32_t total = GetSystemSaveData().GetPointsTotal();
        if (total >= kScoreTotalHigh) Unlock(5);
        Unlock(4);
    } else if (IsTimeAttack()) {
        // A zero word leaves before either time attack achievement is considered.
        if (g_battle.timeAttackWord[human] == 0) return;
        const auto& times = g_battle.stageTimes[size_t(human)];
        // A stage time of 0 is an empty entry and would otherwise pass as a very fast stage.
        const auto good = std::count_if(times.begin(), times.end(), [](int32_t t) { return t != 0 && IsGoodStageTime(t); });
        if (good >= kTimeAttackGoodStages) Unlock(7);
        Unlock(6);
    } else if (IsSurvival()) {
        // Adds the wins plus one, so a run with 2 wins adds 3. The sum is made in 64 bits so that
        // the + 1 cannot overflow before the clamp.
        const int64_t runs = std::clamp<int64_t>(int64_t(g_battle.survivalCount[human]) + 1, 0, UINT32_MAX);
        GetSystemSaveData().AddStatisticsCount(uint32_t(runs));
        const uint32_t total = GetSystemSaveData().GetStatisticsCount();
        // The steps are tested one by one and not as alternatives: a total that jumps from 5 to 25
        // unlocks 8 and 9 together.
        if (total >= 10) Unlock(8);
        if (total >= 20) Unlock(9);
        if (total >= 40) Unlock(10);
    }
}

void RecordBattleWin()
{
    if (IsDemoBattle() || IsReplayPlayback()) return;
    if (NetworkPlay() && !HasRemotePlayer()) return;
    if (IsPracticeBattle()) return;
    const int32_t w = g_battle.winner;
    // A draw or an undecided round has no winner side; leaving here also keeps w a valid index for
    // the arrays below.
    if (w != 0 && w != 1) return;
    if (g_battle.sideValid[w] == 0 || IsRemoteSideOrNoRemote(w)) return;
    const int32_t c = g_battle.sideCharacter[w];
    CSystemSaveData& save = GetSystemSaveData();
    // Counted before the test for a normal battle, so such wins count in versus and the other
    // non-practice modes too.
    if (g_battle.finishFlag != 0) save.CountStatisticsByte209();
    if (!IsNormalBattle()) return;
    const int32_t human = LocalSide();
    save.SetVersusFlag(c, g_battle.sideCharacter[1 - human]);
    // Stage index 0 raises nothing; index 4 raises the level to 5. The clamp keeps the result
    // within the byte that is stored.
    if (g_battle.progressWord > 0) save.RaiseLevel(c, uint8_t(std::clamp(g_battle.sideProgress[human] + 1, 0, 255)));
}

namespace {
// The move scripts count statistics through the battle's hook; it is installed with the records.
const bool g_battleStatHookInstalled = [] {
    // Set while the program's globals are initialised, so no explicit install call is needed for
    // these two hooks.
    GetBattleSceneHooks().addAchievementStat = AddAchievementStat;
    GetBattleSceneHooks().onlineDamage = RecordOnlineDamage;
    return true;
}();
}  // namespace

void SetAchievementStat(int32_t index, uint16_t value)
{
    // The queue takes a signed 16-bit value. The cast keeps all 16 bits: 40000 travels as -25536
    // and is 40000 again when read as unsigned.
    if (Deferring()) DeferredAchievements().QueueStatSet(index, int16_t(value));
    else matchstats::SetAchievementStatNow(index, value);
}

void AddAchievementStat(int32_t index)
{
    if (Deferring()) DeferredAchievements().QueueStatIncrement(index);
    else matchstats::AddAchievementStatNow(index);
}

void AddAchievementStatValue(int32_t index, uint16_t value)
{
    if (Deferring()) DeferredAchievements().QueueStatAdd(index, int16_t(value));
    else matchstats::AddAchievementStatValueNow(index, value);
}

bool IsRankedOnlineMatch()
{
    const MatchSession& session = GetMatchSession();
    // Needs a rank match, its ranked sub-mode and a battle really played over the network. The
    // statistics functions below start with this test and do nothing elsewhere.
    return session.onlineMode == 1 && session.matchKind == 1 && NetworkPlay();
}

bool IsRemoteSideOrNoRemote(int32_t side)
{
    // Offline it is false for both sides. Online it is true for the remote side, and for both
    // sides while no remote player is known, so callers do not credit a side they cannot tell
    // apart.
    return NetworkPlay() && (!HasRemotePlayer() || side == RemoteSide());
}

void BeginOnlineMatchStats()
{
    if (!IsRankedOnlineMatch()) return;
    // Comes before the new values are set, since it would wipe them otherwise.
    matchstats::ClearAchievementStats();
    CRtcTick now;
    now.SetServerTime();
    const uint16_t calendar[5] = {now.year, now.month, now.day, now.hour, now.minute};
    // Year, month, day, hour and minute go into statistics 0 to 4 in this order, taken from server
    // time.
    for (int32_t i = 0; i < 5; ++i) SetAchievementStat(i, calendar[i]);
    const int32_t human = LocalSide();
    SetAchievementStat(matchstats::kStatOwnCharacter, uint16_t(g_battle.sideCharacter[human]));
    SetAchievementStat(matchstats::kStatOpponentCharacter, uint16_t(g_battle.sideCharacter[1 - human]));
}

void RecordOnlineDamage(const OnlineDamageEvent& event, int32_t damage)
{
    if (!IsRankedOnlineMatch()) return;
    // Statistics are 16 bits wide: negative damage counts as 0 and 70000 as 65535.
    const uint16_t amount = uint16_t(std::clamp(damage, 0, 0xFFFF));
    // The event's side is the one that dealt the damage, so a remote side means damage taken here.
    // Without a known remote player it is booked as taken as well.
    if (!HasRemotePlayer() || event.side == RemoteSide()) {
        AddAchievementStatValue(matchstats::kStatDamageTaken, amount);
        return;
    }
    AddAchievementStatValue(matchstats::kStatDamageDealt, amount);
    if (!event.inCombo || !event.comboOpen) return;
    // The combo's figures do not yet include this hit. A running combo of 4 hits and 300 damage
    // with a new hit of 50 becomes 5 hits and 350; without a running combo the hit starts at 1
    // with its own damage.
    const int32_t hits = (event.comboRunning ? event.comboHits : 0) + 1;
    const int32_t total = (event.comboRunning ? event.comboDamage : 0) + damage;
    // Stores the larger of the present record and the new value, so a shorter combo does not lower
    // it.
    const auto best = [](int32_t index, int32_t value) {
        const int32_t now = matchstats::GetAchievementStat(index);
        SetAchievementStat(index, uint16_t(std::clamp(std::max(now, value), 0, 0xFFFF)));
    };
    best(matchstats::kStatMostComboHits, hits);
    best(matchstats::kStatMostComboDamage, total);
}

void RecordOnlineMatchResult()
{
    if (!IsRankedOnlineMatch()) return;
    const int32_t w = g_battle.winner;
    if (w != 0 && w != 1) {
        // The result is 0 for a win, 1 for a loss and 2 when neither side won.
        SetAchievementStat(matchstats::kStatResult, 2);
        return;
    }
    // Without a valid winner or a known remote player, nobody can tell a win from a loss, so the
    // result stays as it was.
    if (g_battle.sideValid[w] == 0 || !HasRemotePlayer()) return;
    if (w == RemoteSide()) {
        SetAchievementStat(matchstats::kStatResult, 1);
        return;
    }
    // Reached when the local player won. The counters are independent, so one win can raise
    // several of them.
    if (g_battle.endKind == 2) AddAchievementStat(matchstats::kStatWinsEndKind2);
    if (g_battle.endKind == 3) AddAchievementStat(matchstats::kStatWinsEndKind3);
    if (g_battle.finishFlag != 0) AddAchievementStat(matchstats::kStatWinsFinish);
    if (g_battle.roundEndType == 2) AddAchievementStat(matchstats::kStatWinsRoundEnd2);
    SetAchievementStat(matchstats::kStatResult, 0);
}

void PushOnlineMatchStatistics()
{
    if (!IsRankedOnlineMatch()) return;
    // The match's 256 values also go, field by field, into the online profile's match log, which
    // the replay board's statistics and the uploaded profile read.
    const auto& values = matchstats::GetMatchStatistics().current;
    for (int32_t k = 0; k < matchstats::kStatCount; ++k) PushLocal(k, values[size_t(k)]);
    matchstats::PushMatchStatistics();
}

void ClearSeenFlags()
{
    g_seen.reset();
}

void SetSeenFlag(int32_t row, int32_t bit)
{
    // Positions outside the table are ignored, so a bad bit number cannot spill into the next row.
    if (row >= 0 && row < kSeenRows && bit >= 0 && bit < kSeenFlagsPerRow) g_seen.set(size_t(row) * kSeenFlagsPerRow + size_t(bit));
}

bool IsSeenFlagSet(int32_t row, int32_t bit)
{
    // The range is tested first because bitset::test throws on a position beyond its size; a flag
    // outside the table reads as not set.
    return row >= 0 && row < kSeenRows && bit >= 0 && bit < kSeenFlagsPerRow &&
           g_seen.test(size_t(row) * kSeenFlagsPerRow + size_t(bit));
}
