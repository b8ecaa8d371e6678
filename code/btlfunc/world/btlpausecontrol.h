// The battle's pause control beside the pause flags of its globals: the pausing player, the pause
// kind and the menu request of a pending pause, with the pause-by-request switch. The battle holds
// it, so a rollback restores a pause that was asked for in a re-simulated frame.
#pragma once

#include <cstdint>

struct PAUSE_CONTROL {
    int32_t pausePlayer = 0;
    int32_t pauseKind = 0;  // 1: a pause without an open menu is pending
    int32_t menuRequestFlags = 0;
    int32_t pauseByRequest = 0;  // a mode's switch, not battle state: the image leaves it alone

    // The words of the battle image, in their order.
    template <class Fn>
    void ForEachImageWord(Fn&& fn)
    {
        for (int32_t* w : {&pausePlayer, &pauseKind, &menuRequestFlags}) fn(*w);
    }
};
