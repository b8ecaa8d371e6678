// A battle on its stage: the stage brought in by the battle-start sequence, the stage connected
// as the battle's stage neighbour, the round set-up and the opening round call started and
// released as the intro sequence does, then battle frames: the stage picture behind everything,
// the objects moving, the announcers on their schedules.
#include <gtest/gtest.h>

#include "code/btlfunc/rounds/btlannounce.h"
#include "code/btlbg/stagedraw.h"
#include "code/btlbg/stagelist.h"
#include "code/btlbg/stageload.h"
#include "code/btlbg/stageobjects.h"
#include "code/btlbg/stageservices.h"
#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/fbxex/fbxexrender.h"
#include "code/panimanager/pani_frame.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxeffect.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/graphics/effecttechniquetable.h"
#include "librariesandsdks/dxtools/testing/gl_graphics.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sample_pat.h"
#include "tools/sample_stage.h"
#include "tools/sampledata.h"

namespace {

using namespace battletest;

TEST(StageBattleScenario, RoundOpensOnTheSampleStage)
{
    TempDataFolder data;
    CSampleDataBuilder builder(data.path().string());
    AddStageSampleData(builder);
    AddPatSampleData(builder);
    std::string problem;
    ASSERT_TRUE(builder.Finish(&problem)) << problem;
    GlGraphics gl(1280, 720);
    if (!gl.ok()) GTEST_SKIP() << "no GL device";
    InitEffectTechniqueTable();
    RegisterCharaTechniques();
    ASSERT_EQ(LoadFbxShader(), 1);
    GetBtlAnnounce().LoadRoundData();

    // The battle start: the chosen stage, its resources, its targets.
    ASSERT_EQ(LoadStageList(), 1);
    ASSERT_EQ(LoadStageFbxScene(1), 1);
    ASSERT_EQ(LoadBattleStageResources(), 1);
    ASSERT_EQ(EnsureStageRenderTargets(), 1);
    ASSERT_TRUE(IsStageReady());

    SyntheticBattle b;
    RecordingServices rec;
    b.world.ConnectServices(rec);
    ConnectBattleStage(b.world);

    int32_t intro = 0;
    InitAnnouncersForRound(0, intro);
    CBtlAnnounce& announce = GetBtlAnnounce();
    announce.round.roundKind = 0;  // the first round opens with the opening sequence
    announce.round.Start();

    const int32_t objectTicks = GetStageObjectManager().updateCount;
    int fightStart = -1, introEnd = -1, released = -1;
    bool pictureSeen = false, pennantSeen = false;
    for (int frame = 0; frame < 260; ++frame) {
        // Every frame runs; one is drawn and looked at (llvmpipe draws slowly).
        const uint8_t draw = frame == 30 ? 1 : 0;
        ResetDrawList(nullptr);
        BattleFrameStep({1, draw, 0});
        if (frame == 20) announce.round.release = 1;  // the intro ends the opening early
        RunAnnouncerStep(true, draw != 0, intro);
        if (released < 0 && intro == 1) released = frame;
        if (fightStart < 0 && announce.fight.active) fightStart = frame;
        if (introEnd < 0 && intro == 0) introEnd = frame;
        if (frame == 30) {
            for (const DRAW_PRIM* p : CollectDrawPrims(GetDefaultDrawList())) {
                if (p->texture && p->texture == GetTextureD3D(GetStageTextureB())) pictureSeen = true;
                if (p->texture && p->texture != GetTextureD3D(GetStageTextureB())) pennantSeen = true;
            }
            FlushDrawList(GetDefaultDrawList());
            // The backdrop fills the upper screen; nothing of the model's clear colour is left.
            const auto sky = gl.Pixel(640, 100);
            EXPECT_GT(sky.b, 100);
            EXPECT_FALSE(sky.r == 0 && sky.g == 0x64 && sky.b == 0);
        }
    }
    EXPECT_TRUE(pictureSeen);
    EXPECT_TRUE(pennantSeen);
    EXPECT_EQ(GetStageObjectManager().updateCount - objectTicks, 260);
    // The release takes effect at the round call's 91st counted frame (step 91); the clause runs
    // 80 more frames, then FIGHT starts and ends the intro at its counter 40.
    EXPECT_EQ(released, 91);
    EXPECT_EQ(fightStart, 91 + 80);
    EXPECT_EQ(introEnd, fightStart + 41);

    ReleaseBattleAnnouncers();
    SetStageBattleSource({});
    ReleaseStage();
    FreeStageList();
    GetBtlAnnounce().ReleaseAll();
    ReleaseFbxShader();
    FreeEffectTechniques();
}

}  // namespace
