// The vertical scroll of the long online pages (the player information and profile board pages,
// the battle activity panel): the view offset runs from 10 (top) to -760 (bottom), held up and
// down move it 8 pixels a frame, and buttons 4 and 6 jump to the top and to the bottom.
#pragma once

#include <cstdint>

constexpr int32_t kPageScrollTop = 10;
constexpr int32_t kPageScrollBottom = -760;
constexpr int32_t kPageScrollStep = 8;

struct NetworkPageScrollInput {
    // The held numpad direction (2 down, 8 up) and the direction of the menu input's edge.
    int32_t heldDirection = 0;
    int32_t menuDirection = 0;
    bool button4Pressed = false;
    bool button6Pressed = false;
};

// Moves the offset; true when the cursor sound is due. With `button4Blocks6` (the board pages) a
// press of button 4 keeps button 6 from being looked at, even when it jumps nowhere.
bool StepNetworkPageScroll(int32_t& offset, const NetworkPageScrollInput& input, bool button4Blocks6);

// One frame over the menu pads: the held direction of the menu pad, the menu input's edge (the
// repeat beats with `soundOnRepeat`, else the first frame of a press), the sound when due.
void ScrollNetworkPage(int32_t& offset, bool soundOnRepeat, bool button4Blocks6);
