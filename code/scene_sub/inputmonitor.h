// The input monitor icons the button tests show: a numpad-direction cell (25 x 25) and, 25 pixels
// to its right, a 64 x 25 cell for the combination of the four battle buttons (bits 0..3). Until
// the training screens bring the monitor's picture sheet, the cells are drawn as plain shapes: a
// frame with a dot towards the direction, and four lamps lit for the held buttons.
#pragma once

#include <cstdint>

void DrawInputMonitorIcons(int32_t x, int32_t y, int32_t direction, uint32_t buttons, uint32_t colour, int32_t layer);
