/*
 * Checks that the accessors of the side slots store and read by side 0 or 1 and ignore a side
 * outside that range.
 */
#include "network/match/matchflowrecords.h"

#include <gtest/gtest.h>

TEST(MatchFlowRecords, SideFieldsAreCheckedBySide)
{
    CMatchSideSlots& slots = GetMatchSideSlots();
    // The record belongs to the context, not to the test, so it may still hold earlier values.
    slots.Reset();
    const int32_t values[6] = {1, 2, 3, 4, 5, 6};
    CNetworkCharaRecord colour;
    colour.Set(43, values);
    for (int side : {0, 1}) {
        slots.SetWordA(side, 10 + side);
        slots.SetWordD(side, uint16_t(20 + side));
        slots.SetFlag(side, 1);
        slots.SetColour(side, colour);
        slots.SetAccountId(side, 500 + side);
    }
    // 99 is written to wrong sides only, so side 1 must still read 10 + 1 = 11 below.
    for (int side : {-1, 2, 9}) {
        slots.SetWordA(side, 99);
        slots.SetColour(side, CNetworkCharaRecord());
        EXPECT_EQ(slots.GetWordA(side), 0);
        EXPECT_EQ(slots.GetAccountId(side), 0u);
        EXPECT_EQ(slots.GetColour(side).valid, 0);
    }
    EXPECT_EQ(slots.GetWordA(1), 11);
    EXPECT_EQ(slots.GetWordD(0), 20);
    EXPECT_EQ(slots.GetFlag(1), 1);
    EXPECT_TRUE(slots.GetColour(1).Equals(colour));
    EXPECT_EQ(slots.GetAccountId(0), 500u);
    slots.Reset();
    EXPECT_EQ(slots.GetWordA(1), 0);
}
