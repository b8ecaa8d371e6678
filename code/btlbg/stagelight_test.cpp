/*
 * Checks that stage light reaches the character draws, and that the strips and heights behind it
 * load and sample as expected. The first test fills slot 1 by hand, draws a frame and reads the
 * shader values back through an observer, then walks the conditions that choose the light mode.
 * The second writes images, a height table and a stage list to a temporary folder, loads them and
 * samples the result. Both change program-wide state and reset or free it at the end.
 */
#include "code/btlbg/stagelight.h"

#include <gtest/gtest.h>

#include <vector>

#include "code/btlfunc/camera/battlelight.h"
#include "code/btlfunc/effects/btlcutin.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/jud6draw.h"
#include "code/btlbg/jud6draw_stagelit.h"
#include "librariesandsdks/dxtools/graphics/panimath.h"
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
  // Red sits in bits 16 to 23 and rises by 30 a column, so column 4 holds 120 and column 7, the
  // last, holds 210. At width 8, x = 0 falls on column 4 and the expected blur alpha is 120 / 255.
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
    // The checks address the choices by position, so those of the previous case have to go first.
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

  // Without a light state the mode is 0. From there each switch is turned on and off alone, so
  // that one cause at a time gives mode 1.
  SetBattleLightState(nullptr);
  EXPECT_EQ(UpdateStageLightMode(), 0);
  StageLightingSwitch() = 1;
  EXPECT_EQ(UpdateStageLightMode(), 1);
  StageLightingSwitch() = 0;
  // A cut-in showing its background lights the fighters with the common stage (slot 1).
  CutInBlackOut().backgroundOn = 3;
  EXPECT_EQ(UpdateStageLightMode(), 1);
  CutInBlackOut().backgroundOn = 0;
  EXPECT_EQ(UpdateStageLightMode(), 0);
  ClearStageLightMode();
  EXPECT_EQ(GetStageLightMode(), 0);
  SetBattleCameraZoom(1.5f);
  EXPECT_TRUE(IsBattleCameraZoomedIn());
  SetBattleCameraZoom(1.0f);
  EXPECT_FALSE(IsBattleCameraZoomedIn());

  // Both names are references into shared slot 1, so these assignments empty the slot itself.
  strip = StageLightStrip{};
  heights = StageStandardHeights{};
  SetCharaTechniqueObserver(nullptr);
  DestroyDrawList(&list);
}

}  // namespace

#include "code/btlbg/stagelist.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/loadcharaset/tablesource.h"
#include "base/bytestream.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// An uncompressed 8-8-8-8 image: marker 0, version 6, format 2, width, height, RGBA pixels.
std::vector<uint8_t> StripImage(int32_t width, int32_t height, uint32_t (*rgba)(int32_t x, int32_t y))
{
    // Five little-endian 32-bit words make a 20-byte header, then the pixels follow row by row.
    // The low byte goes out first and is red: 0xFF104040 is written as 40 40 10 FF.
    bytes::ByteWriter out;
    for (int32_t w : {0, 6, 2, width, height}) out.i32le(w);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) out.u32le(rgba(x, y));
    return out.take();
}

TEST(StageLighting, StripsHeightsAndSamples)
{
    TempDataFolder data;
    using V = CTableValue;
    CFakeTableSource source;
    auto chara = [](const char* name) {
        return V::Table({{"name_short", V::Str(name)}, {"name_long", V::Str(name)}, {"name_str", V::Str(name)}});
    };
    source.AddFile("./System/BtlCharaTbl.txt",
                   {{"Chara_Table", V::Table({{"Status", V::Array({chara("aa"), chara("bb"), chara("cc")})}})}});
    // Gives aa, bb and cc the indices 0, 1 and 2, by which the heights are looked up below.
    ASSERT_TRUE(LoadBtlCharaTable(source));

    // Light strip 256 wide: row 0 red grows along x, row 1 a fixed grey brighter in green.
    data.WriteBytes("bg/S1/stage_specular.img", StripImage(256, 2, [](int32_t x, int32_t y) {
        return y == 0 ? static_cast<uint32_t>(x) | 0xFF000000u : 0xFF104040u;
    }));
    // Red falls from 255 to 0 across the strip while the alpha byte stays 0, so the expected blur
    // alpha of 1 at the left end comes from red.
    data.WriteBytes("bg/S1/stage_bokashi_alpha.img", StripImage(256, 1, [](int32_t x, int32_t) {
        return static_cast<uint32_t>(255 - x);
    }));
    data.Write("bg/S1/keep", "");
    // The header row holds stage numbers: column 1 serves slot 0 here and column 65535 serves slot
    // 1.
    data.Write("bg/bg_chara_height.csv", "name,1,65535\r\naa,300,10\r\nbb,0,20\r\ncc,-5,30\r\nzz,7,7\r\n");
    data.Write("bg/BgList.txt", "BgList <- { Bg_001 = { DataFile = \"S1\" } };\n");
    LoadStageList();
    ASSERT_TRUE(LoadStageLighting(1));

    struct Case {
        int32_t x;
        float red;
        float alpha;
    };
    // Half the width is added to x: -128 gives column 0 and 127 gives column 255, while 500 and
    // -1000 are held at the ends.
    const Case cases[] = {{-128, 0.0f, 1.0f}, {127, 255.0f / 255.0f, 0.0f}, {500, 1.0f, 0.0f}, {-1000, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        // The 9s expose a result that is not written. The base is row 1 and the delta is row 0
        // minus row 1, so at x = 127 the red delta is 255 / 255 - 64 / 255.
        float base[4] = {9, 9, 9, 9}, delta[4] = {9, 9, 9, 9};
        SampleStageLight(0, c.x, base, delta);
        EXPECT_FLOAT_EQ(base[0], 0x40 / 255.0f) << c.x;
        EXPECT_FLOAT_EQ(delta[0], c.red - 0x40 / 255.0f) << c.x;
        EXPECT_FLOAT_EQ(delta[1], -0x40 / 255.0f) << c.x;  // row 1 brighter: negative
        EXPECT_FLOAT_EQ(base[3], 0.0f);
        EXPECT_FLOAT_EQ(SampleStageBlurAlpha(0, c.x), c.alpha) << c.x;
    }
    // Slot 1 (the common stage) has no strips: samples of 0; its heights come from column 65535.
    float base[4] = {9, 9, 9, 9}, delta[4] = {9, 9, 9, 9};
    SampleStageLight(1, 0, base, delta);
    EXPECT_FLOAT_EQ(base[0], 0.0f);
    EXPECT_FLOAT_EQ(SampleStageBlurAlpha(1, 0), 0.0f);

    EXPECT_EQ(GetStageCharaHeight(0, 0), 300);
    EXPECT_EQ(GetStageCharaHeight(0, 1), 400);  // 0 gives 400
    EXPECT_EQ(GetStageCharaHeight(0, 2), 400);  // negative gives 400
    EXPECT_EQ(GetStageCharaHeight(1, 2), 30);
    EXPECT_EQ(GetStageCharaHeight(4, 0), 0);
    EXPECT_EQ(GetStageCharaHeight(2, 0), 400);  // never loaded
    EXPECT_EQ(GetStageCharaHeight(0, 150), 400);

    // A failed read has to leave the table marked absent, with its heights at the default of 400.
    StageStandardHeights table;
    EXPECT_FALSE(ReadStageCharaHeights(table, 7));  // no column for stage 7
    EXPECT_EQ(table.present, 0);
    EXPECT_EQ(table.heights[0], 400);

    ClearStageLighting();
    EXPECT_EQ(GetStageCharaHeight(0, 0), 400);
    EXPECT_FLOAT_EQ(SampleStageBlurAlpha(0, 0), 0.0f);
    FreeStageList();
    GetBtlCharaTable().Release();
}

}  // namespace
