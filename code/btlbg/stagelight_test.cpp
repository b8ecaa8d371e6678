#include "code/btlbg/stagelight.h"

#include <gtest/gtest.h>

#include <vector>

#include "code/btlfunc/battlelight.h"
#include "librariesandsdks/dxtools/drawlist.h"
#include "librariesandsdks/dxtools/jud6draw.h"
#include "librariesandsdks/dxtools/jud6draw_stagelit.h"
#include "librariesandsdks/dxtools/panimath.h"
#include "librariesandsdks/dxtools/testing/spritebytes.h"

namespace {

std::vector<CCharaTechniqueChoice>& Choices() {
  static std::vector<CCharaTechniqueChoice> choices;
  return choices;
}

TEST(StageLitCharacter, TakesTheStageLightForItsPlace) {
  ScopedSpriteFormats formats(true, false);
  ScopedFakeSpriteTextures textures;
  SetCharaTechniqueObserver([](const CCharaTechniqueChoice& c) { Choices().push_back(c); });

  HandContainer c(0, 32);
  c.Image(1, 0, 8, 112, 192, 143, 223, {}, {{112, 192, 32, 32, 0, 0, 0, 0}}, std::vector<uint8_t>(1024, 1));
  auto set = LoadHandSpriteSet(c);
  CJudraData data;
  data.patterns[0] = std::make_unique<CJudraPattern>();
  data.patterns[0]->frames.emplace_back(std::make_unique<CJudraFrame>())->layers[0].sprite = 1;
  CDrawList list;
  InitDrawList(&list, 4, 16);
  const D3DXMATRIX world = pani::Identity();
  CJudraDrawRequest request;
  request.drawList = &list;
  request.data = &data;
  request.spriteSet = set.get();
  request.worldMatrix = &world;

  // Mode 1 (the battle's light state is 2): a strip 8 wide whose red grows along x, and a
  // standard height for character 7.
  int32_t state = 2;
  SetBattleLightState(&state);
  StageLightStrip& strip = *GetStageLightStrip(1);
  strip = StageLightStrip{true, 1, 8, 1, {}};
  for (int x = 0; x < 8; ++x) strip.pixels.push_back(0xFF000000u | static_cast<uint32_t>(x * 30) << 16);
  StageStandardHeights& heights = *GetStageStandardHeights(1);
  heights.present = 1;
  heights.heights[7] = 321;

  struct Case {
    int32_t x;
    int32_t chara;
    float blurAlpha;
    float height;
  };
  const Case cases[] = {
      {0, 7, 120.0f / 255.0f, 321.0f},   // column 0 + 8 / 2
      {100, 7, 210.0f / 255.0f, 321.0f}, // clamped to the last column
      {-50, 200, 0.0f, 400.0f},          // clamped to column 0; an index beyond the table
  };
  for (const Case& k : cases) {
    Choices().clear();
    ResetDrawList(&list);
    DrawCharaFrameStageLit(request, nullptr, k.x, k.chara, 1);
    EXPECT_EQ(GetStageLightMode(), 1);
    EXPECT_EQ(request.bgColor, nullptr);  // the request is left as given
    ASSERT_EQ(Choices().size(), 3u);
    EXPECT_FLOAT_EQ(Choices()[0].FindValue("g_fCharaBgBokashiAlpha")->at(0), k.blurAlpha) << k.x;
    EXPECT_EQ(Choices()[1].technique, "TecCharaDrawBgColorSpecularFilter_V");
    EXPECT_FLOAT_EQ(Choices()[2].FindValue("g_fCharaBgStandardPixelHeight")->at(0), k.height) << k.x;
  }

  SetBattleLightState(nullptr);
  EXPECT_EQ(UpdateStageLightMode(), 0);
  StageLightingSwitch = 1;
  EXPECT_EQ(UpdateStageLightMode(), 1);
  StageLightingSwitch = 0;
  ClearStageLightMode();
  EXPECT_EQ(GetStageLightMode(), 0);
  SetBattleCameraZoom(1.5f);
  EXPECT_TRUE(IsBattleCameraZoomedIn());
  SetBattleCameraZoom(1.0f);
  EXPECT_FALSE(IsBattleCameraZoomedIn());

  strip = StageLightStrip{};
  heights = StageStandardHeights{};
  SetCharaTechniqueObserver(nullptr);
  DestroyDrawList(&list);
}

}  // namespace
