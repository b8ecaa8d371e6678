// The matching dialog in its least form: both players see that an opponent was found and accept
// (confirm, answer 1) or decline (cancel, answer 2). It keeps the values the matching gives it: the
// opponent's class, three ping values, each side's ready flag and the local index.
#pragma once

#include <cstdint>

class CNetworkMatchingDialog {
public:
    enum : int32_t { kClosed = 0, kOpen = 1, kAnswered = 2, kIdle = 9 };

    void Reset();
    void Open();
    void Step();
    [[nodiscard]] bool IsOpen() const { return state != kClosed && state != kIdle; }

    int32_t state = kClosed;
    int32_t answer = 0;  // 1 accept, 2 decline
    int32_t shownClass = 0;
    int32_t pings[3] = {-1, -1, -1};
    uint8_t ready[2] = {};
    int32_t localIndex = 0;
    uint8_t shown = 0;
};

CNetworkMatchingDialog& GetMatchingDialog();
