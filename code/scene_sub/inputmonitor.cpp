/*
 * Queues flat rectangles for a direction cell and a button cell, with the lit marks one layer
 * above their frames and only the alpha taken from the caller's colour.
 */
#include "code/scene_sub/inputmonitor.h"

#include "librariesandsdks/dxtools/graphics/drawlist.h"

void DrawInputMonitorIcons(int32_t x, int32_t y, int32_t direction, uint32_t buttons, uint32_t colour, int32_t layer)
{
    const uint32_t alpha = colour & 0xFF000000u;
    const uint32_t frame = alpha | 0x00404040u;
    const uint32_t lit = alpha | 0x00FFE800u;
    DrawColorRectSolid(nullptr, x, y, 25, 25, frame, layer, true);
    // Direction 6 gives column 2 and row 1, the middle right square; a value outside 1 to 9 lights
    // none.
    if (direction >= 1 && direction <= 9) {
        // Numpad layout: 7 8 9 on the top row, 1 2 3 on the bottom one.
        const int32_t column = (direction - 1) % 3, row = 2 - (direction - 1) / 3;
        DrawColorRectSolid(nullptr, x + 2 + column * 7, y + 2 + row * 7, 7, 7, lit, layer + 1, true);
    }
    DrawColorRectSolid(nullptr, x + 25, y, 64, 25, frame, layer, true);
    for (int32_t b = 0; b < 4; ++b)
        if ((buttons >> b & 1u) != 0) DrawColorRectSolid(nullptr, x + 27 + b * 15, y + 5, 13, 15, lit, layer + 1, true);
}
