// The room screens' help text and the two player keys: sit out, and ready / un-ready / side swap.
// The pad is read by the screen that runs the room; it hands over what was pressed this frame.
#include "network/room/networkroom.h"
#include "network/room/roommessage.h"
#include "network/room/roomutility.h"

namespace {

// The help texts of the room screen.
constexpr int32_t kHelpAlone = 15, kHelpPlayer = 27, kHelpQueued = 29, kHelpSittingOut = 31, kHelpWaitForPlayer = 33;
constexpr int32_t kRoomSoundSideSwap = 151;

}  // namespace

void CNetworkRoom::SendToRoomHost(uint8_t state)
{
    bytes::ByteWriter out = RoomMessage(RoomMessageCode::kReadyState);
    out.u8(state);
    SendToGroup(Group::kOwner, out.data());
    flags_.pendingReadyRequest = 1;
}

bool CNetworkRoom::AcceptsRoomKeys() const
{
    return matchKind_ != 2 && matchKind_ != 3 && !flags_.inTraining && !keysBlocked_;
}

bool CNetworkRoom::RoomRequestPending() const
{
    return flags_.sideSwapSent || flags_.pendingReadyRequest || flags_.sitOutSent;
}

int32_t CNetworkRoom::UpdateRoomHelpText()
{
    const RoomScreenHooks& hooks = GetRoomScreenHooks();
    if (hooks.menuScreenShowing && hooks.menuScreenShowing()) return helpText_;
    const int32_t position = order_.OrderPosition(localIndex_);
    const bool sittingOut = order_.SitOutMark(position) != 0;
    const bool playerSitsOut = order_.SitOutMark(0) || order_.SitOutMark(1);
    const bool player = position == 0 || position == 1;
    int32_t text = 0;
    // A member outside the order (it has no sit-out mark) is told what a queued member is told.
    if (!sittingOut) {
        if (order_.Count() <= 1) text = kHelpAlone;
        else if (player) text = kHelpPlayer;
        else text = playerSitsOut ? kHelpWaitForPlayer : kHelpQueued;
    } else if (player) {
        text = order_.Count() <= 2 ? kHelpWaitForPlayer : kHelpSittingOut;
    } else {
        text = playerSitsOut ? kHelpWaitForPlayer : kHelpSittingOut;
    }
    if (text != helpText_ && hooks.showHelpText) hooks.showHelpText(text);
    helpText_ = text;
    return text;
}

void CNetworkRoom::CheckSitOutKey(const RoomKeyPress& press)
{
    if (RoomRequestPending()) return;
    const RoomKeyPress pressed = AcceptsRoomKeys() ? press : RoomKeyPress{};
    if (CurrentRoomRule(8) != 0 || !pressed.sitOut) return;
    SendToOwner(RoomMessageCode::kSitOutToggle);
    flags_.sitOutSent = 1;
    PlayRoomSound(kRoomSoundNotice);
    const int32_t slot = order_.PlayerSlot(localIndex_);
    if (slot < 0) return;
    // A player who sits out first withdraws its ready, then gives up its seat.
    if (order_.SlotReady(slot)) SendToRoomHost(0);
    if (!order_.SitOutMark(slot)) SendToRoomHost(2);
}

void CNetworkRoom::CheckPlayerReadyKey(const RoomKeyPress& press)
{
    const int32_t slot = order_.PlayerSlot(localIndex_);
    if (slot < 0 || RoomRequestPending()) return;
    const RoomKeyPress pressed = AcceptsRoomKeys() ? press : RoomKeyPress{};
    if (order_.SitOutMark(0) || order_.SitOutMark(1)) return;
    if (order_.SlotReady(slot)) {
        if (pressed.cancel) SendToRoomHost(0);
        return;
    }
    if (!pressed.confirm) return;
    // Towards the other side: the first player presses right, the second left.
    const int32_t towards = slot == 0 ? 6 : 4;
    if (pressed.direction[0] == towards || pressed.direction[1] == towards) {
        SendToOwner(RoomMessageCode::kSideSwapRequest);
        flags_.sideSwapSent = 1;
        PlayRoomSound(kRoomSoundSideSwap);
        return;
    }
    SendToRoomHost(1);
}

