// What the battle objects keep of the cockpit's gauges: the special gauge of every object. The
// cockpit drawing reads it; the gauge's own step and gains belong to the gauge code.
#pragma once

#include <array>
#include <cstdint>

#include "librariesandsdks/dxtools/bytestream.h"

struct CHARA_DEFINITION;

// The special gauge: 22 words, a flag byte, two words, a flag byte and four words, saved in that
// order (114 bytes, big-endian).
struct SP_GAUGE {
    enum Word {
        kDrainState, kType, kValue, kPrevValue, kMaximum, kDisplayMax, kDrainAmount, kDrainTotal,
        kDrainRate, kOverDrainRate, kRate, kFlashRequest, kFlashTimer, kTimer1, kTimer2, kTimer3,
        kTimer4, kFrameCounter, kStartValue, kColour, kShownColour, kComboStart, kWordCount
    };
    std::array<int32_t, kWordCount> words{};
    uint8_t over = 0;
    std::array<int32_t, 2> combo{};
    uint8_t flag2 = 0;
    std::array<int32_t, 4> tail{};

    static constexpr int kStateSize = 114;

    int32_t& operator[](Word w) { return words[size_t(w)]; }
    int32_t operator[](Word w) const { return words[size_t(w)]; }

    // Value, timers and drain state cleared, rate 100; the maximum stays and is copied into the
    // display maximum.
    void Reset();
    // Maximum, start value, drain and timer settings from a character definition.
    void Configure(const CHARA_DEFINITION& def);
};
