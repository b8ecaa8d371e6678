// Records that the match layer and the room protocol exchange or publish: the player-match room
// rules with their Base64 rule and name blocks, the rank-match member card (126 bytes on the wire),
// the selections of a one-to-one match and the 92-byte match request with its acceptance rule.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/bytestream.h"
#include "network/profile/networkprofile.h"
#include "platform/storefront/npaccount.h"

class CPlayerMatchRoomSettings {
public:
    static constexpr size_t kRuleRawBytes = 196;
    static constexpr size_t kNameRawBytes = 33;
    static constexpr size_t kRuleDecodeLimit = 1024;
    static constexpr int kMembers = 9;

    CPlayerMatchRoomSettings() { Reset(); }
    void Reset();
    void CopyFrom(const CPlayerMatchRoomSettings& source, const char* ownerNameOverride = nullptr);
    void SetRoomName(const char* text);
    void SetOwner(const CNpAccountId& account, const char* ownerNameText);

    void WriteRuleBlock(bytes::SpanWriter& writer) const;
    void WriteNameBlock(bytes::SpanWriter& writer) const;
    // False (logged, settings unchanged) when the block is cut short, over-long or not Base64.
    bool ReadRuleBlock(bytes::ByteReader& reader);
    bool ReadNameBlock(bytes::ByteReader& reader);
    // Flag word (bit 2 rule block, bit 4 name block) and the blocks: the length, 0 without either.
    size_t WriteDelta(uint16_t flags, uint8_t* buffer, size_t capacity) const;
    bool ReadDelta(const uint8_t* body, size_t size);
    bool ReadBlocks(const uint8_t* rule, size_t ruleSize, const uint8_t* name, size_t nameSize);
    void WriteSessionData(uint8_t* buffer1, size_t* length1, uint8_t* buffer2, size_t* length2) const;

    int32_t roomRegion = 0;
    int32_t rules[17] = {};
    char name[33] = {};
    CNpAccountId owner;
    char ownerName[33] = {};
    uint8_t flagA = 0;
    int32_t wordA = -1;
    int32_t dataVersion = -1;
    int16_t memberWords[kMembers] = {};
    CNetworkCharaRecord memberColours[kMembers];
    uint32_t reservedWord = 0;
    uint64_t ownerIdCopy = 0;
    uint64_t roomSerial = 0;
};

CPlayerMatchRoomSettings& GetCurrentRoomSettings();
bool ReadCurrentRoomDelta(const uint8_t* body, size_t size);
void SetGlobalMemberRecord(int row, int16_t word, const CNetworkCharaRecord& colour);

struct CMatchEntryBlock {
    static constexpr size_t kWireBytes = 60;

    uint8_t valid = 0;
    int32_t charaIndex = 0;
    int32_t colourSlot = 0;
    int32_t colourValues[6] = {};
    int32_t stageIndex = 0;
    int32_t bgmIndex = 0;
    int32_t entryWord = 0;
    int32_t randomPick = 0;
    uint32_t packedOptions = 0;
    uint32_t secretCharaFlagA = 0;
    uint32_t secretCharaFlagB = 0;

    void Clear() { *this = CMatchEntryBlock(); }
    void Write(bytes::SpanWriter& writer) const;
    bool Read(bytes::ByteReader& reader);
    void SetLocalEntry(int32_t chara, int32_t slot, const int32_t values[6], int32_t stage, int32_t bgm,
                       int32_t word, uint32_t optionA, uint32_t optionB, uint32_t flagA, uint32_t flagB);
};

class CMatchMemberRecord {
public:
    static constexpr size_t kWireBytes = 126;

    CMatchMemberRecord() { Reset(); }
    void Reset();
    void Write(bytes::SpanWriter& writer, uint64_t localUserId) const;
    // Reads within the 126 bytes given; false (record unchanged, logged) when they are short or
    // hold an out-of-range rank or character.
    bool Read(const uint8_t* data, size_t size);
    void SetExcludedAccount(const CNpAccountId& account);
    [[nodiscard]] bool IsFlagA() const { return flagA != 0; }

    CMatchEntryBlock localEntry;
    CMatchEntryBlock peerEntry;
    int32_t connectionLimit = 0;
    uint8_t flagA = 0;
    uint8_t sameRegionOnly = 0;
    uint16_t regionCode = 0;
    uint32_t rating = 0;
    int32_t rank = 0;
    int32_t subRank = 0;
    int32_t frameRateGrade = 0;
    uint64_t accountId = 0;
    int32_t searchLower = -1;
    int32_t searchUpper = -1;
    int32_t connectionLimitCopy = 0;
    uint8_t marked = 0;
    int32_t modeWord2 = 0;
    int32_t subMode = -1;
    int32_t optionWord = 0;
    int32_t excludeMode = 0;
    CNpAccountId excludedAccount;
    uint32_t charaIndex = 0;
    CNetworkCharaRecord colour;
    uint16_t wordM = 0;
    char name[64] = {};
};

CMatchMemberRecord& GetLocalMemberRecord();
void SetLocalMemberRecord(uint32_t rating, int32_t rank, int32_t subRank, const char* name, uint32_t charaIndex,
                          const CNetworkCharaRecord& colour, int32_t frameRateGrade);
size_t WriteRankMatchSessionData(bytes::SpanWriter& writer);
void WriteLocalEntry(bytes::SpanWriter& writer);
bool ReadPeerEntry(bytes::ByteReader& reader);

// Whether the local player avoids players marked for disconnecting often (search settings).
void SetAvoidingFlaggedPlayers(bool avoid);
bool IsAvoidingFlaggedPlayers();
// The storefront user id of the local user (0 while the storefront is not running).
uint64_t LocalUserId();

constexpr size_t kMatchRequestBytes = 92;
void WriteMatchRequest(bytes::SpanWriter& writer);
// True to accept a peer's request; refusals in the order of the rule (marked, avoiding, region,
// excluded either way, oneself). A short request is refused.
bool AcceptMatchRequest(const uint8_t* request, size_t size);
