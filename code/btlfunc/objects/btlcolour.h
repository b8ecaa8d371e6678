// Colour effects that tint an object's sprite (an added colour and a multiplied colour, each with
// its own timeline), and the reduction record that scales amounts down by a decaying reduction.
#pragma once

#include <array>
#include <cstdint>

#include "code/btlfunc/objects/btlobject.h"
#include "base/bytestream.h"

// A colour effect kept in an object's flash record: the colour word (0x00RRGGBB, -1 reset), frames
// left, total frames and fade frames in the three halves, the mode in the byte.
namespace colour_effect {

void Set(FLASH_STATE& e, int32_t colour, uint8_t mode, int16_t frames, int16_t fade, bool multiply);
void Reset(FLASH_STATE& e);
// The channels to add (0..255 each) and the channels to multiply by (255 leaves the sprite).
std::array<int32_t, 3> Add(const FLASH_STATE& e);
std::array<int32_t, 3> Multiply(const FLASH_STATE& e);

} // namespace colour_effect

struct REDUCTION_RECORD {
    int32_t period = 60, step = 100, spare = 10, delay = 0, reduction = 0;

    int32_t Apply(int32_t amount) const;
    void Raise(int32_t percent, int32_t total);
    void Step();
    void Clear();
    // Five big-endian words (20 bytes); Load is false for a short record.
    void Save(bytes::ByteWriter& out) const;
    bool Load(bytes::ByteReader& in);
};
