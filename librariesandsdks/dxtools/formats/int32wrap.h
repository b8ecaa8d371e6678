// 32-bit arithmetic on values that come from data files. Sums and products wrap as two's
// complement, as the game's own 32-bit arithmetic does, and conversions from floating point
// saturate at the int32 range. No value in a file can make them undefined.
#pragma once

#include <cstdint>
#include <limits>

// The low 32 bits of a wider result, as a signed word.
inline int32_t WrapToInt32(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

inline int32_t AddWrap32(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline int32_t SubWrap32(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

inline int32_t MulWrap32(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Truncation towards zero, held inside the int32 range; NaN gives 0.
inline int32_t SaturateToInt32(double value)
{
    if (value != value) return 0;
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}
