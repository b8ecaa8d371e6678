// What the cockpit's part files share: the frame time the parts' clocks run by, the formatting of
// their texts, the scrolling strips of the bars, the state-record helpers and the one-draw-late
// guarded draw. Internal to the cockpit (code/btlfunc/gauge/cockpit*.cpp).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "code/btlfunc/gauge/cockpit.h"

namespace cockpit_part {

inline constexpr float kFrameSeconds = 1.0f / 60.0f;

inline std::string Format(const char* pattern, auto... values)
{
    char text[128];
    std::snprintf(text, sizeof(text), pattern, values...);
    return text;
}

inline int32_t PositiveMod(int32_t v, int32_t m) { return ((v % m) + m) % m; }

inline float Fraction(float v) { return v - std::floor(v); }

// A scrolling strip of a `cycle`-texel source row, in two pieces where the source wraps.
inline void QueueWrapped(HUD_SPRITE s, int32_t cycle, auto queue)
{
    const int32_t width = s.w;
    const int32_t first = std::min(cycle - s.srcX, width);
    s.w = s.srcW = first;
    queue(s);
    if (first < width) {
        s.x += first;
        s.srcX = 0;
        s.w = s.srcW = width - first;
        queue(s);
    }
}

inline void PutFloat(bytes::ByteWriter& out, float v) { out.f32le(v); }
inline uint8_t Flag(uint8_t v) { return v != 0 ? 1 : 0; }

// Runs `draw` with the part's fields as the previous draw recorded them, then puts the live fields
// back: a draw shows the state of the previous draw and changes nothing.
template <class Part>
void GuardedDraw(Part& part, auto draw)
{
    bytes::ByteWriter record;
    part.SaveState(record);
    part.guard.Push(record.data());
    if (part.guard.backupValid) {
        bytes::ByteReader previous(part.guard.Previous());
        part.LoadState(previous);
    }
    draw();
    if (part.guard.currentValid) {
        bytes::ByteReader current(part.guard.Current());
        part.LoadState(current);
    }
}

}  // namespace cockpit_part
