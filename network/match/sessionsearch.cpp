/*
 * Turns rank match settings and room settings into two matching halves: the attributes a session
 * is published with and the conditions a search sends. Condition ids line up with attribute slots
 * plus 7, so slot 0, the kind value, is searched as id 7; changing a slot means changing its
 * condition too. The settings objects are filled first, and the builders then read the shared
 * instances. The small functions at the top map menu settings to the numbers used in both halves.
 */
#include "network/match/sessionsearch.h"

#include <algorithm>
#include <cstring>

#include "network/match/matchrecords.h"
#include "network/transport/connectionclass.h"
#include "platform/storefront/storefront.h"

// Pairs with RankRangeLower. Kinds 0 and 1 give 0 to 3, 2 and 3 give 0 to 5, 4 and 5 give 2 to 7,
// 6 and 7 give 4 to 9, and 8 and 9 give 6 to 9. A kind outside these gets the full range, 0 to 9.
int32_t RankRangeUpper(int32_t kind)
{
    if (kind == 0 || kind == 1) return 3;
    if (kind == 2 || kind == 3) return 5;
    if (kind == 4 || kind == 5) return 7;
    return 9;
}

int32_t RankRangeLower(int32_t kind)
{
    if (kind == 4 || kind == 5) return 2;
    if (kind == 6 || kind == 7) return 4;
    if (kind == 8 || kind == 9) return 6;
    return 0;
}

// Kinds 1 to 9 give 2 to 10 and kind 10 has no practical limit; anything else gives 0.
int32_t GetRankIndexLimit(int32_t kind)
{
    if (kind >= 1 && kind <= 9) return kind + 1;
    return kind == 10 ? INT32_MAX : 0;
}

int32_t GetRoomDurationSeconds(int32_t kind)
{
    // Kind 0 gives -1, which differs from the 0 returned for a kind outside the table.
    static constexpr int32_t kSeconds[] = {-1, 600, 900, 1800, 2700, 3600, 5400, 7200, 10800};
    return kind >= 0 && kind <= 8 ? kSeconds[kind] : 0;
}

int32_t GetBandwidthGrade(double bytesPerSecond)
{
    // The steps are 25 and 10 times 1024 * 1024 bytes, and a speed exactly on a step gets the
    // higher grade.
    if (bytesPerSecond >= 26214400.0) return 3;
    return bytesPerSecond >= 10485760.0 ? 2 : 1;
}

int32_t GetQualityLimitA(int32_t rankClass)
{
    return GetConnectionValue(rankClass);
}

int32_t GetQualityLimitB(int32_t setting)
{
    // A setting outside the limits is the strictest one.
    if (setting < 0 || setting > kLargestConnectionLimit) return ConnectionLimitAllowance(1);
    return ConnectionLimitAllowance(setting);
}

int32_t GetRoomKindCode(int32_t kind)
{
    // Only 1 and 3 pass through; every other kind, 0 included, becomes 2.
    return kind == 1 || kind == 3 ? kind : 2;
}

int32_t GetSubModeAttribute(int32_t modeWord2, int32_t subMode)
{
    return (modeWord2 == 0 || modeWord2 == 1) && subMode == 5 ? 6 : 0;
}

int32_t MakeKindValue(int32_t base, int32_t version)
{
    // Packs base, data version and branch into one number, so a single equality condition
    // separates all three. Base 4 with version 3 gives 4 + 30 + 40 = 74, or 114 on a beta branch.
    // The publishing side and the searching side must both build the value here.
    return base + version * 10 + 40 + (GetStorefrontEnvironment().IsBetaBranch() ? 40 : 0);
}

namespace {

void SetAttribute(SearchAttributeBlock& block, int i, int32_t value)
{
    block[i].set = 1;
    block[i].value = value;
}

// Fills entry n and returns the next free index, so calls can be chained. There is no bounds
// check; the caller's array must have room.
int AddInteger(SessionSearchCondition* conditions, int n, int32_t op, int32_t attribute, int32_t value)
{
    SessionSearchCondition& c = conditions[n];
    // Resets the entry first, so nothing stays behind from an earlier use of the array.
    c = SessionSearchCondition();
    c.op = op;
    c.attribute = attribute;
    c.valueType = kSearchInteger;
    c.intValue = value;
    return n + 1;
}

void SetText(SessionSearchCondition* condition, int32_t op, const char* text, size_t maxChars)
{
    *condition = SessionSearchCondition();
    condition->op = op;
    condition->attribute = kTextAttribute;
    condition->valueType = kSearchText;
    // strnlen stops at maxChars, and no terminator is copied; the end of the text depends on the
    // reset above.
    std::memcpy(condition->text, text, strnlen(text, maxChars));
}

// Copies at most maxChars bytes of a text up to its terminator into a block, then a terminator.
void AppendProperties(std::vector<uint8_t>& block, const void* text, size_t maxChars)
{
    const auto* bytes = static_cast<const uint8_t*>(text);
    // Despite the name, earlier contents are dropped. The text "AB" gives the four bytes 1, 'A',
    // 'B', 0.
    block.clear();
    block.push_back(1);
    block.insert(block.end(), bytes, bytes + strnlen(static_cast<const char*>(text), maxChars));
    block.push_back(0);
}

}  // namespace

void CRankMatchSearchSettings::Set(int32_t modeWordIn, uint8_t regionFlagIn, uint16_t regionCodeIn,
                                   int32_t connectionLimitIn, int32_t ratingIn, int32_t word3In, int32_t ownRankIn,
                                   int32_t lower, int32_t upper, int32_t subModeIn, int32_t modeWord2In,
                                   int32_t optionWordIn, int32_t excludeFlagIn, int32_t word4In,
                                   const CNpAccountId& excluded, int32_t dataVersionIn)
{
    modeWord = modeWordIn;
    regionFlag = regionFlagIn;
    regionFlagUsed = regionFlagIn;
    regionCode = regionCodeIn;
    connectionLimit = connectionLimitIn;
    rating = ratingIn;
    word3 = word3In;
    ownRank = ownRankIn;
    // Widens the range so that it includes the player's own rank: 5 to 9 with own rank 3 becomes 3
    // to 9.
    rankLower = std::min(lower, ownRankIn);
    rankUpper = std::max(upper, ownRankIn);
    subMode = subModeIn;
    modeWord2 = modeWord2In;
    optionWord = optionWordIn;
    excludeFlag = excludeFlagIn;
    word4 = word4In;
    // The assignment replaces the whole record, so valid and the text must be set after it.
    excludedAccount = SetAccountIdRecord(excluded.id, excluded.word);
    excludedAccount.valid = 1;
    FormatAccountIdText(excluded.id, excludedAccount.text);
    dataVersion = dataVersionIn;
}

// Applies the same widening as Set, for when the range or the own rank has changed since.
// Repeating it changes nothing.
void CRankMatchSearchSettings::NormaliseRange()
{
    rankLower = std::min(rankLower, ownRank);
    rankUpper = std::max(rankUpper, ownRank);
}

void CRankMatchSearchSettings::WriteSearchAttributes(SearchAttributeBlock& block) const
{
    // This value comes from the shared settings, not from this object; the other slots use this
    // object's own fields.
    SetAttribute(block, 0, GetRankMatchKindValue());
    SetAttribute(block, 1, regionCode);
    SetAttribute(block, 2, ownRank);
    SetAttribute(block, 3, rankLower);
    SetAttribute(block, 4, rankUpper);
    SetAttribute(block, 5, GetSubModeAttribute(modeWord2, subMode));
    SetAttribute(block, 6, optionWord);
}

uint16_t GetRankMatchRegionCode(bool use)
{
    return use ? GetRankMatchSearchSettings().regionCode : 0;
}

int32_t GetRankMatchKindValue()
{
    const CRankMatchSearchSettings& s = GetRankMatchSearchSettings();
    return MakeKindValue(s.modeWord == 0 ? 4 : 1, s.dataVersion);
}

void WriteRankMatchProperties(std::vector<uint8_t>& block)
{
    char text[64];
    FormatAccountIdText(LocalUserId(), text);
    // Leaves one byte of the buffer out of the limit, as the text's terminator takes it.
    AppendProperties(block, text, sizeof text - 1);
}

// Writes 4 to 6 conditions and returns how many; the array must hold 6.
int BuildRankMatchSearchConditions(SessionSearchCondition* conditions)
{
    const CRankMatchSearchSettings& s = GetRankMatchSearchSettings();
    int n = AddInteger(conditions, 0, kSearchEqual, 7, GetRankMatchKindValue());
    // Without the region flag the condition is left out, so sessions of every region match.
    if (s.regionFlagUsed) n = AddInteger(conditions, n, kSearchEqual, 8, s.regionCode);
    if (s.rankLower == s.rankUpper) {
        n = AddInteger(conditions, n, kSearchEqual, 9, s.rankLower);
    } else {
        n = AddInteger(conditions, n, kSearchAtLeast, 9, s.rankLower);
        n = AddInteger(conditions, n, kSearchAtMost, 9, s.rankUpper);
    }
    // The conditions above ask whether the other session's own rank lies in this player's range.
    // These last two ask the reverse: its lower bound (id 10) must be at or below this player's
    // rank and its upper bound (id 11) at or above it. Both sides therefore accept each other.
    n = AddInteger(conditions, n, kSearchAtMost, 10, s.ownRank);
    return AddInteger(conditions, n, kSearchAtLeast, 11, s.ownRank);
}

int BuildRankMatchExcludeCondition(SessionSearchCondition* condition)
{
    const CRankMatchSearchSettings& s = GetRankMatchSearchSettings();
    // Only the value 1 turns the exclusion on. When 0 is returned, the condition has not been
    // written.
    if (s.excludeFlag != 1) return 0;
    SetText(condition, kSearchNotEqual, s.excludedAccount.text, sizeof s.excludedAccount.text - 1);
    return 1;
}

void CRoomSettingDraft::Set(int32_t roomKindIn, int32_t maxMembersIn, int32_t ruleAIn, int32_t rankFilterOn,
                            int32_t rankRangeKindIn, int32_t ruleBIn, int32_t ruleCIn, int32_t ruleDIn,
                            int32_t ruleEIn, int32_t dataVersionIn, const void* nameIn)
{
    roomKind = roomKindIn;
    maxMembers = maxMembersIn;
    ruleA = ruleAIn;
    rankRangeKind = rankRangeKindIn;
    rankLower = 0;
    rankUpper = 9;
    // Without the filter the range stays 0 to 9. With it, kind 4 gives 2 to 7, while a negative
    // kind again gives 0 to 9.
    if (rankFilterOn == 1) {
        rankLower = rankRangeKindIn <= 0 ? 0 : RankRangeLower(rankRangeKindIn);
        rankUpper = rankRangeKindIn > 8 ? 9 : RankRangeUpper(rankRangeKindIn);
    }
    ruleB = ruleBIn;
    ruleC = ruleCIn;
    ruleD = ruleDIn;
    ruleE = ruleEIn;
    dataVersion = dataVersionIn;
    std::memset(name, 0, sizeof name);
    if (nameIn == nullptr) return;
    if (roomKindIn == 1) {
        // Kind 1 copies the full size of the field, zeros included, so nameIn must point to at
        // least that many bytes. The other kinds take nameIn as text and keep the last byte zero.
        std::memcpy(name, nameIn, sizeof name);
    } else {
        std::memcpy(name, nameIn, strnlen(static_cast<const char*>(nameIn), sizeof name - 1));
    }
}

void CRoomSettingDraft::WriteSearchAttributes(SearchAttributeBlock& block) const
{
    SetAttribute(block, 0, MakeKindValue(roomKind == 1 ? 3 : 2, dataVersion));
    SetAttribute(block, 1, maxMembers);
    SetAttribute(block, 2, rankLower);
    SetAttribute(block, 3, rankUpper);
    SetAttribute(block, 4, rankRangeKind);
    // Values outside 1 to 4 are published as 5, above every limit a search can set with an at-most
    // condition.
    SetAttribute(block, 5, ruleB >= 1 && ruleB <= 4 ? ruleB : 5);
}

void CRoomSettingDraft::WriteProperties(std::vector<uint8_t>& block) const
{
    AppendProperties(block, name, sizeof name - 1);
}

void CRoomSettingDraft::SetSearch(const Search& fields, const char* keywordText)
{
    search = fields;
    // The keyword that came inside fields is discarded; only keywordText counts, and null leaves
    // it empty. As the buffer is cleared before the copy, keywordText must not point into it.
    std::memset(search.keyword, 0, sizeof search.keyword);
    if (keywordText) std::memcpy(search.keyword, keywordText, strnlen(keywordText, sizeof search.keyword - 1));
}

// Writes 3 to 6 conditions, or returns 0 without touching the array when the room kind is invalid.
int BuildPlayerMatchSearchConditions(SessionSearchCondition* conditions)
{
    const CRoomSettingDraft::Search& s = GetRoomSettingDraft().search;
    if (s.searchRoomKind < 0 || s.searchRoomKind > 2) return 0;  // no such room kind: no search
    // The search numbers room kinds differently from the draft: search kind 2 finds rooms
    // published with roomKind 1. Both give base 3, so version 1 makes 53 on either side.
    int n = AddInteger(conditions, 0, kSearchEqual, 7, MakeKindValue(s.searchRoomKind == 2 ? 3 : 2, s.searchVersion));
    if (s.rankMode == 0) {
        // Finds rooms whose range contains the rank: with rank 4, the published lower bound must
        // be at most 4 and the upper bound at least 4.
        n = AddInteger(conditions, n, kSearchAtMost, 9, s.rankValue);
        n = AddInteger(conditions, n, kSearchAtLeast, 10, s.rankValue);
    } else if (s.rankMode == 1) {
        const int32_t upper = s.rankValue > 8 ? 9 : RankRangeUpper(s.rankValue);
        const int32_t lower = s.rankValue <= 0 ? 0 : RankRangeLower(s.rankValue);
        n = AddInteger(conditions, n, kSearchAtMost, 11, upper);
        n = AddInteger(conditions, n, kSearchAtLeast, 11, lower);
    } else {
        n = AddInteger(conditions, n, kSearchEqual, 11, s.rankValue);
    }
    const bool ruleB = s.ruleBFilter >= 1 && s.ruleBFilter <= 4;
    // Filter 3 finds the published values 1 to 3. Filter 0 asks for at least 0, which every
    // published value from 1 to 5 meets, and filter 5 finds only 5.
    n = AddInteger(conditions, n, ruleB ? kSearchAtMost : kSearchAtLeast, 12, s.ruleBFilter);
    switch (RoomMemberFilter(s.memberFilter)) {
    case RoomMemberFilter::kTwo: n = AddInteger(conditions, n, kSearchEqual, 8, 2); break;
    case RoomMemberFilter::kThreeToFive:
        n = AddInteger(conditions, n, kSearchAtLeast, 8, 3);
        n = AddInteger(conditions, n, kSearchAtMost, 8, 5);
        break;
    case RoomMemberFilter::kSixToNine:
        n = AddInteger(conditions, n, kSearchAtLeast, 8, 6);
        n = AddInteger(conditions, n, kSearchAtMost, 8, 9);
        break;
    // Any other filter value adds no condition, so rooms of every size match.
    default: break;
    }
    return n;
}

int BuildKeywordCondition(SessionSearchCondition* condition)
{
    const CRoomSettingDraft::Search& s = GetRoomSettingDraft().search;
    // The condition is written and counted even when the keyword is empty.
    SetText(condition, kSearchEqual, s.keyword, sizeof s.keyword - 1);
    return 1;
}
