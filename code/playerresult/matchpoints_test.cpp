/*
 * Checks the rating exchange against totals worked out by hand, and the level function at its
 * edges. Each table row fills a fresh record, runs one exchange and compares both new totals, so
 * rows do not affect each other.
 */
#include "code/playerresult/matchpoints.h"

#include <gtest/gtest.h>

TEST(MatchPointExchange, LevelsDecideGainAndLoss)
{
    struct Case {
        const char* what;
        int32_t winnerMain, p0, p1, w0, w1, g0, g1;
        int32_t new0, new1;
    };
    // In the equal-levels row both sides stand at level 10: the winner gains 6666 and the loser
    // gives up 1666, which gives 606666 and 598334.
    const Case cases[] = {
        {"two beginners: the loser earns a fifth", 0, 0, 0, 1, 0, 0, 0, 12000, 2400},
        {"a draw changes nothing", 0, 600000, 600000, 1, 1, 0, 0, 600000, 600000},
        {"no games changes nothing", 0, 600000, 600000, 0, 0, 0, 0, 600000, 600000},
        {"a negative count changes nothing", 0, 600000, 600000, -1, 0, 0, 0, 600000, 600000},
        {"equal levels", 0, 600000, 600000, 0, 1, 0, 0, 598334, 606666},
        {"losing to a guest costs nothing", 0, 600000, 600000, 0, 1, 0, 1, 600000, 606666},
        {"a higher winner gains less, its loser loses less", 0, 720000, 600000, 1, 0, 0, 0, 725625, 598438},
        {"a lower winner gains more, its loser loses more", 0, 600000, 360000, 0, 1, 0, 0, 598126, 371250},
        {"the winner's best character sets the loser's gap", 1200000, 600000, 600000, 1, 0, 0, 0, 606666, 598855},
        {"totals stop at the top", 0, 99999000, 99999000, 1, 0, 0, 0, 99999999, 99997800},
    };
    for (const Case& c : cases) {
        MatchPointExchange e;
        e.winnerMainPoints = c.winnerMain;
        e.points[0] = c.p0;
        e.points[1] = c.p1;
        e.wins[0] = c.w0;
        e.wins[1] = c.w1;
        e.guest[0] = c.g0;
        e.guest[1] = c.g1;
        CalcMatchPointExchange(e);
        // The row's text is printed on a failure, since the loop goes on to the next row.
        EXPECT_EQ(e.newPoints[0], c.new0) << c.what;
        EXPECT_EQ(e.newPoints[1], c.new1) << c.what;
    }
}

TEST(MatchPointExchange, LevelIsCappedAt38)
{
    EXPECT_EQ(GetMatchPointLevel(0), 0);
    EXPECT_EQ(GetMatchPointLevel(59999), 0);
    EXPECT_EQ(GetMatchPointLevel(60000), 1);
    // 99999999 / 60000 is 1666, far past the last table row.
    EXPECT_EQ(GetMatchPointLevel(99999999), 38);
}
