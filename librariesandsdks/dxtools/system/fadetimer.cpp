/*
 * Moves an integer from a start value by a delta over a number of frames. A Start or fade call
 * sets range and duration, Step advances one frame while active, and Value computes the current
 * point from the elapsed count. Elapsed equal to duration means finished, so setting both to 1
 * completes at once.
 */
#include "librariesandsdks/dxtools/system/fadetimer.h"

#include "librariesandsdks/dxtools/formats/int32wrap.h"

void FADE_TIMER::Reset()
{
    active = 0;
    start = delta = 0;
    duration = elapsed = 1;
    ClearPayload();
}

void FADE_TIMER::Start(int32_t from, int32_t to, int32_t frames)
{
    active = 1;
    SetRange(from, to);
    ClearPayload();
    SetDuration(frames);
}

void FADE_TIMER::SetDuration(int32_t frames)
{
    if (frames <= 0) {
        duration = elapsed = 1;
    } else {
        duration = frames;
        elapsed = 0;
    }
}

void FADE_TIMER::SetSpeed(int32_t kind)
{
    static constexpr int32_t kFrames[6] = {180, 135, 90, 60, 40, 20};
    // Kind 6 finishes instantly; other values outside 0 to 5 leave the duration and elapsed count
    // as they were.
    if (kind >= 0 && kind <= 5) {
        duration = kFrames[kind];
        elapsed = 0;
    } else if (kind == 6) {
        duration = elapsed = 1;
    }
}

void FADE_TIMER::FadeIn(int32_t kind)
{
    active = 1;
    start = 0;
    delta = 255;
    SetSpeed(kind);
}

void FADE_TIMER::FadeOut(int32_t kind)
{
    active = 1;
    start = 255;
    delta = -255;
    SetSpeed(kind);
}

void FADE_TIMER::SetRange(int32_t from, int32_t to)
{
    start = from;
    delta = SubWrap32(to, from);
}

void FADE_TIMER::SetPayload(int32_t x, int32_t y, int32_t z)
{
    payloadX = x;
    payloadY = y;
    payloadZ = z;
}

void FADE_TIMER::ClearPayload() { SetPayload(0, 0, 0); }

void FADE_TIMER::Step()
{
    if (active && elapsed < duration) ++elapsed;
}

bool FADE_TIMER::IsDone() const { return active && elapsed == duration; }

int32_t FADE_TIMER::Value() const
{
    const int32_t d = duration > 0 ? duration : 1;
    // The product is taken in 64 bits so that it cannot overflow. A fade-in at frame 20 of 60
    // gives 0 + 20 * 255 / 60 = 85.
    return start + int32_t(int64_t(elapsed) * delta / d);
}
