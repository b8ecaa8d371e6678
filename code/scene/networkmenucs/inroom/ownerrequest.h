// The owner's request to a member (room message 123): a side window with the request that waits
// for the member to acknowledge it (game button 8 with the direction up or down), then the
// question (dialog 163). The window has no time-out.
#pragma once

#include <cstdint>

#include "code/scene_sub/netwidgets/netmatchwindow.h"

class CPlayerMatchGrantOwnerRequest {
public:
    enum : int32_t { kIdle = 0, kWindow = 1, kQuestion = 2, kFinished = 3 };
    static constexpr int32_t kLayer = 700;
    static constexpr int32_t kQuestionDialog = 163;

    virtual ~CPlayerMatchGrantOwnerRequest() = default;

    void Open(int32_t requesterIndex);
    // One step; `inputAllowed` is false while an overlay of the room is up. False once finished.
    bool Update(bool inputAllowed);
    void Reset();
    void Draw();

    int32_t state = kIdle;
    int32_t requester = 0;
    int32_t layer = 0;
    uint8_t active = 0;
    uint8_t dialogOpen = 0;
    // The question was answered with its first choice.
    uint8_t accepted = 0;
    CNetworkMatchWindow window;
};
