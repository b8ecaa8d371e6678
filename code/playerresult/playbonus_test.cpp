// The play-bonus table from its script file, the player level curve and the bonuses on a record.
#include <gtest/gtest.h>

#include "code/playerresult/playerresult.h"
#include "code/playerresult/profiletables.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

class PlayBonus : public ::testing::Test {
protected:
    void TearDown() override { GetPlayBonusTable() = kDefaultPlayBonusTable; }
    TempDataFolder folder;
};

TEST_F(PlayBonus, TableFileKeysAndTheirFallbacks)
{
    struct Case {
        const char* name;
        const char* script;  // null: no file
        bool loaded;
        PlayBonusTable table;
    };
    const Case cases[] = {
        {"no file", nullptr, false, {24, 12, 0, 0, 100, 1}},
        {"broken script", "PlayBonus_Table <- { GameStart = ", false, {24, 12, 0, 0, 100, 1}},
        {"every key", "PlayBonus_Table <- { GameStart = 30, VsStart = 10, VsWin = 20, DayBonus = 5, LevelVal_Base = 50, LevelVal_Plus = 3 };",
         true, {30, 20, 10, 5, 50, 3}},
        {"only VsStart: VsWin follows it", "PlayBonus_Table <- { VsStart = 30 };", true, {24, 30, 30, 0, 100, 1}},
        {"empty table: VsStart falls back to 12", "PlayBonus_Table <- {};", true, {24, 12, 12, 0, 100, 1}},
    };
    for (const Case& c : cases) {
        GetPlayBonusTable() = {1, 1, 1, 1, 1, 1};
        if (c.script != nullptr) folder.Write("System/PlayBonusTbl.txt", c.script);
        EXPECT_EQ(LoadPlayBonusTable(), c.loaded) << c.name;
        EXPECT_EQ(GetPlayBonusTable(), c.table) << c.name;
    }
}

TEST_F(PlayBonus, LevelsAndTheBonusesOnARecord)
{
    const std::pair<uint32_t, uint32_t> levels[] = {{0, 1}, {99, 1}, {100, 2}, {101, 3}, {103, 4}, {105, 4}, {106, 5}};
    for (const auto& [points, level] : levels) EXPECT_EQ(CalcPlayerLevel(points), level) << points;

    CPlayerResult record;
    record.Reset();
    for (int32_t i = 0; i < 4; ++i) record.AddPlayBonus(0);  // 4 x 24 = 96
    EXPECT_EQ((std::array{record.GetPlayPoints(), record.GetPlayLevel(), record.GetPlayPointsNeeded()}),
              (std::array{96u, 1u, 4u}));
    record.AddPlayBonus(1);  // + 12 = 108: level 5 (threshold 106), 110 reaches level 6
    EXPECT_EQ((std::array{record.GetPlayPoints(), record.GetPlayLevel(), record.GetPlayPointsNeeded()}),
              (std::array{108u, 5u, 2u}));
    // The points are stored little-endian in the record block.
    EXPECT_EQ((std::array{record.block[368], record.block[369]}), (std::array<uint8_t, 2>{108, 0}));
    // Kinds outside the bonus kinds add nothing.
    for (const int32_t kind : {-1, 4, 5, 99}) record.AddPlayBonus(kind);
    EXPECT_EQ(record.GetPlayPoints(), 108u);

    // A curve that stops rising ends at the level where it flattens instead of searching for ever.
    GetPlayBonusTable() = {24, 12, 0, 0, 100, 0};
    EXPECT_EQ(CalcPlayerLevel(99), 1u);
    EXPECT_EQ(CalcPlayerLevel(5000), 2u);
}

}  // namespace
