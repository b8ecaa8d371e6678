// The preset selections the character select starts from.
#pragma once

#include <cstdint>

// The preset selections the character select starts from: per side a character and a colour, the
// preset flag, a stage and a BGM value. Word indexes of the accessors: 0-1 characters, 2-3 colours,
// 4 stage, 5 BGM.
struct PresetSelections {
    int32_t chara[2] = {-1, -1};
    int32_t color[2] = {0, 0};
    uint8_t autoDecided = 0;
    int32_t stage = -1;
    int32_t bgm = -1;
};
PresetSelections& GetPresetSelections();
// Sets the preset flag; a side without a preset character takes the table's default character of
// its side (0 when the list is too short) with colour 0.
void PresetDefaultSelections();
void ClearPresetActive();
[[nodiscard]] bool IsPresetActive();
// 0 for an index outside 0..5; a write there changes nothing.
[[nodiscard]] int32_t GetPresetWord(int32_t index);
void SetPresetWord(int32_t index, int32_t value);
