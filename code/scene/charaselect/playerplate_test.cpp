// The record texts and grades the player plates share.
#include "code/scene/charaselect/playerplate.h"

#include <gtest/gtest.h>

#include "code/btlfunc/btltables.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene_sub/sysstring.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

TEST(PlateTime, FramesSplitPackAndUnpack)
{
    int32_t m = 0, s = 0, h = 0;
    SplitFramesToTime(359999, &m, &s, &h);
    EXPECT_EQ((std::array{m, s, h}), (std::array{99, 59, 98}));
    SplitFramesToTime(360000, &m, &s, &h);
    EXPECT_EQ((std::array{m, s, h}), (std::array{99, 59, 99}));
    SplitFramesToTime(3600 + 90, &m, &s, &h);
    EXPECT_EQ((std::array{m, s, h}), (std::array{1, 1, 50}));
    // No time at all reads as the longest time.
    UnpackTime(PackFramesToTime(0), &m, &s, &h);
    EXPECT_EQ((std::array{m, s, h}), (std::array{99, 59, 99}));
    EXPECT_EQ(PackFramesToTime(3600 + 90), 0x010132u);
    // Out-of-range parts are held at their largest values.
    UnpackTime(0x647F7Fu, &m, &s, &h);
    EXPECT_EQ((std::array{m, s, h}), (std::array{99, 59, 99}));
}

class PlateTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_.Write("System/str_jp/sysstring.ini", "[STRINGTABLE]\r\nYES=Yes\r\n");
        LoadSystemStrings();
        // The ids the plates read get plain words whatever the file's keys are.
        const std::pair<int32_t, const char*> words[] = {{94, "Battles"}, {95, "Wins"}, {96, "Rate"}, {97, " "},
                                                         {98, "%"},       {129, "win"}, {130, "wins"}, {176, "PT"}};
        for (const auto& [id, text] : words) SetSysString(id, text);
        SetCurrentLanguage(1);
    }
    void TearDown() override
    {
        FreeSysStrings();
        SetCurrentLanguage(0);
    }
    TempDataFolder folder_;
};

TEST_F(PlateTexts, RecordLinesWithTheirRates)
{
    struct Case {
        int32_t matches, wins;
        const char* text;
    };
    const Case cases[] = {
        {10, 10, "10 Battles 10 Wins Rate 100.0%"},
        {3, 1, "3 Battles 1 Wins Rate 33.3%"},
        {0, 0, "0 Battles 0 Wins Rate 0.0%"},
        {5, 0x7FFF, "5 Battles"},  // matches only
        {-1, 3, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatRecordText(c.matches, c.wins), c.text) << c.matches << "/" << c.wins;
    SetCurrentLanguage(9);
    EXPECT_EQ(FormatRecordText(3, 1), "");
    EXPECT_EQ(FormatWinRecordText(0), "-----");
    EXPECT_EQ(FormatWinRecordText(1), "1 win");
    EXPECT_EQ(FormatWinRecordText(4), "4 wins");
}

TEST_F(PlateTexts, RankPointLinesAndColours)
{
    EXPECT_EQ(FormatRankPointText(1200, 0, 3), "PT     1200  RANK 3");
    EXPECT_EQ(FormatRankPointText(1200, -15, 3), "PT     1200(-15)");
    EXPECT_EQ(FormatRankPointText(1200, 0, 21), "PT     1200");
    EXPECT_EQ(FormatRankPointText(-1, 0, 3), "");
    EXPECT_EQ(GetRankColor(1, 0x80FFFFFFu), 0x80C896FFu);
    EXPECT_EQ(GetRankColor(5, 0xFF000000u), 0xFF5096FFu);
    EXPECT_EQ(GetRankColor(6, 0xFF000000u), 0xFFFF5050u);
    EXPECT_EQ(GetRankColor(15, 0xFF000000u), 0xFFE18C00u);
    EXPECT_EQ(GetRankColor(20, 0xFF000000u), 0xFFE1E100u);
    for (int32_t rank : {0, -1, 21}) EXPECT_EQ(GetRankColor(rank, 0x12345678u), 0x12345678u);
}

TEST(PlateGrades, ScoreTimeAndSurvivalAgainstTheTable)
{
    SinglePlayRankTable table{5000, 4000, 3000, 2000, 1000, 600, 1200, 1800, 2400, 3000, 50, 40, 30, 20, 10};
    EXPECT_EQ(GetScoreGrade(table, 5000), 5);
    EXPECT_EQ(GetScoreGrade(table, 2500), 2);
    EXPECT_EQ(GetScoreGrade(table, 999), 0);
    EXPECT_EQ(GetScoreGrade(table, uint64_t(1) << 33), 5);
    EXPECT_EQ(GetTimeGrade(table, 600), 5);
    EXPECT_EQ(GetTimeGrade(table, 1201), 3);
    EXPECT_EQ(GetTimeGrade(table, 3001), 0);
    EXPECT_EQ(GetTimeGrade(table, 0), 0);
    EXPECT_EQ(GetSurvivalGrade(table, 35), 3);
    EXPECT_EQ(GetSurvivalGrade(table, 9), 0);
    const SinglePlayRankTable zero{};
    EXPECT_EQ(GetTimeGrade(zero, 0), 0);
    EXPECT_EQ(GetScoreGrade(zero, 0), 5);
    EXPECT_EQ(GetScoreGrade(zero, 12345), 5);
}

TEST(PlateGrades, RankTableFromItsFileWithEmptyCellsZero)
{
    TempDataFolder folder;
    folder.Write("System/str_jp/SinglePlayRankText.csv", "S,90000\r\nA,\r\nB,30000\r\n");
    ASSERT_TRUE(LoadSinglePlayRankText());
    const auto& table = GetSinglePlayRankTable();
    EXPECT_EQ(table[0], 90000u);
    EXPECT_EQ(table[1], 0u);
    EXPECT_EQ(table[2], 30000u);
    EXPECT_EQ(table[19], 0u);
}

TEST(BattlePlate, PointsCountUpWhileTheChangeCountsDown)
{
    struct Case {
        int32_t progress;
        BattlePlatePoints expected;
    };
    const Case cases[] = {{0, {1170, 30}}, {500, {1185, 15}}, {1000, {1200, 0}}, {999, {1200, 0}}};
    for (const Case& c : cases) {
        const BattlePlatePoints p = BattlePlatePointsAt(1200, 30, c.progress);
        EXPECT_EQ(p.points, c.expected.points) << c.progress;
        EXPECT_EQ(p.change, c.expected.change) << c.progress;
    }
    // A loss counts the other way.
    EXPECT_EQ(BattlePlatePointsAt(900, -20, 0).points, 920);
}

TEST(BattlePlate, RankGaugeMovesFromTheOldPointsToTheNew)
{
    const RankChangeRecord same{0, 3, 3, 1, 1, -100, 100};
    EXPECT_EQ(RankGaugeBarWidth(same, 10, 0), 0) << "before the flow's state 11: the old points";
    EXPECT_EQ(RankGaugeBarWidth(same, 11, 0), 0);
    EXPECT_EQ(RankGaugeBarWidth(same, 11, 60), 53);
    EXPECT_EQ(RankGaugeBarWidth(same, 11, 120), 106);
    EXPECT_EQ(RankGaugeBarWidth(same, 12, 0), 106);
    const RankChangeRecord up{0, 3, 4, 1, 0, 80, -100};
    EXPECT_EQ(RankGaugeBarWidth(up, 11, 120), 106) << "a higher grade fills the bar";
    EXPECT_EQ(RankGaugeBarWidth(up, 12, 0), 53) << "afterwards it stands at half";
    const RankChangeRecord stepDown{0, 3, 3, 2, 1, 0, 50};
    EXPECT_EQ(RankGaugeBarWidth(stepDown, 11, 120), 0);
}

}  // namespace
