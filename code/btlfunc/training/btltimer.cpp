/*
 * Counts a time limit down in frames, 60 to the second, and counts elapsed frames beside it.
 * SetIndex only picks the limit; Start loads the frames, so it must follow for a new limit to take
 * effect.
 */
#include "code/btlfunc/training/btltimer.h"

#include <algorithm>

#include "base/bytestream.h"

namespace {

// Needs an entry for every index from 0 up to, but not including, kNoLimit.
constexpr int32_t kSecondsPerIndex[4] = {45, 80, 99, 120};

} // namespace

void BTL_TIMER::Reset()
{
    timeOver = 0;
    index = 0;
    remaining = 0;
    running = 1;
    elapsed = 0;
}

void BTL_TIMER::SetIndex(int32_t value) { index = std::clamp(value, -1, kNoLimit); }

void BTL_TIMER::Start()
{
    timeOver = 0;
    running = 1;
    elapsed = 0;
    // Index 0 gives 45 * 60 - 1 = 2699 frames, which GetDisplaySeconds shows as 44 + 1 = 45. Index
    // -1 leaves `remaining` as it was.
    if (index >= 0 && index < kNoLimit) remaining = kSecondsPerIndex[index] * 60 - 1;
    if (index == kNoLimit) remaining = -1;
}

void BTL_TIMER::Tick(bool flowing)
{
    if (index != kArcadeTraining && !flowing) return;
    if (running) ++elapsed;
    if (index != kNoLimit && timeOver == 0) {
        remaining = std::max(remaining - 1, 0);
        // kArcadeTraining can reach 0 while time is not flowing, but time over waits for a flowing
        // tick.
        if (flowing && remaining == 0) timeOver = 1;
    }
}

int32_t BTL_TIMER::GetDisplaySeconds(bool cap) const
{
    if (index == kNoLimit) return -1;
    // Without this case the added second below would show 1 at the end.
    if (remaining == 0) return 0;
    const int32_t seconds = int32_t(std::max(float(remaining) / 60.0f, 0.0f)) + 1;
    return cap && seconds >= 1000 ? 999 : seconds;
}

float BTL_TIMER::GetSecondsF() const
{
    if (index == kNoLimit) return -1.0f;
    return std::max(float(remaining) / 60.0f, 0.0f);
}

size_t BTL_TIMER::SaveState(std::span<uint8_t> out) const
{
    if (out.size() < kStateSize) return 0;
    bytes::SpanWriter w(out);
    w.i32be(timeOver);
    w.i32be(index);
    w.u8(hold ? 1 : 0);
    w.i32be(remaining);
    w.u8(running ? 1 : 0);
    w.i32be(elapsed);
    w.i32be(trainingSeconds);
    return kStateSize;
}

size_t BTL_TIMER::LoadState(std::span<const uint8_t> in)
{
    if (in.size() < kStateSize) return 0;
    bytes::ByteReader r(in.first(kStateSize));
    timeOver = r.i32be();
    index = r.i32be();
    hold = r.u8();
    remaining = r.i32be();
    running = r.u8();
    elapsed = r.i32be();
    trainingSeconds = r.i32be();
    return kStateSize;
}
