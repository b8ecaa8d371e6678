/*
 * Checks the queues and the colour record through their public calls. The queue tests cover
 * posting order, separation between queues, null outputs, empty pops and reuse after clearing; the
 * colour test takes one record through a load, a copy, a refused load, a direct set and a clear.
 */
#include "code/scene/networkmenucs/networkmenumodeswitch.h"

#include <gtest/gtest.h>

TEST(NetworkMenuModeSwitch, EachQueueDeliversInPostingOrderAndGrowsPastItsReserve)
{
    CNetworkMenuModeSwitch modeSwitch;
    // Twelve entries go past the eight reserved, so their order must survive the vector's growth.
    for (int32_t i = 0; i < 12; ++i) modeSwitch.Queue(1).Push(100 + i, i * 3);
    modeSwitch.Queue(0).Push(7, 0);
    for (int32_t i = 0; i < 12; ++i) {
        intptr_t first = 0;
        int32_t second = -1;
        ASSERT_TRUE(modeSwitch.Queue(1).Pop(&first, &second));
        EXPECT_EQ(first, 100 + i);
        EXPECT_EQ(second, i * 3);
    }
    EXPECT_FALSE(modeSwitch.Queue(1).Pop(nullptr, nullptr));
    // The first queue kept its own entry, posted with a second word of 0.
    intptr_t first = 0;
    // Starts at -1 so that the expected 0 can only come from Pop.
    int32_t second = -1;
    ASSERT_TRUE(modeSwitch.Queue(0).Pop(&first, &second));
    EXPECT_EQ(first, 7);
    EXPECT_EQ(second, 0);
}

TEST(NetworkMenuModeSwitch, EmptyPopLeavesOutputsAndNullOutputsStillPop)
{
    CNetworkMenuModeSwitch modeSwitch;
    intptr_t first = 55;
    int32_t second = 66;
    EXPECT_FALSE(modeSwitch.Queue(2).Pop(&first, &second));
    EXPECT_EQ(first, 55);
    EXPECT_EQ(second, 66);

    modeSwitch.Queue(2).Push(1, 10);
    modeSwitch.Queue(2).Push(2, 20);
    // The entry (1, 10) is dropped unread, so the next pop must give 2.
    EXPECT_TRUE(modeSwitch.Queue(2).Pop(nullptr, nullptr));
    EXPECT_TRUE(modeSwitch.Queue(2).Pop(&first, nullptr));
    EXPECT_EQ(first, 2);
    // Still the starting 66: the 20 posted with this entry is discarded when its output is null.
    EXPECT_EQ(second, 66);
    EXPECT_FALSE(modeSwitch.Queue(2).Pop(&first, &second));
}

TEST(NetworkMenuModeSwitch, ClearAllEmptiesEveryQueue)
{
    CNetworkMenuModeSwitch modeSwitch;
    modeSwitch.Queue(0).Push(1, 0);
    modeSwitch.Queue(1).Push(2, 2);
    modeSwitch.Queue(2).Push(3, 3);
    modeSwitch.Queue(3).Push(4, 0);
    modeSwitch.ClearAll();
    EXPECT_FALSE(modeSwitch.Queue(0).Pop(nullptr, nullptr));
    EXPECT_FALSE(modeSwitch.Queue(1).Pop(nullptr, nullptr));
    EXPECT_FALSE(modeSwitch.Queue(2).Pop(nullptr, nullptr));
    EXPECT_FALSE(modeSwitch.Queue(3).Pop(nullptr, nullptr));
    modeSwitch.Queue(3).Push(9, 0);
    intptr_t first = 0;
    EXPECT_TRUE(modeSwitch.Queue(3).Pop(&first, nullptr));
    EXPECT_EQ(first, 9);
}

TEST(CustomColorWords, TakesTheValuesBehindARecordHeadAndRejectsAShortRecord)
{
    // 44 bytes is the exact minimum, 32 for the head and 12 for the values; the 0xEE filler would
    // show in a value read from the head.
    std::vector<uint8_t> record(44, 0xEE);
    for (size_t i = 0; i < 6; ++i) {
        record[32 + i * 2] = uint8_t(i + 1);
        record[33 + i * 2] = 0x80;
    }
    CCustomColorWords colours;
    ASSERT_TRUE(colours.SetFromRecord(record));
    EXPECT_EQ(colours.valid, 1);
    EXPECT_EQ(colours.values[0], 0x8001);
    EXPECT_EQ(colours.values[5], 0x8006);

    CCustomColorWords copy;
    copy.CopyFrom(colours);
    EXPECT_EQ(copy.values, colours.values);
    EXPECT_EQ(copy.valid, 1);

    record.resize(43);  // one byte short of the last value
    EXPECT_FALSE(colours.SetFromRecord(record));
    EXPECT_EQ(colours.valid, 0);
    // The refused load also wipes the 0x8001 taken earlier.
    EXPECT_EQ(colours.values[0], 0);

    colours.Set({1, 2, 3, 4, 5, 6});
    EXPECT_EQ(colours.valid, 1);
    colours.Clear();
    EXPECT_EQ(colours.valid, 0);
    EXPECT_EQ(colours.values[5], 0);
}
