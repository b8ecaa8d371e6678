/*
 * Turns frame-rate samples into the grade stored in the local profile. UpdateFrameRateGrade takes
 * its average and lowest sample from the installed source, or else walks the built-in ring, and
 * GetFrameRateGrade then reads the lowest back from the shared samples, so it must be stored
 * first.
 */
#include "network/match/framerategrade.h"

#include "network/profile/networkprofile.h"

// The pacing samples of this machine's frames: one for the program.
FrameRateSamples& GetFrameRateSamples()
{
    static FrameRateSamples samples;
    return samples;
}

int32_t GetFrameRateGrade(int32_t average)
{
    // An average of 59 with a lowest of 57 gives 3. Negative averages would give 1 here, so the
    // caller handles them.
    if (average >= 55) return GetFrameRateSamples().lowest < 58 ? 3 : 4;
    return 1;
}

namespace {
std::function<FrameRateReading()> g_frameRateSource;
}  // namespace

void SetFrameRateSource(std::function<FrameRateReading()> source)
{
    g_frameRateSource = std::move(source);
}

void UpdateFrameRateGrade()
{
    FrameRateSamples& ring = GetFrameRateSamples();
    if (g_frameRateSource) {
        const FrameRateReading reading = g_frameRateSource();
        ring.lowest = reading.lowest;
        ring.lastAverage = reading.average;
        if (reading.average == 0) return;
        GetLocalProfile().stored.frameRateGrade = reading.average < 0 ? 0 : GetFrameRateGrade(reading.average);
        return;
    }
    int64_t sum = 0;
    int64_t count = 0;
    for (int8_t sample : ring.samples) {
        if (sample == 0) continue;
        ring.lowest = ring.lowest == 0 ? sample : (sample < ring.lowest ? sample : ring.lowest);
        sum += sample;
        ++count;
    }
    // Also covers an empty ring, which would otherwise divide by zero.
    if (sum == 0) {
        ring.lastAverage = 0;
        return;
    }
    const int32_t average = int32_t(sum / count);
    ring.lastAverage = average;
    if (average == 0) return;
    GetLocalProfile().stored.frameRateGrade = average < 0 ? 0 : GetFrameRateGrade(average);
}
