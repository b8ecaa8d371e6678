/*
 * Draws into one row-major array of 32-bit pixels with alpha in the top byte. Rectangles, discs
 * and digits all end in Fill, which clips and overwrites; Text clips and blends its pixels itself.
 * Tga hands the array to WriteTga32.
 */
#include "tools/pixelcanvas.h"

#include <algorithm>

#include "host/font_raster.h"
#include "tools/fntbuilder.h"

PixelCanvas::PixelCanvas(int w, int h, uint32_t fill) : width(w), height(h), px(size_t(w) * size_t(h), fill) {}

void PixelCanvas::Fill(int x, int y, int w, int h, uint32_t colour)
{
    // Starting at 0 and stopping at the edge keeps the index in range: x = -3 with w = 5 paints
    // columns 0 and 1.
    for (int yy = std::max(0, y); yy < y + h && yy < height; ++yy)
        for (int xx = std::max(0, x); xx < x + w && xx < width; ++xx) px[size_t(yy) * size_t(width) + size_t(xx)] = colour;
}

void PixelCanvas::Disc(int cx, int cy, int r, uint32_t colour)
{
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x)
            if (x * x + y * y <= r * r) Fill(cx + x, cy + y, 1, 1, colour);
}

void PixelCanvas::SevenSegmentDigit(int x, int y, int w, int h, int thickness, int digit, uint32_t colour)
{
    // Segments a-g as bits 0-6.
    static constexpr uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    // The digit is the table index, so it must be 0 to 9; 1 gives 0x06, the two right-hand
    // strokes.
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

bool PixelCanvas::Text(int x, int y, int pixelHeight, const std::string& text, uint32_t colour, int maxWidth)
{
    // Looked up once per process; later calls reuse the result, an empty one too.
    static const std::string kFont = host::FindSystemJapaneseFont();
    host::FontRasterizer font;
    if (kFont.empty() || !font.Open(kFont, pixelHeight)) return false;
    int pen = x;
    for (const char ch : text) {
        host::GlyphBitmap g;
        // A character that can't be rendered takes no space, here and in TextWidth, so both agree.
        // The cast stops bytes above 127 from becoming huge codes.
        if (!font.Render(uint32_t(uint8_t(ch)), g)) continue;
        for (int gy = 0; gy < g.height; ++gy)
            for (int gx = 0; gx < g.width; ++gx) {
                // The ascender turns the top edge y into a baseline, from which g.top counts
                // upwards.
                const int dx = pen + g.left + gx, dy = y + font.ascender() - g.top + gy;
                const uint32_t a = g.coverage[size_t(gy * g.width + gx)];
                if (a == 0 || dx < 0 || dy < 0 || dx >= width || dy >= height || dx >= x + maxWidth) continue;
                uint32_t& d = px[size_t(dy) * size_t(width) + size_t(dx)];
                // Blend the glyph's coverage over what is there, keeping the stronger alpha.
                const auto mix = [&](int shift) {
                    const uint32_t over = (colour >> shift) & 0xFF, under = (d >> shift) & 0xFF;
                    return ((over * a + under * (255 - a)) / 255) << shift;
                };
                // The colour's own alpha counts only here; the channels mix by coverage alone, so
                // 255 replaces and 128 over black gives about half.
                const uint32_t alpha = std::max(d >> 24, (((colour >> 24) * a) / 255));
                d = alpha << 24 | mix(16) | mix(8) | mix(0);
            }
        pen += g.advance;
    }
    return true;
}

int PixelCanvas::TextWidth(int pixelHeight, const std::string& text)
{
    static const std::string kFont = host::FindSystemJapaneseFont();
    host::FontRasterizer font;
    if (kFont.empty() || !font.Open(kFont, pixelHeight)) return 0;
    int width = 0;
    for (const char ch : text) {
        host::GlyphBitmap g;
        if (font.Render(uint32_t(uint8_t(ch)), g)) width += g.advance;
    }
    return width;
}

std::vector<uint8_t> PixelCanvas::Tga() const { return WriteTga32(width, height, px); }
