#include "librariesandsdks/dxtools/graphics/panitexture.h"

#include <algorithm>
#include <cstring>

#include "host/image_decode.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"

D3DTEX_ST* CreatePaniPageTextureFromRows(int32_t width, int32_t height,
                                         std::span<const uint8_t> rows, size_t rowBytes) {
  const size_t pitch = size_t(width) * 4;
  if (width <= 0 || height <= 0 || rows.size() < rowBytes * size_t(height)) return nullptr;
  // Each file row goes to the start of a texture row; a row shorter than the texture row
  // (fewer bits per pixel) leaves the rest of the row 0.
  std::vector<uint8_t> pixels(pitch * size_t(height), 0);
  const size_t copy = std::min(rowBytes, pitch);
  for (int32_t y = 0; y < height; ++y)
    std::memcpy(&pixels[size_t(y) * pitch], &rows[size_t(y) * rowBytes], copy);
  return CreateTextureFromPixels(width, height, D3DFMT_A8R8G8B8, pixels.data(), uint32_t(pitch));
}

D3DTEX_ST* CreatePaniPageTextureFromImage(int32_t width, int32_t height,
                                          std::span<const uint8_t> image) {
  if (image.empty()) return nullptr;
  auto decoded = plx::DecodeImage(image);
  if (!decoded || decoded->format != D3DFMT_A8R8G8B8 || width <= 0 || height <= 0) {
    // Compressed images, and chunks that give no size, keep the image's own size and format.
    return CreateTextureFromFileInMemory(image.data(), image.size());
  }
  // The image goes into the top-left corner of a texture of the chunk's size.
  const size_t pitch = size_t(width) * 4;
  std::vector<uint8_t> pixels(pitch * size_t(height), 0);
  const size_t rows = std::min<size_t>(size_t(height), decoded->height);
  const size_t copy = std::min<size_t>(pitch, size_t(decoded->width) * 4);
  for (size_t y = 0; y < rows; ++y)
    std::memcpy(&pixels[y * pitch], &decoded->pixels[y * decoded->pitch], copy);
  return CreateTextureFromPixels(width, height, D3DFMT_A8R8G8B8, pixels.data(), uint32_t(pitch));
}

void ReleasePaniPageTexture(D3DTEX_ST*& texture) {
  ReleaseTexture(texture);
  texture = nullptr;
}
