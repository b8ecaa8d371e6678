#include "code/panimanager/panirenderpass.h"

#include <gtest/gtest.h>

#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/panilayer.h"

namespace {

// Kinds and colours of the default list's commands at one layer, in drawing order:
// "cb" for a callback, "black" or "quad" for a quad.
std::vector<std::string> DrawnAtLayer() {
  std::vector<std::string> out;
  for (const DRAW_PRIM* p : CollectDrawPrims(GetDefaultDrawList())) {
    if (p->kind == DPK_CALLBACK) out.push_back("cb");
    if (p->kind == DPK_SCREEN_QUAD) out.push_back(p->screen[0].diffuse == 0xFF000000u ? "black" : "quad");
  }
  return out;
}

struct DefaultList {
  DefaultList() {
    InitDefaultDrawList();
    ResetDrawList(GetDefaultDrawList());
  }
  ~DefaultList() { ResetDrawList(GetDefaultDrawList()); }
};

TEST(PaniRenderPass, BlurPassDrawsAroundThePart) {
  DefaultList list;
  InstallPaniBlurHooks();
  int32_t layer = 7;
  CallPaniRenderHook(0, reinterpret_cast<intptr_t>(&layer));
  const uint32_t part[4] = {0xFF123456, 0xFF123456, 0xFF123456, 0xFF123456};
  DrawColorRect(nullptr, 10, 10, 20, 20, part, layer, false);
  CallPaniRenderHook(1, 0);
  EXPECT_EQ(GetPaniBlurPassState().layer, 7);
  // Save; target T1; copy T0; target T3; black; the part; target T2; T1 blurred into T2;
  // restore; T2 blurred onto the restored target; restore.
  EXPECT_EQ(DrawnAtLayer(), (std::vector<std::string>{"cb", "cb", "quad", "cb", "black", "quad", "cb",
                                                      "quad", "cb", "quad", "cb"}));
  SetPaniRenderHook(nullptr, 0);
  SetPaniRenderHook(nullptr, 1);
}

TEST(PaniRenderPass, MaskPassDrawsAroundThePart) {
  DefaultList list;
  InstallPaniMaskHooks();
  int32_t layer = 2;
  CallPaniRenderHook(2, reinterpret_cast<intptr_t>(&layer));
  const uint32_t part[4] = {0xFF123456, 0xFF123456, 0xFF123456, 0xFF123456};
  DrawColorRect(nullptr, 10, 10, 20, 20, part, layer, false);
  CallPaniRenderHook(3, 0);
  EXPECT_EQ(DrawnAtLayer(), (std::vector<std::string>{"cb", "cb", "black", "quad", "cb", "quad", "cb"}));
  SetPaniRenderHook(nullptr, 2);
  SetPaniRenderHook(nullptr, 3);
}

}  // namespace
