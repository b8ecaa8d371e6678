// The current stage's light data that character drawing reads: per stage-light mode (0 to 3) a
// one-row light strip, a set of light colours sampled by screen position, and per-character
// standard heights. The stage list fills them when a stage loads; until one loads they are empty.
#pragma once

#include <cstdint>
#include <vector>

constexpr int kStageLightModes = 4;
constexpr int kStageStandardHeightSlots = 101;

struct StageLightStrip {
  bool loaded = false;
  int32_t kind = 0;   // 1: a one-row strip
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;  // ARGB, width x height

  bool IsOneRowStrip() const { return loaded && kind == 1 && width > 0 && height > 0; }
  // Red value of pixel (x, y); 0 outside the strip.
  uint8_t Red(int32_t x, int32_t y) const;
};

struct StageStandardHeights {
  uint8_t present = 0;
  int32_t heights[kStageStandardHeightSlots] = {};
};

// Mode 0 to 3; null for any other mode.
StageLightStrip* GetStageLightStrip(int mode);
StageStandardHeights* GetStageStandardHeights(int mode);

// Samples the current stage's light colour set for a character standing at screen x: the
// specular base and specular height (four floats each). Zeros when the stage has no light set.
void SampleStageLightColors(int mode, float screenX, float specularBase[4], float specularHeight[4]);
