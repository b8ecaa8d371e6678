/*
 * Turns both sides' points and win counts into new rating totals. A table row per level fixes the
 * base amount and the share a loser gives up, the level gap scales that base, and the totals are
 * clamped at the end. Gain and loss are worked out separately, so they need not cancel out.
 */
#include "code/playerresult/matchpoints.h"

#include <algorithm>
#include <cstdlib>

namespace {

struct LevelRow {
    int32_t winsPerLevel;
    int32_t lossDivisor;
};

// Levels 0-38; 37 and 38 share the last row.
constexpr LevelRow kLevelRows[39] = {
    {5, 500},  {5, 500},  {5, 500},  {5, 500},  {5, 500},  {5, 500},  {6, 700},  {7, 650},
    {8, 600},  {8, 550},  {9, 400},  {10, 350}, {10, 300}, {11, 300}, {12, 300}, {14, 300},
    {15, 200}, {16, 200}, {16, 195}, {16, 190}, {16, 180}, {16, 180}, {17, 170}, {17, 150},
    {18, 150}, {19, 150}, {20, 150}, {25, 120}, {26, 116}, {27, 112}, {28, 108}, {29, 104},
    {30, 102}, {32, 102}, {34, 101}, {36, 101}, {38, 101}, {50, 100}, {50, 100},
};

constexpr int32_t kLowLevels = 6;
constexpr int32_t kLowLevelBase = kMatchPointsPerLevel / 5;

// The amount a level gap turns the base into: a higher winner gets less, a lower one more.
int32_t ScaleByGap(int32_t base, int32_t diff, int32_t gap)
{
    // Level 12 beating level 10 gets 6000 * 30 / 32 = 5625. The floor of 1 still leaves a 32nd of
    // the base at the widest gap.
    if (diff > 0) return base * std::max(32 - gap, 1) / 32;
    if (diff < 0) return base + base * gap / 32;
    return base;
}

int32_t LevelBase(int32_t level)
{
    // Level 10 has 9 wins per level: 6000000 / 900 = 6666 points.
    return 6000000 / (kLevelRows[level].winsPerLevel * 100);
}

}  // namespace

int32_t GetMatchPointLevel(int32_t points)
{
    return std::clamp(points / kMatchPointsPerLevel, 0, 38);
}

void CalcMatchPointExchange(MatchPointExchange& e)
{
    // Preset here, so the early return below already leaves usable results.
    e.newPoints[0] = e.points[0];
    e.newPoints[1] = e.points[1];
    if (e.wins[0] < 0 || e.wins[1] < 0 || e.wins[0] + e.wins[1] < 1 || e.wins[0] == e.wins[1]) return;

    const int winner = e.wins[0] > e.wins[1] ? 0 : 1;
    const int loser = 1 - winner;
    const int32_t lw = GetMatchPointLevel(e.points[winner]);
    const int32_t lv = GetMatchPointLevel(e.points[loser]);
    int32_t diff = lw - lv;
    int32_t gap = std::min(std::abs(diff), 32);

    // Below level 6 the gap raises the gain whichever side is higher: level 5 beating level 0 gets
    // 12000 + 1875 = 13875.
    const int32_t gain = lw < kLowLevels ? kLowLevelBase + kLowLevelBase * gap / 32 : ScaleByGap(LevelBase(lw), diff, gap);

    int32_t change = 0;
    if (lv < kLowLevels) {
        // A loser below level 6 earns a fifth of a win and loses nothing.
        change = (kLowLevelBase + kLowLevelBase * gap / 32) * 100 / 500;
    } else {
        // Losing to someone whose best character stands higher is measured against that level.
        if (e.winnerMainPoints > 0) {
            const int32_t lm = GetMatchPointLevel(e.winnerMainPoints);
            if (lm > lw) {
                diff = lm - lv;
                gap = std::min(std::abs(diff), 32);
            }
        }
        // Multiplied before dividing, to round only once: 6666 * -100 / 400 = -1666.
        change = ScaleByGap(LevelBase(lv), diff, gap) * -100 / kLevelRows[lv].lossDivisor;
        if (e.guest[winner] != 0) change = 0;
    }

    // The sum is made in 64 bits, so it cannot overflow before the clamp.
    const auto total = [](int32_t points, int32_t delta) {
        return int32_t(std::clamp<int64_t>(int64_t(points) + delta, 0, kMatchPointsMax));
    };
    e.newPoints[winner] = total(e.points[winner], gain);
    e.newPoints[loser] = total(e.points[loser], change);
}
