// The stocked special gauge every battle object carries: a value from 0 to a maximum (one stock is
// 10000), one add/remove operation, a drain state (the Liberate state) in which the gauge empties
// at a per-frame rate, and a 30-frame flash whenever the value reaches a new stock. Part of every
// object's state image (114 bytes, big-endian).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct CHARA_DEFINITION;

struct SP_GAUGE {
    static constexpr int32_t kStock = 10000;
    static constexpr int32_t kFlashFrames = 30;
    static constexpr size_t kStateSize = 114;

    int32_t state = 0;  // 0 normal, 1 draining
    int32_t drainRateSelect = 0;
    int32_t settleRateSelect = 0;
    int32_t spare = 0;
    int32_t factorSelect = 0;
    int32_t value = 0;
    int32_t prevValue = 0;
    int32_t gainRate = 100;
    int32_t max = kStock;
    int32_t pending = 0;
    int32_t rateA = 0, rateB = 0;
    int32_t factorMode = 0;
    int32_t drainScale = 100;
    int32_t factor0 = 0, factor1 = 0, factor2 = 0;
    int32_t frameCount = 0;
    int32_t flashTrigger = 0;
    int32_t flashTimer = 0;
    int32_t timer1 = 0, timer2 = 0;
    // The combo words: the limit-combo mark (raised when a combo with hits starts), the limit-combo
    // value and its time; then the same three for the limit bound. The scripts set the values and
    // times, the combo bookkeeping the marks.
    uint8_t flagA = 0;
    int32_t wordA = 0;
    int32_t timer3 = 0;
    uint8_t flagB = 0;
    int32_t wordB = 0;
    int32_t timer4 = 0;
    int32_t drainAmount = 0;
    int32_t drainCap = kStock;

    SP_GAUGE() { Reset(); }

    // Clears the state, keeping the configuration (gain rate, maximum, rates, factors).
    void Reset();
    // Maximum (when the definition names one above 0), start value, the two rates and three timers
    // from a character definition.
    void Configure(const CHARA_DEFINITION& def);
    // Direction 0 adds, 1 removes, other directions change nothing. Amount -1 is the maximum;
    // amount -2 settles the pending amount. Returns the requested signed change (0 when refused or
    // while a settlement only feeds the drain).
    int32_t Add(int32_t amount, int32_t direction, bool useGainRate);
    // One battle frame of the owner: the drain, the stock flash and the timers.
    void FrameUpdate();

    // The drain (Liberate) state.
    void StartDrain();
    // 1 when the drain amount is used up; modes 0 the amount, 1 percent of the cap, 2 percent of
    // what is left.
    int32_t ConsumeDrain(int32_t amount, int32_t mode);
    // The settlement of a pending amount into the drain: drainAmount += ((amount / -100) x factor x
    // rate) / 100, kept within 0..drainCap; 1 when it reached 0.
    int32_t SettleDrain(int32_t amount);
    void EndDrain();
    void SetDrainScale(int32_t percent);
    // The state of another gauge; its configuration and flash trigger stay.
    void CopyStateFrom(const SP_GAUGE& other);
    [[nodiscard]] bool IsDraining() const { return state == 1; }
    // Draining at the over rate.
    [[nodiscard]] bool IsOverLiberate() const { return state == 1 && drainRateSelect != 0; }

    // Both answer 114, or 0 (nothing done) for a shorter buffer. Flag bytes load as 0 or 1.
    size_t SaveState(std::span<uint8_t> out) const;
    size_t LoadState(std::span<const uint8_t> in);
};
