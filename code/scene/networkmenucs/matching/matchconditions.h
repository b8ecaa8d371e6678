// What the matching's condition menu leaves for the session search, the session creation and the
// match layer: the eight chosen values, the connection condition they name, the own class range
// widened around the player's own class, and the small numbers the matching dialog shows.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/matching/matchingkind.h"

class CNetworkPlayerProfile;

// The condition menu's eight chosen values, items 1-8 in menu order: 1 a flag, 2 the lowest
// class, 3 the highest class, 4 the connection option (0-4), 5 a flag, 6-8 values.
struct MatchConditionValues {
    int32_t items[8] = {};
    [[nodiscard]] int32_t Item(int32_t n) const { return n >= 1 && n <= 8 ? items[n - 1] : 0; }
};

// The connection condition sent for the menu's option: 0 any, else the limit kind 4, 3, 2, 1 for
// the options 1-4 (a stricter option names a smaller limit kind). An unknown option reads 0.
[[nodiscard]] int32_t ConnectionConditionIndex(int32_t option);
// The player's own class as the ranges use it: a player without a class counts as class 0.
[[nodiscard]] int32_t OwnClassValue(const CNetworkPlayerProfile& profile);
// The class argument the matching dialog grades from a rating: (rating / 2) / 10.
[[nodiscard]] int32_t RatingClassInput(int32_t rating);

// Writes the rank-match search settings from the chosen values, the match kind (0 or 1) and the
// local profile, before a search, a session creation or a waiting battle.
void ExportMatchConditions(MatchingKind kind, const MatchConditionValues& values);
