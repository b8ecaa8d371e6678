// Writer of ".fnt" bitmap fonts (binary version 3 of the bitmap font generator): info, common,
// pages and chars blocks, little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FntGlyph {
    uint32_t id = 0;  // Unicode value
    uint16_t x = 0, y = 0, width = 0, height = 0;
    int16_t xOffset = 0, yOffset = 0, xAdvance = 0;
    uint8_t page = 0, channel = 15;
};

struct FntDesc {
    int16_t fontSize = 16;
    uint16_t stretchH = 100;
    uint8_t paddingUp = 0, paddingRight = 0, paddingDown = 0, paddingLeft = 0;
    uint8_t spacingH = 1, spacingV = 1;
    std::string name = "font";
    uint16_t lineHeight = 16, base = 13, scaleW = 256, scaleH = 256;
    std::vector<std::string> pages;  // page file names
    std::vector<FntGlyph> glyphs;
};

std::vector<uint8_t> WriteFnt(const FntDesc& desc);

// A font whose glyphs are all `cell` pixels square with that advance, laid out in rows on one
// page: for tests of layout that need many characters (ASCII 32-126 plus the given extra ids).
FntDesc MakeGridFntDesc(int cell, const std::vector<uint32_t>& extraIds, const std::string& page);
