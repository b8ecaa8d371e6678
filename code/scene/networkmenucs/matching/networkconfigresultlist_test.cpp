// The list of found entries driven by a scripted controller on pad 0: its cursor over twelve entries
// with the wrap of a fresh press and the stop of a held one, the repeat's frames, an entry that
// cannot be chosen, and the owner's requests (hold, leave hold with new entries, close after a
// hold, decide, refresh) with the codes and flags the owner reads; the room search driving it.
#include "code/scene/networkmenucs/matching/networkconfigresultlist.h"

#include <vector>

#include <memory>

#include "code/padinput/controllingpad.h"
#include "code/scene/networkmenucs/matching/networkroomsearchprocess.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene/networkmenucs/ranking/menupadtestfixture.h"
#include "network/room/networkroom.h"

namespace {

class ConfigResultListTest : public OnlineMenuControllingPadTest {
protected:

    // `count` entries by their ids (100 + index); `disabled` cannot be chosen.
    void Fill(int32_t count, int32_t disabled = -1)
    {
        found.Reset();
        for (int32_t i = 0; i < count; ++i) {
            CNetworkResultEntry entry;
            entry.values[CNetworkResultEntry::kValueId] = 100 + i;
            entry.values[CNetworkResultEntry::kValueDisabled] = i == disabled ? 1 : 0;
            ASSERT_TRUE(found.Append(entry));
        }
    }
    int32_t Step(uint16_t buttons = 0)
    {
        fake->controllers[0] = host::ControllerState{.buttons = buttons};
        Frame();
        return list.Update();
    }
    // Steps until the list reaches `state`; false after 100 frames.
    bool StepUntil(int32_t state)
    {
        for (int f = 0; f < 100 && list.state != state; ++f) Step();
        return list.state == state;
    }
    // Opened on the entries and refreshed until its rows take input.
    void OpenForInput()
    {
        list.StartWithEntries(&found, nullptr, nullptr);
        ASSERT_TRUE(StepUntil(CNetworkConfigResultList::kShown));
        list.RequestRefresh();
        ASSERT_TRUE(StepUntil(CNetworkConfigResultList::kInput));
        EXPECT_EQ(list.visual.state, ResultPageState::kShown) << "the rows have slid in";
    }
    // A press of one frame and its release.
    int32_t Tap(uint16_t buttons)
    {
        const int32_t action = Step(buttons);
        Step();
        return action;
    }

    CNetworkResultEntryList found;
    CNetworkConfigResultList list;
};

}  // namespace

TEST_F(ConfigResultListTest, TwelveEntriesWrapOnAFreshPressAndStopOnAHeldOne)
{
    Fill(12);
    ASSERT_NO_FATAL_FAILURE(OpenForInput());
    // Up from the first entry wraps to the last, the page showing entries 4-11.
    Tap(host::kPadUp);
    EXPECT_EQ(list.cursor, 11);
    EXPECT_EQ(list.top, 4);
    // Down on the last wraps to the first.
    Tap(host::kPadDown);
    EXPECT_EQ(list.cursor, 0);
    EXPECT_EQ(list.top, 0);
    // Down past the page's last row scrolls it by one.
    for (int i = 0; i < 8; ++i) Tap(host::kPadDown);
    EXPECT_EQ(list.cursor, 8);
    EXPECT_EQ(list.top, 1);
    // Held down from entry 10 stops at entry 11.
    Tap(host::kPadDown);
    Tap(host::kPadDown);
    ASSERT_EQ(list.cursor, 10);
    for (int f = 0; f < 60; ++f) Step(host::kPadDown);
    EXPECT_EQ(list.cursor, 11);
    EXPECT_EQ(list.top, 4);
    Step();
    // Held up from entry 1 stops at the first.
    Tap(host::kPadDown);
    Tap(host::kPadDown);
    ASSERT_EQ(list.cursor, 1);
    for (int f = 0; f < 60; ++f) Step(host::kPadUp);
    EXPECT_EQ(list.cursor, 0);
}

TEST_F(ConfigResultListTest, AHeldDirectionMovesOnItsFirstFrameThenFromThe24thEveryFourth)
{
    Fill(32);
    ASSERT_NO_FATAL_FAILURE(OpenForInput());
    std::vector<int> moves;
    for (int frame = 1; frame <= 36; ++frame) {
        const int32_t before = list.cursor;
        Step(host::kPadDown);
        if (list.cursor != before) moves.push_back(frame);
    }
    EXPECT_EQ(moves, (std::vector<int>{1, 24, 28, 32, 36}));
    // Turning to up counts afresh: it moves at once.
    Step(host::kPadUp);
    EXPECT_EQ(list.cursor, 4);
}

TEST_F(ConfigResultListTest, ConfirmHandsOverTheChosenIdAndTheOwnerTakesTheListBack)
{
    Fill(3, 1);
    ASSERT_NO_FATAL_FAILURE(OpenForInput());
    Tap(host::kPadDown);
    EXPECT_EQ(Tap(host::kPadA), CNetworkConfigResultList::kActionNone) << "entry 1 cannot be chosen";
    EXPECT_EQ(list.state, CNetworkConfigResultList::kInput);
    Tap(host::kPadDown);
    EXPECT_EQ(Tap(host::kPadA), CNetworkConfigResultList::kActionConfirmed);
    EXPECT_EQ(list.selectedId, 102);
    EXPECT_EQ(list.state, CNetworkConfigResultList::kHeld);
    // Held, the list takes no input; letting go shows it again without input.
    EXPECT_EQ(Tap(host::kPadDown), CNetworkConfigResultList::kActionNone);
    EXPECT_EQ(list.cursor, 2);
    list.RequestLeaveHold();
    Step();
    EXPECT_EQ(list.state, CNetworkConfigResultList::kShown);
    // A refresh brings the input back with the cursor on the first entry and no choice.
    list.RequestRefresh();
    ASSERT_TRUE(StepUntil(CNetworkConfigResultList::kInput));
    EXPECT_EQ(list.cursor, 0);
    EXPECT_EQ(list.selectedId, -1);
}

// New entries taken during a hold open the list again on them once the owner lets go of it.
TEST_F(ConfigResultListTest, EntriesTakenDuringAHoldOpenTheListAgain)
{
    Fill(2);
    ASSERT_NO_FATAL_FAILURE(OpenForInput());
    list.RequestHold();
    Step();
    ASSERT_EQ(list.state, CNetworkConfigResultList::kHeld);
    CNetworkResultEntryList next;
    CNetworkResultEntry entry;
    entry.values[CNetworkResultEntry::kValueId] = 7;
    ASSERT_TRUE(next.Append(entry));
    list.TakeEntries(&next);
    EXPECT_EQ(list.RowCount(), 1);
    list.RequestLeaveHold();
    Step();
    EXPECT_EQ(list.state, CNetworkConfigResultList::kOpening);
    EXPECT_EQ(list.visual.state, ResultPageState::kEntered) << "the page opens again";
    ASSERT_TRUE(StepUntil(CNetworkConfigResultList::kShown));
    EXPECT_EQ(list.pendingRefresh, 0);
}

// How the list ends: each way's code handed over as the rows slide out, and the flags the owner
// waits for once the page has gone.
TEST_F(ConfigResultListTest, EachWayOutHandsItsCodeAndEndsOnceThePageHasGone)
{
    enum Way { kCancel, kStart, kDecide, kLeave, kOwnerClose, kCloseAfterHold };
    const struct {
        Way way;
        int32_t code;      // the close code handed over as the rows slide out (0: none)
        int32_t endState;  // where the list stays
        ResultPageState pageState;
    } cases[] = {
        {kCancel, 1, CNetworkConfigResultList::kClosed, ResultPageState::kLeft},
        {kStart, 2, CNetworkConfigResultList::kShown, ResultPageState::kWaiting},
        {kDecide, 5, CNetworkConfigResultList::kShown, ResultPageState::kWaiting},
        {kLeave, 4, CNetworkConfigResultList::kShown, ResultPageState::kWaiting},
        {kOwnerClose, 1, CNetworkConfigResultList::kClosed, ResultPageState::kLeft},
        {kCloseAfterHold, 0, CNetworkConfigResultList::kClosedAfterHold, ResultPageState::kFaded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.way));
        Fill(3);
        ASSERT_NO_FATAL_FAILURE(OpenForInput());
        int32_t first = CNetworkConfigResultList::kActionNone;
        switch (c.way) {
        case kCancel: first = Step(host::kPadB); break;
        case kStart: Step(host::kPadStart); break;
        case kDecide: list.RequestDecide(); break;
        case kLeave: list.leaveRequest = 1; break;
        case kOwnerClose: list.RequestClose(1); break;
        case kCloseAfterHold:
            list.RequestHold();
            list.RequestCloseAfterHold();
            break;
        }
        EXPECT_EQ(first, c.way == kCancel ? CNetworkConfigResultList::kActionCancelled : CNetworkConfigResultList::kActionNone);
        int32_t handed = 0;
        int frames = 0;
        for (; frames < 100 && !(list.state == c.endState && list.visual.state == c.pageState); ++frames) {
            if (Step() == CNetworkConfigResultList::kActionClosed) {
                EXPECT_EQ(handed, 0) << "the code is handed over once";
                handed = list.closeResultCode;
            }
        }
        EXPECT_EQ(list.state, c.endState);
        EXPECT_EQ(list.visual.state, c.pageState);
        EXPECT_GT(frames, 2) << "the rows slide out (or the screen fades) first";
        EXPECT_EQ(handed, c.code);
        const bool closed = c.endState == CNetworkConfigResultList::kClosed;
        EXPECT_EQ(list.finished, closed ? 1 : 0);
        EXPECT_EQ(list.finishedAfterHold, c.way == kCloseAfterHold ? 1 : 0);
        EXPECT_EQ(list.IsAlive(), !closed && c.way != kCloseAfterHold);
        // A cancel ends with result 2; the owner's close with the code it left (0).
        EXPECT_EQ(list.result, c.way == kCancel ? 2 : 0);
        if (c.way == kOwnerClose) EXPECT_EQ(list.visual.leaveValue, 1) << "the close style reaches the page";
    }
}

TEST_F(ConfigResultListTest, TheKeyGuideIsHeldEveryFrameOfInputUntilTheListCloses)
{
    Fill(3);
    CNetworkMenuHelpBar bar;
    bar.Open(12, 100, true, HelpBarAlign::kRight);
    list.StartWithEntries(&found, &bar, nullptr);
    ASSERT_TRUE(StepUntil(CNetworkConfigResultList::kShown));
    list.RequestRefresh();
    ASSERT_TRUE(StepUntil(CNetworkConfigResultList::kInput));
    Step();
    EXPECT_EQ(bar.messageId, 6) << "the list's key guide";
    bar.ChangeMessage(12, bar.layer);
    Step();
    EXPECT_EQ(bar.messageId, 6) << "another screen's message gives way again";
    list.leaveRequest = 1;
    Step();
    bar.ChangeMessage(12, bar.layer);
    Step();
    EXPECT_EQ(bar.messageId, 12) << "a closing list no longer shows its guide";
}

TEST_F(ConfigResultListTest, WithoutEntriesTheListTakesNoInput)
{
    Fill(0);
    list.StartWithEntries(&found, nullptr, nullptr);
    ASSERT_TRUE(StepUntil(CNetworkConfigResultList::kShown));
    list.RequestRefresh();
    ASSERT_TRUE(StepUntil(CNetworkConfigResultList::kInput));
    Step();
    EXPECT_FALSE(list.visual.ownGuideBar.shown) << "no key guide without entries";
    EXPECT_EQ(Tap(host::kPadB), CNetworkConfigResultList::kActionNone);
    EXPECT_EQ(Tap(host::kPadStart), CNetworkConfigResultList::kActionNone);
    EXPECT_EQ(list.state, CNetworkConfigResultList::kInput);
    EXPECT_EQ(list.cursor, 0);
}

// The room search drives the list through its requests: from the shown rooms game button 0 hosts
// once the rows have slid out, start searches again, cancel leaves with result 2; room activity
// holds the list and the end of the room episode opens it again on the rooms.
TEST_F(ConfigResultListTest, TheRoomSearchHostsSearchesAgainLeavesOrHoldsFromItsRows)
{
    enum Way { kHost, kSearchAgain, kLeave, kRoomEpisode };
    const struct {
        Way way;
        uint16_t button;
        int32_t roomState;
        int32_t listState;
    } cases[] = {
        {kHost, host::kPadX, 16, CNetworkConfigResultList::kShown},
        {kSearchAgain, host::kPadStart, 6, CNetworkConfigResultList::kShown},
        {kLeave, host::kPadB, 19, CNetworkConfigResultList::kClosed},
        {kRoomEpisode, 0, 10, CNetworkConfigResultList::kShown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.way));
        const auto room = std::make_unique<CNetworkRoomSearchProcess>();
        CNetworkConfigResultList& rooms = room->resultList;
        const auto frame = [&](uint16_t buttons) {
            fake->controllers[0] = host::ControllerState{.buttons = buttons};
            Frame();
            room->Update();
        };
        room->StartSearch(nullptr, nullptr);
        CNetworkResultEntry entry;
        entry.values[CNetworkResultEntry::kValueId] = 0;
        ASSERT_TRUE(room->rowStore.Append(entry));
        rooms.RequestRefresh();
        room->state = 4;
        for (int f = 0; f < 60 && rooms.state != CNetworkConfigResultList::kInput; ++f) frame(0);
        ASSERT_EQ(rooms.state, CNetworkConfigResultList::kInput);
        if (c.way == kRoomEpisode) {
            GetNetworkRoom().SetState(RoomState::kSayingHello);
            frame(0);
            EXPECT_EQ(room->state, 8);
            frame(0);
            EXPECT_EQ(rooms.state, CNetworkConfigResultList::kHeld);
            GetNetworkRoom().SetState(RoomState::kIdle);
            room->roomEvent = 2;
        } else {
            frame(c.button);
        }
        for (int f = 0; f < 100 && !(room->state == c.roomState && rooms.state == c.listState); ++f) frame(0);
        EXPECT_EQ(room->state, c.roomState);
        EXPECT_EQ(rooms.state, c.listState);
        EXPECT_EQ(rooms.visual.state, c.way == kLeave ? ResultPageState::kLeft : ResultPageState::kWaiting)
            << "the rows have left the screen";
        if (c.way == kLeave) EXPECT_EQ(room->result, 2);
        if (c.way == kSearchAgain || c.way == kRoomEpisode) EXPECT_EQ(GetNetworkCommonDialog().messageNumber, 15);
        if (c.way == kRoomEpisode) EXPECT_EQ(rooms.RowCount(), 1) << "the list opened again on the rooms";
        CloseNetworkDialog();
        ResetNetworkDialogState();
    }
}
