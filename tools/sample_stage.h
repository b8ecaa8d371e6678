// The sample stages: the stage list "bg/BgList.txt" with its display names, and per stage a
// model "bg.fbx.bin" (ground, backdrop, boxes, an additive glow group and a box moving on a
// 60-frame track) with its textures.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/fbxexwriter.h"

class CSampleDataBuilder;

// The stage model; `tint` colours the backdrop (ARGB).
FbxExWriterModel BuildSampleStageModel(uint32_t tint);
// An uncompressed 32-bit TGA image (rows top-down) of width x height ARGB pixels.
std::vector<uint8_t> WriteTga(int32_t width, int32_t height, const std::vector<uint32_t>& argb);
// The textures the stage model names, as (file name, bytes).
std::vector<std::pair<std::string, std::vector<uint8_t>>> BuildSampleStageTextures();

// A stage lighting strip: the uncompressed 8-8-8-8 image stream (RGBA bytes per pixel).
std::vector<uint8_t> WriteStageStrip(int32_t width, int32_t height, const std::vector<uint32_t>& rgba);

void AddStageSampleData(CSampleDataBuilder& data);
