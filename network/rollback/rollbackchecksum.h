// The checksum of a saved frame. It can be taken while the frame is written: the writer hands over
// how far it has written, the whole 32-byte blocks up to there are summed at once, while they are
// still in the cache and beside the writing work, and the end finishes the sum over the rest. A
// frame whose checksum may never be read is written with a deferred sum instead: the writer's
// hand-overs sum nothing, and the whole is summed only if the sum is finished.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class CRollbackChecksum {
public:
    // A sum of the bytes written from `begin` on.
    explicit CRollbackChecksum(const uint8_t* begin) : begin_(begin), next_(begin) {}
    // A sum of the bytes written from `begin` on that is taken only when it is finished.
    [[nodiscard]] static CRollbackChecksum Deferred(const uint8_t* begin);

    // Sums the whole 32-byte blocks before `upTo` that are not summed yet.
    void Through(const uint8_t* upTo);
    // Writes `n` bytes from `from` at `to`, the frame's next bytes (everything before `to` is
    // written), and sums the whole blocks among them as they are copied: a block made elsewhere
    // (a kept image, a staged section) is read once instead of copied and then read again.
    void CopyThrough(uint8_t* to, const uint8_t* from, size_t n);
    // The checksum of the bytes from `begin` to `end`; what is not summed yet is summed first.
    [[nodiscard]] int32_t Finish(const uint8_t* end);

private:
    // Sums the whole 32-byte blocks before `upTo` that are not summed yet, deferred or not.
    void SumThrough(const uint8_t* upTo);

    const uint8_t* begin_;
    const uint8_t* next_;
    bool deferred_ = false;
    uint64_t lanes_[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull, 0x082EFA98EC4E6C89ull};
};

// The checksum of a saved frame over the written bytes (a fast word-wise hash).
[[nodiscard]] int32_t RollbackChecksum(std::span<const uint8_t> bytes);
