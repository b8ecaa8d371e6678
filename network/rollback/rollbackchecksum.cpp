#include "network/rollback/rollbackchecksum.h"

#include <bit>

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

}  // namespace

void CRollbackChecksum::Through(const uint8_t* upTo)
{
    if (upTo == nullptr || upTo <= next_) return;
    // The lanes live in locals so that each stays in a register; the four chains then run side by
    // side instead of waiting on each other through memory.
    uint64_t lane0 = lanes_[0], lane1 = lanes_[1], lane2 = lanes_[2], lane3 = lanes_[3];
    const uint8_t* p = next_;
    const size_t n = size_t(upTo - p);
    size_t i = 0;
    // Two blocks a step: the loop's own count and test are paid once per 64 bytes.
    for (; i + 64 <= n; i += 64) {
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
        lane0 = Mix(lane0, LittleEndianWord(p + i));
        lane1 = Mix(lane1, LittleEndianWord(p + i + 8));
        lane2 = Mix(lane2, LittleEndianWord(p + i + 16));
        lane3 = Mix(lane3, LittleEndianWord(p + i + 24));
    }
    lanes_[0] = lane0;
    lanes_[1] = lane1;
    lanes_[2] = lane2;
    lanes_[3] = lane3;
    next_ = p + i;
}

int32_t CRollbackChecksum::Finish(const uint8_t* end)
{
    Through(end);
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
