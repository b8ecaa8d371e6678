// The short fade of the player-match menus' setting lists: the rows fade in over three frames when
// a menu opens and out again when it closes. The owner passes its value (0-255) to the list's
// draw. It stands still until the online menu resources have marked their shared window
// animations ready.
#pragma once

#include <cstdint>

#include "code/scene_sub/netwidgets/posmover.h"

class CNetworkMenuFadePart {
public:
    enum : int32_t { kIdle = 0, kFadingIn = 1, kShown = 2, kFadingOut = 3, kGone = 4 };
    static constexpr int32_t kLayer = 101, kFrames = 3;

    CNetworkMenuFadePart() { Reset(); }

    void Reset();
    // The fade in from 0; layer 101.
    void Open();
    // Shown at once: the fade put at its end, so the next update shows it.
    void Reopen();
    void RequestClose() { closeRequest = true; }
    void Update();
    void SetShown() { state = kShown; }
    void SetGone() { state = kGone; }
    [[nodiscard]] int32_t Value() const { return int32_t(alpha.position); }

    int32_t state = kIdle;
    int32_t layer = kLayer;
    bool closeRequest = false;
    CPowPosMover alpha;
};
