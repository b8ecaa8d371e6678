// The preset selections the character select starts from.
#pragma once

#include <cstdint>

// The preset selections the character select starts from: per side a character, a stage and a BGM
// value (-1: the stage's own). The preset colours and the preset flag are words of the character
// select (its presetColor and autoDecided). Word indexes of the accessors: 0-1 characters, 2-3
// colours, 4 stage, 5 BGM.
struct PresetSelections {
    int32_t chara[2] = {-1, -1};
    int32_t stage = 0;  // 0: a random stage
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
// The preset goes into the character select: both sides' characters and colours, the battle stage
// the preset names, and the local side's preset mark and music. Returns the music value.
int32_t ApplyPresetSelections();
