#include "librariesandsdks/dxtools/graphics/panishape.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "librariesandsdks/dxtools/formats/panifile.h"

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// Shape words and part rectangles come from the file: extreme values give far-away points and
// coordinates, computed exactly (sums in 64 bits, flips wrapping as 32-bit words).
TEST(PaniShape, ExtremeWordsGiveExactCorners) {
  CPaniShape rect;
  rect.words = {2, 0, 0, kMax, kMax, kMax, kMin};
  CPAniPrimRender_Rect r(rect);
  r.Setup(0, 0, 16, 16, nullptr, 0);
  D3DXVECTOR3 p;
  r.GetCorner3(p);
  EXPECT_FLOAT_EQ(p.x, 2.0f * float(kMax));
  EXPECT_FLOAT_EQ(p.y, float(int64_t(kMin) + kMax));

  struct Case {
    const char* name;
    int type;
    float expectY, expectZ;  // of corner 0 after the first BeginQuad
  };
  const Case cases[] = {
      {"ring of radius -2^31", 3, 2147483648.0f, 0.0f},
      {"donut of radius -2^31 and band 2^31 - 1", 4, float(int64_t(kMax) - kMin), 0.0f},
      {"sphere of radius -2^31", 5, 0.0f, 2147483648.0f},
      {"cone of radius -2^31", 6, 2147483648.0f, 0.0f},
  };
  for (const Case& c : cases) {
    CPaniShape s;
    // Radius word 3; word 4 the donut's band (or a small count); one segment / one by one grid.
    s.words = {c.type, 0, 0, kMin, c.type == 4 ? kMax : 1, 1, 1, 0, 0};
    if (c.type == 6) s.words[4] = 0;
    std::unique_ptr<CPAniPrimRender_base> shape;
    switch (c.type) {
      case 3: shape = std::make_unique<CPAniPrimRender_Ring>(s); break;
      case 4: shape = std::make_unique<CPAniPrimRender_Donuts>(s); break;
      case 5: shape = std::make_unique<CPAniPrimRender_Sphere>(s); break;
      default: shape = std::make_unique<CPAniPrimRender_Corn>(s); break;
    }
    shape->Setup(0, 0, 16, 16, nullptr, 0);
    ASSERT_EQ(shape->GetQuadCount(), 1) << c.name;
    shape->BeginQuad(0);
    shape->GetCorner0(p);
    EXPECT_FLOAT_EQ(p.y, c.expectY) << c.name;
    if (c.type != 3) {
      EXPECT_FLOAT_EQ(p.z, c.expectZ) << c.name;
    }
  }
}

TEST(PaniShape, FlippedExtremeRectanglesWrap) {
  CPaniPart part, next;
  part.u = kMax;
  part.width = kMin;  // flipped: u + width - 1 and -width wrap
  part.v = 10;
  part.height = 20;
  next.u = kMin;
  next.width = 1;
  CPaniPlacement placement;
  placement.flip = 1;
  CPaniPartDraw d;
  d.placement = &placement;
  d.part = &part;
  int32_t u, v, w, h;
  GetPaniPartUV(d, u, v, w, h);
  EXPECT_EQ(u, -2);  // 0x7FFFFFFF + 0x80000000 - 1, as a 32-bit word
  EXPECT_EQ(w, kMin);
  EXPECT_EQ(v, 10);
  EXPECT_EQ(h, 20);

  // Blending towards a next part far away stays inside the 32-bit range.
  part.width = 1;
  d.nextPart = &next;
  d.partBlendFlags = 2;
  d.weight = 0.0f;
  placement.flip = 0;
  GetPaniPartUV(d, u, v, w, h);
  EXPECT_EQ(u, kMax);  // 2^31 as a float, held at the top of the range
  d.weight = 1.0f;
  GetPaniPartUV(d, u, v, w, h);
  EXPECT_EQ(u, kMin);
}

}  // namespace
