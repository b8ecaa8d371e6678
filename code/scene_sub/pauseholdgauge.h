// The gauge a held pause button fills: "PLAYER n PAUSE" over a bar that grows with the frames the
// button has been held, drawn from the fourth frame on and fading in as the hold nears its end.
// The battle's hold-to-pause and the room's extra menu over the screens share it.
#pragma once

#include <cstdint>

// Nothing for a hold shorter than 4 frames (`needed`), nor while `frames` is 3 or less or above
// `needed`. A negative `player` draws the bar without the caption.
void DrawPauseHoldGauge(int32_t player, int32_t frames, int32_t needed);
