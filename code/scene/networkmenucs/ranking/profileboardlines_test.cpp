// The board page's stacked lines and the information row cells.
#include <gtest/gtest.h>

#include <string>

#include "code/scene/networkmenucs/ranking/charaentryrow.h"
#include "code/scene/networkmenucs/ranking/playerlist.h"
#include "code/scene/networkmenucs/ranking/profileboardlines.h"
#include "code/scene/networkmenucs/resources/chara/netavatar.h"
#include "code/scene/networkmenucs/ranking/rankingtestfixture.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene_sub/netwidgets/netlayoutcursor.h"
#include "code/scene_sub/netwidgets/netmenutext.h"

namespace {

using BoardLinesTest = RankingTextTest;

// Follows the cursor through stacked lines, where each line first adds the height left pending by
// the one before. The gap puts the divider at y 10, the divider's 8 pixels put the caption at 18,
// and the caption's pending 18 puts the last divider at 36.
TEST_F(BoardLinesTest, LinesStackAndNeedACursor)
{
    CNetworkBoardLines none;
    none.Gap(12);
    none.DrawRankingDivider(400, 5);
    none.DrawDividerCaption(73, 400, 5);
    none.DrawBoardCaption46(5);
    none.DrawBoardCount(3, 5);
    EXPECT_TRUE(sink.quads.empty()) << "no cursor: nothing at all";

    GetNetworkMenuResourceData().textures[CNetworkMenuResourceData::kNewIcons0] = Sheet(92);
    CNetworkLayoutCursor cursor;
    CNetworkBoardLines lines(&cursor);
    lines.Gap(10);
    lines.DrawRankingDivider(0, 5);
    ASSERT_EQ(sink.quads.size(), 1u);
    EXPECT_EQ(sink.quads[0].width, 50) << "width 0 gives a 50-pixel divider";
    EXPECT_EQ(sink.quads[0].x, 615);
    EXPECT_EQ(sink.quads[0].y, 10);
    sink.quads.clear();
    lines.DrawDividerCaption(56, 400, 5);
    ASSERT_FALSE(sink.quads.empty());
    // The first quad begins half a divider width left of x 730, so the expected value follows
    // DividerWidth instead of a fixed number.
    EXPECT_EQ(sink.quads[0].x, 730 - CNetworkBoardLines::DividerWidth(400) / 2);
    EXPECT_EQ(cursor.y, 18);
    EXPECT_EQ(cursor.pendingHeight, 18);

    GetNetworkMenuResourceData().textures[CNetworkMenuResourceData::kNewIcons0] = nullptr;
    sink.quads.clear();
    lines.DrawRankingDivider(400, 5);
    EXPECT_TRUE(sink.quads.empty()) << "no icon texture: no divider";
    EXPECT_EQ(cursor.y, 36) << "but the line is kept";
}

TEST_F(BoardLinesTest, PageLinesTakeTheirOwnHeights)
{
    // Records and values stay empty, so the heights checked below come from the lines themselves
    // and not from their contents.
    CNetworkCharaRecordList records;
    CNetworkCharaEntryRow titleRow{&records};
    CNetworkPlayerList list;
    CNetworkCharaValueList values;
    list.SetValueList(&values);

    CNetworkBoardLines none;
    none.DrawBoardInfoRow(270, 5);
    none.DrawBoardTitleEntry(titleRow, 0, 5);
    none.DrawBoardPlayerList(list, 5);
    EXPECT_TRUE(sink.quads.empty()) << "no cursor: nothing at all";

    CNetworkLayoutCursor cursor;
    cursor.y = 100;
    CNetworkBoardLines lines(&cursor);
    lines.DrawBoardInfoRow(270, 5);
    EXPECT_FALSE(sink.quads.empty()) << "the captions of the header row";
    lines.DrawBoardTitleEntry(titleRow, 0, 5);
    // The header row starts at 100 and is 18 high. The title entry then adds 48, which puts the
    // list at 166.
    EXPECT_EQ(cursor.y, 118);
    lines.DrawBoardPlayerList(list, 5);
    EXPECT_EQ(cursor.y, 118 + 48);
    EXPECT_EQ(cursor.pendingHeight, 338) << "the list's line is as high as its strip";
}

// A hidden cell still has to take its width, or the columns after it would shift.
TEST_F(BoardLinesTest, NegativeLayerCellsOnlyAdvance)
{
    CNetworkLayoutCursor cursor;
    cursor.x = 100;
    CNetworkInfoRowCells cells(nullptr, &cursor);
    cells.DrawCaption55Cell(-1);
    cells.DrawNameCell(-1, -1);
    EXPECT_TRUE(sink.quads.empty());
    EXPECT_EQ(cursor.CellX(), 408);
    const int32_t hidden = cursor.x;
    cells.DrawCaption45Cell(-1);
    const int32_t afterHidden = cursor.x;
    // The cursor goes back to where the hidden cell found it, with 250 as the name cell's pending
    // width, so the visible call starts from the same position.
    cursor.x = hidden;
    cursor.pendingWidth = 250;
    cells.DrawCaption45Cell(5);
    EXPECT_EQ(cursor.x, afterHidden) << "a negative layer measures the same width";
    EXPECT_FALSE(sink.quads.empty());
    CNetworkInfoRowCells noCursor(nullptr, nullptr);
    // Nothing is compared here; the call only has to return without a cursor.
    noCursor.DrawCountCell(4, 5);

    // The figure column: 48 px, with or without a figure drawn.
    CNetworkAvatar avatar;
    // A look is passed with the negative layer, so the layer alone keeps the figure from being set
    // up.
    const CNetworkCharaRecord look{};
    const int32_t before = cursor.x + cursor.pendingWidth;
    cells.DrawAvatarCell(avatar, 0, &look, -1);
    // A cell first adds the earlier pending width to x, then leaves its own 48 pending for the
    // next cell.
    EXPECT_EQ(cursor.x, before);
    EXPECT_EQ(cursor.pendingWidth, 48);
    EXPECT_EQ(avatar.character, -1) << "a negative layer sets no figure up";
    cells.DrawAvatarCell(avatar, 0, nullptr, 5);
    EXPECT_EQ(cursor.x, before + 48);
    EXPECT_EQ(avatar.character, -1) << "without a look the column stays empty";
}

}  // namespace
