/*
 * Holds the frame loop to 60 Hz and counts the frames of each second. A call to PaceFrame updates
 * the frame-time debt, then either skips the present at once or waits for the deadline, restarts
 * the stopwatch and adds the measured time to the current second. The free functions share one
 * pacer, and the free PaceFrame also files each finished second's count in the ring that the
 * statistics read.
 */
#include "code/main/framepace.h"

#include <atomic>

#include "code/main/gamethread.h"
#include "host/clock.h"
#include "host/timer.h"

namespace {
constexpr float kFrameTime = 1.0f / 60.0f;  // 0.016666668 in single precision
// A sleep can overshoot by a timer tick; the wait sleeps only up to this margin before the
// deadline and spins the rest.
constexpr float kSpinMargin = 0.001f;
std::atomic<bool> g_unpaced{false};
}

CFramePacer::CFramePacer(NowFunction now, int64_t frequency, CaptionRefresh refreshCaption,
                         SleepFunction sleep)
    : now_(now), frequency_(frequency > 0 ? frequency : 1), refreshCaption_(refreshCaption),
      sleep_(sleep)
{
    start_ = now_();
    last_ = start_;
}

float CFramePacer::SecondsSinceStart(int64_t now) const
{
    // The subtraction is done on integers and the division in double, so a large counter value
    // loses no precision before the short difference is narrowed to float.
    return static_cast<float>(static_cast<double>(now - start_) / static_cast<double>(frequency_));
}

int32_t CFramePacer::PaceFrame(float period)
{
    period_ = period;
    float elapsed = SecondsSinceStart(now_());
    debt_ = debt_ + period - kFrameTime;
    int32_t result;
    // A period of 1.25/60 s adds a quarter frame of debt per call, so about every fourth call
    // returns 0 without waiting.
    if (debt_ >= kFrameTime) {
        debt_ -= kFrameTime;
        result = 0;
    } else {
        result = 1;
        // Sleep whole milliseconds while more than the margin is left, then spin for precision.
        if (sleep_ != nullptr) {
            while (kFrameTime - elapsed > kSpinMargin + 0.001f) {
                // With 5 ms elapsed, 11.67 ms are left and 10 ms are slept. The loop condition
                // keeps about a millisecond or more to ask for, so the sleep does not round down
                // to zero.
                const auto ms = static_cast<uint32_t>((kFrameTime - elapsed - kSpinMargin) * 1000.0f);
                sleep_(ms);
                elapsed = SecondsSinceStart(now_());
            }
        }
        while (elapsed < kFrameTime) {
            elapsed = SecondsSinceStart(now_());
        }
        elapsed = SecondsSinceStart(now_());
    }
    const int64_t now = now_();
    // The next frame is timed from here rather than from the ideal deadline, so a 30 ms frame does
    // not shorten the wait after it.
    start_ = now;
    last_ = now;

    secondAccumulator_ += elapsed;
    if (secondAccumulator_ >= 1.0f || refreshCaptionNow_) {
        lastSecondCount_ = currentCount_;
        if (refreshCaption_ != nullptr) {
            refreshCaption_();
        }
        if (refreshCaptionNow_) {
            refreshCaptionNow_ = false;
            ++currentCount_;
        } else {
            while (secondAccumulator_ >= 1.0f) {
                secondAccumulator_ -= 1.0f;
            }
            // The frame that crosses the second is counted as the first of the new one.
            currentCount_ = 1;
        }
    } else {
        ++currentCount_;
    }
    return result;
}

int32_t CFramePacer::RecordFrameRateSample()
{
    ring_[ringPosition_] = static_cast<uint8_t>(lastSecondCount_);
    ringPosition_ = ringPosition_ + 1 >= kRingSize ? 0 : ringPosition_ + 1;
    return 0;
}

int32_t CFramePacer::GetFrameRateStatsOrZero()
{
    int64_t sum = 0;
    int32_t count = 0;
    for (const uint8_t entry : ring_) {
        if (entry == 0) {
            continue;
        }
        // Zero means no minimum yet. The minimum outlives the ring entry it came from, since
        // nothing here raises it again.
        if (minimum_ == 0 || entry < minimum_) {
            minimum_ = entry;
        }
        sum += entry;
        ++count;
    }
    // The mean is truncated: entries 60 and 59 give 59.
    average_ = count > 0 ? static_cast<int32_t>(sum / count) : 0;
    return average_;
}

int32_t CFramePacer::GetFrameRateStats()
{
    const int32_t average = GetFrameRateStatsOrZero();
    return average != 0 ? average : minimum_;
}

CFramePacer& GetFramePacer()
{
    static CFramePacer pacer(host::QueryPerformanceCounter, host::QueryPerformanceFrequency(), ResetCaptionText,
                             host::Sleep);
    return pacer;
}

int32_t PaceFrame(float period)
{
    // Returning here leaves the stopwatch, debt and counts untouched.
    if (g_unpaced.load()) {
        return 1;
    }
    CFramePacer& pacer = GetFramePacer();
    const float accumulated = pacer.GetSecondAccumulator();
    const int32_t result = pacer.PaceFrame(period);
    // A full second has just been counted: its frame count joins the frame-rate ring.
    if (pacer.GetSecondAccumulator() < accumulated) pacer.RecordFrameRateSample();
    return result;
}

void SetUnpacedFrames(bool unpaced)
{
    g_unpaced = unpaced;
}

bool AreFramesUnpaced()
{
    return g_unpaced.load();
}

int32_t RecordFrameRateSample()
{
    return GetFramePacer().RecordFrameRateSample();
}

int32_t GetFrameRateStats()
{
    return GetFramePacer().GetFrameRateStats();
}
