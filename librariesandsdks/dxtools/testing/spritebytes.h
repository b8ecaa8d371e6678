// Test support: sprite containers laid out by hand from the format's offset tables,
// independent of the writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// A container laid out by hand from the format's offset tables.
class HandContainer {
 public:
  HandContainer(int lastPage, int tileSize) : b(20272, 0) {
    std::memcpy(b.data(), "PIC Slicer3", 11);
    for (int i = 0; i < 256; ++i) {  // shared palette: entry i = (i, 255 - i, 7, 255)
      b[20 + 4 * i] = static_cast<uint8_t>(i);
      b[21 + 4 * i] = static_cast<uint8_t>(255 - i);
      b[22 + 4 * i] = 7;
      b[23 + 4 * i] = 255;
    }
    Put32(8212, lastPage);
    Put32(8228, tileSize);
    for (int n = 0; n < 3000; ++n) Put32(8260 + 4 * n, -1);
  }
  void Put32(size_t at, int64_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  }
  void Put16(size_t at, int v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  struct Chunk {
    int canvasX, canvasY, width, height, pageX, pageY, page;
    uint8_t flag;
  };
  // Appends an image record with its palette and pixels; chunk records go to the table later.
  void Image(int number, int type, int bpp, int left, int top, int right, int bottom,
             const std::vector<uint8_t>& palette, const std::vector<Chunk>& chunks, const std::vector<uint8_t>& pixels) {
    const size_t at = b.size();
    Put32(8260 + 4 * static_cast<size_t>(number), static_cast<int64_t>(at));
    b.resize(at + 72, 0);
    std::memcpy(b.data() + at, "img", 3);
    Put32(at + 32, type);
    Put32(at + 44, bpp);
    Put32(at + 48, left);
    Put32(at + 52, top);
    Put32(at + 56, right);
    Put32(at + 60, bottom);
    Put32(at + 64, static_cast<int64_t>(table.size()));
    Put16(at + 68, static_cast<int>(chunks.size()));
    b.insert(b.end(), palette.begin(), palette.end());
    b.insert(b.end(), pixels.begin(), pixels.end());
    table.insert(table.end(), chunks.begin(), chunks.end());
  }
  std::vector<uint8_t> Finish() {
    const size_t at = b.size();
    Put32(20260, static_cast<int64_t>(at));
    b.resize(at + 24 * table.size(), 0);
    for (size_t k = 0; k < table.size(); ++k) {
      const Chunk& c = table[k];
      const size_t r = at + 24 * k;
      Put32(r, c.canvasX);
      Put32(r + 4, c.canvasY);
      Put32(r + 8, c.width);
      Put32(r + 12, c.height);
      Put16(r + 16, c.pageX);
      Put16(r + 18, c.pageY);
      Put16(r + 20, c.page);
      b[r + 22] = c.flag;
    }
    return b;
  }
  std::vector<uint8_t> b;
  std::vector<Chunk> table;
};


#include "librariesandsdks/dxtools/formats/picslcfiles.h"

// Fixes the page-format answers (palette shader present, 16-bit display) for one test.
class ScopedSpriteFormats {
 public:
  ScopedSpriteFormats(bool paletteShader, bool display16) {
    Shader() = paletteShader;
    Sixteen() = display16;
    SetSpriteFormatQueries({[] { return Shader(); }, [] { return Sixteen(); }});
  }
  ~ScopedSpriteFormats() { SetSpriteFormatQueries({}); }
  ScopedSpriteFormats(const ScopedSpriteFormats&) = delete;
  ScopedSpriteFormats& operator=(const ScopedSpriteFormats&) = delete;

 private:
  static bool& Shader() {
    static bool value = true;
    return value;
  }
  static bool& Sixteen() {
    static bool value = false;
    return value;
  }
};

#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/graphics/spritetexcache.h"

// Sprite-image textures without a device for one test: bare handles of 32 x 32 texels.
class ScopedFakeSpriteTextures {
 public:
  ScopedFakeSpriteTextures() {
    CSpriteTextureHooks hooks;
    hooks.create = [](const CSpriteSurface&) { return new D3DTEX_ST{}; };
    hooks.release = [](D3DTEX_ST* t) { delete t; };
    hooks.allocatedWidth = [](const D3DTEX_ST*) { return 32; };
    hooks.allocatedHeight = [](const D3DTEX_ST*) { return 32; };
    SetSpriteTextureHooks(hooks);
  }
  ~ScopedFakeSpriteTextures() {
    DisableSpriteTextureCache();
    SetSpriteTextureHooks({});
  }
  ScopedFakeSpriteTextures(const ScopedFakeSpriteTextures&) = delete;
  ScopedFakeSpriteTextures& operator=(const ScopedFakeSpriteTextures&) = delete;
};

#include <memory>

// The hand-made container loaded, with its pages built for one all-zero palette.
inline std::unique_ptr<CSlicedSpriteSet> LoadHandSpriteSet(HandContainer& container) {
  auto set = LoadSlicedSpriteSet(container.Finish());
  if (!set) return set;
  CSpritePalette palette{};
  CSpritePalette* palettes[1] = {&palette};
  BuildSpritePages(set.get(), palettes, 1);
  return set;
}
