// The character usage list and the match-up diagram list of the ranking screen, each built from a
// summary of the player's records: the usage summary (place, character, uses) and the match-up
// summary (place, character, ratings against characters 0-31; 50 is an even match-up). A place of
// 32 leaves a character out. The uses are the character results' use counts of the save data (the
// versus screen counts each match a person starts); the ratings are the character results' win
// rates of each pair.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

constexpr int32_t kSummarySlots = 32;
constexpr int32_t kSummaryExcluded = 32;

struct CharaUsageSummary {
    struct Slot {
        int32_t place = kSummaryExcluded;
        int32_t chara = -1;
        uint32_t uses = 0;
        int32_t share = 0;
    };
    std::array<Slot, kSummarySlots> slots{};
};
struct MatchUpSummary {
    struct Slot {
        int32_t place = kSummaryExcluded;
        int32_t chara = -1;
        std::array<int32_t, kSummarySlots> ratings{};
        int32_t sum = 0;
    };
    std::array<Slot, kSummarySlots> slots{};
};
// Recomputed on request from the character table and the save data: characters 0-31 that are missing, not valid,
// not selectable or not random-pickable are excluded.
CharaUsageSummary RecomputeCharaUsageSummary();
MatchUpSummary RecomputeMatchUpSummary();

class CListCharaUsage {
public:
    struct Entry {
        int32_t chara;
        uint32_t uses;
        int32_t share;  // hundredths of a percent
    };
    virtual ~CListCharaUsage() = default;

    int32_t Build();
    int32_t BuildFrom(const CharaUsageSummary& summary);

    uint64_t total = 0;
    std::vector<Entry> entries;
    std::array<int32_t, kSummarySlots> position{};
};

class CListDiagramRank {
public:
    struct Cell {
        int32_t opponent = -1;
        int32_t rating = 0;
    };
    struct Entry {
        int32_t chara = -1;
        int32_t sum = 0;
        std::array<Cell, 64> cells{};
    };
    virtual ~CListDiagramRank() = default;

    int32_t Build();
    int32_t BuildFrom(const MatchUpSummary& summary);

    std::vector<Entry> entries;
    std::array<int32_t, kSummarySlots> position{};
};
