#include "code/playerresult/playerresult.h"

#include <gtest/gtest.h>

// The statistics live in the record block as little-endian words from offset 488, so they travel
// with the block into the saved record; indexes outside the table neither read nor write.
TEST(PlayerResultStats, StatisticsAreLittleEndianWordsOfTheBlockAndStopAtTheTop)
{
    CPlayerResult r;
    r.Reset();
    r.AddStat(kStatExSpecialFinishWins);
    r.AddStat(kStatExSpecialFinishWins);
    r.AddStat(kStatTimeOverWins);
    EXPECT_EQ(r.GetStat(kStatExSpecialFinishWins), 2u);
    EXPECT_EQ(r.block[492], 2);
    EXPECT_EQ(r.block[500], 1);
    EXPECT_EQ(r.GetStat(kStatSpecialFinishWins), 0u);

    r.block[488 + 4 * 19 + 1] = 0x12;  // the last word of the table
    EXPECT_EQ(r.GetStat(19), 0x1200u);

    const auto before = r.block;
    for (int32_t i : {-1, CPlayerResult::kStatCount, 1000}) {
        r.AddStat(i);
        EXPECT_EQ(r.GetStat(i), 0u) << i;
    }
    EXPECT_EQ(r.block, before) << "an index outside the table stores nothing";

    for (int k = 0; k < 4; ++k) r.block[488 + size_t(k)] = 0xFF;
    r.AddStat(kStatSpecialFinishWins);
    EXPECT_EQ(r.GetStat(kStatSpecialFinishWins), UINT32_MAX);
}
