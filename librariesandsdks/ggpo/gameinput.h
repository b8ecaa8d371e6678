// One frame's inputs of every player: the frame number and input size x players bytes.
#pragma once

#include <cstdint>
#include <cstring>

#include "librariesandsdks/ggpo/ggponet.h"

// Stores input bits in a fixed, zero-filled buffer, so that two inputs of one size compare by
// their first size bytes. Bit i is in byte i / 8, counted from the low bit: bit 9 is value 2 in
// byte 1. Callers keep i below kMaxBytes * 8.
struct GameInput {
    static constexpr int kMaxBytes = GGPO_MAX_INPUT_BYTES * GGPO_MAX_PLAYERS;
    static constexpr int kNullFrame = -1;

    int32_t frame = kNullFrame;
    int32_t size = 0;  // bytes in use
    uint8_t bits[kMaxBytes] = {};

    void Init(int32_t f, const uint8_t* data, int32_t bytes)
    {
        frame = f;
        size = bytes < 0 ? 0 : (bytes > kMaxBytes ? kMaxBytes : bytes);
        std::memset(bits, 0, sizeof bits);
        // Null data leaves a zero input of the given size.
        if (data && size) std::memcpy(bits, data, size_t(size));
    }
    [[nodiscard]] bool Value(int i) const { return (bits[i / 8] & (1 << (i % 8))) != 0; }
    void Set(int i) { bits[i / 8] = uint8_t(bits[i / 8] | (1 << (i % 8))); }
    void Clear(int i) { bits[i / 8] = uint8_t(bits[i / 8] & ~(1 << (i % 8))); }
    void Erase() { std::memset(bits, 0, sizeof bits); }
    [[nodiscard]] bool Equal(const GameInput& other, bool bitsOnly) const
    {
        if (!bitsOnly && frame != other.frame) return false;
        return size == other.size && std::memcmp(bits, other.bits, size_t(size)) == 0;
    }
};
