#include "code/btlfunc/gauge/spgauge.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "code/btlfunc/image/btlimageio.h"
#include "code/btlfunc/objects/btlscripthost.h"

namespace {

// The 114-byte image: 22 words, flag A, two words, flag B, four words. The 22 words, from the state
// to the second timer, open the record in image order, so they travel as one run of words: every
// object's image holds a gauge. The run is addressed through the record itself, which it lies in.
static_assert(offsetof(SP_GAUGE, state) == 0 && offsetof(SP_GAUGE, timer2) == 21 * sizeof(int32_t),
              "the gauge opens with its first 22 words in image order, nothing between");
// The words after each flag lie in a row too, and travel as runs of their own.
static_assert(offsetof(SP_GAUGE, timer3) == offsetof(SP_GAUGE, wordA) + 4 &&
                  offsetof(SP_GAUGE, drainCap) == offsetof(SP_GAUGE, wordB) + 3 * sizeof(int32_t),
              "the words after each flag lie in image order, nothing between");

template <class Io, class Gauge>
void VisitGauge(Io& io, Gauge& g)
{
    using Word = std::conditional_t<std::is_const_v<Gauge>, const int32_t, int32_t>;
    io.Words(reinterpret_cast<Word*>(&g), 22);
    io.Flag(g.flagA);
    io.Words(&g.wordA, 2);  // wordA, timer3
    io.Flag(g.flagB);
    io.Words(&g.wordB, 4);  // wordB, timer4, drainAmount, drainCap
}

// The visit as a callable the image helpers take.
struct GaugeFields {
    template <class Io, class Gauge>
    void operator()(Io& io, Gauge& g) const { VisitGauge(io, g); }
};

}  // namespace

void SP_GAUGE::Reset()
{
    state = drainRateSelect = settleRateSelect = spare = factorSelect = 0;
    value = prevValue = pending = 0;
    factorMode = 0;
    drainScale = 100;
    frameCount = flashTrigger = flashTimer = 0;
    timer1 = timer2 = timer3 = timer4 = 0;
    flagA = flagB = 0;
    wordA = wordB = 0;
    drainAmount = 0;
    drainCap = max;
}

void SP_GAUGE::Configure(const CHARA_DEFINITION& def)
{
    // A definition whose data names no maximum keeps the gauge's own (one stock for a gauge never
    // configured): a zero maximum would leave the gauge unable to fill in every battle after the
    // first, whose objects are released with their definition still attached.
    if (def.gaugeMax > 0) max = def.gaugeMax;
    value = def.gaugeStart;
    rateA = def.gaugeDrain[0];
    rateB = def.gaugeDrain[1];
    timer1 = def.gaugeTimers[0];
    timer2 = def.gaugeTimers[1];
    timer3 = def.gaugeTimers[2];
}

int32_t SP_GAUGE::Add(int32_t amount, int32_t direction, bool useGainRate)
{
    if (amount == -1) amount = max;
    if (amount == -2) {
        amount = pending;
        pending = 0;
        // In the drain state the pending amount settles into the drain.
        if (state == 1) {
            SettleDrain(amount);
            return 0;
        }
    }
    const int32_t sign = direction == 0 ? 1 : direction == 1 ? -1 : 0;
    const int64_t requested = int64_t(sign) * amount;
    if (state == 1 && requested > 0) return 0;
    int64_t change = requested;
    if (useGainRate && sign == 1 && gainRate != 100) change = change * gainRate / 100;
    const int64_t next = std::max<int64_t>(std::min<int64_t>(int64_t(value) + change, max), 0);
    value = int32_t(next);
    return int32_t(change);
}

void SP_GAUGE::FrameUpdate()
{
    flashTrigger = 0;
    if (state == 1) {
        const int64_t rate = drainRateSelect != 0 ? rateB : rateA;
        const int64_t drain = std::max<int64_t>(rate * drainScale / 100, 1);
        const int64_t left = int64_t(drainAmount) - drain;
        if (left <= 0) {
            drainAmount = 0;
            state = 0;
        } else {
            drainAmount = int32_t(left);
        }
        flashTimer = 0;
    } else if (flashTimer == 0 && value / kStock > prevValue / kStock) {
        flashTrigger = 1;
        flashTimer = kFlashFrames;
    }
    prevValue = value;
    for (int32_t* timer : {&timer1, &timer2, &timer3, &timer4}) {
        if (*timer > 0) --*timer;
    }
    ++frameCount;
    if (flashTimer > 0) --flashTimer;
}

void SP_GAUGE::StartDrain()
{
    state = 1;
    drainCap = drainAmount = max;
    drainScale = 100;
    factorSelect = drainRateSelect = settleRateSelect = 0;
    if (max != 0 && max != value) {
        drainAmount = int32_t(float(value) / float(max) * float(max));
        if (value > 2 * kStock - 1) settleRateSelect = 1;
    } else {
        drainRateSelect = 1;
        settleRateSelect = 1;
    }
    value = 0;
    if (spare != 0) factorSelect = 1;
}

int32_t SP_GAUGE::ConsumeDrain(int32_t amount, int32_t mode)
{
    if (state != 1) return 0;
    int64_t take = 0;
    switch (mode) {
    case 0: take = amount; break;
    case 1: take = drainCap > 0 ? int64_t(amount) * drainCap / 100 : 0; break;
    case 2: take = drainAmount > 0 ? int64_t(amount) * drainAmount / 100 : 0; break;
    default: break;
    }
    const int64_t left = std::min<int64_t>(int64_t(drainAmount) - take, drainCap);
    if (left <= 0) {
        drainAmount = 0;
        return 1;
    }
    drainAmount = int32_t(left);
    return 0;
}

int32_t SP_GAUGE::SettleDrain(int32_t amount)
{
    if (state != 1) return 0;
    const int32_t rate = settleRateSelect != 0 ? rateB : rateA;
    const int32_t factor = factorMode == 2 ? (factorSelect != 0 ? factor2 : factor1) : factor0;
    // Wide products: the rates and factors are data, so the product must not overflow.
    const int64_t change = int64_t(amount / -100) * factor * rate / 100;
    const int64_t next = std::clamp<int64_t>(int64_t(drainAmount) + change, 0, std::max(drainCap, 0));
    drainAmount = int32_t(next);
    return drainAmount <= 0 ? 1 : 0;
}

void SP_GAUGE::EndDrain()
{
    if (state != 1) return;
    state = factorSelect = drainRateSelect = settleRateSelect = 0;
}

void SP_GAUGE::SetDrainScale(int32_t percent)
{
    if (state == 1) drainScale = percent;
}

void SP_GAUGE::CopyStateFrom(const SP_GAUGE& other)
{
    const SP_GAUGE keep = *this;
    *this = other;
    gainRate = keep.gainRate;
    max = keep.max;
    rateA = keep.rateA;
    rateB = keep.rateB;
    factor0 = keep.factor0;
    factor1 = keep.factor1;
    factor2 = keep.factor2;
    flashTrigger = keep.flashTrigger;
}

// Every object's image holds a gauge, so its two routines expand the field visit in place.
__attribute__((flatten)) size_t SP_GAUGE::SaveState(std::span<uint8_t> out) const
{
    return SaveRecordImage(*this, out, kStateSize, GaugeFields{});
}

__attribute__((flatten)) size_t SP_GAUGE::LoadState(std::span<const uint8_t> in)
{
    return LoadRecordImage(*this, in, kStateSize, GaugeFields{});
}
