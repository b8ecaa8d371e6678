// The help-bar sequence of the room screens: the room's help message, which can be swapped for a
// follow-up message (21 or 22) and back, closed and reopened, and ended.
#pragma once

#include <cstdint>

#include "code/scene_sub/netwidgets/nethelpbar.h"

// The help message of the current room situation, from the room layer once it installs its
// source; 15 until then.
using NetworkRoomHelpMessageSource = int32_t (*)();
void SetNetworkRoomHelpMessageSource(NetworkRoomHelpMessageSource source);
[[nodiscard]] int32_t NetworkRoomHelpMessageId();

class CNetworkHelpSequence {
public:
    // 0 off; 1 idle; 2 opening; 3 room message; 4 switching to the follow-up; 5 follow-up shown;
    // 6 closing the follow-up; 7 follow-up closed; 8 switching back; 9 closing; 10 ending; 11 ended.
    int32_t state = 0;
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
    [[nodiscard]] bool IsActive() const { return state >= 2 && state <= 10; }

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
