// A pair of fixed-size state buffers that keep the current and the previous copy of a
// 6,144-byte block.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// A 6,144-byte state block with its valid byte.
struct STATE_BUFFER {
    static constexpr size_t kSize = 6144;

    std::array<uint8_t, kSize> block{};
    uint8_t valid = 0;

    // Clears, then keeps the first min(length, 6144) bytes; valid.
    void Set(const uint8_t* src, size_t length);
    void CopyFrom(const STATE_BUFFER& other);
    void Clear();
    // False when not valid; else copies min(length, 6144) bytes.
    bool Get(uint8_t* dst, size_t length) const;
};

struct STATE_BUFFER_PAIR {
    STATE_BUFFER current;
    STATE_BUFFER previous;

    // The current block becomes the previous one; the new one is set.
    void Push(const uint8_t* src, size_t length);
    bool GetPrevious(uint8_t* dst, size_t length) const { return previous.Get(dst, length); }
    void ClearBoth();
};
