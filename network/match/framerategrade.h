// The frame-rate grade of the local player, carried to other players in the match card and room
// data: from the frame pacing's samples, 0 (average below 0), 1 (average 1-54), 3 (55 or more while
// the lowest sample seen is below 58) or 4 (55 or more, lowest sample 58 or more).
#pragma once

#include <cstdint>
#include <functional>

struct FrameRateSamples {
    static constexpr int kSlots = 10000;
    int8_t samples[kSlots] = {};  // frames per second when taken; 0 = empty slot
    int32_t lowest = 0;           // lowest sample seen so far, 0 = none; never rises
    int32_t lastAverage = 0;
};

// The ring's least form, used while the frame pacing has not installed its own.
FrameRateSamples& GetFrameRateSamples();
// What the frame pacing answers after walking its ring: the integer mean of its samples (0 when
// there are none) and the lowest sample seen so far.
struct FrameRateReading {
    int32_t average = 0;
    int32_t lowest = 0;
};
// The frame pacing's own ring replaces the least form (none: back to it).
void SetFrameRateSource(std::function<FrameRateReading()> source);
// Walks the ring, updates the lowest sample and the average, and stores the grade in the local
// profile; an empty ring or an average of 0 leaves the grade as it was.
void UpdateFrameRateGrade();
// The grade of a given average (55 or more: 3 or 4 by the lowest sample; anything else: 1).
int32_t GetFrameRateGrade(int32_t average);
