// The shares, places and display orders of the ranking scenes' character usage list and matchup
// diagram. Both work on 32 character slots; a slot whose character is not available gets place 32.
#pragma once

#include <cstdint>

struct CharaUsageTable {
    struct Entry {
        int32_t rank = 0;
        int32_t reserved = 0;
        int32_t count = 0;
        int32_t share = 0;  // hundredths of a percent
    };
    int32_t total = 0;
    int32_t order[32] = {};
    Entry entries[32] = {};
};

struct MatchupTable {
    int32_t order[32] = {};
    // [0] rank, [1] character index, [2 + k] win rate against k in percent, [34] strength sum.
    int32_t rows[32][35] = {};
};

// Whether a character slot takes part (a valid, selectable, randomly choosable character).
bool IsRankedCharaAvailable(int32_t chara);

void RankCharaUsage(CharaUsageTable& table);
void RankMatchupDiagram(MatchupTable& table);
