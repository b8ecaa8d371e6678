/*
 * Runs the accounting on a hand-moved clock, with the four record blocks attached to files in a
 * temporary data folder. Each test starts stopwatches, advances the clock, stops them, and then
 * compares the seconds and counts in the play-time block. Whether a record caused a write is
 * judged by the files that appear in the folder.
 */
#include "code/sceneproc/modes/playtime.h"

#include <gtest/gtest.h>

#include <memory>

#include "code/savedata/savedata.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// One tick is a millisecond, so Advance(5.0) adds 5000 ticks. Time stands still between calls,
// which makes the expected seconds exact.
class CFakeClock final : public CPlayTimeClock {
public:
    int64_t Now() override { return now; }
    int64_t Frequency() override { return 1000; }
    void Advance(double seconds) { now += static_cast<int64_t>(seconds * 1000); }
    int64_t now = 5000;
};

class PlayTime : public ::testing::Test {
protected:
    // The record blocks start from their defaults, attached to files in a fresh data folder.
    void SetUp() override { Attach(); }
    // Runs before the fixture's members are destroyed, so the blocks are released while their
    // folder object still exists.
    void TearDown() override { GetSaveDataSet().ReleaseAll(); }
    void Attach()
    {
        // The order matters: the blocks let go first, then the old folder object goes before the
        // new one is built. Assigning straight away would construct the new folder while the old
        // one still existed.
        GetSaveDataSet().ReleaseAll();
        folder_.reset();
        folder_ = std::make_unique<TempDataFolder>();
        for (CSaveDataBlock* block : {static_cast<CSaveDataBlock*>(&GetSaveDataPlayTime()),
                                      static_cast<CSaveDataBlock*>(&GetSaveDataScoreRank()),
                                      static_cast<CSaveDataBlock*>(&GetSaveDataVsWinRank()),
                                      static_cast<CSaveDataBlock*>(&GetSaveDataCharaResult())})
            block->ResetRecord();
        GetSaveDataSet().AttachRecordBlocks();
    }
    // True only when all four files exist; a single missing one makes it false.
    bool RecordFilesWritten() const
    {
        for (const char* name : {"_save_playtime.dat", "_save_scorerank.dat", "_save_vswinrank.dat",
                                 "_save_chararesult.dat"}) {
            if (!folder_->Exists(std::string("winsave/") + name)) return false;
        }
        return true;
    }
    PlayTimeBlock& Block() { return GetSaveDataPlayTime().record; }
    std::unique_ptr<TempDataFolder> folder_;
    CFakeClock clock;
    // Holds the address of the clock above, so Advance is seen by running stopwatches at once.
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
    EXPECT_EQ(Block().playSeconds, 15u);  // 15.7 truncated
    EXPECT_EQ(Block().playCount, 1u);
    EXPECT_FALSE(accounting.IsCategoryRunning(0));
    EXPECT_TRUE(accounting.IsCategoryRunning(1));
    EXPECT_TRUE(accounting.IsTotalRunning());
    clock.Advance(3.2);
    // 3.2 seconds after the restart add 3 to the 15 already stored. Had the total kept its first
    // start, this stop would add 18 and give 33.
    accounting.StopPlayCategory(1);
    EXPECT_EQ(Block().playSeconds, 18u);  // the total restarted at the first stop
    EXPECT_FALSE(accounting.IsTotalRunning());
    EXPECT_EQ(Block().playCount, 2u);
}

TEST_F(PlayTime, CategoryTwoHasItsOwnTotal)
{
    accounting.StartPlayTimer(2);
    clock.Advance(42.9);
    // The record sets only the flag of category 2, so the branch that adds to playSeconds is not
    // entered.
    accounting.StopPlayCategory2();
    EXPECT_EQ(Block().vsPlaySeconds, 42u);
    EXPECT_EQ(Block().playSeconds, 0u);  // category 2 time does not flow into the total
    EXPECT_EQ(Block().vsPlayCount, 1u);
    EXPECT_FALSE(accounting.IsCategoryRunning(2));
}

TEST_F(PlayTime, StartingTwiceDoesNotRestartTheStopwatch)
{
    accounting.StartPlayTimer(0);
    clock.Advance(20.0);
    // Must be ignored: a restart here would leave 1 second at the stop instead of 21.
    accounting.StartPlayTimer(0);
    clock.Advance(1.0);
    accounting.StopPlayCategory(0);
    EXPECT_EQ(Block().playSeconds, 21u);
}

TEST_F(PlayTime, RecordsWriteTheBlocksOnlyWhenSomethingIsSet)
{
    struct Case {
        const char* name;
        PLAY_TIME_RECORD record;
        bool writes;
        uint32_t playsA, playsB, total;
    };
    const Case cases[] = {
        {"all zero changes nothing", {{0, 0, 0}, 0, 0}, false, 0, 0, 0},
        {"stopping a category that does not run adds 0", {{1, 0, 0}, 0, 0}, true, 0, 0, 0},
        {"negative counts are not added but still write", {{0, 0, 0}, -3, -1}, true, 0, 0, 0},
        {"counts are added", {{0, 0, 0}, 2, 5}, true, 2, 5, 0},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case, since files written by the case before would make
        // RecordFilesWritten true. Reset likewise clears the stopwatches, so every expected total
        // is 0.
        Attach();
        accounting.Reset();
        EXPECT_EQ(accounting.UpdatePlayTime(c.record), 1) << c.name;
        EXPECT_EQ(RecordFilesWritten(), c.writes) << c.name;
        EXPECT_EQ(Block().playCount, c.playsA) << c.name;
        EXPECT_EQ(Block().vsPlayCount, c.playsB) << c.name;
        EXPECT_EQ(Block().playSeconds, c.total) << c.name;
    }
}

TEST_F(PlayTime, SecondsWrapLikeTheThirtyTwoBitField)
{
    // One below the wrap: adding 2 seconds to 0xFFFFFFFF gives 1 modulo 2^32.
    Block().playSeconds = 0xFFFFFFFFu;
    accounting.StartPlayTimer(0);
    clock.Advance(2.0);
    accounting.StopPlayCategory(0);
    EXPECT_EQ(Block().playSeconds, 1u);
}
