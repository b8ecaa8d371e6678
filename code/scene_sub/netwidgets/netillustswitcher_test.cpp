/*
 * Drives the illustration slots and the switcher through whole phase and state sequences by
 * calling their updates directly, as frames would. The slots, the selection, the loader thread and
 * the switcher are static objects shared by the tests, so the fixture resets them before and after
 * each one. The switch tests use the real loader thread and therefore poll up to a limit instead
 * of expecting a fixed number of updates. The last test replaces the rank icon drawer with a
 * recorder to check what the name plate draws.
 */
#include "code/scene_sub/netwidgets/netillustswitcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

// Runs the slot until its phase leaves `from`; the updates it took (-1 after `limit`).
int SlotUpdatesWhile(CNetworkIllustSlot& slot, IllustPhase from, int limit = 200)
{
    // The update that makes the change is counted too. The limit turns a phase that never ends
    // into a failed check instead of a test that hangs.
    for (int n = 1; n <= limit; ++n) {
        slot.Update();
        if (slot.phase != from) return n;
    }
    return -1;
}

class NetworkIllustTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetNetworkIllustSlots();
        ResetNetworkIllustSelection();
        switcher().Reset();
    }
    void TearDown() override
    {
        // The loader may still be writing into a slot, so it has to end before the slots are
        // reset.
        GetNetworkIllustLoadThread().Join();
        ResetNetworkIllustSlots();
        ResetNetworkIllustSelection();
        switcher().Reset();
    }
    static CNetworkMenuIllustSwitcher& switcher() { return CNetworkMenuIllustSwitcher::Get(); }
    static CNetworkIllustSlot& slot(int i) { return GetNetworkIllustSlots()[size_t(i)]; }
    // Updates the switcher until its state leaves `from`.
    static int SwitcherUpdatesWhile(int32_t from, int limit = 500)
    {
        for (int n = 1; n <= limit; ++n) {
            switcher().Update();
            // Compared with the numeric states of the switcher: 1 watching, 2 loading, 3 swapping,
            // 4 showing, 5 stopped.
            if (switcher().state != from) return n;
            // The loader thread runs beside the game thread: give it time as frames would.
            if (from == 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return -1;
    }
};

}  // namespace

TEST_F(NetworkIllustTest, PhasesEnterShowSecondAndLeave)
{
    LoadNetworkIllust(0);
    CNetworkIllustSlot& s = slot(0);
    ASSERT_TRUE(s.IsLoaded());
    EXPECT_TRUE(s.visible);
    // Visible and hidden at once is no conflict: the flag allows drawing, while the phase says
    // that nothing plays yet.
    EXPECT_EQ(s.phase, IllustPhase::kHidden);
    EXPECT_EQ(s.baseLayer, 90);
    s.RequestEnter();
    // This update only takes the request and rewinds the animation; the entrance gets its first
    // tick in the next update, where the count below begins.
    s.Update();
    EXPECT_EQ(s.phase, IllustPhase::kEntering);
    // Entering: three frames of 8 ticks, then the first expression.
    const int entering = SlotUpdatesWhile(s, IllustPhase::kEntering);
    // Frames 400, 411 and 412 at 8 ticks make 24; up to two more updates are allowed for noticing
    // the end.
    EXPECT_GE(entering, 24);
    EXPECT_LE(entering, 26);
    EXPECT_EQ(s.phase, IllustPhase::kFirstExpression);
    s.RequestToSecond();
    s.Update();
    EXPECT_EQ(s.phase, IllustPhase::kToSecondExpression);
    // The count is not needed here: if the limit were reached, the phase would be unchanged and
    // the next check would fail. The four frames of 8 ticks take about 32 updates, well below 200.
    SlotUpdatesWhile(s, IllustPhase::kToSecondExpression);
    EXPECT_EQ(s.phase, IllustPhase::kSecondExpression);
    s.RequestBack();
    s.Update();
    EXPECT_EQ(s.phase, IllustPhase::kBackToFirstExpression);
    SlotUpdatesWhile(s, IllustPhase::kBackToFirstExpression);
    EXPECT_EQ(s.phase, IllustPhase::kFirstExpression);
    s.RequestLeave();
    s.Update();
    EXPECT_EQ(s.phase, IllustPhase::kLeaving);
    // Two frames of 8 ticks, 301 and 302, then hidden.
    SlotUpdatesWhile(s, IllustPhase::kLeaving);
    EXPECT_EQ(s.phase, IllustPhase::kHidden);
}

TEST_F(NetworkIllustTest, UntakenRequestsStayAndSecondExpressionHidesAtOnce)
{
    LoadNetworkIllust(0);
    CNetworkIllustSlot& s = slot(0);
    s.Show();
    // Both requests are set before a single update, so the order in which the phase tests them
    // decides.
    s.RequestLeave();
    s.RequestToSecond();
    s.Update();
    EXPECT_EQ(s.phase, IllustPhase::kLeaving) << "leave wins in the first expression";
    EXPECT_TRUE(s.toSecondRequest) << "the other request waits for a later phase";

    // The to-second request left over from above is still set, but the second expression does not
    // look at it, so only the leave request counts.
    s.EnterSecond();
    s.RequestLeave();
    s.Update();
    EXPECT_EQ(s.phase, IllustPhase::kHidden) << "no leaving animation from the second expression";
    EXPECT_FALSE(s.leaveRequest);
}

TEST_F(NetworkIllustTest, LoadingTwiceUsesTheFirstSlotAgain)
{
    LoadNetworkIllust(0);
    // The second load resets both slots first, so slot 0 is free again and slot 1 stays unused.
    LoadNetworkIllust(1);
    EXPECT_EQ(slot(0).charaNo, 1);
    EXPECT_TRUE(slot(0).IsLoaded());
    EXPECT_EQ(slot(1).state, PictureSlotState::kEmpty);
}

TEST_F(NetworkIllustTest, RequestOfTheCurrentCharacterNeedsForce)
{
    SetNetworkIllustSelection(2);
    // Character 2 is already current, so without force the request is dropped and no flag is set.
    RequestNetworkIllust(2, false);
    EXPECT_FALSE(GetNetworkIllustSelection().changeRequested);
    RequestNetworkIllust(2, true);
    EXPECT_TRUE(GetNetworkIllustSelection().changeRequested);
    EXPECT_EQ(GetNetworkIllustSelection().pending, 2);
}

TEST_F(NetworkIllustTest, SwitchLoadsTheFreeSlotHidesTheOldThenShowsTheNew)
{
    SetNetworkIllustSelection(0);
    LoadSelectedIllustIntoFreeSlot();
    slot(0).Show();
    switcher().ResetAndWatch();

    // Forcing the character already shown starts a full switch, so the old and the new picture are
    // the same character and only the slots tell them apart.
    RequestNetworkIllust(0, true);
    // With no other request waiting, the change is picked up and the loader started in this same
    // update.
    switcher().Update();
    ASSERT_EQ(switcher().state, 2);
    EXPECT_EQ(switcher().oldSlot, &slot(0));
    EXPECT_EQ(switcher().newSlot, &slot(1));
    SwitcherUpdatesWhile(2);
    ASSERT_EQ(switcher().state, 3);
    EXPECT_EQ(slot(1).charaNo, 0);
    EXPECT_FALSE(slot(1).visible) << "the new illustration waits while the old one leaves";
    // The leave request is set at the end of the update that saw the thread finish, after the
    // slots had run, so the old picture has not reacted yet.
    EXPECT_EQ(slot(0).phase, IllustPhase::kFirstExpression);
    switcher().Update();
    EXPECT_EQ(slot(0).phase, IllustPhase::kLeaving);
    SwitcherUpdatesWhile(3);
    ASSERT_EQ(switcher().state, 4);
    EXPECT_EQ(slot(0).state, PictureSlotState::kEmpty) << "the old slot is released before the new one shows";
    EXPECT_TRUE(slot(1).visible);
    // The showing state lasts for the entrance, about 24 updates, and ends when the new slot
    // reaches the first expression.
    SwitcherUpdatesWhile(4);
    EXPECT_EQ(switcher().state, 1);
    EXPECT_EQ(slot(1).phase, IllustPhase::kFirstExpression);
}

// A menu that restarts the illustrations in their second expression while the new one is still
// coming in ends the switch: the switcher watches again and a stop request is then taken.
TEST_F(NetworkIllustTest, ARestartDuringTheEntranceEndsTheSwitch)
{
    SetNetworkIllustSelection(0);
    LoadSelectedIllustIntoFreeSlot();
    slot(0).Show();
    switcher().ResetAndWatch();
    RequestNetworkIllust(0, true);
    switcher().Update();
    SwitcherUpdatesWhile(2);
    SwitcherUpdatesWhile(3);
    ASSERT_EQ(switcher().state, 4);
    // The swap only left an enter request on the new slot; this update takes it and starts the
    // entrance.
    switcher().Update();
    ASSERT_EQ(slot(1).phase, IllustPhase::kEntering);
    RestartIllustAnims();
    EXPECT_EQ(slot(1).phase, IllustPhase::kSecondExpression);
    // The new slot is now neither hidden nor entering, which is all the showing state waits for,
    // so the switcher returns to watching.
    switcher().Update();
    EXPECT_EQ(switcher().state, 1);
    // A picture that is leaving or hidden is not brought back.
    slot(1).StartLeave();
    RestartIllustAnims();
    EXPECT_EQ(slot(1).phase, IllustPhase::kLeaving);
    slot(1).Hide();
    RestartIllustAnims();
    EXPECT_EQ(slot(1).phase, IllustPhase::kHidden);
    // Without the sub flag a hide request stops the switcher, and it is taken only while watching,
    // so this also proves that the switch has ended.
    switcher().RequestHide(false);
    EXPECT_FALSE(switcher().Update());
    EXPECT_EQ(switcher().state, 5);
}

TEST_F(NetworkIllustTest, HideWithTheSubFlagLeavesAndWatchesWithoutItStops)
{
    LoadNetworkIllust(0);
    slot(0).Show();
    switcher().ResetAndWatch();
    switcher().RequestHide(true);
    EXPECT_TRUE(switcher().Update());
    EXPECT_EQ(switcher().state, 1);
    // Still set because the frame that takes the hide request does not update the slots; the slot
    // would begin to leave on the next one.
    EXPECT_TRUE(slot(0).leaveRequest);

    switcher().RequestHide(false);
    EXPECT_FALSE(switcher().Update());
    EXPECT_EQ(switcher().state, 5);
}

namespace {

// The arguments of one icon call, in the order the recorder fills them in; the colour is not kept.
struct DrawnRankIcon {
    int32_t grade, step, x, y, layer;
};
std::vector<DrawnRankIcon>& DrawnRankIcons()
{
    // The recorder is a plain function and can carry no state of its own, so its records are kept
    // in a static list that each case has to clear.
    static std::vector<DrawnRankIcon> icons;
    return icons;
}
void RecordRankIcon(int32_t grade, int32_t step, int32_t x, int32_t y, uint32_t, int32_t layer)
{
    DrawnRankIcons().push_back({grade, step, x, y, layer});
}

}  // namespace

// The second expression carries the name plate: the rank icon stands 34 pixels before the name,
// which ends at x 346; a step of -1 draws no icon, and a plate that is not shown draws nothing.
TEST_F(NetworkIllustTest, TheSecondExpressionShowsTheNamePlate)
{
    SetNetworkRankIconDrawer(&RecordRankIcon);
    LoadNetworkIllust(0);
    // Goes straight to the phase that draws the plate, without playing the entrance or the change
    // of expression.
    slot(0).EnterSecond();
    CNetworkIllustNameplate plate;
    plate.show = true;
    plate.grade = 3;
    plate.step = 2;
    plate.name.valid = true;
    plate.name.userId = 77;
    const int width = GetPlayerNameTextWidth(&plate.name.userId);
    struct Case {
        bool show;
        int32_t step;
        bool icon;
    };
    // The second and third case each change one value of the first: step -1 drops only the icon,
    // while show false drops the whole plate.
    for (const Case c : {Case{true, 2, true}, Case{true, -1, false}, Case{false, 2, false}}) {
        DrawnRankIcons().clear();
        plate.show = c.show;
        plate.step = c.step;
        slot(0).Draw(plate);
        ASSERT_EQ(DrawnRankIcons().size(), c.icon ? 1u : 0u) << "show " << c.show << " step " << c.step;
        if (!c.icon) continue;
        const DrawnRankIcon& icon = DrawnRankIcons()[0];
        EXPECT_EQ(icon.grade, 3);
        // The name starts at 346 minus its width, so 312 minus the width is 34 pixels further
        // left.
        EXPECT_EQ(icon.x, 312 - width);
        EXPECT_EQ(icon.y, 536);
        // One above the base layer of 90 that the load sets.
        EXPECT_EQ(icon.layer, 91);
    }
    // The drawer is a global setting, so the recorder is taken out again for the tests that
    // follow.
    SetNetworkRankIconDrawer(nullptr);
}
