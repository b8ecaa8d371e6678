// The easing curves that screen motions share: a progress t in 0..1 turned into a factor.
#pragma once

#include <cstdint>

// t (0..1) eased by kind: 0 linear, 2 quadratic in, 3 in-out, 4 out-in; every other kind
// (1 included) quadratic out.
float EaseValue(int32_t kind, float t);
