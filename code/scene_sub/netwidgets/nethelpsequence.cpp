/*
 * Runs one help bar through a room message and a follow-up message, driven by request flags that
 * callers set between updates. Update serves at most one step per call: it takes up a request, or
 * lets the bar move and watches for the result. Start must come first, since the off state ignores
 * requests. Drawing goes to the bar while the sequence is active.
 */
#include "code/scene_sub/netwidgets/nethelpsequence.h"

#include <ostream>

namespace {

using SequenceState = NetworkHelpSequenceState;

constexpr int32_t kSequenceLayer = 561;
constexpr int32_t kDefaultRoomHelpMessage = 15;

NetworkRoomHelpMessageSource& RoomHelpSource()
{
    static NetworkRoomHelpMessageSource source = nullptr;
    return source;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, NetworkHelpSequenceState state) { return out << int32_t(state); }

void SetNetworkRoomHelpMessageSource(NetworkRoomHelpMessageSource source)
{
    RoomHelpSource() = source;
}

int32_t NetworkRoomHelpMessageId()
{
    // The source is asked on every call, so a refresh can bring a different id from the one opened
    // before; without a source it is 15.
    return RoomHelpSource() != nullptr ? RoomHelpSource()() : kDefaultRoomHelpMessage;
}

void CNetworkHelpSequence::Start(bool alternateMessage)
{
    Reset();
    alternate = alternateMessage;
    layer = kSequenceLayer;
    state = SequenceState::kIdle;
}

void CNetworkHelpSequence::Reset()
{
    state = SequenceState::kOff;
    layer = 0;
    bar.Clear();
    alternate = refreshRequest = followUpRequest = openRequest = closeRequest = endRequest = false;
}

void CNetworkHelpSequence::UpdateRoomMessage()
{
    // The order is the priority: follow-up, then close, then end. A request that loses stays set
    // for a later update.
    if (followUpRequest) {
        bar.SetPendingMessage(FollowUpMessage());
        followUpRequest = false;
        state = SequenceState::kSwitchingToFollowUp;
    } else if (closeRequest) {
        bar.Close();
        closeRequest = false;
        state = SequenceState::kClosing;
    } else if (endRequest) {
        bar.Close();
        // The end request is not cleared here; Reset does that, and the ended state reads no
        // requests.
        state = SequenceState::kEnding;
    } else {
        bar.Update();
    }
}

void CNetworkHelpSequence::UpdateFollowUp()
{
    // With both requests the sequence returns to idle, so the next open shows the room message. A
    // close alone leads to the closed follow-up state, from which an open brings the follow-up
    // back.
    if (refreshRequest && closeRequest) {
        bar.Close();
        refreshRequest = closeRequest = false;
        state = SequenceState::kClosing;
    } else if (refreshRequest) {
        bar.SetPendingMessage(NetworkRoomHelpMessageId());
        refreshRequest = false;
        state = SequenceState::kSwitchingBack;
    } else if (closeRequest) {
        bar.Close();
        closeRequest = false;
        state = SequenceState::kClosingFollowUp;
    } else if (endRequest) {
        bar.Close();
        state = SequenceState::kEnding;
    } else {
        bar.Update();
    }
}

void CNetworkHelpSequence::Update()
{
    switch (state) {
    case SequenceState::kIdle:
        if (!openRequest) break;
        bar.Open(NetworkRoomHelpMessageId(), layer, true, HelpBarAlign::kRight);
        openRequest = false;
        state = SequenceState::kOpening;
        break;
    case SequenceState::kOpening:
        bar.Update();
        if (bar.state == NetworkPanelPhase::kShown) state = SequenceState::kRoomMessage;
        break;
    case SequenceState::kRoomMessage: UpdateRoomMessage(); break;
    case SequenceState::kSwitchingToFollowUp:
        bar.Update();
        // The bar clears pending when it opens the new message, so by now its id has changed,
        // though it may still be opening. The shown states keep updating it.
        if (!bar.pending) state = SequenceState::kFollowUpShown;
        break;
    case SequenceState::kFollowUpShown: UpdateFollowUp(); break;
    case SequenceState::kClosingFollowUp:
        bar.Update();
        if (bar.state == NetworkPanelPhase::kClosed) state = SequenceState::kFollowUpClosed;
        break;
    case SequenceState::kFollowUpClosed:
        if (openRequest) {
            bar.Open(FollowUpMessage(), layer, true, HelpBarAlign::kRight);
            openRequest = false;
            // No separate opening state is needed, as the follow-up state updates the bar when no
            // request is waiting.
            state = SequenceState::kFollowUpShown;
        } else {
            bar.Update();
        }
        break;
    case SequenceState::kSwitchingBack:
        bar.Update();
        if (!bar.pending) state = SequenceState::kRoomMessage;
        break;
    case SequenceState::kClosing:
        bar.Update();
        // Idle accepts a new open request, while the ended state below stays until Start or Reset.
        if (bar.state == NetworkPanelPhase::kClosed) state = SequenceState::kIdle;
        break;
    case SequenceState::kEnding:
        bar.Update();
        if (bar.state == NetworkPanelPhase::kClosed) state = SequenceState::kEnded;
        break;
    default: break;
    }
}

void CNetworkHelpSequence::Draw()
{
    if (IsActive()) bar.Draw();
}
