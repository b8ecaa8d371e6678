// The colour editor's custom colour table: for each character (64 places, 0-27 used) eight
// records of eight colour numbers, and the default record of every position. The system player
// record keeps a packed copy (one byte per number) in its custom colour block.
#pragma once

#include <array>
#include <cstdint>

class CustomColorRecords {
public:
    static constexpr int32_t kCharaPlaces = 64;
    static constexpr int32_t kRecords = 8;
    static constexpr int32_t kNumbers = 8;
    using Record = std::array<int32_t, kNumbers>;

    // Record s of character c; a scratch record outside the table.
    Record& At(int32_t chara, int32_t slot);
    Record& DefaultAt(int32_t chara, int32_t slot);
    // Writes the low byte of every number, 64 x c + 8 x s + p, into a 4,096-byte block.
    void PackInto(uint8_t* block) const;
    // Takes the numbers back from a packed block.
    void UnpackFrom(const uint8_t* block);

private:
    std::array<std::array<Record, kRecords>, kCharaPlaces> records_{};
    std::array<std::array<Record, kRecords>, kCharaPlaces> defaults_{};
    Record scratch_{};
};

CustomColorRecords& GetCustomColorRecords();
