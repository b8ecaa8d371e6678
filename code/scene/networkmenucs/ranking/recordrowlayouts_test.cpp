// The record pages' count and value rows: measuring draws nothing and gives the drawn width, the
// columns follow the figure's column, a rate without matches is 0.00.
#include "code/scene/networkmenucs/ranking/recordrowlayouts.h"

#include <gtest/gtest.h>

#include "code/scene/networkmenucs/ranking/rankingtestfixture.h"
#include "code/scene_sub/netwidgets/nettextstyle.h"

namespace {

class RecordRowTest : public RankingTextTest {
protected:
    void SetUp() override
    {
        RankingTextTest::SetUp();
        // Numbers through the key-guide drawer, so that the recorder sees them too.
        SetNetworkMenuNumberSceneDrawer(true);
    }
};

TEST_F(RecordRowTest, ACountRowMeasuresAsItDrawsAndCentresOn375)
{
    const int32_t wA = CNetworkCountRowLayout::CountAWidth(1234);
    const int32_t wB = CNetworkCountRowLayout::CountBWidth(56);
    const int32_t wR = CNetworkCountRowLayout::RateWidth(1234, 56);
    CNetworkCountRowLayout row;
    const int32_t measured = row.DrawAt(0, 100, 3, CNetworkCharaRecord{}, 1234, wA, 56, wB, wR, -1);
    EXPECT_TRUE(sink.quads.empty()) << "a negative layer only measures";
    EXPECT_EQ(row.DrawAt(0, 100, 3, CNetworkCharaRecord{}, 1234, wA, 56, wB, wR, 0), measured);
    ASSERT_FALSE(sink.quads.empty());
    // Everything stands after the figure's 48 and the 40-pixel gap.
    for (const BMGlyphQuad& q : sink.quads) EXPECT_GE(q.x, 48 + 40);

    sink.quads.clear();
    EXPECT_EQ(row.Draw(100, 3, CNetworkCharaRecord{}, 1234, wA, 56, wB, wR), measured);
    EXPECT_EQ(row.x + row.pending - measured, CNetworkCountRowLayout::kCentreX - measured / 2);
    // No matches: the rate is 0.00 whatever the wins, as wide as with no wins.
    EXPECT_EQ(CNetworkCountRowLayout::RateWidth(0, 7), CNetworkCountRowLayout::RateWidth(10, 0));
}

TEST_F(RecordRowTest, AValueRowHasTheFigureGapNameAndValueColumns)
{
    CNetworkValueRowLayout row;
    const int32_t width = row.Measure();
    EXPECT_EQ(width, 48 + 10 + 250 + GetSmallStyleMaxCountUnit0Width());
    EXPECT_TRUE(sink.quads.empty());
    EXPECT_EQ(row.Draw(200, 300, -1, CNetworkCharaRecord{}, 7, 0), width) << "a character without a name keeps its column";
    ASSERT_FALSE(sink.quads.empty()) << "the value is drawn";
    EXPECT_GE(sink.quads.front().x, 200 + 48 + 10 + 250);
}

}  // namespace
