/*
 * Keeps one table of colour numbers for the whole program and copies it to and from a flat byte
 * block, with index checks on single lookups.
 */
#include "code/playerresult/customcolours.h"

#include <cstddef>

namespace {
bool InTable(int32_t chara, int32_t slot)
{
    return chara >= 0 && chara < CustomColorRecords::kCharaPlaces && slot >= 0 && slot < CustomColorRecords::kRecords;
}
}  // namespace

CustomColorRecords::Record& CustomColorRecords::At(int32_t chara, int32_t slot)
{
    // The shared scratch record is zeroed on each miss, so what was written through an earlier bad
    // index is gone; a later miss also clears references still held.
    if (!InTable(chara, slot)) return scratch_ = Record{};
    return records_[size_t(chara)][size_t(slot)];
}

CustomColorRecords::Record& CustomColorRecords::DefaultAt(int32_t chara, int32_t slot)
{
    if (!InTable(chara, slot)) return scratch_ = Record{};
    return defaults_[size_t(chara)][size_t(slot)];
}

void CustomColorRecords::PackInto(uint8_t* block) const
{
    // Character 2, slot 3, number 5 goes to byte 128 + 24 + 5 = 157.
    for (size_t c = 0; c < size_t(kCharaPlaces); ++c)
        for (size_t s = 0; s < size_t(kRecords); ++s)
            for (size_t p = 0; p < size_t(kNumbers); ++p) block[64 * c + 8 * s + p] = uint8_t(records_[c][s][p]);
}

void CustomColorRecords::UnpackFrom(const uint8_t* block)
{
    for (size_t c = 0; c < size_t(kCharaPlaces); ++c)
        for (size_t s = 0; s < size_t(kRecords); ++s)
            for (size_t p = 0; p < size_t(kNumbers); ++p) records_[c][s][p] = block[64 * c + 8 * s + p];
}

CustomColorRecords& GetCustomColorRecords()
{
    static CustomColorRecords table;
    return table;
}
