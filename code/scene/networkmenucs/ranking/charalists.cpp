/*
 * Fills and orders the fixed-size per-character lists. Append writes the entry behind the last one
 * and raises the count; on a full list it does nothing. Sort hands the list's own key to one
 * shared comparison, touches only the first count entries and sets the sorted flag even when there
 * is nothing to move. Append does not clear that flag, so a list that grows after sorting has to
 * be sorted again.
 */
#include "code/scene/networkmenucs/ranking/charalists.h"

#include <algorithm>

namespace {

// Largest key first; equal keys by display order, smallest first. Display orders are distinct, so
// the order is total.
template <typename Entry, typename Key>
void SortByKey(std::array<Entry, kCharaRecordListCapacity>& entries, int32_t count, Key key)
{
    // Keys 10, 10 and 20 with display orders 5, 2 and 9 come out in the order 9, 2, 5.
    std::sort(entries.begin(), entries.begin() + count, [&](const Entry& a, const Entry& b) {
        const auto ka = key(a);
        const auto kb = key(b);
        if (ka != kb) return ka > kb;
        return a.order < b.order;
    });
}

// Has to hold before Fill is called, since Fill uses the count as an index without a check.
bool Room(int32_t count)
{
    return count >= 0 && count < kCharaRecordListCapacity;
}

template <typename Entry>
Entry& Fill(std::array<Entry, kCharaRecordListCapacity>& entries, int32_t count, int32_t character, int32_t order)
{
    Entry& e = entries[size_t(count)];
    // Back to defaults first, so nothing from an earlier use of the slot remains. The caller
    // raises the count itself.
    e = Entry{};
    e.valid = 1;
    e.character = character;
    e.order = order;
    return e;
}

}  // namespace

void CNetworkCharaValueList::Reset()
{
    *this = CNetworkCharaValueList();
}

void CNetworkCharaValueList::ResetForPage(int32_t pageWord)
{
    // Reset comes first because it would set the page word back to 0.
    Reset();
    page = pageWord;
}

void CNetworkCharaValueList::Append(int32_t character, int32_t order, uint32_t value, const CNetworkCharaRecord& record)
{
    if (!Room(count)) return;
    Entry& e = Fill(entries, count, character, order);
    e.value = value;
    e.record = record;
    ++count;
}

void CNetworkCharaValueList::Sort()
{
    if (count >= 2) SortByKey(entries, count, [](const Entry& e) { return e.value; });
    sorted = true;
}

uint64_t CNetworkCharaCountList::Rate(uint32_t part, uint32_t whole)
{
    // The rate is in hundredths of a percent, rounded down: 1 of 10 gives 1000, 1 of 3 gives 3333.
    // Widening comes before the multiplication, and a whole of 0 gives 0 instead of a division by
    // zero.
    return whole == 0 ? 0 : uint64_t(part) * 10000u / whole;
}

void CNetworkCharaCountList::Reset()
{
    *this = CNetworkCharaCountList();
}

void CNetworkCharaCountList::Append(int32_t character, int32_t order, uint32_t a, uint32_t b)
{
    if (!Room(count)) return;
    Entry& e = Fill(entries, count, character, order);
    e.countA = a;
    e.countB = b;
    ++count;
}

void CNetworkCharaCountList::Sort(int32_t key)
{
    sortKey = key;
    if (count >= 2) {
        // The stated return type lets the 32-bit counts and the 64-bit rate leave the same lambda.
        SortByKey(entries, count, [key](const Entry& e) -> uint64_t {
            if (key == 1) return e.countB;
            if (key == 2) return Rate(e.countB, e.countA);
            return e.countA;
        });
    }
    sorted = true;
}

void CNetworkCharaRecordList::Reset()
{
    *this = CNetworkCharaRecordList();
}

void CNetworkCharaRecordList::Append(int32_t character, int32_t order, const CNetworkCharaRecord& record)
{
    if (!Room(count)) return;
    Fill(entries, count, character, order).record = record;
    ++count;
}

void CNetworkCharaRecordList::Sort()
{
    // Display order, smallest first: the negated order as a largest-first key.
    if (count >= 2) SortByKey(entries, count, [](const Entry& e) { return -int64_t(e.order); });
    sorted = true;
}

void CNetworkCharaStatsList::Reset()
{
    *this = CNetworkCharaStatsList();
}

void CNetworkCharaStatsList::ResetForPage(int32_t first, int32_t second)
{
    Reset();
    pageWords[0] = first;
    pageWords[1] = second;
}

void CNetworkCharaStatsList::Append(int32_t character, int32_t order, const uint32_t values[4],
                                    const CNetworkCharaRecord& record, const CNetworkRecentResults& play)
{
    if (!Room(count)) return;
    Entry& e = Fill(entries, count, character, order);
    // The parameter is only a pointer, so the caller must supply at least four values.
    std::copy(values, values + 4, e.values);
    e.record = record;
    e.play = play;
    ++count;
}

void CNetworkCharaStatsList::SetExtra(const uint32_t values[4], const CNetworkCharaRecord& record,
                                      const CNetworkRecentResults& play)
{
    // The total lives outside the entries: it is not counted, Sort never moves it, and it can be
    // set on a full list. Reset clears it, so it has to be set after that.
    total = Entry{};
    total.valid = 1;
    total.character = kProfileTotalIndex;
    total.order = kProfileTotalIndex;
    std::copy(values, values + 4, total.values);
    total.record = record;
    total.play = play;
}

void CNetworkCharaStatsList::Sort(int32_t key)
{
    sortKey = key;
    if (count >= 2) {
        // The rate is taken in 64 bits, unsigned, as the matchup list takes its own: a 32-bit
        // product wraps for large counts and would put such a character out of order.
        SortByKey(entries, count, [key](const Entry& e) -> uint64_t {
            if (key == 1) return e.values[1];
            // The rate comes from the recent results, not from the four values.
            if (key == 2) return CNetworkCharaCountList::Rate(e.play.wins, e.play.count);
            if (key == 3) return e.values[3];
            return e.values[0];
        });
    }
    sorted = true;
}
