#include "code/scene_sub/commandtext.h"

#include "code/scene_sub/screenwidget_testfixture.h"
#include "code/sceneproc/battle/commandlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/graphics/dxtex_pixels.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"
#include "librariesandsdks/gamelibrary/imagefontset.h"
#include "tools/sample_text.h"
#include "tools/sampledata.h"

namespace {

class CommandText : public ScreenWidgetTest {
protected:
    void SetUp() override
    {
        ScreenWidgetTest::SetUp();
        SetCommandIconSheet(Sheet(99));
        CommandPalette().fill(0x808080);
        CommandPalette()[3] = 0x123456;
    }
    void TearDown() override
    {
        SetCommandIconSheet(nullptr);
        ScreenWidgetTest::TearDown();
    }
    CommandTextRecord Draw(const char* text, int32_t layer = 5)
    {
        CommandTextRecord r;
        r.x = 100;
        r.y = 200;
        r.alpha = 0x80;
        r.colour = 0xFFAABBCC;
        r.text = text;
        r.layer = layer;
        r.lineHeight = 32;
        sink.quads.clear();
        DrawCommandText(r);
        return r;
    }
    std::vector<BMGlyphQuad> From(D3DTEX_ST* sheet) const
    {
        std::vector<BMGlyphQuad> out;
        for (const BMGlyphQuad& q : sink.quads) {
            if (q.texture == sheet) out.push_back(q);
        }
        return out;
    }
    // Glyph quads: everything not cut from a sheet.
    std::vector<BMGlyphQuad> Glyphs() const
    {
        std::vector<BMGlyphQuad> out;
        for (const BMGlyphQuad& q : sink.quads) {
            if (q.texture != Sheet(99) && q.texture != Sheet(10 + kSheetCommandListIcons) &&
                q.texture != Sheet(10 + kSheetTutorial0)) {
                out.push_back(q);
            }
        }
        return out;
    }
};

TEST_F(CommandText, IconRunsDrawDirectionIconsUntilTheStarAndDigitsOutsideAreText)
{
    Draw("@246*7");
    const auto icons = From(Sheet(99));
    ASSERT_EQ(icons.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(icons[i].x, 100 + 25 * int(i));
        EXPECT_EQ(icons[i].y, 196);
        EXPECT_EQ(icons[i].srcX, 25 * int(2 + 2 * i));
        EXPECT_EQ(icons[i].color, 0x80FFFFFFu);
    }
    // After the run the record's colour is back.
    ASSERT_EQ(Glyphs().size(), 1u);
    EXPECT_EQ(Glyphs()[0].color, 0x80AABBCCu);
    EXPECT_EQ(Glyphs()[0].x, 175);

    Draw("246");
    EXPECT_TRUE(From(Sheet(99)).empty());
    EXPECT_EQ(Glyphs().size(), 3u);
    // Button letters and wide labels: B from the second row, Z is wide label 100.
    Draw("@BZ");
    ASSERT_EQ(From(Sheet(99)).size(), 1u);
    EXPECT_EQ(From(Sheet(99))[0].srcX, 25);
    EXPECT_EQ(From(Sheet(99))[0].srcY, 25);
    ASSERT_EQ(From(Sheet(10 + kSheetTutorial0)).size(), 1u);
    EXPECT_EQ(From(Sheet(10 + kSheetTutorial0))[0].srcX, 384);
}

TEST_F(CommandText, PaletteColoursAndResets)
{
    Draw("*3a*b");
    const auto g = Glyphs();
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].color, 0x80123456u);
    // A star before a letter resets the colour and the letter is drawn as text.
    EXPECT_EQ(g[1].color, 0x80AABBCCu);
}

TEST_F(CommandText, EscapesLayOutBreaksTabsSpacesLabelsAndRuby)
{
    const int w = CharWidth();
    CommandTextRecord r = Draw("a/nb/tc/s3d/l!e");
    EXPECT_EQ(r.lines, 2);
    auto g = Glyphs();
    ASSERT_GE(g.size(), 4u);
    EXPECT_EQ(g[0].y + 32, g[1].y);
    EXPECT_EQ(g[1].x, g[0].x);
    EXPECT_EQ(g[2].x, g[1].x + w + 24);
    const BMGlyphQuad& d = g[g.size() - 3];
    EXPECT_EQ(d.x, g[2].x + 4 * w);
    // "/l" draws a slash and swallows the character after the 'l'.
    EXPECT_EQ(g[g.size() - 1].x, d.x + 2 * w);

    // "/<" without a later "|" is text from the '<' on (the font draws the '<' as it draws any
    // text): 'a' and 'b' follow it.
    Draw("/<ab");
    g = Glyphs();
    ASSERT_GE(g.size(), 2u);
    EXPECT_EQ(g.back().x, g[g.size() - 2].x + w);
    // Ruby: the base at the line, the ruby above it, centred.
    Draw("/<ab|c>d");
    g = Glyphs();
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g[2].y, g[0].y - 18);
    EXPECT_GT(g[2].x, g[0].x);
    EXPECT_EQ(g[3].x, g[0].x + 2 * w);

    // Framed label 3, then "/x3" and a letter: the letter goes with the escape (value 30: no label).
    Draw("/x03/x3Qz");
    const auto labels = From(Sheet(10 + kSheetCommandListIcons));
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].width, 48);
    EXPECT_EQ(labels[0].y, 196);
    ASSERT_EQ(Glyphs().size(), 1u);
    EXPECT_EQ(Glyphs()[0].x, 148);
}

TEST_F(CommandText, CutEscapesAndNegativeLayersDrawNothingButCountLines)
{
    for (const char* text : {"/", "/s", "/sf1", "/sf12", "/x", "/x0", "*", "@", "/s0"}) {
        EXPECT_EQ(Draw(text).lines, 1) << text;
        EXPECT_TRUE(sink.quads.empty()) << text;
    }
    // A lead byte at the very end has no trail byte: nothing past the end is read.
    Draw("a\x81");
    EXPECT_LE(sink.quads.size(), 1u);
    // Inside an icon run a slash is text, not an escape.
    EXPECT_EQ(Draw("@2/na/nb", -1).lines, 1);
    EXPECT_EQ(Draw("@2*/na/nb", -1).lines, 3);
    EXPECT_TRUE(sink.quads.empty());
}

TEST_F(CommandText, IconCodesAndDigitParsing)
{
    struct Case { char c; bool mirrored; int32_t icon; } cases[] = {
        {'1', false, 1}, {'1', true, 3}, {'4', true, 6}, {'9', true, 7}, {'5', true, 5},
        {'A', false, 10}, {'F', true, 15}, {'S', false, 107}, {'Z', false, 100}, {'G', false, -1}, {'a', false, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(CommandCharToIcon(c.c, c.mirrored), c.icon) << c.c << c.mirrored;
    int32_t out = 0;
    EXPECT_EQ(ParseThreeDigits(out, "12"), 2);
    EXPECT_EQ(out, -1);
    EXPECT_EQ(ParseThreeDigits(out, "0421"), 3);
    EXPECT_EQ(out, 42);
    EXPECT_EQ(ParseThreeDigits(out, "1x3"), 3);
    EXPECT_EQ(out, 103);
    EXPECT_EQ(DrawCommandLabel(-1, 0, 0, 0, 0), 25);
    EXPECT_EQ(DrawCommandLabel(1, 0, 0, 0, 0), 0);
    EXPECT_EQ(DrawCommandLabel(6, 0, 0, 0, 0), 0);
    EXPECT_EQ(DrawCommandIcon(108, 0, 0, 0xFFFFFFFF, 0), 0);
    EXPECT_EQ(DrawCommandIcon(106, 0, 0, 0xFFFFFFFF, -1), 80);
    EXPECT_EQ(DrawImageGlyph18(-1, 0, 0, 0, 0), 18);
}

// The sample data's image glyphs: the command list's "/sf001" draws the second cell of the
// 18-pixel page, a button face of its own.
TEST_F(CommandText, TheSampleImageGlyphsDrawTheCommandListsGlyph)
{
    RecordingGraphics graphics;
    CSampleDataBuilder data(folder.path().string());
    AddImageGlyphSampleData(data);
    std::string problem;
    ASSERT_TRUE(data.Finish(&problem)) << problem;
    ASSERT_TRUE(LoadImageFontSets());
    UseImageFontSet(&GetImageFontSet());
    Draw("/sf001");
    int cellX = 0, cellY = 0, cellWidth = 0, cellHeight = 0;
    D3DTEX_ST* page = GetImageFontSet().FindGlyph(1, 18, cellX, cellY, cellWidth, cellHeight);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(From(page).size(), 1u);
    EXPECT_TRUE(sink.Is(0, page, 100, 200, 18, 18, 18, 0));
    EXPECT_EQ(GetTextureUsedWidth(page), 144);
    // The cell holds a picture: its centre is opaque.
    const IDirect3DTexture9& texture = *GetTextureD3D(page);
    const std::vector<uint8_t> pixels = ReadTexturePixelsBgra(texture);
    const std::size_t pitch = texture.Desc().Width;
    ASSERT_EQ(pixels.size(), pitch * texture.Desc().Height * 4u);
    EXPECT_EQ(pixels[(9u * pitch + 27u) * 4u + 3u], 0xFF);
    EXPECT_EQ(pixels[(9u * pitch + 18u) * 4u + 3u], 0x00) << "between two cells";
    // The 32-pixel set serves the larger sizes.
    EXPECT_NE(GetImageFontSet().FindGlyph(1, 30, cellX, cellY, cellWidth, cellHeight), page);
    EXPECT_EQ(cellWidth, 32);
    UseImageFontSet(nullptr);
    GetImageFontSet().Release();
}

} // namespace
