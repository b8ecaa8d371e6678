// Writer of character palette files (".pal"): a palette count and palettes of 256 colours, each a
// little-endian A8R8G8B8 word, in the plain form or the extended form (0xFFFF, split flag,
// reserved word, count).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

using CharaPaletteColours = std::array<uint32_t, 256>;

std::vector<uint8_t> WriteCharaPaletteFile(const std::vector<CharaPaletteColours>& palettes);
std::vector<uint8_t> WriteCharaPaletteFileExtended(const std::vector<CharaPaletteColours>& palettes, bool split);

// One page per palette, each palette also its page's alternate colours. The plain form splits its
// list in half (main colours, then alternates), so each palette is written twice.
std::vector<uint8_t> WriteCharaPalettePages(const std::vector<CharaPaletteColours>& pages);
