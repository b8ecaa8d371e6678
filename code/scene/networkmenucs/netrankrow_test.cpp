/*
 * Checks the score text on its own and then a row's placement by the glyphs and cursor pictures it
 * produces. The fixture's sink collects the glyphs, so it has to be emptied between the reference
 * text and the row.
 */
#include "code/scene/networkmenucs/netrankrow.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/screenwidget_testfixture.h"

namespace {

class NetworkRankRowDraw : public ScreenWidgetTest {
protected:
    void TearDown() override
    {
        // The text state is global; resetting it keeps a font or colour from reaching the next
        // test.
        GetNetworkMenuTextState() = NetworkMenuTextState();
        ScreenWidgetTest::TearDown();
    }
    // The topmost glyph y of what the row drew.
    int TopGlyphY() const
    {
        // Larger than a real glyph position, and also the result when nothing was drawn, so the
        // test checks for an empty sink first.
        int top = 1 << 30;
        for (const BMGlyphQuad& q : sink.quads) top = std::min(top, q.y);
        return top;
    }
};

}  // namespace

TEST(NetworkRankRow, ScoresAreCappedAndGrouped)
{
    const struct {
        int64_t score;
        const char* text;
    } kScores[] = {{-5, "0"}, {0, "0"}, {1234, "1,234"}, {99999999, "99,999,999"}, {123456789, "99,999,999"}};
    for (const auto& c : kScores) EXPECT_EQ(CNetworkRankRow::ScoreText(c.score), c.text) << c.score;
}

TEST_F(NetworkRankRowDraw, RowThreeStandsTwoHundredTenPixelsLowerAndAlwaysShowsItsScore)
{
    CPaniData data;
    CNetworkRankRow row;
    CNetworkRankRowData shown;
    shown.score = 1234;
    // Where a text drawn at y 337 puts its glyphs.
    DrawNetworkMenuText(0, 337, "1", 103);
    // Measured rather than taken as 337, since a glyph's top need not equal the y its text is
    // drawn at.
    const int scoreLineTop = TopGlyphY();
    sink.quads.clear();
    // No player and no status icons: the score line alone, at y 127 + 70 r.
    row.Draw(3, false, shown);
    ASSERT_FALSE(sink.quads.empty()) << "the score is drawn without a player";
    EXPECT_EQ(TopGlyphY(), scoreLineTop);
    EXPECT_FALSE(row.cursor.loaded) << "an unloaded cursor draws nothing";

    row.Load(&data, 0);
    row.Draw(3, true, shown);
    CPaniData_Anime* on = row.cursor.manager.GetCAnime("CursorOn");
    CPaniData_Anime* off = row.cursor.manager.GetCAnime("CursorOff");
    ASSERT_NE(on, nullptr);
    ASSERT_NE(off, nullptr);
    // 128 + 70 * 3 = 338.
    EXPECT_EQ(on->GetY(), 338);
    EXPECT_EQ(on->GetX(), 392);
    EXPECT_EQ(on->GetView(), 1) << "selected: only the on picture";
    EXPECT_EQ(off->GetView(), 0);
    row.Release();
    EXPECT_FALSE(row.cursor.loaded);
}
