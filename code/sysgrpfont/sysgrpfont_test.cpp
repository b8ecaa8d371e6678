/*
 * Checks the grid fonts against ini files written into a temporary data folder. The fixture writes
 * a tiny bitmap and three sections, loads them, and lets the tests draw into a recording sink, so
 * positions and source cells can be compared with numbers worked out by hand. The data folder is a
 * setting of the whole process, so the tests that change it set it back to "." when they finish.
 */
#include "code/sysgrpfont/sysgrpfont.h"

#include <unistd.h>

#include "host/file.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Keeps the quads in draw order, so an index in a test is the position among the visible bytes,
// not in the text.
class Recorder : public IBMGlyphSink {
public:
    void DrawGlyphQuad(const BMGlyphQuad& quad) override { quads.push_back(quad); }
    std::vector<BMGlyphQuad> quads;
};

// A 2 x 2 24-bit BMP, enough for a texture to load.
std::string TinyBmp()
{
    const unsigned char header[54] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0,
                                      2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0};
    std::string s(reinterpret_cast<const char*>(header), 54);
    // A row of two 3-byte pixels is padded from 6 to 8 bytes, so two rows take 16.
    s.append(16, '\xFF');
    return s;
}

class GridFontData : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test runs in parallel processes out of each other's folder.
        dir_ = std::filesystem::temp_directory_path() / ("zv_sysgrpfont_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "System");
        host::SetDataFolder(dir_.string());
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // the font loads it.
        std::ofstream(dir_ / "grid.bmp", std::ios::binary) << TinyBmp();
        // The first section leaves out FontWidthNum and has a second word after the file name,
        // which the loader drops. The second is a plain 16-column grid, and the third has a
        // texture width of 0.
        std::ofstream(dir_ / "System" / "_sysfont.ini", std::ios::binary)
            << "[DATA00]\r\nFontWidth=16\r\nFontHeight=20\r\nDefault=12\r\n<A>=10\r\n< >=6\r\n"
               "FontStartU=2\r\nFontStartV=4\r\nTexWidth=256\r\nTexHeight=256\r\n"
               "FileName=grid extra\r\n"
               "[DATA01]\r\nFontWidth=8\r\nFontHeight=8\r\nFontWidthNum=16\r\nTexWidth=128\r\n"
               "TexHeight=128\r\nFileName=grid\r\n"
               "[DATA02]\r\nFontWidth=8\r\nFontHeight=8\r\nTexWidth=0\r\nTexHeight=128\r\nFileName=grid\r\n";
        ASSERT_TRUE(font.Load());
    }
    void TearDown() override
    {
        font.Release();
        host::SetDataFolder(".");
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
    RecordingGraphics graphics;  // textures need a device
    // Declared after the graphics object and so destroyed before it, which lets the textures go
    // while the device exists.
    CSysGrpFont font;
    Recorder sink;
};

TEST_F(GridFontData, EntriesFromTheIni)
{
    ASSERT_NE(font.GetEntry(0), nullptr);
    EXPECT_TRUE(font.GetEntry(0)->valid);  // FontWidthNum missing: one cell per row
    EXPECT_EQ(font.GetEntry(0)->cellsPerRow, 1);
    EXPECT_TRUE(font.GetEntry(1)->valid);
    EXPECT_FALSE(font.GetEntry(2)->valid);  // TexWidth 0
    EXPECT_FALSE(font.GetEntry(3)->valid);  // no section
    // 'A' has a key of its own; 'B' has none and takes the section's default of 12.
    EXPECT_EQ(font.GetEntry(0)->advance['A'], 10);
    EXPECT_EQ(font.GetEntry(0)->advance['B'], 12);
}

TEST_F(GridFontData, DrawQueuesCellsAndSkipsBlanks)
{
    font.DrawText(0, sink, 100, 50, "A A", -1, -1, 0xFF00FF00, 3);
    ASSERT_EQ(sink.quads.size(), 2u);
    EXPECT_EQ(sink.quads[0].x, 100);
    EXPECT_EQ(sink.quads[1].x, 100 + 10 + 6);
    EXPECT_EQ(sink.quads[0].srcX, 2);
    // With one cell per row the column is always 0, so srcX stays at the origin 2 while 'A', cell
    // 33, lies at 33 x 20 + 4 = 664.
    EXPECT_EQ(sink.quads[0].srcY, ('A' - 32) * 20 + 4);
    EXPECT_EQ(sink.quads[0].layer, 3 + 256);
    EXPECT_EQ(sink.quads[0].width, 16);
    EXPECT_EQ(sink.quads[0].height, 20);

    // Drawn twice as wide: the advances double; measuring ignores the draw width.
    sink.quads.clear();
    font.DrawText(0, sink, 0, 0, "AA", 32, -1, 0xFFFFFFFF, 0);
    // The two 20s differ: this one is a single advance of 10 doubled by the scale 32 / 16, the
    // next is two unscaled advances of 10.
    EXPECT_EQ(sink.quads[1].x, 20);
    EXPECT_EQ(font.GetTextWidth(0, "AA"), 20);
    EXPECT_EQ(font.GetTextWidth(3, "AA"), 0);
    EXPECT_EQ(font.GetTextWidth(0, ""), 0);

    // A Shift-JIS lead byte advances by the default width; its trail byte is drawn as a byte.
    sink.quads.clear();
    font.DrawText(1, sink, 0, 0, "\x82\x41", -1, -1, 0xFFFFFFFF, 0);
    ASSERT_EQ(sink.quads.size(), 1u);
    // DATA01 sets no default advance, so the lead byte moves the pen by 16, although a cell is
    // only 8 wide.
    EXPECT_EQ(sink.quads[0].x, 16);
    EXPECT_EQ(sink.quads[0].srcX, (('A' - 32) % 16) * 8);
    EXPECT_EQ(sink.quads[0].srcY, (('A' - 32) / 16) * 8);

    sink.quads.clear();
    font.DrawText(2, sink, 0, 0, "A", -1, -1, 0xFFFFFFFF, 0);  // invalid entry
    font.DrawText(0, sink, 0, 0, nullptr, -1, -1, 0xFFFFFFFF, 0);
    EXPECT_TRUE(sink.quads.empty());
}

TEST_F(GridFontData, HugeIniValuesWrapOrSaturate)
{
    // Origins and advances at the top of the int range, and a draw width that scales the pen past
    // it: sums wrap in 32 bits, pen positions stop at the int range.
    std::ofstream(dir_ / "System" / "big.ini", std::ios::binary)
        << "[DATA00]\r\nFontWidth=1\r\nFontHeight=8\r\nFontWidthNum=16\r\nDefault=2147483647\r\n"
           "FontStartU=2147483647\r\nFontStartV=2147483647\r\nTexWidth=128\r\nTexHeight=128\r\n"
           "FileName=grid\r\n";
    CSysGrpFont big;
    ASSERT_TRUE(big.Load("System/big.ini"));
    ASSERT_TRUE(big.GetEntry(0)->valid);
    EXPECT_EQ(big.GetTextWidth(0, "AB"), -2);  // 2 x (2^31 - 1), wrapped
    // The scale is 2000000000 / 1, so a single advance takes the pen far beyond the int range.
    // Only the first quad, placed before any advance, keeps its true position.
    big.DrawText(0, sink, 0, 0, "AAA", 2000000000, -1, 0xFFFFFFFF, 0);
    ASSERT_EQ(sink.quads.size(), 3u);
    EXPECT_EQ(sink.quads[0].x, 0);
    EXPECT_EQ(sink.quads[1].x, INT_MAX);
    EXPECT_EQ(sink.quads[2].x, INT_MAX);
    // 'A' is cell 33: column 1, row 2.
    EXPECT_EQ(sink.quads[0].srcX, INT_MIN);
    // Row 2 of height 8 starts at 16, and 2147483647 + 16 wraps to INT_MIN + 15. In the same way
    // column 1 of width 1 wraps srcX to INT_MIN.
    EXPECT_EQ(sink.quads[0].srcY, INT_MIN + 15);
    big.Release();
}

// Needs no graphics object, because without an ini no texture is requested. Load still reports
// true, so `valid` is what shows the failure.
TEST(GridFont, MissingIniLeavesEveryEntryInvalid)
{
    host::SetDataFolder(std::filesystem::temp_directory_path().string());
    CSysGrpFont font;
    EXPECT_TRUE(font.Load("no/such/_sysfont.ini"));
    for (int i = 0; i < CSysGrpFont::kEntryCount; ++i) EXPECT_FALSE(font.GetEntry(i)->valid);
    host::SetDataFolder(".");
}

}  // namespace
