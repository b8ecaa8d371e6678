// Leaderboard entries decoded into ranking rows: every layout's field order, the own flag, the
// bounded name field, replay rows and blobs too short for their layout.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "code/scene/networkmenucs/ranking/rankingentrydecode.h"
#include "code/scene/networkmenucs/ranking/rankingpagedata.h"
#include "platform/cloud/leaderboardrequests.h"

namespace {

constexpr uint64_t kOwn = 76561198000000001ULL;
constexpr uint64_t kOther = 76561198000000002ULL;

// Bytes are only ever appended, so the order of the chained calls is the byte layout of the
// finished blob. The tests write their calls in the field order the decoder must follow.
class Blob {
public:
    // Multi-byte values are stored high byte first: U16(0x0102) appends 01 then 02. U32 and U64
    // build on this and so keep the same order.
    Blob& U16(uint16_t v) { return Byte(uint8_t(v >> 8)).Byte(uint8_t(v)); }
    Blob& U32(uint32_t v) { return U16(uint16_t(v >> 16)).U16(uint16_t(v)); }
    Blob& U64(uint64_t v) { return U32(uint32_t(v >> 32)).U32(uint32_t(v)); }
    Blob& Byte(uint8_t v)
    {
        bytes.push_back(v);
        return *this;
    }
    // A 48-byte text field (filled to the end when the text is that long).
    Blob& Text(const std::string& text)
    {
        // A text of 48 characters or more leaves no zero byte in the field, which is how the
        // bounded name test gets a name without a terminator.
        for (size_t i = 0; i < 48; ++i) Byte(i < text.size() ? uint8_t(text[i]) : 0);
        return *this;
    }
    // Appends 14 bytes: the slot and then six halves holding 0 to 5.
    Blob& Chara(uint16_t slot) { U16(slot); for (int i = 0; i < 6; ++i) U16(uint16_t(i)); return *this; }
    std::vector<uint8_t> bytes;
};

// Wraps a blob as a received entry. The account is the poster's, which the decoder compares with
// the viewer's account passed beside it.
CNpMemberParam Entry(const Blob& blob, uint64_t account, int32_t rank, int64_t score)
{
    CNpMemberParam entry;
    entry.account.id = account;
    entry.rank2 = rank;
    entry.score = score;
    // The length is capped by the entry's fixed buffer so that the copy below cannot overrun it.
    // It is also the received byte count that the short blob cases depend on.
    entry.data.largeLength = std::min(blob.bytes.size(), entry.data.large.size());
    std::memcpy(entry.data.large.data(), blob.bytes.data(), entry.data.largeLength);
    return entry;
}

TEST(RankingEntryDecode, EachLayoutPlacesItsFields)
{
    // Trailing halves (kinds 4-6): flag h3, values h1, h2, w2.
    const Blob trailing = Blob().U32(0).U32(11).U32(22).Text("Ann").Chara(3).U16(1).U16(2).U16(9);
    // Leading halves (kind 3): flag h1, values h2, h3, w2; w3 after the text.
    const Blob leading = Blob().U32(0).U16(9).U16(1).U16(2).U32(22).Text("Ann").U32(33).Chara(3);
    // With a count (kinds 1 and 2 with w3, kind 0 without): flag h1, values h2, h3, w2.
    const Blob counted = Blob().U32(0).U16(9).U32(11).U16(1).U16(2).U32(22).Text("Ann").U32(33).Chara(3);
    // Without w3 the character block follows the name directly, so reading this blob by the
    // counted layout would shift everything after the name by four bytes.
    const Blob countedNoW3 = Blob().U32(0).U16(9).U32(11).U16(1).U16(2).U32(22).Text("Ann").Chara(3);
    // Kinds 4 to 6 decode the same bytes into different columns, while kinds 1 and 2 share column
    // 1. Values a layout does not carry are expected as 0, such as w1 for kind 3.
    const struct {
        int32_t kind;
        const Blob* blob;
        int32_t column;
        uint32_t w1, w3, scoreHi;
    } cases[] = {
        {6, &trailing, 5, 11, 0, 0}, {5, &trailing, 4, 11, 0, 0}, {4, &trailing, 3, 11, 0, 7},
        {3, &leading, 2, 0, 33, 0},  {1, &counted, 1, 11, 33, 0}, {2, &counted, 1, 11, 33, 0},
        {0, &countedNoW3, 0, 11, 0, 0},
    };
    // The low half is 1234 and the high half 7. Every case expects the low half, but only kind 4
    // expects the high one in its row.
    const int64_t score = (int64_t(7) << 32) | 1234;
    for (const auto& c : cases) {
        // A new store for each case keeps the count at 1 and the row at index 0, even for kinds 1
        // and 2, which fill the same table.
        CNetworkRankingPageData store;
        ASSERT_TRUE(DecodeListEntry(store, 0, c.kind, Entry(*c.blob, kOther, 5, score), kOwn)) << c.kind;
        ASSERT_EQ(store.RowCount(c.column), 1) << c.kind;
        const CRankingRow& row = *store.Row(c.column, 0);
        EXPECT_EQ(row.kind, kRankingRowFilled);
        EXPECT_EQ(row.rank, 5);
        EXPECT_TRUE(row.flag);
        EXPECT_EQ(row.first, 1u) << c.kind;
        EXPECT_EQ(row.second, 2u) << c.kind;
        EXPECT_EQ(row.third, 22u) << c.kind;
        EXPECT_EQ(row.w1, c.w1) << c.kind;
        EXPECT_EQ(row.w3, c.w3) << c.kind;
        EXPECT_EQ(row.scoreLo, 1234u);
        EXPECT_EQ(row.scoreHi, c.scoreHi) << c.kind;
        EXPECT_STREQ(row.name, "Ann");
        EXPECT_EQ(row.chara.valid, 1);
        EXPECT_FALSE(row.own);
        EXPECT_EQ(row.account.id, kOther);
    }
}

TEST(RankingEntryDecode, OwnRowsAndBoundedNames)
{
    const std::string longName(60, 'Q');
    // The 60 letters are cut to the 48 bytes of the field. The last half is 0 here, so this row
    // also covers a cleared flag.
    const Blob blob = Blob().U32(0).U32(11).U32(22).Text(longName).Chara(3).U16(1).U16(2).U16(0);
    CNetworkRankingPageData store;
    ASSERT_TRUE(DecodeOwnEntry(store, 0, 6, Entry(blob, kOwn, 3, 0), kOwn));
    const CRankingRow& own = *store.OwnRow(5);
    EXPECT_TRUE(own.own);
    EXPECT_FALSE(own.flag);
    EXPECT_EQ(std::string(own.name), std::string(47, 'Q')) << "the field has no terminator: 47 characters";
    EXPECT_EQ(own.first, 1u) << "the fields after the name are where they belong";
    EXPECT_EQ(store.RowCount(5), 0) << "an own row is not a list row";
}

TEST(RankingEntryDecode, ReplayRowsAndShortBlobs)
{
    Blob blob;
    blob.U32(0);
    // The first player has a code out of range and another account, the second a valid code and
    // the viewer's account, so one blob covers both sides of each check.
    for (const auto& [account, code] : {std::pair{kOther, uint16_t(12)}, std::pair{kOwn, uint16_t(3)}})
        blob.U32(1).U32(2).U32(3).Text("P").U16(code).U16(4).Chara(1).U64(account).Byte(5);
    blob.U32(77);
    // Four leading bytes, two players of 87 bytes (12 + 48 + 4 + 14 + 8 + 1) and a tail of four
    // make 182.
    ASSERT_EQ(blob.bytes.size(), 182u);
    CNetworkRankingPageData store;
    ASSERT_TRUE(DecodeListEntry(store, 1, 9, Entry(blob, kOwn, 2, 1700000000), kOwn));
    const CReplayRow& row = *store.ReplayRow(0);
    EXPECT_EQ(row.players[0].code, 0) << "a code above 9 reads 0";
    EXPECT_EQ(row.players[1].code, 3);
    EXPECT_FALSE(row.players[0].isUser);
    EXPECT_TRUE(row.players[1].isUser);
    EXPECT_TRUE(row.players[1].rowIsUsers);
    EXPECT_EQ(row.tail, 77u);
    // The blob holds no date: the year comes from the score, and 1700000000 seconds after the
    // start of 1970 falls in November 2023.
    EXPECT_GE(row.year, 2023);

    // The own entry of a replay list keeps no row.
    EXPECT_TRUE(DecodeOwnEntry(store, 1, 9, Entry(blob, kOwn, 2, 0), kOwn));
    // The count is still the one row from the list decode above, although the own decode returned
    // true.
    EXPECT_EQ(store.RowCount(kReplayRowKind), 1);

    // A blob cut short stands as a missing row; nothing is read past the bytes received.
    Blob cut = blob;
    // One byte less than the full layout cuts only the tail. Both players are still complete, yet
    // the whole entry has to count as missing.
    cut.bytes.resize(181);
    store.columnKind = kReplayRowKind;
    // False does not mean that the store is unchanged: the missing row is appended and keeps the
    // entry's rank.
    EXPECT_FALSE(DecodeListEntry(store, 1, 9, Entry(cut, kOther, 3, 0), kOwn));
    ASSERT_EQ(store.RowCount(kReplayRowKind), 2);
    EXPECT_EQ(store.ReplayRow(1)->kind, kRankingRowMissing);
    EXPECT_EQ(store.ReplayRow(1)->rank, 3);

    store.columnKind = 0;
    EXPECT_FALSE(DecodeListEntry(store, 0, 0, Entry(Blob().U32(0), kOther, 4, 0), kOwn));
    EXPECT_EQ(store.Row(0, 0)->kind, kRankingRowMissing);
    // An unknown kind or group also gives false, here with a blob long enough for a real layout,
    // so length is not the reason.
    EXPECT_FALSE(DecodeListEntry(store, 0, 7, Entry(blob, kOther, 4, 0), kOwn)) << "no layout";
    EXPECT_FALSE(DecodeListEntry(store, 2, 0, Entry(blob, kOther, 4, 0), kOwn));
}

}  // namespace
