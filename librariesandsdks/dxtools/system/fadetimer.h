// A frame-counted integer tween from a start value to an end value, with five preset speeds,
// instant completion and three free payload values.
#pragma once

#include <cstdint>

struct FADE_TIMER {
    int32_t active = 0;
    int32_t payloadX = 0, payloadY = 0, payloadZ = 0;
    int32_t start = 0;
    int32_t delta = 0;
    int32_t duration = 1;
    int32_t elapsed = 1;

    void Reset();
    void Start(int32_t from, int32_t to, int32_t frames);
    void SetDuration(int32_t frames);
    void SetSpeed(int32_t kind);
    void FadeIn(int32_t kind);
    void FadeOut(int32_t kind);
    void SetRange(int32_t from, int32_t to);
    void SetPayload(int32_t x, int32_t y, int32_t z);
    void ClearPayload();
    void Step();
    bool IsDone() const;
    int32_t Value() const;
    int32_t IsActive() const { return active; }
    int32_t PayloadX() const { return payloadX; }
    int32_t PayloadY() const { return payloadY; }
    int32_t PayloadZ() const { return payloadZ; }
};
