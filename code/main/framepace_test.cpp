#include "code/main/framepace.h"

#include <gtest/gtest.h>

namespace {

// A clock of microsecond ticks that moves a little with every reading, like a real counter read
// in a busy loop.
int64_t g_ticks = 0;
int64_t g_stepPerRead = 0;
int g_captionRefreshes = 0;

int64_t FakeNow()
{
    g_ticks += g_stepPerRead;
    return g_ticks;
}

// A sleep on the fake clock: the counter moves by the slept time (plus a 100 us overshoot).
int64_t g_sleptMicros = 0;
void FakeSleep(uint32_t milliseconds)
{
    g_sleptMicros += int64_t{milliseconds} * 1000;
    g_ticks += int64_t{milliseconds} * 1000 + 100;
}

void CountRefresh()
{
    ++g_captionRefreshes;
}

constexpr int64_t kFrequency = 1000000;
constexpr int64_t kFrameMicros = 16667;  // 1/60 s rounded up

class FramePacing : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_ticks = 1000000;
        g_stepPerRead = 50;
        g_captionRefreshes = 0;
        g_sleptMicros = 0;
    }
};

TEST_F(FramePacing, SleepsUntilAboutAMillisecondBeforeTheDeadlineThenSpins)
{
    CFramePacer pacer(FakeNow, kFrequency, CountRefresh, FakeSleep);
    const int64_t frameStart = g_ticks;
    g_ticks += 5000;
    EXPECT_EQ(pacer.PaceFrame(1.0f / 60.0f), 1);
    // The same deadline as the spinning pacer, reached mostly asleep.
    EXPECT_GE(g_ticks - frameStart, kFrameMicros);
    EXPECT_LT(g_ticks - frameStart, kFrameMicros + 1000);
    EXPECT_GE(g_sleptMicros, 9000);
    EXPECT_LE(g_sleptMicros, kFrameMicros - 5000 - 1000);

    // With less than the margin left, nothing is slept.
    g_sleptMicros = 0;
    g_ticks += 16000;
    EXPECT_EQ(pacer.PaceFrame(1.0f / 60.0f), 1);
    EXPECT_EQ(g_sleptMicros, 0);
}

TEST_F(FramePacing, WaitsOutTheRestOfTheSixtiethFromTheLastFrame)
{
    CFramePacer pacer(FakeNow, kFrequency, CountRefresh);
    const int64_t frameStart = g_ticks;
    g_ticks += 5000;  // 5 ms of frame work
    EXPECT_EQ(pacer.PaceFrame(1.0f / 60.0f), 1);
    EXPECT_GE(g_ticks - frameStart, kFrameMicros);
    EXPECT_LT(g_ticks - frameStart, kFrameMicros + 1000);

    // A slow frame (30 ms) is not waited for, and is still presented.
    const int64_t slowStart = g_ticks;
    g_ticks += 30000;
    EXPECT_EQ(pacer.PaceFrame(1.0f / 60.0f), 1);
    EXPECT_LT(g_ticks - slowStart, 30000 + 1000);
    EXPECT_EQ(pacer.GetDebt(), 0.0f);
}

TEST_F(FramePacing, LongerPeriodSkipsPresentsToCatchUp)
{
    CFramePacer pacer(FakeNow, kFrequency, nullptr);
    int skipped = 0;
    for (int i = 0; i < 60; ++i) {
        skipped += pacer.PaceFrame(1.25f / 60.0f) == 0 ? 1 : 0;
    }
    // A period of 1.25 frames gathers a frame of debt every four frames and pays it with a skip.
    EXPECT_GE(skipped, 11);
    EXPECT_LE(skipped, 16);

    CFramePacer steady(FakeNow, kFrequency, nullptr);
    for (int i = 0; i < 120; ++i) {
        ASSERT_EQ(steady.PaceFrame(1.0f / 60.0f), 1);
    }
}

TEST_F(FramePacing, CaptionRefreshesInTheFirstFrameThenOncePerSecond)
{
    CFramePacer pacer(FakeNow, kFrequency, CountRefresh);
    pacer.PaceFrame(1.0f / 60.0f);
    EXPECT_EQ(g_captionRefreshes, 1);
    int frames = 1;
    while (g_captionRefreshes < 2) {
        pacer.PaceFrame(1.0f / 60.0f);
        ++frames;
        ASSERT_LT(frames, 200);
    }
    // About one second of 1/60 s frames (each reading moves the fake clock a little).
    EXPECT_GE(frames, 58);
    EXPECT_LE(frames, 61);
    EXPECT_GE(pacer.GetLastSecondFrameCount(), 57);
    EXPECT_LT(pacer.GetSecondAccumulator(), 1.0f);
    EXPECT_EQ(pacer.GetCurrentSecondFrameCount(), 1);
}

TEST_F(FramePacing, FrameRateRingKeepsMinimumAndAverage)
{
    CFramePacer pacer(FakeNow, kFrequency, nullptr);
    EXPECT_EQ(pacer.GetFrameRateStatsOrZero(), 0);
    EXPECT_EQ(pacer.GetFrameRateStats(), 0);  // the unchanged minimum
    // The first caption refresh records a last-second count of 0, the next one a real count.
    pacer.RecordFrameRateSample();
    while (pacer.GetLastSecondFrameCount() == 0) {
        pacer.PaceFrame(1.0f / 60.0f);
    }
    pacer.RecordFrameRateSample();
    const int32_t count = pacer.GetLastSecondFrameCount();
    EXPECT_EQ(pacer.GetFrameRateStats(), count);
    EXPECT_EQ(pacer.GetMinimumFrameRate(), count);
    EXPECT_EQ(pacer.GetAverageFrameRate(), count);
}

}  // namespace
