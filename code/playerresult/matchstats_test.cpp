#include "matchstats.h"

#include <gtest/gtest.h>

using namespace matchstats;

namespace {
void ResetAll() { GetMatchStatistics() = MatchStatistics{}; }
}  // namespace

TEST(MatchStats, AddsStopAtTheTopInsteadOfWrapping) {
    struct Case {
        uint16_t start;
        uint32_t add;
        uint16_t expected;
    };
    const Case cases[] = {
        {0, 1, 1},
        {65000, 535, 65535},      // lands exactly on the top
        {65000, 600, 65535},      // a damage total past the top stays there
        {65535, 1, 65535},        // a full statistic does not wrap to 0
        {1, 0xFFFFFFFFu, 65535},  // a huge value does not wrap the sum either
    };
    for (const Case& c : cases) {
        ResetAll();
        SetAchievementStatNow(kStatDamageDealt, c.start);
        AddAchievementStatValueNow(kStatDamageDealt, c.add);
        EXPECT_EQ(GetAchievementStat(kStatDamageDealt), c.expected) << c.start << " + " << c.add;
    }
    ResetAll();
    SetAchievementStatNow(kStatWinsFinish, 65535);
    AddAchievementStatNow(kStatWinsFinish);
    EXPECT_EQ(GetAchievementStat(kStatWinsFinish), 65535);
    // Indices outside the table are ignored and read as 0.
    AddAchievementStatNow(256);
    SetAchievementStatNow(-1, 5);
    EXPECT_EQ(GetAchievementStat(256), 0);
    EXPECT_EQ(GetAchievementStat(-1), 0);
}

TEST(MatchStats, PushMovesHistoryWindowsSumsAndBestValues) {
    ResetAll();
    // 101 matches: match m deals m damage and its best combo hits are m % 7.
    for (int m = 1; m <= 101; ++m) {
        SetAchievementStatNow(kStatDamageDealt, static_cast<uint16_t>(m));
        SetAchievementStatNow(kStatMostComboHits, static_cast<uint16_t>(m % 7));
        SetAchievementStatNow(kStatMostComboDamage, m == 50 ? 9000 : 10);
        PushMatchStatistics();
        EXPECT_EQ(GetAchievementStat(kStatDamageDealt), 0);  // current cleared after the push
    }
    EXPECT_EQ(GetHistoryStat(0, kStatDamageDealt), 101);
    EXPECT_EQ(GetHistoryStat(99, kStatDamageDealt), 2);  // match 1 was dropped
    EXPECT_EQ(GetHistoryStat(100, kStatDamageDealt), 0);
    const MatchStatistics& stats = GetMatchStatistics();
    EXPECT_EQ(stats.windows[kStatDamageDealt].values[0], 101);
    EXPECT_EQ(stats.windows[kStatDamageDealt].values[99], 2);
    EXPECT_EQ(stats.windows[kStatDamageDealt].sum, (2 + 101) * 100 / 2);
    EXPECT_EQ(stats.bestComboHits, 6);
    EXPECT_EQ(stats.bestComboDamage, 9000);
}

TEST(MatchStats, WindowSumHoldsFullSixteenBitValues) {
    ResetAll();
    for (int m = 0; m < 100; ++m) {
        AddAchievementStatValueNow(kStatDamageTaken, 70000);
        PushMatchStatistics();
    }
    EXPECT_EQ(GetMatchStatistics().windows[kStatDamageTaken].sum, 65535 * 100);
    EXPECT_EQ(GetMaxHistoryValue(kStatDamageTaken), 65535);
}
