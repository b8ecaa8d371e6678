// Reader of ".dds" images: the header, level 0 in its own format (DXT1/3/5 blocks kept as they
// are for compressed upload; uncompressed layouts the device knows kept, others converted to
// A8R8G8B8), and a CPU decoder of DXT blocks for devices without block compression.
#pragma once

#include "host/gl_d3dtypes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace plx {

struct DdsImage {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t pitch = 0;          // bytes per row (per row of 4 x 4 blocks when compressed)
    std::vector<uint8_t> data;   // level 0
};

bool IsDdsData(std::span<const uint8_t> data);
// Level 0 of a DDS file; nullopt (with the reason in `error` when given) for a file that is
// not a DDS, is truncated, is too large or has a layout this reader does not know.
std::optional<DdsImage> ReadDds(std::span<const uint8_t> data, std::string* error = nullptr);

// Decodes width x height texels of DXT1/2/3/4/5 blocks into BGRA bytes (rows top-down, pitch
// width x 4). False for another format or too little data.
bool DecodeDxt(D3DFORMAT format, const uint8_t* blocks, size_t size, uint32_t width,
               uint32_t height, uint8_t* bgra);

}  // namespace plx
