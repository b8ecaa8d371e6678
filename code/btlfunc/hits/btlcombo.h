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
#include "code/btlfunc/hits/btlcombosummary.h"
#include "base/bytestream.h"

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
