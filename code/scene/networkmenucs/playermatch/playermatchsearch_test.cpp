#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "code/scene/networkmenucs/playermatch/playermatchroomlist.h"
#include "code/scene/networkmenucs/playermatch/playermatchsearchrecords.h"
#include "code/scene/networkmenucs/playermatch/playermatchsearchresults.h"

namespace {

using Switch = CPlayerMatchSearchResultSwitch;

std::vector<int32_t> SearchKinds(Switch& mailbox, int32_t queue)
{
    std::vector<int32_t> kinds;
    PlayerMatchEvent e;
    while (mailbox.PopEvent(queue, e)) kinds.push_back(e.kind);
    return kinds;
}

TEST(PlayerMatchSearchResultSwitch, ThePumpsPassTheKindsOfTheirStateReadOnce)
{
    Switch mailbox;
    mailbox.ClearQueuesAndStart();
    for (int32_t kind : {2, 0, 1, 2}) mailbox.PostEvent(Switch::kToController, kind, 7);
    mailbox.PumpToController();
    EXPECT_EQ(mailbox.state, 2) << "kind 1 holds the mailbox on the chosen room";
    EXPECT_EQ(mailbox.QueueSize(Switch::kToController), 0u);
    EXPECT_EQ(SearchKinds(mailbox, Switch::kControllerReads), (std::vector<int32_t>{0, 1})) << "both 2s dropped";

    // The state read at the start of the call still holds for the 2 after the 3.
    for (int32_t kind : {3, 2}) mailbox.PostEvent(Switch::kToSearch, kind, 0);
    mailbox.PumpToSearch();
    EXPECT_EQ(SearchKinds(mailbox, Switch::kSearchReads), (std::vector<int32_t>{3, 2}));
    EXPECT_EQ(mailbox.state, 1);
}

std::vector<CPlayerMatchSearchResultEntry> NumberedRooms(int32_t n)
{
    std::vector<CPlayerMatchSearchResultEntry> rooms(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        rooms[size_t(i)].roomSlot = i;
        rooms[size_t(i)].roomName = "ROOM " + std::to_string(i);
    }
    return rooms;
}

class PlayerMatchSearchResults : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetSearchResultSwitch().ClearQueuesAndStart();
        GetSearchResultTable().Reset();
    }
    // The process browsing `n` rooms, the opening events taken.
    void Browse(int32_t n)
    {
        const std::vector<CPlayerMatchSearchResultEntry> rooms = NumberedRooms(n);
        GetSearchResultTable().CopyFromList(rooms.data(), n);
        p.Start(nullptr);
        for (int i = 0; i < 8 && p.state != CPlayerMatchSearchResultProcess::kBrowsing; ++i) p.Update({});
        ASSERT_EQ(p.state, CPlayerMatchSearchResultProcess::kBrowsing);
        Posted();
    }
    void Press(int32_t direction, int frames = 1)
    {
        for (int i = 0; i < frames; ++i) p.Update({direction, false, false, false});
    }
    // What the process posted for the controller.
    std::vector<PlayerMatchEvent> Posted()
    {
        std::vector<PlayerMatchEvent> events;
        PlayerMatchEvent e;
        while (GetSearchResultSwitch().PopEvent(Switch::kToController, e)) events.push_back(e);
        return events;
    }

    CPlayerMatchSearchResultProcess p;
};

TEST_F(PlayerMatchSearchResults, ThirtyTwoRoomsAreHeldAndAThirtyThirdIsNot)
{
    const std::vector<CPlayerMatchSearchResultEntry> rooms = NumberedRooms(33);
    GetSearchResultTable().CopyFromList(rooms.data(), 33);
    EXPECT_EQ(GetSearchResultTable().GetCount(), 32);
    Browse(32);
    EXPECT_EQ(p.count, 32);
    EXPECT_EQ(p.rooms[31].roomName, "ROOM 31");
}

TEST_F(PlayerMatchSearchResults, DownOnTheLastRoomWrapsOnAFirstPressAndStaysWhileHeld)
{
    Browse(10);
    Press(2, 1);
    for (int i = 0; i < 8; ++i) {
        Press(0);
        Press(2);
    }
    ASSERT_EQ(p.cursor, 9);
    EXPECT_EQ(p.topRow, 4);
    // Held: the 24th frame repeats, the cursor stays on the last room.
    Press(2, 30);
    EXPECT_EQ(p.cursor, 9);
    EXPECT_EQ(p.topRow, 4);
    EXPECT_EQ(p.state, CPlayerMatchSearchResultProcess::kBrowsing);
    Press(0);
    Press(2);
    EXPECT_EQ(p.cursor, 0);
    EXPECT_EQ(p.topRow, 0);
    EXPECT_EQ(p.state, CPlayerMatchSearchResultProcess::kWrapToTop);
    const std::vector<PlayerMatchEvent> posted = Posted();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back().kind, 0);
    EXPECT_EQ(posted.back().value, 0) << "the cursor goes to the controller";
    // Up on room 0 wraps to the bottom.
    p.Update({});
    Press(0);
    Press(8);
    EXPECT_EQ(p.cursor, 9);
    EXPECT_EQ(p.state, CPlayerMatchSearchResultProcess::kWrapToBottom);
}

TEST_F(PlayerMatchSearchResults, FourRoomsNeverScrollOrAnimateAWrap)
{
    Browse(4);
    for (int i = 0; i < 4; ++i) {
        Press(0);
        Press(2);
        EXPECT_EQ(p.topRow, 0);
        EXPECT_EQ(p.state, CPlayerMatchSearchResultProcess::kBrowsing);
    }
    EXPECT_EQ(p.cursor, 0) << "the fourth press wrapped";
}

TEST_F(PlayerMatchSearchResults, ConfirmJoinsOnlyAnAvailableRoomAndAFailedJoinKeepsTheCursor)
{
    std::vector<CPlayerMatchSearchResultEntry> rooms = NumberedRooms(3);
    rooms[1].unavailable[CPlayerMatchSearchResultEntry::kFull] = 1;
    GetSearchResultTable().CopyFromList(rooms.data(), 3);
    p.Start(nullptr);
    for (int i = 0; i < 8; ++i) p.Update({});
    Posted();
    Press(2);
    Posted();
    p.Update({0, true, false, false});
    EXPECT_EQ(p.state, CPlayerMatchSearchResultProcess::kBrowsing) << "a full room ignores confirm";
    EXPECT_TRUE(Posted().empty());
    Press(0);
    Press(2);
    Posted();
    p.Update({0, true, false, false});
    EXPECT_EQ(p.state, CPlayerMatchSearchResultProcess::kJoinWait);
    std::vector<PlayerMatchEvent> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].kind, 1);
    EXPECT_EQ(posted[0].value, 2);
    // The join failed: browsing again on the same room.
    GetSearchResultSwitch().PostEvent(Switch::kSearchReads, 3, 0);
    p.Update({});
    EXPECT_EQ(p.state, CPlayerMatchSearchResultProcess::kBrowsing);
    EXPECT_EQ(p.cursor, 2);
    // The join goes ahead: the list closes and tells the controller.
    p.Update({0, true, false, false});
    Posted();
    GetSearchResultSwitch().PostEvent(Switch::kSearchReads, 2, 0);
    for (int i = 0; i < 3; ++i) p.Update({});
    EXPECT_EQ(p.state, CPlayerMatchSearchResultProcess::kFinished);
    EXPECT_EQ(p.result, CPlayerMatchSearchResultProcess::kResultJoined);
    posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].kind, 2);
}

TEST_F(PlayerMatchSearchResults, TheStartButtonOnlyAsksForANewSearch)
{
    Browse(3);
    p.Update({0, false, false, true});
    const std::vector<PlayerMatchEvent> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].kind, 4);
    EXPECT_EQ(p.state, CPlayerMatchSearchResultProcess::kBrowsing);
    // The new rooms come through "search started", then "results ready".
    GetSearchResultSwitch().PostEvent(Switch::kSearchReads, 0, 0);
    p.Update({});
    EXPECT_EQ(p.state, CPlayerMatchSearchResultProcess::kNewSearch);
    GetSearchResultSwitch().PostEvent(Switch::kSearchReads, 1, 0);
    p.Update({});
    EXPECT_EQ(p.state, CPlayerMatchSearchResultProcess::kWaiting);
    // Cancel goes back.
    p.Update({0, false, true, false});
    for (int i = 0; i < 3; ++i) p.Update({});
    EXPECT_EQ(p.result, CPlayerMatchSearchResultProcess::kResultBack);
}

TEST_F(PlayerMatchSearchResults, TheInformationPanelFollowsTheCursorAndLeavesWithTheList)
{
    Browse(3);
    for (int i = 0; i < 10 && p.infoPanel.state != CNetworkRoomInfoPanel::kOpen; ++i) p.Update({});
    EXPECT_EQ(p.infoPanel.state, CNetworkRoomInfoPanel::kOpen) << "it slid in with the rows";
    EXPECT_TRUE(p.chosenRoom.IsComplete());
    EXPECT_EQ(p.chosenRoom.name, "ROOM 0");
    p.Update({2, false, false, false});
    EXPECT_EQ(p.chosenRoom.name, "ROOM 1");
    p.Update({0, false, true, false});
    for (int i = 0; i < 3; ++i) p.Update({});
    EXPECT_EQ(p.result, CPlayerMatchSearchResultProcess::kResultBack);
    EXPECT_EQ(p.infoPanel.state, CNetworkRoomInfoPanel::kSlidingOut) << "the list's close makes it leave";
}

TEST_F(PlayerMatchSearchResults, TheRowsSlideInFromTheLeftEdgeInSevenFrames)
{
    const std::vector<CPlayerMatchSearchResultEntry> rooms = NumberedRooms(2);
    GetSearchResultTable().CopyFromList(rooms.data(), 2);
    p.Start(nullptr);
    for (int i = 0; i < 4 && p.state != CPlayerMatchSearchResultProcess::kSliding; ++i) p.Update({});
    ASSERT_EQ(p.state, CPlayerMatchSearchResultProcess::kSliding);
    EXPECT_EQ(int32_t(p.rowSlide.position), -1280);
    std::vector<int32_t> xs;
    for (int i = 0; i < 9; ++i) {
        p.Update({});
        xs.push_back(int32_t(p.rowSlide.position));
    }
    EXPECT_LT(xs[5], 0);
    EXPECT_EQ(xs[6], 0) << "arrived on the seventh frame";
    EXPECT_EQ(xs[8], 0);
}

// Found rooms given by the test: graded at once.
class TestFoundRooms final : public CPlayerMatchFoundRooms {
public:
    void Start() override { ++starts; }
    void Update() override {}
    bool HasEnded() override { return ended; }
    int32_t DisplayOrder(std::array<int32_t, CPlayerMatchSearchResultTable::kRooms>& order) override
    {
        const int32_t n = std::min<int32_t>(int32_t(shown.size()), CPlayerMatchSearchResultTable::kRooms);
        for (int32_t i = 0; i < n; ++i) order[size_t(i)] = shown[size_t(i)];
        return n;
    }
    int32_t FoundCount() override { return found; }
    bool ReadRoom(int32_t index, CPlayerMatchSearchResultEntry& out) override
    {
        out.roomName = "ROOM " + std::to_string(index);
        return true;
    }

    void SetRowStatus(int32_t, int32_t) override {}

    std::vector<int32_t> shown;
    int32_t found = 0, starts = 0;
    bool ended = false;
};

class PlayerMatchRoomList : public ::testing::Test {
protected:
    void SetUp() override { GetSearchResultSwitch().ClearQueues(); }
    void ControllerEvent(int32_t kind, int32_t value)
    {
        GetSearchResultSwitch().PostEvent(Switch::kToController, kind, value);
    }

    TestFoundRooms rooms;
    CNetworkPlayerMatchRoomList list;
};

TEST_F(PlayerMatchRoomList, FoundRoomsBecomeRowsAndTheLastEventOfAFrameDecides)
{
    // Shown in their display order; the list stops at an index outside the found rooms.
    rooms.found = 40;
    for (int32_t i = 0; i < 33; ++i) rooms.shown.push_back(39 - i);
    list.Start(rooms, true);
    EXPECT_EQ(GetSearchResultTable().listVisualValue, 2);
    ASSERT_EQ(list.state, CNetworkPlayerMatchRoomList::kListing);
    list.Update(false);
    EXPECT_EQ(list.rowCount, 32);
    EXPECT_EQ(GetSearchResultTable().GetCount(), 32);
    EXPECT_EQ(GetSearchResultTable().entries[0].roomName, "ROOM 39");
    // A cursor event, then a choice in the same frame: the choice wins on its row.
    ControllerEvent(0, 3);
    ControllerEvent(1, 5);
    list.Update(false);
    EXPECT_EQ(list.state, CNetworkPlayerMatchRoomList::kFinished);
    EXPECT_EQ(list.result, CNetworkPlayerMatchRoomList::kResultChosen);
    EXPECT_EQ(list.chosenRoom, 34);

    rooms.shown = {2, 50, 1};
    rooms.found = 3;
    list.Start(rooms, false);
    list.Update(false);
    EXPECT_EQ(list.rowCount, 1) << "the rows stop at the first index outside the found rooms";
    ControllerEvent(4, 0);
    list.Update(false);
    EXPECT_EQ(list.result, CNetworkPlayerMatchRoomList::kResultSearchAgain);

    list.Start(rooms, false);
    list.Update(false);
    ControllerEvent(1, 1);
    list.Update(false);
    EXPECT_NE(list.state, CNetworkPlayerMatchRoomList::kFinished) << "a row not listed is not chosen";
}

TEST_F(PlayerMatchRoomList, ASearchThatEndedEmptyShowsItsMessageAndGoesBack)
{
    rooms.ended = true;
    list.Start(rooms, false);
    EXPECT_EQ(list.state, CNetworkPlayerMatchRoomList::kEndedEarly);
    EXPECT_EQ(list.cursor, -1);
    list.Update(true);
    EXPECT_EQ(list.result, CNetworkPlayerMatchRoomList::kResultSearchAgain) << "the start button searches again";
}

}  // namespace
