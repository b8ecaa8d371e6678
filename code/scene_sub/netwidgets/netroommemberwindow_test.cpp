#include "code/scene_sub/netwidgets/netroommemberwindow.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "code/padinput/controllingpad.h"
#include "code/scene_sub/netwidgets/netfixedtexts.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"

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

namespace {

// What the rows asked of the installed drawers: the part, where, and on which layer.
struct RowDrawCall {
    std::string part;
    int32_t x, y, layer;
};
std::vector<RowDrawCall>& RowDrawCalls()
{
    static std::vector<RowDrawCall> calls;
    return calls;
}

}  // namespace

// The slots draw by their kind, shifted with the window: a member's status icons, avatar frame,
// icon look and rank icon at their offsets with its status text (kind 2: "player_match.csv" row
// 41), an empty slot's frame, icon and row 31, a closed slot's frame and row 30.
TEST_F(RoomMemberWindow, RowsDrawByTheirKindAtTheWindowsOffset)
{
    const RoomMemberRowDrawers saved = GetRoomMemberRowDrawers();
    RoomMemberRowDrawers& d = GetRoomMemberRowDrawers();
    RowDrawCalls().clear();
    d.statusIcons = [](int32_t x, int32_t y, int32_t, int32_t, int32_t layer) { RowDrawCalls().push_back({"status", x, y, layer}); };
    d.avatarFrame = [](int32_t x, int32_t y, int32_t layer) { RowDrawCalls().push_back({"frame", x, y, layer}); };
    d.slotIcon = [](int32_t x, int32_t y, int32_t layer) { RowDrawCalls().push_back({"icon", x, y, layer}); };
    d.avatar = [](int32_t, const RoomMemberRowRecord&, int32_t x, int32_t y, int32_t layer) {
        RowDrawCalls().push_back({"avatar", x, y, layer});
    };
    d.rankIcon = [](int32_t x, int32_t y, int32_t, int32_t, int32_t layer) { RowDrawCalls().push_back({"rank", x, y, layer}); };
    SetNetworkFixedTextReader([](NetworkFixedTextTable, int32_t row) -> const char* {
        RowDrawCalls().push_back({"text", row, 0, 0});
        return nullptr;
    });
    RoomMemberRowRecord member;
    member.kind = RoomMemberRowRecord::kMember;
    member.look = RoomMemberRowRecord::kLookIcon;
    member.rankValid = true;
    member.statusTextKind = 2;
    RoomMemberRowRecord empty, closed;
    empty.kind = RoomMemberRowRecord::kEmpty;
    closed.kind = RoomMemberRowRecord::kClosed;
    window.SetRow(0, member);
    window.SetRow(1, empty);
    window.SetRow(2, closed);
    window.SetRow(9, member);  // no such slot
    window.Draw(window.layer);

    const std::vector<std::pair<std::string, std::array<int32_t, 3>>> expected = {
        {"status", {36, 114, 560}}, {"frame", {76, 120, 560}}, {"icon", {76, 120, 561}},  {"rank", {125, 117, 560}},
        {"text", {41, 0, 0}},       {"frame", {76, 180, 560}}, {"icon", {76, 180, 561}},  {"text", {31, 0, 0}},
        {"frame", {76, 240, 560}},  {"text", {30, 0, 0}}};
    ASSERT_EQ(RowDrawCalls().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const RowDrawCall& c = RowDrawCalls()[i];
        EXPECT_EQ(c.part, expected[i].first) << i;
        EXPECT_EQ(c.x, expected[i].second[0]) << i;
        EXPECT_EQ(c.y, expected[i].second[1]) << i;
        EXPECT_EQ(c.layer, expected[i].second[2]) << i;
    }

    // Closing slides the rows out with the window.
    Step(host::kPadB);
    Step(0);
    RowDrawCalls().clear();
    window.Draw(window.layer);
    ASSERT_FALSE(RowDrawCalls().empty());
    EXPECT_LT(RowDrawCalls()[0].x, 36) << "the rows move left with the window";
    GetRoomMemberRowDrawers() = saved;
    SetNetworkFixedTextReader(nullptr);
}
