/*
 * Checks the pattern writer against the loader: one pattern of three frames is written to memory,
 * loaded in pooled mode, and compared field by field. The frames differ in chosen fields, so a
 * value that slips into a neighbouring frame shows up.
 */
#include "tools/jud6writer.h"

#include <gtest/gtest.h>

#include <tuple>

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
    // Frame 0 has offset 0, for which no offset tag is written; frames 1 and 2 get -1 and -2,
    // which also test the sign.
    f.graphics.layers[0].offsetX = -i;
    f.graphics.layers[1].kind = 1;
    f.graphics.layers[1].sprite = 4;
    // Only one zoom differs from its default, which is enough for both to be written.
    f.graphics.layers[1].zoomX = -1.0f;
    f.graphics.layers[1].drawLayer = 2;
    f.graphics.duration = 5;
    f.graphics.endCode = i == 2 ? 2 : 1;
    f.graphics.jumpFrame = 0;
    f.bodyBoxes = {{-20, -100, 20, 0, 0}};
    // Set in frame 0 alone, so the zero expected in frame 2 shows that the value does not carry
    // over.
    f.state.asmv = i == 0 ? 1 : 0;
    f.state.asss = 2;
    if (i == 1) {
      f.hasAttack = true;
      // The flag 3 makes WriteBox add a flag record with the key 0x80000000, attack slot 0; the
      // body box's zero flag adds none.
      f.attackBoxes = {{10, -80, 60, -40, 3}};
      f.attack.atgd = 5;
      // 200 does not fit a signed byte and would come back as -56 if the loader extended the sign.
      f.attack.vectors[0] = {1, 7, 0, 200};
      // Entry 1 stays at its defaults, so this one reads back correctly only if the empty entry
      // keeps its place.
      f.attack.vectors[2] = {2, 3, 1, 4};
      f.attack.athe[0] = 900;
      // Unlike the packed bytes above, this 16-bit value must get its sign back on loading.
      f.attack.atge[1] = -30;
      f.attack.atsp = 2;
      f.attack.atf1 = 0x10004;
    }
    p.frames.push_back(f);
  }
  const std::vector<uint8_t> bytes = WriteJudraFile({p});
  CJudraDataPtr data(NewJudraData());
  // Fatal checks are used here and for the pointers below because the lines after them dereference
  // the result.
  ASSERT_TRUE(LoadJudraMemory(bytes, data.get(), kJudraModePooled));
  const CJudraPattern* read = data->Pattern(12);
  ASSERT_NE(read, nullptr);
  EXPECT_STREQ(read->name, "Walk");
  // The lookup name differs from the display name by case, so each is checked on its own.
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
  ASSERT_NE(read->frames[1]->attack, nullptr);
  // The attack and state fields read back as written, the stance entries' bytes unsigned.
  const CJudraAttack& a = *read->frames[1]->attack;
  EXPECT_EQ(a.atgd, 5u);
  EXPECT_EQ(std::tuple(a.vectors[0].a, a.vectors[0].b, a.vectors[0].d), std::tuple(1, 7, 200));
  EXPECT_EQ(std::tuple(a.vectors[2].a, a.vectors[2].b, a.vectors[2].c, a.vectors[2].d), std::tuple(2, 3, 1, 4));
  EXPECT_EQ(std::tuple(a.athe[0], a.atge[1], int(a.atsp), a.atf1), std::tuple(900, -30, 2, 0x10004u));
  ASSERT_NE(read->frames[0]->state, nullptr);
  EXPECT_EQ(std::pair(int(read->frames[0]->state->asmv), int(read->frames[0]->state->asss)), std::pair(1, 2));
  EXPECT_EQ(read->frames[2]->state->asmv, 0);
  EXPECT_EQ(read->frames[0]->bodySlots[0]->y1, -100);
}

}  // namespace
