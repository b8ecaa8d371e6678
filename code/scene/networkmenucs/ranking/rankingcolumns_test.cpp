// The ranking line painter over the fixed-advance test font: rank column, value caps, name
// plates and the message rows.
#include <gtest/gtest.h>

#include <string>

#include "code/scene/networkmenucs/ranking/rankingcolumns.h"
#include "code/scene/networkmenucs/ranking/rankingpagedata.h"
#include "code/scene/networkmenucs/ranking/rankingtestfixture.h"
#include "code/scene/networkmenucs/resources/cards/netplayerboardcache.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene_sub/netwidgets/netformat.h"
#include "code/scene_sub/netwidgets/netlayoutcursor.h"
#include "code/scene_sub/netwidgets/netmenutext.h"

namespace {

class RankingColumnsTest : public RankingTextTest {
protected:
    void SetUp() override
    {
        RankingTextTest::SetUp();
        // Numbers through the key-guide drawer, so that the recorder sees them too.
        SetNetworkMenuNumberSceneDrawer(true);
        columns.Setup(this, &cursor);
    }
    // The text the recorded glyphs spell is not known to the recorder; count them instead.
    size_t Glyphs() const { return sink.quads.size(); }

    CNetworkLayoutCursor cursor;
    CNetworkRankingColumns columns;
};

TEST_F(RankingColumnsTest, RankColumnIsKeptWithoutARank)
{
    columns.BeginKind(0, 0);
    const int32_t left = cursor.x;
    EXPECT_EQ(left, CentredLineLeftX(GetRankingScoreLineWidth()));
    columns.DrawNumberColumn(-1);
    EXPECT_EQ(Glyphs(), 0u) << "rank -1 draws no number";
    columns.DrawSpacer(100);
    EXPECT_EQ(cursor.x, left + GetRankingColumnWidth(0)) << "but keeps its column";

    columns.BeginKind(0, 0);
    columns.DrawNumberColumn(12);
    ASSERT_EQ(Glyphs(), 2u);
    // Right-aligned at the column's edge, on the row's text line, in the ranking colour.
    // Scaled glyphs may end a pixel short of their advance.
    EXPECT_NEAR(sink.quads[1].x + sink.quads[1].width, left + GetRankingColumnWidth(0), 1);
    EXPECT_EQ(GetNetworkMenuTextState().numberColour, 0xFFFFFFFFu) << "colours are put back";
}

TEST_F(RankingColumnsTest, CountsAreCapped)
{
    const struct {
        uint32_t matches, wins;
        size_t glyphs;  // "999,999" is seven glyphs
    } losses[] = {{10, 4, 1}, {5, 9, 7}, {2000000, 0, 7}};
    for (const auto& c : losses) {
        sink.quads.clear();
        columns.BeginKind(3, 1);
        columns.DrawLossColumn(c.matches, c.wins);
        EXPECT_EQ(Glyphs(), c.glyphs) << c.matches << " - " << c.wins;
    }
    sink.quads.clear();
    columns.DrawSmallCountColumn(12345);
    EXPECT_EQ(Glyphs(), 3u) << "999";
    sink.quads.clear();
    columns.DrawScoreColumn(-5);
    EXPECT_EQ(Glyphs(), 1u) << "0";
    sink.quads.clear();
    columns.DrawScoreColumn(123456789);
    EXPECT_EQ(Glyphs(), 10u) << "99,999,999";
}

TEST_F(RankingColumnsTest, NamePlateSlots)
{
    const struct {
        int32_t row, set, slot, y;
    } cases[] = {
        {kRankingFixedRow, 0, 119, 648 - 11},
        {0, 1, 68, GetRankingRowCentreY(0) - 11},
        {3, 0, 20, GetRankingRowCentreY(3) - 11},
    };
    for (const auto& c : cases) {
        columns.BeginKind(1, c.row);
        CNetworkRankRowInfo entry;
        entry.name.userId = 4242 + uint64_t(c.row);
        columns.SetAlpha(128);
        columns.DrawRow(c.set, 1, entry, true, true);
        const CPlayerBoard& card = GetNetworkPlayerBoardCache().cards[size_t(c.slot)];
        EXPECT_EQ(card.userId, entry.name.userId) << c.row;
        EXPECT_EQ(card.y, c.y) << c.row;
        EXPECT_EQ(card.alpha, 128);
        EXPECT_EQ(card.priority, 109);
        // The plate stands in the name cell, after the avatar column and the 4-pixel gap.
        EXPECT_EQ(card.x, CentredLineLeftX(GetRankingWinRecordLineWidth()) + GetRankingAvatarColumnWidth() + 4);
    }
}

TEST_F(RankingColumnsTest, MessageRowsKeepTheEntryLinesGaps)
{
    const struct {
        int32_t kind;
        int32_t gap;
    } cases[] = {{0, 100}, {1, 30}, {2, 30}, {5, 100}};
    for (const auto& c : cases) {
        sink.quads.clear();
        GetRankingPageData().displayedKind = c.kind;
        DrawRankingHeaderRow(2, -1, "AB");
        ASSERT_EQ(Glyphs(), 2u) << "rank -1 draws only the text";
        EXPECT_EQ(sink.quads[0].x, CentredLineLeftX(GetRankingLineWidthOfKind(c.kind)) + GetRankingColumnWidth(0) + c.gap)
            << "kind " << c.kind;
    }
    sink.quads.clear();
    GetRankingPageData().displayedKind = 9;
    DrawRankingHeaderRow(kRankingFixedRow, 7, "AB");
    GetRankingPageData().Reset();
    ASSERT_EQ(Glyphs(), 3u);
    // An unknown kind starts at 0 with the name sample as its gap.
    EXPECT_EQ(sink.quads[1].x, GetRankingColumnWidth(0) + GetRankingNameSampleWidth());
}

TEST_F(RankingColumnsTest, CaptionsSitAboveTheirColumns)
{
    columns.BeginKind(0, 0);
    const int32_t left = cursor.x;
    columns.DrawCaptionRight(0);
    ASSERT_EQ(Glyphs(), 3u) << "r17";
    EXPECT_EQ(sink.quads[2].x + sink.quads[2].width, left + GetRankingColumnWidth(0));
    EXPECT_STREQ(GetRankingColumnCaption(12), "r28");
    EXPECT_STREQ(GetRankingColumnCaption(14), "");
    EXPECT_EQ(GetRankingColumnWidth(3), 254 + GetRankingAvatarColumnWidth() + 4);
}

}  // namespace
