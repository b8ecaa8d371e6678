/*
 * Checks the online profile's byte forms against hand-placed bytes, and the rules for clearing,
 * copying and updating its records. A builder in the anonymous namespace supplies an old-format
 * cloud blob, which the first two tests read as it stands, corrupt or cut short. Later tests send
 * profiles through the peer images and the three-profile snapshot, then exercise single records.
 * Some tests work on the shared local and side profiles instead of objects of their own, so they
 * set the fields they rely on before checking them.
 */
#include "network/profile/networkprofile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Stores the low n bytes of v, highest first, into a vector that must already reach at + n. With v
// = 0x9C40 and n = 2, the shifts are 8 and 0, giving 9C 40.
void PutBE(std::vector<uint8_t>& b, size_t at, uint64_t v, int n)
{
    for (int i = 0; i < n; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * (n - 1 - i)));
}

// A version-0 cloud blob written by hand from the layout table.
std::vector<uint8_t> VersionZeroBlob()
{
    // This form is 116 bytes shorter than the current blob. The zero fill gives each field not set
    // below a value of 0, which the range checks must accept.
    std::vector<uint8_t> b(CNetworkPlayerProfile::kCloudBlobBytes - 116, 0);
    PutBE(b, 0, 0, 4);                 // format version 0
    PutBE(b, 4, 7, 4);                 // reserved word, kept on read
    PutBE(b, 8, 76561198000000001ull, 8);
    PutBE(b, 16, 11, 4);               // card value 0
    b[32] = 3;                         // shown kind 0
    std::memcpy(&b[72], "Player", 6);  // stored name
    PutBE(b, 136, 2020, 2);
    PutBE(b, 138, 5, 2);
    PutBE(b, 140, 4, 4);               // rank
    // 0xFFFFFFF6 is 2^32 - 10, the two's complement pattern of -10, so this shows that points are
    // read as signed.
    PutBE(b, 144, 0xFFFFFFF6, 4);      // points -10
    PutBE(b, 148, 2, 4);               // sub-rank, dropped by the version-0 upgrade
    b[160] = 1;                        // match flag
    PutBE(b, 168, 99, 8);              // last opponent
    PutBE(b, 180, 5, 4);               // kind totals row 0: matches
    // Kind totals take 29 x 3 x 4 = 348 bytes from 180, so the first versus row starts at 528 with
    // its rating, and its played columns follow at 532.
    PutBE(b, 528, 1500, 4);            // rating of row 0
    PutBE(b, 532, 9, 4);               // row 0 column 0 played
    // A versus row is 4 + 6 x 29 x 4 = 700 bytes; 29 of them from 528 end at 20828, where the
    // entry begins.
    PutBE(b, 20828, 3, 4);             // entry: character 3
    PutBE(b, 20832, 42, 4);            // colour slot 42
    // The valid flag is a 16-bit word here, the last two of the entry's 54 bytes.
    PutBE(b, 20828 + 52, 1, 2);        // entry valid
    PutBE(b, 20882, 42, 2);            // colour record 0: slot 42
    PutBE(b, 20884, 0x9C40, 2);        // its first value 40,000 as 16 bits
    // The 29 colour records of 14 bytes run from 20882 to 21288. Each recent-results block then
    // holds count, wins and 13 bytes of bits.
    PutBE(b, 21288, 2, 4);             // recent results 0: count 2
    PutBE(b, 21292, 1, 4);             // wins 1
    b[21296] = 0x01;                   // newest a win
    return b;
}

}  // namespace

TEST(NetworkProfile, VersionZeroBlobIsUpgradedAndWrittenBackAsVersionTwo)
{
    CNetworkPlayerProfile profile;
    const auto blob = VersionZeroBlob();
    ASSERT_TRUE(profile.Deserialize(blob.data(), blob.size()));
    const NetworkProfileStored& s = profile.stored;
    EXPECT_EQ(s.formatVersion, 2u);
    EXPECT_EQ(s.formatReserved, 7u);
    EXPECT_EQ(s.storedAccountId, 76561198000000001ull);
    EXPECT_EQ(s.storedCardValues[0], 11);
    EXPECT_EQ(s.storedShownKinds[0], 3);
    EXPECT_STREQ(s.storedName, "Player");
    EXPECT_EQ(s.periodYear, 2020);
    EXPECT_EQ(s.rank, 4);
    EXPECT_EQ(s.rankPoints, -10);
    EXPECT_EQ(s.subRank, 0);
    EXPECT_EQ(s.matchFlag, 1);
    EXPECT_EQ(s.lastOpponentId, 99u);
    EXPECT_EQ(s.kindTotals[0][0], 5u);
    EXPECT_EQ(s.versusStats[0].rating, 1500u);
    EXPECT_EQ(s.versusStats[0].played[0], 9u);
    EXPECT_EQ(profile.entry.charaIndex, 3);
    EXPECT_EQ(profile.entry.valid, 1);
    EXPECT_EQ(profile.charaRecords[0].colourSlot, 42);
    // The 16-bit value is sign-extended on reading: 40,000 - 65,536 = -25,536.
    EXPECT_EQ(profile.charaRecords[0].colourValues[0], -25536);
    // The 14 wire bytes are used up by a 16-bit slot and six 16-bit values, so valid is not stored
    // and has to be set by the read.
    EXPECT_EQ(profile.charaRecords[0].valid, 1);
    EXPECT_EQ(profile.recentResults[0].count, 2u);
    EXPECT_EQ(profile.accountId, 0u);  // the header is not read from the blob

    // The 0xAA fill exposes any byte Serialize leaves untouched, including the padding after the
    // blob, which must come out zero.
    std::vector<uint8_t> again(CNetworkPlayerProfile::kCloudBufferBytes, 0xAA);
    profile.Serialize(again.data());
    EXPECT_EQ(again[3], 2);  // version 2
    EXPECT_EQ(again[7], 0);  // reserved written 0
    for (size_t i = 8; i < blob.size(); ++i) {
        // The old sub-rank of 2 sits wholly in the last byte of its big-endian word; the other
        // three are zero on both sides and still compared.
        if (i == 148 + 3) continue;  // the sub-rank upgraded to 0
        ASSERT_EQ(again[i], blob[i]) << "offset " << i;
    }
    for (size_t i = CNetworkPlayerProfile::kCloudBlobBytes; i < again.size(); ++i) ASSERT_EQ(again[i], 0) << i;

    // A second pass starts from version 2, where nothing is left to upgrade, so the whole buffer
    // must come back identical, padding included.
    CNetworkPlayerProfile round;
    ASSERT_TRUE(round.Deserialize(again.data(), again.size()));
    std::vector<uint8_t> third(CNetworkPlayerProfile::kCloudBufferBytes);
    round.Serialize(third.data());
    EXPECT_EQ(third, again);
}

TEST(NetworkProfile, HostileBlobsAndImagesAreRefusedOrBounded)
{
    CNetworkPlayerProfile profile;
    // A marker value: a refused blob must leave it at 5, which shows that values are checked
    // before the profile is changed.
    profile.stored.rank = 5;
    auto blob = VersionZeroBlob();
    PutBE(blob, 140, 200, 4);  // rank 200
    EXPECT_FALSE(profile.Deserialize(blob.data(), blob.size()));
    EXPECT_EQ(profile.stored.rank, 5);  // unchanged
    blob = VersionZeroBlob();
    PutBE(blob, 20828, 40, 4);  // character 40
    EXPECT_FALSE(profile.Deserialize(blob.data(), blob.size()));
    blob = VersionZeroBlob();
    // At most 100 results are kept, so a count of 500 cannot be genuine and the whole blob is
    // refused.
    PutBE(blob, 21288, 500, 4);  // 500 recent results
    EXPECT_FALSE(profile.Deserialize(blob.data(), blob.size()));

    // A truncated blob reads as zero-filled; an unterminated name is cut inside its field.
    blob = VersionZeroBlob();
    std::memset(&blob[72], 'x', 64);
    // Only the size is cut, to 200: the kind total at 180-183 is still read, while the rating at
    // 528 is not. The 64 x's fill the name field with no terminator, so 63 characters remain.
    ASSERT_TRUE(profile.Deserialize(blob.data(), 200));
    EXPECT_EQ(std::strlen(profile.stored.storedName), 63u);
    EXPECT_EQ(profile.stored.kindTotals[0][0], 5u);        // within the 200 bytes
    EXPECT_EQ(profile.stored.versusStats[0].rating, 0u);  // past them: zero

    // A header image cut short changes nothing.
    CNetworkPlayerProfile side;
    // One byte short, and filled with 'A' so that a read storing fields as it went would leave a
    // visible name.
    std::vector<uint8_t> image(CNetworkPlayerProfile::kHeaderImageBytes - 1, 0x41);
    bytes::ByteReader reader(image.data(), image.size());
    EXPECT_EQ(side.ReadHeaderImage(reader), 0u);
    EXPECT_EQ(side.name[0], 0);
}

TEST(NetworkProfile, ExchangeImagesAndSnapshot)
{
    CNetworkPlayerProfile local;
    local.disconnectCount = 1;
    local.matchCount = 20;
    local.accountId = 77;
    std::strcpy(local.name, "Ann");
    local.cardValues[3] = -4;
    local.headerTag = 5;
    local.charaBytes[28] = 9;
    local.stored.rank = 3;
    local.stored.versusStats[27].monthWon[27] = 12;
    local.entry.charaIndex = 5;
    local.entry.valid = 1;

    std::vector<uint8_t> header(CNetworkPlayerProfile::kHeaderImageBytes);
    bytes::SpanWriter hw(header);
    EXPECT_EQ(local.WriteHeaderImage(hw, false), 177u);
    // Hand-checked bytes: counters, the account id, the name at 24, card value 3 at 100.
    EXPECT_EQ(header[7], 1);
    EXPECT_EQ(header[15], 20);
    EXPECT_EQ(header[23], 77);
    EXPECT_EQ(header[24], 'A');
    // Card value 3 occupies bytes 100-103; -4 is 0xFFFFFFFC, so its last byte is 0xFC.
    EXPECT_EQ(header[103], 0xFC);
    EXPECT_EQ(header[144 + 28], 9);
    // The header tag fills the last four bytes, 173-176, straight after the 29 character bytes
    // that start at 144.
    EXPECT_EQ(header[176], 5);
    std::vector<uint8_t> stats(CNetworkPlayerProfile::kStatsImageBytes);
    bytes::SpanWriter sw(stats);
    EXPECT_EQ(local.WriteStatsImage(sw), 20874u);

    CNetworkPlayerProfile side;
    bytes::ByteReader hr(header.data(), header.size());
    bytes::ByteReader sr(stats.data(), stats.size());
    EXPECT_EQ(side.ReadHeaderImage(hr), 177u);
    EXPECT_EQ(side.ReadStatsImage(sr), 20874u);
    EXPECT_STREQ(side.name, "Ann");
    EXPECT_EQ(side.stored.rank, 3);
    EXPECT_EQ(side.stored.versusStats[27].monthWon[27], 12u);
    EXPECT_EQ(side.entry.charaIndex, 5);

    std::vector<uint8_t> hidden(177);
    bytes::SpanWriter hidew(hidden);
    local.WriteHeaderImage(hidew, true);
    EXPECT_EQ(hidden[24], 0);

    GetLocalProfile().CopyFrom(local);
    CopyLocalToSide(0);
    std::vector<uint8_t> snapshot(3 * CNetworkPlayerProfile::kSnapshotBytes);
    EXPECT_EQ(WriteProfilesSnapshot(snapshot.data(), snapshot.size()), 64269u);
    // Both profiles are spoiled before reading back, so the values checked below can only have
    // come from the snapshot.
    ClearSideProfile(0);
    GetLocalProfile().stored.rank = 0;
    EXPECT_EQ(ReadProfilesSnapshot(snapshot.data(), snapshot.size()), 64269u);
    EXPECT_EQ(GetLocalProfile().stored.rank, 3);
    EXPECT_EQ(GetSideProfile(0).matchCount, 20);
    EXPECT_EQ(ReadProfilesSnapshot(snapshot.data(), 100), 0u);

    // A block too short for the three profiles: the write is refused and nothing lands past it.
    for (size_t size : {size_t(0), size_t(100), CNetworkPlayerProfile::kSnapshotBytes + 7, snapshot.size() - 1}) {
        // Sixteen guard bytes follow the size passed to the writer. The sizes include one that
        // ends inside the second profile and one a single byte short of all three.
        std::vector<uint8_t> block(size + 16, 0xEE);
        EXPECT_EQ(WriteProfilesSnapshot(block.data(), size), 0u) << size;
        EXPECT_TRUE(std::all_of(block.begin() + std::ptrdiff_t(size), block.end(), [](uint8_t v) { return v == 0xEE; }))
            << size;
    }
}

TEST(NetworkProfile, ClearCopyAndLoadWithoutABlob)
{
    CNetworkPlayerProfile p;
    EXPECT_EQ(p.stored.formatVersion, 0u);
    EXPECT_EQ(p.bandwidthGrade, -1);
    EXPECT_EQ(p.entry.charaIndex, -1);
    EXPECT_EQ(p.entry.bgmIndex, -1);
    EXPECT_EQ(p.entry.entryColourValues[5], -1);
    EXPECT_EQ(p.entry.stageIndex, 0);
    EXPECT_EQ(p.entry.bgmFollowsStage, 1);
    EXPECT_EQ(p.GetCharaRecord(29), nullptr);
    EXPECT_EQ(p.GetRecentResults(-1), nullptr);

    CNetworkPlayerProfile source;
    source.bandwidthGrade = 4;
    source.entry.availMask1 = 0xFF;
    source.entry.charaIndex = 2;
    source.matchCount = 3;
    p.bandwidthGrade = 1;
    p.entry.availMask1 = 0x10;
    p.entry.dirty = 1;
    // The target keeps its own bandwidth grade, availability mask and dirty flag, while the
    // character and match count come from the source.
    p.CopyFrom(source);
    EXPECT_EQ(p.bandwidthGrade, 1);
    EXPECT_EQ(p.entry.availMask1, 0x10u);
    EXPECT_EQ(p.entry.dirty, 1);
    EXPECT_EQ(p.entry.charaIndex, 2);
    EXPECT_EQ(p.matchCount, 3);

    CNetworkPlayerProfile& local = GetLocalProfile();
    // The local profile is shared with other tests in the process, so leftovers are cleared first.
    local.Clear();
    local.matchCount = 8;
    std::strcpy(local.name, "Keep");
    local.charaRecords[1].colourSlot = 4;
    local.stored.rank = 6;
    // With no blob the load still succeeds: the stored section is reset, but the header fields and
    // colour records survive. The time passed, 123, is not kept; cloudTime ends at 0.
    ASSERT_TRUE(LoadLocalProfile(nullptr, 0, 123));
    EXPECT_EQ(local.matchCount, 8);
    EXPECT_STREQ(local.name, "Keep");
    EXPECT_EQ(local.charaRecords[1].colourSlot, 4);
    EXPECT_EQ(local.stored.rank, 0);
    EXPECT_EQ(local.cloudTime, 0);
}

TEST(NetworkProfile, RecordsOnTheirOwn)
{
    CNetworkRecentResults recent;
    for (int i = 0; i < 101; ++i) recent.Push(i == 0);  // the first (oldest) a win, then losses
    EXPECT_EQ(recent.count, 100u);
    EXPECT_EQ(recent.wins, 0u);  // the win fell off with the 101st result
    // This push drops the oldest loss, so count stays at its limit and wins rises to 1. The newest
    // result is bit 0 of the first byte.
    recent.Push(true);
    EXPECT_EQ(recent.wins, 1u);
    EXPECT_EQ(recent.bits[0] & 1, 1);

    CNetworkCharaRecord chara;
    // 40,000 does not fit a signed 16-bit value, so it returns as -25,536 and the two records
    // differ; -1 would survive the trip.
    const int32_t values[6] = {40000, -1, 2, 3, 4, 5};
    chara.Set(44, values);
    std::vector<uint8_t> wire(CNetworkCharaRecord::kWireBytes);
    bytes::SpanWriter w(wire);
    chara.Write(w);
    EXPECT_EQ(wire, (std::vector<uint8_t>{0, 44, 0x9C, 0x40, 0xFF, 0xFF, 0, 2, 0, 3, 0, 4, 0, 5}));
    CNetworkCharaRecord back;
    bytes::ByteReader r(wire.data(), wire.size());
    back.Read(r);
    EXPECT_EQ(back.colourValues[0], -25536);
    EXPECT_FALSE(back.Equals(chara));

    CNetworkEntryRecord entry;
    entry.Reset();
    entry.bgmIndex = 3;
    entry.bgmFlag = 1;
    // The record still follows the stage after Reset, so choosing a stage discards music 3 and
    // puts back -1.
    entry.SetStage(2);
    EXPECT_EQ(entry.bgmIndex, -1);
    entry.availMask2 = 0x1234;
    std::vector<uint8_t> extended(CNetworkEntryRecord::kExtendedBytes);
    bytes::SpanWriter ew(extended);
    entry.Write(ew, true);
    EXPECT_EQ(ew.position(), 80u);
    CNetworkEntryRecord read;
    read.availMask2 = 1;
    // Handing over only the first 54 of the 80 bytes works because the extended form begins with
    // the short one.
    bytes::ByteReader er(extended.data(), 54);
    read.Read(er, false);
    EXPECT_EQ(read.availMask2, 1u);  // a short read leaves the extended part
    EXPECT_EQ(read.stageIndex, 2);
}
