// A picture of ARGB pixels for the generated sample images: filled rectangles clipped to its
// edges, seven-segment digits, and the picture as an uncompressed TGA.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PixelCanvas {
    int width, height;
    std::vector<uint32_t> px;
    PixelCanvas(int w, int h, uint32_t fill = 0);
    void Fill(int x, int y, int w, int h, uint32_t colour);
    // A filled disc of radius `r` centred on (cx, cy), clipped to the picture.
    void Disc(int cx, int cy, int r, uint32_t colour);
    // The digit 0-9 as seven segments `thickness` pixels thick in the `w` x `h` box at (x, y).
    void SevenSegmentDigit(int x, int y, int w, int h, int thickness, int digit, uint32_t colour);
    // A line of ASCII text in the machine's system font, `pixelHeight` high, its top-left at
    // (x, y), blended over the picture in the colour and clipped to `maxWidth` pixels; false (the
    // picture unchanged) when the machine has no system font.
    bool Text(int x, int y, int pixelHeight, const std::string& text, uint32_t colour, int maxWidth = 1 << 20);
    // The width in pixels of `text` drawn `pixelHeight` high; 0 when the machine has no system font.
    static int TextWidth(int pixelHeight, const std::string& text);
    [[nodiscard]] std::vector<uint8_t> Tga() const;
};
