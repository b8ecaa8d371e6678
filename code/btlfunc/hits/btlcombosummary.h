// A side's combo summary: the hit count, damage sums and damage-scaling rates of the combo the side
// is landing. The combo display (btlcombo.h) holds one per side; the hit handling, the damage
// scaling and the move start read and change it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/bytestream.h"

class CHARA_DATA;

// The ten words the hit handling gives with every hit: w0 the basic damage, w1 the bonus damage,
// w2 the total damage; the others are carried into the sums.
struct COMBO_HIT {
    std::array<int32_t, 10> w{};
    static COMBO_HIT Damage(int32_t total, int32_t bonus = 0)
    {
        COMBO_HIT h;
        h.w[0] = total - bonus;
        h.w[1] = bonus;
        h.w[2] = total;
        return h;
    }
};

// A side's combo counters and rates. A hit recorded while `active` is 0 first starts the summary
// afresh, so every combo starts from the reset values.
struct COMBO_SUMMARY {
    // Indices into `sums`.
    enum : size_t { kSumW0, kSumW1, kSumW2, kSumW3, kLastW2, kLastW0, kSumW6, kSumW7, kSumW8, kLastW9, kSumW9, kLastRateValue };

    int32_t side = 0;
    int32_t ended = 1;
    int32_t active = 0;
    int32_t rateSet = 0;
    int32_t rate2Set = 0;
    int32_t invalidHits = 0;
    int32_t invalidPosted = 0;
    int32_t reserved = 0;
    int32_t hits = 0;
    int32_t rate = 100;
    int32_t rateValue = 100;
    int32_t hitRecords = 0;
    int32_t rate2 = 100;
    std::array<int32_t, 12> sums{};
    int32_t comboFrames = 0;
    int32_t rateLineCalls = 0;
    int32_t rateStepCount = 0;
    int32_t extraValue = 100;

    static constexpr size_t kImageSize = 116;

    // The reset values; `side` and `reserved` keep theirs.
    void Init();
    // Records a hit of `count` hits (0 for the empty hit that starts a combo); `record` counts it
    // in `hitRecords`. The first escapable hit counted since the last line posts the invalid line
    // to the side's text log. Returns `hits`.
    int32_t AddHit(int32_t count, const COMBO_HIT& hit, bool record);
    // The combo's damage rate: modes 1 multiply, 2 subtract, others take the smaller; `first`
    // starts it on the combo's first hit. With `enable` 0 only reads it.
    int32_t ApplyRate(int32_t value, int32_t mode, int32_t first, int32_t enable);
    // The second rate, held in 1..100: `first` starts it on the first hit, `percent` scales it.
    int32_t ApplyRate2(int32_t percent, int32_t first);
    void SetRate2(int32_t value);
    // Counts a step of the running combo; the n-th one scales the rate by `percent`.
    void ApplyRateAtCount(int32_t n, int32_t percent);
    void SetExtraValue(int32_t v);
    bool IsFirstHit() const { return hits <= 1; }
    // The total damage of the recorded hits (sum of w2).
    int32_t TotalDamage() const { return sums[kSumW2]; }

    void SaveState(bytes::SpanWriter& out) const;
    bool LoadState(bytes::ByteReader& in);
};

// The combo summary of a side (0 or 1; other values by their lowest bit), of the side `o` belongs to.
COMBO_SUMMARY& SideComboSummary(int side);
COMBO_SUMMARY& SideComboSummary(const CHARA_DATA& o);
