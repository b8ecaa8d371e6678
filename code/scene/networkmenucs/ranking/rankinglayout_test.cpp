// The online ranking lists' geometry and the room setting labels, measured with the fixed-advance
// test font (10-pixel cells) over hand-written online CSV files.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "code/scene/networkmenucs/inroom/roomsettingwindow.h"
#include "code/scene/networkmenucs/ranking/rankinglayout.h"
#include "code/scene/networkmenucs/ranking/roomsettinglabels.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene_sub/netwidgets/netformat.h"
#include "code/scene_sub/netwidgets/netlayoutcursor.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/screenwidget_testfixture.h"
#include "network/match/matchrecords.h"

namespace {

// Every cell names its row and cell: "r<row>c<cell>".
std::string NamedCells(int rows, int cells)
{
    // Two rows of two cells give "r0c0,r0c1" and "r1c0,r1c1", each ended by CR LF. A label read
    // from such a table shows by its own text which cell was picked.
    std::string csv;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cells; ++c) csv += (c ? "," : "") + ("r" + std::to_string(r) + "c" + std::to_string(c));
        csv += "\r\n";
    }
    return csv;
}

// Writes the five CSV tables into the test folder and loads them into the global menu resources,
// so the labels under test go through the real table lookup.
class RankingLayoutTest : public ScreenWidgetTest {
protected:
    void SetUp() override
    {
        ScreenWidgetTest::SetUp();
        // The three setting tables have 16 cells in each row, while the player match and ranking
        // tables have a single text per row.
        folder.Write("grpdat/Network/csv/player_match_room_list_setting.csv", NamedCells(11, 16));
        folder.Write("grpdat/Network/csv/player_match_create_setting.csv", NamedCells(20, 16));
        folder.Write("grpdat/Network/csv/player_match_search_setting.csv", NamedCells(14, 16));
        folder.Write("grpdat/Network/csv/player_match.csv", NamedCells(65, 1));
        folder.Write("grpdat/Network/csv/ranking.csv", NamedCells(104, 1));
        // Loading comes last because it reads the files written above.
        GetNetworkMenuResourceData().texts.Load();
    }
    void TearDown() override
    {
        // The resources, note texts and text state are global and outlive the fixture, so each is
        // put back here. Otherwise one test's notes or scales would change the widths measured in
        // the next.
        GetNetworkMenuResourceData().texts.ReleaseAll(false);
        GetNetworkMenuResourceData().textures = {};
        SetRankingNoteTexts("", "");
        GetNetworkMenuTextState() = NetworkMenuTextState();
        ScreenWidgetTest::TearDown();
    }
    // The x of the first glyph drawn from index `from` on, -1 when none.
    int GlyphX(size_t from = 0) const { return from < sink.quads.size() ? sink.quads[from].x : -1; }
};

TEST_F(RankingLayoutTest, RowMetricAndPitch)
{
    // Each rule is left operand, operator, right operand. The metric may fall below 18, as with 10
    // + 0, but the height may not.
    const struct {
        RankingRowMetricRule rule;
        int32_t metric, height;
    } cases[] = {
        {{60, 0, 0}, 60, 60}, {{10, 0, 0}, 10, 18}, {{30, 2, 2}, 60, 60}, {{70, 1, 10}, 60, 60},
        {{120, 3, 2}, 60, 60},
        // Divide by 0 and unknown operators have no value.
        {{60, 3, 0}, 0, 18}, {{60, 4, 1}, 0, 18},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ComputeRankingRowMetric(c.rule), c.metric) << c.rule.left << " op " << c.rule.op << " " << c.rule.right;
        EXPECT_EQ(GetRankingRowHeight(c.rule), c.height);
    }
    EXPECT_EQ(GetRankingRowHeight(), 60);
    // Row 0's top is half a pitch above 192; the fixed row stands apart from the list rows.
    EXPECT_EQ(GetRankingRowTopY(0), 162);
    // Row 1 has its top at 192 + 60 - 30 = 222, its centre at 252 and its text 9 above that.
    EXPECT_EQ(GetRankingRowTextY(1), 243);
    EXPECT_EQ(GetRankingRowCentreY(kRankingFixedRow), 648);
    EXPECT_EQ(GetRankingRowTextY(kRankingFixedRow), 639);
    EXPECT_EQ(GetRankingRowTopY(kRankingFixedRow), 618);
}

TEST_F(RankingLayoutTest, KindsResetAndWidths)
{
    CNetworkMenuRankingLayout layout;
    int owner = 0;
    // Kind 3 is neither a ranking nor a replay board: it gets no widths, but the kind and owner
    // are still recorded.
    layout.SetColumns(3, &owner);
    EXPECT_TRUE(layout.Widths().empty());
    EXPECT_EQ(layout.GetKind(), 3);
    EXPECT_EQ(layout.Owner(), &owner);

    layout.SetColumns(CNetworkMenuRankingLayout::kRanking, &owner);
    ASSERT_EQ(layout.Widths().size(), 7u);
    EXPECT_EQ(layout.Width(0), 0) << "category 0 is measured by its painter";
    EXPECT_EQ(layout.Width(1), GetRankingWinRecordLineWidth());
    EXPECT_EQ(layout.Width(6), GetRankingTallyByCharacterLineWidth());
    layout.Reset();
    EXPECT_EQ(layout.Widths().capacity(), 0u) << "a reset frees the list";
    EXPECT_EQ(layout.GetKind(), 0);
    EXPECT_EQ(layout.Owner(), nullptr);

    // The replay board: two short lines, two name-and-date lines, one with the wider note.
    SetRankingNoteTexts("abc", "abcdefg");
    layout.SetColumns(CNetworkMenuRankingLayout::kReplayBoard, &owner);
    ASSERT_EQ(layout.Widths().size(), 5u);
    const int32_t d = GetRankingDateWidth();
    const int32_t n = 16 * CharWidth();
    EXPECT_EQ(layout.Width(0), d + 324);
    EXPECT_EQ(layout.Width(1), d + 324);
    EXPECT_EQ(layout.Width(2), n + d + 35);
    EXPECT_EQ(layout.Width(3), n + d + 35);
    EXPECT_EQ(layout.Width(4), n + d + 7 * CharWidth() + 70);
    // With 10-pixel cells the first line wins: d + 324 against d + 160 + 70 + 70 = d + 300. The
    // comparison is left to std::max so that it holds for either order.
    EXPECT_EQ(LargestWidth(layout.Widths()), std::max(layout.Width(0), layout.Width(4)));
    EXPECT_EQ(LargestWidth({}), 0);
    EXPECT_EQ(LargestWidth({-4, -2}), 0);

    // The capped play time is as wide as any eight number glyphs; measuring leaves the scales at 100.
    EXPECT_EQ(GetRankingTimeColumnWidth(), GetRankingNumberWidth("12345678"));
    EXPECT_GT(GetRankingTimeColumnWidth(), 0);
    EXPECT_EQ(GetNetworkMenuTextState().numberScaleX, 100);
    EXPECT_EQ(GetNetworkMenuTextState().textScaleY, 100);
}

// ---- room setting labels ----

TEST_F(RankingLayoutTest, RoomListLabelsFollowTheirMaps)
{
    // Text and cell are checked separately because they can differ: row 1 with value 7 shows the
    // caption from cell 0 but reports cell 1. Row 2 shifts values 0 and 1 up by one cell and sends
    // 2 to cell 0, while row 8 uses values 1 to 3 as they are.
    const struct {
        int32_t row, value;
        const char* text;
        int32_t cell;
    } cases[] = {
        {1, 1, "r1c5", 5}, {1, 4, "r1c2", 2}, {1, 7, "r1c0", 1},  // reversed; outside: caption
        {2, 0, "r2c1", 1}, {2, 1, "r2c2", 2}, {2, 2, "r2c0", 0},
        {8, 1, "r8c1", 1}, {8, 3, "r8c3", 3}, {8, 0, "r8c0", 0}, {8, 4, "r8c0", 0},
        {10, 3, "r10c3", 3}, {10, 0, "r10c0", 0},
        {3, 10, "r3c11", 11}, {3, -1, "r3c0", 1},
        // The table no row fills reads empty texts.
        {kRoomListUnloadedRow, 1, "", 2}, {kRoomListUnloadedRow, 9, "", 1},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(GetRoomListSettingText(c.row, c.value), c.text) << c.row << "/" << c.value;
        EXPECT_EQ(GetRoomListSettingCell(c.row, c.value), c.cell) << c.row << "/" << c.value;
    }
    EXPECT_STREQ(GetRoomListSettingCaption(6), "r6c0");
    EXPECT_STREQ(GetRoomListSettingCaption(kRoomListUnloadedRow), "");
}

TEST_F(RankingLayoutTest, CreateAndSearchLabelsNeverReadPastTheirCells)
{
    // Most values read the cell one further on, so create row 7 with 10 reads cell 11, and 20
    // would land beyond the 16 cells. Search row 9 gives an empty label for 4 although its CSV row
    // does have a cell 5.
    const struct {
        bool create;
        int32_t row, value;
        const char* text;
    } cases[] = {
        {true, 3, 7, "r3c8"}, {true, 3, 9, "r3c1"}, {true, 11, 0, "r11c1"}, {true, 7, 10, "r7c11"},
        // A stored choice out of range has no label (the row keeps 16 cells).
        {true, 7, 20, ""}, {true, 5, -1, ""}, {true, 12, 0, ""},
        {false, 5, 3, "r5c4"}, {false, 9, 0, "r9c1"}, {false, 9, 4, ""}, {false, 2, 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(c.create ? GetCreateSettingText(c.row, c.value) : GetSearchSettingText(c.row, c.value), c.text)
            << c.create << " " << c.row << "/" << c.value;
    }
    // Captions at x 365, values ending at x 915.
    DrawCreateSettingCaption(4, 100, 5);
    ASSERT_FALSE(sink.quads.empty());
    EXPECT_EQ(GlyphX(), 365);
    sink.quads.clear();
    DrawCreateSettingValue(7, 100, 10, 5);
    // Row 7 with value 10 reads "r7c11", which is five glyphs. The last one's left edge plus its
    // width must meet the right edge at 915.
    ASSERT_EQ(sink.quads.size(), 5u);
    EXPECT_EQ(sink.quads.back().x + CharWidth(), 915);
}

// The room setting window draws each line's value through the setting label drawers: for every
// rule value, in range or not, what they draw is the option cell the line picks, ending at x 915.
TEST_F(RankingLayoutTest, RoomSettingWindowValuesAreTheLinesCells)
{
    CPlayerMatchRoomSettings settings;
    // The range runs from one below zero to well past the small choices, so values without a label
    // of their own are drawn too.
    for (int32_t rule = -1; rule <= 12; ++rule) {
        // Every rule gets the same value, so each line is tested with it whichever rule the line
        // reads.
        std::fill(std::begin(settings.rules), std::end(settings.rules), rule);
        for (int32_t line = 1; line < kRoomSettingLines; ++line) {
            const RoomSettingValueCell value = RoomSettingLineValue(line, settings);
            sink.quads.clear();
            DrawNetworkMenuTextRight(915, 300, GetNetworkMenuResourceData().Table(value.table).Text(value.row, value.cell), 110);
            // The quads are copied because the sink is cleared and used again for the second
            // drawing.
            const std::vector<BMGlyphQuad> expected = sink.quads;
            sink.quads.clear();
            DrawRoomSettingLineValue(value, 300, 110);
            ASSERT_EQ(sink.quads.size(), expected.size()) << "line " << line << " rule " << rule;
            // Without this check two empty drawings would match and the comparison below would
            // prove nothing.
            ASSERT_FALSE(expected.empty());
            for (size_t i = 0; i < expected.size(); ++i) {
                EXPECT_TRUE(sink.Is(i, expected[i].texture, expected[i].x, expected[i].y, expected[i].width,
                                    expected[i].height, expected[i].srcX, expected[i].srcY))
                    << "line " << line << " rule " << rule << " glyph " << i;
            }
        }
    }
}

TEST_F(RankingLayoutTest, PlatformIconsOnBothScreens)
{
    D3DTEX_ST* icons = Sheet(92);
    // The room list draws the same icon for 0 as for 1, while the search screen draws none for 0.
    // Values 2 and 3 take the same icons on both screens.
    const struct {
        bool roomList;
        int32_t value;
        int32_t iconSrcX;  // -1: no icon
    } cases[] = {
        {true, 0, 32}, {true, 1, 32}, {true, 2, 0}, {true, 3, 64},
        {false, 0, -1}, {false, 1, 32}, {false, 2, 0}, {false, 3, 64},
    };
    // The second pass runs without the texture: the icon must drop out while the label keeps its
    // place.
    for (const bool loaded : {true, false}) {
        GetNetworkMenuResourceData().textures[CNetworkMenuResourceData::kNewIcons0] = loaded ? icons : nullptr;
        for (const auto& c : cases) {
            sink.quads.clear();
            if (c.roomList) DrawPlatformSettingValue(200, 300, c.value);
            else DrawPlatformSearchValue(200, 300, c.value, 110);
            const bool icon = loaded && c.iconSrcX >= 0;
            ASSERT_FALSE(sink.quads.empty());
            // When an icon is drawn it is the first quad, so the label's first glyph is at index
            // 1, otherwise at index 0.
            if (icon) {
                EXPECT_EQ(sink.quads[0].texture, icons);
                EXPECT_EQ(sink.quads[0].srcX, c.iconSrcX) << c.roomList << "/" << c.value;
                EXPECT_EQ(sink.quads[0].srcY, 96);
                EXPECT_EQ(sink.quads[0].y, c.roomList ? 284 : 293);
            }
            // The label stands 40 pixels after the icon's place, icon or not.
            EXPECT_EQ(GlyphX(icon ? 1 : 0), 240) << c.roomList << "/" << c.value << " loaded " << loaded;
        }
    }
    GetNetworkMenuResourceData().textures[CNetworkMenuResourceData::kNewIcons0] = nullptr;
    // The labels here are four characters long, such as "r1c2", and the 40 is the space kept for
    // the icon. The drawing call returns the right edge, 200 + 40 plus the label.
    EXPECT_EQ(GetPlatformSearchValueWidth(2), 4 * CharWidth() + 40);
    EXPECT_EQ(DrawPlatformSearchValue(200, 300, 2, 110), 240 + 4 * CharWidth());
}

TEST_F(RankingLayoutTest, SettingLinesStackUnderTheirCursor)
{
    // Default-constructed lines have no cursor to place them. Every kind of line must then do
    // nothing, not even draw at a default position.
    CNetworkSettingLines none;
    none.CaptionLine(3);
    none.ValueLine(3, 1);
    none.NoteLine();
    CNetworkSettingPairLines noPair;
    noPair.PairLine(3, 1);
    EXPECT_TRUE(sink.quads.empty()) << "no cursor: nothing drawn";

    CNetworkLayoutCursor cursor;
    cursor.x = 100;
    cursor.y = 50;
    CNetworkSettingLines lines(&cursor);
    lines.CaptionLine(kRoomListUnloadedRow);
    lines.ValueLine(kRoomListUnloadedRow, 1);
    EXPECT_TRUE(sink.quads.empty()) << "the unloaded table draws empty texts";
    // The caption and value lines together move y by 24, from 50 to 74, so a missing text does not
    // pull the following lines up.
    EXPECT_EQ(cursor.y, 74) << "but its lines still advance";
    lines.ValueLine(3, 0);
    ASSERT_FALSE(sink.quads.empty());
    // The value starts 30 pixels to the right of the cursor's x of 100.
    EXPECT_EQ(GlyphX(), 130);

    // Pair lines: each moves x by the pending 2, so successive pairs start 2 pixels apart.
    CNetworkLayoutCursor pairCursor;
    pairCursor.x = 100;
    CNetworkSettingPairLines pairs(&pairCursor);
    pairs.PairLine(4, 0);
    // The cell x is taken after the first pair, so the difference below is the step of the second
    // pair alone.
    const int32_t firstX = pairCursor.CellX();
    pairs.PairLine(4, 1);
    EXPECT_EQ(pairCursor.CellX() - firstX, 2);
    // The pending width is still 2 after two pairs: each line sets it anew and it does not add up.
    EXPECT_EQ(pairCursor.pendingWidth, 2);
}

}  // namespace
