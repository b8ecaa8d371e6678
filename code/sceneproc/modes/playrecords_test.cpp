// Play records, mode achievements and the ranked match statistics, through the saved system data
// and the statistics store.
#include "code/sceneproc/modes/playrecords.h"

#include "code/sceneproc/battle/battleonline.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/rounds/btlroundflow.h"
#include "network/rollback/deferredachievement.h"

#include <gtest/gtest.h>

#include "code/playerresult/matchstats.h"
#include "code/playerresult/playerunlocks.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/frontend/frontend.h"
#include "code/sceneproc/modes/gamemode.h"
#include "code/sceneproc/interrupt/sceneinterrupt.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "network/match/matchsession.h"
#include "network/profile/networkmatchlog.h"
#include "network/profile/networkprofile.h"

namespace {

class PlayRecords : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        ResetSystemSaveData();
        ResetAchievementTable();
        GetBattleRecordWords() = BattleRecordWords{};
        GetBtlStatus().Reset();
        GetGameModeWords() = GameModeWords{};
        GetSceneRequestWords() = SceneRequestWords{};
        MatchSession& session = GetMatchSession();
        session.onlineMode = session.matchKind = 0;
        session.stream.ClearNetworkBattle();
        session.stream.localSide = session.stream.remoteSide = -1;
        GetInterruptNotice().Clear();
        DeferredAchievements().Clear();
        GetSceneState() = SceneState{};
        AchievementOffByte() = 0;
        matchstats::GetMatchStatistics() = matchstats::MatchStatistics{};
    }
    static void Mode(int32_t battleMode, int32_t playKind, int32_t side = 0)
    {
        GetBtlStatus().battleMode = battleMode;
        GetBtlStatus().localSide = side;
        GetBtlStatus().playKind = playKind;
    }
    // An online match as the match session sets it up: networkPlay marks its battle as played
    // over the network; the remote side is -1 when no remote player exists.
    static void Online(uint8_t networkPlay, int32_t remoteSide, int32_t onlineMode = 0, int32_t matchKind = 0)
    {
        MatchSession& session = GetMatchSession();
        if (networkPlay != 0) session.stream.SetNetworkBattle();
        else session.stream.ClearNetworkBattle();
        session.stream.remoteSide = remoteSide;
        session.stream.localSide = remoteSide >= 0 ? 1 - remoteSide : -1;
        session.onlineMode = onlineMode;
        session.matchKind = matchKind;
    }
    static CSystemSaveData& Save() { return GetSystemSaveData(); }
    static std::vector<int32_t> DoneAchievements()
    {
        std::vector<int32_t> ids;
        for (int32_t id = 0; id < 32; ++id)
            if (IsAchievementDone(id)) ids.push_back(id);
        return ids;
    }
};

}  // namespace

TEST_F(PlayRecords, VersusPlayCountByQualifiedKind)
{
    struct Case {
        const char* name;
        uint8_t networkPlay;
        int32_t remoteSide;
        int32_t battleMode;
        uint8_t exclusion;
        uint8_t notice;
        int32_t kind;
        bool counted;
    };
    const Case cases[] = {
        {"versus a player", 0, -1, 1, 0, 0, 1, true},
        {"versus the CPU", 0, -1, 2, 0, 0, 1, true},
        {"versus, asked for kind 0", 0, -1, 1, 0, 0, 0, false},
        {"versus excluded counts as kind 0", 0, -1, 1, 1, 0, 0, true},
        {"single play", 0, -1, 0, 0, 0, 0, true},
        {"single play under a notice", 0, -1, 0, 0, 1, 0, false},
        {"online against side 1", 1, 1, 1, 0, 0, 1, true},
        {"online, remote on this side", 1, 0, 1, 0, 0, 1, false},
        {"online without a remote player", 1, -1, 1, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        Reset();
        Mode(c.battleMode, 0);
        Online(c.networkPlay, c.remoteSide);
        GetBattleRecordWords().versusExclusion = c.exclusion;
        if (c.notice) GetInterruptNotice().Post(1);
        EXPECT_EQ(CountCharacterPlay(0, 4, c.kind), c.counted) << c.name;
        EXPECT_EQ(Save().GetG1(4), c.counted ? 1u : 0u) << c.name;
    }
    Reset();
    Mode(1, 0);
    GetSceneRequestWords().demoBattle[0] = 1;
    EXPECT_FALSE(CountCharacterPlay(0, 4, 1)) << "demo battles are not counted";
    GetSceneRequestWords().demoBattle[0] = 0;
    GetGameModeWords().replayMode = 2;
    EXPECT_FALSE(CountCharacterPlay(0, 4, 1)) << "nor replays";
}

TEST_F(PlayRecords, ModeAchievementsAndTotals)
{
    // Score attack: 999,999,999 + 1 reaches the upper achievement; the total stops at 2,000,000,000.
    Mode(0, 2);
    Save().SetWord(CSystemSaveData::kStatistics, 999999999u);
    GetBattleRecordWords().finalScore[0] = 1;
    CheckModeAchievements();
    EXPECT_EQ(DoneAchievements(), (std::vector<int32_t>{4, 5}));
    GetBattleRecordWords().finalScore[0] = 1500000000;
    CheckModeAchievements();
    EXPECT_EQ(Save().GetPointsTotal(), 2000000000u);

    // Time attack: exactly 10:00.00 counts as a good stage; one frame more does not.
    for (const auto& [frames, expected] : {std::pair{36000, std::vector<int32_t>{6, 7}}, {36001, {6}}}) {
        Reset();
        Mode(0, 3);
        GetBattleRecordWords().timeAttackWord[0] = 1;
        auto& times = GetBattleRecordWords().stageTimes[0];
        times[0] = times[5] = frames;
        times[9] = 1200;
        CheckModeAchievements();
        EXPECT_EQ(DoneAchievements(), expected) << frames;
    }

    // Survival: a count word of 9 adds 10 runs; the total stops at 9,999.
    Reset();
    Mode(0, 4, 1);
    GetBattleRecordWords().survivalCount[1] = 9;
    CheckModeAchievements();
    EXPECT_EQ(Save().GetStatisticsCount(), 10u);
    EXPECT_EQ(DoneAchievements(), std::vector<int32_t>{8});
    GetBattleRecordWords().survivalCount[1] = 20000;
    CheckModeAchievements();
    EXPECT_EQ(Save().GetStatisticsCount(), 9999u);

    // Achievements off: the totals grow, nothing unlocks; arcade play checks nothing.
    Reset();
    AchievementOffByte() = 1;
    Mode(0, 4);
    CheckModeAchievements();
    EXPECT_EQ(Save().GetStatisticsCount(), 1u);
    EXPECT_TRUE(DoneAchievements().empty());
    AchievementOffByte() = 0;
    Mode(0, 0);
    CheckModeAchievements();
    EXPECT_TRUE(DoneAchievements().empty());
}

TEST_F(PlayRecords, BattleWinRecordsFinishBeatenTableAndProgress)
{
    Mode(0, 0, 0);
    BattleRecordWords& battle = GetBattleRecordWords();
    battle.winner = 0;
    battle.sideCharacter[0] = 2;
    battle.sideCharacter[1] = 9;
    battle.finishFlag = 1;
    battle.progressWord = 1;
    battle.sideProgress[0] = 4;
    RecordBattleWin();
    EXPECT_EQ(Save().GetStatisticsByte(kFinishCountByte), 1);
    EXPECT_EQ(Save().GetVersusFlag(2, 9), 1);
    EXPECT_EQ(Save().GetLevel(2), 5);
    // A draw, training with arcade rules and the remote side's win record nothing.
    battle.winner = -1;
    RecordBattleWin();
    battle.winner = 0;
    Mode(0, 1);
    RecordBattleWin();
    Mode(1, 0);
    Online(1, 0);
    RecordBattleWin();
    EXPECT_EQ(Save().GetStatisticsByte(kFinishCountByte), 1);
}

// The battle's booking of a decided round and the sides' battle records are what the records read:
// a ranked match starts its statistics with the first round and pushes them once the match is
// decided.
TEST_F(PlayRecords, RoundResultTakesTheBookingAndTheSidesBattleRecords)
{
    for (int32_t side : {0, 1}) GetPcInfo(side).Clear();
    GetPcInfo(0).chara = 2;
    GetPcInfo(0).stageIndex = 4;
    GetPcInfo(1).chara = 9;
    ROUND_BOOKING booking;
    booking.matchDecided = 1;
    booking.winnerSide = 0;
    booking.perfect = 1;
    booking.finishKind = 3;
    Mode(0, 0, 0);
    RecordRoundResult(booking);
    EXPECT_EQ(Save().GetStatisticsByte(kFinishCountByte), 1) << "a perfect win is a finish";
    EXPECT_EQ(Save().GetVersusFlag(2, 9), 1);
    EXPECT_EQ(Save().GetLevel(2), 5) << "the stage reached plus one";

    Mode(1, -1, 0);
    Online(1, 1, 1, 1);
    PlayRecordRoundStart();
    EXPECT_EQ(matchstats::GetAchievementStat(matchstats::kStatOwnCharacter), 2);
    EXPECT_EQ(matchstats::GetAchievementStat(matchstats::kStatOpponentCharacter), 9);
    // The battle reports every damage its hits deal through its hook.
    ReportOnlineDamage({.side = 0}, 120);
    ReportOnlineDamage({.side = 1}, 30);
    booking.matchDecided = 0;
    RecordRoundResult(booking);
    EXPECT_EQ(matchstats::GetHistoryStat(0, matchstats::kStatOwnCharacter), 0) << "a round is not yet the match";
    EXPECT_EQ(matchstats::GetAchievementStat(matchstats::kStatWinsEndKind3), 1);
    booking.matchDecided = 1;
    RecordRoundResult(booking);
    EXPECT_EQ(matchstats::GetHistoryStat(0, matchstats::kStatResult), 0);
    EXPECT_EQ(matchstats::GetHistoryStat(0, matchstats::kStatWinsEndKind3), 2) << "both rounds count";
    EXPECT_EQ(matchstats::GetHistoryStat(0, matchstats::kStatOwnCharacter), 2);
    EXPECT_EQ(matchstats::GetHistoryStat(0, matchstats::kStatDamageDealt), 120);
    EXPECT_EQ(matchstats::GetHistoryStat(0, matchstats::kStatDamageTaken), 30);
    EXPECT_EQ(Save().GetStatisticsByte(kFinishCountByte), 3);
    for (int32_t side : {0, 1}) GetPcInfo(side).Clear();
}

TEST_F(PlayRecords, RankedMatchStatisticsAndTheDeferredQueue)
{
    Online(1, 1, 2, 1);
    EXPECT_FALSE(IsRankedOnlineMatch()) << "a room match keeps no ranked statistics";
    Online(1, 1, 1, 2);
    EXPECT_FALSE(IsRankedOnlineMatch()) << "nor the rank match's other sub-mode";
    Online(1, 1, 1, 1);
    ASSERT_TRUE(IsRankedOnlineMatch());
    EXPECT_TRUE(IsRemoteSideOrNoRemote(1));
    EXPECT_FALSE(IsRemoteSideOrNoRemote(0));
    BattleRecordWords& battle = GetBattleRecordWords();
    battle.sideCharacter[0] = 3;
    battle.sideCharacter[1] = 8;
    BeginOnlineMatchStats();
    EXPECT_EQ(matchstats::GetAchievementStat(matchstats::kStatOwnCharacter), 3);
    EXPECT_EQ(matchstats::GetAchievementStat(matchstats::kStatOpponentCharacter), 8);

    // Own damage and combos; the opponent's damage.
    RecordOnlineDamage({.side = 0, .inCombo = true, .comboOpen = true, .comboRunning = true, .comboHits = 4, .comboDamage = 900}, 100);
    RecordOnlineDamage({.side = 0, .inCombo = true, .comboOpen = true, .comboRunning = false}, 50);
    RecordOnlineDamage({.side = 1}, 70);
    EXPECT_EQ(matchstats::GetAchievementStat(matchstats::kStatDamageDealt), 150);
    EXPECT_EQ(matchstats::GetAchievementStat(matchstats::kStatDamageTaken), 70);
    EXPECT_EQ(matchstats::GetAchievementStat(matchstats::kStatMostComboHits), 5);
    EXPECT_EQ(matchstats::GetAchievementStat(matchstats::kStatMostComboDamage), 1000);

    // A draw sets the result only; a win counts its kinds.
    battle.winner = -1;
    battle.finishFlag = 1;
    battle.endKind = 2;
    RecordOnlineMatchResult();
    EXPECT_EQ(matchstats::GetAchievementStat(matchstats::kStatResult), 2);
    EXPECT_EQ(matchstats::GetAchievementStat(matchstats::kStatWinsFinish), 0);
    EXPECT_EQ(matchstats::GetAchievementStat(matchstats::kStatWinsEndKind2), 0);
    battle.winner = 0;
    battle.roundEndType = 2;
    RecordOnlineMatchResult();
    EXPECT_EQ(matchstats::GetAchievementStat(matchstats::kStatResult), 0);
    for (int32_t index : {matchstats::kStatWinsEndKind2, matchstats::kStatWinsFinish, matchstats::kStatWinsRoundEnd2})
        EXPECT_EQ(matchstats::GetAchievementStat(index), 1) << index;
    EXPECT_EQ(matchstats::GetAchievementStat(matchstats::kStatWinsEndKind3), 0);
    GetLocalProfile().matchLog.Clear();
    PushOnlineMatchStatistics();
    EXPECT_EQ(matchstats::GetHistoryStat(0, matchstats::kStatDamageDealt), 150);
    EXPECT_EQ(matchstats::GetAchievementStat(matchstats::kStatDamageDealt), 0);
    // The same 256 values are the newest match of the online profile's match log.
    const CNetworkMatchLog& log = GetLocalProfile().matchLog;
    EXPECT_EQ(log.Line(matchstats::kStatDamageDealt).values[0], 150);
    EXPECT_EQ(log.Line(matchstats::kStatOwnCharacter).values[0], 3);
    EXPECT_EQ(log.Line(matchstats::kStatResult).values[0], 0);
    EXPECT_EQ(log.Max25(), 5u);
    EXPECT_EQ(log.Line(matchstats::kStatYear).values[0], matchstats::GetHistoryStat(0, matchstats::kStatYear));

    // In a battle that can roll back, changes and unlocks wait 60 logic frames in the deferred
    // achievement queue, which the battle steps each logic frame.
    GetSceneState().sceneId = kSceneBattle;
    GetMatchStream().SetNetworkBattle();
    AddAchievementStat(40);
    AddAchievementStatValue(41, 7);
    SetAchievementStat(42, 9);
    EXPECT_EQ(DeferredAchievements().entries.size(), 3u);
    CDeferredAchievementQueue& queue = DeferredAchievements();
    for (int frame = 1; frame < CDeferredAchievementQueue::kDelay; ++frame) queue.Step(true, false);
    EXPECT_EQ(matchstats::GetAchievementStat(40), 0);
    queue.Step(true, false);
    EXPECT_EQ(matchstats::GetAchievementStat(40), 1);
    EXPECT_EQ(matchstats::GetAchievementStat(41), 7);
    EXPECT_EQ(matchstats::GetAchievementStat(42), 9);
    // The battle's release carries out what still waits and empties the queue.
    AddAchievementStat(40);
    queue.Flush();
    queue.Clear();
    EXPECT_EQ(matchstats::GetAchievementStat(40), 2);
    EXPECT_TRUE(DeferredAchievements().entries.empty());
}

TEST_F(PlayRecords, SeenFlagsIgnoreBitsOutsideTheRow)
{
    ClearSeenFlags();
    SetSeenFlag(799, 63);
    SetSeenFlag(3, 64);
    SetSeenFlag(800, 0);
    SetSeenFlag(-1, 0);
    EXPECT_TRUE(IsSeenFlagSet(799, 63));
    EXPECT_FALSE(IsSeenFlagSet(4, 0)) << "bit 64 of row 3 is not bit 0 of row 4";
    ClearSeenFlags();
    EXPECT_FALSE(IsSeenFlagSet(799, 63));
}

// With the start-up's hooks, an unlock goes out at once outside a battle and waits in the battle's
// deferred queue while the battle can roll back.
TEST_F(PlayRecords, UnlocksWaitInTheDeferredQueueOnlyWhileTheBattleCanRollBack)
{
    InstallPlayerRecordHooks();
    GetSceneState().sceneId = kSceneTitle;
    UnlockAchievement(19);
    EXPECT_TRUE(IsAchievementDone(19));
    EXPECT_TRUE(DeferredAchievements().entries.empty()) << "on the title the unlock is not queued";
    EXPECT_FALSE(IsAchievementDeferred());

    GetSceneState().sceneId = kSceneBattle;
    GetMatchStream().SetNetworkBattle();
    EXPECT_TRUE(IsAchievementDeferred());
    UnlockAchievement(20);
    ASSERT_EQ(DeferredAchievements().entries.size(), 1u);
    EXPECT_EQ(DeferredAchievements().entries[0].achievementId, 20);
    EXPECT_EQ(DeferredAchievements().entries[0].countdown, CDeferredAchievementQueue::kDelay);
    // The unlock that leaves the table unmarked waits the same way.
    UnlockAchievementUnrecorded(21);
    ASSERT_EQ(DeferredAchievements().entries.size(), 2u);
    EXPECT_EQ(DeferredAchievements().entries[1].achievementId, 21);
    EXPECT_FALSE(IsAchievementDone(21));
}

// The battle-start check reads the play that starts and counts into the system save data.
TEST_F(PlayRecords, BattleStartCountsOfflineVersusAtTheVersusScreenAndOnlineOnlyUnlocks)
{
    InstallPlayerRecordHooks();
    const uint8_t* counters = Save().BattleStartCounters();
    Mode(2, -1);
    CheckBattleStartAchievements(0, 5, 0);
    EXPECT_EQ(counters[0], 0) << "the character select does not count a versus play";
    CheckBattleStartAchievements(0, 5, 1);
    CheckBattleStartAchievements(0, 1, 1);
    EXPECT_EQ(counters[0], 1);
    EXPECT_EQ(counters[1], 1);
    Save().BattleStartCounters()[0] = 255;
    CheckBattleStartAchievements(0, 5, 1);
    EXPECT_EQ(counters[0], 255);

    // Online, as the match session sets the match up: the remote side's call does nothing; the
    // local side's unlocks the rank-match achievement, and the network settings stop the count.
    Mode(1, -1);
    MatchSession& session = GetMatchSession();
    session.onlineMode = 1;
    session.matchKind = 1;
    session.stream.SetNetworkBattle();
    session.stream.localSide = 0;
    session.stream.remoteSide = 1;
    CheckBattleStartAchievements(1, 1, 1);
    EXPECT_FALSE(IsAchievementDone(24));
    CheckBattleStartAchievements(0, 1, 1);
    EXPECT_EQ(DoneAchievements(), std::vector<int32_t>{24});
    EXPECT_EQ(counters[1], 1);

    // The rank match's other sub-mode unlocks nothing; a room match unlocks its own, from either
    // caller; with achievements switched off nothing is unlocked.
    const struct {
        int32_t onlineMode, matchKind, callerKind;
        uint8_t off;
        std::vector<int32_t> done;
    } cases[] = {
        {1, 2, 1, 0, {}},
        {2, 0, 0, 0, {25}},
        {2, 0, 1, 0, {25}},
        {2, 0, 1, 1, {}},
    };
    for (const auto& c : cases) {
        ResetAchievementTable();
        session.onlineMode = c.onlineMode;
        session.matchKind = c.matchKind;
        AchievementOffByte() = c.off;
        CheckBattleStartAchievements(0, 1, c.callerKind);
        EXPECT_EQ(DoneAchievements(), c.done) << c.onlineMode << " " << c.matchKind << " " << c.callerKind;
    }
    EXPECT_EQ(counters[1], 1) << "an online battle is never counted";
}
