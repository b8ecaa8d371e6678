// The side texts of room battles: the win rate's two decimals, a fighter's room counters and the
// record line whose columns line up for both fighters.
#include "code/scene/roombattle/netbattlesidetexts.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "code/scene_sub/screenwidget_testfixture.h"
#include "network/match/matchsession.h"
#include "network/testing/roomloopback.h"

namespace {

TEST(NetBattleSideTexts, TheWinRateIsAPercentageWithTwoDecimals)
{
    struct Case {
        uint32_t wins, matches;
        const char* text;
    };
    const Case cases[] = {{0, 0, "0.00"}, {1, 3, "33.33"}, {2, 3, "66.66"}, {3, 3, "100.00"}, {7, 9, "77.77"},
                          {1, 10000, "0.01"}, {4000000000u, 4000000000u, "100.00"}};
    for (const Case& c : cases) EXPECT_EQ(FormatWinRateText(c.wins, c.matches), c.text) << c.wins << "/" << c.matches;
}

class RoomSideTexts : public ScreenWidgetTest {
protected:
    void SetUp() override
    {
        ScreenWidgetTest::SetUp();
        // Members 0 and 1 fight; the local member 2 watches.
        RoomLoopback::Install(0, 2, {0, 1, 2, -1, -1, -1, -1, -1, -1});
        MatchSession& session = GetMatchSession();
        session.onlineMode = 2;
        session.stream.SetNetworkBattle();
        CNetworkRoom& room = GetNetworkRoom();
        room.Profile(0).gamesPlayed = 120;
        room.Profile(0).gamesWon = 7;
        room.Profile(1).gamesPlayed = 3;
        room.Profile(1).gamesWon = 25;
    }
    void TearDown() override
    {
        MatchSession& session = GetMatchSession();
        session.stream.ClearNetworkBattle();
        session.onlineMode = 0;
        RoomLoopback::Uninstall();
        ScreenWidgetTest::TearDown();
    }
    // The right edges of the three value columns of one drawn line (glyphs 10 pixels wide).
    std::array<int32_t, 3> ColumnEnds(uint32_t matches, uint32_t wins)
    {
        sink.quads.clear();
        DrawNameAndWinRate(100, 200, 100, 300, "Record", matches, wins, 0xFFFFFFFFu, 20);
        // The name's six glyphs come first; then each value's digits, column by column.
        const std::string values[3] = {std::to_string(matches), std::to_string(wins), FormatWinRateText(wins, matches)};
        std::array<int32_t, 3> ends{};
        size_t at = 6;
        for (size_t column = 0; column < 3; ++column) {
            at += values[column].size();
            ends[column] = at <= sink.quads.size() ? sink.quads[at - 1].x + sink.quads[at - 1].width : -1;
        }
        return ends;
    }
};

TEST_F(RoomSideTexts, BothFightersLinesShareTheirColumnsAndTheRateEndsAtTheWidth)
{
    EXPECT_EQ(RoomFighterCounters(0).matches, 120u);
    EXPECT_EQ(RoomFighterCounters(1).wins, 25u);
    const std::array<int32_t, 3> first = ColumnEnds(120, 7);
    const std::array<int32_t, 3> second = ColumnEnds(3, 25);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first[2], 400) << "the rate ends at x + width";
    // The rate column is as wide as "833.33", the wins column as "25", with a blank between.
    EXPECT_EQ(first[1], 400 - 60 - 10);
    EXPECT_EQ(first[0], 400 - 60 - 10 - 20 - 10);

    // A member who has not joined, or a battle outside a room match, counts nothing.
    GetNetworkRoom().Row(1).phase = 1;
    EXPECT_EQ(RoomFighterCounters(1).matches, 0u);
    GetMatchSession().onlineMode = 1;
    EXPECT_EQ(RoomFighterCounters(0).matches, 0u);
}

}  // namespace
