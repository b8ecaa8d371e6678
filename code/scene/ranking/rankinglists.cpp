/*
 * Builds the character usage and match-up ranking lists from the save data. Each Recompute
 * function copies the character results into a table, has it ranked and copies the outcome into a
 * summary. BuildFrom then drops excluded characters, works out totals over those that remain,
 * sorts the entries and fills position, the way back from a character to its place in the list.
 * Build joins both steps, while BuildFrom also takes a summary made elsewhere.
 */
#include "code/scene/ranking/rankinglists.h"

#include <algorithm>
#include <climits>

#include "code/playerresult/chararanks.h"
#include "code/savedata/recordblocks.h"

namespace {

// Searches by the stored character number, so the slots may be in any order; the first match wins.
// The pointer refers into the given summary and is null when the character has no slot.
template <class Summary>
const typename Summary::value_type* FindSlot(const Summary& slots, int32_t chara)
{
    for (const auto& slot : slots)
        if (slot.chara == chara) return &slot;
    return nullptr;
}

}  // namespace

CharaUsageSummary RecomputeCharaUsageSummary()
{
    CharaUsageTable table;
    const CharaResultBlock& results = GetSaveDataCharaResult().record;
    for (int32_t c = 0; c < kSummarySlots; ++c) {
        table.order[c] = c;
        // The table's count is signed, so a larger unsigned count is cut to INT32_MAX and cannot
        // turn negative. The slot's uses below are taken from the save data uncut.
        table.entries[c].count = int32_t(std::min<uint32_t>(results.rows[c].useCount, INT32_MAX));
    }
    RankCharaUsage(table);
    CharaUsageSummary summary;
    for (int32_t c = 0; c < kSummarySlots; ++c) {
        CharaUsageSummary::Slot& slot = summary.slots[size_t(c)];
        slot.chara = c;
        slot.place = table.entries[c].rank;
        slot.uses = results.rows[c].useCount;
        slot.share = table.entries[c].share;
    }
    return summary;
}

MatchUpSummary RecomputeMatchUpSummary()
{
    // Each pairing's rating is the row character's win rate against the column character, as the
    // character results of the save data keep it (50: even).
    MatchupTable table;
    const CharaResultBlock& results = GetSaveDataCharaResult().record;
    for (int32_t c = 0; c < kSummarySlots; ++c) {
        table.order[c] = c;
        table.rows[c][1] = c;
        for (int32_t k = 0; k < kSummarySlots; ++k) {
            // In a table row, column 0 is the place, 1 the character, 2 + k the rating against
            // character k and 34 the sum. Ratings above 100 are cut to 100.
            table.rows[c][2 + k] = int32_t(std::min<uint32_t>(results.rows[c].opponents[k].rate, 100));
        }
    }
    RankMatchupDiagram(table);
    MatchUpSummary summary;
    for (int32_t c = 0; c < kSummarySlots; ++c) {
        MatchUpSummary::Slot& slot = summary.slots[size_t(c)];
        slot.chara = c;
        slot.place = table.rows[c][0];
        for (int32_t k = 0; k < kSummarySlots; ++k) slot.ratings[size_t(k)] = table.rows[c][2 + k];
        slot.sum = table.rows[c][34];
    }
    return summary;
}

int32_t CListCharaUsage::Build()
{
    return BuildFrom(RecomputeCharaUsageSummary());
}

int32_t CListCharaUsage::BuildFrom(const CharaUsageSummary& summary)
{
    total = 0;
    entries.clear();
    entries.reserve(kSummarySlots);
    for (int32_t c = 0; c < kSummarySlots; ++c) {
        const auto* slot = FindSlot(summary.slots, c);
        // Excluded characters are skipped before the total is formed, so the shares refer to the
        // listed characters only.
        if (slot == nullptr || slot->place >= kSummaryExcluded) continue;
        entries.push_back({c, slot->uses, 0});
        total += slot->uses;
    }
    // Entries were added in character order and the sort is stable, so equal uses keep the lower
    // character number first.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.uses > b.uses; });
    // Shares are hundredths of a percent, rounded down: 1 use of 3 gives 3333. A total of 0 gives
    // 0 instead of a division by zero.
    for (Entry& e : entries)
        e.share = total == 0 ? 0 : int32_t(float(e.uses) / float(total) * 10000.0f);
    // Resets what an earlier build left, so characters not in the list read -1.
    position.fill(-1);
    for (size_t i = 0; i < entries.size(); ++i) position[size_t(entries[i].chara)] = int32_t(i);
    return int32_t(entries.size());
}

int32_t CListDiagramRank::Build()
{
    return BuildFrom(RecomputeMatchUpSummary());
}

int32_t CListDiagramRank::BuildFrom(const MatchUpSummary& summary)
{
    entries.clear();
    entries.reserve(kSummarySlots);
    const auto listed = [&](int32_t c) {
        const auto* slot = FindSlot(summary.slots, c);
        return slot != nullptr && slot->place < kSummaryExcluded ? slot : nullptr;
    };
    for (int32_t c = 0; c < kSummarySlots; ++c) {
        const auto* slot = listed(c);
        if (slot == nullptr) continue;
        Entry entry;
        entry.chara = c;
        for (int32_t k = 0; k < kSummarySlots; ++k) {
            // The character itself and unlisted opponents add nothing, so the sum is formed anew
            // here instead of taken from the slot. Every listed character is thus summed over the
            // same number of opponents, which makes the sums comparable: ratings of 60 and 45 give
            // 105.
            if (k == c || listed(k) == nullptr) continue;
            entry.cells[size_t(k)] = {k, slot->ratings[size_t(k)]};
            entry.sum += slot->ratings[size_t(k)];
        }
        entries.push_back(entry);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.sum > b.sum; });
    position.fill(-1);
    for (size_t i = 0; i < entries.size(); ++i) position[size_t(entries[i].chara)] = int32_t(i);
    return int32_t(entries.size());
}
