// The preset selections the character select starts from.
#pragma once

#include <cstdint>

// The preset selections the character select starts from: per side a character, a stage and a BGM
// value (-1: the stage's own). The preset colours and the preset flag are words of the character
// select (its presetColor and autoDecided).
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
// The preset goes into the character select: both sides' characters and colours, the battle stage
// the preset names, and the local side's preset mark and music. Returns the music value.
int32_t ApplyPresetSelections();
