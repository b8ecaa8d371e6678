// An animation read from a ".pat" file through the file layer, played and drawn into a
// recording draw list.
#include <gtest/gtest.h>

#include "code/panimanager/pani_frame.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/formats/panifile.h"
#include "librariesandsdks/dxtools/testing/patbytes.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// One page, one 16 x 16 part and three patterns "a0", "a1", "a2" placing it at x 100, 200, 300.
std::vector<uint8_t> ThreePatterns() {
  PatBytes f;
  f.Header();
  f.Tag("PGST").I(0).Tag("PGNM").Str("page", 32).Tag("PGED");
  f.Tag("PPST").I(5).Tag("PPUV").I(0).I(0).I(16).I(16).Tag("PPCC").I(0).I(0).Tag("PPSS").I(16).I(16);
  f.Tag("PPED");
  for (int i = 0; i < 3; ++i) {
    char name[3] = {'a', char('0' + i), 0};
    f.Tag("P_ST").I(i).Tag("PANM").Str(name, 32);
    f.Tag("PRST").I(0).Tag("PRID").I(5).Tag("PRXY").I(100 * (i + 1)).I(50).Tag("PRED").Tag("P_ED");
  }
  f.Tag("_END");
  return f.b;
}

struct Screen {
  TempDataFolder folder;
  CDrawList list;
  CPaniData data;
  Screen() {
    folder.WriteBytes("grpdat/menu/anim.pat", ThreePatterns());
    InitDrawList(&list, 16, 32);
  }
  ~Screen() { ReleaseDrawList(&list); }
  std::vector<float> DrawnX() {
    std::vector<float> xs;
    for (const DRAW_PRIM* p : CollectDrawPrims(&list)) xs.push_back(p->screen[0].x);
    return xs;
  }
};

TEST(PaniPlay, LoadsByAnyExtensionAndDrawsTweenedFrames) {
  Screen s;
  EXPECT_FALSE(s.data.Load("grpdat/menu/missing.png"));
  ASSERT_TRUE(s.data.Load("grpdat/menu/anim.png"));
  EXPECT_EQ(s.data.FindPattern("a1"), 1);
  EXPECT_EQ(s.data.FindPattern("A1"), -1);
  s.data.drawList = &s.list;

  CPaniData_Anime a(&s.data);
  a.AddFrame("a0", 0.5f);
  a.AddFrame("a1", 0.5f);
  a.AddFrame("nothing", 0.5f);
  a.SetPrio(4);
  for (int i = 0; i < 15; ++i) a.Update();  // half-way through a0
  a.Render();
  ASSERT_EQ(s.DrawnX().size(), 1u);
  EXPECT_NEAR(s.DrawnX()[0], 150, 0.5);  // a0 blended half-way to a1
  EXPECT_EQ(a.tags[0]->GetPatternIndex(), 0);
  EXPECT_EQ(a.tags[1]->GetPatternIndex(), 1);

  ResetDrawList(&s.list);
  for (int i = 0; i < 30; ++i) a.Update();  // half-way through a1; the next frame has no pattern
  EXPECT_EQ(a.index, 1);
  a.Render();
  ASSERT_EQ(s.DrawnX().size(), 1u);
  EXPECT_NEAR(s.DrawnX()[0], 200, 0.5);
  EXPECT_EQ(a.tags[2]->GetPatternIndex(), -1);  // looked up once, not found

  a.SetPosition(10, 0);
  a.SetScale(2000);
  ResetDrawList(&s.list);
  a.Render();
  EXPECT_NEAR(s.DrawnX()[0], 200 * 2 + 10, 0.5);  // scaled first, then moved
}

TEST(PaniPlay, SortedDrawingQueuesHighestPriorityFirstAndKeepsTies) {
  Screen s;
  ASSERT_TRUE(s.data.Load("grpdat/menu/anim"));
  s.data.drawList = &s.list;
  CPaniData_AnimeManager m;
  const char* patterns[] = {"a0", "a1", "a2", "a0"};
  const int32_t priorities[] = {1, 3, 3, 2};
  for (int i = 0; i < 4; ++i) {
    CPaniData_Anime* a = m.Add(&s.data, patterns[i]);
    a->AddFrame(patterns[i], 1.0f);
    a->SetPrio(priorities[i]);
    a->SetPosition(i, 0);
  }
  m.animes[0]->flags = 1;  // left out
  m.RenderSorted(-1.0f, 5);
  // Queued at layer 5 in the order 1, 2, 3 (priorities 3, 3, 2); drawn in reverse.
  std::vector<float> want = {100 + 3, 300 + 2, 200 + 1};
  auto xs = s.DrawnX();
  ASSERT_EQ(xs.size(), want.size());
  for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], want[i], 0.5) << i;
  EXPECT_EQ(CollectDrawPrims(&s.list)[0]->screen[0].diffuse, 0xFFFFFFFFu);
  EXPECT_EQ(s.data.flagWord, 0);

  // Animes above the dim threshold are darkened, and keep the change.
  ResetDrawList(&s.list);
  m.dimThreshold = 2;
  m.dimLevel = 128;
  m.RenderSorted(-1.0f, 5);
  EXPECT_EQ(m.animes[1]->colour, 0xFF808080u);
  EXPECT_EQ(m.animes[3]->colour, 0xFFFFFFFFu);
}

}  // namespace
