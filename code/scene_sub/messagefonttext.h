// The message font's text drawer: a tagged text in font 0 with the key-guide drawer's outline,
// at the given scales, one layer above the caller's.
#pragma once

#include <cstdint>

void DrawMessageFontText(int x, int y, const char* text, uint32_t colour, int layer, int xScale, int yScale);
