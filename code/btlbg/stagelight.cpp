#include "code/btlbg/stagelight.h"

#include <cstddef>

namespace {

StageLightStrip Strips[kStageLightModes];
StageStandardHeights Heights[kStageLightModes];

}  // namespace

uint8_t StageLightStrip::Red(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
  return at < pixels.size() ? static_cast<uint8_t>(pixels[at] >> 16) : 0;
}

StageLightStrip* GetStageLightStrip(int mode) {
  return mode >= 0 && mode < kStageLightModes ? &Strips[mode] : nullptr;
}

StageStandardHeights* GetStageStandardHeights(int mode) {
  return mode >= 0 && mode < kStageLightModes ? &Heights[mode] : nullptr;
}

void SampleStageLightColors(int mode, float screenX, float specularBase[4], float specularHeight[4]) {
  for (int i = 0; i < 4; ++i) {
    specularBase[i] = 0.0f;
    specularHeight[i] = 0.0f;
  }
}
