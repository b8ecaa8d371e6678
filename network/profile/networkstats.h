// Statistics and rank points after an online match: the match counters, the rank with its steps
// and the point table, per-character statistics, streaks, monthly counts, recent results and
// ratings, each for one battle side and, when asked, for the local profile as well.
#pragma once

#include <cstdint>

#include "network/profile/networkprofile.h"

struct RankChangeResult {
    int32_t direction = 0;
    int32_t oldRank = 0;
    int32_t newRank = 0;
    int32_t oldSubRank = 0;
    int32_t newSubRank = 0;
    int32_t oldPoints = 0;
    int32_t newPoints = 0;
};
RankChangeResult& GetRankChangeResult(int side);

// rank x 4 + sub-rank, or -1 outside ranks 0-9 and sub-ranks 0-3.
int32_t GetRankClass(int32_t rank, int32_t subRank);
int32_t GetRankPointDelta(int32_t opponentRank, bool win, int32_t ownRank);

void SetMatchCount(int64_t value);
void SetDisconnectCount(int64_t value);
int64_t GetMatchCount();
int64_t GetDisconnectCount();
void IncrementMatchCount();
void IncrementDisconnectCount();
void IncrementBothCounters();

void SetSideRankWords(int side, int32_t rank, int32_t points, int32_t subRank);
void RecordRankMatch(int side, int winningSide, int32_t ownRank, int32_t opponentRank, bool local);
void RecordMatchPlayed(int side, int winningSide, int c, bool ownRandom, int o, bool opponentRandom, bool local);
void RecordMatchStreaks(int side, int winningSide, int c, bool ownRandom, int o, bool opponentRandom, bool local);
void RecordMonthlyMatch(int side, int winningSide, int c, bool ownRandom, int o, bool opponentRandom, bool local);
void RecordKindTotals(int side, int winningSide, int c, bool local);
void RecordKindStreak(int side, int winningSide, int c, bool local);
void RecordThirdKind(int side, int c, bool local);
void RecordRecentResult(int side, int c, int winningSide, bool local);
void SetCharaRating(int side, int c, uint32_t value, bool local);
void SetRandomRating(int side, uint32_t value, bool local);
void SetPeriodNow(int side, bool local);

// Ratings remembered before a match, to judge the one reported after it.
void CopyCharaValueTable();
void SetRememberedRating(int c, int32_t value);
void ClearRememberedRating(int c);
bool IsRatingChanged(int c, int32_t value);
// The change is 10,000 or more down, or 50,000 or more up.
bool IsRatingJump(int c, int32_t value);
