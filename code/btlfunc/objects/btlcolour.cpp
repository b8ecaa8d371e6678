/*
 * Turns a running flash into per-channel values for additive or multiplying colour, and keeps a
 * damage-like reduction that grows by raises and wears off by steps. The flash functions only read
 * the state: frames left and total frames give the strength, and the mode byte picks its curve.
 */
#include "code/btlfunc/objects/btlcolour.h"

#include <algorithm>
#include <cmath>

namespace {

int16_t FramesLeft(const FLASH_STATE& e) { return e.halves[0]; }
int16_t Total(const FLASH_STATE& e) { return e.halves[1]; }
int16_t Fade(const FLASH_STATE& e) { return e.halves[2]; }

// A triangle wave over 31 frames: 1 at f = 0, 0 at 15 and 1 again at 30.
float Pulse(int32_t f) { return std::fabs(2.0f * float(f % 31) / 30.0f - 1.0f); }

std::array<int32_t, 3> Channels(int32_t colour)
{
    return {(colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF};
}

} // namespace

namespace colour_effect {

void Set(FLASH_STATE& e, int32_t colour, uint8_t mode, int16_t frames, int16_t fade, bool multiply)
{
    e.word = colour;
    e.byte = mode;
    // Frames left and total start equal. Capping the fade for multiply lets its blend reach the
    // end within the effect's life.
    e.halves = {frames, frames, multiply ? std::min(fade, frames) : fade};
}

void Reset(FLASH_STATE& e)
{
    e.word = -1;
    e.halves = {0, 0, 0};
    e.byte = 0;
}

std::array<int32_t, 3> Add(const FLASH_STATE& e)
{
    const int32_t f = FramesLeft(e), t = Total(e), fade = Fade(e);
    // Adding 0 changes nothing, so an expired effect is neutral; Multiply returns 255 for the same
    // reason.
    if (f <= 0) return {0, 0, 0};
    float s = 0.0f;
    switch (e.byte) {
    case 0: s = t == 0 ? 0.0f : float(f) / float(t); break;
    case 1: s = float(f % 4) / 3.0f; break;
    case 2: s = Pulse(f); break;
    // Ramps in, holds, then ramps out. With total 20 and fade 5, 18 frames left give 2/5, 10 give
    // 1 and 3 give 3/5.
    case 3:
        if (fade <= 0) s = 1.0f;
        else if (t - f < fade) s = float(t - f) / float(fade);
        else if (f >= fade) s = 1.0f;
        else s = float(f) / float(fade);
        break;
    default: s = 0.0f; break;
    }
    std::array<int32_t, 3> c = Channels(e.word);
    for (int32_t& v : c) v = int32_t(float(v) * s);
    return c;
}

std::array<int32_t, 3> Multiply(const FLASH_STATE& e)
{
    const int32_t f = FramesLeft(e), t = Total(e), fade = Fade(e);
    if (f <= 0) return {255, 255, 255};
    // Progress of the fade since the start, held at 1. Mode 0 leaves the colour along it and mode
    // 4 enters; without a fade it stays 0, so mode 0 shows the full colour.
    const float c = fade > 0 ? std::min(float(t - f) / float(fade), 1.0f) : 0.0f;
    float s = 0.0f;
    switch (e.byte) {
    case 0: s = 1.0f - c; break;
    case 1: s = float(f % 4) / 3.0f; break;
    case 2: s = Pulse(f); break;
    case 3: s = 1.0f; break;
    case 4: s = c; break;
    default: s = 0.0f; break;
    }
    std::array<int32_t, 3> ch = Channels(e.word);
    // Blends from neutral 255 towards the channel: 55 at strength 0.5 gives 155.
    for (int32_t& v : ch) v = 255 + int32_t(float(v - 255) * s);
    return ch;
}

} // namespace colour_effect

int32_t REDUCTION_RECORD::Apply(int32_t amount) const
{
    // Reduction counts in ten-thousandths: 250 at 3000 becomes 175. The product is formed in 64
    // bits so that it cannot overflow.
    return int32_t(int64_t(amount) * (10000 - reduction) / 10000);
}

void REDUCTION_RECORD::Raise(int32_t percent, int32_t total)
{
    // Percent is the share of the remainder that is kept: from 5000, 20 percent gives 9000. A
    // total of 30 then caps it at 7000, so at least 30 percent still gets through.
    const int64_t raised = 10000 - int64_t(std::min(percent, 100)) * (10000 - reduction) / 100;
    const int64_t cap = std::min<int64_t>(10000 - int64_t(total) * 100, 10000);
    reduction = int32_t(std::min(raised, cap));
}

void REDUCTION_RECORD::Step()
{
    // The call that brings the delay to 0 already reduces: a delay of 3 skips two calls and acts
    // on the third.
    if (delay > 0 && --delay > 0) return;
    reduction = std::max(0, reduction - step);
}

void REDUCTION_RECORD::Clear() { delay = reduction = 0; }

void REDUCTION_RECORD::Save(bytes::ByteWriter& out) const
{
    for (int32_t v : {period, step, spare, delay, reduction}) out.i32be(v);
}

bool REDUCTION_RECORD::Load(bytes::ByteReader& in)
{
    // Read into a temporary, so input that ends early leaves this record unchanged. The field
    // order must match Save.
    REDUCTION_RECORD r;
    for (int32_t* v : {&r.period, &r.step, &r.spare, &r.delay, &r.reduction}) *v = in.i32be();
    if (!in.ok()) return false;
    *this = r;
    return true;
}
