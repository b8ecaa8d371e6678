#include "code/loadcharaset/charapalette.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void Le32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Palette p of a file: colour k is (alpha 0x80, p, k, 0x10 + p) so each palette is recognisable and
// the first byte of every colour (blue) is 0x10 + p.
uint32_t Colour(uint32_t p, uint32_t k) { return 0x80000000u | (p << 16) | (k << 8) | ((0x10 + p) & 0xFF); }

void Palettes(std::vector<uint8_t>& b, uint32_t count)
{
    for (uint32_t p = 0; p < count; ++p) {
        for (uint32_t k = 0; k < 256; ++k) Le32(b, Colour(p, k));
    }
}

std::vector<uint8_t> Plain(uint32_t count)
{
    std::vector<uint8_t> b;
    Le32(b, count);
    Palettes(b, count);
    return b;
}

std::vector<uint8_t> Extended(uint32_t split, uint32_t count)
{
    std::vector<uint8_t> b;
    Le32(b, 0xFFFF);
    Le32(b, split);
    Le32(b, 0);
    Le32(b, count);
    Palettes(b, count);
    return b;
}

uint32_t Rgb(uint32_t c) { return c & 0x00FFFFFF; }
uint32_t Alpha(uint32_t c) { return c >> 24; }

TEST(CharaPalette, PlainSplitFileWithoutAlphaPalette)
{
    CCharaPalette pal;
    ASSERT_TRUE(pal.ReadPalettes(Plain(8), 0));
    EXPECT_EQ(pal.GetCount(), 65);
    for (int page = 0; page < 4; ++page) {
        EXPECT_EQ(Rgb(pal.GetRow(page, 0)[7]), Rgb(Colour(page, 7)));
        EXPECT_EQ(Rgb(pal.GetRow(page, 8)[7]), Rgb(Colour(page + 4, 7)));  // alternate colours
        // Colour 0 transparent, all others opaque without a 65th palette.
        EXPECT_EQ(Alpha(pal.GetRow(page, 0)[0]), 0u);
        EXPECT_EQ(Alpha(pal.GetRow(page, 0)[9]), 255u);
        EXPECT_EQ(Alpha(pal.GetRow(page, 8)[9]), 255u);
    }
    // Palette 5 has no page: the default grey ramp.
    EXPECT_FALSE(pal.HasPage(5));
    EXPECT_EQ(pal.GetRow(5, 0)[7], 0xFF070707u);
}

TEST(CharaPalette, SixtySixPalettesGiveTheAlphaPage)
{
    CCharaPalette pal;
    ASSERT_TRUE(pal.ReadPalettes(Plain(66), 2));
    // Page 64 takes palette 64 of the file, the alternate colours of page 31.
    EXPECT_EQ(Rgb(pal.GetRow(64, 2)[3]), Rgb(Colour(64, 3)));
    EXPECT_EQ(Rgb(pal.GetRow(31, 10)[3]), Rgb(Colour(64, 3)));
    // Its first bytes (0x10 + 64) are the alpha of colours 1-255 in every page; colour 0 is clear.
    EXPECT_EQ(Alpha(pal.GetRow(0, 2)[1]), 0x50u);
    EXPECT_EQ(Alpha(pal.GetRow(32, 10)[255]), 0x50u);
    EXPECT_EQ(Alpha(pal.GetRow(0, 2)[0]), 0u);
    // Other variants' rows keep the grey ramp.
    EXPECT_EQ(pal.GetRow(0, 0)[7], 0xFF070707u);
}

TEST(CharaPalette, ExtendedUnsplitKeepsTheFilesAlpha)
{
    CCharaPalette pal;
    ASSERT_TRUE(pal.ReadPalettes(Extended(0, 3), 1));
    for (int page = 0; page < 3; ++page) {
        EXPECT_EQ(pal.GetRow(page, 1)[0], Colour(page, 0));
        EXPECT_EQ(pal.GetRow(page, 9)[200], Colour(page, 200));
    }
    EXPECT_FALSE(pal.HasPage(3));
    EXPECT_FALSE(pal.HasPage(64));
    // Extended and split: halves as in the plain form, alpha untouched.
    CCharaPalette split;
    ASSERT_TRUE(split.ReadPalettes(Extended(1, 4), 0));
    EXPECT_EQ(split.GetRow(1, 8)[5], Colour(3, 5));
}

TEST(CharaPalette, CorruptImagesAreRefusedAndChangeNothing)
{
    std::vector<uint8_t> truncated = Plain(8);
    truncated.resize(truncated.size() - 1);
    std::vector<uint8_t> huge;
    Le32(huge, 0x40000000);  // a count whose bytes overflow 32 bits
    Palettes(huge, 1);
    std::vector<uint8_t> shortExtended;
    Le32(shortExtended, 0xFFFF);
    Le32(shortExtended, 0);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int row;
    } cases[] = {
        {"empty", {}, 0},
        {"three bytes", {1, 0, 0}, 0},
        {"truncated list", truncated, 0},
        {"huge count", huge, 0},
        {"short extended header", shortExtended, 0},
        {"row 8", Plain(2), 8},
        {"row -1", Plain(2), -1},
    };
    for (const auto& c : cases) {
        CCharaPalette pal;
        EXPECT_FALSE(pal.ReadPalettes(c.bytes, c.row)) << c.name;
        EXPECT_EQ(pal.GetCount(), 0) << c.name;
        EXPECT_FALSE(pal.HasPage(0)) << c.name;
    }
}

TEST(CharaPalette, SetPaletteAndRows)
{
    CCharaPalette pal;
    ASSERT_TRUE(pal.ReadPalettes(Plain(4), 0));
    pal.SetPalette(70, 3);  // beyond the count: the number stays
    EXPECT_EQ(pal.GetNumber(), 0);
    EXPECT_EQ(pal.GetCurrentRow(), 3);
    pal.SetPalette(64, 0);
    EXPECT_EQ(pal.GetNumber(), 64);
    uint32_t colours[256];
    for (uint32_t k = 0; k < 256; ++k) colours[k] = 0xFF000000u | k;
    SetPaletteRow(pal, 10, 2, colours);
    SetPaletteAltRow(pal, 10, 2, colours);
    EXPECT_EQ(pal.GetRow(10, 2)[9], 0xFF000009u);
    EXPECT_EQ(pal.GetRow(10, 10)[9], 0xFF000009u);
    SetPaletteRow(pal, 65, 0, colours);  // no page 65: nothing happens
    pal.Release();
    EXPECT_EQ(pal.GetCount(), 0);
    EXPECT_FALSE(pal.HasPage(0));
}

}  // namespace
