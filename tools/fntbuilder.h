// Builds a bitmap font (".fnt" description and page images) from a TrueType font, for the sample
// data and for pixel tests.
#pragma once

#include "tools/fntwriter.h"

#include <cstdint>
#include <string>
#include <vector>

struct BuiltFont {
    FntDesc desc;
    int pageWidth = 0;
    int pageHeight = 0;
    std::vector<std::vector<uint32_t>> pages;  // ARGB pixels per page: white, alpha = coverage
};

// Renders the code points (those the font has) at the pixel height; pages are named
// "<pagePrefix>_<n>.tga". False when the font file cannot be opened.
bool BuildBitmapFont(const std::string& ttfPath, int pixelHeight, const std::vector<uint32_t>& codepoints,
                     const std::string& pagePrefix, BuiltFont& out);

// An uncompressed 32-bit top-down TGA of ARGB pixels.
std::vector<uint8_t> WriteTga32(int width, int height, const std::vector<uint32_t>& argb);
