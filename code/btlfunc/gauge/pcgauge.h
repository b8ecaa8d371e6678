// A character's own extra HUD gauge, drawn beside its face in the cockpit. A player holds at most
// one; the character's script makes or removes it. The one kind there is (type 2) shows a row of
// 13 stock pips over a timing track with a target zone and event markers, read from the root
// player's four PP words. Its state travels in the player's image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "code/btlfunc/gauge/pcgaugebase.h"

using ObjectId = uint32_t;
class CHARA_DATA;

class CBtlPCGauge_Quorrin : public CBtlPCGauge_Base {
public:
    static constexpr size_t kStateSize = 76;
    static constexpr int32_t kPips = 13;
    static constexpr int32_t kTrackScale = 59;

    CBtlPCGauge_Quorrin() { type = kTypeQuorrin; }
    void Update() override;
    void Draw() const override;
    size_t SaveState(std::span<uint8_t> out) const override;
    size_t LoadState(std::span<const uint8_t> in) override;
    size_t StateSize() const override { return kStateSize; }

    int32_t pipCount = kPips;
    int32_t spentIndex = 0;
    int32_t highlightIndex = 1;
    int32_t trackScale = kTrackScale;
    int32_t frameCounter = 0;
    int32_t value = 0;
    int32_t eventState = 0;  // 0 none, 10, 11
    int32_t eventFrames = 0;
    int32_t eventValue = 0;
    int32_t markerFlag = 0;
    int32_t eventCode = 0;
    int32_t spentPips = 0;
    int32_t highlightedPips = 0;
};

// Makes the gauge of `type` for a character (replacing any it had; type 2 is the one kind, other
// types only remove it): the character's side, offsets 0, the layer above the cockpit's base.
// Returns the new gauge, null when none was made.
CBtlPCGauge_Base* SetPlayerExtraGauge(CHARA_DATA& owner, int32_t type);
// Every fighter's gauge: its update (the HUD logic step) and its draw (the HUD draw step).
void UpdateExtraGauges();
void DrawExtraGauges();
