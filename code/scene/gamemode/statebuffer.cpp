/*
 * Keeps a block and its predecessor as full copies, with a valid byte that tells an unset block
 * from one full of zeros.
 */
#include "code/scene/gamemode/statebuffer.h"

#include <algorithm>
#include <cstring>

void STATE_BUFFER::Set(const uint8_t* src, size_t length)
{
    // Clearing first zeroes the tail behind a short source; src must therefore not point into this
    // block.
    Clear();
    if (src != nullptr) std::memcpy(block.data(), src, std::min(length, kSize));
    // A null source also ends up valid, as a block of zeros.
    valid = 1;
}

void STATE_BUFFER::CopyFrom(const STATE_BUFFER& other)
{
    block = other.block;
    valid = other.valid;
}

void STATE_BUFFER::Clear()
{
    block.fill(0);
    valid = 0;
}

bool STATE_BUFFER::Get(uint8_t* dst, size_t length) const
{
    if (valid == 0) return false;
    if (dst != nullptr) std::memcpy(dst, block.data(), std::min(length, kSize));
    return true;
}

void STATE_BUFFER_PAIR::Push(const uint8_t* src, size_t length)
{
    // Must run before Set, which overwrites the current block.
    previous.CopyFrom(current);
    current.Set(src, length);
}

void STATE_BUFFER_PAIR::ClearBoth()
{
    current.Clear();
    previous.Clear();
}
