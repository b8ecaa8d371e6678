// A ".pat" page image read into a texture and its pattern drawn on the GL device.
#include <gtest/gtest.h>

#include "host/gl_device.h"
#include "host/image_decode.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/formats/panifile.h"
#include "librariesandsdks/dxtools/graphics/panilayer.h"
#include "librariesandsdks/dxtools/testing/gl_graphics.h"
#include "librariesandsdks/dxtools/testing/patbytes.h"

namespace {

// A packed image payload: header FF 0B, header length 16, version 0, two words, the unpacked
// size; then every byte, a zero byte written as the run (0, value 0, count 1).
std::vector<uint8_t> Packed(const std::vector<uint8_t>& image) {
  std::vector<uint8_t> out = {0xFF, 0x0B, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(image.size() >> (8 * i)));
  for (uint8_t b : image) {
    if (b != 0) {
      out.push_back(b);
    } else {
      out.insert(out.end(), {0, 0, 1});
    }
  }
  return out;
}

// A 256 x 256 raw page: red on the left half, blue on the right; parts of 16 x 16 from each half,
// placed at (10, 10) and (40, 10) by pattern 0. Page 1 holds a packed 16 x 16 green BMP image,
// part 2 shows it at (10, 40).
std::vector<uint8_t> TwoColourFile() {
  PatBytes f;
  f.Header();
  f.Tag("PGST").I(0).Tag("PGTX").I(256).I(256).I(32);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) f.I(x < 128 ? int32_t(0xFFFF0000u) : int32_t(0xFF0000FFu));
  f.Tag("PGED");
  std::vector<uint8_t> green(16 * 16 * 4);
  for (size_t i = 0; i < green.size(); i += 4) green[i + 1] = 0xFF, green[i + 3] = 0xFF;
  auto payload = Packed(plx::EncodeBmp32(green.data(), 16, 16, 64));
  f.Tag("PGST").I(1).Tag("PGT2").I(int32_t(payload.size())).I(256).I(256).I(0).I(0).I(0);
  f.b.insert(f.b.end(), payload.begin(), payload.end());
  f.Tag("PGED");
  for (int id = 0; id < 3; ++id) {
    f.Tag("PPST").I(id).Tag("PPUV").I(id == 1 ? 128 : 0).I(0).I(16).I(16).Tag("PPSS").I(16).I(16);
    f.Tag("PPTP").I(id == 2 ? 1 : 0).Tag("PPED");
  }
  f.Tag("P_ST").I(0).Tag("PANM").Str("two", 32);
  f.Tag("PRST").I(0).Tag("PRID").I(0).Tag("PRXY").I(10).I(10).Tag("PRED");
  f.Tag("PRST").I(1).Tag("PRID").I(1).Tag("PRXY").I(40).I(10).Tag("PRED");
  f.Tag("PRST").I(2).Tag("PRID").I(2).Tag("PRXY").I(10).I(40).Tag("PRED");
  f.Tag("P_ED").Tag("_END");
  return f.b;
}

TEST(PaniLayerGl, PatternDrawsItsPageTexels) {
  GlGraphics gl;
  ASSERT_TRUE(gl.ok()) << "no GL device";
  auto file = ParsePaniFile(TwoColourFile(), true);
  ASSERT_NE(file, nullptr);
  ASSERT_NE(file->GetPage(0)->texture, nullptr);
  EXPECT_EQ(GetTextureUsedWidth(file->GetPage(0)->texture), 256);
  ASSERT_NE(file->GetPage(1)->texture, nullptr);
  EXPECT_EQ(GetTextureUsedWidth(file->GetPage(1)->texture), 256);  // the chunk's size

  ClearTarget(D3DCLEAR_TARGET, 0xFF000000);
  CPaniDrawRequest req;
  req.colour = 0xFFFFFFFF;
  req.patternIndex = 0;
  req.fileData = file.get();
  DrawPaniLayerScreen(req);
  FlushDrawList(nullptr);
  struct {
    int x, y, r, g, b;
  } cases[] = {{12, 12, 255, 0, 0}, {25, 25, 255, 0, 0}, {45, 20, 0, 0, 255},
               {30, 15, 0, 0, 0},   {12, 30, 0, 0, 0},   {12, 45, 0, 255, 0}};
  for (auto& c : cases) {
    GlGraphics::Rgba p = gl.Pixel(c.x, c.y);
    EXPECT_EQ(p.r, c.r) << c.x << "," << c.y;
    EXPECT_EQ(p.g, c.g) << c.x << "," << c.y;
    EXPECT_EQ(p.b, c.b) << c.x << "," << c.y;
  }
  ResetDrawList(nullptr);
}

}  // namespace
