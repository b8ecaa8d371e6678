// The life of an online menu's look: shown, then either closing its parts or fading the screen to
// black. The menu behind it waits for closed or faded before it moves on.
#pragma once

#include <cstdint>

enum class MenuVisualState : int32_t { kIdle, kShown, kClosing, kClosed, kFadingOut, kFaded };
