/*
 * Checks the room search results from the mailbox up to the drawn glyphs. The results process
 * takes its rooms from a shared table and posts the player's actions as numbered events, the room
 * list fills that table and answers those events, and the mailbox between them passes or drops an
 * event by its state. The second half covers the information panel, its paging of rules and the
 * room rows, drawn into a sink of glyph quads whose positions are compared. Mailbox, table, texts
 * and text state are global, so the fixtures clear the ones they use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "code/scene/networkmenucs/netroominfopanel.h"
#include "code/scene/networkmenucs/netroomlistrow.h"
#include "code/scene/networkmenucs/playermatch/playermatchroomlist.h"
#include "code/scene/networkmenucs/playermatch/playermatchsearchrecords.h"
#include "code/scene/networkmenucs/playermatch/playermatchsearchresults.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/screenwidget_testfixture.h"

namespace {

using Switch = CPlayerMatchSearchResultSwitch;

// Reads the queue until it is empty, so the events are gone afterwards and a second call returns
// nothing.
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
    // The starting state lets 0 and 1 through but not 2. The 1 moves the mailbox to state 2, yet
    // the last 2 is dropped as well, because the state that counts is the one read when the pump
    // began.
    for (int32_t kind : {2, 0, 1, 2}) mailbox.PostEvent(Switch::kToController, kind, 7);
    mailbox.PumpToController();
    EXPECT_EQ(mailbox.state, 2) << "kind 1 holds the mailbox on the chosen room";
    // Dropped events leave the queue too. They are not kept for a later state that would accept
    // them.
    EXPECT_EQ(mailbox.QueueSize(Switch::kToController), 0u);
    EXPECT_EQ(SearchKinds(mailbox, Switch::kControllerReads), (std::vector<int32_t>{0, 1})) << "both 2s dropped";

    // The state read at the start of the call still holds for the 2 after the 3.
    for (int32_t kind : {3, 2}) mailbox.PostEvent(Switch::kToSearch, kind, 0);
    mailbox.PumpToSearch();
    EXPECT_EQ(SearchKinds(mailbox, Switch::kSearchReads), (std::vector<int32_t>{3, 2}));
    // The mailbox was in state 2 before this pump and is back in state 1 after it.
    EXPECT_EQ(mailbox.state, 1);
}

// Slot and name both carry the index, so a test can tell from either which room ended up in a row.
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
        // The mailbox and the table outlive a test, so events or rooms left by one would otherwise
        // show up in the next.
        GetSearchResultSwitch().ClearQueuesAndStart();
        GetSearchResultTable().Reset();
    }
    // The process browsing `n` rooms, the opening events taken.
    void Browse(int32_t n)
    {
        const std::vector<CPlayerMatchSearchResultEntry> rooms = NumberedRooms(n);
        // The table is filled before `Start`, so the process finds the rooms there when it begins
        // to read them.
        GetSearchResultTable().CopyFromList(rooms.data(), n);
        p.Start(nullptr);
        for (int i = 0; i < 8 && p.state != CPlayerMatchSearchResultProcess::kBrowsing; ++i) p.Update({});
        ASSERT_EQ(p.state, CPlayerMatchSearchResultProcess::kBrowsing);
        // The result is thrown away on purpose: this empties the queue, and tests that count
        // events start from none.
        Posted();
    }
    // Holds the direction and does not release it: 2 is down, 8 is up, 0 is nothing. Two calls
    // with the same direction count as one long hold, so a test that wants separate presses puts
    // `Press(0)` between them.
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
    // The table itself cuts the copy at 32, so the process below never sees more than that.
    EXPECT_EQ(GetSearchResultTable().GetCount(), 32);
    Browse(32);
    EXPECT_EQ(p.count, 32);
    EXPECT_EQ(p.rooms[31].roomName, "ROOM 31");
}

TEST_F(PlayerMatchSearchResults, DownOnTheLastRoomWrapsOnAFirstPressAndStaysWhileHeld)
{
    Browse(10);
    Press(2, 1);
    // One press above and eight here, each after a release, move the cursor from room 0 to room 9,
    // the last of ten.
    for (int i = 0; i < 8; ++i) {
        Press(0);
        Press(2);
    }
    ASSERT_EQ(p.cursor, 9);
    EXPECT_EQ(p.topRow, 4);
    // Held: the 24th frame repeats, the cursor stays on the last room.
    Press(2, 30);
    // The direction was still down from the loop, so these 30 frames are a hold. A repeat that
    // falls on the last room must not wrap, or a player scrolling down would be thrown back to the
    // top.
    EXPECT_EQ(p.cursor, 9);
    EXPECT_EQ(p.topRow, 4);
    EXPECT_EQ(p.state, CPlayerMatchSearchResultProcess::kBrowsing);
    // The release makes the next down a first press again, and that one may wrap.
    Press(0);
    Press(2);
    EXPECT_EQ(p.cursor, 0);
    EXPECT_EQ(p.topRow, 0);
    EXPECT_EQ(p.state, CPlayerMatchSearchResultProcess::kWrapToTop);
    const std::vector<PlayerMatchEvent> posted = Posted();
    ASSERT_FALSE(posted.empty());
    // The queue still holds the events of the earlier moves, so the last one is the one to look
    // at: kind 0 carries the cursor's row.
    EXPECT_EQ(posted.back().kind, 0);
    EXPECT_EQ(posted.back().value, 0) << "the cursor goes to the controller";
    // Up on room 0 wraps to the bottom.
    p.Update({});
    // No direction for a frame, so the up that follows counts as a first press.
    Press(0);
    Press(8);
    EXPECT_EQ(p.cursor, 9);
    EXPECT_EQ(p.state, CPlayerMatchSearchResultProcess::kWrapToBottom);
}

TEST_F(PlayerMatchSearchResults, FourRoomsNeverScrollOrAnimateAWrap)
{
    Browse(4);
    // The cursor goes 1, 2, 3 and back to 0. With so few rooms the top row never moves, so the
    // wrap needs no animation and the state stays on browsing throughout.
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
    // Room 1 is full and rooms 0 and 2 are free, so the walk down meets a refused room before an
    // accepted one.
    rooms[1].unavailable[CPlayerMatchSearchResultEntry::kFull] = 1;
    GetSearchResultTable().CopyFromList(rooms.data(), 3);
    p.Start(nullptr);
    for (int i = 0; i < 8; ++i) p.Update({});
    Posted();
    Press(2);
    // Takes out the cursor event of the move, so the empty check below speaks for the confirm
    // alone.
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
    // Kind 1 asks to join and its value is the cursor's row. The process now waits for an answer
    // and does not close by itself.
    EXPECT_EQ(posted[0].kind, 1);
    EXPECT_EQ(posted[0].value, 2);
    // The join failed: browsing again on the same room.
    GetSearchResultSwitch().PostEvent(Switch::kSearchReads, 3, 0);
    // The answer was put directly into the queue the process reads, without going through the
    // pump. Kind 3 means the join failed.
    p.Update({});
    EXPECT_EQ(p.state, CPlayerMatchSearchResultProcess::kBrowsing);
    EXPECT_EQ(p.cursor, 2);
    // The join goes ahead: the list closes and tells the controller.
    p.Update({0, true, false, false});
    // Removes the second join request, so the one event counted at the end is the close.
    Posted();
    GetSearchResultSwitch().PostEvent(Switch::kSearchReads, 2, 0);
    // The list needs a few frames to close, and it reports that it joined after that, not when the
    // answer arrives.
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
    // The fourth field is the start button, after direction, confirm and cancel.
    p.Update({0, false, false, true});
    const std::vector<PlayerMatchEvent> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].kind, 4);
    // Asking changes nothing yet: the list can still be browsed until the mailbox says that a
    // search has started.
    EXPECT_EQ(p.state, CPlayerMatchSearchResultProcess::kBrowsing);
    // The new rooms come through "search started", then "results ready".
    GetSearchResultSwitch().PostEvent(Switch::kSearchReads, 0, 0);
    p.Update({});
    // Kind 0 is "search started" and kind 1 "results ready". The process follows them one state at
    // a time, so the order in which they are posted matters.
    EXPECT_EQ(p.state, CPlayerMatchSearchResultProcess::kNewSearch);
    GetSearchResultSwitch().PostEvent(Switch::kSearchReads, 1, 0);
    p.Update({});
    EXPECT_EQ(p.state, CPlayerMatchSearchResultProcess::kWaiting);
    // Cancel goes back.
    p.Update({0, false, true, false});
    // Cancel works in the waiting state as well, and again the result comes after the closing
    // frames.
    for (int i = 0; i < 3; ++i) p.Update({});
    EXPECT_EQ(p.result, CPlayerMatchSearchResultProcess::kResultBack);
}

TEST_F(PlayerMatchSearchResults, TheInformationPanelFollowsTheCursorAndLeavesWithTheList)
{
    Browse(3);
    // The panel opens on its own requests from the process, so the test just gives it up to ten
    // frames.
    for (int i = 0; i < 10 && p.infoPanel.state != CNetworkRoomInfoPanel::kOpen; ++i) p.Update({});
    EXPECT_EQ(p.infoPanel.state, CNetworkRoomInfoPanel::kOpen) << "it slid in with the rows";
    EXPECT_TRUE(p.chosenRoom.IsComplete());
    EXPECT_EQ(p.chosenRoom.name, "ROOM 0");
    p.Update({2, false, false, false});
    // The chosen room changes in the same update as the cursor, so the panel does not lag a frame
    // behind the list.
    EXPECT_EQ(p.chosenRoom.name, "ROOM 1");
    p.Update({0, false, true, false});
    for (int i = 0; i < 3; ++i) p.Update({});
    EXPECT_EQ(p.result, CPlayerMatchSearchResultProcess::kResultBack);
    // The process has already finished while the panel is still sliding: its leaving is started by
    // the close but not waited for.
    EXPECT_EQ(p.infoPanel.state, CNetworkRoomInfoPanel::kSlidingOut) << "the list's close makes it leave";
}

TEST_F(PlayerMatchSearchResults, TheRowsSlideInFromTheLeftEdgeInSevenFrames)
{
    const std::vector<CPlayerMatchSearchResultEntry> rooms = NumberedRooms(2);
    GetSearchResultTable().CopyFromList(rooms.data(), 2);
    p.Start(nullptr);
    for (int i = 0; i < 4 && p.state != CPlayerMatchSearchResultProcess::kSliding; ++i) p.Update({});
    ASSERT_EQ(p.state, CPlayerMatchSearchResultProcess::kSliding);
    // One full screen width to the left, so the rows start completely out of view.
    EXPECT_EQ(int32_t(p.rowSlide.position), -1280);
    // The member-count caption slides in beside them until its centre stands on x 335.
    const int32_t captionWidth = CPlayerMatchSearchResultProcess::MeasureCaption();
    // Positions are left edges. Minus half the width puts the caption's centre on x 0, and 335
    // minus half the width is where it comes to rest.
    EXPECT_EQ(p.captionMover.position, -captionWidth / 2);
    std::vector<int32_t> xs, barAlphas, captionAlphas;
    for (int i = 0; i < 9; ++i) {
        p.Update({});
        xs.push_back(int32_t(p.rowSlide.position));
        barAlphas.push_back(p.scrollBarMover.alpha);
        captionAlphas.push_back(p.captionMover.alpha);
    }
    EXPECT_EQ(p.captionMover.position, 335 - captionWidth / 2);
    // Index 3 is the fourth update: the caption is opaque by then although it may still be moving.
    EXPECT_EQ(captionAlphas[3], 255);
    // The sixth update is still short of the edge and the seventh lands on it. The ninth is
    // checked as well, so the rows are seen to stay there.
    EXPECT_LT(xs[5], 0);
    EXPECT_EQ(xs[6], 0) << "arrived on the seventh frame";
    EXPECT_EQ(xs[8], 0);
    EXPECT_LT(barAlphas[2], 255);
    EXPECT_EQ(barAlphas[3], 255) << "the scroll bar has faded in on the fourth frame";
}

// Found rooms given by the test: graded at once.
class TestFoundRooms final : public CPlayerMatchFoundRooms {
public:
    void Start() override { ++starts; }
    void Update() override {}
    bool HasEnded() override { return ended; }
    // Copies at most as many indices as the array holds. With 33 in `shown` the last one is left
    // out and 32 is returned.
    int32_t DisplayOrder(std::array<int32_t, CPlayerMatchSearchResultTable::kRooms>& order) override
    {
        const int32_t n = std::min<int32_t>(int32_t(shown.size()), CPlayerMatchSearchResultTable::kRooms);
        for (int32_t i = 0; i < n; ++i) order[size_t(i)] = shown[size_t(i)];
        return n;
    }
    int32_t FoundCount() override { return found; }
    // Succeeds for any index, even one that was never found, so it is up to the list to stop at a
    // bad index.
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
    // Posts on the queue the results process writes to, so the list is driven as if a player were
    // at the results.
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
    // The indices run from 39 down to 7, so a row and the room it shows never carry the same
    // number.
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
    // Row 5 shows room 39 - 5 = 34. The list reports the room's index among the found rooms, not
    // the row.
    EXPECT_EQ(list.chosenRoom, 34);

    // Three rooms were found, so index 50 is out of range. Room 1 behind it is valid but gets no
    // row either, because the list stops there and does not skip.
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
    // One row is listed, so row 1 lies just past the end.
    ControllerEvent(1, 1);
    list.Update(false);
    EXPECT_NE(list.state, CNetworkPlayerMatchRoomList::kFinished) << "a row not listed is not chosen";
}

TEST_F(PlayerMatchRoomList, ASearchThatEndedEmptyShowsItsMessageAndGoesBack)
{
    // Ended with nothing found and nothing to show, which `Start` notices at once without a frame
    // of listing.
    rooms.ended = true;
    list.Start(rooms, false);
    EXPECT_EQ(list.state, CNetworkPlayerMatchRoomList::kEndedEarly);
    // No row exists, so the cursor points at none.
    EXPECT_EQ(list.cursor, -1);
    list.Update(true);
    EXPECT_EQ(list.result, CNetworkPlayerMatchRoomList::kResultSearchAgain) << "the start button searches again";
}

// ---- the room information panel ----


using Panel = CNetworkRoomInfoPanel;

// `PageRows` fills a fixed array and returns how many entries count. The rest is cut off here so
// that pages can be compared as plain lists.
std::vector<int32_t> RowsOfPage(const CPlayerMatchRoomInfo& info, int32_t page)
{
    std::array<int32_t, Panel::kRows> rows{};
    const int32_t count = Panel::PageRows(info, page, rows);
    return {rows.begin(), rows.begin() + count};
}

// Every listed rule off its default (rules 0 and 10 are never listed and stay).
CPlayerMatchRoomInfo AllRulesChanged()
{
    CPlayerMatchRoomInfo info;
    const int32_t rules[CPlayerMatchRoomInfo::kRules] = {0, 1, 1, 3, 3, 1, 2, 1, 0, 1, 0, 2, 3};
    info.SetRules(rules);
    return info;
}

TEST(NetworkRoomInfoPanel, OnlyRulesOffTheirDefaultsAreListedSixToAPage)
{
    const CPlayerMatchRoomInfo defaults;
    // The note is listed even when no rule is off its default, so there is no empty page to
    // handle.
    EXPECT_EQ(Panel::CountShownRoomRules(defaults), 1) << "only the note";
    EXPECT_EQ(Panel::CountRoomRulePages(defaults), 1);
    EXPECT_EQ(RowsOfPage(defaults, 0), std::vector<int32_t>{Panel::kNoteRow});
    EXPECT_FALSE(Panel::AreAllRoomRulesChanged(defaults));

    const CPlayerMatchRoomInfo changed = AllRulesChanged();
    // Thirteen rules less the two that are never listed make 11 rows, and the note is the twelfth.
    // At six to a page that is exactly two full pages.
    EXPECT_EQ(Panel::CountShownRoomRules(changed), 12);
    EXPECT_EQ(Panel::CountRoomRulePages(changed), 2);
    EXPECT_TRUE(Panel::AreAllRoomRulesChanged(changed));
    EXPECT_EQ(RowsOfPage(changed, 0), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(RowsOfPage(changed, 1), (std::vector<int32_t>{6, 7, 8, 9, 10, 11}));

    // Each row against its own default; rules 0 and 10 change nothing; rows 9 and 10 show rules
    // 12 and 11.
    struct Case {
        int32_t rule, value, row;
        bool shown;
    };
    // Each case changes a single rule and asks for its row. Up to rule 9 the row is the rule minus
    // 1, as rule 6 on row 5. The defaults differ: 4 for rule 6, 2 for rule 8 and 1 for rule 11, so
    // a comparison with 0 would get these wrong.
    const Case cases[] = {{6, 4, 5, false}, {6, 0, 5, true}, {8, 2, 7, false}, {8, 0, 7, true},
                          {12, 3, 9, true}, {11, 2, 10, true}, {11, 1, 10, false}, {1, 2, 0, true}};
    for (const Case& c : cases) {
        CPlayerMatchRoomInfo info;
        info.rules[size_t(c.rule)] = c.value;
        EXPECT_EQ(Panel::IsRoomRuleShown(info, c.row), c.shown) << "rule " << c.rule << " = " << c.value;
    }
    CPlayerMatchRoomInfo unlisted;
    unlisted.rules[0] = 5;
    unlisted.rules[10] = 5;
    EXPECT_EQ(Panel::CountShownRoomRules(unlisted), 1);
}

TEST(NetworkRoomInfoPanel, SlidesInFromTheRightEdgeInSevenFramesAndALeaveEndsIt)
{
    CPlayerMatchRoomInfo info;
    Panel panel;
    // False stands for not running, and it is the answer before opening as well as after leaving.
    EXPECT_FALSE(panel.Update(info)) << "not opened";
    panel.Open();
    // `Open` just readies the panel out of view. It takes a request and then an update to set it
    // moving.
    EXPECT_EQ(panel.state, Panel::kIdle);
    panel.RequestOpen();
    ASSERT_TRUE(panel.Update(info));
    EXPECT_EQ(panel.state, Panel::kSlidingIn);
    // The update that takes the request does not move the panel yet: it still stands at the right
    // edge, so the seven frames are counted from the next one.
    EXPECT_EQ(panel.X(), 1280);
    std::vector<int32_t> xs;
    while (panel.state == Panel::kSlidingIn && xs.size() < 20) {
        panel.Update(info);
        xs.push_back(panel.X());
    }
    ASSERT_EQ(xs.size(), 7u) << "seven frames";
    EXPECT_EQ(xs.back(), 0);
    for (size_t i = 1; i < xs.size(); ++i) EXPECT_LT(xs[i], xs[i - 1]);
    EXPECT_EQ(panel.state, Panel::kOpen);
    // The request is used up by the opening, so a later close is not undone by it.
    EXPECT_FALSE(panel.openRequest);

    // A close slides it out and back to idle; it can open again.
    panel.RequestClose();
    // A close ends in idle with the panel back at x 1280, from where a new request works again. A
    // leave ends in kFinished instead, and `Update` then returns false.
    for (int i = 0; i < 20 && panel.state != Panel::kIdle; ++i) panel.Update(info);
    EXPECT_EQ(panel.state, Panel::kIdle);
    EXPECT_FALSE(panel.visible);
    EXPECT_EQ(panel.X(), 1280);
    panel.RequestOpen();
    for (int i = 0; i < 20 && panel.state != Panel::kOpen; ++i) panel.Update(info);
    ASSERT_EQ(panel.state, Panel::kOpen);

    // A leave hides it for good.
    panel.RequestLeave();
    bool running = true;
    for (int i = 0; i < 20 && running; ++i) running = panel.Update(info);
    EXPECT_FALSE(running);
    EXPECT_EQ(panel.state, Panel::kFinished);
    EXPECT_TRUE(panel.finished);
    EXPECT_FALSE(panel.visible);
}

TEST(PlayerMatchRoomInfo, IsCompleteWithAllFivePartsAndCutsTheName)
{
    CPlayerMatchSearchResultEntry room;
    // Longer than the panel's limit: 300 characters are cut to 255.
    room.roomName = std::string(300, 'r');
    room.ownerName = "OWNER";
    room.members = 3;
    room.memberLimit = 8;
    room.rules[6] = 1;
    room.ownerCharacter = 2;
    room.ownerLook.colourSlot = 5;
    CPlayerMatchRoomInfo info;
    // Four of the five parts are set one by one, so the rules are what is missing at the first
    // check. `FillFrom` then supplies the five together.
    info.SetName("x");
    info.SetKind(0);
    info.SetCounts({});
    info.SetOwner("", -1, -1);
    EXPECT_FALSE(info.IsComplete()) << "no rules yet";
    info.FillFrom(room, 0);
    EXPECT_TRUE(info.IsComplete());
    EXPECT_EQ(info.name.size(), 255u);
    EXPECT_TRUE(info.ownerValid);
    EXPECT_EQ(info.counts[0], 3);
    EXPECT_EQ(info.rules[6], 1);
    EXPECT_EQ(info.ownerCharacter, 2) << "the owner's avatar";
    EXPECT_EQ(info.ownerLook.colourSlot, 5);
}

// The panel drawn with the fixed-advance test font over hand-written texts ("r<row>c<cell>").
class NetworkRoomInfoPanelDraw : public ScreenWidgetTest {
protected:
    // Builds a table whose cells spell their own place, so a wrong row or cell would be visible in
    // the text that is drawn.
    static std::string NamedCells(int rows, int cells)
    {
        std::string csv;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cells; ++c) csv += (c ? "," : "") + ("r" + std::to_string(r) + "c" + std::to_string(c));
            csv += "\r\n";
        }
        return csv;
    }
    void SetUp() override
    {
        // The base class comes first, and the files have to be in place before `Load` reads them.
        ScreenWidgetTest::SetUp();
        folder.Write("grpdat/Network/csv/player_match_room_list_setting.csv", NamedCells(11, 16));
        folder.Write("grpdat/Network/csv/player_match.csv", NamedCells(65, 1));
        GetNetworkMenuResourceData().texts.Load();
    }
    void TearDown() override
    {
        // Undone in reverse: the texts go while the base fixture is still up, and the text state
        // is put back to its defaults for the next test.
        GetNetworkMenuResourceData().texts.ReleaseAll(false);
        GetNetworkMenuTextState() = NetworkMenuTextState();
        ScreenWidgetTest::TearDown();
    }
    void OpenFully(Panel& panel, const CPlayerMatchRoomInfo& info)
    {
        panel.Open();
        panel.RequestOpen();
        for (int i = 0; i < 20 && panel.state != Panel::kOpen; ++i) panel.Update(info);
        ASSERT_EQ(panel.state, Panel::kOpen);
    }
    std::set<int> GlyphXs() const
    {
        std::set<int> xs;
        for (const BMGlyphQuad& q : sink.quads) xs.insert(q.x);
        return xs;
    }
};

TEST_F(NetworkRoomInfoPanelDraw, RuleRowsStepRightByTwoAndALeftPanelDrawsNothing)
{
    CPlayerMatchRoomInfo info = AllRulesChanged();
    info.SetName("NM");
    Panel panel;
    OpenFully(panel, info);
    panel.Draw(info);
    EXPECT_TRUE(GlyphXs().count(912)) << "the room name";
    // The rule lines, top to bottom, by their first glyph: labels at 928, 928, 930 ... and values 30
    // to their right; the seventh row is on the next page.
    std::map<int, int> lineStarts;
    for (const BMGlyphQuad& q : sink.quads) {
        // Keeps the rule lines and leaves out what is drawn above and below them, such as the room
        // name.
        if (q.y < 240 || q.y > 600) continue;
        const auto found = lineStarts.find(q.y);
        // A line is known by its y, and the smallest x on it is its first glyph, whatever order
        // the glyphs were drawn in.
        lineStarts[q.y] = found == lineStarts.end() ? q.x : std::min(found->second, q.x);
    }
    std::vector<int> starts;
    for (const auto& [y, x] : lineStarts) starts.push_back(x);
    // Label and value take turns. The values move by two from the start, 958 + 2 * row, up to 968
    // on row 5, while the second label still stands at 928 and the step shows from the third on.
    EXPECT_EQ(starts, (std::vector<int>{928, 958, 928, 960, 930, 962, 932, 964, 934, 966, 936, 968}));
    std::vector<int> ys;
    for (const auto& [y, x] : lineStarts) ys.push_back(y);
    ASSERT_GE(ys.size(), 3u);
    EXPECT_EQ(ys[1] - ys[0], 24) << "the value a line below its label";
    // 24 and 36 together put the rule rows 60 pixels apart.
    EXPECT_EQ(ys[2] - ys[1], 36) << "the next label";

    panel.RequestLeave();
    // Runs until the panel reports that it has finished, so the draw below meets a panel that has
    // left and not one still sliding.
    while (panel.Update(info)) {
    }
    sink.quads.clear();
    panel.Draw(info);
    EXPECT_TRUE(sink.quads.empty());
}

// ---- the room list rows ----


class NetworkRoomListRowDraw : public ScreenWidgetTest {
protected:
    void TearDown() override
    {
        GetNetworkMenuTextState() = NetworkMenuTextState();
        ScreenWidgetTest::TearDown();
    }
    // The lowest glyph y and the glyph count of one row drawn alone.
    std::pair<int, size_t> DrawAlone(int32_t rowIndex, const CNetworkRoomListRowData& data)
    {
        sink.quads.clear();
        CNetworkRoomListRow row;
        row.Draw(375, 0, 142, rowIndex, data);
        // Starts above any y on the screen so that the first glyph replaces it. If nothing was
        // drawn it comes back unchanged, which is why the caller checks the glyph count first.
        int top = 1 << 30;
        for (const BMGlyphQuad& q : sink.quads) top = std::min(top, q.y);
        return {top, sink.quads.size()};
    }
};

TEST(NetworkRoomListRow, TheMemberCountReadsMembersOverLimit)
{
    EXPECT_EQ(CNetworkRoomListRow::MemberText(3, 8), "3/8");
    EXPECT_EQ(CNetworkRoomListRow::MemberText(1, 8), "1/8");
}

TEST_F(NetworkRoomListRowDraw, ALaterRowStandsAHundredPixelsLowerPerIndex)
{
    CNetworkRoomListRowData data;
    data.roomName = "ROOM";
    data.ownerName = "OWNER";
    data.ownerValid = true;
    data.members = 3;
    data.memberLimit = 8;
    const auto first = DrawAlone(0, data);
    const auto third = DrawAlone(2, data);
    ASSERT_GT(first.second, 0u);
    EXPECT_EQ(third.second, first.second);
    // Two indices further at 100 pixels each. The equal glyph count above makes sure that the same
    // texts are compared.
    EXPECT_EQ(third.first - first.first, 200);
    // The owner's avatar is set up with the row's character and look.
    CNetworkRoomListRow row;
    data.avatarCharacter = 3;
    data.avatarLook.colourSlot = 7;
    row.Draw(375, 0, 142, 0, data);
    EXPECT_EQ(row.avatar.character, 3);
    EXPECT_EQ(row.avatar.look.colourSlot, 7);
    // The owner's name is drawn only for a known owner; a room without a name shows the owner's.
    data.ownerValid = false;
    // The room has a name of its own here, so the missing glyphs are the owner's name.
    EXPECT_LT(DrawAlone(0, data).second, first.second);
}

// The line's quality follows the two status icons (which end 32 pixels on) as the round trip
// alone, so it ends before the owner's rank icon 100 pixels on and the name after it.
TEST_F(NetworkRoomListRowDraw, TheRoundTripFollowsTheIconsAndStopsShortOfTheRank)
{
    // Static so that the lambda can write to it without capturing anything. It would keep its
    // entries if the test ran again in the same process, hence the clear.
    static std::map<std::string, DrawnTextPlace> drawn;
    drawn.clear();
    SetDrawnTextPlaceWatcher([](const char* text, const DrawnTextPlace& place) { drawn[text] = place; });
    CNetworkRoomListRowData data;
    data.ownerName = "OWNER";
    data.ownerValid = true;
    data.connection = 120000;
    CNetworkRoomListRow row;
    row.Draw(375, 0, 142, 0, data);
    // Taken out before the checks, so a failure that ends the test early does not leave the
    // watcher in place for later ones.
    SetDrawnTextPlaceWatcher(nullptr);
    // The connection value of 120000 is shown divided by 1000, as 120ms, and the map finds it by
    // that exact text.
    const auto ping = drawn.find("120ms");
    ASSERT_NE(ping, drawn.end()) << "the round trip alone";
    // The icons end at 382 + 32 = 414 and the rank icon begins at 382 + 100 = 482, so the text has
    // 68 pixels to fit into.
    EXPECT_GE(ping->second.left, 382 + 32);
    EXPECT_LE(ping->second.right, 482);
}

// The people mark before the member count: the 32 x 32 cell at (160, 96) of the online icon sheet,
// at the row's x + 780 and 110 below the row's top; none while the sheet is not loaded.
TEST_F(NetworkRoomListRowDraw, ThePeopleMarkStandsBeforeTheMemberCount)
{
    CNetworkMenuResourceData& resources = GetNetworkMenuResourceData();
    // Counts the quads that match in sheet, place, size and source cell. With the row's x at 20
    // and row index 2, the mark is expected at x 800 and y 310.
    const auto count = [&](D3DTEX_ST* sheet) {
        int n = 0;
        for (const BMGlyphQuad& q : sink.quads)
            n += q.texture == sheet && q.x == 20 + 780 && q.y == 200 + 110 && q.width == 32 && q.height == 32 &&
                 q.srcX == 160 && q.srcY == 96;
        return n;
    };
    CNetworkRoomListRowData data;
    data.members = 3;
    data.memberLimit = 8;
    CNetworkRoomListRow row;
    row.Draw(395, 20, 142, 2, data);
    EXPECT_EQ(count(nullptr), 0);
    // The holder is global, so its own sheet is saved and put back right after the draw, ahead of
    // the check.
    D3DTEX_ST* const saved = resources.textures[CNetworkMenuResourceData::kNewIcons0];
    resources.textures[CNetworkMenuResourceData::kNewIcons0] = Sheet(99);
    sink.quads.clear();
    row.Draw(395, 20, 142, 2, data);
    resources.textures[CNetworkMenuResourceData::kNewIcons0] = saved;
    // Exactly one: a mark drawn twice on the same spot would look right on screen but fail here.
    EXPECT_EQ(count(Sheet(99)), 1);
}

}  // namespace
