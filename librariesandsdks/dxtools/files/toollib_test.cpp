/*
 * Exercises the memory stream, the image reader and the run-length expander on tiny inputs built
 * by hand. The helpers ImageStream and Block write the header fields in file order, so a table row
 * needs to state just the values that matter. Each table row gets a fresh reader object, so a row
 * cannot pass on state left by the one before. The expected values fix the behaviour at the edges:
 * short reads, clamped seeks, refused headers and runs cut at the announced size.
 */
#include "librariesandsdks/dxtools/files/toollib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "base/bytestream.h"

namespace {

TEST(MemoryAccessTest, ReadsWritesAndSeeksStayInsideTheBlock)
{
    uint8_t block[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // A default stream holds no block and has size 0, so the read and the seek below must both
    // give 0 before Open.
    lib::CMemoryAccess stream;
    uint8_t out[5] = {};
    EXPECT_EQ(stream.Read(out, 5), 0u); // closed
    EXPECT_EQ(stream.Seek(1, 0), 0u);
    stream.Open(block, 10);
    stream.Seek(8, lib::CAccess::kBegin);
    // From position 8 of 10 just two bytes are left, so the request for five is shortened instead
    // of refused.
    EXPECT_EQ(stream.Read(out, 5), 2u);
    EXPECT_EQ(out[1], 9);
    stream.Seek(8, lib::CAccess::kBegin);
    EXPECT_EQ(stream.Write(out, 5), 2u);
    EXPECT_EQ(stream.Write(out, 0), 0u);
    struct SeekCase {
        uint32_t from;
        int32_t offset;
        int origin;
        uint32_t expected;
    };
    // From 8, five forward would be 13 and stops at the size, 10; three back from the end gives 7;
    // twenty back from 8 stops at 0. Origin 7 is not a known one and leaves the position at 4.
    const SeekCase seeks[] = {{8, 5, 1, 10}, {0, -3, 2, 7}, {5, -3, 2, 7}, {8, -20, 1, 0}, {4, 3, 7, 4}};
    for (const SeekCase& s : seeks) {
        stream.Seek(int32_t(s.from), 0);
        EXPECT_EQ(stream.Seek(s.offset, s.origin), s.expected) << s.from << " " << s.offset << " " << s.origin;
    }
    EXPECT_EQ(stream.ClampLength(8, 5), 2u);

    // The block has to come from std::malloc because kOwned hands its release to the stream;
    // freeing it here as well would free it twice.
    auto* owned = static_cast<uint8_t*>(std::malloc(4));
    lib::CMemoryAccess owner;
    owner.Attach(lib::CMemoryAccess::kOwned, owned, 4);
    owner.Close(); // frees the owned block (checked by sanitizers and leak checkers)
    EXPECT_EQ(owner.GetKind(), 0);
    EXPECT_EQ(owner.GetBlock(), nullptr);
}

// Writes the header words little-endian, then the raw pixels. With marker 0 five words are needed
// (marker, version, format, width, height), with marker 1 four.
std::vector<uint8_t> ImageStream(const std::vector<uint32_t>& words, const std::vector<uint8_t>& pixels)
{
    bytes::ByteWriter w;
    for (uint32_t v : words) w.u32le(v);
    w.bytes(pixels);
    return w.take();
}

TEST(ImageReadTest, HeadersFormatsAndPixels)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> stream;
        bool loaded;
    };
    // In the short case 2 by 2 pixels of format 2 need 16 bytes and the stream holds 4. The row
    // with marker 1 reads its 3 as the format, so three bytes make up its one pixel.
    const Case cases[] = {
        {"version 5", ImageStream({0, 5, 2, 1, 1}, {1, 2, 3, 4}), false},
        {"version 6", ImageStream({0, 6, 2, 1, 1}, {1, 2, 3, 4}), true},
        {"marker 1 has no version", ImageStream({1, 3, 1, 1}, {1, 2, 3}), true},
        {"format 4", ImageStream({1, 4, 1, 1}, {1, 2, 3, 4}), false},
        {"short pixels", ImageStream({1, 2, 2, 2}, {1, 2, 3, 4}), false},
        {"huge size", ImageStream({1, 2, 0xFFFFFFFF, 0xFFFFFFFF}, {}), false},
        // 2^31 by 2^31 pixels of 4 bytes is 2^64 bytes: the size must not wrap to an empty image.
        {"size wrapping to zero", ImageStream({1, 2, 0x80000000, 0x80000000}, {}), false},
    };
    for (const Case& c : cases) {
        // Open takes a non-const block and the table is const, so the row is copied; the copy must
        // outlive the stream.
        std::vector<uint8_t> bytes = c.stream;
        lib::CMemoryAccess stream;
        stream.Open(bytes.data(), uint32_t(bytes.size()));
        lib::CCGImageRead image;
        EXPECT_EQ(image.Reload(stream), c.loaded) << c.what;
        EXPECT_EQ(image.IsLoaded(), c.loaded) << c.what;
    }

    // 1555: 0x7FFF is white with alpha 0, 0x8000 black with alpha 255; 4444 and 888 too.
    std::vector<uint8_t> bytes = ImageStream({1, 0, 2, 1}, {0xFF, 0x7F, 0x00, 0x80});
    lib::CMemoryAccess stream;
    stream.Open(bytes.data(), uint32_t(bytes.size()));
    lib::CCGImageRead image;
    ASSERT_TRUE(image.Read(stream));
    int r = -1, g = -1, b = -1, a = -1;
    image.GetPixel(0, 0, &r, &g, &b, &a);
    EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{255, 255, 255, 0}));
    image.GetPixel(1, 0, &r, &g, &b, &a);
    EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{0, 0, 0, 255}));
    // No channel can be -7, so the value shows whether the outputs were written.
    r = -7;
    image.GetPixel(2, 0, &r, &g, &b, &a); // outside: untouched
    EXPECT_EQ(r, -7);

    // Four-bit channels widen by a factor of 17: 8 gives 136, 12 gives 204, 4 gives 68 and 15
    // gives 255.
    bytes = ImageStream({1, 1, 1, 1}, {0x4F, 0x8C}); // 0x8C4F: a 8, r 12, g 4, b 15
    // The assignment may have moved the vector's storage, so the stream must be opened again
    // before the reload.
    stream.Open(bytes.data(), uint32_t(bytes.size()));
    ASSERT_TRUE(image.Reload(stream));
    image.GetPixel(0, 0, &r, &g, &b, &a);
    EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{204, 68, 255, 136}));
}

// The third byte, 16, is the payload's offset and equals the header size, so the payload follows
// the header directly.
std::vector<uint8_t> Block(uint8_t kind, uint32_t expanded, const std::vector<uint8_t>& payload)
{
    bytes::ByteWriter w;
    w.u8(255);
    w.u8(11);
    w.u8(16);
    w.u8(kind);
    w.u32le(0);
    w.u32le(0);
    w.u32le(expanded);
    w.bytes(payload);
    return w.take();
}

TEST(RunLengthBlockTest, ExpandsAndRefusesCorruptBlocks)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
        std::vector<uint8_t> expected; // empty: refused
    };
    std::vector<uint8_t> badSignature = Block(0, 1, {7});
    badSignature[1] = 12;
    std::vector<uint8_t> headerOnly = Block(0, 0, {});
    headerOnly.resize(10);
    // The run 0, 67, 3 adds three bytes to two literals and reaches 5. With size 3, the run 0, 9,
    // 4 gives just three nines. The row 1, 0, 9 lacks its count byte.
    const Case cases[] = {
        {"literal and run", Block(0, 5, {65, 66, 0, 67, 3}), {65, 66, 67, 67, 67}},
        {"kind 4 accepted", Block(4, 2, {1, 2}), {1, 2}},
        {"kind 5", Block(5, 2, {1, 2}), {}},
        {"bad signature", badSignature, {}},
        {"payload ends early", Block(0, 4, {1, 2}), {}},
        {"run cut off", Block(0, 4, {1, 0, 9}), {}},
        {"run past the size stops at it", Block(0, 3, {0, 9, 4}), {9, 9, 9}},
        {"size beyond any payload", Block(0, 0x7FFFFFFF, {0, 9, 255}), {}},
        {"shorter than its header", headerOnly, {}},
    };
    for (const Case& c : cases) {
        CRunLengthBlock rle;
        rle.SetSource(c.block.data(), uint32_t(c.block.size()));
        // An empty expected vector stands for refusal, so this table cannot hold an accepted block
        // that expands to nothing.
        EXPECT_EQ(rle.Expand(), c.expected.empty() ? 0 : 1) << c.what;
        EXPECT_EQ(rle.GetOutput(), c.expected) << c.what;
    }
    CRunLengthBlock empty;
    EXPECT_EQ(empty.Expand(), 0);
}

} // namespace
