// The rating exchange after a versus match: every 60,000 rating points make a level, and the
// levels of both sides decide how much the winner gains and what the loser gives up. One record in,
// two new totals out; the callers store them back into the player records.
#pragma once

#include <cstdint>

struct MatchPointExchange {
    int32_t winnerMainPoints = 0;  // the winner's points on its best character; 0 or less: none
    int32_t points[2] = {};        // each side's points on the character it played
    int32_t wins[2] = {};          // games won in the match
    int32_t guest[2] = {};         // non-zero: that side plays as a guest or a new card
    int32_t newPoints[2] = {};     // results
};

constexpr int32_t kMatchPointsPerLevel = 60000;
constexpr int32_t kMatchPointsMax = 99999999;

// The level of a point total: points / 60,000, at most 38.
int32_t GetMatchPointLevel(int32_t points);
// Fills newPoints; a draw (or nonsense win counts) leaves both totals unchanged.
void CalcMatchPointExchange(MatchPointExchange& exchange);
