/*
 * Checks the floor passes against a small stage list written to a temporary data folder: stage 1
 * has a reflection layer, two floor layers and an after-image, while stage 2 only switches its
 * floor reflection on. The first test checks how the list is read, the second when a stage
 * reflects at all, and the third the numbers of each pass.
 */
#include "code/btlbg/stagereflection.h"

#include <gtest/gtest.h>

#include "code/btlbg/stagelist.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

struct StageReflectionFixture : ::testing::Test {
    TempDataFolder data;
    void SetUp() override
    {
        data.Write("bg/S1/keep", "");
        data.Write("bg/S2/keep", "");
        data.Write("bg/BgList.txt",
                   "BgList <- {\n"
                   " Bg_001 = { DataFile = \"S1\", FloorReflection = 1, ReflectionLayer = 300,\n"
                   "   ReflectionAlpha = [0.5], ReflectionColor = [0.5, 1.0, 0.25],\n"
                   "   FloorLayer = [ { Center = 100.0, Range = 200.0, Color = [1.0, 0.5, 0.0, 0.8], Value = 0.5 },\n"
                   "                  { Camera = 1, Center = 0.0, Range = 0.0 } ],\n"
                   "   AfterImage = [0.25, 1.0, 0.5, 0.0] },\n"
                   " Bg_002 = { DataFile = \"S2\", FloorReflection = 1 },\n"
                   "};\n");
        LoadStageList();
    }
    void TearDown() override
    {
        FreeStageList();
        // The current stage index is shared state; left at 1 or 2 it would break the next test
        // that expects to start without a stage.
        SetCurrentStageIndex(-1);
    }
};

TEST_F(StageReflectionFixture, TheStageListKeepsTheFloorKeys)
{
    const STAGE_LIST_ENTRY& e = *GetStageListEntry(1);
    EXPECT_EQ(e.floorReflection, 1);
    EXPECT_EQ(e.reflectionLayer, 300);
    EXPECT_FLOAT_EQ(e.reflectionAlpha[0], 0.5f);
    EXPECT_FLOAT_EQ(e.reflectionAlpha[1], 0.6f) << "an alpha scale not given keeps its default";
    EXPECT_FLOAT_EQ(e.reflectionColor[2], 0.25f);
    // The list gives three colour values, so the fourth shows its default.
    EXPECT_FLOAT_EQ(e.reflectionColor[3], 1.0f);
    ASSERT_EQ(e.floorLayerCount, 2);
    EXPECT_FLOAT_EQ(e.floorLayers[0].value, 0.5f);
    EXPECT_EQ(e.floorLayers[1].cameraRelative, 1);
    EXPECT_FLOAT_EQ(e.floorLayers[1].value, 1.0f);
    EXPECT_FLOAT_EQ(e.afterImage[0], 0.25f);
    const STAGE_LIST_ENTRY& plain = *GetStageListEntry(2);
    // An entry without the key gets -1, and ReflectingStage refuses any layer below 0.
    EXPECT_EQ(plain.reflectionLayer, -1);
    EXPECT_EQ(plain.floorLayerCount, 0);
}

TEST_F(StageReflectionFixture, PassesNeedTheStageTheSettingAndALitScreen)
{
    STAGE_REFLECTION_STATE state;
    state.reflectionSetting = true;
    EXPECT_EQ(ReflectingStage(state), nullptr) << "no stage is loaded";
    SetCurrentStageIndex(2);
    EXPECT_EQ(ReflectingStage(state), nullptr) << "a floor without a reflection layer";
    SetCurrentStageIndex(1);
    EXPECT_EQ(ReflectingStage(state), GetStageListEntry(1));
    struct Case {
        bool setting;
        float dim;
        bool talkWithoutFloor;
    };
    // Stage 1 is still current, so each case fails on the one value that differs from an accepted
    // state.
    for (const Case& c : {Case{false, 0.0f, false}, Case{true, 1.0f, false}, Case{true, 0.0f, true}}) {
        state = {c.setting, c.dim, c.talkWithoutFloor};
        EXPECT_EQ(ReflectingStage(state), nullptr);
    }
    // The blackout stops the passes only from 1.0 on; just below it they are still drawn.
    state = {true, 0.99f, false};
    EXPECT_NE(ReflectingStage(state), nullptr);

    EXPECT_EQ(ObjectReflectionKind(true, 0), 1);
    EXPECT_EQ(ObjectReflectionKind(false, 0), 0);
    EXPECT_EQ(ObjectReflectionKind(false, kObjectFloorImage), 2);
}

TEST_F(StageReflectionFixture, EachPassTakesItsLayerColourAndAlpha)
{
    const STAGE_LIST_ENTRY& e = *GetStageListEntry(1);
    const STAGE_OBJECT_PASS fighter = StageReflectionPass(e, 1);
    EXPECT_TRUE(fighter.mirror);
    EXPECT_EQ(fighter.layer, 300 - 257);
    EXPECT_FLOAT_EQ(fighter.alpha, 0.5f);
    EXPECT_FLOAT_EQ(fighter.colour[0], 0.5f);
    // Kind 2 is not mirrored and takes the second alpha scale, which the list leaves at its
    // default.
    const STAGE_OBJECT_PASS effect = StageReflectionPass(e, 2);
    EXPECT_FALSE(effect.mirror);
    EXPECT_FLOAT_EQ(effect.alpha, 0.6f);

    // The shade falls off with the camera's distance from the layer's centre.
    STAGE_OBJECT_PASS layer;
    // The camera is |200 - 100| / 200 = 0.5 of the range away, so the shade is 0.5 and the alpha
    // 1.0 * 0.8 * 0.5 = 0.4.
    ASSERT_TRUE(ApplyStageLayerShade(e, 0, 200.0f, 0.0f, 1.0f, 43, layer));
    EXPECT_FLOAT_EQ(layer.alpha, 0.8f * 0.5f);
    EXPECT_FLOAT_EQ(layer.yFactor, 0.5f);
    EXPECT_EQ(layer.layer, 43);
    // Both edges, 300 and -100, lie a full 200 from the centre, so the shade is 0 and the layer is
    // dropped.
    EXPECT_FALSE(ApplyStageLayerShade(e, 0, 300.0f, 0.0f, 1.0f, 43, layer)) << "out of range";
    EXPECT_FALSE(ApplyStageLayerShade(e, 0, -100.0f, 0.0f, 1.0f, 43, layer));
    // With a range of 0 the distance is not used, so even 5000 keeps full shade.
    EXPECT_TRUE(ApplyStageLayerShade(e, 1, 5000.0f, 0.0f, 1.0f, 43, layer)) << "a layer without a range is flat";
    EXPECT_FALSE(ApplyStageLayerShade(e, 2, 0.0f, 0.0f, 1.0f, 43, layer)) << "no such layer";

    STAGE_OBJECT_PASS glow;
    ASSERT_TRUE(StageAfterImagePass(e, 128, glow));
    EXPECT_EQ(glow.layer, 127);
    // Colour 1 comes from the third after-image value, as the first one is the strength.
    EXPECT_FLOAT_EQ(glow.colour[1], 0.5f);
    ASSERT_TRUE(StageAfterImagePass(e, -256, glow));
    EXPECT_EQ(glow.layer, -256) << "not below the lowest layer";
    EXPECT_FALSE(StageAfterImagePass(*GetStageListEntry(2), 128, glow));
}

}  // namespace
