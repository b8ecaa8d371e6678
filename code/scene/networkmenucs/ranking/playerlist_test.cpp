// The per-character page lists: which sources give rows, the scroll range and the single render.
#include "code/scene/networkmenucs/ranking/playerlist.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "code/scene/networkmenucs/ranking/menupadtestfixture.h"
#include "code/scene/networkmenucs/ranking/profileboardpair.h"
#include "code/scene/networkmenucs/ranking/rankingtestfixture.h"
#include "code/scene_sub/netwidgets/netformat.h"

namespace {

// Each Step of the menu pad fixture runs one UpdateScreen, so a test drives the list's scrolling
// frame by frame through the fake controller.
class PlayerListTest : public OnlineMenuPadTest {
protected:
    void UpdateScreen() override { list.Scroll(); }
    // Keeps the button down for the given number of frames, then steps once more with an empty
    // controller. That last step lets the pad code see the release, so the next Hold starts as a
    // new press.
    void Hold(uint16_t button, int frames)
    {
        fake->controllers[0] = host::ControllerState{.buttons = button};
        for (int i = 0; i < frames; ++i) Step();
        fake->controllers[0] = host::ControllerState{};
        Step();
    }

    CNetworkPlayerList list;
};

// Six rows of 53 px make 318 px, less than the strip's height, so ten frames of holding down must
// leave the scroll at 0.
TEST_F(PlayerListTest, SixStatisticsRowsFitAndDoNotScroll)
{
    CNetworkCharaStatsList stats;
    const uint32_t values[4] = {1, 2, 3, 4};
    for (int32_t c = 0; c < 6; ++c) stats.Append(c, c, values, CNetworkCharaRecord{}, CNetworkRecentResults{});
    stats.Sort(0);
    list.SetStatsList(&stats);
    EXPECT_EQ(list.count, 6);
    EXPECT_EQ(list.viewHeight, 345);
    Hold(host::kPadDown, 10);
    EXPECT_EQ(list.scroll, 0) << "318 px of rows fit the 345 px strip";
}

// Ten rows are 10 * 53 + 5 = 535 px high against a 335 px strip, which gives a lowest scroll of
// -200. Forty frames each way are meant to run into both ends, so the exact values -200 and 0
// check the clamping.
TEST_F(PlayerListTest, TenCountRowsScrollDownTo200AndAnUnsortedListIsStillPresent)
{
    CNetworkCharaCountList counts;
    for (int32_t c = 0; c < 10; ++c) counts.Append(c, c, 5, 1);
    list.SetCountList(&counts);
    EXPECT_EQ(list.count, 0) << "unsorted: no rows";
    EXPECT_TRUE(list.HasSource()) << "but present, for the no-data caption";
    // The same list is handed over again after sorting, and the ten rows are expected from that
    // second call.
    counts.Sort(0);
    list.SetCountList(&counts);
    ASSERT_EQ(list.count, 10);
    EXPECT_EQ(list.LowestScroll(), 335 - (10 * 53 + 5));
    Hold(host::kPadDown, 40);
    EXPECT_EQ(list.scroll, -200);
    Hold(host::kPadUp, 40);
    EXPECT_EQ(list.scroll, 0);

    // The count list is still set here, so the false result also shows that setting a value list
    // replaces the earlier source.
    CNetworkCharaValueList values;
    values.Append(1, 1, 7, CNetworkCharaRecord{});
    list.SetValueList(&values);
    EXPECT_FALSE(list.HasSource()) << "an unsorted value list is no source";
}

TEST_F(PlayerListTest, TheRowsAreRenderedOnceAndTheStripMovesWithTheScroll)
{
    CNetworkCharaValueList values;
    values.Append(1, 1, 7, CNetworkCharaRecord{});
    values.Sort();
    list.SetValueList(&values);
    list.Draw(270, 240, 500);
    EXPECT_TRUE(list.rendered);
    // The scroll is written directly, without the pad. It is zero or negative, and the view takes
    // its negation as the first source row: -8 becomes srcY 8.
    list.scroll = -8;
    list.Draw(270, 240, 500);
    EXPECT_EQ(list.target.GetView().srcY, 8);
    EXPECT_EQ(list.target.GetView().destHeight, 338);
}

// The matchup page's board: its list is a count list 335 px high; without a source it stays empty
// and shows no caption; clearing forgets the selection.
TEST_F(PlayerListTest, ThePairBoardSetsItsCountListUpWithOrWithoutASource)
{
    CNetworkProfileBoardPair pair;
    EXPECT_EQ(pair.selection, -1);
    int32_t data = 0;
    pair.Setup(2, nullptr, &data);
    EXPECT_EQ(pair.owner, 2);
    EXPECT_EQ(pair.data, &data);
    EXPECT_EQ(pair.list.kind, 1);
    EXPECT_EQ(pair.list.viewHeight, 335);
    EXPECT_EQ(pair.list.count, 0);
    EXPECT_FALSE(pair.list.HasSource());

    CNetworkCharaCountList counts;
    // Forty appends over 29 characters repeat characters 0 to 10. Taking the smaller of the list's
    // own count and 32 keeps the check right whether or not repeats get rows of their own.
    for (int32_t c = 0; c < 40; ++c) counts.Append(c % 29, c, 3, 1);
    counts.Sort(0);
    // A selection other than -1 is planted so that the check after Setup proves the reset.
    pair.selection = 4;
    pair.Setup(2, &counts, &data);
    EXPECT_EQ(pair.list.count, std::min(counts.count, 32)) << "at most 32 rows";
    EXPECT_EQ(pair.selection, -1) << "a new set-up starts without a selection";
    pair.ClearKeepOwner();
    EXPECT_EQ(pair.owner, 2);
    EXPECT_EQ(pair.data, nullptr);
    EXPECT_EQ(pair.list.count, 0);
}

// A statistics row's values in the small style, read back from the glyphs: the points, the matches
// grouped and capped, the win rate with its unit, the best streak capped at 999.
class PlayerListRowTest : public RankingTextTest {
protected:
    void SetUp() override
    {
        RankingTextTest::SetUp();
        SetNetworkMenuUnitWord(2, "P");
        SetNetworkMenuNumberSceneDrawer(true);
    }
    void TearDown() override
    {
        // The unit words are shared between tests, so the one set above is emptied again before
        // the base fixture is taken down.
        SetNetworkMenuUnitWord(2, "");
        RankingTextTest::TearDown();
    }
    // Every glyph drawn, left to right; the grid font holds characters 32-126, 25 to a row.
    std::string Glyphs() const
    {
        std::vector<const BMGlyphQuad*> glyphs;
        for (const BMGlyphQuad& q : sink.quads) glyphs.push_back(&q);
        std::sort(glyphs.begin(), glyphs.end(), [](auto* a, auto* b) { return a->x < b->x; });
        std::string text;
        // Inverts the 10 px grid: a glyph at srcX 0, srcY 10 is 32 + 1 * 25 + 0 = 57, the
        // character 9. The y of the quads is ignored, so the result is readable only when one row
        // has been drawn.
        for (const BMGlyphQuad* q : glyphs) text += char(32 + q->srcY / 10 * 25 + q->srcX / 10);
        return text;
    }
};

// The expected string reads as 123, then 1234567 capped to 999,999, then 1 win in 3 as 33.33P,
// then 1500 capped to 999. The third value, 0, is not shown; the rate comes from the recent
// results instead.
TEST_F(PlayerListRowTest, AStatisticsRowShowsItsFourValues)
{
    CNetworkCharaStatsList stats;
    const uint32_t values[4] = {123, 1234567, 0, 1500};
    CNetworkRecentResults play;
    play.count = 3;
    play.wins = 1;
    stats.Append(0, 0, values, CNetworkCharaRecord{}, play);
    stats.Sort(0);
    CNetworkPlayerList list;
    list.SetStatsList(&stats);
    list.Draw(270, 240, 500);
    EXPECT_EQ(Glyphs(), "123999,99933.33P999");
}

}  // namespace
