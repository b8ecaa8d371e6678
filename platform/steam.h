// Storefront state that the platform layer reads every frame.
#pragma once

#include <atomic>
#include <cstdint>

namespace plx {

struct Steam {
    // 1 while the storefront overlay is shown, 0 once it closes; written by the storefront's
    // overlay callback, read by the input layer, which then ignores the keyboard and the pads.
    static std::atomic<std::uint8_t> overlayActive;

    static bool IsOverlayActive() { return overlayActive.load(std::memory_order_relaxed) != 0; }
};

}  // namespace plx
