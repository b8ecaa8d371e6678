// The help-bar sequence of the room screens: the room's help message, which can be swapped for a
// follow-up message (21 or 22) and back, closed and reopened, and ended.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "code/scene_sub/netwidgets/nethelpbar.h"

// The help message of the current room situation, from the room layer once it installs its
// source; 15 until then.
using NetworkRoomHelpMessageSource = int32_t (*)();
void SetNetworkRoomHelpMessageSource(NetworkRoomHelpMessageSource source);
[[nodiscard]] int32_t NetworkRoomHelpMessageId();

// Idle: started, waiting for an open request.
enum class NetworkHelpSequenceState : int32_t {
    kOff = 0, kIdle = 1, kOpening = 2, kRoomMessage = 3, kSwitchingToFollowUp = 4, kFollowUpShown = 5,
    kClosingFollowUp = 6, kFollowUpClosed = 7, kSwitchingBack = 8, kClosing = 9, kEnding = 10, kEnded = 11,
};

std::ostream& operator<<(std::ostream& out, NetworkHelpSequenceState state);

class CNetworkHelpSequence {
public:
    NetworkHelpSequenceState state = NetworkHelpSequenceState::kOff;
    int32_t layer = 0;
    CNetworkMenuHelpBar bar;
    // True: the follow-up is message 21, false: 22.
    bool alternate = false;
    bool refreshRequest = false;
    bool followUpRequest = false;
    bool openRequest = false;
    bool closeRequest = false;
    bool endRequest = false;

    CNetworkHelpSequence() { Reset(); }

    void Start(bool alternateMessage);
    void Reset();
    void Update();
    void Draw();
    // The bar is open or moving: neither off, idle nor ended.
    [[nodiscard]] bool IsActive() const
    {
        return state != NetworkHelpSequenceState::kOff && state != NetworkHelpSequenceState::kIdle &&
               state != NetworkHelpSequenceState::kEnded;
    }

    void RequestOpen() { openRequest = true; }
    void RequestClose() { closeRequest = true; }
    void RequestFollowUp() { followUpRequest = true; }
    void RequestRefresh() { refreshRequest = true; }
    void RequestEnd() { endRequest = true; }
    void QueueMessage(int32_t messageId) { bar.SetPendingMessage(messageId); }

private:
    [[nodiscard]] int32_t FollowUpMessage() const { return alternate ? 21 : 22; }
    void UpdateRoomMessage();
    void UpdateFollowUp();
};
