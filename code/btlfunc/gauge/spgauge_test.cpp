// The special gauge: adds and removes, the stock flash, the drain (Liberate) operations and the
// 114-byte image.
#include "code/btlfunc/gauge/spgauge.h"

#include <gtest/gtest.h>

#include <vector>

TEST(SpecialGauge, AddsRemovesAndGainRate)
{
    struct Case {
        int32_t start, amount, direction;
        bool useRate;
        int32_t gainRate, returned, value;
    };
    const Case cases[] = {
        {0, 25000, 0, false, 100, 25000, 10000},  // clipped, the request is returned
        {3000, 5000, 1, false, 100, -5000, 0},    // removing more than the value leaves 0
        {0, 4000, 0, true, 50, 2000, 2000},       // a gain at half rate
        {4000, 1000, 1, true, 50, -1000, 3000},   // removals are not scaled
        {100, -1, 0, false, 100, 10000, 10000},   // -1 is the maximum
        {100, 500, 7, false, 100, 0, 100},        // another direction changes nothing
    };
    for (const Case& c : cases) {
        SP_GAUGE g;
        g.value = c.start;
        g.gainRate = c.gainRate;
        EXPECT_EQ(g.Add(c.amount, c.direction, c.useRate), c.returned) << c.start << " " << c.amount;
        EXPECT_EQ(g.value, c.value) << c.start << " " << c.amount;
    }
    // While draining, gains are refused and removals still work.
    SP_GAUGE g;
    g.state = 1;
    g.value = 5000;
    EXPECT_EQ(g.Add(1000, 0, false), 0);
    EXPECT_EQ(g.Add(1000, 1, false), -1000);
    EXPECT_EQ(g.value, 4000);
}

TEST(SpecialGauge, FlashOnANewStockOnly)
{
    SP_GAUGE g;
    g.max = 30000;
    g.value = g.prevValue = 9999;
    g.Add(1, 0, false);
    g.FrameUpdate();
    EXPECT_EQ(g.flashTrigger, 1);
    EXPECT_EQ(g.flashTimer, 29) << "the crossing frame already counts";
    g.Add(10000, 0, false);  // 20000: a second crossing while the flash runs
    g.FrameUpdate();
    EXPECT_EQ(g.flashTrigger, 0);
    EXPECT_EQ(g.flashTimer, 28);
    SP_GAUGE h;
    h.max = 30000;
    h.value = h.prevValue = 10000;
    h.Add(9999, 0, false);
    h.FrameUpdate();
    EXPECT_EQ(h.flashTrigger, 0) << "19999 is still the second stock";
    h.timer1 = 2;
    h.FrameUpdate();
    h.FrameUpdate();
    h.FrameUpdate();
    EXPECT_EQ(h.timer1, 0);
    EXPECT_EQ(h.frameCount, 4);
}

TEST(SpecialGauge, DrainStartsByFillConsumesSettlesAndEnds)
{
    struct Case {
        int32_t value, max;
        int32_t drainAmount, drainRateSelect, settleRateSelect;
    };
    const Case cases[] = {{30000, 30000, 30000, 1, 1}, {15000, 30000, 15000, 0, 0}, {25000, 30000, 25000, 0, 1}};
    for (const Case& c : cases) {
        SP_GAUGE g;
        g.max = c.max;
        g.value = c.value;
        g.StartDrain();
        EXPECT_EQ(g.state, 1);
        EXPECT_EQ(g.drainAmount, c.drainAmount) << c.value;
        EXPECT_EQ(g.drainCap, c.max);
        EXPECT_EQ(g.drainRateSelect, c.drainRateSelect) << c.value;
        EXPECT_EQ(g.settleRateSelect, c.settleRateSelect) << c.value;
        EXPECT_EQ(g.value, 0);
    }

    SP_GAUGE g;
    g.max = 30000;
    g.value = 30000;
    g.rateA = 10;
    g.rateB = 40;
    g.factor0 = 3;
    g.StartDrain();
    EXPECT_EQ(g.ConsumeDrain(50, 1), 0);
    EXPECT_EQ(g.drainAmount, 15000) << "half of the cap";
    // A settlement: (-1000 / -100) x 3 x 40 / 100 = 12 more to drain; a positive amount lowers it.
    EXPECT_EQ(g.SettleDrain(-1000), 0);
    EXPECT_EQ(g.drainAmount, 15012);
    g.pending = 500;
    EXPECT_EQ(g.Add(-2, 0, false), 0) << "a settlement through Add only feeds the drain";
    EXPECT_EQ(g.drainAmount, 15012 - 6);
    EXPECT_EQ(g.pending, 0);
    EXPECT_EQ(g.value, 0);
    // The per-frame drain: the rate scaled, at least 1.
    g.SetDrainScale(1);
    g.FrameUpdate();
    EXPECT_EQ(g.drainAmount, 15006 - 1) << "40 x 1% rounds to 0: still 1";
    EXPECT_EQ(g.ConsumeDrain(100, 2), 1) << "all that is left";
    EXPECT_EQ(g.drainAmount, 0);
    g.FrameUpdate();
    EXPECT_EQ(g.state, 0) << "used up: the state ends at the next frame";
    // Outside the drain state the operations do nothing.
    EXPECT_EQ(g.ConsumeDrain(10, 0), 0);
    EXPECT_EQ(g.SettleDrain(-100), 0);
    g.SetDrainScale(50);
    EXPECT_EQ(g.drainScale, 1);
    g.state = 1;
    g.drainAmount = 70;
    g.EndDrain();
    EXPECT_EQ(g.state, 0);
    EXPECT_EQ(g.drainAmount, 70);
}

TEST(SpecialGauge, ImageByHandAndCopiedState)
{
    // 22 words, flag A, word A, timer 3, flag B, word B, timer 4, drain amount, drain cap.
    std::vector<uint8_t> image(SP_GAUGE::kStateSize, 0);
    const auto word = [&image](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) image[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
    };
    word(5 * 4, 12345);   // value
    word(8 * 4, 30000);   // max
    word(21 * 4, 7);      // timer2
    image[88] = 5;        // flag A: any non-zero byte loads as 1
    word(89, 0xFFFFFFFEu);  // word A = -2, unaligned
    word(93, 9);          // timer3
    image[97] = 1;        // flag B
    word(110, 4444);      // drain cap
    SP_GAUGE g;
    ASSERT_EQ(g.LoadState(image), SP_GAUGE::kStateSize);
    EXPECT_EQ(g.value, 12345);
    EXPECT_EQ(g.max, 30000);
    EXPECT_EQ(g.timer2, 7);
    EXPECT_EQ(g.flagA, 1);
    EXPECT_EQ(g.wordA, -2);
    EXPECT_EQ(g.timer3, 9);
    EXPECT_EQ(g.flagB, 1);
    EXPECT_EQ(g.drainCap, 4444);
    std::vector<uint8_t> saved(SP_GAUGE::kStateSize);
    ASSERT_EQ(g.SaveState(saved), SP_GAUGE::kStateSize);
    image[88] = 1;
    EXPECT_EQ(saved, image);
    EXPECT_EQ(g.LoadState(std::span<const uint8_t>(image.data(), 113)), 0u) << "short image refused";

    SP_GAUGE copy;
    copy.rateA = 77;
    copy.max = 20000;
    copy.flashTrigger = 1;
    copy.CopyStateFrom(g);
    EXPECT_EQ(copy.value, 12345);
    EXPECT_EQ(copy.wordA, -2);
    EXPECT_EQ(copy.rateA, 77) << "configuration stays";
    EXPECT_EQ(copy.max, 20000);
    EXPECT_EQ(copy.flashTrigger, 1);
}
