/*
 * Checks the board numbers, the exact bytes of the detail blocks and the life of a request slot
 * against an in-process storefront hub. The layout checks compare fixed offsets, so adding or
 * moving a field in a block shows up here. The slot checks work on the program's one slot table
 * and its start user, which outlast a single test; each such test therefore starts the layer, sets
 * the start user it needs and aborts all requests at its end.
 */
#include "network/profile/leaderboardtable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "host/storefront_client.h"
#include "host/storefront_hub.h"
#include "platform/cloud/leaderboardrequests.h"
#include "platform/storefront/onlinecontext.h"

namespace {

// Spells out the expected bytes without the program's own writer, so a wrong byte order there
// cannot cancel itself out.
std::vector<uint8_t> Be32(uint32_t v)
{
    return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

// There is no bounds check, which is why the block sizes are asserted before slices are taken.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& b, size_t at, size_t n)
{
    return std::vector<uint8_t>(b.begin() + at, b.begin() + at + n);
}

// Six different values, so that two swapped fields would make the comparison fail.
CNetworkCharaRecord Colour(int32_t slot)
{
    CNetworkCharaRecord c;
    const int32_t values[6] = {1, 2, 3, 4, 5, 6};
    c.Set(slot, values);
    return c;
}

TEST(LeaderboardTable, BoardNumbers)
{
    // Kinds 9 and 10 and kind -1 cover both edges of the valid range. Kind 3 with index 5 shows
    // the stride: base 300, indexed board 301 + 5 = 306.
    const struct {
        int32_t kind, index, base, board;
    } cases[] = {{0, 0, 210, 211}, {3, 5, 300, 306}, {9, 2, 480, 483}, {10, 0, -1, -1}, {-1, 0, -1, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetLeaderboardBaseId(c.kind), c.base) << c.kind;
        EXPECT_EQ(GetLeaderboardIdForKind(c.kind, c.index), c.board) << c.kind;
    }
}

TEST(LeaderboardTable, DetailBlocksByHand)
{
    // Fields are filled on one side or the other, so the checks cover the offsets of both halves.
    // The multi-byte values have differing bytes to reveal their order.
    CMatchSideSlots pair;
    pair.wordA[0] = 0x01020304;
    pair.wordB[0] = 0x0A0B0C0D;
    pair.wordC[1] = 7;
    pair.SetName(0, "left");
    pair.SetName(1, "right");
    pair.wordD[0] = 3;
    pair.wordE[1] = 0x1234;
    pair.colour[0] = Colour(44);
    pair.accountId[1] = 0x1100000000000022ull;
    pair.flag[0] = 9;
    pair.words[0] = 0x55;
    const std::vector<uint8_t> b = BuildSidePairBlock(pair);
    // 4 for the opening value, 2 x 87 for the sides and 4 for words[0].
    ASSERT_EQ(b.size(), 182u);
    EXPECT_EQ(Slice(b, 0, 4), Be32(4));
    EXPECT_EQ(Slice(b, 4, 4), Be32(0x0A0B0C0D));  // wordB first
    EXPECT_EQ(Slice(b, 8, 4), Be32(0x01020304));
    // The name starts at 4 + 3 x 4 = 16. The string stops at the terminator inside the 48-byte
    // field.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[16])), "left");
    EXPECT_EQ(Slice(b, 64, 2), (std::vector<uint8_t>{0, 3}));
    EXPECT_EQ(b[90], 1);  // flag 9 travels as 1
    // Side 1 begins at 4 + 87 = 91; wordC follows two 32-bit words, hence + 8.
    EXPECT_EQ(Slice(b, 91 + 8, 4), Be32(7));
    EXPECT_EQ(Slice(b, 91 + 62, 2), (std::vector<uint8_t>{0x12, 0x34}));
    // The account id follows three words, the name, two 16-bit values and the colour: 12 + 48 + 4
    // + 14 = 78.
    EXPECT_EQ(Slice(b, 91 + 78, 8), (std::vector<uint8_t>{0x11, 0, 0, 0, 0, 0, 0, 0x22}));
    EXPECT_EQ(Slice(b, 178, 4), Be32(0x55));
    // The colour record's 14-byte wire form sits after the two 16-bit words.
    bytes::ByteReader reader(&b[68], 14);
    CNetworkCharaRecord back;
    back.Read(reader);
    EXPECT_TRUE(back.Equals(pair.colour[0]));

    CMatchSelfInfo info;
    info.second[0] = 0x3333;
    info.second[1] = 900;
    info.flag = 6;
    info.pair[0] = 1;
    info.pair[1] = 2;
    std::strcpy(info.name, "self");
    info.colourB = Colour(3);
    const SelfInfoScore self = BuildSelfInfoScore(1, info);
    EXPECT_EQ(self.board, 27);
    EXPECT_EQ(self.score, 900);
    ASSERT_EQ(self.block.size(), 76u);
    // The opening 4, the flag 6 as 16 bits, then second[0], the row's own leading word.
    EXPECT_EQ(Slice(self.block, 0, 10), (std::vector<uint8_t>{0, 0, 0, 4, 0, 6, 0, 0, 0x33, 0x33}));
    EXPECT_EQ(Slice(self.block, 10, 4), (std::vector<uint8_t>{0, 1, 0, 2}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&self.block[14])), "self");
    // Row 1 is the shortest because it carries neither info.word nor info.last; rows 2 and 4 carry
    // both as well as a leading word.
    const size_t lengths[] = {80, 76, 84, 80, 84};
    // Row 0 takes its board from info.first[0], which is left at 0 here; the other boards are
    // fixed.
    const int32_t boards[] = {0, 27, 30, 150, 180};
    for (int row = 0; row < 5; ++row) {
        const SelfInfoScore s = BuildSelfInfoScore(row, info);
        EXPECT_EQ(s.block.size(), lengths[row]) << row;
        EXPECT_EQ(s.board, boards[row]) << row;
    }
    EXPECT_TRUE(BuildSelfInfoScore(5, info).block.empty());

    CListPlayerEntry entry;
    entry.id = 12;
    entry.flag = 2;
    // Flag 2 is kept on boards 90 and 95 and reduced to 1 from board 120 on, the first number past
    // the range that keeps it.
    for (const auto& c : {std::pair{90, 2}, {95, 2}, {120, 1}, {121, 1}}) {
        const std::vector<uint8_t> e = BuildListEntryBlock(c.first, entry);
        ASSERT_EQ(e.size(), 80u);
        EXPECT_EQ(Slice(e, 4, 4), Be32(12));
        // The flag is the last 16-bit value of the 80-byte block, so it sits at 78 and 79.
        EXPECT_EQ(Slice(e, 78, 2), (std::vector<uint8_t>{0, uint8_t(c.second)})) << c.first;
    }
    CListPlayerEntryEx ex;
    ex.flag = 2;
    // The other entry type goes through the same layout; byte 79 is the low byte of its flag.
    EXPECT_EQ(BuildListEntryBlock(60, ex)[79], 1);
}

TEST(LeaderboardTable, SlotsIssuePollAndReleaseOverTheStorefront)
{
    host::store::Hub hub;
    OnlineContext context;
    context.client = hub.Connect("me");
    OnlineContextBinding binding(context);
    // The client has to be bound before this point, since the layer and its requests work through
    // the bound context.
    ASSERT_EQ(StartLeaderboardLayer(), 0);

    // Nothing started: no poll, the result untouched (an earlier request may have left one); a
    // release only clears the issued flag.
    const int32_t untouched = GetLeaderboardResult(4);
    EXPECT_FALSE(PollLeaderboardRequest(4));
    EXPECT_EQ(GetLeaderboardResult(4), untouched);
    ReleaseLeaderboardSlot(4);
    EXPECT_FALSE(IsLeaderboardSlotIssued(4));

    // Without a start user the request cannot start: the slot keeps the request and its result.
    CMatchSelfInfo info;
    info.second[1] = 900;
    std::strcpy(info.name, "self");
    SetLeaderboardStartUser(0);
    // A failed start still occupies the slot, which the next three checks confirm.
    EXPECT_FALSE(StartSelfInfoRequest(1, info));
    EXPECT_TRUE(IsLeaderboardSlotIssued(1));
    EXPECT_EQ(GetLeaderboardResult(1), -10000);
    EXPECT_EQ(GetLeaderboardSlotKind(1), kBoardSlotRecordScore);

    SetLeaderboardStartUser(1);
    // The same slot is started again without a release: the new request takes the place of the
    // failed one.
    ASSERT_TRUE(StartSelfInfoRequest(1, info));
    auto wait = [&](int32_t slot) {
        for (int i = 0; i < 3000 && PollLeaderboardRequest(slot); ++i) {
            // The storefront's answers arrive through callbacks, so they are pumped between polls.
            // The bound of 3000 rounds keeps a stuck request from hanging the run.
            context.client->RunCallbacks();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    wait(1);
    EXPECT_EQ(GetLeaderboardResult(1), 0);

    // The slot table takes ownership when the request is started below, so there is no delete
    // here; the pointer stays usable until slot 2 is released by the abort.
    auto* ranking = new CNpCppWebApiLeaderboardsGetRanking();
    ranking->SetBoard(27);
    ranking->SetFirstRank(0);
    ranking->SetRowCount(5);
    ASSERT_TRUE(StartLeaderboardSlotRequest(2, kBoardSlotRanking, ranking));
    wait(2);
    EXPECT_EQ(GetLeaderboardResult(2), 0);
    // The hub is new and only one score was recorded, so one of the five requested rows is filled.
    ASSERT_EQ(ranking->RowsFilled(), 1);
    const CNpMemberParam row = ranking->GetRow(0);
    EXPECT_EQ(row.score, 900);
    const std::vector<uint8_t> block = BuildSelfInfoScore(1, info).block;
    // The details have to come back byte for byte as BuildSelfInfoScore made them, length
    // included.
    ASSERT_EQ(row.data.largeLength, block.size());
    EXPECT_EQ(0, std::memcmp(row.data.large.data(), block.data(), block.size()));

    ReleaseLeaderboardSlot(1);
    EXPECT_FALSE(IsLeaderboardSlotIssued(1));
    EXPECT_EQ(GetLeaderboardSlotRequest(1), nullptr);
    AbortAllLeaderboardRequests();
    // Slot 2 was never released by hand, so this shows that the abort clears issued slots itself.
    EXPECT_FALSE(IsLeaderboardSlotIssued(2));
    EXPECT_EQ(GetLeaderboardSlotKind(2), kBoardSlotNone);
}

}  // namespace

TEST(LeaderboardTable, SidePairUploadsCarryTheWholeScoreAndTheReplayOnAllThreeBoards)
{
    host::store::Hub hub;
    OnlineContext context;
    context.client = hub.Connect("me");
    OnlineContextBinding binding(context);
    ASSERT_EQ(StartLeaderboardLayer(), 0);
    // Without a start user the requests stay in their slots unstarted, where they can be read.
    SetLeaderboardStartUser(0);
    CMatchSideSlots pair;
    pair.valid = 1;
    pair.wordD[0] = 1;
    pair.wordB[0] = 2;
    pair.wordD[1] = 3;
    pair.wordB[1] = 4;
    pair.words[1] = 7;  // low word of the score
    pair.words[2] = 1;  // high word
    const std::vector<uint8_t> replay = {9, 8, 7, 6, 5};
    // No request can start, so the answer is false; the loop below then finds a request in every
    // slot, which shows that the first failure did not stop the other two.
    EXPECT_FALSE(StartSidePairUploads(0, pair, replay));
    // These are boards 240, 243 and 305: the base of side 0's kind, then the indexed board of each
    // side.
    const int32_t boards[3] = {GetLeaderboardBaseId(1), GetLeaderboardIdForKind(1, 2), GetLeaderboardIdForKind(3, 4)};
    for (int32_t slot = 0; slot < 3; ++slot) {
        auto* request = dynamic_cast<CNpCppWebApiLeaderboardsRecordScore*>(GetLeaderboardSlotRequest(slot));
        ASSERT_NE(request, nullptr) << "slot " << slot;
        EXPECT_EQ(request->Board(), boards[slot]);
        // The high word 1 and the low word 7 give 4294967303; a score cut to 32 bits would read 7.
        EXPECT_EQ(request->Score(), (int64_t(1) << 32) + 7) << "slot " << slot;
        EXPECT_EQ(request->AttachedData(), replay) << "slot " << slot;
    }
    // Empties the shared table so that the unstarted requests do not stay behind for another test.
    AbortAllLeaderboardRequests();
}
