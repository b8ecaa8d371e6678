// The per-character lists of the information pages: capacity, the sort keys with their tie rule,
// and the profile summary as the ranking page data keeps it.
#include "code/scene/networkmenucs/ranking/charalists.h"

#include <gtest/gtest.h>

#include <vector>

#include "code/scene/networkmenucs/ranking/profilesummary.h"
#include "code/scene/networkmenucs/ranking/rankingpagedata.h"

namespace {

// Reads only the first count entries, so unused slots with character -1 stay out of the
// comparison.
template <typename List>
std::vector<int32_t> Characters(const List& list)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; i < list.count; ++i) out.push_back(list.entries[size_t(i)].character);
    return out;
}

TEST(CharaLists, AThirtyThirdAppendLeavesTheListAsItWas)
{
    CNetworkCharaValueList list;
    // The last pass finds the count at 32 and is dropped. Its value of 32 would have been the
    // largest, so character 31 leading after the sort also shows that it was not stored.
    for (int32_t i = 0; i < 33; ++i) list.Append(i, i, uint32_t(i), CNetworkCharaRecord{});
    EXPECT_EQ(list.count, 32);
    EXPECT_EQ(list.entries[31].character, 31);
    list.Sort();
    EXPECT_EQ(list.entries[0].character, 31) << "largest value first";
}

TEST(CharaLists, EqualKeysGoByDisplayOrderAndOneEntryIsOnlyMarked)
{
    CNetworkCharaValueList values;
    values.Append(7, 5, 10, CNetworkCharaRecord{});
    values.Append(8, 2, 10, CNetworkCharaRecord{});
    values.Append(9, 9, 20, CNetworkCharaRecord{});
    values.Sort();
    // Character 9 leads with value 20; 8 and 7 tie at 10, and order 2 goes before order 5.
    EXPECT_EQ(Characters(values), (std::vector<int32_t>{9, 8, 7}));

    CNetworkCharaCountList one;
    one.Append(4, 0, 1, 1);
    // A single entry skips the sorting itself, but the key and the flag are still recorded.
    one.Sort(2);
    EXPECT_TRUE(one.sorted);
    EXPECT_EQ(one.sortKey, 2);
    EXPECT_EQ(one.entries[0].character, 4);

    CNetworkCharaRecordList records;
    records.Append(1, 6, CNetworkCharaRecord{});
    records.Append(2, 1, CNetworkCharaRecord{});
    records.Sort();
    EXPECT_EQ(Characters(records), (std::vector<int32_t>{2, 1})) << "display order, smallest first";
}

TEST(CharaLists, CountListKeys)
{
    CNetworkCharaCountList list;
    list.Append(0, 0, 0, 0);    // no matches: rate 0
    list.Append(1, 1, 10, 1);   // 10 %
    list.Append(2, 2, 4, 2);    // 50 %
    list.Append(3, 3, 20, 5);   // 25 %
    list.Sort(2);
    // The rates are 5000, 2500, 1000 and 0.
    EXPECT_EQ(Characters(list), (std::vector<int32_t>{2, 3, 1, 0})) << "count A of 0 goes last";
    // Each further sort starts from the order the previous one left; the result depends only on
    // the keys and display orders.
    list.Sort(1);
    // Count B is 5, 2, 1 and 0.
    EXPECT_EQ(Characters(list), (std::vector<int32_t>{3, 2, 1, 0}));
    list.Sort(0);
    // Count A is 20, 10, 4 and 0.
    EXPECT_EQ(Characters(list), (std::vector<int32_t>{3, 1, 2, 0}));
    list.Sort(7);
    EXPECT_EQ(Characters(list), (std::vector<int32_t>{3, 1, 2, 0})) << "any other key is count A";
}

TEST(CharaLists, StatsRateKeyHoldsLargeCountsInOrder)
{
    // Q x 10000 wraps in 32 bits for Q above 429,496: the rate is taken in 64 bits.
    const uint32_t values[4] = {};
    // In 32 bits 900,000 x 10000 would wrap to 410,065,408 and give a rate of 410, below the 1000
    // of the other entry; in 64 bits it is 9000 and sorts first.
    CNetworkRecentResults high;
    high.count = 1000000;
    high.wins = 900000;  // 90 %
    CNetworkRecentResults low;
    low.count = 10;
    low.wins = 1;  // 10 %
    CNetworkCharaStatsList list;
    // The low rate is appended first and has the smaller display order, so only the key can put
    // character 6 in front.
    list.Append(5, 1, values, CNetworkCharaRecord{}, low);
    list.Append(6, 2, values, CNetworkCharaRecord{}, high);
    list.Sort(2);
    EXPECT_EQ(Characters(list), (std::vector<int32_t>{6, 5}));

    list.SetExtra(values, CNetworkCharaRecord{}, high);
    // The total is checked on its own because it is not among the entries.
    EXPECT_EQ(list.total.character, 27);
    EXPECT_EQ(list.total.order, 27);
    EXPECT_EQ(list.total.valid, 1);
}

TEST(ProfileSummary, TheRankingPageDataKeepsAtMostTheProfilesBlocks)
{
    CNetworkProfileSummary given;
    given.name = "Someone";
    given.downloadState = kProfileReady;
    // More blocks than a profile has characters, so the copy has to cut the count down to
    // kProfileCharas.
    given.blockCount = 30;
    GetRankingPageData().CopyProfileIn(given);
    CNetworkProfileSummary out;
    GetRankingPageData().CopyProfileOut(&out);
    EXPECT_EQ(out.name, "Someone");
    EXPECT_EQ(out.blockCount, kProfileCharas);
    GetRankingPageData().ResetProfile();
    // The same summary is filled again, so the empty name shows that copying out replaces what it
    // held before.
    GetRankingPageData().CopyProfileOut(&out);
    EXPECT_EQ(out.name, "");
    EXPECT_EQ(out.favourite, -1);
    EXPECT_EQ(out.blocks[12].character, 12);
}

}  // namespace
