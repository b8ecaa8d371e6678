/*
 * Replay images are built by hand, loaded through CReplayFile and compared field by field and byte
 * by byte. HandFile writes the layout on its own, so a mistake shared by the class's reader and
 * writer still shows up against its bytes. OneRound supplies a complete one-block file and Load
 * feeds bytes to LoadFromBuffer. Other tests record inputs first and pass them through the file or
 * snapshot form. The refusal tests put recognisable content into the replay beforehand, because an
 * untouched object can only be told from a reset one that way.
 */
#include "code/replay/replayfile.h"

#include <gtest/gtest.h>

#include <cstring>

#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// A file written by hand from the layout: little-endian words appended one by one.
struct HandFile {
    std::vector<uint8_t> bytes;
    void u8(uint8_t v) { bytes.push_back(v); }
    void u16(uint16_t v) { u8(uint8_t(v)); u8(uint8_t(v >> 8)); }
    // Shifting takes the low byte first, so the bytes come out little-endian whatever the byte
    // order of the host.
    void u32(uint32_t v) { for (int i = 0; i < 4; ++i) u8(uint8_t(v >> (8 * i))); }
    void zeros(size_t words) { for (size_t i = 0; i < words; ++i) u32(0); }

    // Writes exactly 220 bytes: 68 up to the end of the rules, then 76 for each side. The tag is
    // copied without its terminator into 16 zeroed bytes, so the 14 letters of the usual tag leave
    // two zeros behind them. A tag may have at most 16 characters.
    void Header(uint32_t version = kReplayVersion, const char* tag = "QTRXReplayFile")
    {
        uint8_t t[16] = {};
        std::memcpy(t, tag, std::strlen(tag));
        for (uint8_t b : t) u8(b);
        u32(version);
        u32(0);
        for (uint16_t d : {2026, 12, 14, 1, 2, 3}) u16(d);
        u32(0);           // 36
        u32(1);           // winner
        u32(7);           // stage
        u32(12);          // music
        for (uint32_t r : {2u, 3u, 2u, 1u}) u32(r);
        for (int side = 0; side < 2; ++side) {
            u32(side);     // controller
            u32(10 + side);  // character
            // The colour word follows the character directly, since `unstored` has no place in
            // this form. For side 1 the word is 0x00010006: the low 16 bits give colour 6 and the
            // third byte gives selection 1.
            u32(0x00010005u + uint32_t(side));  // colour 5/6, selection 1
            zeros(16);
        }
    }
    // One block: rng words 1..11, stream 0 with the given elements (run, code), streams 1-3
    // empty, side 1 with one round won.
    void Block(const std::vector<std::pair<uint8_t, uint8_t>>& stream0)
    {
        // The 32 random-generator words, one further word and the two side slots make the 140
        // bytes that stand before the streams.
        for (uint32_t k = 0; k < 32; ++k) u32(k < 11 ? k + 1 : 0);
        u32(0);
        u32(255);
        u32(255);
        u32(uint32_t(stream0.size()));
        // In the file the run byte precedes the code, the reverse of the member order in
        // REPLAY_INPUT_ELEMENT. The pair {3, 0x16} given here is therefore expected as {0x16, 3}
        // after a load.
        for (auto [run, code] : stream0) {
            u8(run);
            u8(code);
        }
        for (int s = 1; s < 4; ++s) u32(0);
        // Start of the round block. Its size word covers the whole block, itself included: 8 + 2 *
        // 1204 + 4 * 136 = 2960.
        u32(2960);
        u32(1);
        for (int side = 0; side < 2; ++side) {
            u32(1204);
            u32(side == 0 ? 1 : 0);
            for (int i = 0; i < 10; ++i) u32(i == 0 && side == 0 ? 4 : 0);
            u32(0x80000001u);
            zeros(32);
            // Each word depends on its index and its side, so a shifted or swapped record is
            // noticed: side 1's last word is 255 + 1000 = 1255.
            for (uint32_t i = 0; i < 256; ++i) u32(i + 1000u * uint32_t(side));
        }
        for (int c = 0; c < 4; ++c) {
            u32(136);
            u32(uint32_t(100 * c));
            zeros(32);
        }
    }
};

HandFile OneRound()
{
    HandFile f;
    f.Header();
    f.u32(1);
    // 248 is the longest run an element may have, so the ordinary load also covers the upper
    // limit.
    f.Block({{3, 0x16}, {1, 0x00}, {248, 0x25}});
    return f;
}

int Load(CReplayFile& r, const std::vector<uint8_t>& bytes)
{
    bytes::ByteReader in(bytes);
    return r.LoadFromBuffer(in);
}

} // namespace

TEST(ReplayFile, AHandWrittenRoundLoadsFieldByFieldAndWritesBackTheSameBytes)
{
    const HandFile f = OneRound();
    // Header, block count, leading block words, four stream counts, three two-byte elements and
    // the round block.
    ASSERT_EQ(f.bytes.size(), 220u + 4u + 140u + 16u + 2u * 3u + 2960u);
    CReplayFile r;
    ASSERT_EQ(Load(r, f.bytes), 1);
    EXPECT_EQ(r.header.date[0], 2026);
    EXPECT_EQ(r.header.date[5], 3);
    EXPECT_EQ(r.header.winner, 1);
    EXPECT_EQ(r.header.stage, 7);
    EXPECT_EQ(r.header.music, 12);
    EXPECT_EQ(r.header.rules[1], 3);
    EXPECT_EQ(r.header.sides[1].chara, 11);
    EXPECT_EQ(r.header.sides[1].ColorNumber(), 6);
    EXPECT_EQ(r.header.sides[1].SelectionByte(), 1);
    ASSERT_EQ(r.BlockCount(), 1);
    const REPLAY_INPUT_BLOCK& b = r.Blocks()[0];
    EXPECT_EQ(b.rng[10], 11u);
    const std::vector<REPLAY_INPUT_ELEMENT> expected{{0x16, 3}, {0x00, 1}, {0x25, 248}};
    EXPECT_EQ(b.streams[0].elements, expected);
    EXPECT_TRUE(b.streams[3].elements.empty());
    EXPECT_EQ(b.round.flag, 1u);
    EXPECT_EQ(b.round.sides[0].count, 1);
    EXPECT_EQ(b.round.sides[0].list[0], 4);
    EXPECT_EQ(b.round.sides[0].flags, 0x80000001u);
    EXPECT_EQ(b.round.sides[1].info[255], 1255u);
    EXPECT_EQ(b.round.charas[3].value, 300);

    // Playback: the first element for three frames, then the next.
    r.ResetPlayback();
    EXPECT_EQ(r.CurrentElement(0).code, 0x16);
    // The first element has a run of 3, so three steps use it up and the cursor stands on the
    // second element.
    for (int i = 0; i < 3; ++i) r.AdvanceAll();
    EXPECT_EQ(r.CurrentElement(0).code, 0x00);
    EXPECT_EQ(r.CurrentElement(1).code, 0) << "an empty stream reads code 0";

    // Serialized after playback on purpose: the cursors have moved by now, and they must not show
    // in the file form.
    EXPECT_EQ(r.SerializeToBytes(), f.bytes);
}

TEST(ReplayFile, InputCodesCarryTheDirectionLowAndTheButtonsHigh)
{
    // Battle input word: direction in the low nibble... of the code; buttons are bits 24-27.
    EXPECT_EQ(ReplayCodeFromInputWord((0x5u << 24) | 6u), 0x56);
    EXPECT_EQ(InputWordFromReplayCode(0x56), (0x5u << 24) | 6u);
    // All four buttons at once: the high nibble F moves to bits 24-27 and the 9 stays in the low
    // nibble.
    EXPECT_EQ(InputWordFromReplayCode(0xF9), (0xFu << 24) | 9u);
}

TEST(ReplayFile, RunsStopAt248AndRecordingCountsEveryFrame)
{
    CReplayFile r;
    // The first 248 inputs fill one element. The 249th has the same code but must open a second
    // one, and the different code after the loop opens a third, giving 248 + 1 + 1 = 250 frames.
    for (int i = 0; i < 249; ++i) r.RecordInput(2, 0x31);
    r.RecordInput(2, 0x32);
    ASSERT_EQ(r.BlockCount(), 1) << "the first input appends the block";
    const std::vector<REPLAY_INPUT_ELEMENT> expected{{0x31, 248}, {0x31, 1}, {0x32, 1}};
    EXPECT_EQ(r.Blocks()[0].streams[2].elements, expected);
    EXPECT_EQ(r.MaxFrames(), 250);
}

TEST(ReplayFile, ZeroBlocksAreAHeaderAndACountOnly)
{
    CReplayFile r;
    const std::vector<uint8_t> bytes = r.SerializeToBytes();
    ASSERT_EQ(bytes.size(), 224u);
    EXPECT_EQ(std::memcmp(bytes.data(), "QTRXReplayFile\0\0", 16), 0);
    EXPECT_EQ(bytes::LoadU32LE(bytes.data() + 16), 0xC0000003u);
    EXPECT_EQ(int32_t(bytes::LoadU32LE(bytes.data() + 40)), -1) << "winner";
    // Offsets 52 and 56 are the first two rule words, which follow the winner at 40, the stage at
    // 44 and the music at 48. A fresh header has 2 and 0 there.
    EXPECT_EQ(bytes::LoadU32LE(bytes.data() + 52), 2u);
    EXPECT_EQ(bytes::LoadU32LE(bytes.data() + 56), 0u);
    CReplayFile loaded;
    // Asking for index 2 grows the list to three blocks, so the count of 0 below proves that a
    // successful load replaces the old list.
    loaded.GetBlock(2);
    EXPECT_EQ(Load(loaded, bytes), 1);
    EXPECT_EQ(loaded.BlockCount(), 0);
}

TEST(ReplayFile, HeadersNotAcceptedCountsTooLargeAndDamagedFilesLoadNothing)
{
    // Another version with every bit of 0xC0000003 skips the tag.
    {
        HandFile f;
        // 0xC0000007 is 0xC0000003 with one more bit set, so the loader takes it and leaves the
        // foreign tag uncompared.
        f.Header(0xC0000007u, "SomethingElse");
        f.u32(0);
        CReplayFile r;
        EXPECT_EQ(Load(r, f.bytes), 1);
    }
    // Wrong tag: one cleared block, error text unchanged.
    {
        HandFile f;
        f.Header(kReplayVersion, "OtherReplayFile");
        f.u32(0);
        CReplayFile r;
        r.errorText = "kept";
        EXPECT_EQ(Load(r, f.bytes), 0);
        // A fresh replay has no blocks, so this single block was made by the refusal itself.
        EXPECT_EQ(r.BlockCount(), 1);
        EXPECT_EQ(r.errorText, "kept");
    }
    // A count of 0x1E00000 or more: the text and an untouched list.
    {
        HandFile f;
        f.Header();
        // This is the limit value itself, which shows that the bound is inclusive. The count is
        // refused before any block is read, as no block data follows it.
        f.u32(0x1E00000u);
        CReplayFile r;
        r.GetBlock(1);
        EXPECT_EQ(Load(r, f.bytes), 0);
        EXPECT_EQ(r.errorText, "リプレイファイルのサイズが大きすぎる");
        EXPECT_EQ(r.BlockCount(), 2);
    }
    // Runs outside 1-248 are damaged files.
    for (uint8_t run : {uint8_t(0), uint8_t(249)}) {
        HandFile f;
        f.Header();
        f.u32(1);
        f.Block({{run, 0x10}});
        CReplayFile r;
        EXPECT_EQ(Load(r, f.bytes), 0) << int(run);
        EXPECT_EQ(r.BlockCount(), 0);
    }
}

TEST(ReplayFile, ARoundCountAboveTenIsKeptAsReadAndWrittenBack)
{
    // Side 0's count word says eleven; the list holds its ten words and the file still loads.
    HandFile f = OneRound();
    // The round block is the last 2960 bytes. Its size and flag words and side 0's own size word
    // take 12 bytes, which puts side 0's count next.
    const size_t countAt = f.bytes.size() - 2960 + 12;
    // Changing one byte is enough: the word is little-endian and held 1, so its upper three bytes
    // are already zero.
    f.bytes[countAt] = 11;
    CReplayFile r;
    ASSERT_EQ(Load(r, f.bytes), 1) << r.errorText;
    EXPECT_EQ(r.Blocks()[0].round.sides[0].count, 11);
    EXPECT_EQ(r.SerializeToBytes(), f.bytes);
}

TEST(ReplayFile, AFileCutAtAnyLengthLoadsNothing)
{
    HandFile f;
    f.Header();
    f.u32(2);
    f.Block({{3, 0x16}, {5, 0x02}});
    f.Block({{1, 0x40}});
    CReplayFile original;
    ASSERT_EQ(Load(original, f.bytes), 1);
    // Starts at an empty file and stops one byte short of the full one, which was loaded
    // successfully just above. The cuts fall in the header, in the count and in both blocks, so a
    // first block that reads completely must not be kept when the second one fails.
    for (size_t cut = 0; cut < f.bytes.size(); ++cut) {
        CReplayFile r;
        // A marker element that no test file contains. It would vanish if a failed load had
        // replaced or cleared the block.
        r.GetBlock(0).streams[1].Append(0x77);
        const REPLAY_FILE_HEADER before = r.header;
        const std::vector<uint8_t> part(f.bytes.begin(), f.bytes.begin() + std::ptrdiff_t(cut));
        ASSERT_EQ(Load(r, part), 0) << cut;
        ASSERT_EQ(r.BlockCount(), 1) << cut;
        ASSERT_EQ(r.Blocks()[0].streams[1].elements.size(), 1u) << cut;
        ASSERT_EQ(r.header, before) << cut;
    }
}

TEST(ReplayFile, SideOffsetEightAndFramesPlayedStayOutOfTheFileForm)
{
    CReplayFile r;
    r.header.sides[0].unstored = 99;
    r.header.sides[1].chara = 4;
    r.RecordInput(0, 0x12);
    r.GetBlock(0).framesPlayed = 30;
    CReplayFile loaded;
    loaded.header.sides[0].unstored = 5;
    const std::vector<uint8_t> bytes = r.SerializeToBytes();
    bytes::ByteReader in(bytes);
    ASSERT_EQ(loaded.LoadFromBuffer(in), 1);
    // The load leaves this member alone, so it shows neither the writer's 99 nor a default of 0.
    EXPECT_EQ(loaded.header.sides[0].unstored, 5) << "kept from before the load";
    EXPECT_EQ(loaded.header.sides[1].chara, 4);
    EXPECT_EQ(loaded.Blocks()[0].framesPlayed, 0);
    EXPECT_EQ(loaded.Blocks()[0].streams[0].elements, r.Blocks()[0].streams[0].elements);
}

TEST(ReplayFile, CheckFileReadsTheFirstTwentyBytes)
{
    TempDataFolder folder;
    HandFile good;
    good.Header();
    good.u32(0);
    folder.WriteBytes("Replay/good.rep", good.bytes);
    HandFile tag;
    // Differs from the real tag in its last letter only, so a comparison that stopped early would
    // miss it. No block count follows this header, as the check never reads that far.
    tag.Header(kReplayVersion, "QTRXReplayFilX");
    folder.WriteBytes("Replay/tag.rep", tag.bytes);
    HandFile version;
    version.Header(0xC0000007u);
    folder.WriteBytes("Replay/version.rep", version.bytes);
    EXPECT_EQ(CReplayFile::CheckFile("./Replay/good.rep"), 1);
    EXPECT_EQ(CReplayFile::CheckFile("./Replay/missing.rep"), -1);
    EXPECT_EQ(CReplayFile::CheckFile("./Replay/tag.rep"), -2);
    // CheckFile is stricter than loading: it wants the exact version, although LoadFromBuffer
    // accepts 0xC0000007.
    EXPECT_EQ(CReplayFile::CheckFile("./Replay/version.rep"), -3);

    CReplayFile r;
    // One block is present so that the failed open, which keeps it, can be told from the good
    // file, whose zero blocks empty the list.
    r.GetBlock(0);
    EXPECT_EQ(r.LoadFromFile("./Replay/missing.rep"), 0) << "a file that cannot be opened is a failure";
    EXPECT_EQ(r.BlockCount(), 1);
    EXPECT_EQ(r.LoadFromFile("./Replay/good.rep"), 1);
    EXPECT_EQ(r.BlockCount(), 0);
    EXPECT_EQ(r.path, "./Replay/good.rep");
}

TEST(ReplayFile, SnapshotsRewriteOnlyTheLastSixtyElementsOfAStream)
{
    CReplayFile r;
    r.header.sides[0].unstored = 8;
    // Neighbouring codes differ, so each input gets its own element and the stream holds 100
    // elements of run 1.
    for (int i = 0; i < 100; ++i) r.RecordInput(1, uint8_t(i));
    r.GetBlock(0).framesPlayed = 17;
    bytes::ByteWriter out;
    r.SaveSnapshot(out);
    // Count, header, block words, stream count, frames played, round block, four streams
    // (cursor words, n, count, n elements).
    EXPECT_EQ(out.size(), 4u + 228u + 140u + 8u + 2960u + 4u * 24u + 60u * 2u);

    CReplayFile target;
    // Alternating codes keep runs from merging, so the target also has 100 elements. The odd index
    // 39 holds 201, outside the recorded codes 0-99, and so reveals whether it was overwritten.
    for (int i = 0; i < 100; ++i) target.RecordInput(1, uint8_t(200 + i % 2));
    bytes::ByteReader in(out.data());
    ASSERT_EQ(target.LoadSnapshot(in), out.size());
    const auto& elements = target.Blocks()[0].streams[1].elements;
    ASSERT_EQ(elements.size(), 100u);
    // The 60 saved elements land on indexes 40-99. Going back is exact only in a recording that
    // already shares the earlier elements.
    EXPECT_EQ(elements[39].code, 201) << "the first 40 keep their contents";
    EXPECT_EQ(elements[40].code, 40);
    EXPECT_EQ(elements[99].code, 99);
    EXPECT_EQ(target.Blocks()[0].framesPlayed, 17);
    EXPECT_EQ(target.header.sides[0].unstored, 8);

    // A short image changes nothing.
    const std::vector<uint8_t> cut(out.data().begin(), out.data().end() - 3);
    CReplayFile untouched;
    untouched.RecordInput(0, 1);
    bytes::ByteReader shortIn(cut);
    EXPECT_EQ(untouched.LoadSnapshot(shortIn), 0u);
    EXPECT_EQ(untouched.Blocks()[0].streams[0].elements.size(), 1u);
}

TEST(ReplayFile, SnapshotWordRunsAreBigEndianAndComeBackWhole)
{
    CReplayFile r;
    r.RecordInput(0, 3);
    REPLAY_INPUT_BLOCK& b = r.GetBlock(0);
    // The four bytes of a word differ and each word differs from the next, so both a wrong byte
    // order and a wrong word order would be seen. Word 1 is 0x02030405.
    for (size_t i = 0; i < b.rng.size(); ++i) b.rng[i] = 0x01020304u + uint32_t(i) * 0x01010101u;
    for (size_t i = 0; i < b.round.sides[1].info.size(); ++i) b.round.sides[1].info[i] = 0xA0000000u | uint32_t(i);
    b.round.charas[3].zero[31] = 0xCAFEF00Du;
    r.header.sides[1].customColor[5] = 0x11223344u;
    bytes::ByteWriter out;
    r.SaveSnapshot(out);

    // The block's words follow the count and the header: the random states first, high byte first.
    const std::vector<uint8_t>& image = out.data();
    ASSERT_GT(image.size(), 4u + 228u + 8u);
    // Offset 232 is the 4-byte count plus the 228-byte header.
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 232, image.begin() + 240),
              (std::vector<uint8_t>{0x01, 0x02, 0x03, 0x04, 0x02, 0x03, 0x04, 0x05}));

    CReplayFile target;
    bytes::ByteReader in(image);
    ASSERT_EQ(target.LoadSnapshot(in), image.size());
    // Whole blocks can be compared because the only element fits well within the sixty that a
    // snapshot carries.
    EXPECT_TRUE(target.Blocks()[0] == r.Blocks()[0]);
    EXPECT_TRUE(target.header == r.header);

    // Cut inside the side's information words: refused, and nothing changes.
    const size_t infoEnd = image.size() - 4 * 24 - 2 - 4 * 136;
    // The cuts fall after two random-generator words, on a word boundary 25 words before the end
    // of the information, and inside its last word.
    for (size_t cutAt : {size_t(240), infoEnd - 100, infoEnd - 1}) {
        const std::vector<uint8_t> cut(image.begin(), image.begin() + ptrdiff_t(cutAt));
        CReplayFile untouched;
        untouched.RecordInput(2, 7);
        const REPLAY_INPUT_BLOCK before = untouched.Blocks()[0];
        bytes::ByteReader shortIn(cut);
        EXPECT_EQ(untouched.LoadSnapshot(shortIn), 0u) << cutAt;
        EXPECT_TRUE(untouched.Blocks()[0] == before) << cutAt;
    }
}
