// A palettised sprite drawn through the palette technique on the GL device.
#include <gtest/gtest.h>

#include "host/gl_device.h"
#include "librariesandsdks/dxtools/graphics/d3d_lifecycle.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxeffect.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/graphics/effecttechniquetable.h"
#include "librariesandsdks/dxtools/graphics/jud6draw.h"
#include "librariesandsdks/dxtools/graphics/panimath.h"
#include "librariesandsdks/dxtools/graphics/spritetexcache.h"
#include "librariesandsdks/dxtools/testing/spritebytes.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// Runs the whole screen path on a real device: hand-made sprite bytes become a page, the request
// queues a quad, the flush draws it, and the back buffer is read to see which palette entry each
// pixel got.
TEST(JudraDrawGl, PalettisedSpriteShowsItsPaletteColours) {
  TempDataFolder folder;
  folder.Write("Shader/sh_chara.txt", "the palette techniques");
  ASSERT_EQ(CreateDirect3D(), 1);
  GraphicsDeviceSettings settings;
  settings.width = 64;
  settings.height = 64;
  ASSERT_EQ(InitGraphicsDevice(settings), 1) << "no GL device";
  InitDefaultDrawList();
  ResetDrawList(nullptr);
  InitEffectTechniqueTable();
  RegisterCharaTechniques();
  ASSERT_GT(GetTechniqueCount(), 1);
  {
    // Image 1: 16 x 16, its top-left at the character's origin; indices 5 on the left half,
    // 9 on the right half, on a 16-pixel tile.
    HandContainer c(0, 16);
    std::vector<uint8_t> pixels(256);
    for (int i = 0; i < 256; ++i) pixels[static_cast<size_t>(i)] = (i % 16) < 8 ? 5 : 9;
    c.Image(1, 0, 8, 128, 224, 143, 239, {}, {{128, 224, 16, 16, 0, 0, 0, 0}}, pixels);
    auto set = LoadSlicedSpriteSet(c.Finish());
    ASSERT_NE(set, nullptr);
    CSpritePalette palette{};
    palette[5] = {250, 10, 10, 255};
    palette[9] = {10, 10, 250, 255};
    CSpritePalette* palettes[2] = {&palette, nullptr};
    ASSERT_EQ(BuildSpritePages(set.get(), palettes, 2), 1);
    // A8 pages hold one byte per pixel, here the palette index, so the red and blue checked below
    // can only come from the palette lookup in the technique.
    ASSERT_EQ(set->pages[0]->format, D3DFMT_A8);

    CJudraData data;
    data.patterns[0] = std::make_unique<CJudraPattern>();
    CJudraFrame& frame = *data.patterns[0]->frames.emplace_back(std::make_unique<CJudraFrame>());
    frame.layers[0].sprite = 1;
    const D3DXMATRIX place = pani::Translation(20, 30, 0);
    CJudraDrawRequest request;
    request.data = &data;
    request.spriteSet = set.get();
    // No worldMatrix is given, so the quad takes the screen path and this translation alone places
    // it: x 20 to 35 and y 30 to 45, with the colour change at x = 28.
    request.extraMatrix = &place;

    ClearTarget(D3DCLEAR_TARGET, 0xFF404040);
    request.Draw();
    FlushDrawList(nullptr);
    std::vector<uint8_t> px;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(plx::ReadGlBackBuffer(GetD3DDevice(), px, w, h));
    auto near = [&](int x, int y, int r, int g, int b) {
      const uint8_t* p = px.data() + (static_cast<size_t>(y) * w + static_cast<size_t>(x)) * 4;  // B, G, R, A
      // A difference of 2 per channel is let through, so rounding in the shader or the target
      // format does not fail the check.
      return std::abs(p[2] - r) <= 2 && std::abs(p[1] - g) <= 2 && std::abs(p[0] - b) <= 2;
    };
    EXPECT_TRUE(near(22, 33, 250, 10, 10));
    EXPECT_TRUE(near(27, 44, 250, 10, 10));
    EXPECT_TRUE(near(29, 33, 10, 10, 250));
    EXPECT_TRUE(near(35, 45, 10, 10, 250));
    EXPECT_TRUE(near(18, 33, 64, 64, 64));  // outside the sprite: the cleared screen
    EXPECT_TRUE(near(25, 47, 64, 64, 64));
    // The list and the sprite texture cache are emptied while the set still lives. The set and the
    // palette texture it owns then go at the end of this block, before the device is shut down.
    ResetDrawList(nullptr);
    ClearSpriteTextureCache();
  }
  EndFrameEffectTags();
  FreeEffectTechniques();
  ShutdownDefaultDrawList();
  ShutdownDirect3D();
}

}  // namespace
