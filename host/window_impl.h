// What the window and the message pump share inside the host layer.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "host/window.h"

namespace host {

struct Window {
    SDL_Window* sdl = nullptr;
    WindowProc proc = nullptr;
    uint32_t style = 0;
    std::string caption;
    std::thread::id owner;
    // Set once the program has destroyed the window (WM_CLOSE handled by default): messages sent
    // to it are no longer delivered. The SDL window itself lives until DestroyMainWindow.
    std::atomic<bool> closed{false};
};

}  // namespace host
