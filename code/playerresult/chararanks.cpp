/*
 * Turns raw usage counts and win rates into places and sorted display orders. Both rankings first
 * mark which slots take part, then derive a score for each of those, and count for each slot how
 * many others beat it. That count is the place, with 0 the best. The order lists are only
 * rearranged, so the caller must fill them with slot numbers beforehand.
 */
#include "code/playerresult/chararanks.h"

#include <utility>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/playerresult/unlockavail.h"

namespace {
constexpr int32_t kSlots = 32;
// One more than the worst possible place, 31, so these slots sort to the end.
constexpr int32_t kUnavailable = 32;

// Bubble sort of the order list by place, ascending; equal places keep their order.
template <class RankOf> void SortOrder(int32_t (&order)[32], RankOf rankOf)
{
    auto inside = [](int32_t c) { return c >= 0 && c < kSlots; };
    for (int32_t i = 0; i < kSlots; ++i) {
        for (int32_t j = kSlots - 1; j > i; --j) {
            const int32_t a = order[j - 1], b = order[j];
            // The range tests guard the lookup in rankOf; an entry outside 0 to 31 stays put and
            // no other entry moves past it.
            if (inside(a) && inside(b) && rankOf(b) < rankOf(a)) std::swap(order[j - 1], order[j]);
        }
    }
}
}  // namespace

bool IsRankedCharaAvailable(int32_t chara)
{
    const BTL_CHARA_ENTRY* e = GetBtlCharaTable().GetValid(uint32_t(chara));
    return e != nullptr && e->unselect == 0 && e->norandom == 0 && IsCharaIndexAvailable(uint32_t(chara)) &&
           IsCharaSelectable(uint32_t(chara));
}

void RankCharaUsage(CharaUsageTable& t)
{
    bool available[kSlots];
    for (int32_t i = 0; i < kSlots; ++i) {
        available[i] = IsRankedCharaAvailable(i);
        t.entries[i].rank = available[i] ? 0 : kUnavailable;
    }
    for (int32_t i = 0; i < kSlots; ++i) {
        if (available[i]) t.total += t.entries[i].count;
    }
    for (int32_t i = 0; i < kSlots; ++i) {
        // Rounds down: 1 use of 3 gives 3333. The 64-bit product matters from a count of 214749,
        // where 32 bits would overflow. With a total of 0 the shares stay as they were.
        if (available[i] && t.total > 0) t.entries[i].share = int32_t(int64_t(t.entries[i].count) * 10000 / t.total);
    }
    for (int32_t i = 0; i < kSlots; ++i) {
        for (int32_t k = 0; k < kSlots; ++k) {
            // Equal shares get the same place and the next one is skipped: 5000, 2500, 2500, 0
            // give 0, 1, 1, 3.
            if (available[i] && available[k] && t.entries[i].share > t.entries[k].share) ++t.entries[k].rank;
        }
    }
    SortOrder(t.order, [&](int32_t c) { return t.entries[c].rank; });
}

void RankMatchupDiagram(MatchupTable& t)
{
    bool available[kSlots];
    for (int32_t i = 0; i < kSlots; ++i) {
        available[i] = IsRankedCharaAvailable(i);
        t.rows[i][0] = 0;
        if (!available[i]) {
            t.rows[i][0] = kUnavailable;
            t.rows[i][1] = i;
            for (int32_t k = 0; k < kSlots; ++k) t.rows[i][2 + k] = 50;
            t.rows[i][34] = 50;
        }
    }
    for (int32_t i = 0; i < kSlots; ++i) {
        for (int32_t k = i; k < kSlots; ++k) {
            if (!available[k]) t.rows[i][2 + k] = 50;
            // The upper half decides: 63 for slot 2 against 5 writes 37 for 5 against 2, replacing
            // what was there.
            t.rows[k][2 + i] = 100 - t.rows[i][2 + k];
        }
    }
    for (int32_t i = 0; i < kSlots; ++i) {
        t.rows[i][34] = 0;
        if (!available[i]) continue;
        int32_t sum = 0;
        for (int32_t k = 0; k < kSlots; ++k) {
            // A plain sum is enough to compare, as every available row adds up the same number of
            // opponents.
            if (k != i && available[k]) sum += t.rows[i][2 + k];
        }
        t.rows[i][34] = sum;
    }
    for (int32_t i = 0; i < kSlots; ++i) {
        for (int32_t k = 0; k < kSlots; ++k) {
            if (available[i] && available[k] && t.rows[i][34] > t.rows[k][34]) ++t.rows[k][0];
        }
    }
    SortOrder(t.order, [&](int32_t c) { return t.rows[c][0]; });
}
