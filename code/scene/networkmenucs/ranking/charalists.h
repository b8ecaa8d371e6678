// The per-character lists of the player information pages: at most 32 entries, one per
// character, keyed by the character index and its place in the display order. A page clears its
// list, appends the characters that have data and sorts it: the largest key first, equal keys by
// display order, smallest first, so the order never depends on the sort itself.
#pragma once

#include <array>
#include <cstdint>

#include "network/profile/networkprofile.h"

constexpr int32_t kCharaRecordListCapacity = 32;

struct CNetworkCharaListHead {
    uint8_t valid = 0;
    int32_t character = -1;
    int32_t order = -1;
};

// One value per character (pages 3 and 4), sorted by the value.
class CNetworkCharaValueList {
public:
    struct Entry : CNetworkCharaListHead {
        uint32_t value = 0;
        CNetworkCharaRecord record;
    };

    void Reset();
    void ResetForPage(int32_t page);
    void Append(int32_t character, int32_t order, uint32_t value, const CNetworkCharaRecord& record);
    void Sort();

    std::array<Entry, kCharaRecordListCapacity> entries{};
    int32_t count = 0;
    int32_t page = 0;
    bool sorted = false;
};

// Two counts per opponent character (the matchup page): key 1 count B, key 2 the rate
// B x 10000 / A, any other key count A.
class CNetworkCharaCountList {
public:
    struct Entry : CNetworkCharaListHead {
        uint32_t countA = 0;
        uint32_t countB = 0;
    };

    void Reset();
    void Append(int32_t character, int32_t order, uint32_t countA, uint32_t countB);
    void Sort(int32_t key);
    [[nodiscard]] static uint64_t Rate(uint32_t part, uint32_t whole);

    std::array<Entry, kCharaRecordListCapacity> entries{};
    int32_t count = 0;
    int32_t sortKey = 0;
    bool sorted = false;
};

// The characters with a record, in display order (the matchup page's character cursor).
class CNetworkCharaRecordList {
public:
    struct Entry : CNetworkCharaListHead {
        CNetworkCharaRecord record;
    };

    void Reset();
    void Append(int32_t character, int32_t order, const CNetworkCharaRecord& record);
    void Sort();

    std::array<Entry, kCharaRecordListCapacity> entries{};
    int32_t count = 0;
    bool sorted = false;
};

// The statistics page: four values per character, its record and its recent results, and a total
// entry for the whole profile. Key 1 V2, key 2 the rate Q x 10000 / P of the recent results,
// key 3 V4, any other key V1.
class CNetworkCharaStatsList {
public:
    struct Entry : CNetworkCharaListHead {
        uint32_t values[4] = {};
        CNetworkCharaRecord record;
        CNetworkRecentResults play;
    };

    void Reset();
    void ResetForPage(int32_t first, int32_t second);
    void Append(int32_t character, int32_t order, const uint32_t values[4], const CNetworkCharaRecord& record,
                const CNetworkRecentResults& play);
    // The profile's totals: character index and display order 27.
    void SetExtra(const uint32_t values[4], const CNetworkCharaRecord& record, const CNetworkRecentResults& play);
    void Sort(int32_t key);

    std::array<Entry, kCharaRecordListCapacity> entries{};
    int32_t count = 0;
    Entry total;
    int32_t sortKey = 0;
    bool sorted = false;
    int32_t pageWords[2] = {};
};
