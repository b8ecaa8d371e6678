// 60 Hz pacing of the frame loop: the rest of 1/60 s measured with the performance counter, slept
// away up to about 1 ms before the deadline and spun out from there, a frame-time debt that skips presents when the frame period is longer, the per-second
// frame count with the caption refresh, and the ring of per-second frame counts.
#pragma once

#include <cstdint>

class CFramePacer {
public:
    using NowFunction = int64_t (*)();
    using CaptionRefresh = void (*)();
    using SleepFunction = void (*)(uint32_t milliseconds);

    // The clock (counter ticks and ticks per second), what refreshing the caption does and how
    // to sleep (none: the whole wait is spun). A pacer starts its stopwatch when it is made.
    CFramePacer(NowFunction now, int64_t frequency, CaptionRefresh refreshCaption,
                SleepFunction sleep = nullptr);

    // Waits out the rest of 1/60 s since the last frame. 1 when the frame is to be presented,
    // 0 when its present is skipped to pay back frame-time debt.
    int32_t PaceFrame(float period);

    // Writes the last full second's frame count (low byte) into the ring; returns 0.
    int32_t RecordFrameRateSample();
    // Lowers the minimum to every non-zero entry below it and stores the integer mean of the
    // non-zero entries; returns the mean, or the unchanged minimum when there are none.
    int32_t GetFrameRateStats();
    // The same, returning 0 when there are no non-zero entries.
    int32_t GetFrameRateStatsOrZero();

    [[nodiscard]] int32_t GetMinimumFrameRate() const { return minimum_; }
    [[nodiscard]] int32_t GetAverageFrameRate() const { return average_; }
    [[nodiscard]] int32_t GetLastSecondFrameCount() const { return lastSecondCount_; }
    [[nodiscard]] int32_t GetCurrentSecondFrameCount() const { return currentCount_; }
    [[nodiscard]] float GetDebt() const { return debt_; }
    [[nodiscard]] float GetPeriod() const { return period_; }
    [[nodiscard]] float GetSecondAccumulator() const { return secondAccumulator_; }

private:
    float SecondsSinceStart(int64_t now) const;

    NowFunction now_;
    int64_t frequency_;
    CaptionRefresh refreshCaption_;
    SleepFunction sleep_;
    int64_t start_ = 0;
    int64_t last_ = 0;
    float period_ = 1.0f / 60.0f;
    float debt_ = 0.0f;
    float secondAccumulator_ = 0.0f;
    int32_t currentCount_ = 0;
    int32_t lastSecondCount_ = 0;
    bool refreshCaptionNow_ = true;
    static constexpr int kRingSize = 10000;
    uint8_t ring_[kRingSize] = {};
    int32_t ringPosition_ = 0;
    int32_t minimum_ = 0;
    int32_t average_ = 0;
};

// The pacer of the frame loop (performance counter; made when first used, at the latest by the
// first frame).
CFramePacer& GetFramePacer();
// Through the pacer, or 1 at once while frames run unpaced.
int32_t PaceFrame(float period);
// Frames run back to back, for tests that step the program's frames themselves and wait on what
// the frames show rather than on time: no wait for the 60 Hz deadline, every frame presented, and
// no sleep after the frame. Off in the program.
void SetUnpacedFrames(bool unpaced);
bool AreFramesUnpaced();
int32_t RecordFrameRateSample();
int32_t GetFrameRateStats();
