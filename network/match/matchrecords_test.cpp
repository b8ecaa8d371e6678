/*
 * Pins the byte layouts and the limits of the records two players exchange: room settings, match
 * requests, member cards and the small match-flow records. The round-trip tests fill a record,
 * write it to a buffer, check chosen bytes and read it back into a fresh one; the refusal tests
 * damage such a buffer and check that the old values stay. The local profile, the local member
 * record and the side slots are shared by the whole process, so a test clears those it uses first.
 * LocalUser supplies the signed-in account and must exist before code that asks for the local
 * account id or the server time.
 */
#include "network/match/matchrecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <array>
#include <vector>

#include "host/storefront_client.h"
#include "host/storefront_hub.h"
#include "platform/storefront/onlinecontext.h"

// Bits 2 and 4 of the flag word select the rule block and the name block. With neither set nothing
// is written and the length is 0.
TEST(RoomSettings, DeltaBlocksTravelAndReadBack)
{
    CPlayerMatchRoomSettings settings;
    settings.SetRoomName("Room of Ann");
    CNpAccountId owner = SetAccountIdRecord(76561198000000002ull, 0);
    settings.SetOwner(owner, "Ann");
    settings.memberColours[2].Set(44, std::array<int32_t, 6>{40000, 1, 2, 3, 4, 5}.data());
    settings.roomSerial = 0x0102030405060708ull;
    std::vector<uint8_t> body(1024);
    EXPECT_EQ(settings.WriteDelta(0, body.data(), body.size()), 0u);
    const size_t length = settings.WriteDelta(6, body.data(), body.size());
    // Two flag bytes, a two-byte length and 264 characters end at byte 268. A second two-byte
    // length and 44 characters then give 268 + 2 + 44 = 314.
    EXPECT_EQ(length, 314u);
    EXPECT_EQ(body[2] << 8 | body[3], 264);
    EXPECT_EQ(body[268] << 8 | body[269], 44);

    CPlayerMatchRoomSettings read;
    ASSERT_TRUE(read.ReadDelta(body.data(), length));
    EXPECT_STREQ(read.name, "Room of Ann");
    EXPECT_EQ(read.rules[3], -1);  // 0xFFFF back to -1
    EXPECT_EQ(read.rules[4], -1);
    EXPECT_EQ(read.dataVersion, 255);  // travels as its low byte
    EXPECT_EQ(read.wordA, 255);
    EXPECT_EQ(read.owner.valid, 1);
    EXPECT_EQ(read.owner.id, owner.id);
    EXPECT_EQ(read.ownerIdCopy, owner.id);
    EXPECT_EQ(read.memberColours[2].colourSlot, 44);
    // A colour value travels as 16 bits and comes back signed: 40000 - 65536 = -25536.
    EXPECT_EQ(read.memberColours[2].colourValues[0], -25536);
    EXPECT_EQ(read.roomSerial, settings.roomSerial);
    EXPECT_EQ(read.rules[8], 4);
}

TEST(RoomSettings, HostileBlocksAreRefused)
{
    CPlayerMatchRoomSettings settings;
    settings.SetRoomName("kept");
    // Builds one block by hand: a big-endian flag word, a big-endian length and the text, padded
    // with a zero byte to an even length. The length counts the text without the padding.
    auto block = [](uint16_t flags, const std::string& text) {
        std::vector<uint8_t> body = {uint8_t(flags >> 8), uint8_t(flags), uint8_t(text.size() >> 8), uint8_t(text.size())};
        body.insert(body.end(), text.begin(), text.end());
        if (text.size() % 2) body.push_back(0);
        return body;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> body;
    };
    const std::vector<Case> cases = {
        {"3,000-character rule block", block(2, std::string(3000, 'A'))},
        {"rule block not Base64", block(2, std::string(264, '*'))},
        {"name block over 44 characters", block(4, std::string(48, 'A'))},
        {"name block cut short", [&] {
             // The header still announces 44 characters, but after its four bytes only 16 are
             // left, so the reader must compare the length with what is really there.
             auto b = block(4, std::string(44, 'A'));
             b.resize(20);
             return b;
         }()},
        {"flag word only half there", {0}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(settings.ReadDelta(c.body.data(), c.body.size())) << c.name;
        // A refused block must leave the record as it was, so the name set at the start has to
        // survive all the cases.
        EXPECT_STREQ(settings.name, "kept") << c.name;
    }
    // A name block of 33 bytes that fills its field is cut inside it.
    const auto full = block(4, "QUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFB");
    ASSERT_TRUE(settings.ReadDelta(full.data(), full.size()));
    // 44 Base64 characters carry 33 bytes. The field keeps 32 of them and leaves room for the
    // terminator.
    EXPECT_EQ(std::strlen(settings.name), 32u);
}

namespace {

// The binding is built from the context, so it is declared after it: members are built in this
// order and destroyed in reverse, and the binding goes before the context does. The client is
// filled in afterwards, in the constructor body.
struct LocalUser {
    LocalUser() : binding(context) { context.client = hub.Connect("me"); }
    host::store::Hub hub;
    OnlineContext context;
    OnlineContextBinding binding;
};

// Builds a peer's request byte by byte, without the writer under test, so that a mistake shared by
// writer and reader would show. The last two 16-bit arguments fill only the low byte of their
// words, so pass values below 256.
std::vector<uint8_t> Request(uint8_t marked, uint8_t avoids, uint16_t region, uint16_t sameRegion, uint16_t excludeMode,
                             uint64_t sender, uint64_t excluded)
{
    std::vector<uint8_t> r(kMatchRequestBytes, 0);
    r[0] = marked;
    r[1] = avoids;
    r[2] = uint8_t(region >> 8);
    r[3] = uint8_t(region);
    r[5] = uint8_t(sameRegion);
    r[9] = uint8_t(excludeMode);
    // Big-endian: i = 0 shifts by 56 and stores the top byte, i = 7 shifts by 0 and stores the
    // lowest.
    for (int i = 0; i < 8; ++i) r[10 + i] = uint8_t(sender >> (56 - 8 * i));
    for (int i = 0; i < 8; ++i) r[18 + i] = uint8_t(excluded >> (56 - 8 * i));
    std::memcpy(&r[28], "Bob", 3);
    return r;
}

}  // namespace

// The first half checks what the local player writes, the second what it accepts from others. The
// refusals change one condition at a time from a request that passes, and the local settings are
// put back in between, so the order of the lines matters.
TEST(MatchRequest, WrittenAndAcceptedInTheRuleOrder)
{
    LocalUser user;
    const uint64_t self = user.context.client->GetSteamID();
    CNetworkPlayerProfile& profile = GetLocalProfile();
    profile.Clear();
    profile.regionCode = 0x4A50;
    CMatchMemberRecord& local = GetLocalMemberRecord();
    local.Reset();
    std::strcpy(local.name, "Me");
    local.optionWord = 3;

    std::vector<uint8_t> mine(kMatchRequestBytes);
    bytes::SpanWriter w(mine);
    WriteMatchRequest(w);
    ASSERT_EQ(w.position(), 92u);
    EXPECT_EQ(mine[2], 0x4A);
    EXPECT_EQ(mine[7], 3);
    // The sender's id fills bytes 10 to 17 in big-endian order, so byte 17 is its lowest byte.
    EXPECT_EQ(mine[17], uint8_t(self));
    EXPECT_EQ(mine[28], 'M');

    const uint64_t other = 76561198000000099ull;
    EXPECT_TRUE(AcceptMatchRequest(Request(0, 0, 0x4A50, 0, 0, other, 0).data(), 92));
    EXPECT_FALSE(AcceptMatchRequest(Request(0, 0, 0x4A50, 0, 0, self, 0).data(), 92));  // from oneself
    EXPECT_FALSE(AcceptMatchRequest(Request(0, 0, 0x4A50, 0, 0, other, 0).data(), 91));  // short
    EXPECT_FALSE(AcceptMatchRequest(Request(0, 0, 0x5553, 1, 0, other, 0).data(), 92));  // region
    // The same foreign region as in the line before passes here: a difference in region counts
    // only when the request asks for the same region.
    EXPECT_TRUE(AcceptMatchRequest(Request(0, 0, 0x5553, 0, 0, other, 0).data(), 92));
    EXPECT_FALSE(AcceptMatchRequest(Request(0, 0, 0x4A50, 0, 1, other, self).data(), 92));  // excludes me
    // The exclusion needs both the mode and the account. Setting the mode back to 0 below is
    // enough to let this sender through again.
    local.excludeMode = 1;
    local.SetExcludedAccount(SetAccountIdRecord(other, 0));
    EXPECT_FALSE(AcceptMatchRequest(Request(0, 0, 0x4A50, 0, 0, other, 0).data(), 92));  // I exclude him
    local.excludeMode = 0;
    SetAvoidingFlaggedPlayers(true);
    EXPECT_FALSE(AcceptMatchRequest(Request(1, 0, 0x4A50, 0, 0, other, 0).data(), 92));  // he is marked
    SetAvoidingFlaggedPlayers(false);
    EXPECT_TRUE(AcceptMatchRequest(Request(1, 0, 0x4A50, 0, 0, other, 0).data(), 92));
    // With 30 disconnects against 40 matches the local player counts as marked, and the request's
    // second byte says that its sender avoids such players.
    profile.disconnectCount = 30;
    profile.matchCount = 40;
    EXPECT_FALSE(AcceptMatchRequest(Request(0, 1, 0x4A50, 0, 0, other, 0).data(), 92));  // I am marked
}

// Writes the local member record as a card, reads it into another record, then damages copies of
// the card. A refused card must not change the record that was read before.
TEST(MatchMemberRecord, CardOf126BytesRoundTripsAndHostileCardsAreRefused)
{
    LocalUser user;
    CMatchMemberRecord& local = GetLocalMemberRecord();
    local.Reset();
    CNetworkCharaRecord colour;
    // The last colour value is negative to show that the sign survives the trip.
    colour.Set(42, std::array<int32_t, 6>{1, 2, 3, 4, 5, -6}.data());
    SetLocalMemberRecord(1500, 3, 2, "Me", 7, colour, 4);
    local.marked = 1;
    local.regionCode = 0x4A50;
    local.SetExcludedAccount(SetAccountIdRecord(55, 0));
    std::vector<uint8_t> card(CMatchMemberRecord::kWireBytes);
    bytes::SpanWriter w(card);
    EXPECT_EQ(WriteRankMatchSessionData(w), 126u);

    CMatchMemberRecord read;
    ASSERT_TRUE(read.Read(card.data(), card.size()));
    EXPECT_EQ(read.rating, 1500u);
    EXPECT_EQ(read.rank, 3);
    EXPECT_EQ(read.subRank, 2);
    EXPECT_EQ(read.marked, 1);
    EXPECT_EQ(read.subMode, -1);
    EXPECT_STREQ(read.excludedAccount.text, "55");
    EXPECT_EQ(read.colour.colourValues[5], -6);
    EXPECT_EQ(read.accountId, user.context.client->GetSteamID());
    EXPECT_STREQ(read.name, "Me");

    // One byte short of the full 126 is refused.
    EXPECT_FALSE(read.Read(card.data(), 125));
    auto hostile = card;
    hostile[5] = 200;  // rank 200
    EXPECT_FALSE(read.Read(hostile.data(), hostile.size()));
    // The rank is still 3 from the good card, so the refusal came before anything was stored.
    EXPECT_EQ(read.rank, 3);
    hostile = card;
    std::memset(&hostile[32], 'x', 64);  // unterminated name
    ASSERT_TRUE(read.Read(hostile.data(), hostile.size()));
    // The name field is 64 bytes. A name that fills it is not refused but cut to 63 characters and
    // a terminator.
    EXPECT_EQ(std::strlen(read.name), 63u);
}

#include "network/match/matchflowrecords.h"

// Checks the small records one after the other. The side slots accept sides 0 and 1; a write to
// another side is dropped and a read from it gives 0.
TEST(MatchFlowRecords, SidesTimeStampsAndEntries)
{
    CMatchSideSlots& slots = GetMatchSideSlots();
    slots.Reset();
    slots.SetAccountId(1, 42);
    slots.SetAccountId(2, 43);  // no such side
    EXPECT_EQ(slots.GetAccountId(1), 42u);
    EXPECT_EQ(slots.GetAccountId(2), 0u);
    slots.SetName(0, std::string(60, 'n').c_str());
    // 60 characters are cut to 47, which leaves one byte of the field for the terminator.
    EXPECT_EQ(std::strlen(slots.name[0]), 47u);

    LocalUser user;
    CTimeStampRecord stamp;
    stamp.SetFromSeconds(1577836740);
    EXPECT_EQ(stamp.valid, 1);
    EXPECT_TRUE(stamp.tick.local);
    CTimeStampRecord now;
    now.SetNow();
    // A stamp set from given seconds is marked valid, while one set to the current time is not,
    // although its seconds are filled from the server time.
    EXPECT_EQ(now.valid, 0);
    EXPECT_EQ(now.seconds, int64_t(user.context.client->GetServerRealTime()));

    CListPlayerEntry entry;
    // A value other than 0 is put in first, so that the check proves Set clears the field. The
    // wait pair below is tested the same way.
    entry.zeroOnSet = 9;
    entry.Set(3, CNetworkCharaRecord(), 4, "Ann", 1, 2, 1);
    EXPECT_EQ(entry.zeroOnSet, 0);
    EXPECT_STREQ(entry.name, "Ann");
    CWaitPair pair;
    pair.cleared = 5;
    pair.Set(1, 2);
    EXPECT_EQ(pair.cleared, 0);
    EXPECT_EQ(pair.b, 2);
}
