// The combo display: for each side, the summary of the combo that side is landing (hit count,
// damage sums, damage-scaling rates, escapable hits, combo time), the counter, splash, damage
// numbers and stun bars drawn from it, and the text log lines it posts. It is battle state: it
// belongs to the battle's HUD, is reset with every battle and round and travels in the
// whole-battle image. The display is drawn one drawn frame behind: each draw snapshots the live
// state, shows the previous snapshot and puts the live state back untouched.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "code/btlfunc/gauge/hudmessages.h"
#include "base/bytestream.h"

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

struct COMBO_MANAGER;

struct COMBO_DISPLAY {
    COMBO_MANAGER* owner = nullptr;
    int32_t side = 0;
    COMBO_SUMMARY summary;
    int32_t restarts = 0;
    int32_t state = -1;  // -1 idle, 0 start, 10 combo running, 100 hold, 255 fading out
    int32_t counter = 0;
    float alpha = 0.0f;
    int32_t grade = 0;
    int32_t nextGrade = 0;
    float gradeBlend = 0.0f;
    int32_t reserved = 0;

    static constexpr size_t kImageSize = 152;

    void Init(int32_t s, COMBO_MANAGER* o);
    // Clears the summary and hides the display (`restarts` kept).
    void Clear();
    // Per battle frame: ends the combo when no opponent keeps it going, steps the display (splash
    // frames 0-5 over 32 frames, held 40 frames after the combo, faded over 24) and the rate line.
    void Update();
    // The combo-time step: counts the combo's frames and posts the rate line on a level change.
    void PostRateLine();
    // The hit count, label, damage numbers, splash and stun bars.
    void Render() const;
    // The counter text: the hit count as "%2d" (at most 99), empty while nothing is shown.
    std::string CounterText() const;
    void SaveState(bytes::SpanWriter& out) const;
    bool LoadState(bytes::ByteReader& in);
};

struct COMBO_MANAGER {
    static constexpr size_t kSnapshotSize = 32768;
    // Made with both sides reset; the displays point back at their manager, so it stays put.
    COMBO_MANAGER() { Reset(); }
    COMBO_MANAGER(const COMBO_MANAGER&) = delete;
    COMBO_MANAGER& operator=(const COMBO_MANAGER&) = delete;
    // Both sides' displays and messages reset, both draw snapshots cleared.
    void Reset();

    std::array<BTL_HUD_MESSAGES, 2> messages;
    std::array<COMBO_DISPLAY, 2> records;
    // The draw snapshots: the display as this draw and the previous draw found it, each with the
    // length of its image (only that much is copied and read back).
    std::array<uint8_t, kSnapshotSize> current{};
    size_t currentSize = 0;
    uint8_t currentValid = 0;
    std::array<uint8_t, kSnapshotSize> previous{};
    size_t previousSize = 0;
    uint8_t previousValid = 0;
    // Writers reused by every save and load of the display (the messages' image, and the copy a
    // load keeps to put a bad block back), so a drawn frame does not grow new buffers.
    bytes::ByteWriter staging;
    bytes::ByteWriter backup;
    // Draws one side's display from the live state; unset, `COMBO_DISPLAY::Render` runs (tests
    // record). The side's messages draw after it.
    std::function<void(const COMBO_DISPLAY&, const BTL_HUD_MESSAGES&)> drawSide;
};

// The current battle's combo display (the program's battle outside a battle).
COMBO_MANAGER& ComboManager();

// Whether no live fighter of `side` is in a damage state that keeps a combo going.
bool IsSideFree(int side);
// The stun bars' values for a side's combo, read from the fighter it holds: kind (0 none, 1 hit, 2
// guard), the frames its knock-back step has left (passed) over the step's length (total), colour
// kind (0 hit, 1 held, 2 guard).
struct COMBO_STUN_BARS {
    int32_t kind = 0, passed = 45, total = 45, colour = 0;
};
COMBO_STUN_BARS ComboStunBars(int side);

// One pattern the display draws from the HUD's combo data: `next` and `ratio` blend two patterns
// (-1 and 0 for one). Unset, the sink draws through the combo data; tests record.
struct COMBO_PATTERN_DRAW {
    int32_t pattern = -1, next = -1;
    float ratio = 0.0f;
    int32_t x = 0, y = 0, layer = 0;
    float alpha = 1.0f;
};
std::function<void(const COMBO_PATTERN_DRAW&)>& ComboPatternSink();
// A pattern of the combo data by name, looked up once and remembered (also when missing: -1).
int32_t ComboPattern(const std::string& name);

void LoadComboDisplay();
void ResetComboDisplay();
void ReleaseComboDisplay();
void UpdateComboDisplay();
void DrawComboDisplay();
// The combo display image (both sides' messages and displays). Saving returns 0 and logs when the
// image does not fit the buffer; loading returns 0 for a short or inconsistent image and then
// leaves the live state as it was.
size_t SaveComboDisplayState(std::span<uint8_t> buffer);
size_t LoadComboDisplayState(std::span<const uint8_t> buffer);
void PushComboDisplaySnapshot();
void RestorePreviousComboDisplay();
void RestoreCurrentComboDisplay();
