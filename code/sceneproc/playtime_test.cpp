/*
 * Checks the accounting against the save blocks in memory, with a clock that moves only when a
 * test advances it. SetUp gives the four global blocks fresh values, the tests start and stop
 * categories, and the results are read from the play-time block. Writes are checked through the
 * writeCount of each block, so no files are examined.
 */
#include "code/sceneproc/playtime.h"

#include <gtest/gtest.h>

#include "code/savedata/recordblocks.h"

namespace {

// Counts 1000 ticks per second from a nonzero start, so a result that ignored the start tick would
// be 5 seconds too high.
class CFakeClock final : public CPlayTimeClock {
public:
    int64_t Now() override { return now; }
    int64_t Frequency() override { return 1000; }
    void Advance(double seconds) { now += static_cast<int64_t>(seconds * 1000); }
    int64_t now = 5000;
};

class PlayTime : public ::testing::Test {
protected:
    // The blocks are globals that outlive a test, so seconds, counts and write counts would
    // otherwise carry over into the next one.
    void SetUp() override
    {
        GetSaveDataPlayTime() = CSaveData_PlayTime{};
        GetSaveDataScoreRank() = CSaveData_ScoreRank{};
        GetSaveDataVsWinRank() = CSaveData_VsWinRank{};
        GetSaveDataCharaResult() = CSaveData_CharaResult{};
    }
    CSaveData_PlayTime& Block() { return GetSaveDataPlayTime(); }
    CFakeClock clock;
    CPlayTimeAccounting accounting{clock};
};

}  // namespace

TEST_F(PlayTime, StoppingCategoryZeroKeepsTheTotalRunningForCategoryOne)
{
    accounting.StartPlayTimer(0);
    clock.Advance(10.7);
    accounting.StartPlayTimer(1);
    clock.Advance(5.0);
    accounting.StopPlayCategory(0);
    EXPECT_EQ(Block().totalSeconds, 15u);  // 15.7 truncated
    EXPECT_EQ(Block().playsA, 1u);
    EXPECT_FALSE(accounting.IsCategoryRunning(0));
    EXPECT_TRUE(accounting.IsCategoryRunning(1));
    EXPECT_TRUE(accounting.IsTotalRunning());
    clock.Advance(3.2);
    // Only the 3.2 seconds since the first stop are measured: 15 + 3 = 18. The fraction of 0.7
    // dropped at that stop is not carried over.
    accounting.StopPlayCategory(1);
    EXPECT_EQ(Block().totalSeconds, 18u);  // the total restarted at the first stop
    EXPECT_FALSE(accounting.IsTotalRunning());
    EXPECT_EQ(Block().playsA, 2u);
}

TEST_F(PlayTime, CategoryTwoHasItsOwnTotal)
{
    accounting.StartPlayTimer(2);
    clock.Advance(42.9);
    // Raises the count of kind B and leaves the total's seconds alone, because neither category 0
    // nor 1 is flagged.
    accounting.StopPlayCategory2();
    EXPECT_EQ(Block().category2Seconds, 42u);
    EXPECT_EQ(Block().totalSeconds, 0u);  // category 2 time does not flow into the total
    EXPECT_EQ(Block().playsB, 1u);
    EXPECT_FALSE(accounting.IsCategoryRunning(2));
}

TEST_F(PlayTime, StartingTwiceDoesNotRestartTheStopwatch)
{
    accounting.StartPlayTimer(0);
    clock.Advance(20.0);
    // Category 0 and the total are both running, so this call changes neither start tick and the
    // full 21 seconds are counted.
    accounting.StartPlayTimer(0);
    clock.Advance(1.0);
    accounting.StopPlayCategory(0);
    EXPECT_EQ(Block().totalSeconds, 21u);
}

TEST_F(PlayTime, RecordsWriteTheBlocksOnlyWhenSomethingIsSet)
{
    struct Case {
        const char* name;
        PLAY_TIME_RECORD record;
        int32_t writes;
        uint32_t playsA, playsB, total;
    };
    const Case cases[] = {
        {"all zero changes nothing", {{0, 0, 0}, 0, 0}, 0, 0, 0, 0},
        {"stopping a category that does not run adds 0", {{1, 0, 0}, 0, 0}, 1, 0, 0, 0},
        {"negative counts are not added but still write", {{0, 0, 0}, -3, -1}, 1, 0, 0, 0},
        {"counts are added", {{0, 0, 0}, 2, 5}, 1, 2, 5, 0},
    };
    for (const Case& c : cases) {
        // Called by hand because the framework runs it once per test, not once per table row;
        // without it writeCount would add up over the cases.
        SetUp();
        accounting.Reset();
        EXPECT_EQ(accounting.UpdatePlayTime(c.record), 1) << c.name;
        // An exact count: a record with anything set writes each of the four blocks once, and an
        // all-zero record writes none.
        EXPECT_EQ(Block().writeCount, c.writes) << c.name;
        EXPECT_EQ(GetSaveDataScoreRank().writeCount, c.writes) << c.name;
        EXPECT_EQ(GetSaveDataVsWinRank().writeCount, c.writes) << c.name;
        EXPECT_EQ(GetSaveDataCharaResult().writeCount, c.writes) << c.name;
        EXPECT_EQ(Block().playsA, c.playsA) << c.name;
        EXPECT_EQ(Block().playsB, c.playsB) << c.name;
        EXPECT_EQ(Block().totalSeconds, c.total) << c.name;
    }
}

TEST_F(PlayTime, SecondsWrapLikeTheThirtyTwoBitField)
{
    // The largest 32-bit value: the first added second brings it to 0, the second to 1.
    Block().totalSeconds = 0xFFFFFFFFu;
    accounting.StartPlayTimer(0);
    clock.Advance(2.0);
    accounting.StopPlayCategory(0);
    EXPECT_EQ(Block().totalSeconds, 1u);
}
