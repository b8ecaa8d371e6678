#include "librariesandsdks/gamelibrary/fontmanageex.h"
#include "librariesandsdks/gamelibrary/imagefontset.h"

#include "host/file.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "tools/fntwriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class Recorder : public IBMGlyphSink {
public:
    void DrawGlyphQuad(const BMGlyphQuad& quad) override { quads.push_back(quad); }
    std::vector<BMGlyphQuad> quads;
};

// Extra characters of the fake fonts: hiragana a and i, the horizontal bar (0x815C), the
// character 0x955C whose trail byte is a backslash, and the black circle (0x819C).
const std::vector<uint32_t> kExtra = {0x3042, 0x3044, 0x2015, 0x8868, 0x25CF};

// Main font: 20-pixel cells in slot 0; ruby and emphasis font: 10-pixel cells in slot 1.
class Layout : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = std::filesystem::temp_directory_path() /
               ("zv_fontmanage_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir_);
        host::SetDataFolder(dir_.string());
        WriteFont("main.fnt", 20);
        WriteFont("small.fnt", 10);
        LoadBMFontSlot("main.fnt", 0, 0, 0);
        LoadBMFontSlot("small.fnt", 0, 1, 1);
        ASSERT_TRUE(GetBMFont(0)->loaded());
        manager.SetGlyphSink(&sink);
        manager.SetRenderingForSink(true);
        manager.mainStyle().size = 20;
        FONT_CREATE_DESC ruby;
        ruby.font.Height = 10;
        manager.SetRubyFont(ruby, 1);
        manager.SetEmphasisFont(ruby, 1, 3);
    }
    void TearDown() override
    {
        ReleaseAllBMFontSlots();
        host::SetDataFolder(".");
        std::filesystem::remove_all(dir_);
    }
    void WriteFont(const std::string& name, int cell)
    {
        const auto bytes = WriteFnt(MakeGridFntDesc(cell, kExtra, "page.png"));
        std::ofstream(dir_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Where the glyph of a Unicode id sits on a grid page of the given cell size.
    static std::pair<int, int> SrcOf(uint32_t id, int cell)
    {
        int index = 0;
        if (id >= 32 && id < 127) {
            index = static_cast<int>(id - 32);
        } else {
            for (std::size_t i = 0; i < kExtra.size(); ++i)
                if (kExtra[i] == id) index = 95 + static_cast<int>(i);
        }
        const int perRow = 256 / cell;
        return {(index % perRow) * cell, (index / perRow) * cell};
    }
    bool Is(const BMGlyphQuad& q, uint32_t id, int cell) const
    {
        return std::make_pair(q.srcX, q.srcY) == SrcOf(id, cell) && q.height == cell;
    }
    std::vector<BMGlyphQuad> Cells(int size) const
    {
        std::vector<BMGlyphQuad> out;
        for (const auto& q : sink.quads)
            if (q.height == size) out.push_back(q);
        return out;
    }

    std::filesystem::path dir_;
    Recorder sink;
    CD3DXFontManageEx manager;
};

TEST_F(Layout, GlyphsColoursAndLineBreaks)
{
    manager.CD3DXFontManage::DrawText(10, 5, "AB\\nC", 0xFF102030, 0);
    ASSERT_EQ(sink.quads.size(), 3u);
    // Each glyph advances by its 20 pixels plus one pixel of letter spacing.
    EXPECT_EQ(sink.quads[0].x, 10);
    EXPECT_EQ(sink.quads[1].x, 31);
    EXPECT_EQ(sink.quads[1].y, 5);
    EXPECT_EQ(sink.quads[2].x, 10);
    EXPECT_EQ(sink.quads[2].y, 25);
    EXPECT_TRUE(Is(sink.quads[2], 'C', 20));
    EXPECT_EQ(sink.quads[0].color, 0xFF102030u);

    struct Case {
        const char* text;
        uint32_t color;
    };
    const Case colours[] = {
        {"\\@COLOR@<255,0,0,255>A", 0xFFFF0000u},
        {"\\@COLOR@<255,0,0>A", 0x00FF0000u},
        {"\\@COLOR@A", 0xFFFFFFFFu},  // no "<": colour kept, text goes on after the next ">" (none)
    };
    for (const Case& c : colours) {
        sink.quads.clear();
        manager.CD3DXFontManage::DrawText(0, 0, c.text, 0xFFFFFFFF, 0);
        if (std::strstr(c.text, "<")) {
            ASSERT_EQ(sink.quads.size(), 1u) << c.text;
            EXPECT_EQ(sink.quads[0].color, c.color) << c.text;
        } else {
            EXPECT_TRUE(sink.quads.empty()) << c.text;
        }
    }
}

TEST_F(Layout, CentringEscapesAndDoubleBytes)
{
    manager.CD3DXFontManage::DrawText(200, 0, "AB\\nC", 0xFFFFFFFF, 1);
    EXPECT_EQ(sink.quads[0].x, (200 - 42) / 2);  // centred on the first line only

    // A trail byte 0x5C is part of its character, never a backslash escape.
    sink.quads.clear();
    manager.CD3DXFontManage::DrawText(0, 0, "\x95\x5C" "n", 0xFFFFFFFF, 0);
    ASSERT_EQ(sink.quads.size(), 2u);
    EXPECT_TRUE(Is(sink.quads[0], 0x8868, 20));

    // The dash between apostrophes draws the bar, from a copy: the caller's text stays as it was.
    const std::string text = "\\'-'";
    const std::string before = text;
    for (int round = 0; round < 2; ++round) {
        sink.quads.clear();
        manager.CD3DXFontManage::DrawText(0, 0, text.c_str(), 0xFFFFFFFF, 0);
        ASSERT_EQ(sink.quads.size(), 1u);
        EXPECT_TRUE(Is(sink.quads[0], 0x2015, 20));
    }
    EXPECT_EQ(text, before);

    // In the base class an unknown tag is drawn from its "@"; another escaped byte is drawn.
    CD3DXFontManage base;
    base.SetGlyphSink(&sink);
    base.SetRenderingForSink(true);
    base.mainStyle().size = 20;
    sink.quads.clear();
    base.DrawText(0, 0, "\\@RUBY_S@x\\q", 0xFFFFFFFF, 0);
    EXPECT_EQ(sink.quads.size(), 10u);
    EXPECT_TRUE(Is(sink.quads[0], '@', 20));
    EXPECT_TRUE(Is(sink.quads.back(), 'q', 20));

    // Without rendering nothing is drawn.
    base.SetRenderingForSink(false);
    sink.quads.clear();
    base.DrawText(0, 0, "AB", 0xFFFFFFFF, 0);
    EXPECT_TRUE(sink.quads.empty());
}

TEST_F(Layout, ExplicitRubyWiderAndNarrowerThanItsBase)
{
    // Four ruby characters (11 pixels each) over two base glyphs (42 pixels): centred at -1,
    // then moved right to the line start.
    manager.DrawText(0, 20, "\\@RUBY_S@<>\x82\xA0\x82\xA2\x82\xA0\x82\xA2\\@RUBY_E@<>AB\\@RUBY_D@<>", 0xFF00FF00, 0);
    const auto base = Cells(20);
    const auto ruby = Cells(10);
    ASSERT_EQ(base.size(), 2u);
    ASSERT_EQ(ruby.size(), 4u);
    EXPECT_EQ(base[0].x, 0);
    EXPECT_EQ(ruby[0].x, 0);
    EXPECT_EQ(ruby[1].x, 11);
    EXPECT_EQ(ruby[0].y, 10);
    EXPECT_TRUE(Is(ruby[1], 0x3044, 10));
    EXPECT_EQ(ruby[0].color, 0xFF00FF00u);
    EXPECT_EQ(manager.GetWidestWidth(), 44);  // the ruby reaches past its base

    // One ruby character over the same base: centred in its slot.
    sink.quads.clear();
    manager.DrawText(0, 20, "\\@RUBY_S@<>\x82\xA0\\@RUBY_E@<>AB\\@RUBY_D@<>", 0xFFFFFFFF, 0);
    ASSERT_EQ(Cells(10).size(), 1u);
    EXPECT_EQ(Cells(10)[0].x, (42 - 11) / 2);
}

class SizedManager : public CD3DXFontManageEx {
public:
    void Size(int w, int h) { SetTargetSize(w, h); }
};

TEST_F(Layout, WideRubyIsKeptInsideTheTarget)
{
    struct Case {
        const char* name;
        std::string text;
        int x, y;
        int rubyX, rubyY;
    };
    const std::string four = "\x82\xA0\x82\xA2\x82\xA0\x82\xA2";
    const Case cases[] = {
        {"above the top, mode 0", "\\@RUBY_S@<0,-20>" + four + "\\@RUBY_E@<>AB\\@RUBY_D@<>", 0, 30, 0, 0},
        {"above line start - S, mode 2", "\\@RUBY_S@<0,-20>" + four + "\\@RUBY_E@<>AB\\@RUBY_D@<2>", 0, 30, 0, 20},
        {"past the right edge", "\\@RUBY_S@<>" + four + "\\@RUBY_E@<>AB\\@RUBY_D@<>", 90, 30, 100 - 44, 20},
        {"past the bottom", "\\@RUBY_S@<0,40>" + four + "\\@RUBY_E@<>AB\\@RUBY_D@<>", 0, 60, 0, 70},
    };
    for (const Case& c : cases) {
        SizedManager m;
        m.SetGlyphSink(&sink);
        m.SetRenderingForSink(true);
        m.Size(100, 80);
        m.mainStyle().size = 20;
        FONT_CREATE_DESC ruby;
        ruby.font.Height = 10;
        m.SetRubyFont(ruby, 1);
        sink.quads.clear();
        m.DrawText(c.x, c.y, c.text.c_str(), 0xFFFFFFFF, 0);
        const auto cells = Cells(10);
        ASSERT_EQ(cells.size(), 4u) << c.name;
        EXPECT_EQ(cells[0].x, c.rubyX) << c.name;
        EXPECT_EQ(cells[0].y, c.rubyY) << c.name;
    }
}

TEST_F(Layout, InlineMarkersRubyAndEmphasis)
{
    // Ruby start, base "AB", ruby text "a", ruby draw: the markers are not drawn.
    manager.DrawText(0, 20, "\x81\x73" "AB" "\x81\x83" "\x82\xA0" "\x81\x84" "C", 0xFFFFFFFF, 0);
    ASSERT_EQ(Cells(20).size(), 3u);
    ASSERT_EQ(Cells(10).size(), 1u);
    EXPECT_EQ(Cells(10)[0].x, (42 - 11) / 2);
    EXPECT_EQ(Cells(20)[2].x, 42);

    // Emphasis marker: a mark over every glyph of the passage, none over the blank.
    sink.quads.clear();
    manager.DrawText(0, 20, "\x81\x9C\x81\x83" "A B" "\x81\x84" "C", 0xFFFFFFFF, 0);
    const auto marks = Cells(10);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_TRUE(Is(marks[0], 0x25CF, 10));
    EXPECT_EQ(marks[0].x, (21 - 10) / 2);
    EXPECT_EQ(marks[0].y, 20 + 3 - 10);  // pen y + position parameter - mark size
    EXPECT_EQ(Cells(20).size(), 4u);
    EXPECT_FALSE(manager.emphasisOn());

    // The emphasis marker before anything but the bracket is an ordinary character.
    sink.quads.clear();
    manager.DrawText(0, 0, "\x81\x9C" "A", 0xFFFFFFFF, 0);
    EXPECT_EQ(Cells(20).size(), 2u);
    EXPECT_TRUE(Is(Cells(20)[0], 0x25CF, 20));
}

TEST_F(Layout, EuropeanMarkersAreThreeCharacters)
{
    LoadBMFontSlot("main.fnt", 5, 0, 0);
    LoadBMFontSlot("small.fnt", 5, 1, 1);
    manager.DrawText(0, 20, "#>1AB#>3a#>4C", 0xFFFFFFFF, 0);
    ASSERT_EQ(Cells(20).size(), 3u);
    ASSERT_EQ(Cells(10).size(), 1u);
    EXPECT_TRUE(Is(Cells(10)[0], 'a', 10));

    // Emphasis: the mark is a full stop, three times the emphasis height, moved by (5, 2).
    sink.quads.clear();
    manager.DrawText(0, 20, "#>2#>3A#>4B", 0xFFFFFFFF, 0);
    std::vector<BMGlyphQuad> marks;
    for (const auto& q : sink.quads)
        if (q.height == 30) marks.push_back(q);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_TRUE(std::make_pair(marks[0].srcX, marks[0].srcY) == SrcOf('.', 10));
    EXPECT_EQ(marks[0].x, (21 - 30) / 2 + 5);
    EXPECT_EQ(marks[0].y, 20 + 3 - 30 + 2);
    // "#>" near the end of the text is no marker.
    sink.quads.clear();
    manager.DrawText(0, 0, "#>1", 0xFFFFFFFF, 0);
    EXPECT_EQ(Cells(20).size(), 3u);
}

TEST_F(Layout, ImageGlyphEscapeReadsThreeBytesAsANumber)
{
    // An image glyph set without pages: every glyph is queued untextured, size x size at the pen,
    // with linear filtering, and the pen moves by the size.
    CImageFontSet set;
    ASSERT_TRUE(set.Load(nullptr, 0));
    UseImageFontSet(&set);
    struct Case {
        const char* name;
        const char* text;
        int images;
        std::vector<uint32_t> glyphs;  // main-font glyphs after the image, in order
    };
    const Case cases[] = {
        {"three digits", "A\\sf001B", 1, {'B'}},
        {"a number cut short by a letter still takes three bytes", "A\\sf1xBC", 1, {'C'}},
        {"no digits at all", "A\\sfxyzB", 1, {'B'}},
        {"the text ends inside the number", "A\\sf1", 1, {}},
        {"the text ends right after sf", "A\\sf", 1, {}},
    };
    for (const Case& c : cases) {
        sink.quads.clear();
        manager.DrawText(0, 0, c.text, 0xFFFFFFFF, 0);
        ASSERT_EQ(sink.quads.size(), 2u + c.glyphs.size()) << c.name;
        EXPECT_TRUE(Is(sink.quads[0], 'A', 20)) << c.name;
        const BMGlyphQuad& image = sink.quads[1];
        EXPECT_EQ(image.texture, nullptr) << c.name;
        EXPECT_EQ(image.filterMode, 2) << c.name;
        EXPECT_EQ(image.x, 21) << c.name;
        for (std::size_t i = 0; i < c.glyphs.size(); ++i) {
            EXPECT_TRUE(Is(sink.quads[2 + i], c.glyphs[i], 20)) << c.name << i;
            EXPECT_EQ(sink.quads[2 + i].x, 41) << c.name << i;
        }
    }
    UseImageFontSet(nullptr);
}

TEST_F(Layout, TagsEscapesAndCallbacks)
{
    struct Case {
        const char* name;
        const char* text;
        std::vector<uint32_t> drawn;  // main-font glyphs in order
    };
    const Case cases[] = {
        {"warning without end hides the rest", "A\\@WARNING@BC", {'A'}},
        {"warning block skipped", "A\\@WARNING@BC\\@WARNING_END@D", {'A', 'D'}},
        {"dollar escapes a backslash", "$\\n", {'\\', 'n'}},
        {"dollar at the end is drawn", "A$", {'A', '$'}},
        {"image escape without sets draws nothing", "A\\sf001B", {'A', 'B'}},
        {"escape other than sf drops the backslash", "\\sq", {'s', 'q'}},
        {"unknown tag stays text", "\\@X@", {'@', 'X', '@'}},
    };
    for (const Case& c : cases) {
        sink.quads.clear();
        manager.DrawText(0, 0, c.text, 0xFFFFFFFF, 0);
        const auto cells = Cells(20);
        ASSERT_EQ(cells.size(), c.drawn.size()) << c.name;
        for (std::size_t i = 0; i < cells.size(); ++i) EXPECT_TRUE(Is(cells[i], c.drawn[i], 20)) << c.name << i;
    }

    // "@TXE_E@" without "<" leaves emphasis on (and still skips to the next ">").
    sink.quads.clear();
    manager.DrawText(0, 20, "\\@TXE_S@<0,\"\x81\x9C\">A\\@TXE_E@B>C", 0xFFFFFFFF, 0);
    EXPECT_TRUE(manager.emphasisOn());
    ASSERT_EQ(Cells(20).size(), 2u);
    EXPECT_TRUE(Is(Cells(20)[1], 'C', 20));
    manager.DrawText(0, 20, "\\@TXE_E@<>", 0xFFFFFFFF, 0);
    EXPECT_FALSE(manager.emphasisOn());

    // A tag the callback handles.
    manager.SetTagCallback(nullptr, [](void*, CD3DXFontManageEx*, int* penX, int*, int, int, const char** text) {
        if (std::strncmp(*text, "@GAP@", 5) != 0) return 0;
        *penX += 100;
        *text += 5;
        return 1;
    });
    sink.quads.clear();
    manager.DrawText(0, 0, "A\\@GAP@B", 0xFFFFFFFF, 0);
    ASSERT_EQ(Cells(20).size(), 2u);
    EXPECT_EQ(Cells(20)[1].x, 121);

    // The laid-out text: what each step copied; a copy is cut to the buffer.
    manager.ClearLaidOutText();
    manager.DrawText(0, 0, "AB\\@COLOR@<1,2,3>C", 0xFFFFFFFF, 0);
    EXPECT_EQ(manager.GetLaidOutTextLength(), 3);
    char buffer[4] = {'x', 'x', 'x', '!'};
    manager.CopyLaidOutText(buffer, 3);
    EXPECT_EQ(std::string(buffer, 4), "ABx!");
}

TEST_F(Layout, SimplifiedChineseFollowsItsPartnerFont)
{
    WriteFont("partner.fnt", 10);
    LoadBMFontSlot("main.fnt", 3, 2, 2);
    LoadBMFontSlot("partner.fnt", 3, 12, 12);
    CD3DXFontManage m;
    m.SetGlyphSink(&sink);
    m.SetRenderingForSink(true);
    m.mainStyle().fontSlot = 2;
    m.mainStyle().size = 20;
    m.DrawText(0, 0, "A", 0xFFFFFFFF, 0);
    ASSERT_EQ(sink.quads.size(), 1u);
    // Height difference 10: the glyph is scaled by 20 / (20 - 10), and moved by the base
    // difference less the height difference (16 - 8 - 10).
    EXPECT_EQ(sink.quads[0].height, 40);
    EXPECT_EQ(sink.quads[0].y, 16 - 8 - 10);
}

TEST(MarkupTagCursor, ReadsParameters)
{
    CMarkupTagCursor cursor;
    const char* text = " 12 ,\"\x95\x5C\",x>rest";
    cursor.Set(0, text);
    int value = 0;
    EXPECT_EQ(cursor.ReadInt(value, true), 1);
    EXPECT_EQ(value, 12);
    char buffer[8];
    int length = 0;
    EXPECT_EQ(cursor.ReadQuotedArg(buffer, sizeof(buffer), true, length), 1);
    EXPECT_STREQ(buffer, "\x95\x5C");
    EXPECT_EQ(length, 2);
    EXPECT_EQ(cursor.ReadInt(value, true), 0);  // ends at ">"
    EXPECT_TRUE(cursor.IsAtParamEnd());
    EXPECT_EQ(cursor.SkipPastGt(), 1);
    EXPECT_TRUE(cursor.MatchText("rest"));

    // A long quoted argument is cut to the buffer, never split inside a character.
    cursor.Set(0, "\"abcdef\x95\x5Cgh\">");
    char small[8];
    cursor.ReadQuotedArg(small, sizeof(small), false, length);
    EXPECT_STREQ(small, "abcdef");
    EXPECT_EQ(cursor.SkipPastChar('#'), 0);
}

}  // namespace
