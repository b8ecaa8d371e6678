// What a created rank-match or player-match session advertises (integer search attributes and
// properties) and the conditions a search for such sessions asks for; with the small value tables
// of the room rules.
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "platform/storefront/npaccount.h"

struct SearchAttributeEntry {
    uint8_t set = 0;
    int32_t value = 0;
};
constexpr int kSearchAttributeCount = 10;
using SearchAttributeBlock = SearchAttributeEntry[kSearchAttributeCount];

enum SearchOperator : int32_t { kSearchEqual = 1, kSearchNotEqual = 2, kSearchAtLeast = 5, kSearchAtMost = 6 };
enum SearchValueType : int32_t { kSearchInteger = 1, kSearchText = 3 };
// Attribute ids 7-16 are the integer search attributes 0-9; 27 is the text attribute.
constexpr int32_t kFirstIntegerAttribute = 7;
constexpr int32_t kTextAttribute = 27;

struct SessionSearchCondition {
    int32_t op = 0;
    int32_t attribute = 0;
    int32_t valueType = 0;
    int32_t intValue = 0;
    char text[65] = {};  // at most 64 characters
};
// Conditions written by the builders below: at most 7.
constexpr int kMaxSearchConditions = 8;

int32_t RankRangeUpper(int32_t kind);
int32_t RankRangeLower(int32_t kind);
int32_t GetRankIndexLimit(int32_t kind);
int32_t GetRoomDurationSeconds(int32_t kind);
int32_t GetBandwidthGrade(double bytesPerSecond);
// A connection class's connection value (the classes of the connection-class mapping).
int32_t GetQualityLimitA(int32_t rankClass);
// A quality setting's largest connection value: 0 any, 1 to 4 as a connection limit, any other 2.
int32_t GetQualityLimitB(int32_t setting);
int32_t GetRoomKindCode(int32_t kind);
int32_t GetSubModeAttribute(int32_t modeWord2, int32_t subMode);
// base + version * 10 + 40, plus 40 on a beta branch, so release and beta sessions never meet.
int32_t MakeKindValue(int32_t base, int32_t version);

struct CRankMatchSearchSettings {
    int32_t modeWord = -1;
    uint8_t regionFlag = 0;
    uint8_t regionFlagUsed = 0;
    uint16_t regionCode = 0;
    int32_t connectionLimit = 0;
    int32_t rating = 0;
    int32_t word3 = 0;
    int32_t ownRank = -1;
    int32_t rankLower = -1;
    int32_t rankUpper = -1;
    int32_t dataVersion = -1;
    int32_t subMode = -1;
    int32_t modeWord2 = 0;
    int32_t optionWord = 0;
    int32_t word4 = 0;
    int32_t excludeFlag = 0;
    CNpAccountId excludedAccount;

    void Set(int32_t modeWord, uint8_t regionFlag, uint16_t regionCode, int32_t connectionLimit, int32_t rating,
             int32_t word3, int32_t ownRank, int32_t lower, int32_t upper, int32_t subMode, int32_t modeWord2,
             int32_t optionWord, int32_t excludeFlag, int32_t word4, const CNpAccountId& excluded,
             int32_t dataVersion);
    void Reset() { *this = CRankMatchSearchSettings(); }
    void NormaliseRange();
    void CopyRegionFlag() { regionFlagUsed = regionFlag; }
    void WriteSearchAttributes(SearchAttributeBlock& block) const;
};
CRankMatchSearchSettings& GetRankMatchSearchSettings();

uint16_t GetRankMatchRegionCode(bool use);
int32_t GetRankMatchKindValue();
// Byte 1, then the local user's decimal account id, zero-terminated.
void WriteRankMatchProperties(std::vector<uint8_t>& block);
int BuildRankMatchSearchConditions(SessionSearchCondition* conditions);
int BuildRankMatchExcludeCondition(SessionSearchCondition* condition);

// The room search's filter on a room's member count, as the search settings store it.
enum class RoomMemberFilter : int32_t { kAny = 0, kTwo = 1, kThreeToFive = 2, kSixToNine = 3 };

struct CRoomSettingDraft {
    int32_t roomKind = 0;
    int32_t maxMembers = 2;
    int32_t ruleA = 0;
    int32_t rankLower = 0;
    int32_t rankUpper = 9;
    int32_t rankRangeKind = -1;
    int32_t ruleB = 0;
    int32_t ruleC = -1;
    int32_t ruleD = 0;
    int32_t ruleE = 1;
    int32_t dataVersion = -1;
    uint8_t name[33] = {};

    struct Search {
        uint8_t searchFlagA = 0;
        uint16_t searchWord = 0;
        int32_t searchRoomKind = 0;
        int32_t rankMode = 0;
        int32_t rankValue = -1;
        int32_t ruleBFilter = 0;
        int32_t searchWordB = 0;
        int32_t searchWordC = -1;
        int32_t searchWordD = 1;
        int32_t searchWordE = 2;
        int32_t searchWordF = 2;
        int32_t searchVersion = -1;
        int32_t memberFilter = 0;  // a RoomMemberFilter
        int32_t keywordFlag = 0;
        char keyword[33] = {};  // at most 32 characters
    } search;

    void Reset() { *this = CRoomSettingDraft(); }
    void Set(int32_t roomKind, int32_t maxMembers, int32_t ruleA, int32_t rankFilterOn, int32_t rankRangeKind,
             int32_t ruleB, int32_t ruleC, int32_t ruleD, int32_t ruleE, int32_t dataVersion, const void* name);
    [[nodiscard]] int32_t GetMaxMembers() const { return maxMembers; }
    void WriteSearchAttributes(SearchAttributeBlock& block) const;
    // Byte 1, then the name (at most 32 characters) zero-terminated.
    void WriteProperties(std::vector<uint8_t>& block) const;
    // The search fields in their order; the keyword keeps at most 32 characters.
    void SetSearch(const Search& fields, const char* keyword);
    void ResetSearch() { search = Search(); }
};
CRoomSettingDraft& GetRoomSettingDraft();

int BuildPlayerMatchSearchConditions(SessionSearchCondition* conditions);
int BuildKeywordCondition(SessionSearchCondition* condition);
