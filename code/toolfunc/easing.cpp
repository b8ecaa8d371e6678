/*
 * Turns progress into an easing factor; the halves of kinds 3 and 4 meet at 0.5, and kind 3 maps
 * 0.25 to 0.125.
 */
#include "code/toolfunc/easing.h"

namespace {

float Square(float v) { return v * v; }

}  // namespace

float EaseValue(int32_t kind, float t)
{
    switch (kind) {
    case 0: return t;
    case 2: return t * t;
    case 3: return t <= 0.5f ? Square(2.0f * t) / 2.0f : (1.0f - Square(2.0f - 2.0f * t)) / 2.0f + 0.5f;
    case 4: return t <= 0.5f ? (1.0f - Square(1.0f - 2.0f * t)) / 2.0f : Square(2.0f * t - 1.0f) / 2.0f + 0.5f;
    default: return 1.0f - Square(1.0f - t);
    }
}
