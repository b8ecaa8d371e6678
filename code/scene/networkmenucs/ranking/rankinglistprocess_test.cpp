// The list screen's row painters over the fixed-advance test font: win rows cap their counts.
#include "code/scene/networkmenucs/ranking/rankinglistprocess.h"

#include <gtest/gtest.h>

#include "code/scene/networkmenucs/ranking/rankingpagedata.h"
#include "code/scene/networkmenucs/ranking/rankingtestfixture.h"
#include "code/scene_sub/netwidgets/netmenutext.h"

namespace {

class RankingListPaintTest : public RankingTextTest {
protected:
    void SetUp() override
    {
        RankingTextTest::SetUp();
        SetNetworkMenuNumberSceneDrawer(true);
    }
    void TearDown() override
    {
        GetRankingPageData().Reset();
        RankingTextTest::TearDown();
    }
    // The glyphs of one kind-1 page holding a single row with these wins and matches.
    size_t GlyphsOfWinRow(uint32_t wins, uint32_t matches)
    {
        CNetworkRankingPageData& store = GetRankingPageData();
        store.Reset();
        store.columnKind = 1;
        store.displayedKind = 1;
        store.listStatus = RankingListStatus::kRowsLoading;
        CRankingRow row;
        row.kind = kRankingRowFilled;
        row.rank = 1;
        row.w1 = matches;
        row.scoreLo = wins;
        store.AddRankingRow(1, row);
        CNetworkRankingListProcess list;
        list.Open(0, 1);
        list.state = RankingListState::kOpen;
        sink.quads.clear();
        list.Draw();
        return sink.quads.size();
    }
};

TEST_F(RankingListPaintTest, WinRowsShowWinsAndLossesUpTo999999)
{
    // 1,000,000 wins of 2,000,000 matches: both counts show 999,999, the rate 50.00 - as many
    // glyphs as 999,999 wins of 1,999,998.
    const size_t capped = GlyphsOfWinRow(999999, 1999998);
    EXPECT_GT(capped, 0u);
    EXPECT_EQ(GlyphsOfWinRow(1000000, 2000000), capped);
    EXPECT_LT(GlyphsOfWinRow(5, 10), capped) << "small counts draw fewer glyphs";
}

}  // namespace
