/*
 * Checks what drawing a character frame puts into a draw list, mostly without a device. A fixture
 * builds a one-pattern character and two sprite images by hand, draws a request into its own list
 * and reads the primitives back in draw order, while an observer records the technique chosen for
 * each quad. The tests change the frame or the request between draws and compare corners, colours,
 * blend modes and technique parameters. The last two tests use a recording device and the default
 * list instead, to follow effect tags and `.pat` layers.
 */
#include "librariesandsdks/dxtools/graphics/jud6draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxeffect.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/graphics/effecttechniquetable.h"
#include "librariesandsdks/dxtools/formats/panifile.h"
#include "librariesandsdks/dxtools/graphics/panimath.h"
#include "librariesandsdks/dxtools/graphics/spritetexcache.h"
#include "librariesandsdks/dxtools/testing/patbytes.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"
#include "librariesandsdks/dxtools/testing/spritebytes.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// A function-level static, because the observer is a plain function pointer: its lambda cannot
// capture the fixture and needs somewhere global to write. SetUp and each Draw() of the fixture
// clear it.
std::vector<CCharaTechniqueChoice>& Choices() {
  static std::vector<CCharaTechniqueChoice> choices;
  return choices;
}

// Sprite images 1 and 2: 32 x 32 palettised images with their top-left at the character's
// origin minus (16, 32); image 3 has no pixels.
std::unique_ptr<CSlicedSpriteSet> TwoImageSet() {
  // The bounds run from 112 to 143 and from 192 to 223, both ends included, hence 32 x 32. With
  // the character's origin at (128, 224), the left edge is 112 - 128 = -16 and the top edge 192 -
  // 224 = -32.
  HandContainer c(0, 32);
  c.Image(1, 0, 8, 112, 192, 143, 223, {}, {{112, 192, 32, 32, 0, 0, 0, 0}}, std::vector<uint8_t>(1024, 1));
  c.Image(2, 0, 8, 112, 192, 143, 223, {}, {{112, 192, 32, 32, 32, 0, 0, 0}}, std::vector<uint8_t>(1024, 2));
  auto set = LoadHandSpriteSet(c);
  return set;
}

// Holds one character with a single pattern and frame, and a request already wired to it. Tests
// switch layers on with Show(), adjust the frame or the request, and call Draw() as often as they
// like, since every call starts from an empty list.
class JudraDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitDrawList(&list, 8, 64);
    DisableSpriteTextureCache();
    Choices().clear();
    SetCharaTechniqueObserver([](const CCharaTechniqueChoice& c) { Choices().push_back(c); });
    set = TwoImageSet();
    data.patterns[0] = std::make_unique<CJudraPattern>();
    // The request leaves paletteIndex at -1, so this default is the palette row the drawing picks;
    // ScreenCullingAndPaletteRows relies on the 3.
    data.patterns[0]->defaultPalette = 3;
    frame = data.patterns[0]->frames.emplace_back(std::make_unique<CJudraFrame>()).get();
    request.drawList = &list;
    // A layer's drawLayer is an index into this table, not a draw-list layer itself: drawLayer 0
    // goes to list layer 1, and drawLayer 4 to list layer 5.
    for (int i = 0; i < kJudraLayerCount; ++i) request.layers[i] = i + 1;
    request.data = &data;
    request.spriteSet = set.get();
    place = pani::Translation(640, 400, 0);
    request.extraMatrix = &place;
  }
  void TearDown() override {
    // The observer is global and would go on recording the draws of later tests if it stayed set.
    SetCharaTechniqueObserver(nullptr);
    DestroyDrawList(&list);
  }
  // Gives the layer a sprite-container image: kind 0 selects that source, where kind 1 would read
  // the same number as a `.pat` pattern.
  void Show(int layer, int sprite) {
    frame->layers[layer].sprite = static_cast<int16_t>(sprite);
    frame->layers[layer].kind = 0;
  }
  // Empties the list and the recorded choices first, so the result holds this draw alone. The
  // returned pointers lead into the list, so use them before the next call.
  std::vector<const DRAW_PRIM*> Draw() {
    ResetDrawList(&list);
    Choices().clear();
    request.Draw();
    return CollectDrawPrims(&list);
  }

  // Members are built in this order and destroyed in reverse, so the sprite formats and fake
  // textures are in place before SetUp loads the set and stay until the set is gone. Keep these
  // two first.
  ScopedSpriteFormats formats_{true, false};
  ScopedFakeSpriteTextures textures_;
  CDrawList list;
  std::unique_ptr<CSlicedSpriteSet> set;
  CJudraData data;
  CJudraFrame* frame = nullptr;
  // Holds plain pointers to the list, data, set and place of this fixture and owns none of them.
  CJudraDrawRequest request;
  D3DXMATRIX place{};
};

TEST_F(JudraDrawTest, LayersQueuedBackToFront) {
  EXPECT_TRUE(Draw().empty());  // all five layers empty
  for (int i = 0; i < kJudraLayerCount; ++i) {
    Show(i, 1 + i % 2);
    // The five layers land on list layers 1, 1, 3, 4 and 5, which tests both the order between
    // list layers and the order inside a shared one.
    frame->layers[i].drawLayer = static_cast<uint8_t>(i == 1 ? 0 : i);  // layer 1 shares layer 0's
  }
  auto prims = Draw();
  ASSERT_EQ(prims.size(), 5u);
  // Draw order: ascending draw-list layers; layer 0 before layer 1 within the shared one.
  EXPECT_EQ(prims[0]->screen[0].x, 640.0f - 16.0f);
  EXPECT_EQ(prims[0]->screen[0].y, 400.0f - 32.0f);
  EXPECT_EQ(prims[3]->screen[3].x, 640.0f + 16.0f);

  struct Case {
    const char* name;
    uint32_t flags;
    size_t queued;
  };
  // All five layers are sprite layers here, so hiding two leaves 3, bit 30 leaves none and bit 31
  // changes nothing.
  const Case cases[] = {
      {"bits 0 and 2 hide layers 0 and 2 only", (1u << 0) | (1u << 2), 3},
      {"bit 30 hides sprite-container layers", kJudraHideSpriteLayers, 0},
      {"bit 31 hides only .pat layers", kJudraHidePaniLayers, 5},
  };
  for (const Case& c : cases) {
    request.flags = c.flags;
    EXPECT_EQ(Draw().size(), c.queued) << c.name;
  }
  request.flags = 0;
  frame->layers[4].kind = 2;  // kinds 2 and above are not drawn
  EXPECT_EQ(Draw().size(), 4u);
  // The pattern has frame 0 only; an index past the end must draw nothing rather than read beyond
  // the vector.
  request.position.frame = 1;  // no such frame
  EXPECT_TRUE(Draw().empty());
}

TEST_F(JudraDrawTest, ColoursBlendsAndTheLayerZeroFade) {
  Show(0, 1);
  Show(3, 2);
  struct Case {
    const char* name;
    uint8_t blend, alpha;
    uint32_t layer0Colour;
    size_t queued;
    uint32_t layer0Diffuse, layer3Diffuse;
    uint8_t layer0Mode;
  };
  const Case cases[] = {
      {"blend 0 with alpha 0 is opaque", 0, 0, 0xFFFFFFFF, 2, 0xFFFFFFFF, 0xFFFFFFFF, 1},
      {"blend 1 with alpha 0 queues nothing", 1, 0, 0xFFFFFFFF, 1, 0, 0xFFFFFFFF, 0},
      {"additive layers use blend mode 2", 2, 200, 0xFFFFFFFF, 2, 0xC8FFFFFF, 0xFFFFFFFF, 2},
      // The request's layer-0 alpha fades every layer; layer 0 is modulated by that same colour
      // once more, so an opaque layer 0 ends at 64 and the others at 128.
      {"layer-0 alpha 128 halves every layer", 0, 0, 0x80FFFFFF, 2, 0x40FFFFFF, 0x80FFFFFF, 1},
  };
  for (const Case& c : cases) {
    frame->layers[0].blend = c.blend;
    frame->layers[0].alpha = c.alpha;
    request.settings[0].colour = c.layer0Colour;
    auto prims = Draw();
    ASSERT_EQ(prims.size(), c.queued) << c.name;
    // Layer 3 is drawn after layer 0, so it is the last primitive whether or not layer 0 was
    // queued.
    const DRAW_PRIM* layer3 = prims.back();
    EXPECT_EQ(layer3->screen[0].diffuse, c.layer3Diffuse) << c.name;
    // With a single primitive, layer 0 was left out, and the zero diffuse and mode in that row are
    // placeholders that are not compared.
    if (c.queued == 2) {
      EXPECT_EQ(prims[0]->screen[2].diffuse, c.layer0Diffuse) << c.name;
      EXPECT_EQ(prims[0]->blend, c.layer0Mode) << c.name;
    }
  }
  // A layer setting's colour and add colour reach all four corners.
  request.settings[0].colour = 0xFF808080;
  request.settings[3].addColour = 0x00102030;
  frame->layers[0].blend = 0;
  frame->layers[0].red = 100;
  auto prims = Draw();
  // Red is 100 * 128 / 255 = 50 (0x32), and green and blue are 255 * 128 / 255 = 128 (0x80). Alpha
  // is 255 although the frame still holds 0 from the last row, because blend 0 counts as opaque.
  EXPECT_EQ(prims[0]->screen[1].diffuse, 0xFF328080u);
  EXPECT_EQ(prims[1]->screen[3].specular, 0x00102030u);
}

TEST_F(JudraDrawTest, LayerMatrixEasesAndMirrors) {
  frame->layers[0].rotZ = 0.9f;
  frame->layers[0].offsetX = 10;
  data.patterns[0]->frames.emplace_back(std::make_unique<CJudraFrame>());
  CJudraFrame& target = *data.patterns[0]->frames[1];
  target.layers[0].rotZ = 0.1f;
  target.layers[0].zoomX = 3.0f;
  CJudraDrawPosition pos;
  pos.easeKind = 1;
  // The blend position is the share of the current frame that remains: 0.25 means 75 percent of
  // the way to the target, as the expected zoom 1 + (3 - 1) * 0.75 = 2.5 shows.
  pos.blendPosition = 0.25f;
  pos.targetFrame = 1;
  D3DXMATRIX m;
  ComputeJudraLayerMatrix(m, &data, pos, 0);
  // 0.9 turns toward 0.1 the short way: through 1.0, 75 percent of the way, to 0.05 turns.
  const D3DXMATRIX want = pani::Mul(pani::Mul(pani::Translation(10, 0, 0), pani::RotationZ(1.05f * 6.2831853f)),
                                    pani::Scaling(2.5f, 1.0f, 0.0f));
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(m.m[r][c], want.m[r][c], 1e-4) << r << c;
  }

  frame->layers[0].rotOrder = 2;  // no rotation whatever the angles
  ComputeJudraLayerMatrix(m, &data, CJudraDrawPosition{}, 0);
  EXPECT_EQ(m.m[0][1], 0.0f);
  // The translation sits in row 3 of a Direct3D matrix, so this reads the x offset.
  EXPECT_EQ(m.m[3][0], 10.0f);

  // Zoom (-1, 1) mirrors the layer around the origin, the offset with it.
  frame->layers[0].zoomX = -1.0f;
  Show(0, 1);
  auto prims = Draw();
  ASSERT_EQ(prims.size(), 1u);
  // The left corner goes to 640 + 6 = 646 and the right one to 640 - 26 = 614: corner 0 now lies
  // to the right of corner 1, which mirrors the image without touching its texture coordinates.
  // rotOrder is still 2, so the 0.9 turn has no part in this.
  EXPECT_EQ(prims[0]->screen[0].x, 640.0f - (-16.0f + 10.0f));
  EXPECT_EQ(prims[0]->screen[1].x, 640.0f - (16.0f + 10.0f));
}

TEST_F(JudraDrawTest, ColoursEaseTowardTheTargetFrame) {
  Show(0, 1);
  frame->layers[0].blend = 1;
  // Undrawn on its own, since blend 1 with alpha 0 queues nothing; the quad appears only because
  // the alpha eases toward the target's 255.
  frame->layers[0].alpha = 0;
  frame->layers[0].red = 0;
  data.patterns[0]->frames.emplace_back(std::make_unique<CJudraFrame>());
  CJudraFrame& target = *data.patterns[0]->frames[1];
  target.layers[0].red = 200;
  target.layers[0].alpha = 0;  // blend 0: counts as 255
  request.position.easeKind = 1;
  request.position.blendPosition = 0.25f;
  request.position.targetFrame = 1;
  auto prims = Draw();
  ASSERT_EQ(prims.size(), 1u);
  EXPECT_EQ(prims[0]->screen[0].diffuse, 0xBF96FFFFu);  // 75 percent of the way: 191, 150
}

TEST_F(JudraDrawTest, ScreenCullingAndPaletteRows) {
  Show(0, 1);
  // A queued quad puts blend and filter back to 1; a culled one leaves the blend mode it set
  // (the layer's additive 2) and the caller's filter mode.
  struct Case {
    const char* name;
    float x;
    size_t queued;
    uint8_t blendAfter, filterAfter;
  };
  // The image reaches 16 pixels to each side of x, and the screen is 1280 wide. At 1297 its left
  // edge is 1281, just outside; at 1290 it is 1274, still partly visible; at -17 its right edge is
  // -1.
  const Case cases[] = {
      {"entirely right of the screen", 1296.0f + 1.0f, 0, 2, 3},
      {"crossing the right edge", 1290.0f, 1, 1, 1},
      {"entirely left", -17.0f, 0, 2, 3},
  };
  request.settings[0].blendMode = 2;
  for (const Case& c : cases) {
    place = pani::Translation(c.x, 400, 0);
    // Set again for each row, because a queued quad has put the filter back to 1 and the culled
    // rows must show that 3 survives.
    SetDrawFilterMode(3);
    EXPECT_EQ(Draw().size(), c.queued) << c.name;
    EXPECT_EQ(GetDrawBlendMode(), c.blendAfter) << c.name;
    EXPECT_EQ(GetDrawFilterMode(), c.filterAfter) << c.name;
  }
  request.settings[0].blendMode = 0;
  // The last row was culled and left blend 2 and filter 3 behind. These modes are global, so they
  // are put back by hand before the palette checks.
  SetDrawBlendMode(1);
  SetDrawFilterMode(1);
  place = pani::Translation(640, 400, 0);
  Draw();
  ASSERT_EQ(Choices().size(), 1u);
  EXPECT_EQ(Choices()[0].technique, "TecCharaDrawEx");
  // One palette row is 1/32 of the palette texture, so row 3 gives 3 / 32 = 0.09375. The half step
  // below adds 1/64, which makes 3.5 / 32 = 0.109375.
  EXPECT_FLOAT_EQ(Choices()[0].FindValue("fPalPlusV")->at(0), 0.09375f);  // the pattern's default 3
  request.halfStep = 1;
  Draw();
  EXPECT_FLOAT_EQ(Choices()[0].FindValue("fPalPlusV")->at(0), 0.109375f);
}

// Calls the selection directly, with neither a draw nor a sprite set, so each row tests only how
// selector, pass and filter flag map to a technique name and its parameters.
TEST_F(JudraDrawTest, WorldTechniquesBySelectorAndPass) {
  CJudraSpriteLayerParams p;
  p.paletteIndex = 2;
  p.matrix = pani::Translation(0, 50, 0);
  CCharaBgColorParam bg;
  bg.specularBase[2] = 0.5f;
  bg.blurAlpha = 0.25f;
  struct Case {
    int selector;
    int pass;  // -1: no background record
    uint8_t filter;
    const char* technique;
    const char* extra;  // a parameter that must be there
  };
  // Selectors 0 and 1 take the pass and filter into account when there is a background record.
  // Selector 10 gives the fill technique even with a record in the specular pass, and 7 shows that
  // an unlisted selector falls to the plain shadow. Pass 5 does not exist and gives an empty
  // choice, which means no tag.
  const Case cases[] = {
      {0, -1, 0, "TecCharaDraw_V", "g_GrayScale"},
      {1, -1, 0, "TecCharaDraw_V_Grad", "g_fZeroPosV"},
      {0, 0, 0, "TecCharaDrawBgColor_V", "g_fCharaBgStandardPixelHeight"},
      {0, 0, 1, "TecCharaDrawBgColorFilter_V", "g_DrawLocalH"},
      {0, 1, 0, "TecCharaDrawBgColorSpecular_V", "g_fCharaBgSpecularBase"},
      {0, 1, 1, "TecCharaDrawBgColorSpecularFilter_V", "g_fCharaBgSpecularHeight"},
      {0, 2, 0, "TecCharaDrawBgColorBokashi_V", "g_fCharaBgBokashiAlpha"},
      {1, 2, 0, "TecCharaDrawBgColorBokashi_V_Grad", "g_fPalCount"},
      {1, 0, 1, "TecCharaDrawBgColorFilter_V_Grad", "g_mDrawLocal"},
      {10, 1, 0, "TecCharaDraw_FillV", "g_mProj"},
      {101, -1, 0, "TecCharaDraw_ShadowV_TEX", "tex_Palette"},
      {7, -1, 0, "TecCharaDraw_ShadowV", "g_mWorld"},
      {0, 5, 0, "", nullptr},
  };
  for (const Case& c : cases) {
    p.techniqueSelector = c.selector;
    bg.passMode = c.pass;
    bg.filterFlag = c.filter;
    p.bgColor = c.pass >= 0 ? &bg : nullptr;
    const CCharaTechniqueChoice choice = SelectCharaWorldTechnique(p, pani::Identity(), -16, -32, 32, 32, 64, 64);
    EXPECT_EQ(choice.technique, c.technique) << c.technique;
    // The row with the empty technique has no parameters to look for.
    if (!c.extra) continue;
    // The name may belong to a value, a matrix or a texture. Textures are searched by name instead
    // of with FindTexture, whose null result could equally mean an entry that holds a null
    // texture.
    const bool found = choice.FindValue(c.extra) || choice.FindMatrix(c.extra) ||
                       std::any_of(choice.textures.begin(), choice.textures.end(),
                                   [&](const auto& t) { return t.first == c.extra; });
    EXPECT_TRUE(found) << c.technique << " " << c.extra;
    if (c.selector <= 1) {
      // Row 2 of 32 gives 0.0625, and the texel size is one over the 64-pixel texture passed in.
      EXPECT_FLOAT_EQ(choice.FindValue("fPalPlusV")->at(0), 0.0625f) << c.technique;
      EXPECT_FLOAT_EQ(choice.FindValue("g_fTexel")->at(1), 1.0f / 64.0f) << c.technique;
    }
  }
  // Grad zero position: y' = -32 + 50 = 18 on a texture 64 high.
  p.techniqueSelector = 1;
  p.bgColor = nullptr;
  const auto grad = SelectCharaWorldTechnique(p, pani::Identity(), -16, -32, 32, 32, 64, 64);
  // The 50 comes from the layer matrix, as the world matrix is the identity. The two values are -1
  // / 0.28125 = -3.556 and -0.018.
  EXPECT_FLOAT_EQ(grad.FindValue("g_fZeroPosV")->at(0), -1.0f / (18.0f / 64.0f));
  EXPECT_FLOAT_EQ(grad.FindValue("g_fZeroPosV")->at(1), 18.0f / -1000.0f);
}

TEST_F(JudraDrawTest, BackgroundRecordDrawsThreePasses) {
  Show(0, 1);
  D3DXMATRIX world = pani::Identity();
  request.worldMatrix = &world;
  // Selector 1 tells the passes apart: only the colour pass may use the "_Grad" name, so the
  // drawer has to switch the selector for the other two and put it back.
  request.techniqueSelector = 1;
  CCharaBgColorParam bg;
  request.bgColor = &bg;
  auto prims = Draw();
  ASSERT_EQ(prims.size(), 3u);
  ASSERT_EQ(Choices().size(), 3u);
  EXPECT_EQ(Choices()[0].technique, "TecCharaDrawBgColorBokashi_V");        // queued first
  EXPECT_EQ(Choices()[1].technique, "TecCharaDrawBgColorSpecular_V");
  EXPECT_EQ(Choices()[2].technique, "TecCharaDrawBgColor_V_Grad");          // selector restored
  // The drawer changes the selector and passMode while it works. The caller must find its selector
  // again, and the record ends on the colour pass.
  EXPECT_EQ(request.techniqueSelector, 1);
  EXPECT_EQ(bg.passMode, 0);
  // Drawn in reverse: colour pass at the back, then specular, then blur, the first two additive.
  EXPECT_EQ(prims[0]->blend, 1);
  EXPECT_EQ(prims[1]->blend, 2);
  EXPECT_EQ(prims[2]->blend, 2);
  EXPECT_EQ(prims[0]->kind, DPK_WORLD_QUAD);
}

}  // namespace


namespace {

// On a recording device, the queued quad carries an effect tag of the palette technique with the
// parameters the drawing set on it.
TEST(JudraDrawRecording, QueuedQuadCarriesItsTechniqueAndParameters) {
  TempDataFolder folder;
  folder.Write("Shader/sh_chara.txt", "the palette techniques");
  RecordingGraphics graphics;
  InitEffectTechniqueTable();
  RegisterCharaTechniques();
  ScopedSpriteFormats formats(true, false);
  {
    HandContainer c(0, 32);
    c.Image(1, 0, 8, 112, 192, 143, 223, {}, {{112, 192, 32, 32, 0, 0, 0, 0}}, std::vector<uint8_t>(1024, 1));
    auto set = LoadHandSpriteSet(c);
    CJudraData data;
    data.patterns[0] = std::make_unique<CJudraPattern>();
    data.patterns[0]->frames.emplace_back(std::make_unique<CJudraFrame>())->layers[0].sprite = 1;
    const D3DXMATRIX world = pani::Translation(100, 200, 0);
    CJudraDrawRequest request;
    request.data = &data;
    request.spriteSet = set.get();
    request.worldMatrix = &world;
    // A palette index that is not negative overrides the pattern's default; row 4 is expected as 4
    // / 32 = 0.125 below.
    request.paletteIndex = 4;
    request.Draw();

    const auto prims = CollectDrawPrims(nullptr);
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0]->kind, DPK_WORLD_QUAD);
    EXPECT_NE(prims[0]->texture, nullptr);
    // The primitive stores an index, not a pointer, so the tag has to be looked up while the list
    // still holds the quad.
    CDxEffTag* tag = GetEffectTagByIndex(prims[0]->effectTag);
    ASSERT_NE(tag, nullptr);
    ID3DXEffect* effect = tag->holder->effect;
    // Entry 2 is tied to the order in which the techniques are registered; adding one ahead of it
    // breaks this lookup.
    const CEffectTechniqueEntry* entry = GetEffectTechniqueEntry(2);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->techniqueName, "TecCharaDraw_V");
    EXPECT_EQ(tag->technique, entry->technique);
    std::vector<std::string> names;
    // Starts outside the valid range, so a missing fPalPlusV fails the comparison below.
    float palPlusV = -1.0f;
    for (int32_t offset : tag->records) {
      const EffectParamRecord* r = GetEffectParamRecord(offset);
      ASSERT_NE(r->parameter, 0u);
      // Parameter handles count from 1, with 0 for no parameter, hence the check above and the
      // minus one here.
      names.push_back(effect->Desc().parameters[r->parameter - 1].name);
      if (names.back() == "fPalPlusV") std::memcpy(&palPlusV, GetEffectParamValue(r->valueOffset), 4);
    }
    for (const char* want : {"g_GrayScale", "fPalPlusV", "g_fTexel", "tex_Palette", "g_mWorld", "g_mView", "g_mProj"}) {
      EXPECT_NE(std::find(names.begin(), names.end(), want), names.end()) << want;
    }
    EXPECT_FLOAT_EQ(palPlusV, 4.0f / 32.0f);
    EXPECT_EQ(GetDrawBlendMode(), 1);
    // Queued quads and cached textures are dropped before the set they were made from leaves
    // scope.
    ResetDrawList(nullptr);
    ClearSpriteTextureCache();
  }
  FreeEffectTechniques();
}

}  // namespace

namespace {

// A ".pat" file of one 64 x 64 page and one pattern placing one 16 x 16 part at (10, 10).
std::vector<uint8_t> OnePartPat() {
  PatBytes f;
  f.Header();
  // The page is 64 x 64 with one 32-bit word per pixel, each filled with opaque red by the loop
  // below.
  f.Tag("PGST").I(0).Tag("PGTX").I(64).I(64).I(32);
  for (int i = 0; i < 64 * 64; ++i) f.I(static_cast<int32_t>(0xFFFF0000u));
  f.Tag("PGED");
  f.Tag("PPST").I(0).Tag("PPUV").I(0).I(0).I(16).I(16).Tag("PPSS").I(16).I(16).Tag("PPED");
  f.Tag("P_ST").I(0).Tag("PANM").Str("one", 32);
  f.Tag("PRST").I(0).Tag("PRID").I(0).Tag("PRXY").I(10).I(10).Tag("PRED");
  f.Tag("P_ED").Tag("_END");
  return f.b;
}

// A kind-1 layer draws its pattern of the character's ".pat" file at the layer's place, on the
// draw-list layer its index selects, unless the request hides ".pat" layers.
TEST(JudraDrawRecording, PatternLayersFollowTheLayer) {
  RecordingGraphics graphics;
  auto pani = ParsePaniFile(OnePartPat(), true);
  ASSERT_NE(pani, nullptr);
  CJudraData data;
  data.patterns[0] = std::make_unique<CJudraPattern>();
  CJudraFrame& frame = *data.patterns[0]->frames.emplace_back(std::make_unique<CJudraFrame>());
  frame.layers[2].kind = 1;
  // For a kind-1 layer this is a pattern number in the `.pat` file, not a sprite image, so 0 is
  // the first pattern.
  frame.layers[2].sprite = 0;
  frame.layers[2].drawLayer = 3;
  const D3DXMATRIX place = pani::Translation(300, 200, 0);
  CJudraDrawRequest request;
  request.data = &data;
  request.pani = pani.get();
  request.extraMatrix = &place;
  // drawLayer 3 selects this entry, which sends the part to draw-list layer 7.
  request.layers[3] = 7;
  auto queued = [&] {
    ResetDrawList(nullptr);
    request.Draw();
    return CollectDrawPrims(nullptr);
  };
  const auto at = queued();
  ASSERT_EQ(at.size(), 1u);
  // Copied as numbers because the next queued() resets the list that these pointers lead into. The
  // test compares only the shift, so it does not depend on where the part itself lies.
  const float x0 = at[0]->screen[0].x, y0 = at[0]->screen[0].y;
  frame.layers[2].offsetX = 5;
  frame.layers[2].offsetY = -4;
  const auto moved = queued();
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_FLOAT_EQ(moved[0]->screen[0].x, x0 + 5.0f);
  EXPECT_FLOAT_EQ(moved[0]->screen[0].y, y0 - 4.0f);
  // Layer 7 is the last draw-list layer used: a command queued on layer 0 is drawn before it.
  QueueRenderState(nullptr, D3DRS_ALPHATESTENABLE, 0, 0);
  // Collects directly, since queued() would reset the list and lose the render state just added.
  const auto order = CollectDrawPrims(nullptr);
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0]->kind, DPK_RENDER_STATE);
  request.flags = kJudraHidePaniLayers;
  EXPECT_TRUE(queued().empty());
  ResetDrawList(nullptr);
}

}  // namespace
