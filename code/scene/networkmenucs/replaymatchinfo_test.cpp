/*
 * Checks the replay record's two byte forms by encoding a filled-in record, looking at chosen
 * bytes and reading it back. SampleMatch gives the record, SampleBlob encodes it and
 * ExpectSamePlayers compares the players after the round trip. The later tests change the record
 * or patch the encoded bytes, then look at the decoder's status and at what it leaves in its
 * result; the last one tries the encoder's limits.
 */
#include "code/scene/networkmenucs/replaymatchinfo.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/bytestream.h"

namespace {

constexpr uint64_t kLocalAccount = 0x0110000100000001ull;
// Differs from kLocalAccount in the low half only, so a side match that compared just the high 32
// bits would mark both sides.
constexpr uint64_t kOtherAccount = 0x0110000100000002ull;

// The two sides differ in account, cardWord0, character and name, so a mix-up of the sides shows
// in the comparisons.
CReplayMatchInfo SampleMatch()
{
    CReplayMatchInfo m;
    m.kind = 101;
    m.sideMarkers = {1, 2};
    m.uploaderAccountId = kLocalAccount;
    m.uploaderNameFlag = 0x0A0B;
    m.date = {2026, 12, 2, 15, 4, 5, 6, 789};
    m.dataLength = 3;
    m.valueA = 0xFFFFFFFFu;
    m.highlightedSide = 1;
    m.valueC = 9;
    for (size_t side = 0; side < 2; ++side) {
        CReplayPlayerInfo& p = m.players[side];
        p.accountId = side == 0 ? kLocalAccount : kOtherAccount;
        p.cardWord0 = 42 + uint32_t(side);
        p.cardValue4 = 3;
        p.cardValue5 = 0xFFFE;
        p.chara = 5 + uint32_t(side);
        p.cardKey = {1, 2, 3, 4};
        p.cardPartFlags = {7, 8, 9};
        p.spare = 0x5A;
        for (size_t i = 0; i < 9; ++i) p.cardPartIds[i] = uint32_t(100 + i);
        p.SetName(side == 0 ? "Ilse" : "Brann");
        p.cardWord1 = 0xFFFFFFFBu;
        p.carried112 = 6;
        p.avatarKind = 43;
        // No two bytes are alike, so a wrong byte order or swapped halves cannot go unseen.
        p.avatarValue = 0x1122334455667788ull;
        p.avatarValues = {11, 12, 13, 14};
        p.carried144 = {15, 16};
        p.cardFlag = 1;
    }
    return m;
}

// Differs from the match date in SampleMatch, so a decoder that gave back this time instead would
// be noticed.
const ReplayRecordTime kRegistered = {2026, 12, 3, 16, 1, 2, 3, 4};

// Encodes into a buffer with room to spare and cuts it to the length returned. An input the
// encoder refuses would leave an empty vector, as the returned length is then 0.
std::vector<uint8_t> SampleBlob(const CReplayMatchInfo& m, const std::vector<uint8_t>& input)
{
    std::vector<uint8_t> blob(31368);
    blob.resize(EncodeReplayBlob(m, input, kRegistered, blob));
    return blob;
}

void ExpectSamePlayers(const CReplayMatchInfo& a, const CReplayMatchInfo& b)
{
    for (size_t side = 0; side < 2; ++side) {
        const CReplayPlayerInfo& x = a.players[side];
        const CReplayPlayerInfo& y = b.players[side];
        EXPECT_EQ(x.accountId, y.accountId);
        EXPECT_EQ(x.cardWord0, y.cardWord0);
        EXPECT_EQ(x.cardValue4, y.cardValue4);
        EXPECT_EQ(x.cardValue5, y.cardValue5);
        EXPECT_EQ(x.chara, y.chara);
        EXPECT_EQ(x.cardKey, y.cardKey);
        EXPECT_EQ(x.cardPartFlags, y.cardPartFlags);
        EXPECT_EQ(x.spare, y.spare);
        EXPECT_EQ(x.cardPartIds, y.cardPartIds);
        // Compares the whole 32-byte fields, so the zeros behind the text count too.
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.cardWord1, y.cardWord1);
        EXPECT_EQ(x.carried112, y.carried112);
        EXPECT_EQ(x.avatarKind, y.avatarKind);
        EXPECT_EQ(x.avatarValue, y.avatarValue);
        EXPECT_EQ(x.avatarValues, y.avatarValues);
        EXPECT_EQ(x.carried144, y.carried144);
        EXPECT_EQ(x.cardFlag, y.cardFlag);
    }
}

TEST(ReplayMatchRecord, AThreeByteReplayTravelsAsA641ByteBlobAndDecodesBack)
{
    const CReplayMatchInfo m = SampleMatch();
    const std::vector<uint8_t> input = {0xDE, 0xAD, 0xBE};
    const std::vector<uint8_t> blob = SampleBlob(m, input);
    // 622 header bytes, 3 of input and 8 time words of 2 bytes.
    ASSERT_EQ(blob.size(), 641u);
    using namespace bytes;
    // Offsets here are 2 lower than in the image, which has padding after the date: the length is
    // at 290 against 292, the highlighted side at 302 against 304.
    EXPECT_EQ(LoadU32BE(&blob[290]), 3u);
    EXPECT_EQ(LoadU32BE(&blob[302]), 1u);
    EXPECT_EQ(LoadU32BE(&blob[310]), uint32_t(kLocalAccount >> 32)) << "side 1's entry starts at 310";
    // Side 2's entry starts at 310 + 156 = 466, and the character lies 16 bytes into it.
    EXPECT_EQ(LoadU32BE(&blob[466 + 16]), 6u) << "side 2's character id";
    EXPECT_EQ(blob[622], 0xDE);
    EXPECT_EQ(LoadU16BE(&blob[625]), 2026) << "the registration time follows the input";
    // The last of the eight time words: 625 + 7 * 2 = 639, which ends the blob at 641.
    EXPECT_EQ(LoadU16BE(&blob[639]), 4);

    DecodedReplayBlob decoded;
    ASSERT_EQ(DecodeReplayBlob(blob, kLocalAccount, true, true, decoded), ReplayBlobStatus::Ok);
    const CReplayMatchInfo& d = decoded.info;
    EXPECT_EQ(d.version, 5u);
    EXPECT_EQ(d.kind, 101);
    EXPECT_EQ(d.notOwn, 0);
    EXPECT_EQ(d.uploaderAccountId, kLocalAccount);
    EXPECT_EQ(d.uploaderNameFlag, 0x0A0B);
    EXPECT_EQ(d.date, m.date) << "the match time, not the registration time";
    EXPECT_EQ(d.dataLength, 3u);
    EXPECT_EQ(d.valueA, 0xFFFFFFFFu);
    EXPECT_EQ(d.highlightedSide, 1u);
    EXPECT_EQ(d.valueC, 9u);
    ExpectSamePlayers(d, m);
    EXPECT_EQ(std::vector<uint8_t>(decoded.inputData.begin(), decoded.inputData.end()), input);
    EXPECT_EQ(decoded.inputData.data(), blob.data() + 622) << "the input is used in place";

    // The in-memory image keeps its fixed offsets and reads back whole.
    const auto image = WriteReplayMatchImage(d);
    // The image is made from the decoded record, so these bytes have been through both forms.
    EXPECT_EQ(LoadU32LE(&image[292]), 3u);
    EXPECT_EQ(LoadU32LE(&image[472 + 16]), 6u);
    // The low half of avatarValue comes first in the little-endian image.
    EXPECT_EQ(LoadU32LE(&image[312 + 120]), 0x55667788u);
    EXPECT_EQ(LoadU32LE(&image[312 + 156]), 0u) << "the entry's padding";
    ExpectSamePlayers(ReadReplayMatchImage(image), m);
}

TEST(ReplayMatchRecord, ANameUsingAll32BytesIsReadToTheFieldsEnd)
{
    CReplayMatchInfo m = SampleMatch();
    // Filled directly, because SetName would stop at 31 characters and leave a terminator.
    m.players[1].name.fill('x');
    DecodedReplayBlob decoded;
    // The blob is a temporary that ends with this statement, so only decoded.info may be used
    // afterwards; decoded.inputData pointed into it.
    ASSERT_EQ(DecodeReplayBlob(SampleBlob(m, {1}), kLocalAccount, true, true, decoded), ReplayBlobStatus::Ok);
    EXPECT_EQ(decoded.info.players[1].Name(), std::string(32, 'x'));
    EXPECT_EQ(decoded.info.players[0].Name(), "Ilse");
}

// A spectator's upload marks both sides 2; whoever views it sees their own side marked.
TEST(ReplayMatchRecord, SideMarkersAndTheNotOwnFlagAreTheViewersAfterDecoding)
{
    CReplayMatchInfo m = SampleMatch();
    m.sideMarkers = {2, 2};
    const std::vector<uint8_t> blob = SampleBlob(m, {1, 2});
    // Shows that the blob itself carries 2 and 2, so a 1 found below has come from the decoder.
    ASSERT_EQ(bytes::LoadU16BE(&blob[262]), 0x0202);
    struct Case {
        uint64_t viewer;
        bool own;
        std::array<uint8_t, 2> markers;
        uint8_t notOwn;
    };
    // The viewers are side 1's account, side 2's account and one that took no part, for whom both
    // markers stay 2.
    for (const Case& c : {Case{kLocalAccount, true, {1, 2}, 0}, Case{kOtherAccount, false, {2, 1}, 1},
                          Case{0x99, false, {2, 2}, 1}}) {
        DecodedReplayBlob decoded;
        ASSERT_EQ(DecodeReplayBlob(blob, c.viewer, c.own, true, decoded), ReplayBlobStatus::Ok);
        EXPECT_EQ(decoded.info.sideMarkers, c.markers) << c.viewer;
        EXPECT_EQ(decoded.info.notOwn, c.notOwn) << c.viewer;
    }
}

TEST(ReplayMatchRecord, AnOlderVersionIsRefusedOnlyWithTheCheck)
{
    CReplayMatchInfo m = SampleMatch();
    std::vector<uint8_t> blob = SampleBlob(m, {1, 2, 3});
    // The version is the first field, so writing at offset 0 turns 5 into 4 and leaves the lengths
    // valid; only the version can cause the refusal.
    bytes::StoreU32BE(blob.data(), 4);
    DecodedReplayBlob decoded;
    EXPECT_EQ(DecodeReplayBlob(blob, kLocalAccount, true, true, decoded), ReplayBlobStatus::WrongVersion);
    ASSERT_EQ(DecodeReplayBlob(blob, kLocalAccount, true, false, decoded), ReplayBlobStatus::Ok);
    EXPECT_EQ(decoded.info.version, 4u);
    EXPECT_EQ(decoded.inputData.size(), 3u);
}

// Blobs are other players' uploads: a short one or one declaring more input than it carries (or
// than a replay may hold) is refused without reading past what was received.
TEST(ReplayMatchRecord, BlobsThatDoNotHoldWhatTheyDeclareAreRefused)
{
    const CReplayMatchInfo m = SampleMatch();
    // 622 + 100 + 16 = 738 bytes, which the cases below cut shorter.
    const std::vector<uint8_t> full = SampleBlob(m, std::vector<uint8_t>(100, 7));
    struct Case {
        size_t received;
        uint32_t declared;
        ReplayBlobStatus status;
    };
    // 621 is one byte short of a header. With 722 bytes, 100 follow the header: 5000 is within the
    // 30720 limit but more than arrived, and 40000 breaks both rules. The two Ok cases end without
    // a registration time, which the decoder does not ask for.
    for (const Case& c : {Case{621, 0, ReplayBlobStatus::TooShort}, Case{0, 0, ReplayBlobStatus::TooShort},
                          Case{622 + 100, 5000, ReplayBlobStatus::BadLength},
                          Case{622 + 100, 40000, ReplayBlobStatus::BadLength},
                          Case{622 + 100, 100, ReplayBlobStatus::Ok}, Case{622, 0, ReplayBlobStatus::Ok}}) {
        // The received bytes alone, in a buffer of their own, so a read past them is caught.
        std::vector<uint8_t> blob(full.begin(), full.begin() + std::ptrdiff_t(c.received));
        // The length field takes bytes 290 to 293, so it is patched only where the cut has left
        // them; the empty blob has none.
        if (blob.size() >= 294) bytes::StoreU32BE(&blob[290], c.declared);
        DecodedReplayBlob decoded;
        // A kind the sample does not use (it has 101), so an untouched result can be told from a
        // decoded one.
        decoded.info.kind = 77;
        EXPECT_EQ(DecodeReplayBlob(blob, kLocalAccount, true, true, decoded), c.status) << c.received;
        if (c.status != ReplayBlobStatus::Ok) {
            EXPECT_EQ(decoded.info.kind, 77) << "a refused blob changes nothing";
        } else {
            EXPECT_EQ(decoded.inputData.size(), c.declared);
        }
    }
}

TEST(ReplayMatchRecord, TheEncoderRefusesTooMuchInputOrTooSmallABuffer)
{
    const CReplayMatchInfo m = SampleMatch();
    std::vector<uint8_t> out(40000, 0xEE);
    // One byte past the limit is refused although the 40000-byte buffer could hold the blob;
    // exactly 30720 passes and gives 31358.
    EXPECT_EQ(EncodeReplayBlob(m, std::vector<uint8_t>(30721), kRegistered, out), 0u);
    EXPECT_EQ(EncodeReplayBlob(m, std::vector<uint8_t>(30720), kRegistered, out), 30720u + 638u);
    // One byte less than the 641 that three input bytes need. A started header would have put the
    // version's high byte, 0, over the first 0xEE.
    std::vector<uint8_t> small(640, 0xEE);
    EXPECT_EQ(EncodeReplayBlob(m, std::vector<uint8_t>(3), kRegistered, small), 0u);
    EXPECT_EQ(small[0], 0xEE) << "nothing written";
}

}  // namespace
