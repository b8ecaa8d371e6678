// The round timer: counts a round's time down, tells the HUD how many seconds to show, marks the
// time-over and counts the frames a round has lasted. In the timed arcade training (index -1) it
// counts the remaining training time instead of a round limit. Part of the whole-battle image in
// a 22-byte big-endian form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct BTL_TIMER {
    static constexpr size_t kStateSize = 22;
    static constexpr int32_t kArcadeTraining = -1;
    static constexpr int32_t kNoLimit = 4;

    int32_t timeOver = 0;
    // -1 arcade-training countdown, 0-3 a round limit, 4 no limit. A battle that never set its
    // timer has no limit.
    int32_t index = kNoLimit;
    uint8_t hold = 0;  // non-zero stops the battle clock
    int32_t remaining = -1;
    uint8_t running = 1;
    int32_t elapsed = 0;
    int32_t trainingSeconds = 0;

    void Reset();
    // Limited to -1 .. 4.
    void SetIndex(int32_t value);
    // Round start: remaining = seconds x 60 - 1 for a round limit, -1 without one, kept for the
    // arcade training.
    void Start();
    // One battle frame: a stopped clock holds the timer (except the arcade-training countdown);
    // time over is set only on a flowing frame.
    void Tick(bool flowing);
    // -1 without a limit; 0 when nothing remains; else whole seconds + 1, 999 at most with `cap`.
    [[nodiscard]] int32_t GetDisplaySeconds(bool cap) const;
    [[nodiscard]] float GetSecondsF() const;

    // Both answer 22, or 0 (nothing done) for a shorter buffer.
    size_t SaveState(std::span<uint8_t> out) const;
    size_t LoadState(std::span<const uint8_t> in);
};
