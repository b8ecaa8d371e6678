// The top menu's row highlights and the sub-menu beside row 2, stepped without cursor data (every
// phase then counts as finished at once): which row is active, the unfolding and folding of the
// sub-menu entries and the focus moving into the sub-menu and back.
#include "code/scene_sub/netwidgets/netrowlistvisual.h"

#include <gtest/gtest.h>

#include "code/scene_sub/netwidgets/netmenuheader.h"

namespace {

class RowListVisualTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CNetworkMenuHeader::Get().Reset();
        list.Open(nullptr, 0, 110, -1);
    }
    void TearDown() override { CNetworkMenuHeader::Get().Reset(); }
    CNetworkRowListVisual list;
};

TEST_F(RowListVisualTest, RowsStandFortyPixelsApartAndOnlyTheSelectedOneIsActive)
{
    for (int32_t i = 0; i < CNetworkRowListVisual::kRows; ++i) EXPECT_EQ(list.rows[size_t(i)].y, 110 + 40 * i);
    list.SelectWithSub(3, -1);
    for (int32_t i = 0; i < CNetworkRowListVisual::kRows; ++i)
        EXPECT_EQ(list.rows[size_t(i)].activeRequest, i == 3) << i;
    list.SelectWithSub(5, -1);
    EXPECT_FALSE(list.rows[3].activeRequest);
    EXPECT_TRUE(list.rows[5].activeRequest);
}

TEST_F(RowListVisualTest, RowTwoUnfoldsItsEntriesInFiveFramesAndAnotherRowFoldsThem)
{
    list.SelectWithSub(2, -1);
    const CNetworkSubMenuEntry& entry = list.subMenu.entries[1];
    EXPECT_EQ(entry.state, SubMenuEntryState::kUnfolding);
    for (int frame = 0; frame < 5; ++frame) list.SelectWithSub(2, -1);
    EXPECT_EQ(entry.state, SubMenuEntryState::kUnfolded);
    EXPECT_FLOAT_EQ(entry.slide.position, 50.0f);
    EXPECT_FLOAT_EQ(entry.fade.position, 255.0f);

    CNetworkMenuHeader::Get().active = true;  // its band shown
    list.SelectWithSub(4, -1);
    EXPECT_TRUE(CNetworkMenuHeader::Get().closeRequest) << "leaving row 2 folds the header's band";
    EXPECT_EQ(entry.state, SubMenuEntryState::kFolding);
    for (int frame = 0; frame < 6; ++frame) list.SelectWithSub(4, -1);
    EXPECT_EQ(entry.state, SubMenuEntryState::kFolded);
    EXPECT_FLOAT_EQ(entry.slide.position, 0.0f);
}

TEST_F(RowListVisualTest, TheSubMenuTakesTheFocusAndGivesItBack)
{
    list.SelectWithSub(2, -1);
    list.SelectWithSub(2, 0);
    EXPECT_TRUE(list.subMenu.cursor.activeRequest);
    EXPECT_TRUE(list.rows[2].inactiveRequest) << "the row greys while a sub-entry has the focus";
    list.SelectWithSub(2, 1);
    for (int frame = 0; frame < 5; ++frame) list.SelectWithSub(2, 1);
    EXPECT_FLOAT_EQ(list.subMenu.cursorY.position, 110.0f + 80.0f + 40.0f) << "slid onto entry 1 in 5 frames";
    list.SelectWithSub(2, -1);
    EXPECT_FALSE(list.subMenu.cursor.activeRequest);
    EXPECT_FALSE(list.rows[2].inactiveRequest);
    // The same row again changes nothing, the cursors still step.
    const bool closeBefore = CNetworkMenuHeader::Get().closeRequest;
    list.SelectWithSub(2, -1);
    EXPECT_EQ(CNetworkMenuHeader::Get().closeRequest, closeBefore);
    EXPECT_TRUE(list.rows[2].activeRequest);
}

}  // namespace
