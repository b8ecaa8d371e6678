// The forward-pressure record of a side (btlpressure.h), which the battle holds one of per side.
#pragma once

#include <cstdint>

struct PRESSURE_RECORD {
    static constexpr int32_t kCentreY = -32000;
    int32_t centreX = 0, centreY = 0;
    int32_t stepX = 0, stepY = 0;
    int32_t counter = 0;  // net advancing (+1) and retreating (-1) frames
    int32_t amount = 0;   // the gauge amount of this frame before the gauge rules
};
