// Decoding of ".png", ".bmp" and ".tga" images (and ".dds" through the DDS reader) into CPU
// images, and writing of 32-bit ".bmp" files. Runs on any thread.
#pragma once

#include "host/gl_d3dtypes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace plx {

// A decoded image: level 0 in `format` (A8R8G8B8 for PNG/BMP/TGA; DDS keeps its own format).
struct CpuImage {
    D3DFORMAT format = D3DFMT_A8R8G8B8;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t pitch = 0;
    std::vector<uint8_t> pixels;
};

// Width and height from the header alone.
bool ReadImageInfo(std::span<const uint8_t> data, uint32_t& width, uint32_t& height);
// Decodes a whole image; nullopt (with the reason) when the data is not an image of a known
// kind, is damaged, or is larger than the device accepts.
std::optional<CpuImage> DecodeImage(std::span<const uint8_t> data, std::string* error = nullptr);

// Encodes BGRA rows (top-down) as a 32-bit bottom-up ".bmp" file.
std::vector<uint8_t> EncodeBmp32(const uint8_t* bgra, uint32_t width, uint32_t height, uint32_t pitch);

}  // namespace plx
