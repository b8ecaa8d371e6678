/*
 * Keeps a fixed-capacity list of positioned entries and moves a selection index among them. Resize
 * must come first, because Add and the accessors refuse to work without storage; Clear returns the
 * table to that state. MoveSelection gathers the enabled entries that share the current row or
 * column, sorts them and takes the next one in the wanted direction, or the far end if there is
 * none.
 */
#include "code/scene_sub/selecttable.h"

#include <algorithm>
#include <vector>

// Old entries are dropped, but the selection and the extent are kept; only Clear resets those.
void CSelectTable::Resize(int32_t capacity)
{
    entries_.reset();
    capacity_ = capacity > 0 ? capacity : 0;
    if (capacity_ > 0) entries_ = std::make_unique<CSelectEntry[]>(std::size_t(capacity_));
    count_ = 0;
    initialised_ = 1;
}

void CSelectTable::Clear()
{
    entries_.reset();
    initialised_ = 0;
    capacity_ = 0;
    count_ = 0;
    selection_ = 0;
    minX_ = minY_ = kExtentStartMin;
    maxX_ = maxY_ = kExtentStartMax;
}

int32_t CSelectTable::Add(int32_t x, int32_t y, int32_t value)
{
    // A caller that miscounts its entries gets a refusal instead of a write past the storage.
    if (!entries_ || count_ >= capacity_) return -1;
    CSelectEntry& entry = entries_[std::size_t(count_)];
    entry = CSelectEntry{x, y, 1, value};
    minX_ = std::min(minX_, x);
    minY_ = std::min(minY_, y);
    maxX_ = std::max(maxX_, x);
    maxY_ = std::max(maxY_, y);
    return count_++;
}

// When no entry is enabled, the selection stays as it was.
void CSelectTable::SelectFirstFlagged()
{
    for (int32_t i = 0; i < GetCount(); ++i) {
        if (entries_[std::size_t(i)].enabled) {
            selection_ = i;
            return;
        }
    }
}

void CSelectTable::MoveSelection(int32_t direction)
{
    const CSelectEntry* current = GetSelected();
    if (!current) return;
    const bool vertical = direction == kUp || direction == kDown;
    if (!vertical && direction != kLeft && direction != kRight) return;
    // Candidates on the same row (left, right) or column (up, down), by their coordinate along it.
    struct Candidate {
        int32_t along;
        int32_t index;
    };
    std::vector<Candidate> candidates;
    for (int32_t i = 0; i < count_; ++i) {
        const CSelectEntry& e = entries_[std::size_t(i)];
        // The current entry is left out, so being alone on a row gives an empty list and no move.
        if (i == selection_ || !e.enabled) continue;
        if (vertical ? e.x != current->x : e.y != current->y) continue;
        candidates.push_back({vertical ? e.y : e.x, i});
    }
    if (candidates.empty()) return;
    // Stable sorting keeps entries at equal coordinates in index order, so a forward move takes
    // the lowest index among them and a backward move, searching from the end, the highest.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.along < b.along; });
    const int32_t here = vertical ? current->y : current->x;
    const bool forward = direction == kDown || direction == kRight;
    if (forward) {
        const auto ahead = std::find_if(candidates.begin(), candidates.end(),
                                        [here](const Candidate& c) { return c.along > here; });
        // With entries at x 0, 100 and 200, right from 200 finds nothing larger and takes the
        // front of the list, x 0.
        selection_ = ahead != candidates.end() ? ahead->index : candidates.front().index;
    } else {
        const auto ahead = std::find_if(candidates.rbegin(), candidates.rend(),
                                        [here](const Candidate& c) { return c.along < here; });
        selection_ = ahead != candidates.rend() ? ahead->index : candidates.back().index;
    }
}

// The bound is the capacity, not the count, so a slot not yet filled by Add is returned too, with
// its default values.
CSelectEntry* CSelectTable::GetEntry(int32_t index)
{
    if (!entries_ || index < 0 || index >= capacity_) return nullptr;
    return &entries_[std::size_t(index)];
}

CSelectEntry* CSelectTable::GetSelected()
{
    if (!entries_ || selection_ < 0 || selection_ >= count_) return nullptr;
    return &entries_[std::size_t(selection_)];
}

// The index is stored without a range check; GetSelected answers null for one outside the entries,
// and MoveSelection then does nothing.
void CSelectTable::SetSelection(int32_t index)
{
    if (entries_) selection_ = index;
}
