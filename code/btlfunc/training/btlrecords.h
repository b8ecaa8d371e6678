// Small battle records written field by field in big-endian order into the whole-battle image and
// the per-character state: a word pair, a ten-word block, the command parser's ten direction
// masks, a character sub-record and a named entry list. Each routine writes into or reads from a
// buffer and returns the bytes it wrote or read; 0 (nothing done) when the buffer is too short.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct WordPair {
    static constexpr size_t kSize = 8;
    int32_t first = 0, second = 0;
    size_t Save(std::span<uint8_t> out) const;
    size_t Load(std::span<const uint8_t> in);
};

struct TenWordBlock {
    static constexpr size_t kSize = 40;
    std::array<int32_t, 10> words{};
    size_t Save(std::span<uint8_t> out) const;
    size_t Load(std::span<const uint8_t> in);
};

// The current battle's command direction masks (the bit of each numpad direction), 40 bytes; 0
// for a buffer shorter than that.
constexpr size_t kCommandDirectionMasksBytes = 40;
size_t SaveCommandDirectionMasks(std::span<uint8_t> out);
size_t LoadCommandDirectionMasks(std::span<const uint8_t> in);

struct CharaSubRecord {
    static constexpr size_t kSize = 32;
    std::array<int32_t, 4> ints{};
    std::array<int16_t, 8> shorts{};
    size_t Save(std::span<uint8_t> out) const;
    size_t Load(std::span<const uint8_t> in);
};

struct EntryList {
    struct Entry {
        int32_t a = 0, b = 0;
        int16_t c = 0, d = 0;
        bool operator==(const Entry&) const = default;
    };
    int32_t head = 0;
    int32_t tail = 0;
    std::vector<Entry> entries;

    [[nodiscard]] size_t Size() const { return 12 + 12 * entries.size(); }
    size_t Save(std::span<uint8_t> out) const;
    // The stored count is bounded by the bytes that follow: a count the buffer cannot hold loads
    // nothing.
    size_t Load(std::span<const uint8_t> in);
};
