#include "tools/jud6writer.h"

#include <gtest/gtest.h>

namespace {

TEST(JudraWriter, PatternsReadBackPooled) {
  JudraPatternDesc p;
  p.number = 12;
  p.name = "Walk";
  p.lookupName = "walk";
  p.defaultPalette = 2;
  for (int i = 0; i < 3; ++i) {
    JudraFrameDesc f;
    f.graphics.layers[0].sprite = static_cast<int16_t>(10 + i);
    f.graphics.layers[0].offsetX = -i;
    f.graphics.layers[1].kind = 1;
    f.graphics.layers[1].sprite = 4;
    f.graphics.layers[1].zoomX = -1.0f;
    f.graphics.layers[1].drawLayer = 2;
    f.graphics.duration = 5;
    f.graphics.endCode = i == 2 ? 2 : 1;
    f.graphics.jumpFrame = 0;
    f.bodyBoxes = {{-20, -100, 20, 0, 0}};
    if (i == 1) {
      f.hasAttack = true;
      f.attackBoxes = {{10, -80, 60, -40, 3}};
    }
    p.frames.push_back(f);
  }
  const std::vector<uint8_t> bytes = WriteJudraFile({p});
  CJudraDataPtr data(NewJudraData());
  ASSERT_TRUE(LoadJudraMemory(bytes, data.get(), kJudraModePooled));
  const CJudraPattern* read = data->Pattern(12);
  ASSERT_NE(read, nullptr);
  EXPECT_STREQ(read->name, "Walk");
  EXPECT_EQ(FindJudraPattern(data.get(), "walk", -1), 12);
  EXPECT_EQ(read->defaultPalette, 2);
  EXPECT_EQ(read->loadMode, kJudraModePooled);
  ASSERT_EQ(read->FrameCount(), 3);
  EXPECT_EQ(read->frames[2]->layers[0].sprite, 12);
  EXPECT_EQ(read->frames[2]->layers[0].offsetX, -2);
  EXPECT_EQ(read->frames[0]->layers[1].kind, 1);
  EXPECT_EQ(read->frames[0]->layers[1].zoomX, -1.0f);
  EXPECT_EQ(read->frames[0]->layers[1].drawLayer, 2);
  EXPECT_EQ(read->frames[2]->endCode, 2);
  EXPECT_EQ(read->frames[1]->duration, 5);
  ASSERT_EQ(read->frames[1]->AttackBoxCount(), 1);
  EXPECT_EQ(read->frames[1]->attackSlots[0]->flag, 3);
  EXPECT_NE(read->frames[1]->attack, nullptr);
  EXPECT_EQ(read->frames[0]->bodySlots[0]->y1, -100);
}

}  // namespace
