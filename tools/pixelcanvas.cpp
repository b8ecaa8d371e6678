#include "tools/pixelcanvas.h"

#include <algorithm>

#include "tools/fntbuilder.h"

PixelCanvas::PixelCanvas(int w, int h, uint32_t fill) : width(w), height(h), px(size_t(w) * size_t(h), fill) {}

void PixelCanvas::Fill(int x, int y, int w, int h, uint32_t colour)
{
    for (int yy = std::max(0, y); yy < y + h && yy < height; ++yy)
        for (int xx = std::max(0, x); xx < x + w && xx < width; ++xx) px[size_t(yy) * size_t(width) + size_t(xx)] = colour;
}

void PixelCanvas::SevenSegmentDigit(int x, int y, int w, int h, int thickness, int digit, uint32_t colour)
{
    // Segments a-g as bits 0-6.
    static constexpr uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const uint8_t s = kSegments[digit];
    const int t = thickness, mid = y + h / 2;
    if (s & 0x01) Fill(x, y, w, t, colour);
    if (s & 0x02) Fill(x + w - t, y, t, h / 2, colour);
    if (s & 0x04) Fill(x + w - t, mid, t, h / 2, colour);
    if (s & 0x08) Fill(x, y + h - t, w, t, colour);
    if (s & 0x10) Fill(x, mid, t, h / 2, colour);
    if (s & 0x20) Fill(x, y, t, h / 2, colour);
    if (s & 0x40) Fill(x, mid - t / 2, w, t, colour);
}

std::vector<uint8_t> PixelCanvas::Tga() const { return WriteTga32(width, height, px); }
