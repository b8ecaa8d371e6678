// Page textures of ".pat" files, made from raw A8R8G8B8 rows or from an image file held in memory.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct D3DTEX_ST;

// A managed A8R8G8B8 texture of width x height; each of the height rows of rowBytes bytes is
// copied to the start of a texture row. None when the texture cannot be made.
D3DTEX_ST* CreatePaniPageTextureFromRows(int32_t width, int32_t height,
                                         std::span<const uint8_t> rows, size_t rowBytes);
// A managed texture of width x height loaded from an image file (DDS, PNG, BMP, TGA) in memory.
D3DTEX_ST* CreatePaniPageTextureFromImage(int32_t width, int32_t height,
                                          std::span<const uint8_t> image);
// Releases a page texture; accepts none.
void ReleasePaniPageTexture(D3DTEX_ST*& texture);
