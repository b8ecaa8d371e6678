// Match statistics of ranked online matches: the values of the match being played, the last 100
// matches, and per statistic a running window of its last 100 values with their sum.
#pragma once

#include <array>
#include <cstdint>

namespace matchstats {

constexpr int32_t kStatCount = 256;
constexpr int32_t kHistoryCount = 100;
constexpr uint16_t kStatMax = 0xFFFF;

// Statistic indices this module writes; the battle code and the scripts raise others.
enum StatIndex : int32_t {
    kStatYear = 0,
    kStatMonth = 1,
    kStatDay = 2,
    kStatHour = 3,
    kStatMinute = 4,
    kStatOwnCharacter = 5,
    kStatOpponentCharacter = 6,
    kStatResult = 10,
    kStatWinsEndKind2 = 15,
    kStatWinsEndKind3 = 16,
    kStatWinsFinish = 20,
    kStatWinsRoundEnd2 = 21,
    kStatMostComboHits = 25,
    kStatMostComboDamage = 26,
    kStatDamageDealt = 30,
    kStatDamageTaken = 31,
};

struct StatWindow {
    std::array<uint16_t, kHistoryCount> values{};  // newest first
    int32_t sum = 0;
};

struct MatchStatistics {
    std::array<uint16_t, kStatCount> current{};
    std::array<std::array<uint16_t, kStatCount>, kHistoryCount> history{};  // newest first
    std::array<StatWindow, kStatCount> windows{};
    uint16_t bestComboHits = 0;    // largest value in the window of statistic 25
    uint16_t bestComboDamage = 0;  // largest value in the window of statistic 26
};

MatchStatistics& GetMatchStatistics();

// Value of a current statistic; 0 for an index outside 0..255.
uint16_t GetAchievementStat(int32_t index);
// Apply at once. Indices outside 0..255 are ignored. Sums stop at 65535 instead of wrapping, so a
// long match's damage total never turns into a small number.
void SetAchievementStatNow(int32_t index, uint16_t value);
void AddAchievementStatNow(int32_t index);
void AddAchievementStatValueNow(int32_t index, uint32_t value);
// Zeroes the current values.
void ClearAchievementStats();

// The newest history block takes the current values (the oldest is dropped), the current values
// are cleared and the windows are updated from the new block.
void PushMatchStatistics();
// The window update alone, from the newest history block.
void RebuildStatisticWindows();
// Statistic index of history block match (0 newest); 0 outside the tables.
uint16_t GetHistoryStat(int32_t match, int32_t index);
// Largest value of a statistic's window.
uint16_t GetMaxHistoryValue(int32_t index);

}  // namespace matchstats
