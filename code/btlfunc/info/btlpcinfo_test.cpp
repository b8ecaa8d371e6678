// The per-side battle information: stage scores and points, survival lists, match results,
// streaks, the route queries and rotation, and the points block's image.
#include "code/btlfunc/info/btlpcinfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/savedata/savedata.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "code/btlfunc/info/btlstatus.h"
#include "code/btlfunc/info/btlplaymode.h"

namespace {

// Each entry's enemy equals its starting position, so a test can read a changed order straight
// from the enemies. The count must fit the route's entry table.
std::unique_ptr<BATTLE_PC_INFO> RecordWithRoute(int32_t count)
{
    auto info = std::make_unique<BATTLE_PC_INFO>();
    info->route.loaded = 1;
    info->route.count = count;
    for (int32_t i = 0; i < count; ++i) info->route.entries[i].enemy = i;
    return info;
}

}  // namespace

// Forty stages run past both the 16 score slots and the 32 point slots, so one route checks both
// bounds and the stop at the last stage.
TEST(BattlePcInfo, StageScoresAndPointsStopAtTheirHistoriesAndTheLastStage)
{
    auto info = RecordWithRoute(40);
    for (int32_t stage = 0; stage < 40; ++stage) {
        info->stageScore = 100;
        info->points.stagePoints = 7;
        info->CommitRoundScore(0);
    }
    // 40 commits of 100 make 4,000, although only the first 16 are kept one by one.
    EXPECT_EQ(info->totalScore, 4000u) << "every stage counts in the total";
    EXPECT_EQ(info->stageScoreHistory[15], 100u);
    // 40 times 7 points; the history holds the first 32 of them, which is why entry 32 reads 0
    // below.
    EXPECT_EQ(info->points.totalPoints, 280);
    EXPECT_EQ(info->points.GetHistory(31), 7);
    EXPECT_EQ(info->points.GetHistory(32), 0);
    EXPECT_EQ(info->stageIndex, 39) << "the last stage does not advance";
    EXPECT_EQ(info->IsLastStage(), 1);
    EXPECT_EQ(info->GetRouteLength(), 40);
    info->points.stagePoints = 5;
    // The index stays at 39, and the 5 points are cleared without reaching the total.
    info->CommitRoundScore(1);
    EXPECT_EQ(info->points.totalPoints, 280) << "a skipped commit drops the stage points";
    EXPECT_EQ(info->points.stagePoints, 0);
}

TEST(BattlePcInfo, SurvivalListsItsOpponentsUpToTheBound)
{
    // With side 0 as the local side, the record under test and the one that CommitRoundScore lists
    // wins on are the same object.
    GetBtlStatus().localSide = 0;
    BATTLE_PC_INFO& info = GetPcInfo(0);
    // The record outlives a single test, so it is put back to its starting state here and again at
    // the end.
    info = BATTLE_PC_INFO{};
    info.playKindCopy = 4;
    info.route.loaded = 1;
    info.route.count = 1;
    info.route.entries[0].enemy = 5;
    // The picker answers with a character other than the excluded one, so enemy 5 must give way to
    // 6.
    SetRandomCharaPicker([](int32_t excluded) { return excluded == 5 ? 6 : 5; });
    info.CommitRoundScore(0);
    EXPECT_EQ(info.survivalWins, 1);
    EXPECT_EQ(info.survivalOpponents[0], 5);
    EXPECT_EQ(info.route.entries[0].enemy, 6) << "a new opponent, not the previous one";
    // The -1 shows that the whole entry was made fresh, not only its enemy.
    EXPECT_EQ(info.route.entries[0].bgm, -1);
    EXPECT_EQ(info.stageIndex, 0);
    // The list has 999 slots, 0 to 998. With 999 wins already counted the next one has no slot,
    // yet the count goes on to 1,000.
    info.survivalWins = kSurvivalOpponentMax;
    info.CommitRoundScore(0);
    EXPECT_EQ(info.survivalWins, kSurvivalOpponentMax + 1) << "counted, not listed past the bound";
    // The picker is shared by the whole process and would otherwise stay set for later tests.
    SetRandomCharaPicker(nullptr);
    info = BATTLE_PC_INFO{};
}

TEST(BattlePcInfo, MatchResultsStreaksAndRouteRotation)
{
    BATTLE_PC_INFO info;
    for (int i = 0; i < 3; ++i) info.RecordMatchResult(true);
    // The loss returns the new run of 0, while the best run of 3 stays.
    EXPECT_EQ(info.RecordMatchResult(false), 0);
    EXPECT_EQ(info.bestWinStreak, 3);
    EXPECT_EQ(info.matchCount, 4);
    EXPECT_EQ(info.winCount, 3);
    info.chara = 9;
    // The negative argument makes the record's own character, 9, the holder of the first streak.
    info.CountStreak(-1);
    EXPECT_EQ(info.bestStreakChara, 9);
    // The streak of 2 beats the best of 1, so the named character 4 takes over.
    info.CountStreak(4);
    EXPECT_EQ(info.bestStreak, 2);
    EXPECT_EQ(info.bestStreakChara, 4);

    struct Case {
        int32_t count, start;
        std::vector<int32_t> order;
    };
    // Only the stages before the last rotate: with five stages and start 2, the enemies 0 to 3
    // become 2, 3, 0, 1 and 4 stays at the end. Two stages leave just one to rotate, so nothing
    // moves. A start of -1, or one equal to the length, changes nothing.
    const Case cases[] = {{5, 2, {2, 3, 0, 1, 4}}, {2, 1, {0, 1}}, {5, -1, {0, 1, 2, 3, 4}}, {5, 5, {0, 1, 2, 3, 4}}};
    for (const Case& c : cases) {
        auto r = RecordWithRoute(c.count);
        r->RotateRoute(c.start);
        std::vector<int32_t> order;
        for (int32_t i = 0; i < c.count; ++i) order.push_back(r->route.entries[i].enemy);
        EXPECT_EQ(order, c.order) << c.count << " " << c.start;
    }
    // Without a route the record counts as being on its last stage, so a caller needs no separate
    // check.
    BATTLE_PC_INFO empty;
    EXPECT_EQ(empty.IsLastStage(), 1);
    EXPECT_EQ(empty.GetRouteLength(), 0);
}

TEST(BattlePcInfo, PointsBlockImage)
{
    POINT_TOTALS points;
    // Four different bytes make the byte order visible in the image.
    points.totalPoints = 0x01020304;
    points.stagePoints = -1;
    // Entry 31 is the last one and is taken; 32 is ignored.
    points.StoreStage(31);
    points.StoreStage(32);
    std::vector<uint8_t> image(POINT_TOTALS::kStateSize);
    ASSERT_EQ(points.SaveState(image), POINT_TOTALS::kStateSize);
    EXPECT_EQ((std::vector<uint8_t>(image.begin(), image.begin() + 8)), (std::vector<uint8_t>{1, 2, 3, 4, 255, 255, 255, 255}));
    // The image ends with history entry 31, whose -1 is four bytes of 255.
    EXPECT_EQ((std::vector<uint8_t>(image.end() - 4, image.end())), (std::vector<uint8_t>{255, 255, 255, 255}));
    POINT_TOTALS loaded;
    ASSERT_EQ(loaded.LoadState(image), POINT_TOTALS::kStateSize);
    EXPECT_EQ(loaded.GetHistory(31), -1);
    // Commit returns the stage points of -1 and lowers the total by one, from 0x01020304 to
    // 0x01020303.
    EXPECT_EQ(loaded.Commit(), -1);
    EXPECT_EQ(loaded.totalPoints, 0x01020303);
    loaded.Clear();
    EXPECT_EQ(loaded.GetHistory(31), -1) << "the history stays";
    // One byte short of the 136, so nothing is loaded.
    EXPECT_EQ(loaded.LoadState(std::span<const uint8_t>(image.data(), 135)), 0u);
}

TEST(BattlePcInfo, ArcadeTrainingClockStaysWithinItsFullTime)
{
    GetBtlStatus().Reset();
    BATTLE_PC_INFO& info = GetPcInfo(0);
    info.InitAcTrainingClock(100);
    EXPECT_EQ(info.acTraining.maximumFrames, 6000);
    EXPECT_EQ(info.acTraining.running, 1);
    info.SetAcTrainingClock(-5);
    EXPECT_EQ(info.acTraining.remainingFrames, 0);
    // 30 seconds are 1,800 frames; the 59 added next bring the clock to 1,859, still 30 whole
    // seconds for the bonus.
    info.SetAcTrainingClock(30);
    info.acTraining.remainingFrames += 59;  // part of a second is dropped by the bonus
    GameSettingExBlock& options = GetSaveDataSet().gameSettingEx.record;
    options.trainingBonusIndex = 4;
    // The expected values are worked out from this setting, so the test does not fix the length of
    // the bonus.
    const int32_t bonus = int32_t(options.GetTrainingBonusSeconds());
    GetBtlStatus().playKind = 1;
    AddAcTrainingTimeBonus();
    EXPECT_EQ(info.acTraining.remainingFrames, std::min(6000, (30 + bonus) * 60));
    // From 30 seconds, 70 more fill the clock. With the grant above there are 21, so a bonus of 4
    // seconds or more reaches the 6,000 frames.
    for (int i = 0; i < 20; ++i) AddAcTrainingTimeBonus();
    EXPECT_EQ(info.acTraining.remainingFrames, bonus > 0 ? 6000 : 1800) << "never past the full time";
    GetBtlStatus().playKind = 0;
    info.SetAcTrainingClock(10);
    AddAcTrainingTimeBonus();
    EXPECT_EQ(info.acTraining.remainingFrames, 600) << "only in training with arcade rules";
    // The mode words and the battle status are shared state, so they go back to their defaults
    // along with the record.
    GetGameModeWords() = GameModeWords{};
    GetBtlStatus().Reset();
    info = BATTLE_PC_INFO{};
}

TEST(BattlePcInfo, ConstructionAndResets)
{
    auto info = std::make_unique<BATTLE_PC_INFO>();
    EXPECT_EQ(info->acTraining.maximumFrames, 500 * 60);
    EXPECT_EQ(info->tuneB, 100);
    EXPECT_EQ(info->memberConfig[2], 1);
    EXPECT_EQ(info->memberConfig[8], 1);
    EXPECT_EQ(info->chara, -1);
    EXPECT_EQ(info->playKindCopy, -1);
    // The two matches of 300 and 200 must add up to 500, which fails if a reset clears the match
    // time before adding it.
    info->matchTime = 300;
    info->roundCounters[6] = 2;
    info->matchLog[255] = 9;
    info->ResetForNewMatch();
    info->matchTime = 200;
    info->ResetForNewMatch();
    EXPECT_EQ(info->totalTime, 500) << "each match's time adds up";
    EXPECT_EQ(info->roundCounters[6], 0);
    EXPECT_EQ(info->matchLog[255], 0);
    info->chara = 3;
    // Total and history are both set, to show that Clear empties the first and keeps the second.
    info->points.history[4] = 11;
    info->points.totalPoints = 50;
    info->route.loaded = 1;
    info->Clear();
    EXPECT_EQ(info->chara, -1);
    EXPECT_EQ(info->route.loaded, 0);
    EXPECT_EQ(info->points.totalPoints, 0);
    EXPECT_EQ(info->points.GetHistory(4), 11) << "the points history stays";
}

// The image is built by byte offset instead of by SaveState, so a field moved in the shared walk
// shows up even though saving and loading would still agree.
TEST(BattlePcInfo, ImageByHandKeepsWhatDoesNotTravel)
{
    std::vector<uint8_t> image(BATTLE_PC_INFO::kStateSize, 0);
    // Writes one word with its highest byte first, as the image stores it.
    const auto word = [&image](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) image[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
    };
    word(0, 1);                 // side
    // Byte 44 follows the side, the nine member words and matchWord, 11 words of 4 bytes.
    word(44, 7);                // chara (word 11)
    word(60, 12);               // tagWord
    word(64, 0x00000001u);      // totalScore, high half
    word(68, 0x00000002u);      // totalScore, low half
    word(268, 5);               // stageIndex
    word(296, 1);               // the third match word ...
    word(300, 2);               // ... read twice: the second copy is kept
    word(1336, 77);             // totalPoints
    word(1524, 101);            // tuneB
    auto info = std::make_unique<BATTLE_PC_INFO>();
    // These fields are not in the image, so they get values beforehand that the load must leave
    // alone.
    info->pairWord = 4;
    info->route.loaded = 1;
    info->route.count = 8;
    info->survivalCourse = 2;
    info->matchCounters[0] = 3;
    ASSERT_EQ(info->LoadState(image), BATTLE_PC_INFO::kStateSize);
    EXPECT_EQ(info->side, 1);
    EXPECT_EQ(info->chara, 7);
    EXPECT_EQ(info->tagWord, 12);
    EXPECT_EQ(info->totalScore, 0x0000000100000002ull);
    EXPECT_EQ(info->stageIndex, 5);
    EXPECT_EQ(info->matchWord3, 2);
    EXPECT_EQ(info->points.totalPoints, 77);
    EXPECT_EQ(info->tuneB, 101);
    EXPECT_EQ(info->pairWord, 4);
    EXPECT_EQ(info->route.count, 8);
    EXPECT_EQ(info->survivalCourse, 2);
    EXPECT_EQ(info->matchCounters[0], 3);
    std::vector<uint8_t> saved(BATTLE_PC_INFO::kStateSize);
    ASSERT_EQ(info->SaveState(saved), BATTLE_PC_INFO::kStateSize);
    // The saved image carries 2 in both places, so the first copy is changed from 1 before the
    // comparison of all 1,540 bytes.
    word(296, 2);  // the writer repeats the kept copy
    EXPECT_EQ(saved, image);
    EXPECT_EQ(info->LoadState(std::span<const uint8_t>(image.data(), 1539)), 0u);
}

TEST(BattlePcInfo, RoutesFromTheBattleTableOrOneDefaultStage)
{
    TempDataFolder folder;
    folder.Write("System/BtlCharaTbl.txt",
                 "Chara_Table <- { Status = [\n"
                 "  { name_short = \"a\", name_long = \"A\", name_str = \"A\" },\n"
                 "  { name_short = \"b\", name_long = \"B\", name_str = \"B\" },\n"
                 "], SelectTable = [ [0, 1] ] };\n");
    ASSERT_TRUE(LoadBtlCharaTable());
    // Only character a gets a table. The names resolve to positions in the Status list, so the
    // last enemy, b, reads back as 1.
    folder.Write("BattleRes/BattleTable/battle_table_a.txt",
                 "local list = [ { InvalidCharaList = [], StageTable = [\n"
                 "  { enemy = \"b\", bg = 1 }, { enemy = \"a\", bg = 2 }, { enemy = \"b\", bg = 3, boss = 1 } ] } ];\n"
                 "Stage_Table <- { List = list };\n");
    auto info = std::make_unique<BATTLE_PC_INFO>();
    GetBtlStatus().battleMode = 0;
    GetBtlStatus().playKind = 0;
    info->chara = 0;
    info->LoadRouteForKind();
    EXPECT_EQ(info->GetRouteLength(), 3);
    EXPECT_EQ(info->route.entries[2].enemy, 1);
    // Character b has no battle table: one default stage.
    info->chara = 1;
    info->LoadRouteForKind();
    EXPECT_EQ(info->GetRouteLength(), 1);
    // Kind 3 gives its one default stage without needing a table, so it succeeds for character b
    // as well.
    EXPECT_EQ(info->LoadBattleTable(3), 1);
    EXPECT_EQ(info->GetRouteLength(), 1);
    info->chara = -1;
    info->LoadRouteForKind();
    EXPECT_EQ(info->GetRouteLength(), 0) << "no character, no route";
    GetGameModeWords() = GameModeWords{};
    GetBtlStatus().Reset();
    GetBtlCharaTable().Release();
}

// The final score: the finished and running stages' scores held at 999,999,999, times 100, plus
// the second play word read unsigned and held at 99.
TEST(BattlePcInfo, FinalScoreAddsTheRunningStageAndThePlayWord)
{
    // First case: 5 and 7 make 12, times 100 plus 3 is 1,203. Second: the sum of 1,000,000,010 is
    // held at 999,999,999 and the word 250 at 99.
    const struct {
        uint64_t total, stage;
        int32_t word;
        int64_t expected;
    } cases[] = {
        {5, 7, 3, 1203},
        {999999990, 20, 250, 99999999999},
        {0, 0, -1, 99},  // a negative word reads as a large unsigned one
        {UINT64_MAX, 2, 0, 99999999900},  // a sum past the 64-bit top is held too
    };
    for (const auto& c : cases) {
        BATTLE_PC_INFO info;
        info.totalScore = c.total;
        info.stageScore = c.stage;
        info.playWord2 = c.word;
        EXPECT_EQ(info.GetFinalScore(), c.expected) << c.total << "+" << c.stage << " word " << c.word;
    }
}
