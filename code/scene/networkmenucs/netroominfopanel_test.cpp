/*
 * Checks the room info panel in three layers: the static row and page rules on plain room records,
 * the slide and its states stepped frame by frame, and the glyphs that a drawn panel sends to a
 * test sink. A further test covers the room record that feeds the panel, namely when it counts as
 * complete and how it cuts a long name. The drawing test needs its fixture to write the text
 * tables and load them first, since labels and page text are read from shared resource data.
 */
#include "code/scene/networkmenucs/netroominfopanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "code/scene/networkmenucs/playermatch/playermatchsearchrecords.h"
#include "code/scene/networkmenucs/resources/netmenuresource.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/screenwidget_testfixture.h"

namespace {

using Panel = CNetworkRoomInfoPanel;

// Cuts the array to the returned count; the unused zeros would otherwise read as row 0.
std::vector<int32_t> RowsOfPage(const CPlayerMatchRoomInfo& info, int32_t page)
{
    std::array<int32_t, Panel::kRows> rows{};
    const int32_t count = Panel::PageRows(info, page, rows);
    return {rows.begin(), rows.begin() + count};
}

// Every listed rule off its default (rules 0 and 10 are never listed and stay).
CPlayerMatchRoomInfo AllRulesChanged()
{
    CPlayerMatchRoomInfo info;
    // Indexed by rule number. Rule 8 is 0 here and still counts as changed, because its default is
    // 2; the same goes for rule 9 at 1.
    const int32_t rules[CPlayerMatchRoomInfo::kRules] = {0, 1, 1, 3, 3, 1, 2, 1, 0, 1, 0, 2, 3};
    info.SetRules(rules);
    return info;
}

TEST(NetworkRoomInfoPanel, OnlyRulesOffTheirDefaultsAreListedSixToAPage)
{
    const CPlayerMatchRoomInfo defaults;
    EXPECT_EQ(Panel::CountShownRoomRules(defaults), 1) << "only the note";
    EXPECT_EQ(Panel::CountRoomRulePages(defaults), 1);
    EXPECT_EQ(RowsOfPage(defaults, 0), std::vector<int32_t>{Panel::kNoteRow});
    EXPECT_FALSE(Panel::AreAllRoomRulesChanged(defaults));

    const CPlayerMatchRoomInfo changed = AllRulesChanged();
    // Eleven rules plus the note, which fills two pages of six exactly.
    EXPECT_EQ(Panel::CountShownRoomRules(changed), 12);
    EXPECT_EQ(Panel::CountRoomRulePages(changed), 2);
    EXPECT_TRUE(Panel::AreAllRoomRulesChanged(changed));
    EXPECT_EQ(RowsOfPage(changed, 0), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(RowsOfPage(changed, 1), (std::vector<int32_t>{6, 7, 8, 9, 10, 11}));

    // Each row against its own default; rules 0 and 10 change nothing; rows 9 and 10 show rules
    // 12 and 11.
    struct Case {
        int32_t rule, value, row;
        bool shown;
    };
    // Each case changes one rule of a default room. Writing the default itself, such as 4 for rule
    // 6, must keep the row hidden, while 0 must show it.
    const Case cases[] = {{6, 4, 5, false}, {6, 0, 5, true}, {8, 2, 7, false}, {8, 0, 7, true},
                          {12, 3, 9, true}, {11, 2, 10, true}, {11, 1, 10, false}, {1, 2, 0, true}};
    for (const Case& c : cases) {
        CPlayerMatchRoomInfo info;
        info.rules[size_t(c.rule)] = c.value;
        EXPECT_EQ(Panel::IsRoomRuleShown(info, c.row), c.shown) << "rule " << c.rule << " = " << c.value;
    }
    CPlayerMatchRoomInfo unlisted;
    // Values that differ from any default in the table, yet the count stays at 1 for the note
    // because no row refers to these two rules.
    unlisted.rules[0] = 5;
    unlisted.rules[10] = 5;
    EXPECT_EQ(Panel::CountShownRoomRules(unlisted), 1);
}

TEST(NetworkRoomInfoPanel, SlidesInFromTheRightEdgeInSevenFramesAndALeaveEndsIt)
{
    CPlayerMatchRoomInfo info;
    Panel panel;
    EXPECT_FALSE(panel.Update(info)) << "not opened";
    panel.Open();
    EXPECT_EQ(panel.state, Panel::kIdle);
    panel.RequestOpen();
    // This Update only takes up the request, which is why x is still 1280 and the seven frames are
    // counted from the next one.
    ASSERT_TRUE(panel.Update(info));
    EXPECT_EQ(panel.state, Panel::kSlidingIn);
    EXPECT_EQ(panel.X(), 1280);
    std::vector<int32_t> xs;
    // The limit of 20 keeps a slide that never ends from hanging the test.
    while (panel.state == Panel::kSlidingIn && xs.size() < 20) {
        panel.Update(info);
        xs.push_back(panel.X());
    }
    // The seventh step arrives and switches to kOpen within the same Update, so no extra frame is
    // counted.
    ASSERT_EQ(xs.size(), 7u) << "seven frames";
    EXPECT_EQ(xs.back(), 0);
    for (size_t i = 1; i < xs.size(); ++i) EXPECT_LT(xs[i], xs[i - 1]);
    EXPECT_EQ(panel.state, Panel::kOpen);
    EXPECT_FALSE(panel.openRequest);

    // A close slides it out and back to idle; it can open again.
    panel.RequestClose();
    for (int i = 0; i < 20 && panel.state != Panel::kIdle; ++i) panel.Update(info);
    EXPECT_EQ(panel.state, Panel::kIdle);
    EXPECT_FALSE(panel.visible);
    EXPECT_EQ(panel.X(), 1280);
    panel.RequestOpen();
    for (int i = 0; i < 20 && panel.state != Panel::kOpen; ++i) panel.Update(info);
    ASSERT_EQ(panel.state, Panel::kOpen);

    // A leave hides it for good.
    panel.RequestLeave();
    bool running = true;
    // Runs until Update returns false, which is one call after the state has become kFinished.
    for (int i = 0; i < 20 && running; ++i) running = panel.Update(info);
    EXPECT_FALSE(running);
    EXPECT_EQ(panel.state, Panel::kFinished);
    EXPECT_TRUE(panel.finished);
    EXPECT_FALSE(panel.visible);
}

TEST(PlayerMatchRoomInfo, IsCompleteWithAllFivePartsAndCutsTheName)
{
    CPlayerMatchSearchResultEntry room;
    room.roomName = std::string(300, 'r');
    room.ownerName = "OWNER";
    room.members = 3;
    room.memberLimit = 8;
    room.rules[6] = 1;
    CPlayerMatchRoomInfo info;
    // Gives four of the five parts one by one, leaving out the rules, so the record must not count
    // as complete yet.
    info.SetName("x");
    info.SetKind(0);
    info.SetCounts({});
    info.SetOwner("", -1, -1);
    EXPECT_FALSE(info.IsComplete()) << "no rules yet";
    info.FillFrom(room, 0);
    EXPECT_TRUE(info.IsComplete());
    // The 300 characters of the room name are cut to 255.
    EXPECT_EQ(info.name.size(), 255u);
    EXPECT_TRUE(info.ownerValid);
    EXPECT_EQ(info.counts[0], 3);
    EXPECT_EQ(info.rules[6], 1);
}

// The panel drawn with the fixed-advance test font over hand-written texts ("r<row>c<cell>").
class NetworkRoomInfoPanelDraw : public ScreenWidgetTest {
protected:
    static std::string NamedCells(int rows, int cells)
    {
        std::string csv;
        for (int r = 0; r < rows; ++r) {
            // The comma goes before each cell but the first, so a row of two reads r0c0,r0c1.
            for (int c = 0; c < cells; ++c) csv += (c ? "," : "") + ("r" + std::to_string(r) + "c" + std::to_string(c));
            csv += "\r\n";
        }
        return csv;
    }
    void SetUp() override
    {
        ScreenWidgetTest::SetUp();
        folder.Write("grpdat/Network/csv/player_match_room_list_setting.csv", NamedCells(11, 16));
        folder.Write("grpdat/Network/csv/player_match.csv", NamedCells(65, 1));
        // Load has to follow the two writes, as it reads the files just placed in the test folder.
        GetNetworkMenuResourceData().texts.Load();
    }
    void TearDown() override
    {
        // The texts and the text state are shared by the whole program, so they are released and
        // reset here to keep them from reaching the next test.
        GetNetworkMenuResourceData().texts.ReleaseAll(false);
        GetNetworkMenuTextState() = NetworkMenuTextState();
        ScreenWidgetTest::TearDown();
    }
    void OpenFully(Panel& panel, const CPlayerMatchRoomInfo& info)
    {
        panel.Open();
        panel.RequestOpen();
        for (int i = 0; i < 20 && panel.state != Panel::kOpen; ++i) panel.Update(info);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(panel.state, Panel::kOpen);
    }
    std::set<int> GlyphXs() const
    {
        std::set<int> xs;
        for (const BMGlyphQuad& q : sink.quads) xs.insert(q.x);
        return xs;
    }
};

TEST_F(NetworkRoomInfoPanelDraw, RuleRowsStepRightByTwoAndALeftPanelDrawsNothing)
{
    CPlayerMatchRoomInfo info = AllRulesChanged();
    info.SetName("NM");
    Panel panel;
    OpenFully(panel, info);
    panel.Draw(info);
    // With the slide finished at 0, the name starts exactly at its own offset of 912.
    EXPECT_TRUE(GlyphXs().count(912)) << "the room name";
    // The rule lines, top to bottom, by their first glyph: labels at 928, 928, 930 ... and values 30
    // to their right; the seventh row is on the next page.
    std::map<int, int> lineStarts;
    for (const BMGlyphQuad& q : sink.quads) {
        // Keeps only the rule lines: the name at 130 and the date notice at 206 lie above this
        // band, and the page text at 622 lies below it.
        if (q.y < 240 || q.y > 600) continue;
        const auto found = lineStarts.find(q.y);
        lineStarts[q.y] = found == lineStarts.end() ? q.x : std::min(found->second, q.x);
    }
    std::vector<int> starts;
    for (const auto& [y, x] : lineStarts) starts.push_back(x);
    // Six rows of two lines each, label then value. The map is ordered by y, so the starts come
    // out from top to bottom.
    EXPECT_EQ(starts, (std::vector<int>{928, 958, 928, 960, 930, 962, 932, 964, 934, 966, 936, 968}));
    std::vector<int> ys;
    for (const auto& [y, x] : lineStarts) ys.push_back(y);
    ASSERT_GE(ys.size(), 3u);
    EXPECT_EQ(ys[1] - ys[0], 24) << "the value a line below its label";
    EXPECT_EQ(ys[2] - ys[1], 36) << "the next label";

    panel.RequestLeave();
    while (panel.Update(info)) {
    }
    // Drops the glyphs of the first draw, so that the check below sees only what a finished panel
    // draws.
    sink.quads.clear();
    panel.Draw(info);
    EXPECT_TRUE(sink.quads.empty());
}

}  // namespace
