#include "code/scene_sub/netwidgets/netroominfowindow.h"

#include <gtest/gtest.h>

TEST(RoomInfoWindow, RowCountGrowsOneLineEveryTwentyPixels)
{
    EXPECT_EQ(GetChatLogRowCount(0), 8);
    EXPECT_EQ(GetChatLogRowCount(19), 8);
    EXPECT_EQ(GetChatLogRowCount(40), 10);
}

// A view at the bottom moves with each new line; a view scrolled further up stays.
TEST(RoomInfoWindow, FollowsTheNewestLineOnlyFromTheBottom)
{
    CNetworkRoomInfoWindow window;
    for (int32_t count = 1; count <= 12; ++count) window.FollowNewest(count);
    EXPECT_EQ(window.top, 4) << "12 lines, 8 shown";
    window.top = 2;
    window.FollowNewest(13);
    EXPECT_EQ(window.top, 2);
}

TEST(RoomInfoWindow, ScrollStaysInsideTheLog)
{
    CNetworkRoomInfoWindow window;
    EXPECT_FALSE(window.UpdateScroll(8, 12)) << "up at the first line changes nothing (no sound)";
    EXPECT_TRUE(window.UpdateScroll(2, 12));
    EXPECT_EQ(window.top, 1);
    window.top = 4;
    EXPECT_FALSE(window.UpdateScroll(2, 12)) << "the last line is already shown";
    window.top = 0;
    EXPECT_FALSE(window.UpdateScroll(2, 5)) << "a short log never scrolls";
    EXPECT_EQ(window.top, 0);
}

TEST(RoomInfoWindow, HighlightRunsFrom255ToZeroIn34Frames)
{
    CNetworkRoomInfoWindow window;
    window.RestartHighlight();
    EXPECT_EQ(int32_t(window.highlightMover.position), 255);
    for (int32_t i = 0; i < 34; ++i) window.Update();
    EXPECT_EQ(int32_t(window.highlightMover.position), 0);
}
