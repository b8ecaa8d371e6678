/*
 * Keeps the clear state of lesson items and pays for new clears. Each item's result is one byte in
 * the course's block, found through its saveslot. RecordCourseResults counts the whole course
 * again from those bytes, writes summary bytes near the block's end and, on a first clear, gives
 * awards. The new result therefore has to be stored with SetItemResult before recording, or the
 * counts miss it.
 */
#include "code/scene/tutorial/tutomanager.h"

#include <algorithm>

#include "code/playerresult/playerunlocks.h"
#include "code/savedata/systemsaveimage.h"
#include "code/scene/battle/pointawards.h"
#include "code/scene/tutorial/tutodefine.h"
#include "code/scene/tutorial/tutopart.h"

// ---- results ----

uint8_t* CTutorialManager::ResultByte(int32_t item) const
{
    if (course == nullptr || course->resultBlock == nullptr || !course->definition) return nullptr;
    const auto& items = course->definition->items;
    if (item < 0 || size_t(item) >= items.size()) return nullptr;
    const int32_t slot = items[size_t(item)]->saveslot;
    // The block is 1024 bytes, so slots 0 to 1023 are accepted; an item without such a slot has no
    // stored result. The summary bytes lie at the top end of the same block.
    if (slot < 0 || slot >= int32_t(tutopart::kCharaBlockSize)) return nullptr;
    return course->resultBlock + slot;
}

int32_t CTutorialManager::GetItemResult(int32_t item) const
{
    const uint8_t* b = ResultByte(item);
    // An item without a result byte reads as 0, which does not count as cleared.
    return b ? *b : 0;
}

void CTutorialManager::SetItemResult(int32_t item, int32_t value)
{
    if (uint8_t* b = ResultByte(item)) *b = uint8_t(value);
}

void CTutorialManager::RecordCourseResults(bool firstClear)
{
    if (CurrentItem() == nullptr) return;
    if (courseKind == kCourseTutorial) RecordTutorialResults(firstClear);
    else if (courseKind == kCourseMission) RecordMissionResults(firstClear);
}

namespace {

// The lessons' awards go into the point wallet; any payment makes the system save be written.
struct LessonAwards {
    CTutorialManager& manager;
    POINT_AWARD_TARGET target{};
    ~LessonAwards()
    {
        // Runs when the awarding scope is left, after the last payment, so one check covers all of
        // them.
        if (target.settingsChanged) manager.settingsChanged = 1;
    }
};

bool IsCleared(int32_t result) { return result == 1 || result == 10; }

}  // namespace

void CTutorialManager::RecordTutorialResults(bool firstClear)
{
    uint8_t* block = course ? course->resultBlock : nullptr;
    if (block == nullptr) return;
    const auto& items = course->definition->items;
    const int32_t n = int32_t(items.size());
    // Items grouped by their filter 1-5.
    std::array<int32_t, 5> itemsOf{}, clearedOf{};
    int32_t l = 0;
    bool any10 = false, belowOne = false;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t f = items[size_t(i)]->filter;
        // One item with a filter below 1 stops the recording before anything is written; filters
        // above 5 are merely left out of the groups.
        if (f < 1) belowOne = true;
        if (f < 1 || f > 5) continue;
        ++itemsOf[size_t(f - 1)];
        const int32_t r = GetItemResult(i);
        if (IsCleared(r)) {
            ++clearedOf[size_t(f - 1)];
            ++l;
            any10 = any10 || r == 10;
        }
    }
    if (belowOne) return;
    // The total is held to 250 to fit in a byte: 300 clears are stored as 250.
    block[1023] = uint8_t(std::min(l, 250));
    block[1022] = any10 ? 1 : 0;
    if (!firstClear) return;
    LessonAwards awards{*this};
    const CTutorialInfo_Item* item = CurrentItem();
    const int32_t group = item ? item->filter - 1 : -1;
    // The item just cleared is already counted, so a count of 1 means it is the first in its
    // group.
    if (group >= 0 && group < 5 && clearedOf[size_t(group)] == 1) AwardEventPoints2(awards.target, group);
    // Pays at each tenth clear: a total of 20 pays, 21 does not.
    if (l % 10 == 0) AwardScorePointsX2(awards.target, l);
    if (l > 0 && l >= n) awards.target.Add(10000);
    // The first three courses completed.
    for (int32_t g = 0; g < 3; ++g) {
        // Groups 0, 1 and 2 unlock achievements 14, 15 and 16.
        if (clearedOf[size_t(g)] >= itemsOf[size_t(g)]) UnlockAchievement(14 + g);
    }
}

void CTutorialManager::RecordMissionResults(bool firstClear)
{
    uint8_t* block = course ? course->resultBlock : nullptr;
    if (block == nullptr) return;
    const auto& items = course->definition->items;
    const int32_t n = int32_t(items.size());
    // Items grouped by their category from 4 up.
    std::array<int32_t, 6> cleared{};
    std::array<bool, 6> any10Of{};
    int32_t j = 0, highest = -1;
    bool any10 = false;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t category = items[size_t(i)]->category;
        highest = std::max(highest, category);
        // Categories 4 to 9 become groups 0 to 5. Higher ones count only towards the course total,
        // lower ones not at all.
        const int32_t k = category - 4;
        if (k < 0) continue;
        const int32_t r = GetItemResult(i);
        if (IsCleared(r)) {
            if (k < 6) ++cleared[size_t(k)];
            ++j;
            if (r == 10) {
                any10 = true;
                if (k < 6) any10Of[size_t(k)] = true;
            }
        }
    }
    if (highest < 0) return;
    block[1023] = uint8_t(std::min(j, 250));
    block[1013] = any10 ? 1 : 0;
    for (int32_t k = 0; k <= std::min(5, highest); ++k) {
        // Group k has its count at 1022 - k and its flag for a result of 10 at 1012 - k: group 0
        // uses 1022 and 1012, group 5 uses 1017 and 1007.
        block[1022 - k] = uint8_t(std::min(cleared[size_t(k)], 250));
        block[1012 - k] = any10Of[size_t(k)] ? 1 : 0;
    }
    // Every character's cleared missions and its first three mission categories.
    const uint8_t* area = GetTutorialResultArea().data();
    int32_t s = 0;
    std::array<int32_t, 3> categorySums{};
    for (int32_t c = 0; c < kTutorialSummaryCharacters; ++c) {
        const uint8_t* b = area + kTutorialMissionBlocks + 1024 * size_t(c);
        // Adds the stored summary bytes and not the items themselves, so each character counts as
        // last recorded.
        s += b[1023];
        for (size_t k = 0; k < 3; ++k) categorySums[k] += b[1022 - k];
    }
    if (firstClear) {
        LessonAwards awards{*this};
        const CTutorialInfo_Item* item = CurrentItem();
        const int32_t group = item ? item->category - 4 : -1;
        if (group >= 0 && group < 6 && cleared[size_t(group)] == 1) AwardEventPoints(awards.target, group);
        // The tens are counted over all characters here, while the award of 10000 below looks at
        // this course alone.
        if (s % 10 == 0) AwardScorePointsX5(awards.target, s);
        if (j > 0 && j >= n) awards.target.Add(10000);
        if (s > 0 && s >= missionItems) awards.target.Add(50000);
    }
    // Checked outside the first-clear block, so repeated clears can unlock these too; they need
    // sums of at least 10, 8 and 6.
    if (categorySums[0] > 9) UnlockAchievement(11);
    if (categorySums[1] > 7) UnlockAchievement(12);
    if (categorySums[2] > 5) UnlockAchievement(13);
}

bool CTutorialManager::IsCourseCompleted(bool latched)
{
    int32_t total = 0, cleared = 0, mark = 0;
    CTutorialMenu& menu = GetTutorialMenu();
    const int32_t filterId = menu.ActiveFilterId();
    menu.GetCourseStats(filterId, total, cleared, mark);
    // A filter without items is not complete, although 0 of 0 would match.
    const bool complete = total > 0 && cleared == total;
    if (!complete) return false;
    // With latched the answer is true only until the latch is set, and the latch is left alone.
    // Without it the latch is set and a complete course gives true on every call.
    if (latched) return completeLatch == 0;
    completeLatch = 1;
    return true;
}
