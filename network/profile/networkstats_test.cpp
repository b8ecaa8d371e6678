/*
 * Checks rank points, counters, rating limits and match statistics, first on single profiles and
 * then in one long run. The small tests compare against worked values, while the last one replays
 * twenty matches by hand beside the real code, then saves the profile and reads it back. The month
 * and scenario tests connect a client to a host hub with a fixed server time, so dates do not
 * depend on the day of the run. The local profile and the remembered ratings outlive a test, so
 * tests that use them set or clear them first.
 */
#include "code/playerresult/playerresult.h"
#include "code/playerresult/playerunlocks.h"
#include "network/profile/networkstats.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/storefront_client.h"
#include "host/storefront_hub.h"
#include "network/profile/localpublish.h"
#include "platform/storefront/onlinecontext.h"

TEST(RankPoints, ClassChangesAndLimits)
{
    struct Case {
        int32_t rank, sub, points;
        int32_t opponent;
        bool win;
        RankChangeResult expected;
    };
    // The expected values follow the fields of RankChangeResult: direction, then old and new rank,
    // sub-rank and points. In the second case 95 + 20 = 115 is capped to 100 and stays, as no step
    // is left above.
    const Case cases[] = {
        {0, 0, 0, 5, true, {1, 0, 0, 0, 1, 0, 0}},          // up a step, points back to 0
        {9, 3, 95, 9, true, {0, 9, 9, 3, 3, 95, 100}},     // the top keeps 100
        {4, 0, -95, 4, false, {0, 4, 4, 0, 0, -95, -100}},  // the bottom step keeps -100
        {4, 2, -95, 4, false, {-1, 4, 4, 2, 1, -95, 0}},    // down a step
        {2, 3, 50, 2, true, {1, 2, 3, 3, 0, 50, 0}},        // up into the next rank
        {5, 1, 10, 0, true, {0, 5, 5, 1, 1, 10, 10}},       // no points against far lower ranks
        {7, 1, 0, 9, false, {0, 7, 7, 1, 1, 0, -6}},        // rank 7 loses 6 to rank 9
    };
    for (const Case& c : cases) {
        // A new profile for each case keeps points from carrying over; the result slot of side 0
        // is rewritten each time.
        CNetworkPlayerProfile p;
        p.SetRankWords(c.rank, c.points, c.sub);
        p.ApplyRankMatch(0, c.rank, c.opponent, c.win);
        const RankChangeResult& r = GetRankChangeResult(0);
        EXPECT_EQ(r.direction, c.expected.direction) << c.rank << "/" << c.sub;
        EXPECT_EQ(r.newRank, c.expected.newRank);
        EXPECT_EQ(r.newSubRank, c.expected.newSubRank);
        EXPECT_EQ(r.oldPoints, c.expected.oldPoints);
        EXPECT_EQ(r.newPoints, c.expected.newPoints);
        EXPECT_EQ(p.stored.rankPoints, c.expected.newPoints);
    }
    // One rank too high and the highest valid pair mark the edges of the range.
    EXPECT_EQ(GetRankClass(10, 0), -1);
    EXPECT_EQ(GetRankClass(9, 3), 39);
}

TEST(RankPoints, CounterRatioAndRatingJumps)
{
    struct Ratio {
        int64_t disconnects, matches;
        bool expected;
    };
    // The pairs sit on both sides of each limit. 129 matches give a limit of 24, so 25 disconnects
    // pass, and zero disconnects never do, however many matches there are.
    for (const Ratio& r : {Ratio{19, 50, false}, Ratio{20, 50, true}, Ratio{20, 100, true}, Ratio{19, 100, false},
                           Ratio{25, 129, true}, Ratio{0, 1000, false}}) {
        CNetworkPlayerProfile p;
        p.disconnectCount = r.disconnects;
        p.matchCount = r.matches;
        EXPECT_EQ(p.CheckCounterRatio(), r.expected) << r.disconnects << " in " << r.matches;
    }
    // From 1000, the values -9000 and 51000 lie exactly on the limits, -10000 and +50000, and
    // their neighbours lie just inside.
    SetRememberedRating(3, 1000);
    EXPECT_TRUE(IsRatingJump(3, -9000));
    EXPECT_FALSE(IsRatingJump(3, -8999));
    EXPECT_FALSE(IsRatingJump(3, 50999));
    EXPECT_TRUE(IsRatingJump(3, 51000));
    EXPECT_TRUE(IsRatingChanged(3, 1001));
    ClearRememberedRating(3);
    // A cleared entry has nothing to compare with, and 29 is one past the last index; both must
    // answer false even for a huge value.
    EXPECT_FALSE(IsRatingJump(3, 1000000));
    EXPECT_FALSE(IsRatingJump(29, 1000000));

    // The counters live in the shared local profile, so it is emptied before they are checked.
    GetLocalProfile().Clear();
    SetMatchCount(-5);
    EXPECT_EQ(GetMatchCount(), 0);
    SetDisconnectCount(INT64_MAX);
    // One call shows both behaviours: the full counter stays where it is, and the other goes from
    // 0 to 1.
    IncrementBothCounters();
    EXPECT_EQ(GetDisconnectCount(), INT64_MAX);
    EXPECT_EQ(GetMatchCount(), 1);
}

TEST(MatchStatistics, CellsStreaksMonthsAndQueries)
{
    CNetworkPlayerProfile p;
    // With no random pick the four cells are [3][5], [3][27], [27][5] and [27][27].
    p.AddMatchPlayed(3, false, 5, false, true);
    int touched = 0;
    for (int row = 0; row < kProfileCharas; ++row) {
        for (int col = 0; col < kProfileCharas; ++col) touched += p.stored.versusStats[row].played[col] != 0;
    }
    EXPECT_EQ(touched, 4);
    EXPECT_EQ(p.stored.versusStats[3].played[5], 1u);
    EXPECT_EQ(p.stored.versusStats[27].won[5], 1u);
    // Two random picks reach the corner cell [28][28], and the loss must leave its win count at 0.
    // This match also gives the random row the played count that the rating check below needs.
    p.AddMatchPlayed(3, true, 5, true, false);
    EXPECT_EQ(p.stored.versusStats[28].played[28], 1u);
    EXPECT_EQ(p.stored.versusStats[28].won[28], 0u);

    // The streak runs 1, 2, 0, and the best one must survive the loss.
    p.AddMatchStreaks(3, false, 5, false, true);
    p.AddMatchStreaks(3, false, 5, false, true);
    p.AddMatchStreaks(3, false, 5, false, false);
    EXPECT_EQ(p.stored.versusStats[3].streak[5], 0u);
    EXPECT_EQ(p.stored.versusStats[3].bestStreak[5], 2u);

    // Character 4 reaches a total of 2 from one kind match and one third-kind match, as the streak
    // does not count as a match. That ties with character 3, while the random row has only 1 and
    // cannot win.
    p.AddKindTotals(4, true);
    p.AddKindStreak(4, true);
    p.AddThirdKind(4);
    EXPECT_EQ(p.stored.kindTotals[27][1], 1u);
    EXPECT_EQ(p.stored.thirdKindPlayed[27], 1u);
    EXPECT_EQ(p.GetTotalMatches(3), 2u);
    EXPECT_EQ(p.GetTotalMatches(4), 2u);
    EXPECT_EQ(p.FindFavouriteChara(), 3);  // ties keep the lower index
    CNetworkPlayerProfile empty;
    EXPECT_EQ(empty.FindFavouriteChara(), -1);

    // The total row first becomes 1200 and then 1500, when the random rating overtakes it.
    p.SetCharaRating(6, 1200);
    p.SetCharaRating(28, 1500);
    EXPECT_EQ(p.stored.versusStats[27].rating, 1500u);
    EXPECT_EQ(p.FindBestRatedChara(), 28);  // random was played and rates higher
    EXPECT_EQ(p.GetBestRating(), 1500u);

    CNetworkRecentResults recent;
    // The 101st push must leave the count at 100, and the wins must not run past it.
    for (int i = 0; i < 101; ++i) recent.Push(true);
    EXPECT_EQ(recent.count, 100u);
    EXPECT_EQ(recent.wins, 100u);
}

TEST(MatchStatistics, AMonthChangeLeavesOnlyTheNewMatch)
{
    host::store::HubOptions options;
    options.serverTimeBase = 1589544000;  // 2020-05-15
    host::store::Hub hub(options);
    OnlineContext context;
    OnlineContextBinding binding(context);
    context.client = hub.Connect("me");
    // A fixed time zone keeps the local month the same on every machine.
    setenv("TZ", "UTC0", 1);
    CNetworkPlayerProfile p;
    p.AddMonthlyMatch(1, false, 2, false, true);
    // Without this stamp the period year would stay 0, and the match in June would not clear the
    // counts of May.
    p.SetPeriodNow();
    EXPECT_EQ(p.stored.periodMonth, 5);
    // The ull suffix is needed: 31 days are 2,678,400,000 milliseconds, more than a 32-bit int can
    // hold.
    hub.AdvanceMs(31ull * 24 * 3600 * 1000);  // into June
    p.AddMonthlyMatch(1, false, 3, false, false);
    p.SetPeriodNow();
    EXPECT_EQ(p.stored.periodMonth, 6);
    EXPECT_EQ(p.stored.versusStats[1].monthPlayed[2], 0u);
    EXPECT_EQ(p.stored.versusStats[1].monthPlayed[3], 1u);
    // The total cell shows 1 rather than 2, and no win, so the won match of May has left the
    // totals too.
    EXPECT_EQ(p.stored.versusStats[27].monthPlayed[27], 1u);
    EXPECT_EQ(p.stored.versusStats[27].monthWon[27], 0u);
    unsetenv("TZ");
}

TEST(ProfileScenario, FilledSerialisedReadBackAndTwentyRankMatches)
{
    host::store::HubOptions options;
    options.serverTimeBase = 1589544000;
    host::store::Hub hub(options);
    OnlineContext context;
    OnlineContextBinding binding(context);
    context.client = hub.Connect("me");
    setenv("TZ", "UTC0", 1);

    CNetworkPlayerProfile& local = GetLocalProfile();
    local.Clear();
    // The header and the selection come from the local player record and the character select.
    CPlayerResult& record = GetLocalPlayerResult();
    record.Reset();
    record.SetPlayerName("me");
    record.SetProfileSlot(0, 7);
    record.SetProfileSlot(3, 2);
    record.SetInfoLineKind(0, 2);
    record.infoLineParams[0][1] = 11;
    const int32_t edited[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    record.SetCustomColour(4, 1, edited);
    InstallGameSelectionSources();
    // The selection must be in place before the refresh, which carries it into the profile header.
    // The asserts below follow the values across: colour slot 43 and the edited colours arrive at
    // character 4.
    SetLocalSelection(4, 43, 0, 0, 0, 0, 0);
    RefreshLocalProfileHeader();
    ResetLocalSelectionSources();
    ASSERT_EQ(local.accountId, context.client->GetSteamID());
    ASSERT_EQ(local.stored.storedAccountId, local.accountId);
    ASSERT_STREQ(local.stored.storedName, "me");
    ASSERT_EQ(local.cardValues[0], 7);
    ASSERT_EQ(local.stored.storedCardValues[3], 2);
    ASSERT_EQ(local.shownKinds[0], 2);
    ASSERT_EQ(local.stored.storedShownValues[0][1], 11u);
    ASSERT_EQ(local.entry.entryColourValues[5], 6);
    ASSERT_EQ(local.charaRecords[4].colourSlot, 43);
    ASSERT_EQ(local.charaRecords[4].colourValues[0], 1);
    // Starting at rank 1, sub-rank 0, is class 4, the value that the final check compares with.
    local.stored.rank = 1;

    // Twenty scripted rank-match results against a rank-1 opponent move rank and points by the table.
    const bool results[20] = {true, true, false, true, true, true, false, false, true, true,
                              true, true, true, false, true, true, true, true, true, false};
    // These three mirror the profile's rank words without calling its step methods. The run ends
    // at rank 2, sub-rank 1 and 80 points: wins are worth 80 at rank 1 but only 30 at rank 2.
    int32_t rank = 1, sub = 0, points = 0;
    for (int i = 0; i < 20; ++i) {
        RecordRankMatch(0, results[i] ? 0 : 1, local.stored.rank, 1, true);
        // The same steps by hand from the table.
        const int32_t delta = GetRankPointDelta(1, results[i], rank);
        const int32_t oldClass = rank * 4 + sub;
        points += delta;
        if (points >= 100) {
            points = 100;
            if (!(rank == 9 && sub == 3) && ++sub > 3) {
                sub = 0;
                rank = std::min(rank + 1, 9);
            }
        } else if (points <= -100) {
            points = -100;
            if (sub > 0) --sub;
        }
        // The restart comes after both limits are handled, as in ApplyRankMatch, so a capped value
        // survives only when no step was taken.
        if (rank * 4 + sub != oldClass) points = 0;
        ASSERT_EQ(local.stored.rank, rank) << i;
        ASSERT_EQ(local.stored.subRank, sub) << i;
        ASSERT_EQ(local.stored.rankPoints, points) << i;
        RecordMonthlyMatch(0, results[i] ? 0 : 1, 4, false, 2, false, true);
        const uint16_t fields[] = {2020, 5, 15, 10, 0, 4};
        for (int k = 0; k < 6; ++k) PushLocal(k, fields[k]);
        PushLocal(10, results[i] ? 0 : 1);
    }
    EXPECT_GT(local.stored.rank * 4 + local.stored.subRank, 4);

    std::vector<uint8_t> blob(CNetworkPlayerProfile::kCloudBufferBytes);
    SaveLocalProfile(blob.data());
    // Side 1 is used because the matches above have already changed side 0. It is cleared so that
    // what is compared can only come from the blob.
    CNetworkPlayerProfile& side = GetSideProfile(1);
    side.Clear();
    ASSERT_TRUE(side.Deserialize(blob.data(), blob.size()));
    // Every field the blob carries came back: the side profile writes the same blob.
    std::vector<uint8_t> again(CNetworkPlayerProfile::kCloudBufferBytes);
    side.Serialize(again.data());
    EXPECT_EQ(again, blob);
    EXPECT_EQ(side.stored.rank, local.stored.rank);
    EXPECT_EQ(side.stored.versusStats[4].monthPlayed[2], local.stored.versusStats[4].monthPlayed[2]);
    EXPECT_EQ(side.entry.charaIndex, 4);
    EXPECT_EQ(side.matchLog.Line(10).total, local.matchLog.Line(10).total);

    CMatchLogFilter monthWins;
    monthWins.Set(0, 1, 0, 0, 1);
    CNetworkMatchLog filtered;
    filtered.BuildFiltered(monthWins, local.matchLog);
    int wins = 0;
    for (bool r : results) wins += r;
    EXPECT_EQ(filtered.Line(5).total, uint32_t(4 * wins));
    unsetenv("TZ");
}
