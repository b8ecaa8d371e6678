#include "librariesandsdks/dxtools/bytestream.h"

#include <gtest/gtest.h>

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

} // namespace
