// The colour list panel: its fades, list, position text and name line, its colour chips, and
// colours outside the table.
#include "code/scene/charaselect/colorlistpanel.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "code/loadcharaset/btlcharatbl.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/fntbuilder.h"

namespace {

class ColorListPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_.Write("System/BtlCharaTbl.txt",
                      "Chara_Table <- { Status = [ { name_short = \"a\", name_long = \"A\", name_str = \"A\" } ],"
                      " SelectTable = [ [0] ], SelectDefault = [0, 0] };\n");
        folder_.Write("grpdat/CharaColorBar/cb_a.txt",
                      "Color <- [ { name = \"Crimson\", rgb = [[220, 40, 30], [110, 20, 15], [60, 10, 8]] },\n"
                      "  { name = \"Tide\", rgb = [[40, 110, 220], [20, 55, 110], [10, 30, 60]] } ];\n");
        ASSERT_TRUE(LoadBtlCharaTable());
        LoadAllColourBars();
        ResetColorList(panel_);
    }
    void TearDown() override
    {
        ResetColourBars();
        GetBtlCharaTable().Release();
    }
    TempDataFolder folder_;
    COLOR_LIST_PANEL panel_;
};

TEST_F(ColorListPanel, OpensInNineFramesAndClosesInThree)
{
    ColorListSide& side = panel_.sides[0];
    SetColorFadeState(side, 1);
    int frames = 0;
    while (side.fadeState != 100 && frames < 20) {
        UpdateColorList(panel_);
        ++frames;
    }
    EXPECT_EQ(frames, 9);
    EXPECT_EQ(side.alpha, 255);
    SetColorFadeState(side, 255);
    frames = 0;
    while (side.fadeState != 0 && frames < 20) {
        UpdateColorList(panel_);
        ++frames;
    }
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(side.alpha, 0);
}

TEST_F(ColorListPanel, ListPositionAndNameLines)
{
    ColorListSide& side = panel_.sides[1];
    side.chara = 0;
    side.available.fill(1);
    side.color = 46;
    UpdateColorList(panel_);
    EXPECT_EQ(side.count, 47);
    EXPECT_EQ(side.position, 46) << "shown as (047/047)";
    EXPECT_EQ(ColorNameLine(0, 44), "Custom Color 3");
    EXPECT_EQ(ColorNameLine(0, 0), "001  Crimson") << "the name from the colour bar store";
    // A colour outside the table has no record: no name (and no swatches).
    EXPECT_EQ(ColorNameLine(0, 47), "");
    EXPECT_EQ(ColorNameLine(0, -1), "");
    EXPECT_EQ(ColorNameLine(5, 0), "") << "a character without a colour table row";
    side.color = 60;
    UpdateColorList(panel_);
    EXPECT_EQ(side.position, 0);
    side.alpha = 255;
    DrawColorList(side);  // draws nothing for the colour and reads nothing outside the table
}

// A colour chip is cut from the swatch picture: one cell of 64 pixels (large, the picture's row at
// v 176) or 32 (v 0) centred on its point, the three swatch masks after the frame's cell tinted with
// the colour's three swatch colours, the frame in white below them. A custom colour shows the colour
// it is built on; nothing is drawn for a character without a colour row, a colour outside the table
// or a missing picture.
// The texel of the 256-pixel picture a quad's corner samples (corners sit at texel centres).
int32_t Texel(float uv)
{
    return int32_t(std::floor(uv * 256.0f));
}

TEST_F(ColorListPanel, ColourChipIsCutFromTheSwatchPicture)
{
    RecordingGraphics graphics;
    ResetDrawList(nullptr);
    DrawCharaColorSwatches(true, 264, 170, 0, 5);
    EXPECT_TRUE(CollectDrawPrims(GetDefaultDrawList()).empty()) << "no picture loaded";

    folder_.WriteBytes("grpdat/System/color_swatch00.tga", WriteTga32(256, 256, std::vector<uint32_t>(256 * 256, ~0u)));
    ASSERT_TRUE(LoadColorSwatchTexture());
    const std::array<uint32_t, 3> record = SwatchColours((*GetColourBarSlot(0))[1]);
    EXPECT_EQ(record[0], 0x286EDCu);
    struct Case {
        bool large;
        int32_t x, y, cell, v;
    };
    for (const Case& c : {Case{true, 264, 170, 64, 176}, Case{false, 542, 187, 32, 0}}) {
        ResetDrawList(nullptr);
        DrawCharaColorSwatches(c.large, c.x, c.y, 0, 1);
        const std::vector<const DRAW_PRIM*> prims = CollectDrawPrims(GetDefaultDrawList());
        ASSERT_EQ(prims.size(), 4u) << c.cell;
        // Layer 42 (the frame) flushes before layer 43 (the swatches).
        for (size_t i = 0; i < 4; ++i) {
            const SCREEN_VERTEX* q = prims[i]->screen;
            EXPECT_EQ(q[0].x, float(c.x - c.cell / 2));
            EXPECT_EQ(q[0].y, float(c.y - c.cell / 2));
            EXPECT_EQ(q[3].x - q[0].x, float(c.cell));
            EXPECT_EQ(q[3].y - q[0].y, float(c.cell));
            EXPECT_EQ(Texel(q[0].v), c.v);
        }
        EXPECT_EQ(Texel(prims[0]->screen[0].u), 0);
        EXPECT_EQ(prims[0]->screen[0].diffuse, 0xFFFFFFFFu);
        std::vector<std::pair<int32_t, uint32_t>> swatches;
        for (size_t i = 1; i < 4; ++i) swatches.push_back({Texel(prims[i]->screen[0].u), prims[i]->screen[0].diffuse});
        std::sort(swatches.begin(), swatches.end());
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(swatches[i].first, c.cell * int32_t(i + 1));
            EXPECT_EQ(swatches[i].second, 0xFF000000u | record[i]);
        }
    }
    // Custom colour 44 (custom slot entry 2) is drawn with the colour its slot names.
    const std::vector<const DRAW_PRIM*> custom = [] {
        ResetDrawList(nullptr);
        DrawCharaColorSwatches(false, 542, 187, 0, 44);
        return CollectDrawPrims(GetDefaultDrawList());
    }();
    ASSERT_EQ(custom.size(), 4u);
    const std::array<uint32_t, 3> base = SwatchColours((*GetColourBarSlot(0))[size_t(BaseColorOf(0, 44))]);
    EXPECT_NE(std::find_if(custom.begin(), custom.end(),
                           [&](const DRAW_PRIM* p) { return p->screen[0].diffuse == (0xFF000000u | base[0]); }),
              custom.end());

    ResetDrawList(nullptr);
    DrawCharaColorSwatches(true, 264, 170, -1, 5);
    DrawCharaColorSwatches(true, 264, 170, 0, kColorCount);
    DrawCharaColorSwatches(true, 264, 170, 0, -1);
    EXPECT_TRUE(CollectDrawPrims(GetDefaultDrawList()).empty());

    // The panel's chip: 32-pixel cells at (44, 162) for side 0 with the panel's alpha.
    ResetDrawList(nullptr);
    ColorListSide& side = panel_.sides[0];
    side.available.fill(1);
    side.color = 5;
    UpdateColorList(panel_);
    side.alpha = 0x80;
    DrawColorList(side);
    size_t chipQuads = 0;
    for (const DRAW_PRIM* p : CollectDrawPrims(GetDefaultDrawList())) {
        if (p->screen[0].x != 44.0f || p->screen[0].y != 162.0f) continue;
        ++chipQuads;
        EXPECT_EQ(p->screen[0].diffuse >> 24, 0x80u);
        EXPECT_EQ(p->screen[3].x, 76.0f);
    }
    EXPECT_EQ(chipQuads, 4u);
    ReleaseColorSwatchTexture();
    ResetDrawList(nullptr);
}

}  // namespace
