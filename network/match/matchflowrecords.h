// Small records of the match flow: both players' slots of a one-to-one match, the local player's
// own information, list entries of players, a time stamp and a wait pair.
#pragma once

#include <cstdint>

#include "network/profile/networkprofile.h"
#include "platform/system/rtctick.h"

// The data of both players, laid out by field with the side as index. `valid` and `words` belong
// to no side and have no accessor, so code sets them directly.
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

    // Assigning a fresh record returns each field to its initialiser, so a field added later needs
    // one to be cleared here.
    void Reset() { *this = CMatchSideSlots(); }
    // Single fields by side: a side outside 0-1 changes nothing and reads 0 (an empty record).
    void SetAccountId(int side, uint64_t id) { SetSide(accountId, side, id); }
    [[nodiscard]] uint64_t GetAccountId(int side) const { return GetSide(accountId, side); }
    void SetName(int side, const char* text);
    void SetWordA(int side, int32_t v) { SetSide(wordA, side, v); }
    [[nodiscard]] int32_t GetWordA(int side) const { return GetSide(wordA, side); }
    void SetWordB(int side, int32_t v) { SetSide(wordB, side, v); }
    [[nodiscard]] int32_t GetWordB(int side) const { return GetSide(wordB, side); }
    void SetWordC(int side, int32_t v) { SetSide(wordC, side, v); }
    [[nodiscard]] int32_t GetWordC(int side) const { return GetSide(wordC, side); }
    void SetWordD(int side, uint16_t v) { SetSide(wordD, side, v); }
    [[nodiscard]] uint16_t GetWordD(int side) const { return GetSide(wordD, side); }
    void SetWordE(int side, uint16_t v) { SetSide(wordE, side, v); }
    [[nodiscard]] uint16_t GetWordE(int side) const { return GetSide(wordE, side); }
    void SetFlag(int side, uint8_t v) { SetSide(flag, side, v); }
    [[nodiscard]] uint8_t GetFlag(int side) const { return GetSide(flag, side); }
    void SetColour(int side, const CNetworkCharaRecord& v) { SetSide(colour, side, v); }
    // Returns a copy: changes to it reach the record only through SetColour.
    [[nodiscard]] CNetworkCharaRecord GetColour(int side) const { return GetSide(colour, side); }

private:
    // Side 1 writes field[1]; side 2 or -1 writes nothing and reports nothing, so the caller
    // cannot tell that the value was dropped.
    template <class T, class V>
    static void SetSide(T (&field)[2], int side, const V& value)
    {
        if (side >= 0 && side <= 1) field[side] = value;
    }
    // T() is zero for the number fields and a default record for the colour, so a wrong side reads
    // like one that was never set.
    template <class T>
    static T GetSide(const T (&field)[2], int side)
    {
        return side >= 0 && side <= 1 ? field[side] : T();
    }
};
CMatchSideSlots& GetMatchSideSlots();

// Apart from Reset the fields are written directly, and `valid` does not follow them by itself.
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
    // Set takes no argument for this and writes 0, so a value stored earlier is lost when the
    // entry is filled again.
    int32_t zeroOnSet = 0;
    char name[48] = {};
    uint16_t pair[2] = {};
    uint8_t flag = 0;

    void Set(int32_t entryId, const CNetworkCharaRecord& c, int32_t w, const char* text, uint16_t a, uint16_t b,
             uint8_t f);
    void Clear() { *this = CListPlayerEntry(); }
};

// Matches CListPlayerEntry except for carrying two words instead of one. The types are unrelated,
// so a change to one Set has to be repeated in the other.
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
    // SetFromSeconds makes this 1; SetNow leaves it 0 although it fills the seconds and the tick,
    // so 0 does not mean that the record is empty.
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

    // The arguments are copies, so the clear that comes first does not touch them: on a pair p
    // holding 3 and 7, p.Set(p.b, p.a) leaves 7 and 3. `cleared` and `block` go back to zero.
    void Set(int32_t first, int32_t second)
    {
        *this = CWaitPair();
        a = first;
        b = second;
    }
    void Clear() { *this = CWaitPair(); }
};
