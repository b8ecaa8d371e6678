#include "network/rollback/rollbackchecksum.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/bytestream.h"

namespace {

// Four independent lanes over little-endian 8-byte words, each mixed by a rotation and an odd
// multiplier, then folded and finished with a full avalanche. A saved frame is hundreds of
// kilobytes and is summed once per simulated frame, so the sum must cost little beside the save
// itself; any changed byte still changes the result.
constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

[[gnu::always_inline]] inline uint64_t Mix(uint64_t lane, uint64_t word)
{
    return std::rotl(lane ^ word, 29) * kMultiplier;
}

// Inlined: the sum reads four of these per 32 bytes.
[[gnu::always_inline]] inline uint64_t LittleEndianWord(const uint8_t* p)
{
    return uint64_t(bytes::LoadU32LE(p)) | uint64_t(bytes::LoadU32LE(p + 4)) << 32;
}

// The stride of the four lanes: one 8-byte word each.
constexpr size_t kBlock = 32;

// Mixes the whole 32-byte blocks of the `n` bytes at `from` into the lanes and answers how many
// bytes that was; with a `to`, each block is also copied there as it is read.
template <bool kCopy>
size_t MixBlocks(uint64_t (&lanes)[4], const uint8_t* from, uint8_t* to, size_t n)
{
    // The lanes live in locals so that each stays in a register; the four chains then run side by
    // side instead of waiting on each other through memory.
    uint64_t lane0 = lanes[0], lane1 = lanes[1], lane2 = lanes[2], lane3 = lanes[3];
    const uint8_t* p = from;
    size_t i = 0;
    // Two blocks a step: the loop's own count and test are paid once per 64 bytes.
    for (; i + 64 <= n; i += 64) {
        if constexpr (kCopy) std::memcpy(to + i, p + i, 64);
        lane0 = Mix(lane0, LittleEndianWord(p + i));
        lane1 = Mix(lane1, LittleEndianWord(p + i + 8));
        lane2 = Mix(lane2, LittleEndianWord(p + i + 16));
        lane3 = Mix(lane3, LittleEndianWord(p + i + 24));
        lane0 = Mix(lane0, LittleEndianWord(p + i + 32));
        lane1 = Mix(lane1, LittleEndianWord(p + i + 40));
        lane2 = Mix(lane2, LittleEndianWord(p + i + 48));
        lane3 = Mix(lane3, LittleEndianWord(p + i + 56));
    }
    for (; i + 32 <= n; i += 32) {
        if constexpr (kCopy) std::memcpy(to + i, p + i, 32);
        lane0 = Mix(lane0, LittleEndianWord(p + i));
        lane1 = Mix(lane1, LittleEndianWord(p + i + 8));
        lane2 = Mix(lane2, LittleEndianWord(p + i + 16));
        lane3 = Mix(lane3, LittleEndianWord(p + i + 24));
    }
    lanes[0] = lane0;
    lanes[1] = lane1;
    lanes[2] = lane2;
    lanes[3] = lane3;
    return i;
}

// Copies `n` bytes in fixed 256-byte steps (each sixteen vector moves in and out), then the rest.
// A frame whose sum is deferred copies its kept images here, about a hundred kilobytes a save (the
// profiles, the side records): a step this long pays the loop's own count and test once per 256
// bytes, where 64-byte steps spent a third of the copy's instructions on them.
void CopyBlocks(uint8_t* to, const uint8_t* from, size_t n)
{
    constexpr size_t kStep = 256;
    size_t i = 0;
    for (; i + kStep <= n; i += kStep) std::memcpy(to + i, from + i, kStep);
    std::memcpy(to + i, from + i, n - i);
}

}  // namespace

CRollbackChecksum CRollbackChecksum::Deferred(const uint8_t* begin)
{
    CRollbackChecksum sum(begin);
    sum.deferred_ = true;
    return sum;
}

void CRollbackChecksum::SumThrough(const uint8_t* upTo)
{
    if (upTo == nullptr || upTo <= next_) return;
    next_ += MixBlocks<false>(lanes_, next_, nullptr, size_t(upTo - next_));
}

void CRollbackChecksum::Through(const uint8_t* upTo)
{
    if (!deferred_) SumThrough(upTo);
}

void CRollbackChecksum::CopyThrough(uint8_t* to, const uint8_t* from, size_t n)
{
    if (n == 0) return;
    Through(to);
    // A deferred sum sums nothing yet.
    if (deferred_) {
        CopyBlocks(to, from, n);
        return;
    }
    // Bytes before the summed ones would change what is summed already: copied as they are.
    if (to < next_) {
        std::memcpy(to, from, n);
        return;
    }
    // The block that `to` falls inside is finished by a plain copy and summed once whole; then the
    // whole blocks are copied and summed together, and the rest is copied to be summed later.
    const size_t open = size_t(to - next_);
    const size_t head = open == 0 ? 0 : std::min(n, kBlock - open);
    std::memcpy(to, from, head);
    Through(to + head);
    if (next_ != to + head) return;
    const size_t whole = MixBlocks<true>(lanes_, from + head, to + head, n - head);
    next_ += whole;
    std::memcpy(to + head + whole, from + head + whole, n - head - whole);
}

int32_t CRollbackChecksum::Finish(const uint8_t* end)
{
    SumThrough(end);
    const size_t n = end ? size_t(end - begin_) : 0;
    uint64_t tail = 0;
    uint64_t shift = 0;
    for (const uint8_t* p = next_; p < end; ++p, shift = (shift + 8) & 63) {
        tail ^= uint64_t(*p) << shift;
        if (shift == 56) {
            lanes_[0] = Mix(lanes_[0], tail);
            tail = 0;
        }
    }
    next_ = end ? end : next_;
    uint64_t h = uint64_t(n) * kMultiplier;
    for (uint64_t v : lanes_) h = std::rotl(h ^ v, 31) * kMultiplier;
    h ^= tail;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return int32_t(uint32_t(h ^ (h >> 32)));
}

int32_t RollbackChecksum(std::span<const uint8_t> bytes)
{
    CRollbackChecksum sum(bytes.data());
    return sum.Finish(bytes.data() + bytes.size());
}
