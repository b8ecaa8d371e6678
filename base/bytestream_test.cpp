#include "base/bytestream.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

TEST(ByteStreamTest, ReadsBothByteOrdersAndFailsStickilyAtTheEnd)
{
    const uint8_t data[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 'a', 'b', 0, 'z'};
    bytes::ByteReader in(data, sizeof data);
    EXPECT_EQ(in.u32le(), 0x04030201u);
    EXPECT_EQ(in.u16be(), 0x0506u);
    EXPECT_EQ(in.fixed_string(4), "ab"); // ends at the NUL, moves past the field
    EXPECT_TRUE(in.ok());
    EXPECT_TRUE(in.at_end());
    EXPECT_EQ(in.u8(), 0);
    EXPECT_FALSE(in.ok());
    EXPECT_FALSE(in.seek(0)); // a failed stream stays failed

    bytes::ByteReader again(data, sizeof data);
    EXPECT_EQ(again.i32be(), 0x01020304);
    uint8_t out[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_FALSE(again.bytes(out, 8)); // only 6 left: nothing read, destination zeroed
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(again.position(), 4u);

    bytes::ByteReader field(data + 6, 2);
    EXPECT_EQ(field.fixed_string(2), "ab"); // a field with no NUL ends at its width
    EXPECT_FALSE(bytes::ByteReader(data, 3).sub(4).ok());
}

TEST(ByteStreamTest, WritersRoundTripAndFixedBuffersRefuseOverflow)
{
    bytes::ByteWriter w;
    w.u32le(0xA1B2C3D4);
    w.i16be(-2);
    w.f32le(1.5f);
    w.fixed_string("long text", 4);
    EXPECT_TRUE(w.patch_u32be(0, 7));
    EXPECT_FALSE(w.patch_u32le(12, 1));
    bytes::ByteReader r(w.data());
    EXPECT_EQ(r.u32be(), 7u);
    EXPECT_EQ(r.i16be(), -2);
    EXPECT_EQ(r.f32le(), 1.5f);
    EXPECT_EQ(r.fixed_string(4), "lon");
    EXPECT_TRUE(r.at_end());

    uint8_t buffer[6] = {};
    bytes::SpanWriter s(buffer);
    EXPECT_TRUE(s.u32be(0x01020304));
    EXPECT_FALSE(s.u32be(5)); // 2 bytes left: nothing written
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(buffer[4], 0);
    EXPECT_EQ(s.position(), 4u);
}

// A writer keeps the room it made: after clear(), a move, a copy or take() only the bytes written
// since count, and a patch cannot reach the room past them.
TEST(ByteStreamTest, ReusedWriterHoldsOnlyWhatWasWrittenSince)
{
    bytes::ByteWriter w;
    for (int i = 0; i < 100; ++i) w.u32be(0xFFFFFFFFu);
    w.clear();
    w.u16be(0x0102);
    EXPECT_EQ(w.size(), 2u);
    EXPECT_EQ(w.data(), (std::vector<uint8_t>{1, 2}));
    EXPECT_FALSE(w.patch_u32be(0, 7));  // 2 bytes written, room behind them
    w.u8(3);                            // writing after data() was looked at
    EXPECT_EQ(w.data(), (std::vector<uint8_t>{1, 2, 3}));

    bytes::ByteWriter copy = w;
    EXPECT_EQ(copy.data(), (std::vector<uint8_t>{1, 2, 3}));
    bytes::ByteWriter moved = std::move(w);
    EXPECT_EQ(moved.data(), (std::vector<uint8_t>{1, 2, 3}));
    w.u8(9);  // a moved-from writer starts empty
    EXPECT_EQ(w.data(), (std::vector<uint8_t>{9}));
    copy = moved;
    copy.u8(4);
    EXPECT_EQ(copy.take(), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(copy.size(), 0u);
    copy.u8(5);
    EXPECT_EQ(copy.data(), (std::vector<uint8_t>{5}));
    EXPECT_EQ(moved.size(), 3u);
}

// A run of words turned as a block writes what the words written one by one write, for every
// length (the block is taken four words, then two, then one at a time), reads back to the words,
// and writes nothing past the run. The 16-bit pair keeps its byte order too.
TEST(ByteStreamTest, WordRunsTurnAsTheirWordsOneByOne)
{
    for (size_t n : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 11u, 22u}) {
        std::vector<int32_t> words(n);
        for (size_t i = 0; i < n; ++i) words[i] = int32_t(0x01020304u * uint32_t(i + 1) ^ 0x80F0A055u);
        std::vector<uint8_t> oneByOne(4 * n + 1, 0xEE), asRun(4 * n + 1, 0xEE);
        for (size_t i = 0; i < n; ++i) bytes::StoreU32BE(oneByOne.data() + 4 * i, uint32_t(words[i]));
        bytes::CopyWordsTurned(asRun.data(), words.data(), n);
        EXPECT_EQ(asRun, oneByOne) << n << " words";
        std::vector<int32_t> back(n + 1, 7);
        bytes::CopyWordsTurned(back.data(), asRun.data(), n);
        EXPECT_EQ(std::vector<int32_t>(back.begin(), back.begin() + std::ptrdiff_t(n)), words) << n << " words";
        EXPECT_EQ(back[n], 7) << "nothing is read back past " << n << " words";
    }
    uint8_t pair[2];
    bytes::StoreU16BE(pair, 0xA1B2);
    EXPECT_EQ(pair[0], 0xA1);
    EXPECT_EQ(pair[1], 0xB2);
    EXPECT_EQ(bytes::LoadU16BE(pair), 0xA1B2);
}

} // namespace
