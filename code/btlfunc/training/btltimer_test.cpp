/*
 * Checks the round timer by setting its public fields directly, stepping Tick by hand and reading
 * the results back. The cases move from a limited round to an unlimited one and the arcade
 * countdown, then to the saved byte image. Each test owns its timer, so none depends on another.
 */
#include "code/btlfunc/training/btltimer.h"

#include <gtest/gtest.h>

#include <array>

TEST(RoundTimer, StartsShowsAndCountsDown)
{
    BTL_TIMER t;
    t.Reset();
    t.SetIndex(2);
    t.Start();
    // Index 2 gives 99 seconds: 99 x 60 - 1 = 5939, and 5939 / 60 = 98, plus 1, shows 99 from the
    // first frame.
    EXPECT_EQ(t.remaining, 5939);
    EXPECT_EQ(t.GetDisplaySeconds(false), 99);
    t.Tick(true);
    EXPECT_EQ(t.remaining, 5938);
    EXPECT_EQ(t.elapsed, 1);
    t.Tick(false);
    EXPECT_EQ(t.remaining, 5938) << "a stopped clock holds a round limit";

    struct Case {
        int32_t remaining;
        int32_t shown;
    };
    for (const Case& c : {Case{1, 1}, Case{0, 0}, Case{59, 1}, Case{60, 2}}) {
        t.remaining = c.remaining;
        EXPECT_EQ(t.GetDisplaySeconds(false), c.shown) << c.remaining;
    }

    t.remaining = 1;
    t.Tick(true);
    EXPECT_EQ(t.timeOver, 1);
    EXPECT_EQ(t.remaining, 0);
}

TEST(RoundTimer, NoLimitArcadeTrainingAndIndexBounds)
{
    BTL_TIMER t;
    t.SetIndex(9);
    EXPECT_EQ(t.index, 4);
    t.Start();
    for (int i = 0; i < 100; ++i) t.Tick(true);
    EXPECT_EQ(t.remaining, -1);
    EXPECT_EQ(t.GetDisplaySeconds(true), -1);
    EXPECT_FLOAT_EQ(t.GetSecondsF(), -1.0f);
    EXPECT_EQ(t.timeOver, 0);

    // Arcade training: the countdown runs on a stopped clock, time over only on a flowing frame.
    t.SetIndex(-7);
    EXPECT_EQ(t.index, -1);
    // Set before Start, which must leave it alone at index -1.
    t.remaining = 1;
    t.Start();
    EXPECT_EQ(t.remaining, 1) << "kept for the arcade training";
    t.Tick(false);
    EXPECT_EQ(t.remaining, 0);
    EXPECT_EQ(t.timeOver, 0);
    t.Tick(true);
    EXPECT_EQ(t.timeOver, 1);
    t.remaining = 1000 * 60;
    EXPECT_EQ(t.GetDisplaySeconds(true), 999);
    EXPECT_EQ(t.GetDisplaySeconds(false), 1001);
}

TEST(RoundTimer, TheImageIsTwentyTwoBytesBigEndian)
{
    BTL_TIMER t;
    t.timeOver = 1;
    t.index = 3;
    t.hold = 5;
    t.remaining = 0x01020304;
    t.running = 0;
    t.elapsed = 7;
    t.trainingSeconds = -1;
    std::array<uint8_t, 22> image{};
    ASSERT_EQ(t.SaveState(image), 22u);
    // Offsets: time over 0, index 4, hold 8, remaining 9, running 13, elapsed 14, training seconds
    // 18. Hold 5 is stored as 1, so it also loads back as 1.
    const std::array<uint8_t, 22> expected{0, 0, 0, 1, 0, 0, 0, 3, 1, 1, 2, 3, 4, 0, 0, 0, 0, 7, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(image, expected);
    BTL_TIMER back;
    ASSERT_EQ(back.LoadState(image), 22u);
    EXPECT_EQ(back.remaining, 0x01020304);
    EXPECT_EQ(back.hold, 1);
    EXPECT_EQ(back.LoadState(std::span<const uint8_t>(image).first(21)), 0u);
}
