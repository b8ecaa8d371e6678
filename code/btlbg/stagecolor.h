// The stage's colour words that battle scripts set: the background colour (ARGB, -1 opaque
// white) and background specular colour (RGB, 0 none) that tint the stage picture and its
// objects, and a reserved character tint (-1 none). The battle world holds them
// (BTL_SCRIPT_WORDS::stageColours), so they are part of the whole-battle snapshot.
#pragma once

#include <cstdint>
#include <span>

constexpr int32_t kStageColorStateBytes = 12;

void SetStageBgColor(uint32_t argb);
uint32_t GetStageBgColor();
void SetStageBgSpecular(uint32_t rgb);
uint32_t GetStageBgSpecular();
uint32_t GetStageCharaTint();
// Background colour -1, specular 0, character tint -1, and the cut-in blackout's render flag
// on: run whenever a round's set-up words are cleared.
void ResetStageColors();

// The 12-byte snapshot block, big-endian words: character tint, background colour, background
// specular colour. Both return 12; Load needs 12 bytes and leaves the words as they are otherwise
// (returning 0).
int32_t SaveStageColorState(std::span<uint8_t> out);
int32_t LoadStageColorState(std::span<const uint8_t> in);
