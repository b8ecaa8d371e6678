#include "code/scene_sub/netwidgets/netlistcursor.h"

#include <gtest/gtest.h>

namespace {

// Holds the forward (or backward) input for `frames` frames, then clamps as Update does.
void HoldForward(CNetworkListCursor& cursor, int frames, int v, int n)
{
    for (int i = 0; i < frames; ++i) {
        const int row = cursor.cursorRow, scroll = cursor.scroll;
        cursor.StepForward(v, n, false);
        cursor.Clamp(v, n, row, scroll, false);
    }
}

void HoldBackward(CNetworkListCursor& cursor, int frames, int v, int n)
{
    for (int i = 0; i < frames; ++i) {
        const int row = cursor.cursorRow, scroll = cursor.scroll;
        cursor.StepBackward(v, n, false);
        cursor.Clamp(v, n, row, scroll, false);
    }
}

}  // namespace

TEST(NetworkListCursor, RepeatFrames)
{
    const struct {
        int hold;
        bool moves, repeat;
    } cases[] = {{0, false, false}, {1, true, false}, {2, false, false}, {20, false, false},
                 {21, true, true},  {22, false, false}, {24, true, true}, {27, true, true}};
    for (const auto& c : cases) {
        bool repeat = !c.repeat;
        EXPECT_EQ(IsListRepeatFrame(c.hold, &repeat), c.moves) << c.hold;
        EXPECT_EQ(repeat, c.repeat) << c.hold;
    }
}

TEST(NetworkListCursor, FreshPressWrapsButRepeatStaysOnTheLastItem)
{
    CNetworkListCursor cursor;
    cursor.InitWithMode(1);
    cursor.cursorRow = 4;
    cursor.scroll = 7;  // item 11 of 12 in a window of 5
    HoldForward(cursor, 1, 5, 12);
    EXPECT_EQ(cursor.cursorRow, 0);
    EXPECT_EQ(cursor.scroll, 0);

    // Held from item 0: frames 1, 21, 24, ... move; the repeats stop on item 11.
    cursor.forwardHold = 0;
    HoldForward(cursor, 60, 5, 12);
    EXPECT_EQ(cursor.Selected(), 11);
    EXPECT_EQ(cursor.cursorRow, 4);
    HoldForward(cursor, 9, 5, 12);
    EXPECT_EQ(cursor.Selected(), 11);

    // The first move comes at once, the next on frame 21 of the hold.
    cursor.ResetPosition();
    cursor.forwardHold = 0;
    HoldForward(cursor, 20, 5, 12);
    EXPECT_EQ(cursor.Selected(), 1);
    HoldForward(cursor, 1, 5, 12);
    EXPECT_EQ(cursor.Selected(), 2);
}

TEST(NetworkListCursor, BackwardWrapsOnAFreshPressAndStopsWhileRepeating)
{
    CNetworkListCursor cursor;
    cursor.InitWithMode(1);
    HoldBackward(cursor, 1, 5, 12);
    EXPECT_EQ(cursor.cursorRow, 4);
    EXPECT_EQ(cursor.scroll, 7);

    cursor.SetCursor(1);
    cursor.backwardHold = 0;
    HoldBackward(cursor, 30, 5, 12);
    EXPECT_EQ(cursor.Selected(), 0);

    // A list shorter than its window wraps between its ends without scrolling.
    cursor.ResetPosition();
    cursor.backwardHold = 0;
    HoldBackward(cursor, 1, 5, 3);
    EXPECT_EQ(cursor.cursorRow, 2);
    EXPECT_EQ(cursor.scroll, 0);
    cursor.forwardHold = 0;
    HoldForward(cursor, 1, 5, 3);
    EXPECT_EQ(cursor.cursorRow, 0);
}

TEST(NetworkListCursor, EmptyListAndShrinkingList)
{
    CNetworkListCursor cursor;
    cursor.Init();
    EXPECT_FALSE(cursor.Clamp(5, 0, 0, 0, false));
    EXPECT_EQ(cursor.cursorRow, -1);
    EXPECT_EQ(cursor.scroll, 0);
    EXPECT_TRUE(cursor.Update(5, 0)) << "no input mode: nothing changes and no sound";
    EXPECT_TRUE(cursor.StepAfterStall(5, 0));

    // The items shrink under the cursor: it moves onto the new last item.
    cursor.cursorRow = 4;
    cursor.scroll = 7;
    EXPECT_FALSE(cursor.Clamp(5, 6, 4, 7, false));
    EXPECT_EQ(cursor.cursorRow, 4);
    EXPECT_EQ(cursor.scroll, 1);
}

TEST(NetworkListCursor, StallTurnsTheDirectionRound)
{
    CNetworkListCursor cursor;
    cursor.Init();
    cursor.lastDirection = 1;
    // One item: every directed step stalls; after three the direction turns.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(cursor.StepAfterStall(5, 1));
    EXPECT_EQ(cursor.stallCount, 3);
    cursor.StepAfterStall(5, 1);
    EXPECT_EQ(cursor.lastDirection, -1);
    // With room to move a step clears the stall count.
    cursor.stallCount = 0;
    cursor.lastDirection = 1;
    EXPECT_FALSE(cursor.StepAfterStall(5, 4));
    EXPECT_EQ(cursor.cursorRow, 1);
    EXPECT_EQ(cursor.stallCount, 0);
}
