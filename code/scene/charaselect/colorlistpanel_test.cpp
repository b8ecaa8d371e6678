// The colour list panel: its fades, list, position text and name line, and colours outside the table.
#include "code/scene/charaselect/colorlistpanel.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "code/loadcharaset/btlcharatbl.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

class ColorListPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_.Write("System/BtlCharaTbl.txt",
                      "Chara_Table <- { Status = [ { name_short = \"a\", name_long = \"A\", name_str = \"A\" } ],"
                      " SelectTable = [ [0] ], SelectDefault = [0, 0] };\n");
        ASSERT_TRUE(LoadBtlCharaTable());
        ResetColorList(panel_);
    }
    void TearDown() override { GetBtlCharaTable().Release(); }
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
    EXPECT_EQ(ColorNameLine(0, 0), "001  Colour 1");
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

// A colour chip is a white frame of one cell centred on its point with the colour's three swatches
// inside; a large chip's cell is 64 pixels, a small one's 32. Nothing is drawn for a character
// without a colour row or a colour outside the table.
TEST_F(ColorListPanel, ColourChipIsAFramedCellOfThreeSwatches)
{
    InitDefaultDrawList();
    const ColourBarRecord& record = (*GetColourBarSlot(0))[5];
    struct Case {
        bool large;
        int32_t x, y, cell;
    };
    for (const Case& c : {Case{true, 264, 170, 64}, Case{false, 542, 187, 32}}) {
        ResetDrawList(nullptr);
        DrawCharaColorIcon(c.large, c.x, c.y, 0, 5, 42);
        std::vector<const DRAW_PRIM*> prims = CollectDrawPrims(GetDefaultDrawList());
        ASSERT_EQ(prims.size(), 4u) << c.cell;
        // Left to right: the frame starts at the cell's edge, the swatches inside it.
        std::sort(prims.begin(), prims.end(), [](const DRAW_PRIM* a, const DRAW_PRIM* b) { return a->screen[0].x < b->screen[0].x; });
        const SCREEN_VERTEX* frame = prims[0]->screen;
        EXPECT_EQ(frame[0].x, float(c.x - c.cell / 2));
        EXPECT_EQ(frame[0].y, float(c.y - c.cell / 2));
        EXPECT_EQ(frame[3].x - frame[0].x, float(c.cell));
        EXPECT_EQ(frame[3].y - frame[0].y, float(c.cell));
        EXPECT_EQ(frame[0].diffuse, 0xFFFFFFFFu);
        for (size_t i = 0; i < 3; ++i) {
            const SCREEN_VERTEX* swatch = prims[i + 1]->screen;
            EXPECT_EQ(swatch[0].diffuse, 0xFF000000u | record.rgb[i]);
            EXPECT_GT(swatch[0].x, frame[0].x);
            EXPECT_LT(swatch[3].x, frame[3].x);
            EXPECT_GT(swatch[0].y, frame[0].y);
            EXPECT_LT(swatch[3].y, frame[3].y);
        }
    }
    ResetDrawList(nullptr);
    DrawCharaColorIcon(true, 264, 170, -1, 5, 42);
    DrawCharaColorIcon(true, 264, 170, 0, kColorCount, 42);
    DrawCharaColorIcon(true, 264, 170, 0, -1, 42);
    EXPECT_TRUE(CollectDrawPrims(GetDefaultDrawList()).empty());
    ResetDrawList(nullptr);
}

}  // namespace
