// The combo manager: for each side, the record of the combo that side is landing (hit count,
// damage total, correction rates, the counter display) and the hit notices shown beside it. The
// display is drawn one drawn frame behind: each draw snapshots the live state, shows the previous
// snapshot and puts the live state back untouched.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "code/btlfunc/gauge/hudmessages.h"
#include "librariesandsdks/dxtools/bytestream.h"

// A side's combo counters and rates. While `running` is 0 the other values count as 0 for their
// readers; a hit recorded then first resets the summary, so every combo starts afresh.
struct COMBO_SUMMARY {
    // 13 words.
    int32_t side = 0;
    int32_t running = 0;
    int32_t hitCount = 0;
    int32_t secondCounter = 0;
    int32_t correctionRate = 100;
    int32_t lastStartCorrection = 100;
    int32_t damageTotal = 0;
    int32_t comboTime = 0;
    int32_t scalingCount = 0;
    int32_t scalingValue = 100;
    int32_t ended = 0;
    int32_t postedCount = 0;
    int32_t afterPosted = 0;
    // 4 words.
    int32_t starterApplied = 0;
    int32_t damageProration = 100;
    int32_t stunProration = 100;
    int32_t specialHits = 0;
    // 12 sums of the recorded hits' data words.
    std::array<int32_t, 12> sums{};

    static constexpr size_t kImageSize = 116;

    void Reset();
    // Records `hits` hits (0 for an empty hit); `countIt` raises the second counter; `noHitPlus`
    // keeps the hit count as it is.
    void AddHit(int32_t hits, int32_t damage, bool countIt, bool noHitPlus);
    void Save(bytes::SpanWriter& out) const;
    bool Load(bytes::ByteReader& in);
};

struct COMBO_MANAGER;

struct COMBO_RECORD {
    COMBO_MANAGER* manager = nullptr;
    int32_t side = 0;
    COMBO_SUMMARY summary;
    int32_t combosEnded = 0;
    int32_t displayState = -1;
    int32_t displayFrame = 0;
    float displayFade = 0.0f;
    int32_t level = 0;
    int32_t nextLevel = 0;
    float levelFill = 0.0f;
    int32_t spare = 0;

    static constexpr size_t kImageSize = 152;

    // Per logic frame: counts the combo time while the combo runs and drives the counter display
    // (-1 idle, 0 start, 10 count-up, 100 hold, 255 fade-out over 24 frames).
    void Frame();
    // The counter the side's drawing shows: the hit count as "%2d" (at most 99) while the display
    // fades in and the combo has hits; empty otherwise.
    std::string CounterText() const;
    void Save(bytes::SpanWriter& out) const;
    bool Load(bytes::ByteReader& in);
};

struct COMBO_MANAGER {
    static constexpr size_t kSnapshotSize = 32768;
    std::array<BTL_HUD_MESSAGES, 2> messages;
    std::array<COMBO_RECORD, 2> records;
    std::array<uint8_t, kSnapshotSize> current{};
    uint8_t currentValid = 0;
    std::array<uint8_t, kSnapshotSize> previous{};
    uint8_t previousValid = 0;
    // Draws one side's counter and notices from the live state; the HUD sets it.
    std::function<void(const COMBO_RECORD&, const BTL_HUD_MESSAGES&)> drawSide;
};

COMBO_MANAGER& ComboManager();

void LoadComboDisplay();
void ResetComboDisplay();
void ReleaseComboDisplay();
void UpdateComboDisplay();
void DrawComboDisplay();
// The combo display image (both sides' notices and records). Saving returns 0 and logs when the
// image does not fit the buffer; loading returns 0 for a short or inconsistent image and then
// leaves the live state as it was.
size_t SaveComboDisplayState(std::span<uint8_t> buffer);
size_t LoadComboDisplayState(std::span<const uint8_t> buffer);
void PushComboDisplaySnapshot();
void RestorePreviousComboDisplay();
void RestoreCurrentComboDisplay();
