/*
 * Checks the message texture's line slots, cell-by-cell reveal, row heights and double-buffer
 * reveal, then the screen fade and text rendered through a simple message texture. Drawing is
 * judged by the draw list: a test draws, collects the screen quads and compares corner positions
 * and diffuse colours. The line tests share a 256x128 texture at (100, 200) with three of its four
 * slots filled, and the list is emptied after that setup so that a test sees its own quads.
 */
#include "librariesandsdks/gamelibrary/messagetexture.h"

#include "librariesandsdks/dxtools/testing/recording_graphics.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/gamelibrary/fontmanageex.h"
#include "tools/fntwriter.h"

#include <algorithm>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Filters the default draw list down to its screen quads. Call it after the Draw under test; the
// result holds pointers to the primitives, not copies.
std::vector<const DRAW_PRIM*> Quads()
{
    std::vector<const DRAW_PRIM*> quads;
    for (const DRAW_PRIM* p : CollectDrawPrims(nullptr))
        if (p->kind == DPK_SCREEN_QUAD) quads.push_back(p);
    return quads;
}

// No RecordingGraphics exists here, so Create has no device and answers 0. Line slots are plain
// bookkeeping and still work: the first slot lies at the area's origin (4, 8).
TEST(MessageTexture, CreateWithoutADeviceFailsCleanly)
{
    CMessageTexture texture;
    texture.Reset();
    EXPECT_EQ(texture.Create(0, 256, 128), 0);
    EXPECT_EQ(texture.mainTexture(), nullptr);
    EXPECT_EQ(texture.Draw(-1), 0);
    // Starting at -1 shows that AllocLineSlot really writes both values.
    int x = -1, y = -1;
    texture.SetLineArea(4, 8, 32);
    texture.AllocLineSlot(x, y);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 8);
}

class Lines : public ::testing::Test {
protected:
    void SetUp() override
    {
        texture.Reset();
        ASSERT_EQ(texture.Create(0, 256, 128), 1);
        texture.SetPosition(100, 200);
        texture.SetLineArea(0, 0, 32);
        // 128 pixels of height over 32 per line give 4 slots.
        ASSERT_EQ(texture.slotCount(), 4);
        // Three lines of 240, 120 and 48 pixels; the fourth slot stays free for the test that
        // fills the texture.
        for (int width : {240, 120, 48}) {
            int x = 0, y = 0;
            texture.AllocLineSlot(x, y);
            texture.AddLineWidth(width, false);
        }
        ResetDrawList(nullptr);
    }
    RecordingGraphics graphics;
    CMessageTexture texture;
};

TEST_F(Lines, RevealCellByCell)
{
    // Cells are 24 pixels wide: 240, 120 and 48 make 10 + 5 + 2 = 17.
    EXPECT_EQ(texture.GetCharCellCount(), 17);
    EXPECT_EQ(texture.Draw(12), 2);
    const auto quads = Quads();
    ASSERT_EQ(quads.size(), 10u + 2u);
    // The second line's cells sit one line lower.
    int secondLine = 0;
    for (const DRAW_PRIM* q : quads) secondLine += q->screen[0].y == 232.0f ? 1 : 0;
    EXPECT_EQ(secondLine, 2);

    ResetDrawList(nullptr);
    // With -1 the lines are drawn whole, one quad per line instead of one per cell.
    EXPECT_EQ(texture.Draw(-1), 3);
    EXPECT_EQ(Quads().size(), 3u);
    ResetDrawList(nullptr);
    EXPECT_EQ(texture.Draw(0), 0);
    EXPECT_TRUE(Quads().empty());
}

TEST_F(Lines, SlotAlphaScalesTheDrawColour)
{
    EXPECT_EQ(texture.SetLineAlpha(1, 128), 1);
    texture.Draw(-1);
    int half = 0;
    // The alpha is the top byte of the diffuse colour; the two other lines keep theirs, so exactly
    // one quad matches.
    for (const DRAW_PRIM* q : Quads()) half += (q->screen[0].diffuse >> 24) == 128 ? 1 : 0;
    EXPECT_EQ(half, 1);
    // Growing the table sets every alpha back to 255.
    texture.SetLineArea(0, 0, 16);
    // 128 / 16 = 8 slots.
    EXPECT_EQ(texture.slotCount(), 8);
    EXPECT_EQ(texture.slotAlpha(1), 255);
}

TEST_F(Lines, ShorterRowsMoveTheLinesAfterThemUp)
{
    // Line 0 takes 20 of its 32 pixels: line 1 sits 20 pixels below it, line 2 12 below that, and
    // each draws only its own row of its slot.
    texture.SetRowHeight(0, 20);
    texture.SetRowHeight(1, 12);
    EXPECT_EQ(texture.GetRowTop(2), 32);
    EXPECT_EQ(texture.GetRowHeight(2), 32) << "a line without its own height takes the line height";
    int x = 0, y = 0;
    texture.GetLineScreenPos(1, x, y);
    EXPECT_EQ(y, 220);
    texture.Draw(-1);
    auto quads = Quads();
    ASSERT_EQ(quads.size(), 3u);
    // Sorted by top edge, so the check does not depend on the order the lines are drawn in.
    std::sort(quads.begin(), quads.end(),
              [](const DRAW_PRIM* a, const DRAW_PRIM* b) { return a->screen[0].y < b->screen[0].y; });
    // Top and bottom of each row: 200 + 20 = 220, 220 + 12 = 232, 232 + 32 = 264.
    const std::vector<std::pair<float, float>> rows{{200.0f, 220.0f}, {220.0f, 232.0f}, {232.0f, 264.0f}};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(quads[i]->screen[0].y, rows[i].first) << i;
        EXPECT_EQ(quads[i]->screen[2].y, rows[i].second) << i;
    }
    // A fresh set of lines takes the whole line height again.
    texture.ClearAllLines();
    EXPECT_EQ(texture.GetRowTop(2), 64);
}

TEST_F(Lines, FullTextureRendersAtTheOrigin)
{
    int x = 0, y = 0;
    // The fixture already took slots 0 to 2, so this is slot 3 at 3 * 32 = 96.
    texture.AllocLineSlot(x, y);
    EXPECT_EQ(y, 96);
    texture.AllocLineSlot(x, y);
    EXPECT_EQ(y, 0);  // no slot left
    const int ids[] = {0, 1};
    texture.ClearLines(ids, 2);
    texture.AllocLineSlot(x, y);
    EXPECT_EQ(y, 0);  // slot 0 is free again
}

TEST(MessageTextureReveal, DoubleBufferScrollOut)
{
    RecordingGraphics graphics;
    CMessageTexture texture;
    texture.Reset();
    ASSERT_EQ(texture.Create(1, 256, 128), 1);
    ASSERT_NE(texture.secondTexture(), nullptr);
    // Six steps bring the reveal to its end, and the seventh reports that nothing is left to do.
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(texture.StepReveal()) << i;
    EXPECT_FALSE(texture.StepReveal());
    EXPECT_EQ(texture.revealPercentage(), 100);
}

TEST(ScreenFade, AlphaRunsOverTheFrames)
{
    RecordingGraphics graphics;
    CDrawScreenFade fade;
    fade.Reset(7);
    fade.Start(0, 255, 60, 0x10, 0x20, 0x30);
    EXPECT_TRUE(fade.Step());
    fade.Draw();
    const auto quads = Quads();
    ASSERT_EQ(quads.size(), 1u);
    // One of 60 frames gives 255 / 60 = 4.25, drawn as alpha 0x04 above the colour 0x102030.
    EXPECT_EQ(quads[0]->screen[0].diffuse, 0x04102030u);
    // 59 more steps complete the 60 frames, so the next one answers false.
    for (int i = 1; i < 60; ++i) fade.Step();
    EXPECT_FALSE(fade.Step());  // at its end
    fade.autoReset = 1;
    fade.Start(0, 255, 1, 0, 0, 0);
    fade.fade.elapsed = 0;
    EXPECT_TRUE(fade.Step());
    EXPECT_FALSE(fade.fade.IsActive());  // reset at its end
}

class TwoLines : public CSimpleMessageTexture {
public:
    void RenderLines(CD3DXFontManageEx& renderer, int userValue) override
    {
        RenderLine(renderer, 0, "AB");
        // The renderer receives a backslash and an n, not a newline character, and breaks the line
        // there.
        RenderLine(renderer, 1, userValue ? "C\\nDEF" : "C");
    }
};

TEST(SimpleMessageTexture, RendersLinesIntoSlotsWithTheirWidths)
{
    TempDataFolder folder;
    RecordingGraphics graphics;
    const auto font = WriteFnt(MakeGridFntDesc(20, {}, "page.png"));
    std::ofstream(folder.path() / "grid.fnt", std::ios::binary)
        .write(reinterpret_cast<const char*>(font.data()), static_cast<std::streamsize>(font.size()));
    LoadBMFontSlot("grid.fnt", 0, 0, 0);
    InitGlyphDrawList();

    TwoLines lines;
    ASSERT_EQ(lines.CreateDefault(), 1);
    lines.SetLayout(10, 20, 0, 0, 32, 0xFFFFFFFF, 0xFF000000);
    MESSAGE_TEXT_DESC desc;
    desc.SetMainFont("face", 0, 20, false);
    desc.SetRubyFont("face", 10);
    desc.SetEmphasisFont("face", 0, 10);
    lines.RenderText(desc, 0);
    // Glyphs advance by 20 pixels plus one of letter spacing.
    EXPECT_EQ(lines.texture().GetLineWidths(), (std::vector<int>{42, 21}));
    // 63 pixels round up to cells of 24: (63 + 23) / 24 = 3.
    EXPECT_EQ(lines.texture().GetCharCellCount(), (42 + 21 + 23) / 24);
    int x = 0, y = 0;
    lines.texture().GetLineTexturePos(1, x, y);
    EXPECT_EQ(y, 32);

    // Rendering again starts over: the widest line of a multi-line text is its width.
    lines.RenderText(desc, 1);
    // "DEF" is the wider half: 3 * 21 = 63, against 21 for "C".
    EXPECT_EQ(lines.texture().GetLineWidths(), (std::vector<int>{42, 63}));
    ReleaseGlyphDrawList();
    ReleaseAllBMFontSlots();
}

}  // namespace
