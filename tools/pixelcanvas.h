// A picture of ARGB pixels for the generated sample images: filled rectangles clipped to its
// edges, seven-segment digits, and the picture as an uncompressed TGA.
#pragma once

#include <cstdint>
#include <vector>

struct PixelCanvas {
    int width, height;
    std::vector<uint32_t> px;
    PixelCanvas(int w, int h, uint32_t fill = 0);
    void Fill(int x, int y, int w, int h, uint32_t colour);
    // The digit 0-9 as seven segments `thickness` pixels thick in the `w` x `h` box at (x, y).
    void SevenSegmentDigit(int x, int y, int w, int h, int thickness, int digit, uint32_t colour);
    [[nodiscard]] std::vector<uint8_t> Tga() const;
};
