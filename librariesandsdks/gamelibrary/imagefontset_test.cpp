/*
 * Checks glyph lookup end to end, from a table and bitmap pages on disk to the cell coordinates
 * handed back. The fixture builds a small data folder for each test and points the host at it, so
 * loading takes its normal path through the table to the pages. The loaded sets live in one shared
 * object, so each test has to leave it empty for the next.
 */
#include "librariesandsdks/gamelibrary/imagefontset.h"

#include <unistd.h>

#include "host/file.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// An uncompressed 24-bit BMP of the given size (rows padded to 4 bytes).
std::string Bmp(int w, int h)
{
    // Rounds the three bytes per pixel up to a multiple of 4: a width of 5 gives 15 bytes, stored
    // as 16.
    const int row = (w * 3 + 3) & ~3;
    const int size = 54 + row * h;
    std::string s(static_cast<std::size_t>(size), '\0');
    // BMP header fields are little-endian, so the lowest byte goes first whatever the host's byte
    // order.
    auto put32 = [&](int at, int v) {
        for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(at + i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    s[0] = 'B';
    s[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    s[26] = 1;
    s[28] = 24;
    put32(34, row * h);
    return s;
}

class ImageSets : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's folder.
        dir_ = std::filesystem::temp_directory_path() / ("zv_imagefontset_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "grpdat" / "FontEx");
        host::SetDataFolder(dir_.string());
        Write("grpdat/FontEx/b24_000.bmp", Bmp(96, 48));   // 4 x 2 cells
        Write("grpdat/FontEx/b24_001.bmp", Bmp(96, 48));
        Write("grpdat/FontEx/b32_000.bmp", Bmp(100, 64));  // 3 x 2 cells
        // The last row has no cell size; the count of 2 expected below shows that it is left out.
        Write("grpdat/FontEx/FontExList.csv",
              "24,grpdat/FontEx/b24,2\r\n32,grpdat/FontEx/b32,1\r\n,ignored,1\r\n");
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so the textures go while
        // `graphics` still exists.
        GetImageFontSet().Release();
        host::SetDataFolder(".");
        std::filesystem::remove_all(dir_);
    }
    void Write(const std::string& path, const std::string& bytes)
    {
        std::ofstream(dir_ / path, std::ios::binary) << bytes;
    }
    std::filesystem::path dir_;
    RecordingGraphics graphics;
};

TEST_F(ImageSets, NearestSizeAndCells)
{
    IMAGE_FONT_ROW rows[8];
    ASSERT_EQ(LoadFontExList(rows, 8), 2);
    ASSERT_TRUE(LoadImageFontSets());
    CImageFontSet& set = GetImageFontSet();
    ASSERT_EQ(set.GetEntryCount(), 2);
    struct Case {
        int size, entry;
    };
    // 28 is 4 away from both 24 and 32, and the tie goes to the larger size. 8 and 40 lie outside
    // the range and take the nearest end.
    for (const Case c : {Case{24, 0}, Case{27, 0}, Case{28, 1}, Case{40, 1}, Case{8, 0}})
        EXPECT_EQ(set.FindNearestSize(c.size), c.entry) << c.size;

    int x = 0, y = 0, w = 0, h = 0;
    EXPECT_NE(set.FindGlyph(13, 24, x, y, w, h), nullptr);  // page 1, cell 5: column 1, row 1
    EXPECT_EQ(x, 24);
    EXPECT_EQ(y, 24);
    EXPECT_EQ(w, 24);
    // Two pages of 8 cells hold glyphs 0 to 15. A failed lookup also sets the width to 0.
    EXPECT_EQ(set.FindGlyph(16, 24, x, y, w, h), nullptr);  // one past the last cell
    EXPECT_EQ(w, 0);
    // The 4 pixels left over make no column, so glyph 5 is column 2 of row 1, at 64, 32.
    EXPECT_NE(set.FindGlyph(5, 32, x, y, w, h), nullptr);   // 3 columns on a 100-pixel page
    EXPECT_EQ(x, 64);
    EXPECT_EQ(y, 32);
}

TEST_F(ImageSets, AMissingPageEmptiesTheWholeSet)
{
    // Only the 24 set loses a page, yet the intact 32 set must not stay loaded either.
    std::filesystem::remove(dir_ / "grpdat/FontEx/b24_001.bmp");
    EXPECT_FALSE(LoadImageFontSets());
    EXPECT_EQ(GetImageFontSet().GetEntryCount(), 0);
    int x, y, w, h;
    EXPECT_EQ(GetImageFontSet().FindGlyph(0, 24, x, y, w, h), nullptr);

    // A cell size of 0, or one larger than the page, loads nothing (no division by zero).
    for (int cell : {0, 200}) {
        IMAGE_FONT_ROW row;
        row.cellSize = cell;
        std::snprintf(row.baseName, sizeof(row.baseName), "grpdat/FontEx/b32");
        row.pageCount = 1;
        EXPECT_FALSE(GetImageFontSet().Load(&row, 1)) << cell;
        EXPECT_EQ(GetImageFontSet().GetEntryCount(), 0) << cell;
    }
}

}  // namespace
