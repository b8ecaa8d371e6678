#include "code/btlfunc/objects/btlcolour.h"

#include <gtest/gtest.h>

namespace {

TEST(ColourEffect, AddAndMultiplyFollowTheirTimelines)
{
    FLASH_STATE e;
    colour_effect::Reset(e);
    EXPECT_EQ(e.word, -1);
    EXPECT_EQ(colour_effect::Add(e), (std::array<int32_t, 3>{0, 0, 0}));
    EXPECT_EQ(colour_effect::Multiply(e), (std::array<int32_t, 3>{255, 255, 255}));

    colour_effect::Set(e, 0x00FF8000, 0, 10, 0, false);
    EXPECT_EQ(colour_effect::Add(e), (std::array<int32_t, 3>{255, 128, 0}));
    e.halves[0] = 5;  // half way: half strength
    EXPECT_EQ(colour_effect::Add(e), (std::array<int32_t, 3>{127, 64, 0}));

    // Mode 3 fades in over the fade frames, holds, and fades out over the last ones.
    colour_effect::Set(e, 0x00FFFFFF, 3, 20, 4, false);
    const struct { int16_t left; int32_t channel; } fades[] = {{20, 0}, {18, 127}, {16, 255}, {10, 255}, {2, 127}};
    for (const auto& c : fades) {
        e.halves[0] = c.left;
        EXPECT_EQ(colour_effect::Add(e)[0], c.channel) << c.left;
    }
    // Mode 2 pulses with a period of 31 frames.
    colour_effect::Set(e, 0x00FFFFFF, 2, 100, 0, false);
    e.halves[0] = 62;
    const int32_t a = colour_effect::Add(e)[0];
    e.halves[0] = 93;
    EXPECT_EQ(colour_effect::Add(e)[0], a);

    // A multiply record keeps its fade within its frames; mode 3 multiplies fully.
    colour_effect::Set(e, 0x00800000, 3, 6, 50, true);
    EXPECT_EQ(e.halves[2], 6);
    EXPECT_EQ(colour_effect::Multiply(e), (std::array<int32_t, 3>{128, 0, 0}));
}

TEST(ReductionRecord, ApplyRaiseAndDecay)
{
    REDUCTION_RECORD r;
    EXPECT_EQ(r.Apply(1000), 1000);
    r.Raise(50, 0);
    EXPECT_EQ(r.reduction, 5000);
    EXPECT_EQ(r.Apply(1000), 500);
    r.Raise(50, 80);  // capped by the total: at most 10000 - 8000
    EXPECT_EQ(r.reduction, 2000);
    r.delay = 2;
    r.Step();
    EXPECT_EQ(r.reduction, 2000) << "waits for its delay";
    r.Step();
    EXPECT_EQ(r.reduction, 1900);
    bytes::ByteWriter out;
    r.Save(out);
    ASSERT_EQ(out.data().size(), 20u);
    REDUCTION_RECORD back;
    bytes::ByteReader in(out.data());
    ASSERT_TRUE(back.Load(in));
    EXPECT_EQ(back.reduction, 1900);
    bytes::ByteReader shortIn(std::span<const uint8_t>(out.data().data(), 19));
    EXPECT_FALSE(back.Load(shortIn));
    r.Clear();
    EXPECT_EQ(r.reduction, 0);
}

} // namespace
