// Seeded subtractive random generators (lagged subtraction modulo 2^31 - 1, second index running
// 21 places ahead of the first): one master and ten per purpose. Arithmetic wraps at 32 bits as
// the original 32-bit build did, so sequences match for every seed, 2^31 - 1 and -2^31 included.
// The state saves and loads as 58 big-endian words for battle snapshots.
#pragma once

#include <cstddef>
#include <cstdint>

class CRandomGenerator {
public:
    static constexpr int32_t kModulus = 2147483647;
    static constexpr size_t kStateSize = 232;  // 58 words

    void Seed(int32_t value);
    // 0 .. 2147483646.
    int32_t Next();
    // [0, bound) for a positive bound; one draw as Next.
    int32_t NextBelow(int32_t bound);
    // [0, 1).
    double NextFloat();

    // Writes index, table[0..55] and draw counter big-endian; returns 232.
    size_t SaveState(uint8_t* buffer) const;
    // Reads the same; returns 232. A state whose index is outside 0..55 is corrupt: 0 is
    // returned and the generator does not change.
    size_t LoadState(const uint8_t* buffer);
    size_t LoadState(const uint8_t* buffer, size_t size);

    [[nodiscard]] int32_t Index() const { return index_; }
    [[nodiscard]] int32_t DrawCount() const { return drawCount_; }
    [[nodiscard]] int32_t TableEntry(int i) const { return table_[i]; }

private:
    int32_t index_ = 0;
    int32_t table_[56] = {};
    int32_t drawCount_ = 0;
};

constexpr int kPurposeRandomCount = 10;

CRandomGenerator& GetMasterRandom();
// Per-purpose generator 0..9 (clamped).
CRandomGenerator& GetPurposeRandom(int n);

void SeedMasterRandom(int32_t value);
int32_t MasterRandNext();

void SeedPurposeRandom(int n, int32_t value);
int32_t PurposeRandNext(int n);

// Seeds the master from the time, each per-purpose generator 0..9 from the master's next draws,
// then the master from the time again.
void ReseedAll();
// Seconds since 1970.
int64_t CurrentTimeSeconds();
