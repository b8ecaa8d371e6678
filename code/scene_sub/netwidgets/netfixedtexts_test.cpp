// The fixed texts of the room and battle windows over the fixed-advance test font: which row each
// draws (a row's text is as many letters as its number), where, in which colour, and the text
// colour they leave behind.
#include "code/scene_sub/netwidgets/netfixedtexts.h"

#include <gtest/gtest.h>

#include <string>

#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/screenwidget_testfixture.h"

namespace {

// Records what the reader was last asked for. The drawn letters reveal only the row, so the table
// has to be checked through this.
struct FixedTextRead {
    NetworkFixedTextTable table;
    int32_t row;
};

// Row -1 marks that nothing has been read yet.
FixedTextRead g_lastRead{NetworkFixedTextTable::PlayerMatch, -1};

// Stands in for the menu tables and logs the request. Each call overwrites the one static string,
// so a returned pointer holds only until the next read. The row must not be negative, since it
// becomes the string's length.
const char* RowOfItsLength(NetworkFixedTextTable table, int32_t row)
{
    static std::string text;
    g_lastRead = {table, row};
    text.assign(size_t(row), 'A');
    return text.c_str();
}

class NetworkFixedTextsTest : public ScreenWidgetTest {
protected:
    void SetUp() override
    {
        ScreenWidgetTest::SetUp();
        SetNetworkFixedTextReader(&RowOfItsLength);
        g_lastRead = {NetworkFixedTextTable::PlayerMatch, -1};
    }
    void TearDown() override
    {
        // The reader and the text state are global and outlive the fixture, so both go back to
        // their defaults before the next test.
        SetNetworkFixedTextReader(nullptr);
        GetNetworkMenuTextState() = NetworkMenuTextState();
        ScreenWidgetTest::TearDown();
    }
    // The quads drawn since the last look: all of one colour and layer, starting at x.
    void ExpectDrawn(size_t letters, int x, uint32_t colour, int layer)
    {
        // One letter makes one quad, so the count tells which row was drawn. A wrong count leaves
        // the helper here, before the first quad is indexed.
        ASSERT_EQ(sink.quads.size(), letters);
        if (letters > 0) {
            EXPECT_EQ(sink.quads[0].x, x);
            for (const BMGlyphQuad& q : sink.quads) {
                EXPECT_EQ(q.color, colour);
                EXPECT_EQ(q.layer, layer);
            }
        }
        // Emptied so that the next check in the same test counts only its own quads.
        sink.quads.clear();
        EXPECT_EQ(GetNetworkMenuTextState().textColour, 0xFFFFFFFFu) << "the colour is white again";
    }
};

TEST_F(NetworkFixedTextsTest, StatusTextsAreRowsFortyToFortySixInTheYellowCaption)
{
    struct Case {
        int32_t kind;
        size_t row;
    };
    // Kinds 0, 8 and -1 lie outside the valid range and expect no quads; 1 and 7 are its two ends.
    const Case cases[] = {{0, 0}, {1, 40}, {4, 43}, {7, 46}, {8, 0}, {-1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        DrawPlayerMatchStatusText(200, 100, c.kind);
        // This is the caption style's yellow, which differs from the battle texts' 0xFFFFE800 in
        // its blue part.
        ExpectDrawn(c.row, 200, 0xFFFFE860u, 560);
    }
}

TEST_F(NetworkFixedTextsTest, ClosedAndFreeSlotsAreGreyPlayerMatchRows)
{
    DrawPlayerMatchGreyText30(129, 149);
    EXPECT_EQ(g_lastRead.table, NetworkFixedTextTable::PlayerMatch);
    ExpectDrawn(30, 129, 0xFF969696u, 561);
    DrawPlayerMatchGreyText31(129, 149);
    ExpectDrawn(31, 129, 0xFF969696u, 561);
}

TEST_F(NetworkFixedTextsTest, BattleTextsTakeThePairsFirstRowWhenTheFlagIsSet)
{
    struct Case {
        BattleCsvTextPair pair;
        bool flag;
        size_t row;
    };
    const Case cases[] = {{BattleCsvTextPair::RoomWait, true, 5},      {BattleCsvTextPair::RoomWait, false, 6},
                          {BattleCsvTextPair::KindOneSearch, true, 3}, {BattleCsvTextPair::KindOneSearch, false, 4},
                          {BattleCsvTextPair::KindTwoSearch, true, 7}, {BattleCsvTextPair::KindTwoSearch, false, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // The test font gives each letter the same advance, so row 5 has to measure five character
        // widths.
        EXPECT_EQ(GetBattleCsvTextWidth(c.flag, c.pair), int(c.row) * CharWidth());
        DrawBattleCsvText(300, c.flag, c.pair);
        EXPECT_EQ(g_lastRead.table, NetworkFixedTextTable::Battle);
        ExpectDrawn(c.row, 300, 0xFFFFE800u, 1200);
    }
    // A colour set beforehand must neither tint the text nor come back afterwards: the quads are
    // still yellow and the state ends white.
    SetNetworkMenuTextColor(0xFF123456u);
    DrawBattleCsvText(300, true);
    ExpectDrawn(5, 300, 0xFFFFE800u, 1200);
}

TEST_F(NetworkFixedTextsTest, WithoutTablesNothingIsDrawn)
{
    // Takes away the reader that SetUp installed.
    SetNetworkFixedTextReader(nullptr);
    DrawPlayerMatchStatusText(200, 100, 1);
    DrawPlayerMatchGreyText30(200, 100);
    DrawBattleCsvText(200, true);
    EXPECT_EQ(GetBattleCsvTextWidth(true), 0);
    // With no letters expected, the position, colour and layer arguments are not looked at; the
    // empty sink and the white text colour are what is checked.
    ExpectDrawn(0, 0, 0, 0);
}

}  // namespace
