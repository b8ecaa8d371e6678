// CPU copies of texture level 0 between formats: every sampled format is read into BGRA bytes
// and written out in the destination's layout (the common rectangle of both sizes).
#pragma once

#include "host/gl_device.h"

#include <cstdint>
#include <vector>

// Level 0 as BGRA bytes (width x height x 4, rows top-down); empty for a format it cannot read.
std::vector<uint8_t> ReadTexturePixelsBgra(const plx::GfxTexture& texture);
// Writes BGRA bytes (srcWidth x srcHeight) into the top-left of level 0; false for a format it
// cannot write.
bool WriteTexturePixelsBgra(plx::GfxTexture& texture, const uint8_t* bgra, uint32_t srcWidth, uint32_t srcHeight);
bool CopyTexturePixels(const plx::GfxTexture& source, plx::GfxTexture& dest);
