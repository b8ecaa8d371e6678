/*
 * Collects counters for the match in progress in one shared object and turns them into a history
 * of past matches. Values go into the current set until PushMatchStatistics stores them as the
 * newest block, clears them and moves each window on by one. The windows keep running sums, so
 * they must move exactly once per stored block.
 */
#include "matchstats.h"

#include <algorithm>

namespace matchstats {

namespace {
bool ValidIndex(int32_t index) { return index >= 0 && index < kStatCount; }
}  // namespace

MatchStatistics& GetMatchStatistics() {
    static MatchStatistics stats;
    return stats;
}

uint16_t GetAchievementStat(int32_t index) {
    return ValidIndex(index) ? GetMatchStatistics().current[index] : 0;
}

void SetAchievementStatNow(int32_t index, uint16_t value) {
    if (ValidIndex(index)) GetMatchStatistics().current[index] = value;
}

void AddAchievementStatValueNow(int32_t index, uint32_t value) {
    if (!ValidIndex(index)) return;
    uint16_t& stat = GetMatchStatistics().current[index];
    // The 64-bit sum matters: 1 + 0xFFFFFFFF would wrap to 0 in 32 bits and slip under the limit.
    stat = static_cast<uint16_t>(std::min<uint64_t>(uint64_t{stat} + value, kStatMax));
}

void AddAchievementStatNow(int32_t index) { AddAchievementStatValueNow(index, 1); }

void ClearAchievementStats() { GetMatchStatistics().current.fill(0); }

void RebuildStatisticWindows() {
    MatchStatistics& stats = GetMatchStatistics();
    for (int32_t i = 0; i < kStatCount; ++i) {
        StatWindow& window = stats.windows[i];
        // Read before the shift overwrites it; the sum needs it to drop the oldest value without
        // adding up all 100 again.
        const int32_t dropped = window.values[kHistoryCount - 1];
        std::copy_backward(window.values.begin(), window.values.end() - 1, window.values.end());
        window.values[0] = stats.history[0][i];
        window.sum += int32_t{window.values[0]} - dropped;
    }
    // Taken after the loop, because the maxima are read from the shifted windows.
    stats.bestComboHits = GetMaxHistoryValue(kStatMostComboHits);
    stats.bestComboDamage = GetMaxHistoryValue(kStatMostComboDamage);
}

void PushMatchStatistics() {
    MatchStatistics& stats = GetMatchStatistics();
    // Copied from the back, so no block is overwritten before it has moved.
    std::copy_backward(stats.history.begin(), stats.history.end() - 1, stats.history.end());
    stats.history[0] = stats.current;
    ClearAchievementStats();
    RebuildStatisticWindows();
}

uint16_t GetHistoryStat(int32_t match, int32_t index) {
    if (match < 0 || match >= kHistoryCount || !ValidIndex(index)) return 0;
    return GetMatchStatistics().history[match][index];
}

uint16_t GetMaxHistoryValue(int32_t index) {
    if (!ValidIndex(index)) return 0;
    const auto& values = GetMatchStatistics().windows[index].values;
    return *std::max_element(values.begin(), values.end());
}

}  // namespace matchstats
