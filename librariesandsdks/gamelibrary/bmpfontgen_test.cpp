#include "librariesandsdks/gamelibrary/bmpfontgen.h"

#include "host/file.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

class RecordingSink : public IBMGlyphSink {
public:
    void DrawGlyphQuad(const BMGlyphQuad& quad) override { quads.push_back(quad); }
    std::vector<BMGlyphQuad> quads;
};

void Put16(std::vector<std::uint8_t>& v, unsigned x) { v.push_back(x & 0xFF); v.push_back((x >> 8) & 0xFF); }
void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) { Put16(v, x & 0xFFFF); Put16(v, x >> 16); }

// A tiny font written by hand from the layout: line height 20, base 16, one page "f_0.png",
// glyphs 'A' (x advance 10), 'B' (stored 2 wide, advance 7), '*' and the hiragana "a" U+3042
// (Shift-JIS 0x82A0).
std::vector<std::uint8_t> TinyFont()
{
    const std::uint8_t header[] = {
        'B', 'M', 'F', 3,
        // info block: type 1, size 18
        1, 18, 0, 0, 0,
        20, 0,        // font size
        0, 0,         // bit field, character set
        100, 0,       // stretch H
        1,            // antialiasing
        2, 0, 0, 0,   // padding up, right, down, left
        1, 1,         // spacing
        0,            // outline
        'T', 'n', 'y', 0,
        // common block: type 2, size 15
        2, 15, 0, 0, 0,
        20, 0, 16, 0, 0, 1, 0, 1, 1, 0,  // line height, base, scale W, scale H, pages
        0, 0, 0, 0, 0,
        // pages block: type 3, size 8
        3, 8, 0, 0, 0,
        'f', '_', '0', '.', 'p', 'n', 'g', 0,
        // chars block: type 4, size 80 (four records)
        4, 80, 0, 0, 0,
    };
    std::vector<std::uint8_t> v(std::begin(header), std::end(header));
    auto glyph = [&](std::uint32_t id, int x, int y, int w, int h, int xo, int yo, int xa, int page) {
        Put32(v, id);
        Put16(v, x); Put16(v, y); Put16(v, w); Put16(v, h);
        Put16(v, static_cast<std::uint16_t>(xo)); Put16(v, static_cast<std::uint16_t>(yo));
        Put16(v, static_cast<std::uint16_t>(xa));
        v.push_back(static_cast<std::uint8_t>(page));
        v.push_back(15);
    };
    glyph('A', 0, 0, 8, 12, 1, 2, 10, 0);
    glyph('B', 10, 0, 2, 12, 0, 4, 7, 0);
    glyph('*', 20, 0, 6, 6, 0, 0, 8, 0);
    glyph(0x3042, 30, 0, 18, 18, 0, 1, 20, 7);  // page 7 does not exist: drawn untextured
    return v;
}

CBMFont& LoadedFont(CBMFont& font)
{
    font.codePageType = 0;
    EXPECT_TRUE(font.ParseFontData(TinyFont())) << font.GetParseError();
    return font;
}

// The tiny font as a file in a temporary data folder, loaded through the file layer.
class FontFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = std::filesystem::temp_directory_path() /
               ("zv_bmfont_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir_ / "Font");
        const auto bytes = TinyFont();
        std::ofstream(dir_ / "Font" / "tiny.fnt", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        host::SetDataFolder(dir_.string());
        font.codePageType = 0;
        ASSERT_TRUE(font.Load("Font/tiny.fnt"));
    }
    void TearDown() override
    {
        ReleaseAllBMFontSlots();
        host::SetDataFolder(".");
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
    CBMFont font;
    RecordingSink sink;
};

TEST(BMFont, ParsesTheHandWrittenFile)
{
    CBMFont font;
    LoadedFont(font);
    EXPECT_EQ(font.fontSize, 20);
    EXPECT_EQ(font.paddingUp, 2);
    EXPECT_EQ(font.fontName, "Tny");
    EXPECT_EQ(font.lineHeight, 20);
    EXPECT_EQ(font.base, 16);
    EXPECT_EQ(font.pageCount, 1);
    ASSERT_EQ(font.pageNames.size(), 1u);
    EXPECT_EQ(font.pageNames[0], "f_0.png");
    EXPECT_EQ(font.GetGlyphIndex('A'), 0);
    EXPECT_EQ(font.GetGlyphIndex(0x82A0), 3);  // Unicode id converted to Shift-JIS
    EXPECT_EQ(font.GetGlyphIndex('C'), CBMFont::kNoGlyph);
    BMGlyph g;
    ASSERT_TRUE(font.GetGlyph(1, g));
    EXPECT_EQ(g.width, 3);  // stored 2, one texel more
    EXPECT_EQ(g.yOffset, 4);
    EXPECT_FALSE(font.GetGlyph(4, g));
}

TEST(BMFont, RejectsBrokenFiles)
{
    const std::vector<std::uint8_t> good = TinyFont();
    struct Case {
        const char* name;
        std::vector<std::uint8_t> data;
    };
    std::vector<Case> cases;
    auto wrongSignature = good;
    wrongSignature[3] = 2;
    cases.push_back({"wrong version", wrongSignature});
    cases.push_back({"cut inside the chars block", {good.begin(), good.end() - 7}});
    cases.push_back({"cut before the chars block", {good.begin(), good.begin() + 62}});
    auto bigBlock = good;
    bigBlock[5] = 0xFF;  // info block size past the end
    bigBlock[6] = 0xFF;
    cases.push_back({"block size past the end", bigBlock});
    auto smallCommon = good;
    smallCommon[28] = 3;  // common block of 3 bytes: the next blocks shift, the fields are cut
    cases.push_back({"common block too small", smallCommon});
    cases.push_back({"empty", {}});
    for (const Case& c : cases) {
        CBMFont font;
        font.codePageType = 0;
        EXPECT_FALSE(font.ParseFontData(c.data)) << c.name;
        EXPECT_FALSE(font.GetParseError().empty()) << c.name;
    }
    // A font without a line height keeps its scale instead of dividing by zero.
    CBMFont empty;
    EXPECT_EQ(empty.SetPixelHeight(30), 100);
    EXPECT_EQ(empty.GetTextWidth("A"), 0u);
}

TEST_F(FontFile, WidthIsAdvancesPlusSpacing)
{
    EXPECT_TRUE(font.loaded());
    EXPECT_EQ(font.GetTextWidth("AB"), 10u + 1 + 7 + 1);
    // A character without a glyph uses '*'.
    EXPECT_EQ(font.GetTextWidth("C"), 8u + 1);
    font.fixedAdvance = false;
    // Stored 8 wide -> 9 after the +1; stored 2 -> 3, plus 2.
    EXPECT_EQ(font.GetTextWidth("AB"), 9u + 1 + 5 + 1);
    EXPECT_EQ(font.GetTextWidth(nullptr), 0u);
}

TEST_F(FontFile, DrawQueuesOneQuadPerGlyph)
{
    const unsigned width = font.DrawText(sink, 100, 50, "A\x82\xA0" "B", 0xFF112233, 7);
    EXPECT_EQ(width, 10u + 1 + 20 + 1 + 7 + 1);
    ASSERT_EQ(sink.quads.size(), 3u);
    const BMGlyphQuad& a = sink.quads[0];
    EXPECT_EQ(a.x, 101);  // x offset 1
    EXPECT_EQ(a.y, 52);   // y offset 2
    EXPECT_EQ(a.width, 9);
    EXPECT_EQ(a.height, 13);
    EXPECT_EQ(a.srcX, 0);
    EXPECT_EQ(a.srcWidth, 9);
    EXPECT_EQ(a.color, 0xFF112233u);
    EXPECT_EQ(a.layer, 7);
    EXPECT_TRUE(a.scaled);
    EXPECT_EQ(a.filterMode, 0);  // unscaled: the caller's filter
    EXPECT_EQ(sink.quads[1].x, 111);  // the double-byte glyph after 10 + 1
    EXPECT_EQ(sink.quads[1].texture, nullptr);  // its page does not exist
    EXPECT_EQ(sink.quads[2].x, 132);

    // Twice the size: doubled quads, linear filtering.
    sink.quads.clear();
    font.SetPixelHeight(40);
    font.DrawText(sink, 0, 0, "A", 0xFFFFFFFF, 0);
    ASSERT_EQ(sink.quads.size(), 1u);
    EXPECT_EQ(sink.quads[0].width, 18);
    EXPECT_EQ(sink.quads[0].height, 26);
    EXPECT_EQ(sink.quads[0].x, 2);
    EXPECT_EQ(sink.quads[0].filterMode, 2);

    font.SetPixelHeight(20);
    sink.quads.clear();
    font.DrawTextCentered(sink, 100, 0, "AB", 0xFFFFFFFF, 0);  // 19 wide -> starts 9 left
    EXPECT_EQ(sink.quads[0].x, 100 - 9 + 1);
}

TEST_F(FontFile, DrawListTextEndsWithPointFiltering)
{
    RecordingGraphics graphics;
    // Unscaled glyphs are queued under the caller's filter; scaled ones linear. Either way the
    // filter mode is point after the text.
    struct Case {
        const char* name;
        uint8_t callerFilter;
        int pixelHeight;  // the font's line height is 20
        uint8_t glyphFilter;
    };
    const Case cases[] = {
        {"unscaled keeps linear", 2, 20, 2},
        {"unscaled keeps anisotropic", 3, 20, 3},
        {"scaled turns linear", 1, 40, 2},
    };
    for (const Case& c : cases) {
        ResetDrawList(nullptr);
        font.SetPixelHeight(c.pixelHeight);
        SetDrawFilterMode(c.callerFilter);
        font.DrawText(nullptr, 100, 50, "A", 0xFFFFFFFF, 3);
        EXPECT_EQ(GetDrawFilterMode(), 1) << c.name;
        const auto prims = CollectDrawPrims(nullptr);
        ASSERT_EQ(prims.size(), 1u) << c.name;
        EXPECT_EQ(prims[0]->filter, c.glyphFilter) << c.name;
    }
    font.SetPixelHeight(20);
    ResetDrawList(nullptr);
    EXPECT_EQ(font.DrawText(nullptr, 100, 50, "A", 0xFFFFFFFF, 3), 11u);
    const auto prims = CollectDrawPrims(nullptr);
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0]->kind, DPK_SCREEN_QUAD);
    EXPECT_EQ(prims[0]->screen[0].x, 101.0f);
    EXPECT_EQ(prims[0]->screen[0].y, 52.0f);

    // A Simplified Chinese font of line height 33 draws 5 pixels higher.
    ResetDrawList(nullptr);
    font.codePageType = 3;
    font.lineHeight = 33;
    font.DrawText(nullptr, 100, 50, "A", 0xFFFFFFFF, 3);
    ASSERT_EQ(CollectDrawPrims(nullptr).size(), 1u);
    EXPECT_EQ(CollectDrawPrims(nullptr)[0]->screen[0].y, 47.0f);
    ResetDrawList(nullptr);
}

TEST_F(FontFile, NegativeAdvancesCarryThePenOutOfRangeSafely)
{
    // 'B' with the most negative advance: 70,000 of them move the pen below the int range. The
    // quads stay at the lowest int instead of an undefined conversion, and aligned text wraps in
    // 32 bits.
    auto bytes = TinyFont();
    constexpr std::size_t kAdvanceOfB = 65 + 20 + 16;  // header, glyph 'A', offset in the record
    bytes[kAdvanceOfB] = 0x00;
    bytes[kAdvanceOfB + 1] = 0x80;
    std::ofstream(dir_ / "Font" / "back.fnt", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    CBMFont back;
    back.codePageType = 0;
    ASSERT_TRUE(back.Load("Font/back.fnt"));
    const std::string text(70000, 'B');
    back.DrawText(sink, 0, 0, text.c_str(), 0xFFFFFFFF, 0);
    ASSERT_EQ(sink.quads.size(), text.size());
    EXPECT_EQ(sink.quads.front().x, 0);
    EXPECT_EQ(sink.quads[1].x, -32767);
    EXPECT_EQ(sink.quads.back().x, INT_MIN);
    const unsigned width = back.GetTextWidth(text.c_str());
    for (const int x : {0, INT_MAX - 5, INT_MIN + 5}) {
        sink.quads.clear();
        back.DrawTextRightAligned(sink, x, 0, "BB", 0xFFFFFFFF, 0);
        ASSERT_EQ(sink.quads.size(), 2u);
        // The pen is a float: far from 0 it keeps 24 bits.
        const int rightStart = static_cast<int>(static_cast<unsigned>(x) - back.GetTextWidth("BB"));
        EXPECT_NEAR(sink.quads[0].x, rightStart, 256);
        sink.quads.clear();
        back.DrawTextCentered(sink, x, 0, text.c_str(), 0xFFFFFFFF, 0);
        EXPECT_NEAR(sink.quads.front().x, static_cast<int>(static_cast<unsigned>(x) - width / 2), 256);
    }
}

class ReplaceList : public CReplaceWordListBase {
public:
    const char* FindReplacement(const char* word) const override
    {
        if (std::strcmp(word, "k") == 0) return "AB";
        if (std::strcmp(word, "loop") == 0) return "<loop>A";  // starts with itself
        return nullptr;
    }
};

TEST_F(FontFile, ReplaceWordsAreDrawnAndNeverLoop)
{
    ReplaceList list;
    CReplaceWordListBase::Register(&list);
    EXPECT_EQ(font.GetTextWidth("<k>A"), font.GetTextWidth("ABA"));
    SetReplaceWordSwitch(1);
    EXPECT_EQ(font.GetTextWidth("<k>"), 3u * 9);  // '<', 'k' and '>' all drawn as '*'
    SetReplaceWordSwitch(0);
    // A word whose replacement starts with itself stops after a few levels.
    EXPECT_GT(font.GetTextWidth("<loop>"), 0u);
    CReplaceWordListBase::Register(nullptr);
}

TEST_F(FontFile, SlotsShareAndReleaseByOwner)
{
    const std::string path = "Font/tiny.fnt";
    EXPECT_EQ(LoadBMFontSlot(path.c_str(), 0, 4, 4), 1);
    ShareBMFontSlot(0, 4);
    ASSERT_NE(GetBMFont(0), nullptr);
    EXPECT_EQ(GetBMFont(0), GetBMFont(4));
    ReleaseBMFontSlot(0);  // only a reference: the owner keeps its font
    EXPECT_EQ(GetBMFont(0), nullptr);
    ASSERT_NE(GetBMFont(4), nullptr);
    EXPECT_TRUE(GetBMFont(4)->loaded());

    // A missing file leaves an unloaded font that draws nothing.
    EXPECT_EQ(LoadBMFontSlot("Font/missing.fnt", 0, 5, 5), 1);
    ASSERT_NE(GetBMFont(5), nullptr);
    EXPECT_FALSE(GetBMFont(5)->loaded());
    EXPECT_EQ(GetBMFont(5)->DrawText(sink, 0, 0, "A", 0, 0), 0u);

    // Fit: glyph tops are padding 2 + y offset; 'A' (2+2=4, height 13) and the double-byte glyph
    // (2+1=3, height 19) overflow a line of 12; top 3 and 4 tie, the lower wins.
    FitBMFontToLineHeight(4, 12);
    EXPECT_EQ(GetBMFont(4)->lineHeight, 12);
    EXPECT_EQ(GetBMFont(4)->GetVerticalOffset(), -3);
    GetBMFont(4)->codePageType = 5;
    FitBMFontToLineHeight(4, 12);
    EXPECT_EQ(GetBMFont(4)->GetVerticalOffset(), 0);
    ReleaseAllBMFontSlots();
    EXPECT_EQ(GetBMFont(4), nullptr);
}

}  // namespace

#include "librariesandsdks/gamelibrary/bmpglyphfont.h"

namespace {

// A glyph file written by hand: version, name, header values, two glyph records.
std::vector<std::uint8_t> TinyGlyphFile(std::uint32_t count)
{
    std::vector<std::uint8_t> v(62, 0);
    std::memcpy(v.data(), "1.2.2", 5);
    std::memcpy(v.data() + 32, "gly", 3);
    v[48] = 7;
    v[52] = static_cast<std::uint8_t>(count);
    v[56] = 1;  // page count
    auto record = [&](std::uint32_t code, std::uint16_t first) {
        Put32(v, code);
        for (int i = 0; i < 9; ++i) Put16(v, first + i);
    };
    record('A', 10);
    record(0x3042, 20);
    return v;
}

TEST(BMGlyphFont, ParsesAndChecksItsRecords)
{
    CBMGlyphFont_base font;
    font.codePageType = 0;
    ASSERT_TRUE(font.ParseData(TinyGlyphFile(2))) << font.GetParseError();
    EXPECT_EQ(font.name, "gly");
    EXPECT_EQ(font.header1, 7);
    EXPECT_EQ(font.pageCount, 1);
    EXPECT_EQ(font.GetGlyphIndex('A'), 0);
    EXPECT_EQ(font.GetGlyphIndex(0x82A0), 1);
    EXPECT_EQ(font.glyphs()[1].values[8], 28);
    // A count beyond the records, a wrong version, a cut header.
    EXPECT_FALSE(font.ParseData(TinyGlyphFile(3)));
    auto wrong = TinyGlyphFile(2);
    wrong[4] = '3';
    EXPECT_FALSE(font.ParseData(wrong));
    EXPECT_FALSE(font.ParseData(std::vector<std::uint8_t>(40, 0)));
    EXPECT_EQ(BMFontCharLengthSJIS(0x82), 2);
    EXPECT_EQ(BMFontCharLengthSJIS(0xFD), 1);
}

}  // namespace
