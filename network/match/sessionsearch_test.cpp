/*
 * Checks the room rule tables and the path from stored match settings to advertised attributes and
 * search conditions. The rank-match and player-match tests fill a process-wide settings object,
 * and the condition builders take no settings argument but read that same object, so an
 * expectation depends on the calls made before it. Both tests reset their object at the end.
 * Attribute ids in the expected conditions are the block index plus 7, so id 9 refers to block[2].
 */
#include "network/match/sessionsearch.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/storefront/storefront.h"

namespace {

struct Cond {
    int32_t op, attribute, value;
};

void ExpectConditions(const SessionSearchCondition* got, int count, std::initializer_list<Cond> want)
{
    // ASSERT returns from this helper alone, which keeps the loop inside the filled conditions
    // when the count differs; the calling test carries on.
    ASSERT_EQ(count, int(want.size()));
    int i = 0;
    for (const Cond& w : want) {
        EXPECT_EQ(got[i].op, w.op) << i;
        EXPECT_EQ(got[i].attribute, w.attribute) << i;
        EXPECT_EQ(got[i].valueType, kSearchInteger) << i;
        EXPECT_EQ(got[i].intValue, w.value) << i;
        ++i;
    }
}

}  // namespace

TEST(SessionSearch, ValueTables)
{
    const int32_t upper[] = {3, 3, 5, 5, 7, 7, 9, 9, 9, 9};
    const int32_t lower[] = {0, 0, 0, 0, 2, 2, 4, 4, 6, 6};
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(RankRangeUpper(k), upper[k]) << k;
        EXPECT_EQ(RankRangeLower(k), lower[k]) << k;
    }
    EXPECT_EQ(RankRangeUpper(-1), 9);
    EXPECT_EQ(GetRankIndexLimit(0), 0);
    EXPECT_EQ(GetRankIndexLimit(9), 10);
    EXPECT_EQ(GetRankIndexLimit(10), INT32_MAX);
    EXPECT_EQ(GetRoomDurationSeconds(0), -1);
    EXPECT_EQ(GetRoomDurationSeconds(8), 10800);
    EXPECT_EQ(GetRoomDurationSeconds(9), 0);
    // A grade's edge belongs to the higher grade: 26214400 is 25 * 1024 * 1024 and gives 3, one
    // less gives 2. 10485759 is one below 10 * 1024 * 1024 and gives 1.
    EXPECT_EQ(GetBandwidthGrade(26214400.0), 3);
    EXPECT_EQ(GetBandwidthGrade(26214399.0), 2);
    EXPECT_EQ(GetBandwidthGrade(10485759.0), 1);
    EXPECT_EQ(GetQualityLimitA(5), 2);
    EXPECT_EQ(GetQualityLimitA(1), INT32_MAX);
    EXPECT_EQ(GetQualityLimitB(0), INT32_MAX);
    EXPECT_EQ(GetQualityLimitB(1), 2);
    EXPECT_EQ(GetRoomKindCode(3), 3);
    EXPECT_EQ(GetRoomKindCode(0), 2);
    EXPECT_EQ(GetSubModeAttribute(1, 5), 6);
    EXPECT_EQ(GetSubModeAttribute(2, 5), 0);

    StorefrontEnvironment& env = GetStorefrontEnvironment();
    // The beta flag is shared state and adds 40, so 4 + 3 * 10 + 40 = 74 becomes 114. It is
    // cleared again at the end because the kind values in the other tests count on a release
    // branch.
    env.ClearBetaBranch();
    EXPECT_EQ(MakeKindValue(4, 3), 74);
    env.SetBetaBranch();
    EXPECT_EQ(MakeKindValue(4, 3), 114);
    env.ClearBetaBranch();
}

TEST(SessionSearch, RankMatchSettingsAttributesAndConditions)
{
    CRankMatchSearchSettings& s = GetRankMatchSearchSettings();
    CNpAccountId excluded;
    excluded.id = 76561198000000042ull;
    excluded.word = 3;
    // Own rank 5 lies below the asked range 6 to 8, so the lower bound is pulled down to 5 while
    // the upper stays.
    s.Set(0, 0, 0x4A50, 2, 1500, 0, 5, 6, 8, 5, 1, 7, 1, 0, excluded, 2);
    EXPECT_EQ(s.rankLower, 5);
    EXPECT_EQ(s.rankUpper, 8);
    EXPECT_EQ(s.regionFlagUsed, 0);
    EXPECT_EQ(s.excludedAccount.valid, 1);
    EXPECT_STREQ(s.excludedAccount.text, "76561198000000042");

    SearchAttributeBlock block{};
    s.WriteSearchAttributes(block);
    // Kind value from base 4 and version 2, then region code, own rank, lower, upper, sub mode 5
    // plus 1, and the option word.
    const int32_t want[] = {4 + 20 + 40, 0x4A50, 5, 5, 8, 6, 7};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(block[i].set, 1) << i;
        EXPECT_EQ(block[i].value, want[i]) << i;
    }
    EXPECT_EQ(block[7].set, 0);

    SessionSearchCondition c[kMaxSearchConditions];
    // The match is mutual: the found session's own rank (id 9) must lie in 5 to 8, and our rank 5
    // must lie in its advertised range, lower (10) at most 5 and upper (11) at least 5. No region
    // condition appears because regionFlagUsed is 0.
    ExpectConditions(c, BuildRankMatchSearchConditions(c),
                     {{1, 7, 64}, {5, 9, 5}, {6, 9, 8}, {6, 10, 5}, {5, 11, 5}});
    ASSERT_EQ(BuildRankMatchExcludeCondition(c), 1);
    EXPECT_EQ(c[0].op, kSearchNotEqual);
    EXPECT_EQ(c[0].attribute, kTextAttribute);
    EXPECT_EQ(c[0].valueType, kSearchText);
    EXPECT_STREQ(c[0].text, "76561198000000042");

    // Equal bounds give one equality; the region condition follows the flag copy.
    s.Reset();
    // The version is -1 after the reset, so the kind value is 1 - 10 + 40 = 31.
    s.modeWord = 1;
    s.ownRank = s.rankLower = s.rankUpper = 3;
    s.regionFlag = 1;
    ExpectConditions(c, BuildRankMatchSearchConditions(c), {{1, 7, 31}, {1, 9, 3}, {6, 10, 3}, {5, 11, 3}});
    s.CopyRegionFlag();
    s.regionCode = 0x5553;
    ExpectConditions(c, BuildRankMatchSearchConditions(c),
                     {{1, 7, 31}, {1, 8, 0x5553}, {1, 9, 3}, {6, 10, 3}, {5, 11, 3}});
    EXPECT_EQ(GetRankMatchRegionCode(true), 0x5553);
    EXPECT_EQ(GetRankMatchRegionCode(false), 0);
    EXPECT_EQ(BuildRankMatchExcludeCondition(c), 0);
    // Rank 9 is above the range 3 to 3, so normalising raises the upper bound to it.
    s.ownRank = 9;
    s.NormaliseRange();
    EXPECT_EQ(s.rankUpper, 9);
    s.Reset();
    EXPECT_EQ(s.excludedAccount, CNpAccountId());
}

TEST(SessionSearch, PlayerMatchDraftAttributesPropertiesAndConditions)
{
    CRoomSettingDraft& d = GetRoomSettingDraft();
    // Range kind 5 gives ranks 2 to 7. The 40-character name is cut to 32, which with the leading
    // byte and the terminator makes 34 property bytes.
    d.Set(0, 4, 1, 1, 5, 0, -1, 0, 1, 2, std::string(40, 'n').c_str());
    EXPECT_EQ(d.rankLower, 2);
    EXPECT_EQ(d.rankUpper, 7);
    EXPECT_EQ(d.GetMaxMembers(), 4);
    SearchAttributeBlock block{};
    d.WriteSearchAttributes(block);
    const int32_t want[] = {2 + 20 + 40, 4, 2, 7, 5, 5};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(block[i].value, want[i]) << i;
    std::vector<uint8_t> props;
    d.WriteProperties(props);
    ASSERT_EQ(props.size(), 1u + 32u + 1u);
    EXPECT_EQ(props[0], 1);
    EXPECT_EQ(props.back(), 0);

    // With the rank filter off the range kind has no effect: kind 9 would give a lower bound of 6,
    // yet the range stays 0 to 9.
    d.Set(1, 2, 0, 0, 9, 3, -1, 0, 1, 2, "raw");
    EXPECT_EQ(d.rankLower, 0);
    EXPECT_EQ(d.rankUpper, 9);
    d.WriteSearchAttributes(block);
    EXPECT_EQ(block[0].value, 3 + 20 + 40);
    EXPECT_EQ(block[5].value, 3);

    SessionSearchCondition c[kMaxSearchConditions];
    CRoomSettingDraft::Search s;
    s.searchRoomKind = 2;
    s.rankMode = 0;
    s.rankValue = 4;
    s.ruleBFilter = 2;
    s.memberFilter = int32_t(RoomMemberFilter::kSixToNine);
    s.searchVersion = 1;
    d.SetSearch(s, "keyword-that-is-much-longer-than-thirty-two");
    // Search kind 2 maps to base 3, so 3 + 10 + 40 = 53. Rank 4 must fall between the room's lower
    // (9) and upper (10) bounds, and the member filter becomes a pair of bounds on id 8.
    ExpectConditions(c, BuildPlayerMatchSearchConditions(c),
                     {{1, 7, 53}, {6, 9, 4}, {5, 10, 4}, {6, 12, 2}, {5, 8, 6}, {6, 8, 9}});
    s.searchRoomKind = 1;
    s.rankMode = 1;
    s.rankValue = 9;
    s.ruleBFilter = 0;
    s.memberFilter = int32_t(RoomMemberFilter::kThreeToFive);
    d.SetSearch(s, nullptr);
    // Rank mode 1 turns value 9 into the band 6 to 9 on id 11, where mode 2 below asks for exactly
    // 9. A ruleBFilter of 0 becomes "at least 0" instead of an upper limit.
    ExpectConditions(c, BuildPlayerMatchSearchConditions(c),
                     {{1, 7, 52}, {6, 11, 9}, {5, 11, 6}, {5, 12, 0}, {5, 8, 3}, {6, 8, 5}});
    s.rankMode = 2;
    s.memberFilter = int32_t(RoomMemberFilter::kTwo);
    d.SetSearch(s, "abc");
    ExpectConditions(c, BuildPlayerMatchSearchConditions(c), {{1, 7, 52}, {1, 11, 9}, {5, 12, 0}, {1, 8, 2}});
    ASSERT_EQ(BuildKeywordCondition(c), 1);
    EXPECT_STREQ(c[0].text, "abc");
    // Search kind 3 yields no conditions at all, even with the other filters set.
    s.searchRoomKind = 3;
    d.SetSearch(s, "abc");
    EXPECT_EQ(BuildPlayerMatchSearchConditions(c), 0);
    d.ResetSearch();
    EXPECT_EQ(d.search.rankValue, -1);
    d.Reset();
    EXPECT_EQ(d.rankUpper, 9);
}
