#include "code/scene_sub/netwidgets/netroominfowindow.h"

#include <gtest/gtest.h>

#include <string>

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

// The log keeps the last 64 lines: the 65th drops the oldest. A notice keeps its name (cut at 64
// bytes, never inside a character); a phrase a peer numbered outside 0-64 becomes the fixed text.
TEST(ChatLog, KeepsTheLast64LinesAndBoundsWhatPeersSend)
{
    CNetworkChatLog log;
    const ChatLogStamp at{2026, 12, 15, 9, 5, 0};
    for (int32_t i = 0; i < 65; ++i) log.AddChat(at, 100 + uint64_t(i), "member", 1, i % 60);
    EXPECT_EQ(log.Count(), 64);
    EXPECT_EQ(log.Line(0).memberId, 101u) << "the first line was dropped";
    EXPECT_EQ(log.Line(63).memberId, 164u);
    EXPECT_TRUE(log.Line(63).memberValid);

    log.Clear();
    const std::string longName = std::string(63, 'a') + "\xC3\xA9" + "tail";  // a two-byte letter across byte 64
    log.AddNotice(at, longName.c_str(), -1, -1);
    EXPECT_EQ(std::string(log.Line(0).text), std::string(63, 'a'));
    EXPECT_FALSE(log.Line(0).memberValid);
    EXPECT_EQ(log.Line(0).stamp.hour, 9);

    const struct {
        int32_t list, number;
        bool kept;
    } phrases[] = {{0, 0, true}, {64, 64, true}, {-1, 3, false}, {70, 3, false}, {2, 99, false}, {2, -5, false}};
    for (const auto& p : phrases) {
        log.AddNotice(at, "room", p.list, p.number);
        const ChatLogLine& line = log.Line(log.Count() - 1);
        EXPECT_EQ(line.phraseList, p.kept ? p.list : -1) << p.list << " " << p.number;
        EXPECT_EQ(line.phraseNumber, p.kept ? p.number : -1) << p.list << " " << p.number;
    }
}
