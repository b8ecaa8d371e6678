// The stage lighting that character drawing reads, in four slots (the stage-light modes 0 to 3;
// slot 0 the current stage, slot 1 the common stage 65535): per slot the light strip
// "stage_specular.img" (row 0 the highlight, row 1 the base colour of every screen column), the
// blur-alpha strip "stage_bokashi_alpha.img" (row 0), and the character heights of the stage
// from "bg/bg_chara_height.csv" (400 where nothing is given).
#pragma once

#include <cstdint>
#include <vector>

constexpr int kStageLightModes = 4;
constexpr int kStageStandardHeightSlots = 101;
// The height table holds characters 0-99; 400 is the height where the table gives none.
constexpr int32_t kStageCharaHeightCount = 100;
constexpr int32_t kStageCharaHeightDefault = 400;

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

// Mode 0 to 3; null for any other mode. The blur-alpha strip of the slot.
StageLightStrip* GetStageLightStrip(int mode);
// The light strip of the slot; null above 3.
StageStandardHeights* GetStageStandardHeights(int mode);

// Samples the slot's light strip for a character standing at screen x: the base colour and the
// highlight's difference to it (four floats each).
void SampleStageLightColors(int mode, float screenX, float specularBase[4], float specularHeight[4]);

// Reads an image file of the stage lighting into a strip; false (strip empty) when it cannot be
// read or decoded.
bool LoadStageImageStrip(StageLightStrip& strip, const char* folder, const char* file);
// Both strips of a slot from a stage folder ("bg\<name>\").
bool LoadStageLightStrips(int slot, const char* folder);
// Fills `table` with the heights of stage number `stage`; true when its column was found.
bool ReadStageCharaHeights(StageStandardHeights& table, int32_t stage);
bool LoadStageCharaHeights(int slot, int32_t stage);
bool LoadStageLightingSlot(int slot, const char* folder, int32_t stage);
// Slot 0 from stage `index`, slot 1 from the common stage. True.
bool LoadStageLighting(int32_t index);
// Slot 0 from the common stage, for screens that show characters without a stage; true when the
// heights were found.
bool LoadCommonStageTextures();
// 0 above slot 3, 400 for a table not loaded or a character outside it.
int32_t GetStageCharaHeight(int slot, int32_t chara);
// x is measured from the strip's centre column.
void SampleStageLight(int slot, int32_t x, float base[4], float delta[4]);
float SampleStageBlurAlpha(int slot, int32_t x);
void ClearStageLighting();
void ClearCharaHeightTables();
