/*
 * Checks the card values by building small profiles, running the evaluation on them and comparing
 * live values, stored copies and the returned word. The cases cover the statistics kinds, the
 * packed history in its three modes, the single-player kinds for local and other players, and the
 * update after a match. The single-player bests and the side profiles are shared by the process,
 * so the tests that use them set them up first and empty them at the end.
 */
#include "network/profile/shownrecords.h"

#include <gtest/gtest.h>

namespace {

// Rating, played and won are three different numbers, so a kind that reads the wrong field fails.
// Character 4 is both the entry's character and the one with statistics.
CNetworkPlayerProfile MakeProfile(uint8_t k0, uint8_t k1, uint8_t k2)
{
    CNetworkPlayerProfile p;
    p.shownKinds[0] = k0;
    p.shownKinds[1] = k1;
    p.shownKinds[2] = k2;
    p.entry.valid = 1;
    p.entry.charaIndex = 4;
    p.stored.versusStats[4].rating = 1500;
    p.stored.versusStats[4].played[kProfileTotalIndex] = 30;
    p.stored.versusStats[4].won[kProfileTotalIndex] = 18;
    return p;
}

}  // namespace

TEST(ShownRecords, KindsFromRatingAndStatisticsWithStoredCopies)
{
    struct Case {
        uint8_t kind;
        uint32_t v1, v2;
    };
    // Kinds 10 and 200 stand for the values without a meaning of their own, which must come out as
    // zeros.
    const Case cases[] = {{0, 0, 0}, {1, 1500, 0}, {2, 30, 18}, {3, 30, 0}, {4, 18, 0}, {5, 30, 18}, {10, 0, 0}, {200, 0, 0}};
    for (const Case& c : cases) {
        CNetworkPlayerProfile p = MakeProfile(c.kind, c.kind, c.kind);
        p.shownValues[0][2] = 77;  // a stale third value is cleared
        const uint64_t last = EvaluateProfileAttribute(false, 2, 0, p);
        EXPECT_EQ(p.shownValues[0][0], c.v1) << int(c.kind);
        EXPECT_EQ(p.shownValues[0][1], c.v2) << int(c.kind);
        EXPECT_EQ(p.shownValues[0][2], 0u) << int(c.kind);
        EXPECT_EQ(p.stored.storedShownValues[0][0], c.v1) << int(c.kind);
        EXPECT_EQ(p.stored.storedShownKinds[0], c.kind);
        // The returned word comes from the third slot; it can be compared with the same case
        // because all three slots share one kind.
        EXPECT_EQ(last, uint64_t(c.v1) | uint64_t(c.v2) << 32);

        // Without a valid entry kinds 1-6 show zeros.
        p.entry.valid = 0;
        EvaluateProfileAttribute(false, 0, 0, p);
        EXPECT_EQ(p.shownValues[1][0], 0u) << int(c.kind);
        EXPECT_EQ(p.shownValues[1][1], 0u) << int(c.kind);
    }
}

TEST(ShownRecords, RecentResultsShiftInAndRebuildFromTheLog)
{
    CNetworkPlayerProfile p = MakeProfile(6, 0, 0);
    // One more win than the history holds: ten codes of 1 fill 20 bits as 0x55555, and the
    // eleventh pushes out the oldest without spilling into higher bits.
    for (int i = 0; i < 11; ++i) EvaluateProfileAttribute(false, 1, 0, p);
    EXPECT_EQ(p.shownValues[0][0], 0x55555u);
    EvaluateProfileAttribute(false, 1, -1, p);  // a draw lands in bits 0-1
    EXPECT_EQ(p.shownValues[0][0], 0x55557u);
    EvaluateProfileAttribute(false, 1, 1, p);
    // The low four bits are the draw (3) moved up by two and the new loss (2): 3 << 2 | 2 = 0xE.
    EXPECT_EQ(p.shownValues[0][0] & 0xF, 0xEu);
    const uint32_t kept = p.shownValues[0][0];
    // Mode 2 must ignore the result passed in, here a win.
    EvaluateProfileAttribute(false, 2, 0, p);
    EXPECT_EQ(p.shownValues[0][0], kept);

    // From the log: newest first; field 0 is the year, field 10 the result (0 won, 1 lost, 2 drawn).
    p.matchLog.Clear();
    // The 5 is no valid result; its match keeps its place in the history but shows code 0.
    const uint16_t results[] = {2, 5, 1, 0};  // pushed oldest first: newest is "won"
    for (uint16_t r : results) {
        // Year and result are pushed as a pair so that both lines of the log stay aligned by
        // match.
        p.matchLog.Push(0, 2026);
        p.matchLog.Push(10, r);
    }
    EvaluateProfileAttribute(false, 0, 0, p);
    EXPECT_EQ(p.shownValues[0][0], 1u | 2u << 2 | 0u << 4 | 3u << 6);
}

TEST(ShownRecords, SinglePlayerKindsOnlyForTheLocalPlayer)
{
    SinglePlayerBests& bests = GetSinglePlayerBests();
    bests = SinglePlayerBests();
    CNetworkPlayerProfile p = MakeProfile(7, 8, 9);
    EvaluateProfileAttribute(true, 0, 0, p);
    EXPECT_EQ(p.shownValues[2][0], 0u);  // no time-attack record at all

    bests.survival[3] = 12;
    // Index 27 is the last of the 28 characters, so the search has to reach the end of the array.
    bests.survival[27] = 40;
    // Compared in full this score would beat 900; cut to 32 bits it is 5 and loses.
    bests.scoreAttack[1] = 0x1'0000'0005ull;  // only the low word counts
    bests.scoreAttack[2] = 900;
    bests.timeAttack[5] = 300;
    bests.timeAttack[6] = 250;
    EvaluateProfileAttribute(true, 0, 0, p);
    EXPECT_EQ(p.shownValues[0][0], 40u);
    EXPECT_EQ(p.shownValues[1][0], 900u);
    EXPECT_EQ(p.shownValues[2][0], 250u);

    // Another player's values stay as they came.
    CNetworkPlayerProfile side = MakeProfile(7, 8, 9);
    side.shownValues[0][0] = 3;
    side.shownValues[0][1] = 4;
    // With isLocal false the bests set above must not leak in, yet the values that came with the
    // profile are still copied to the stored fields.
    EvaluateProfileAttribute(false, 0, 0, side);
    EXPECT_EQ(side.shownValues[0][0], 3u);
    EXPECT_EQ(side.shownValues[0][1], 4u);
    EXPECT_EQ(side.stored.storedShownValues[0][1], 4u);
    bests = SinglePlayerBests();
}

TEST(ShownRecords, AfterAMatchBothSidesTakeTheirResult)
{
    for (int side = 0; side < 2; ++side) {
        CNetworkPlayerProfile& p = GetSideProfile(side);
        p = MakeProfile(6, 0, 0);
    }
    UpdateShownRecords(false, 1, 1);  // side 1 won a one-to-one match
    // Starting from an empty history, the loser holds code 2 and the winner code 1.
    EXPECT_EQ(GetSideProfile(0).shownValues[0][0], 2u);
    EXPECT_EQ(GetSideProfile(1).shownValues[0][0], 1u);
    UpdateShownRecords(false, 1, -1);
    // The earlier loss moves up and the draw enters below it: 2 << 2 | 3 = 11.
    EXPECT_EQ(GetSideProfile(0).shownValues[0][0], 2u << 2 | 3u);
    UpdateShownRecords(false, 0, 0);  // another online mode keeps the value
    EXPECT_EQ(GetSideProfile(1).shownValues[0][0], 1u << 2 | 3u);
    ClearSideProfile(0);
    ClearSideProfile(1);
}
