// A side's character records read and write the side record's block, so what a match books is
// what the record's file keeps.
#include "code/playerresult/charrecords.h"

#include <gtest/gtest.h>

#include "code/playerresult/playerresult.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

class SideCharaRecords : public ::testing::Test {
protected:
    // Copied while the fixture is built, before SetUp clears the character numbers in the live
    // record.
    CPlayerResult saved = GetSidePlayerResult(1);
    void SetUp() override { ResetSideCharaRecords(); }
    void TearDown() override
    {
        GetSidePlayerResult(1) = saved;
        // The copy holds only the side record, so the ranks and the characters beyond the block
        // need this reset as well.
        ResetSideCharaRecords();
    }
};

TEST_F(SideCharaRecords, BlockCharactersAreViewsOfTheSideRecord)
{
    CPlayerResult& side = GetSidePlayerResult(1);
    side.inUse = 1;
    PlayerCharaRecord& r = GetSideCharaRecord(1, 5);
    r.points = 1234;
    EXPECT_EQ(side.GetCharaRating(5), 1234) << "points are the character's rating";
    side.SetCharaRating(5, -7);
    EXPECT_EQ(int32_t(r.points), -7);

    side.AddMatchResult(5, 2, true);
    side.AddMatchResult(5, 9, false);
    // The two bookings are against different opponents, 2 and 9, and only the first is a win, so
    // the totals must be 2 and 1.
    EXPECT_EQ(r.matches, 2) << "matches and wins are the totals over all opponents";
    EXPECT_EQ(r.wins, 1);

    r.favouriteColor = 12;
    ++r.useCount;
    r.bestScore = 0x1'0000'0001ull;
    r.bestTime = 3599;
    EXPECT_EQ(side.block[record_block::kDefaultColour + 5], 12);
    EXPECT_EQ(side.block[record_block::kUseCounts + 5], 1);
    // Scores take 8 bytes each, so character 5 starts 40 bytes in; 4 more reach the high word,
    // which is 1 for 0x100000001.
    EXPECT_EQ(side.Word(record_block::kBestScore + 8 * 5 + 4), 1u);
    EXPECT_EQ(side.Word(record_block::kBestTime + 4 * 5), 3599u);
    EXPECT_EQ(GetSidePlayerResult(0).GetCharaRating(5), 0) << "the other side's record is untouched";

    // A field assigned from another copies the number, not the place.
    GetSideCharaRecord(1, 6).points = r.points;
    // If the place had been copied, this write would show through r as 50.
    GetSideCharaRecord(1, 6).points = 50;
    EXPECT_EQ(int32_t(r.points), -7);
}

TEST_F(SideCharaRecords, RankAndCharactersBeyondTheBlockLiveBesideIt)
{
    CPlayerResult& side = GetSidePlayerResult(1);
    const CPlayerResult before = side;
    EXPECT_EQ(int32_t(GetSideCharaRecord(1, 5).rank), -1) << "no rank until one is given";
    GetSideCharaRecord(1, 5).rank = 3;
    // Character 40 is past the 28 the block keeps, so none of its numbers may change the block.
    GetSideCharaRecord(1, 40).points = 900;
    GetSideCharaRecord(1, 40).matches = 4;
    EXPECT_EQ(side.block, before.block);
    EXPECT_EQ(int32_t(GetSideCharaRecord(1, 40).points), 900);

    // No character: a scratch record that forgets what was written to it.
    GetSideCharaRecord(1, -1).points = 5;
    // -1 and 64 share one scratch record, which is cleared on each call, so the 5 is gone.
    EXPECT_EQ(int32_t(GetSideCharaRecord(1, 64).points), 0);
    EXPECT_EQ(side.block, before.block);
}

TEST_F(SideCharaRecords, ABookingIsSavedWithTheRecord)
{
    TempDataFolder folder;
    folder.Write("winsave/userdata/.keep", "");
    CPlayerResult& side = GetSidePlayerResult(1);
    side.kind = 0;
    side.fileKey = "rin";
    side.Reset();
    // Written through the view straight into the block, so Save needs no separate copying step.
    GetSideCharaRecord(1, 3).points = 2500;
    GetSideCharaRecord(1, 3).bestWins = 8;
    ASSERT_TRUE(side.Save());

    // Wipes the numbers in memory, so the 2500 and 8 found later can only come from the file.
    side.Reset();
    EXPECT_EQ(int32_t(GetSideCharaRecord(1, 3).points), 0);
    ASSERT_TRUE(side.Load());
    // The view was made before the load and is not rebuilt, so this also shows that loading fills
    // the block the view points into.
    EXPECT_EQ(int32_t(GetSideCharaRecord(1, 3).points), 2500);
    EXPECT_EQ(int32_t(GetSideCharaRecord(1, 3).bestWins), 8);
}

}  // namespace
