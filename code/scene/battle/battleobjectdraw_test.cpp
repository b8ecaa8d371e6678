/*
 * Checks battle object drawing by what it queues instead of by pixels. The fixture gives slot 0 a
 * small synthetic sprite set, records each character technique choice with its matrices through an
 * observer, and reads the queued primitives back from the draw list. Both records grow with every
 * draw, so a test that counts empties them first or compares only the newest entry. Stage, talk,
 * cut-in and table state is global, and a test that changes it puts it back at its end.
 */
#include "code/scene/battle/battleobjectdraw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/btlbg/stagelist.h"
#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/effects/btlboundeff.h"
#include "code/btlfunc/effects/btlafterimage.h"
#include "code/btlfunc/camera/btlcamera.h"
#include "code/btlfunc/objects/btlcolour.h"
#include "code/btlfunc/effects/btlcutin.h"
#include "code/btlfunc/effects/btllineprim.h"
#include "code/loadcharaset/tablesource.h"
#include "code/scene/matchprep/matchprep.h"
#include "code/scene/talkscene/talkscene.h"
#include "code/talk/talkplayer.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/jud6draw.h"
#include "librariesandsdks/dxtools/testing/spritebytes.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// Static storage lets the observer, a lambda that captures nothing, reach the list. It outlives
// each test, so SetUp empties it.
std::vector<CCharaTechniqueChoice>& Choices()
{
    static std::vector<CCharaTechniqueChoice> choices;
    return choices;
}

// Two fighters and an effect of a synthetic battle whose frames show sprite 1 (a 32 x 32 image),
// drawn from match slot 0's data set.
class BattleObjectDraw : public ::testing::Test, public battletest::SyntheticBattle {
protected:
    void SetUp() override
    {
        // Pattern slots can be null and are skipped. The remaining frames all show image 1, so a
        // draw has a picture whichever frame is playing.
        for (auto& pattern : data->patterns)
            if (pattern)
                for (auto& f : pattern->frames) f->layers[0].sprite = 1;
        // The bounds are inclusive: 112 to 143 and 192 to 223 are 32 pixels each, and the 1024
        // bytes are 32 x 32 pixels of one byte, all palette index 1.
        container_.Image(1, 0, 8, 112, 192, 143, 223, {}, {{112, 192, 32, 32, 0, 0, 0, 0}},
                         std::vector<uint8_t>(1024, 1));
        // The image has to be in the container before the set is loaded from it.
        sprites_ = LoadHandSpriteSet(container_);
        CCharaDataSet& set = GetMatchSlot(0).set;
        set.data = data.get();
        set.spriteSet = sprites_.get();
        // Nothing steps the battle in these tests, so both fighters get their current frame here;
        // without it their draws would return 0.
        for (int slot : {0, 1}) {
            PLAYER_DATA& p = world.Player(slot);
            p.currentFrame = p.player.GetFrame();
        }
        GetBattleCamera().Reset();
        GetBattleCamera().RebuildMatrices();
        SetCharaTechniqueObserver([](const CCharaTechniqueChoice& c) { Choices().push_back(c); });
        Choices().clear();
        InitDefaultDrawList();
        ResetDrawList(nullptr);
    }
    // Runs before the members are destroyed, so neither the global slot nor the observer is left
    // pointing at a finished test.
    void TearDown() override
    {
        SetCharaTechniqueObserver(nullptr);
        ResetDrawList(nullptr);
        CCharaDataSet& set = GetMatchSlot(0).set;
        set.data = nullptr;
        set.spriteSet = nullptr;
    }
    // Reads the matrix handed over with the i-th recorded draw. at() throws when fewer draws were
    // recorded, and the draw is expected to carry g_mWorld.
    static const D3DXMATRIX& WorldOf(size_t i) { return *Choices().at(i).FindMatrix("g_mWorld"); }
    // Keeps the order of the collected list, which runs from the rearmost layer to the foremost;
    // tests rely on this when they look at the front or back. The pointers refer to queued
    // primitives, so they are read before the next reset.
    static std::vector<const DRAW_PRIM*> Quads()
    {
        std::vector<const DRAW_PRIM*> out;
        for (const DRAW_PRIM* p : CollectDrawPrims(nullptr))
            if (p->kind == DPK_WORLD_QUAD) out.push_back(p);
        return out;
    }

    // Members are destroyed in reverse order: the sprite set goes first, then the container, the
    // fake textures and the formats it was loaded under.
    ScopedSpriteFormats formats_{true, false};
    ScopedFakeSpriteTextures textures_;
    HandContainer container_{0, 32};
    std::unique_ptr<CSlicedSpriteSet> sprites_;
};

TEST_F(BattleObjectDraw, FightersArePlacedThroughTheCameraScalesAndMirroredByFacing)
{
    PLAYER_DATA& left = world.Player(0);
    PLAYER_DATA& right = world.Player(1);
    left.posX = -128 * 200;
    left.posY = -128 * 50;
    const CBtlCamera& camera = GetBattleCamera();
    ASSERT_EQ(DrawBattleObject(0, 0, left), 1);
    ASSERT_EQ(DrawBattleObject(0, 0, right), 1);
    ASSERT_EQ(Choices().size(), 2u);
    // Sprite pixels map to world units by the camera scales; y grows upwards; facing 1 mirrors.
    EXPECT_FLOAT_EQ(WorldOf(0).m[0][0], camera.invHalfWidth);
    EXPECT_FLOAT_EQ(WorldOf(0).m[1][1], -camera.invHalfHeight);
    EXPECT_FLOAT_EQ(WorldOf(0).m[3][0], -200.0f * camera.invHalfWidth);
    // posY of -6400 is -50 pixels; y grows upwards in the world, so the sign turns and 50 is
    // scaled.
    EXPECT_FLOAT_EQ(WorldOf(0).m[3][1], 50.0f * camera.invHalfHeight);
    EXPECT_FLOAT_EQ(WorldOf(1).m[0][0], -camera.invHalfWidth);
    // The shift by 7 drops the 1/128 fraction, so sprites are placed on whole pixels.
    EXPECT_FLOAT_EQ(WorldOf(1).m[3][0], float(right.posX >> 7) * camera.invHalfWidth);
    // Through the camera the sprite's origin lands where the camera puts the fighter's position.
    const std::pair<int32_t, int32_t> screen = camera.WorldToScreen(left.posX, left.posY);
    // A row vector times the matrix, with z 0 and w 1: the third row drops out and the fourth is
    // added as it stands.
    const D3DXMATRIX& v = camera.matViewProjScreen;
    const float wx = WorldOf(0).m[3][0], wy = WorldOf(0).m[3][1];
    const float sx = wx * v.m[0][0] + wy * v.m[1][0] + v.m[3][0];
    const float sw = wx * v.m[0][3] + wy * v.m[1][3] + v.m[3][3];
    // Dividing by w gives the screen position. WorldToScreen returns whole pixels, hence the
    // tolerance of one.
    EXPECT_NEAR(sx / sw, float(screen.first), 1.0f);
    EXPECT_EQ(Choices()[0].technique, "TecCharaDraw_V");
}

TEST_F(BattleObjectDraw, FlashAndTintColourTheQuads)
{
    // Flash count 3 of 6, kind 0: half the flash colour; tint kind 3: the tint colour in full.
    struct Case {
        uint8_t flashKind;
        int16_t count, length;
        uint8_t tintKind;
        uint32_t add, multiply;
    };
    // In the first row red is 255 * 3 / 6 = 127.5, cut to 127, which is 0x7F.
    const Case cases[] = {
        {0, 3, 6, 3, 0x7F0000u, 0x00FF80u},
        {2, 30, 60, 3, 0xFF0000u, 0x00FF80u},  // a pulse of period 31: count 30 is the top
        {2, 15, 60, 3, 0x000000u, 0x00FF80u},  // and count 15 the bottom
    };
    PLAYER_DATA& p = world.Player(0);
    for (const Case& k : cases) {
        ResetDrawList(nullptr);
        colour_effect::Set(p.flash, 0xFF0000, k.flashKind, k.length, 0, false);
        // Set starts the record with its full length; the running count is then written over it,
        // which reaches the wanted moment without stepping.
        p.flash.halves[0] = k.count;
        colour_effect::Set(p.colour, 0x00FF80, k.tintKind, 10, 0, true);
        ASSERT_EQ(DrawBattleObject(0, 0, p), 1);
        const std::vector<const DRAW_PRIM*> quads = Quads();
        ASSERT_FALSE(quads.empty());
        // The added colour travels in the vertex's specular and the multiplied one in its diffuse.
        // The mask leaves alpha out of the comparison.
        EXPECT_EQ(quads[0]->world[0].specular & 0xFFFFFFu, k.add) << int(k.flashKind) << " " << k.count;
        EXPECT_EQ(quads[0]->world[0].diffuse & 0xFFFFFFu, k.multiply);
    }
    // A tint of kind 0 fades back to white as its count runs down.
    ResetDrawList(nullptr);
    colour_effect::Reset(p.flash);
    // A black tint with 1 of 10 counts left: a linear fade would stand at about 255 * 9 / 10 =
    // 229, and the bound of 200 leaves room for rounding.
    colour_effect::Set(p.colour, 0x000000, 0, 10, 10, true);
    p.colour.halves[0] = 1;
    DrawBattleObject(0, 0, p);
    EXPECT_GE(Quads().at(0)->world[0].diffuse & 0xFFu, 200u);
}

TEST_F(BattleObjectDraw, HiddenObjectsAndObjectsWithoutAFrameDrawNothing)
{
    PLAYER_DATA& p = world.Player(0);
    p.objectFlags |= 0x20000000u;
    // The result tells that the object has a frame, not that it was drawn, so a hidden fighter
    // still gives 1.
    EXPECT_EQ(DrawBattleObject(0, 0, p), 1);
    EXPECT_TRUE(Choices().empty());
    // Cleared so that the next check rests on the fighter's own hidden state alone.
    p.objectFlags = 0;
    p.playerFlags |= 2u;  // the fighter's hidden state
    EXPECT_EQ(DrawBattleObject(0, 0, p), 1);
    EXPECT_TRUE(Choices().empty());
    p.playerFlags = 0;
    p.currentFrame = nullptr;
    EXPECT_EQ(DrawBattleObject(0, 0, p), 0);
    EXPECT_EQ(DrawBattleObject(1, 1, p), 0) << "not even when forced";
    EXPECT_TRUE(Choices().empty());
    // The list was not reset during the test, so this covers all the draws above: not even a
    // transform was queued.
    EXPECT_TRUE(CollectDrawPrims(nullptr).empty());
}

TEST_F(BattleObjectDraw, AnEffectOnlyForTheFocusedSideDuringACutIn)
{
    PL_EFFECT* e = battletest::SpawnEffect(world, world.Player(1), data.get(), 4, false);
    ASSERT_NE(e, nullptr);
    e->currentFrame = e->player.GetFrame();
    // This flag ties the effect to the focused side: it shows only while the cut-in's player is
    // its own side, here 1.
    e->objectFlags |= 0x100000u;
    CBtlCutInBlackOut& cut = CutInBlackOut();
    cut.requests.assign(1, CUTIN_REQUEST{});
    cut.requests[0].player = 0;
    cut.requests[0].kind = 1;
    // active is the index of the running request, and -1 means that none runs.
    cut.active = 0;
    EXPECT_EQ(IsObjectDrawn(*e), 0) << "side 1 is not the focused side 0";
    cut.requests[0].player = 1;
    EXPECT_EQ(IsObjectDrawn(*e), 1);
    // The side is in focus now, so only this second flag can hide the effect.
    e->objectFlags |= 0x40000000u;
    EXPECT_EQ(IsObjectDrawn(*e), 0) << "hidden as well under a focus of kind 1";
    // active is reset before the requests go, so it does not name a removed entry. With no cut-in
    // running neither flag hides the effect.
    cut.active = -1;
    cut.requests.clear();
    EXPECT_EQ(IsObjectDrawn(*e), 1);
}

TEST_F(BattleObjectDraw, TheTrailLiesBehindTheFighterAndTheRibbonIsAStrip)
{
    PLAYER_DATA& p = world.Player(0);
    p.afterImage.owner = p.id;
    ASSERT_EQ(SetPlayerAfterImage(p, 0, 8, 2, 0, int32_t(0xFF00FF00u)), 1);
    // Six captures 10 pixels apart, made by hand because no logic step runs.
    for (int i = 0; i < 6; ++i) {
        p.posX += 128 * 10;
        p.afterImage.Capture();
    }
    const size_t trail = p.afterImage.Draw().size();
    ASSERT_GT(trail, 0u);
    StepBattleObjectVisuals(false, true, p);
    // One choice for the fighter's sprite and one for each trail image.
    ASSERT_EQ(Choices().size(), 1 + trail);
    // The trail's layer (349) lies behind the fighter's (priority 128 + 256).
    const std::vector<const DRAW_PRIM*> quads = Quads();
    // The fighter on layer 384 comes last and is untinted white; the trail on 349 comes first in
    // its own green.
    EXPECT_EQ(quads.back()->world[0].diffuse & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(quads.front()->world[0].diffuse & 0xFFFFFFu, 0x00FF00u);

    ResetDrawList(nullptr);
    Choices().clear();
    // The trail is ended so that the second half holds the sprite and the ribbon alone.
    ClearPlayerAfterImage(p);
    LINE_PRIM_SETTINGS ribbon;
    ribbon.delay = 4;
    SetLinePrim(p, ribbon);
    ASSERT_NE(p.ribbon, nullptr);
    for (int i = 0; i < 4; ++i) {
        p.posX += 128 * 20;
        StepLinePrim(p);
    }
    StepBattleObjectVisuals(false, true, p);
    EXPECT_GT(Quads().size(), 1u) << "the sprite and the ribbon's quads";
    size_t transforms = 0;
    for (const DRAW_PRIM* d : CollectDrawPrims(nullptr)) transforms += d->kind == DPK_TRANSFORM;
    EXPECT_EQ(transforms, 3u);
}

// The ribbon's picture: the fixed image "parts" (draw type 1) or the image of the ribbon's own
// animation frame (draw type 0), whose additive layer draws the strip added; without an image the
// strip is plain white and untextured. The texture runs along the strip on the axis "uv" picks.
TEST_F(BattleObjectDraw, TheRibbonIsDrawnWithItsPictureAndBlend)
{
    PLAYER_DATA& p = world.Player(0);
    // Only the animation frame case may take this additive blend from the layer. The fixed image
    // cases have to stay at 1 although the frames say 2.
    for (auto& f : data->patterns[0]->frames) f->layers[0].blend = 2;
    struct Case {
        const char* name;
        int32_t drawType, pattern, parts, uv;
        bool textured;
        uint8_t blend;
    };
    // A pattern or parts of -1 names nothing. The last row asks for image 7, while the container
    // holds only image 1, so it has to fall back to the plain strip.
    const Case cases[] = {
        {"fixed image", 1, -1, 1, 0, true, 1},
        {"fixed image, length along v", 1, -1, 1, 1, true, 1},
        {"animation frame drawn added", 0, 0, -1, 0, true, 2},
        {"no image named", 1, -1, -1, 0, false, 1},
        {"image missing from the set", 1, -1, 7, 0, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDrawList(nullptr);
        Choices().clear();
        LINE_PRIM_SETTINGS ribbon;
        ribbon.delay = 4;
        ribbon.drawType = c.drawType;
        ribbon.pattern = c.pattern;
        ribbon.parts = c.parts;
        ribbon.uv = c.uv;
        // Setting the ribbon again starts its points afresh; points left from the case before
        // would add to the quads counted below.
        SetLinePrim(p, ribbon);
        for (int i = 0; i < 4; ++i) {
            p.posX += 128 * 20;
            StepLinePrim(p);
        }
        // Called directly, so the fighter's own sprite does not enter the counts.
        DrawObjectRibbon(p);
        const std::vector<const DRAW_PRIM*> quads = Quads();
        // Four points 20 pixels apart make three segments, one quad each.
        ASSERT_EQ(quads.size(), 3u);
        // The test's picture is palette-indexed: a textured strip is drawn through the palette.
        ASSERT_EQ(Choices().size(), c.textured ? 1u : 0u);
        if (c.textured) {
            EXPECT_EQ(Choices()[0].technique, "TecCharaDraw_V");
        }
        for (const DRAW_PRIM* q : quads) {
            EXPECT_EQ(q->blend, c.blend);
            for (const WORLD_VERTEX& v : q->world) EXPECT_EQ(v.diffuse, 0xFFFFFFFFu);
        }
        // Corners run start left, start right, end left, end right: the newest segment (queued
        // first, so listed last) starts at 0 along the strip and the strip spans the picture across.
        const WORLD_VERTEX* first = quads.back()->world;
        // With uv 0 the length runs along u and the width along v; with uv 1 they change places.
        // Corner 0 is the start's left and corner 1 its right.
        const float along0 = c.uv ? first[0].v : first[0].u, across1 = c.uv ? first[1].u : first[1].v;
        EXPECT_FLOAT_EQ(along0, 0.0f);
        if (c.textured) {
            EXPECT_GT(across1, 0.0f);
        }
        // Blend and filter modes are shared drawing state, and a value left behind would affect
        // whatever is queued next.
        EXPECT_EQ(GetDrawBlendMode(), 1) << "blend restored";
        EXPECT_EQ(GetDrawFilterMode(), 1) << "filter restored";
    }
    p.ribbon.reset();
}

}  // namespace

namespace {

TEST_F(BattleObjectDraw, TheScreenHelpersQueueOnTheObjectLayers)
{
    DrawFullScreenColor(0x80FF0000u, 10);
    std::vector<const DRAW_PRIM*> prims = CollectDrawPrims(nullptr);
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0]->screen[0].diffuse, 0x80FF0000u);
    // Corner 3 lies diagonally opposite corner 0, so their difference is the size.
    EXPECT_FLOAT_EQ(prims[0]->screen[3].x - prims[0]->screen[0].x, 1280.0f);
    EXPECT_FLOAT_EQ(prims[0]->screen[3].y - prims[0]->screen[0].y, 720.0f);
    ResetDrawList(nullptr);
    // The list is read but not flushed, so a zeroed texture record is enough.
    D3DTEX_ST glyphs{};
    DrawSmallGlyph(100, &glyphs, 32, 16, 5);
    prims = CollectDrawPrims(nullptr);
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_FLOAT_EQ(prims[0]->screen[0].x, 100.0f);
    EXPECT_FLOAT_EQ(prims[0]->screen[0].y, 696.0f);
    EXPECT_FLOAT_EQ(prims[0]->screen[3].x - prims[0]->screen[0].x, 16.0f);
}

// A talk over the battle draws its characters lit by the stage in effect modes 1 and 2 only.
TEST_F(BattleObjectDraw, ATalkOverTheBattleChoosesTheStageLitDrawerByItsEffectMode)
{
    PLAYER_DATA& fighter = world.Player(0);
    ASSERT_EQ(DrawBattleObject(0, 0, fighter), 1);
    // Kept as a string of its own, because the list of choices grows with the draws below.
    const std::string plain = Choices().back().technique;
    PrepareTalkManager(0);
    // -1 and 0 have to keep the plain technique, 1 and 2 have to change it. Each draw adds a
    // choice, so back() is the newest.
    for (const int32_t mode : {-1, 0, 1, 2}) {
        GetTalkManager()->npcEffectMode = mode;
        ASSERT_EQ(DrawBattleObject(0, 0, fighter), 1);
        EXPECT_EQ(Choices().back().technique != plain, mode == 1 || mode == 2) << "mode " << mode;
    }
    EndTalk();
    ASSERT_EQ(DrawBattleObject(0, 0, fighter), 1);
    EXPECT_EQ(Choices().back().technique, plain) << "without a talk";
}

// On a stage whose floor reflects, a fighter is drawn again upside down under the reflection
// layer, once per floor layer near the camera, and as a glow behind it; only while the reflection
// setting is on and no talk hides the floor.
TEST_F(BattleObjectDraw, AReflectingFloorMirrorsTheFighter)
{
    TempDataFolder stageData;
    // An empty file is enough to make the stage's folder exist.
    stageData.Write("bg/S1/keep", "");
    stageData.Write("bg/BgList.txt",
                    "BgList <- { Bg_001 = { DataFile = \"S1\", FloorReflection = 1, ReflectionLayer = 300,\n"
                    "  ReflectionAlpha = [0.5, 0.5], FloorLayer = [ { Range = 0.0, Color = [1.0, 1.0, 1.0, 1.0] } ],\n"
                    "  AfterImage = [0.5, 1.0, 1.0, 1.0] } };\n");
    LoadStageList();
    SetCurrentStageIndex(1);
    PLAYER_DATA& fighter = world.Player(0);
    // Counts the technique choices of a single draw, so each check below starts from zero.
    const auto draws = [&] {
        Choices().clear();
        EXPECT_EQ(DrawBattleObject(0, 0, fighter), 1);
        return Choices().size();
    };
    SetTalkWordC(0);
    EXPECT_EQ(draws(), 1u) << "the reflection setting is off";
    SetTalkWordC(1);
    // The order matters for the matrices read below: 0 is the sprite, 1 the mirror image, 2 the
    // floor layer and 3 the glow.
    ASSERT_EQ(draws(), 4u) << "the sprite, its mirror image, one floor layer, the glow";
    const CBtlCamera& camera = GetBattleCamera();
    EXPECT_FLOAT_EQ(WorldOf(0).m[1][1], -camera.invHalfHeight);
    EXPECT_FLOAT_EQ(WorldOf(1).m[1][1], camera.invHalfHeight) << "the mirror image stands upside down";
    EXPECT_FLOAT_EQ(WorldOf(3).m[1][1], -camera.invHalfHeight) << "the glow stands upright";
    PrepareTalkManager(0);
    // Mode 1 takes away the floor layer alone, 4 - 1 = 3; mode 0 takes all three floor passes and
    // leaves the sprite.
    GetTalkManager()->npcShadowMode = 1;
    EXPECT_EQ(draws(), 3u) << "a talk view without floor layers";
    GetTalkManager()->npcShadowMode = 0;
    EXPECT_EQ(draws(), 1u) << "a talk view without a floor";
    EndTalk();
    // An effect gets a floor image only when it is flagged for one.
    PL_EFFECT* e = battletest::SpawnEffect(world, world.Player(1), data.get(), 4, false);
    ASSERT_NE(e, nullptr);
    e->currentFrame = e->player.GetFrame();
    Choices().clear();
    DrawBattleObject(0, 0, *e);
    const size_t plain = Choices().size();
    e->objectFlags |= 0x10000u;
    Choices().clear();
    DrawBattleObject(0, 0, *e);
    EXPECT_GT(Choices().size(), plain);
    SetTalkWordC(0);
    // The stage index is put back to none before the list is freed, so it does not refer to an
    // entry that is gone.
    SetCurrentStageIndex(-1);
    FreeStageList();
}

// While a bound effect runs on a fighter, its colour of the frame is the fighter's added colour.
TEST_F(BattleObjectDraw, ARunningBoundEffectColoursTheFighter)
{
    CFakeTableSource vm;
    // Entry 0 of the status list is empty, so the effect started below is number 1. It changes
    // colour every 10 counts, first 0x204060 and then white.
    vm.AddFile("./data/BoundEff.txt",
               {{"Chara_BoundEff_Table",
                 CTableValue::Table({{"Status", CTableValue::Array({CTableValue(),
                                                   CTableValue::Table({{"times", CTableValue::Int(40)},
                                                                       {"color", CTableValue::Array({CTableValue::Int(0x204060),
                                                                                                     CTableValue::Int(0xFFFFFF)})},
                                                                       {"colorinterval", CTableValue::Int(10)}})})}})}});
    ASSERT_TRUE(BoundEffTable().Load(vm));
    PLAYER_DATA& p = world.Player(0);
    std::array<int32_t, 3> flash{1, 2, 3};
    ApplyPaletteAnimation(p, flash);
    EXPECT_EQ(flash, (std::array<int32_t, 3>{1, 2, 3})) << "no bound effect runs";
    BoundEffStart(p, 1);
    p.updateCounters[0] = 0;
    ApplyPaletteAnimation(p, flash);
    EXPECT_EQ(flash, (std::array<int32_t, 3>{0x20, 0x40, 0x60}));
    // The call before overwrote the array, so the starting colour is put back.
    flash = {1, 2, 3};
    // 10 / 10 = 1 picks the second colour, white, which must not replace the flash.
    p.updateCounters[0] = 10;
    ApplyPaletteAnimation(p, flash);
    EXPECT_EQ(flash, (std::array<int32_t, 3>{1, 2, 3})) << "white leaves the colour";
    // The table is global and would carry this effect into later tests.
    BoundEffTable().Clear();
}

}  // namespace
