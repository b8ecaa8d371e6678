/*
 * Runs whole battle results through ReportMatchResult and checks the side profiles, the local
 * profile, the series tally and the upload records. All of these are shared by the process, so the
 * fixture brings them to a known state before each test: a rank match with the local player on
 * side 0. A test calls Rate first, which sets the ratings and remembers them as the baseline of
 * the jump check, and makes its own changes after that. Changes made earlier would be overwritten
 * or become part of the baseline.
 */
#include "network/match/matchresultreport.h"

#include <gtest/gtest.h>

#include "network/match/matchflowrecords.h"
#include "network/match/matchrecords.h"
#include "network/match/matchsession.h"
#include "network/profile/networkprofile.h"
#include "network/profile/networkstats.h"

namespace {

// The two sides play different characters, so a rating booked on the wrong side's character shows
// up.
constexpr int kC0 = 3;
constexpr int kC1 = 4;
constexpr uint32_t kLevel10 = 600000;  // equal level 10 ratings: the winner gains 6,666, the loser gives 1,666

struct ReportFixture : ::testing::Test {
    ReportFixture()
    {
        GetLocalProfile().Clear();
        GetSideProfile(0).Clear();
        GetSideProfile(1).Clear();
        GetLocalMemberRecord().Reset();
        GetCurrentRoomSettings().Reset();
        {
            // The lock covers just the reset, which changes session state the network side also
            // uses, and is released before the test runs.
            std::lock_guard lock(MatchMutex());
            ResetMatchState();
        }
        // The match reset leaves the series wins alone because they last over several battles, so
        // they are cleared by hand.
        s.seriesWins[0] = s.seriesWins[1] = 0;
        s.onlineMode = 1;
        s.matchKind = 1;
        s.stream.localSide = 0;
    }
    ~ReportFixture() override
    {
        // The session outlives the fixture; mode 0 and side -1 keep later tests from finding a
        // match in progress.
        s.onlineMode = s.matchKind = 0;
        s.stream.localSide = -1;
    }
    // Both sides rated on their characters; the local profile matches its side and is remembered.
    void Rate(int localSide, uint32_t r0, uint32_t r1)
    {
        s.stream.localSide = localSide;
        GetSideProfile(0).SetCharaRating(kC0, r0);
        GetSideProfile(1).SetCharaRating(kC1, r1);
        // The local profile gets the rating of its own side only. With local side -1 neither line
        // runs and it stays unrated, as for a spectator.
        if (localSide == 0) GetLocalProfile().SetCharaRating(kC0, r0);
        if (localSide == 1) GetLocalProfile().SetCharaRating(kC1, r1);
        CopyCharaValueTable();
    }
    static uint32_t Rating(const CNetworkPlayerProfile& p, int c) { return p.stored.versusStats[c].rating; }
    MatchSession& s = GetMatchSession();
};

TEST_F(ReportFixture, RankMatchExchangesRatingsAndFillsTheUploadRecords)
{
    Rate(0, kLevel10, kLevel10);
    ReportMatchResult(0, kC0, kC1);
    // 600000 + 6666 = 606666 for the winner and 600000 - 1666 = 598334 for the loser. The local
    // profile follows side 0, on which the player sits.
    EXPECT_EQ(Rating(GetSideProfile(0), kC0), kLevel10 + 6666);
    EXPECT_EQ(Rating(GetSideProfile(1), kC1), kLevel10 - 1666);
    EXPECT_EQ(Rating(GetLocalProfile(), kC0), kLevel10 + 6666);
    EXPECT_EQ(s.seriesWins[0], 1);
    EXPECT_EQ(s.seriesWins[1], 0);
    EXPECT_EQ(GetLocalProfile().recentResults[kC0].count, 1u);

    const CMatchSelfInfo& info = GetMatchSelfInfo();
    EXPECT_EQ(info.valid, 1);
    EXPECT_EQ(info.first[0], kC0);
    EXPECT_EQ(info.first[1], int32_t(kLevel10 + 6666));
    EXPECT_EQ(info.last, kC0);
    const CMatchSideSlots& slots = GetMatchSideSlots();
    EXPECT_EQ(slots.valid, 1);
    // The upload records must show the ratings after the exchange, which proves that they are
    // filled last.
    EXPECT_EQ(slots.wordA[0], int32_t(kLevel10 + 6666));
    EXPECT_EQ(slots.wordA[1], int32_t(kLevel10 - 1666));
    EXPECT_EQ(slots.wordB[1], kC1);
    EXPECT_EQ(slots.words[0], 0);
}

// The local player is on side 1 here. The battle enters the recent results without a win, and the
// upload records are still filled, with -1 as the winner.
TEST_F(ReportFixture, DrawCountsAsPlayedButChangesNoRating)
{
    Rate(1, kLevel10, kLevel10);
    ReportMatchResult(-1, kC0, kC1);
    EXPECT_EQ(Rating(GetSideProfile(0), kC0), kLevel10);
    EXPECT_EQ(Rating(GetSideProfile(1), kC1), kLevel10);
    EXPECT_EQ(s.seriesWins[0] + s.seriesWins[1], 0);
    EXPECT_EQ(GetLocalProfile().recentResults[kC1].count, 1u);
    EXPECT_EQ(GetLocalProfile().recentResults[kC1].wins, 0u);
    EXPECT_EQ(GetMatchSelfInfo().valid, 1);
    EXPECT_EQ(GetMatchSideSlots().valid, 1);
    EXPECT_EQ(GetMatchSideSlots().words[0], -1);
}

// The side profiles are rated as usual while the local profile stays at 0 and no upload record
// becomes valid.
TEST_F(ReportFixture, SpectatorChangesOnlyTheSideProfiles)
{
    Rate(-1, kLevel10, kLevel10);
    ReportMatchResult(1, kC0, kC1);
    EXPECT_EQ(Rating(GetSideProfile(1), kC1), kLevel10 + 6666);
    EXPECT_EQ(Rating(GetLocalProfile(), kC0), 0u);
    EXPECT_EQ(Rating(GetLocalProfile(), kC1), 0u);
    EXPECT_EQ(GetLocalProfile().recentResults[kC1].count, 0u);
    EXPECT_EQ(GetMatchSelfInfo().valid, 0);
    EXPECT_EQ(GetMatchSideSlots().valid, 0);
}

TEST_F(ReportFixture, RatingJumpKeepsTheLocalRating)
{
    Rate(0, kLevel10, kLevel10);
    // The rating remembered before the match was far lower: the new one would jump.
    SetRememberedRating(kC0, int32_t(kLevel10) - 60000);
    // The win would lead to 606666 while 540000 is remembered. That counts as a jump, so both
    // copies of the local rating stay at 600000, yet the loser still pays its 1666.
    ReportMatchResult(0, kC0, kC1);
    EXPECT_EQ(Rating(GetLocalProfile(), kC0), kLevel10);
    EXPECT_EQ(Rating(GetSideProfile(0), kC0), kLevel10);
    EXPECT_EQ(Rating(GetSideProfile(1), kC1), kLevel10 - 1666);
}

TEST_F(ReportFixture, RandomPickExchangesTheRandomRating)
{
    Rate(0, kLevel10, kLevel10);
    // Set after Rate because it belongs to the side profile alone. The local profile has no random
    // rating before the battle and still ends with 606666: the new value is stored as it is, not
    // added.
    GetSideProfile(0).SetCharaRating(kProfileRandomIndex, kLevel10);
    GetLocalMemberRecord().localEntry.randomPick = 1;
    ReportMatchResult(0, kC0, kC1);
    EXPECT_EQ(Rating(GetSideProfile(0), kProfileRandomIndex), kLevel10 + 6666);
    EXPECT_EQ(Rating(GetLocalProfile(), kProfileRandomIndex), kLevel10 + 6666);
    EXPECT_EQ(GetMatchSelfInfo().first[0], kProfileRandomIndex);
}

// Kind 2 marks the played characters but exchanges no rating and counts no series win. The local
// player is on side 1, so only that character is marked in the local profile.
TEST_F(ReportFixture, SecondKindTouchesOnlyThirdKindAndAJumpedRating)
{
    s.matchKind = 2;
    Rate(1, kLevel10, 100000);
    // The side profile's rating moved far from the remembered one: it goes back to the local one.
    GetSideProfile(1).SetCharaRating(kC1, 160000);
    ReportMatchResult(1, kC0, kC1);
    EXPECT_EQ(GetSideProfile(1).IsThirdKindPlayed(kC1), 1u);
    EXPECT_EQ(GetLocalProfile().IsThirdKindPlayed(kC1), 1u);
    EXPECT_EQ(GetLocalProfile().IsThirdKindPlayed(kC0), 0u);
    // 160000 is too far from the remembered 100000, so the side goes back to the local profile's
    // 100000. The other side is not touched.
    EXPECT_EQ(Rating(GetSideProfile(1), kC1), 100000u);
    EXPECT_EQ(Rating(GetSideProfile(0), kC0), kLevel10);
    EXPECT_EQ(s.seriesWins[1], 0);
    EXPECT_EQ(GetMatchSelfInfo().valid, 0);
}

// Reports the same win three times with different room rules. Side 0 is cleared and given rank 3
// again before each repeat, so the three rank point values can be compared.
TEST_F(ReportFixture, PlayerMatchBooksRankOnlyByTheRoomRule)
{
    s.onlineMode = 2;
    Rate(0, kLevel10, kLevel10);
    GetSideProfile(0).stored.rank = GetSideProfile(1).stored.rank = 3;
    ReportMatchResult(0, kC0, kC1);
    // The value without the rule is the yardstick for the two reports below.
    const int32_t withoutRule = GetSideProfile(0).stored.rankPoints;
    EXPECT_EQ(Rating(GetSideProfile(0), kC0), kLevel10);  // player matches exchange no rating

    GetSideProfile(0).Clear();
    GetSideProfile(0).stored.rank = 3;
    // Rule 15 (word 14) is not the rank-point rule: still nothing booked.
    GetCurrentRoomSettings().rules[14] = 1;
    ReportMatchResult(0, kC0, kC1);
    EXPECT_EQ(GetSideProfile(0).stored.rankPoints, withoutRule);
    // Rule 14 (word 13) is.
    GetSideProfile(0).Clear();
    GetSideProfile(0).stored.rank = 3;
    GetCurrentRoomSettings().rules[13] = 1;
    ReportMatchResult(0, kC0, kC1);
    // Only word 13 makes a difference, which proves the step from rule 14 to word 13.
    EXPECT_NE(GetSideProfile(0).stored.rankPoints, withoutRule);
}

}  // namespace
