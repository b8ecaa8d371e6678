#include "code/scene_sub/netwidgets/netroommemberwindow.h"

#include <gtest/gtest.h>

#include "code/padinput/controllingpad.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/padlayer_testfixture.h"

namespace {

class RoomMemberWindow : public PadLayerTest {
protected:
    void SetUp() override
    {
        fake->controllers[0] = host::ControllerState{};
        Start();
        OnlineMenuControllingPad() = 0;
        occupied[0] = occupied[4] = true;
        window.Open(nullptr, true);
        window.RequestShow();
        for (int f = 0; f < 20 && window.state != CNetworkRoomVisual::kInput; ++f) Step(0);
        ASSERT_EQ(window.state, CNetworkRoomVisual::kInput);
    }
    void TearDown() override { OnlineMenuControllingPad() = -1; }
    void Step(std::uint16_t buttons)
    {
        fake->controllers[0] = host::ControllerState{.buttons = buttons};
        Frame();
        CPadState pad;
        pad.ReadPad(0, 0);
        window.Update(occupied, pad);
    }
    std::array<bool, CNetworkRoomVisual::kRows> occupied{};
    CNetworkRoomVisual window;
};

}  // namespace

// With members only in slots 0 and 4, a fresh down press from 0 skips the empty slots to 4; held,
// the cursor does not wrap back to 0.
TEST_F(RoomMemberWindow, TheCursorSkipsEmptySlotsAndAHeldPressDoesNotWrap)
{
    EXPECT_EQ(window.Slot(), 0);
    Step(host::kPadDown);
    EXPECT_EQ(window.Slot(), 4);
    for (int f = 0; f < 40; ++f) Step(host::kPadDown);
    EXPECT_EQ(window.Slot(), 4);
}

TEST_F(RoomMemberWindow, AConfirmHandsTheSlotOverAndACloseWaitsForTheMemberMenu)
{
    window.SetOwnerBusy(true);
    Step(host::kPadA);
    ASSERT_EQ(window.state, CNetworkRoomVisual::kMemberMenu);
    int32_t slot = -1;
    EXPECT_EQ(window.TakeAction(&slot), CNetworkRoomVisual::kActionMemberMenu);
    EXPECT_EQ(slot, 0);
    window.RequestClose();
    Step(0);
    EXPECT_EQ(window.state, CNetworkRoomVisual::kMemberMenu) << "the close waits for the member menu";
    window.SetOwnerBusy(false);
    Step(0);
    EXPECT_EQ(window.state, CNetworkRoomVisual::kInput);
    Step(0);
    EXPECT_EQ(window.state, CNetworkRoomVisual::kClosing);
}

// Each showing slides the window in again from x -2000 over ten frames.
TEST_F(RoomMemberWindow, EveryShowingSlidesInFromTheLeftAgain)
{
    Step(host::kPadB);
    for (int f = 0; f < 30 && window.state != CNetworkRoomVisual::kWaiting; ++f) Step(0);
    ASSERT_EQ(window.state, CNetworkRoomVisual::kWaiting);
    EXPECT_FALSE(window.visible);
    EXPECT_EQ(window.SlideX(), -2000);
    window.RequestShow();
    int frames = 0;
    for (; frames < 30 && window.state != CNetworkRoomVisual::kInput; ++frames) Step(0);
    EXPECT_EQ(frames, 11) << "the show step, then ten frames of sliding";
    EXPECT_EQ(window.SlideX(), 0);
}
