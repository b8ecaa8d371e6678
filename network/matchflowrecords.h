// Small records of the match flow: both players' slots of a one-to-one match, the local player's
// own information, list entries of players, a time stamp and a wait pair.
#pragma once

#include <cstdint>

#include "network/networkprofile.h"
#include "platform/rtctick.h"

struct CMatchSideSlots {
    uint8_t valid = 0;
    int32_t wordA[2] = {};
    int32_t wordB[2] = {};
    CNetworkCharaRecord colour[2];
    int32_t wordC[2] = {};
    char name[2][48] = {};
    uint16_t wordD[2] = {};
    uint16_t wordE[2] = {};
    uint64_t accountId[2] = {};
    uint8_t flag[2] = {};
    int32_t words[5] = {};

    void Reset() { *this = CMatchSideSlots(); }
    // A side above 1 changes nothing and reads 0.
    void SetAccountId(int side, uint64_t id)
    {
        if (side >= 0 && side <= 1) accountId[side] = id;
    }
    [[nodiscard]] uint64_t GetAccountId(int side) const { return side >= 0 && side <= 1 ? accountId[side] : 0; }
    void SetName(int side, const char* text);
};
CMatchSideSlots& GetMatchSideSlots();

struct CMatchSelfInfo {
    uint8_t valid = 0;
    int32_t first[2] = {};
    CNetworkCharaRecord colourA;
    int32_t second[2] = {};
    CNetworkCharaRecord colourB;
    int32_t words[5] = {};
    uint8_t flag = 0;
    int32_t word = 0;
    char name[48] = {};
    uint16_t pair[2] = {};
    int32_t last = 0;
    CNetworkCharaRecord colourC;

    void Reset() { *this = CMatchSelfInfo(); }
};
CMatchSelfInfo& GetMatchSelfInfo();

struct CListPlayerEntry {
    int32_t id = 0;
    CNetworkCharaRecord colour;
    int32_t word = 0;
    int32_t zeroOnSet = 0;
    char name[48] = {};
    uint16_t pair[2] = {};
    uint8_t flag = 0;

    void Set(int32_t entryId, const CNetworkCharaRecord& c, int32_t w, const char* text, uint16_t a, uint16_t b,
             uint8_t f);
    void Clear() { *this = CListPlayerEntry(); }
};

struct CListPlayerEntryEx {
    int32_t id = 0;
    CNetworkCharaRecord colour;
    int32_t words[2] = {};
    int32_t zeroOnSet = 0;
    char name[48] = {};
    uint16_t pair[2] = {};
    uint8_t flag = 0;

    void Set(int32_t entryId, const CNetworkCharaRecord& c, int32_t w0, int32_t w1, const char* text, uint16_t a,
             uint16_t b, uint8_t f);
    void Clear() { *this = CListPlayerEntryEx(); }
};

struct CTimeStampRecord {
    int64_t seconds = 0;
    int32_t valid = 0;
    CRtcTick tick;

    // The tick takes the seconds (calendar in UTC, then local time); valid 1.
    void SetFromSeconds(int64_t value);
    // Cleared, then the storefront server time; valid stays 0.
    void SetNow();
};

struct CWaitPair {
    int32_t a = 0;
    int32_t b = 0;
    int32_t cleared = 0;
    uint8_t block[32] = {};

    void Set(int32_t first, int32_t second)
    {
        *this = CWaitPair();
        a = first;
        b = second;
    }
    void Clear() { *this = CWaitPair(); }
};
