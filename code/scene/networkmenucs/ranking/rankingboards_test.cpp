// Board numbers and lists, request slot windows, paging and the selected entry's data buffer.
#include <gtest/gtest.h>

#include <vector>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/scene/networkmenucs/ranking/rankingboards.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "platform/cloud/leaderboardrequests.h"

namespace {

// The character base is the board of character 0, so a character's board is base plus character
// index. The table takes kinds from both groups and then steps just past each end: kind 7 of group
// 0, kind 10 of group 1, and group 2.
TEST(RankingBoards, BoardNumbersOfBothGroups)
{
    // A base of 0 is a real one (kind 0 of group 0), so a missing board has to be tested as -1,
    // not as zero.
    const struct {
        int32_t group, kind, overall, base;
    } cases[] = {
        {0, 0, 27, 0}, {0, 1, 30, -1}, {0, 3, 150, -1}, {0, 4, 60, 61}, {0, 6, 90, 91}, {0, 7, -1, -1},
        {1, 0, 210, 211}, {1, 9, 480, 481}, {1, 10, -1, -1}, {2, 0, -1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetRankingOverallBoard(c.group, c.kind), c.overall) << c.group << "/" << c.kind;
        EXPECT_EQ(GetRankingCharacterBase(c.group, c.kind), c.base) << c.group << "/" << c.kind;
    }
    // The single-group forms read kind 0's boards for an unknown kind.
    EXPECT_EQ(GetRankingOverallBoardOfGroup0(12), 27);
    // Group 0's character base is the exception: an unknown kind gives -1 here, not kind 0's base
    // of 0.
    EXPECT_EQ(GetRankingCharacterBaseOfGroup0(12), -1);
    EXPECT_EQ(GetRankingOverallBoardOfGroup1(-1), 210);
    EXPECT_EQ(GetRankingCharacterBaseOfGroup1(-1), 211);
    // The group 1 numbers checked here lie 30 apart per kind: 211 + 3 * 30 = 301, and 211 + 9 * 30
    // = 481.
    EXPECT_EQ(GetRankingCharacterBaseOfGroup1(3), 301);
}

TEST(RankingBoards, ListsHoldTheOverallBoardThenOnePerSelectableCharacter)
{
    TempDataFolder folder;
    // Character 1 cannot be selected and character 2 is gone: neither has a board.
    folder.Write("System/BtlCharaTbl.txt",
                 "Chara_Table <- {\n"
                 "  Status = [\n"
                 "    { name_short = \"a\", name_long = \"A\", name_str = \"A\", order = 2 },\n"
                 "    { name_short = \"b\", name_long = \"B\", name_str = \"B\", unselect = 1 },\n"
                 "    { name_short = \"c\", name_long = \"C\", name_str = \"C\", isAlive = 0 },\n"
                 "    { name_short = \"d\", name_long = \"D\", name_str = \"D\", order = 1 },\n"
                 "  ],\n"
                 "};\n");
    // Build takes its characters from the loaded table, so the load has to succeed before any list
    // is checked.
    ASSERT_TRUE(LoadBtlCharaTable());
    CNetworkRankingBoardLists lists;
    lists.Build();
    // These kinds have no per-character boards, so their lists stop after the overall pair and are
    // flagged singleBoard.
    for (int32_t kind = 1; kind <= 3; ++kind) {
        const CNetworkRankingBoardList* list = lists.List(0, kind);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count, 1) << kind;
        EXPECT_EQ(list->singleBoard, 1) << kind;
        EXPECT_EQ(list->pairs[0].character, kRankingAllCharacters);
    }
    // Kind 4: board 60 for everyone, then 61 + h in display order (d before a).
    EXPECT_EQ(lists.List(0, 4)->count, 3);
    EXPECT_EQ(lists.List(0, 4)->singleBoard, 0);
    EXPECT_EQ(lists.Board(0, 4, 0), 60);
    // The offset is the character's index in the table, not its place in the list: d is index 3
    // and comes second, giving 64, while a is index 0 and comes third, giving 61.
    EXPECT_EQ(lists.Board(0, 4, 1), 61 + 3);
    EXPECT_EQ(lists.Character(0, 4, 1), 3);
    EXPECT_EQ(lists.Board(0, 4, 2), 61);
    EXPECT_EQ(lists.Board(1, 9, 0), 480);
    EXPECT_EQ(lists.Board(1, 9, 1), 481 + 3);
    // Look-ups outside the lists read 0, not -1. As board 0 also exists, the list's count is what
    // tells whether a pair is there.
    EXPECT_EQ(lists.Board(1, 10, 0), 0);
    EXPECT_EQ(lists.Board(2, 0, 0), 0);
    EXPECT_EQ(lists.Board(0, 4, 3), 0);
    // The character table outlives the test, so it is released to keep these four characters out
    // of later tests.
    GetBtlCharaTable().Release();

    // A list holds at most 32 pairs.
    CNetworkRankingBoardList full;
    for (int32_t i = 0; i < kRankingBoardListPairs; ++i) EXPECT_TRUE(full.Add(i, i));
    EXPECT_FALSE(full.Add(99, 99));
    EXPECT_EQ(full.count, kRankingBoardListPairs);
}

TEST(RankingBoards, SlotWindowsAndPaging)
{
    std::array<CNetworkRankingRequestSlot, 3> slots;
    // Slot 0 covers ranks 1 to 50 and slot 1 covers 41 to 48 (41 - 1 + 8), so ranks 41 to 48 lie
    // in both windows.
    slots[0].SetUp(50, CNetworkRankingRequestSlot::kAroundLocalUser);
    slots[1].SetUp(8, CNetworkRankingRequestSlot::kRange);
    slots[1].SetFirstRank(41);
    // Kind 3 covers ranks 1 to its capacity, whatever the local user's rank.
    EXPECT_EQ(slots[0].FirstRank(), 1);
    EXPECT_EQ(slots[0].LastRank(), 50);
    using Page = RankingPageState;
    const std::array<Page, 3> states{Page::kLoaded, Page::kFetching, Page::kEmpty};
    EXPECT_EQ(FindRankingSlotOfRank(slots, states, 45, 1, -1), 1) << "the last passing slot wins";
    EXPECT_EQ(FindRankingSlotOfRank(slots, states, 50, 1, -1), 0);
    EXPECT_EQ(FindRankingSlotOfRank(slots, states, 51, 1, -1), -1);
    EXPECT_EQ(FindRankingSlotOfRank(slots, {Page::kEmpty, Page::kEmpty, Page::kEmpty}, 30, 1, -1), -1) << "idle slots hold nothing";
    // The single-slot view returns the given slot without looking at its state or window: slot 2
    // is empty and was never set up.
    EXPECT_EQ(FindRankingSlotOfRank(slots, states, 51, kRankingSingleSlotView, 2), 2);
    EXPECT_TRUE(IsAnyRankingSlotFetching(states));
    EXPECT_FALSE(IsAnyRankingSlotFetching({Page::kLoaded, Page::kEmpty, Page::kLoaded}));
    // An unused slot's window runs from 0 to -1, so no rank can fall inside it.
    CNetworkRankingRequestSlot none;
    EXPECT_EQ(none.FirstRank(), 0);
    EXPECT_EQ(none.LastRank(), -1);

    // Preparing gives the live request the slot's board, capacity and start offset.
    slots[1].SetBoard(27);
    CNpCppWebApiLeaderboardsGetRanking live;
    slots[1].Prepare(live);
    EXPECT_EQ(live.RowCount(), 8);
    slots[0].Prepare(live);
    EXPECT_EQ(live.RowCount(), 101) << "around the user: 2n + 1 rows";

    EXPECT_EQ(GetRankingPageRows(0), 8);
    EXPECT_EQ(GetRankingPageRows(1), 9);
    EXPECT_EQ(ClampRankingTopRow(5, 3, 8), 0);
    // The last full page of 20 entries starts at 20 - 8 = 12.
    EXPECT_EQ(ClampRankingTopRow(30, 20, 8), 12);
    bool below = false, past = false;
    EXPECT_EQ(ClampRankingCursor(-1, 20, &below, &past), 0);
    EXPECT_TRUE(below);
    // This call must also clear the flag left by the previous one, as the check on below shows.
    EXPECT_EQ(ClampRankingCursor(20, 20, &below, &past), 19);
    EXPECT_TRUE(past);
    EXPECT_FALSE(below);
    EXPECT_EQ(FindRankingEntryByRank(kRankingRangeView, 12, nullptr, nullptr), 11);
    EXPECT_EQ(FindRankingEntryByRank(kRankingSingleSlotView, 12, nullptr, &live), 0) << "nothing matches";
    EXPECT_EQ(FindRankingEntryByRank(2, 12, nullptr, &live), 0);

    CNpMemberParam entry;
    EXPECT_FALSE(GetRankingResultEntry(&live, 0, entry)) << "no result yet";
    EXPECT_FALSE(GetRankingResultEntry(nullptr, 0, entry));
    EXPECT_EQ(GetRankingResultCount(nullptr), 0);
}

TEST(RankingBoards, SelectedEntryKeepsItsDataWithinTheBuffer)
{
    CNetworkLeaderboardQuery query;
    std::vector<uint8_t> bytes(CNetworkLeaderboardQuery::kDataCapacity + 1, 7);
    EXPECT_FALSE(query.StoreData(bytes.data(), 10)) << "no buffer";
    std::vector<uint8_t> buffer(CNetworkLeaderboardQuery::kDataCapacity, 0);
    // AttachData takes no size and assumes kDataCapacity, so the buffer must be at least that
    // long.
    query.AttachData(buffer.data());
    EXPECT_EQ(query.capacity, 31368u);
    EXPECT_FALSE(query.StoreData(bytes.data(), bytes.size())) << "31,369 bytes are refused";
    EXPECT_EQ(query.length, 0u);
    EXPECT_EQ(buffer[0], 0) << "nothing copied";
    EXPECT_TRUE(query.StoreData(bytes.data(), CNetworkLeaderboardQuery::kDataCapacity));
    EXPECT_EQ(query.length, 31368u);

    CNpMemberParam entry;
    entry.account.id = 76561198000000001ULL;
    entry.score = 1234;
    query.SetFromEntry(entry, 5, 6);
    EXPECT_EQ(query.valid, 1);
    EXPECT_STREQ(query.accountText, "76561198000000001");
    EXPECT_EQ(query.value, 1234);
    // Reset only drops the pointer. The buffer stays with its owner and has to be attached again
    // before the next StoreData.
    query.Reset();
    EXPECT_EQ(query.data, nullptr);
    EXPECT_EQ(query.valid, 0);
    EXPECT_STREQ(query.accountText, "");
}

}  // namespace
