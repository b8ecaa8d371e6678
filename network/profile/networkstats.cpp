/*
 * Turns the outcome of an online match into changes of rank, points, counts, streaks and ratings.
 * The free Record functions work out whether the side won and hand that, through OnSideAndLocal,
 * to the matching profile method, which runs once for the side and again for the local profile if
 * asked. Rank changes leave a summary in a slot per side, and remembered ratings sit in a second
 * file-wide table that later ratings are judged against. Order matters twice: ratings must be
 * remembered before they are compared, and a monthly match must be added before the period is
 * stamped.
 */
#include "network/profile/networkstats.h"

#include <bit>
#include <limits>

#include "platform/system/rtctick.h"

namespace {

// Counters stop at the largest value, since wrapping to 0 would erase a player's record.
void Inc(uint32_t& v)
{
    if (v != std::numeric_limits<uint32_t>::max()) ++v;
}

void Inc64(int64_t& v)
{
    if (v != std::numeric_limits<int64_t>::max()) ++v;
}

// The row is the own rank and the column the opponent's. A rank 5 player gets 0 for beating rank 0
// but 20 for beating rank 5, while rank 0 gets 100 from anyone, enough for a step with each win
// from 0 points.
constexpr int8_t kWinPoints[10][10] = {
    {100, 100, 100, 100, 100, 100, 100, 100, 100, 100}, {40, 80, 80, 80, 80, 80, 80, 80, 80, 80},
    {15, 30, 60, 60, 60, 60, 60, 60, 60, 60},           {0, 7, 15, 30, 30, 30, 30, 30, 30, 30},
    {0, 0, 7, 12, 25, 25, 25, 25, 25, 25},              {0, 0, 0, 6, 10, 20, 20, 20, 20, 20},
    {0, 0, 0, 0, 6, 10, 20, 20, 20, 20},                {0, 0, 0, 0, 0, 6, 10, 20, 20, 20},
    {0, 0, 0, 0, 0, 4, 6, 10, 20, 20},                  {0, 0, 0, 0, 0, 2, 4, 6, 10, 20},
};
// Indexed like the win table, with losses stored as negative numbers that are added. Rank 7 losing
// to rank 9 gives -6, to rank 7 gives -20.
constexpr int8_t kLossPoints[10][10] = {
    {-20, -10, -5, -5, -5, -5, -5, -5, -5, -5}, {-10, -20, -10, -5, -5, -5, -5, -5, -5, -5},
    {-5, -10, -20, -10, -5, -5, -5, -5, -5, -5}, {0, -5, -10, -20, -10, -5, -5, -5, -5, -5},
    {0, 0, -6, -10, -20, -10, -5, -5, -5, -5},  {0, 0, 0, -6, -10, -20, -10, -5, -5, -5},
    {0, 0, 0, 0, -6, -10, -20, -10, -5, -5},    {0, 0, 0, 0, 0, -6, -10, -20, -10, -6},
    {0, 0, 0, 0, 0, -4, -6, -10, -20, -10},     {0, 0, 0, 0, 0, -2, -4, -6, -10, -20},
};

// The rank changes of the last match beside the profiles they came from: the program's, as the
// profiles are.
RankChangeResult g_rankChange[2];
// -1 means that nothing is remembered for that index. The list has to name each entry, because one
// left out would start at 0 and count as a remembered rating of 0.
int32_t g_remembered[kProfileCharas] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// The cells one match touches: [c][o], [c][27], [27][27], [27][o], and the random rows/columns.
template <class Fn>
void ForMatchCells(int c, bool ownRandom, int o, bool opponentRandom, Fn fn)
{
    // A match touches four cells, six with one random pick and nine with two. They are distinct
    // only while c and o are below the total index; otherwise fn would reach the same cell twice.
    fn(c, o);
    fn(c, kProfileTotalIndex);
    fn(kProfileTotalIndex, kProfileTotalIndex);
    fn(kProfileTotalIndex, o);
    if (ownRandom) {
        fn(kProfileRandomIndex, o);
        fn(kProfileRandomIndex, kProfileTotalIndex);
    }
    if (opponentRandom) {
        fn(c, kProfileRandomIndex);
        fn(kProfileTotalIndex, kProfileRandomIndex);
    }
    if (ownRandom && opponentRandom) fn(kProfileRandomIndex, kProfileRandomIndex);
}

// The range takes in the total and random indices as well as the characters. It guards the array
// accesses, so callers drop a match with a bad index before any cell changes.
bool ValidChara(int c)
{
    return c >= 0 && c < kProfileCharas;
}

// Both the month check and the stamped period read the time here, so they are compared on the same
// clock.
CRtcTick LocalNow()
{
    CRtcTick now;
    now.SetServerTime();
    now.MarkLocal();
    return now;
}

// Applies an operation to the side profile and, with the local flag, to the local profile.
template <class Fn>
void OnSideAndLocal(int side, bool local, Fn fn)
{
    // The side profile comes first. RecordRankMatch depends on this order for what remains in the
    // side's result slot.
    fn(GetSideProfile(side));
    if (local) fn(GetLocalProfile());
}

}  // namespace

RankChangeResult& GetRankChangeResult(int side)
{
    // Any side other than 1 shares slot 0, so the index stays within the two entries.
    return g_rankChange[side == 1 ? 1 : 0];
}

int32_t GetRankClass(int32_t rank, int32_t subRank)
{
    if (rank < 0 || rank > 9 || subRank < 0 || subRank > 3) return -1;
    // Classes run from 0 to 39 and each valid pair has its own number, so comparing two classes
    // shows whether a step happened. Rank 2 with sub-rank 3 is 11, and the next step, rank 3 with
    // sub-rank 0, is 12.
    return rank * 4 + subRank;
}

int32_t GetRankPointDelta(int32_t opponentRank, bool win, int32_t ownRank)
{
    // A rank outside the table yields 0, which ApplyRankMatch takes as no change at all.
    if (ownRank < 0 || ownRank > 9 || opponentRank < 0 || opponentRank > 9) return 0;
    return win ? kWinPoints[ownRank][opponentRank] : kLossPoints[ownRank][opponentRank];
}

bool CNetworkPlayerProfile::CheckCounterRatio() const
{
    if (disconnectCount == 0) return false;
    // The division drops the remainder, so the limit moves in tens of matches: 129 matches give 2
    // * 12 = 24. Below 100 matches the limit is a flat 20, which meets the first scaled value at
    // 100.
    if (matchCount >= 100) return disconnectCount >= 2 * (matchCount / 10);
    return disconnectCount >= 20;
}

int32_t CNetworkPlayerProfile::GetRankClass() const
{
    // The leading :: is needed, because the member of the same name hides the free function.
    return ::GetRankClass(stored.rank, stored.subRank);
}

void CNetworkPlayerProfile::StepRankUp()
{
    // The top step is left alone; without this return the sub-rank would roll over to 0 at rank 9
    // and cost the player three steps.
    if (stored.rank == 9 && stored.subRank == 3) return;
    if (++stored.subRank > 3) {
        stored.subRank = 0;
        if (stored.rank < 9) ++stored.rank;
    }
}

void CNetworkPlayerProfile::StepRankDown()
{
    if (stored.rank == 0 && stored.subRank == 0) return;
    // A rank once reached is kept: at sub-rank 0 nothing moves, so losses only take sub-ranks
    // away.
    if (stored.subRank > 0) --stored.subRank;
}

void CNetworkPlayerProfile::RaiseRank()
{
    if (stored.rank < 9) ++stored.rank;
}

// Points come second and the sub-rank last, unlike the field order in the result. Nothing is
// range-checked here.
void CNetworkPlayerProfile::SetRankWords(int32_t rank, int32_t points, int32_t subRank)
{
    stored.rank = rank;
    stored.rankPoints = points;
    stored.subRank = subRank;
}

// ownRank only picks the row of the point table, while the steps move the rank stored in this
// profile. Example: rank 2, sub-rank 3 and 50 points, winning against rank 2, gives 50 + 60 = 110,
// capped to 100; the step leads to rank 3, sub-rank 0, and the points return to 0.
void CNetworkPlayerProfile::ApplyRankMatch(int side, int32_t ownRank, int32_t opponentRank, bool win)
{
    NetworkProfileStored& s = stored;
    RankChangeResult& result = GetRankChangeResult(side);
    result = {0, s.rank, 0, s.subRank, 0, s.rankPoints, 0};
    const int32_t oldRank = s.rank, oldSub = s.subRank, oldPoints = s.rankPoints;
    const int32_t oldClass = GetRankClass();
    const int32_t delta = ownRank >= 0 && ownRank <= 9 ? GetRankPointDelta(opponentRank, win, ownRank) : 0;
    if (delta == 0) {
        // The result is still filled in, with equal old and new values, so a reader of the slot
        // does not see the previous match.
        result = {0, oldRank, oldRank, oldSub, oldSub, oldPoints, oldPoints};
        return;
    }
    s.rankPoints += delta;
    if (s.rankPoints >= 100) {
        s.rankPoints = 100;
        StepRankUp();
    } else if (s.rankPoints <= -100) {
        s.rankPoints = -100;
        StepRankDown();
    }
    // Points restart only after a real step. At the top step they stay at 100, and at sub-rank 0
    // they stay at -100, until a match moves them back.
    if (GetRankClass() != oldClass) s.rankPoints = 0;
    int32_t direction = 0;
    // The rank is compared before the sub-rank, because a rise into the next rank takes the
    // sub-rank from 3 to 0 and would look like a fall.
    if (s.rank != oldRank) {
        direction = s.rank > oldRank ? 1 : -1;
    } else if (s.subRank != oldSub) {
        direction = s.subRank > oldSub ? 1 : -1;
    }
    result = {direction, oldRank, s.rank, oldSub, s.subRank, oldPoints, s.rankPoints};
}

void CNetworkPlayerProfile::AddMatchPlayed(int c, bool ownRandom, int o, bool opponentRandom, bool win)
{
    if (!ValidChara(c) || !ValidChara(o)) return;
    ForMatchCells(c, ownRandom, o, opponentRandom, [&](int row, int col) {
        Inc(stored.versusStats[row].played[col]);
        if (win) Inc(stored.versusStats[row].won[col]);
    });
}

// A loss ends the current streak in each touched cell but keeps the best one. The total and random
// cells run their own streaks, so a loss with one character also ends the streak in the overall
// total.
void CNetworkPlayerProfile::AddMatchStreaks(int c, bool ownRandom, int o, bool opponentRandom, bool win)
{
    if (!ValidChara(c) || !ValidChara(o)) return;
    ForMatchCells(c, ownRandom, o, opponentRandom, [&](int row, int col) {
        uint32_t& streak = stored.versusStats[row].streak[col];
        uint32_t& best = stored.versusStats[row].bestStreak[col];
        if (!win) {
            streak = 0;
            return;
        }
        if (streak == std::numeric_limits<uint32_t>::max()) return;
        ++streak;
        if (int32_t(streak) > int32_t(best)) best = streak;
    });
}

void CNetworkPlayerProfile::AddMonthlyMatch(int c, bool ownRandom, int o, bool opponentRandom, bool win)
{
    if (!ValidChara(c) || !ValidChara(o)) return;
    const CRtcTick now = LocalNow();
    // A year of 0 means that no period was stamped yet, so nothing is cleared. This method does
    // not stamp the new period itself: SetPeriodNow has to follow, or each further match in the
    // new month would clear the counts again.
    if (stored.periodYear != 0 && (stored.periodMonth != now.month || stored.periodYear != now.year)) {
        ClearMonthlyStats();
    }
    ForMatchCells(c, ownRandom, o, opponentRandom, [&](int row, int col) {
        Inc(stored.versusStats[row].monthPlayed[col]);
        if (win) Inc(stored.versusStats[row].monthWon[col]);
    });
}

void CNetworkPlayerProfile::AddKindTotals(int c, bool win)
{
    if (!ValidChara(c)) return;
    // In kindTotals, slot 0 counts matches, slot 1 wins, and slot 2 is the current winning streak
    // kept by AddKindStreak.
    for (int row : {c, int(kProfileTotalIndex)}) {
        Inc(stored.kindTotals[row][0]);
        if (win) Inc(stored.kindTotals[row][1]);
    }
}

void CNetworkPlayerProfile::AddKindStreak(int c, bool win)
{
    if (!ValidChara(c)) return;
    for (int row : {c, int(kProfileTotalIndex)}) {
        if (win) {
            Inc(stored.kindTotals[row][2]);
        } else {
            stored.kindTotals[row][2] = 0;
        }
    }
}

void CNetworkPlayerProfile::AddThirdKind(int c)
{
    if (!ValidChara(c)) return;
    Inc(stored.thirdKindPlayed[c]);
    Inc(stored.thirdKindPlayed[kProfileTotalIndex]);
}

void CNetworkPlayerProfile::SetCharaRating(int c, uint32_t value)
{
    if (!ValidChara(c)) return;
    stored.versusStats[c].rating = value;
    // The total row holds the highest rating, not a sum. It is recomputed from the random row and
    // characters 0 to 26, leaving out its own old value, so it can also go down.
    uint32_t best = stored.versusStats[kProfileRandomIndex].rating;
    for (int i = 0; i <= 26; ++i) best = std::max(best, stored.versusStats[i].rating);
    stored.versusStats[kProfileTotalIndex].rating = best;
}

void CNetworkPlayerProfile::SetPeriodNow()
{
    const CRtcTick now = LocalNow();
    stored.periodYear = now.year;
    stored.periodMonth = now.month;
}

void CNetworkPlayerProfile::ClearMonthlyStats()
{
    for (auto& row : stored.versusStats) {
        std::fill(std::begin(row.monthPlayed), std::end(row.monthPlayed), 0u);
        std::fill(std::begin(row.monthWon), std::end(row.monthWon), 0u);
    }
}

// Best streaks, monthly counts and ratings keep their values.
void CNetworkPlayerProfile::FillVersusStats(uint32_t played, uint32_t won, uint32_t streak)
{
    for (auto& row : stored.versusStats) {
        std::fill(std::begin(row.played), std::end(row.played), played);
        std::fill(std::begin(row.won), std::end(row.won), won);
        std::fill(std::begin(row.streak), std::end(row.streak), streak);
    }
}

uint64_t CNetworkPlayerProfile::GetTotalMatches(int c) const
{
    if (!ValidChara(c)) return 0;
    // The first operand is widened before adding, so three nearly full 32-bit counters cannot
    // wrap.
    return uint64_t(stored.versusStats[c].played[kProfileTotalIndex]) + stored.thirdKindPlayed[c] + stored.kindTotals[c][0];
}

int CNetworkPlayerProfile::FindFavouriteChara() const
{
    int best = -1;
    uint64_t bestTotal = 0;
    for (int c = 0; c <= 26; ++c) {
        const uint64_t total = GetTotalMatches(c);
        // The strict comparison keeps the lowest index on a tie and leaves -1 when nothing was
        // played. The random row must then exceed the best single character to replace it.
        if (total > bestTotal) {
            best = c;
            bestTotal = total;
        }
    }
    if (bestTotal < GetTotalMatches(kProfileRandomIndex)) return kProfileRandomIndex;
    return best;
}

int CNetworkPlayerProfile::FindBestRatedChara() const
{
    int best = 0;
    for (int c = 1; c <= 26; ++c) {
        if (stored.versusStats[c].rating > stored.versusStats[best].rating) best = c;
    }
    // Random counts only if it was played and rates strictly higher. The total row's rating has no
    // such condition, so it can be above what GetBestRating returns. With no ratings at all the
    // answer is character 0.
    if (stored.versusStats[kProfileRandomIndex].played[kProfileTotalIndex] > 0 &&
        stored.versusStats[best].rating < stored.versusStats[kProfileRandomIndex].rating) {
        return kProfileRandomIndex;
    }
    return best;
}

uint32_t CNetworkPlayerProfile::GetBestRating() const
{
    return stored.versusStats[FindBestRatedChara()].rating;
}

void SetMatchCount(int64_t value) { GetLocalProfile().matchCount = value < 0 ? 0 : value; }
void SetDisconnectCount(int64_t value) { GetLocalProfile().disconnectCount = value < 0 ? 0 : value; }
int64_t GetMatchCount() { return GetLocalProfile().matchCount; }
int64_t GetDisconnectCount() { return GetLocalProfile().disconnectCount; }
void IncrementMatchCount() { Inc64(GetLocalProfile().matchCount); }
void IncrementDisconnectCount() { Inc64(GetLocalProfile().disconnectCount); }
void IncrementBothCounters()
{
    IncrementMatchCount();
    IncrementDisconnectCount();
}

void SetSideRankWords(int side, int32_t rank, int32_t points, int32_t subRank)
{
    GetSideProfile(side).SetRankWords(rank, points, subRank);
}

// With the local flag both profiles write the same result slot, so it ends up describing the local
// profile's change.
void RecordRankMatch(int side, int winningSide, int32_t ownRank, int32_t opponentRank, bool local)
{
    OnSideAndLocal(side, local, [&](CNetworkPlayerProfile& p) {
        p.ApplyRankMatch(side, ownRank, opponentRank, side == winningSide);
    });
}

void RecordMatchPlayed(int side, int winningSide, int c, bool ownRandom, int o, bool opponentRandom, bool local)
{
    OnSideAndLocal(side, local, [&](CNetworkPlayerProfile& p) {
        p.AddMatchPlayed(c, ownRandom, o, opponentRandom, side == winningSide);
    });
}

void RecordMatchStreaks(int side, int winningSide, int c, bool ownRandom, int o, bool opponentRandom, bool local)
{
    OnSideAndLocal(side, local, [&](CNetworkPlayerProfile& p) {
        p.AddMatchStreaks(c, ownRandom, o, opponentRandom, side == winningSide);
    });
}

void RecordMonthlyMatch(int side, int winningSide, int c, bool ownRandom, int o, bool opponentRandom, bool local)
{
    OnSideAndLocal(side, local, [&](CNetworkPlayerProfile& p) {
        p.AddMonthlyMatch(c, ownRandom, o, opponentRandom, side == winningSide);
    });
}

void RecordKindTotals(int side, int winningSide, int c, bool local)
{
    OnSideAndLocal(side, local, [&](CNetworkPlayerProfile& p) { p.AddKindTotals(c, side == winningSide); });
}

void RecordKindStreak(int side, int winningSide, int c, bool local)
{
    OnSideAndLocal(side, local, [&](CNetworkPlayerProfile& p) { p.AddKindStreak(c, side == winningSide); });
}

void RecordThirdKind(int side, int c, bool local)
{
    OnSideAndLocal(side, local, [&](CNetworkPlayerProfile& p) { p.AddThirdKind(c); });
}

void RecordRecentResult(int side, int c, int winningSide, bool local)
{
    // The index is checked here because the lambda uses it directly, without a profile method that
    // would check it. The list at the random index receives the results of every character.
    if (!ValidChara(c)) return;
    OnSideAndLocal(side, local, [&](CNetworkPlayerProfile& p) {
        p.recentResults[c].Push(side == winningSide);
        p.recentResults[kProfileRandomIndex].Push(side == winningSide);
    });
}

void SetCharaRating(int side, int c, uint32_t value, bool local)
{
    OnSideAndLocal(side, local, [&](CNetworkPlayerProfile& p) { p.SetCharaRating(c, value); });
}

void SetRandomRating(int side, uint32_t value, bool local)
{
    SetCharaRating(side, kProfileRandomIndex, value, local);
}

void SetPeriodNow(int side, bool local)
{
    OnSideAndLocal(side, local, [&](CNetworkPlayerProfile& p) { p.SetPeriodNow(); });
}

// Takes the local ratings for all indices, total and random included, and replaces any -1 marks.
void CopyCharaValueTable()
{
    for (int c = 0; c < kProfileCharas; ++c) g_remembered[c] = int32_t(GetLocalProfile().stored.versusStats[c].rating);
}

void SetRememberedRating(int c, int32_t value)
{
    if (ValidChara(c)) g_remembered[c] = value;
}

void ClearRememberedRating(int c)
{
    if (ValidChara(c)) g_remembered[c] = -1;
}

bool IsRatingChanged(int c, int32_t value)
{
    return ValidChara(c) && g_remembered[c] != -1 && value != g_remembered[c];
}

bool IsRatingJump(int c, int32_t value)
{
    if (!ValidChara(c) || g_remembered[c] == -1) return false;
    // The difference is taken in 64 bits, since two 32-bit ratings far apart could overflow. Both
    // limits count as jumps: from 1000, a value of -9000 is a jump and 50999, which is 49999 up,
    // is not.
    const int64_t d = int64_t(value) - int64_t(g_remembered[c]);
    return d <= -10000 || d >= 50000;
}
