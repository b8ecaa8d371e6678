// The colour list panel: its fades, list, position text and name line, and colours outside the table.
#include "code/scene/charaselect/colorlistpanel.h"

#include <gtest/gtest.h>

#include "code/loadcharaset/btlcharatbl.h"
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

}  // namespace
