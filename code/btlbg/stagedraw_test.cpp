#include "code/btlbg/stagedraw.h"

#include <gtest/gtest.h>

#include "code/btlbg/stagecolor.h"
#include "code/btlbg/stagelist.h"
#include "code/btlbg/stageload.h"
#include "code/btlbg/stageobjects.h"
#include "code/btlbg/stagepost.h"
#include "code/btlfunc/camera/btlcamera.h"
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

struct Counters {
    int blackoutUpdates = 0;
    int blackoutDraws = 0;
    int renderFlag = -1;
    bool paused = false, replayPaused = false, fullStop = false, drawSwitch = true;
    float dim = 0.0f;
};
Counters C;

void InstallHooks()
{
    C = Counters{};
    StageBattleSource source;
    source.paused = [] { return C.paused; };
    source.replayViewerPaused = [] { return C.replayPaused; };
    source.fullStop = [] { return C.fullStop; };
    source.stageDrawSwitch = [] { return C.drawSwitch; };
    SetStageBattleSource(source);
    StageBlackoutHooks hooks;
    hooks.update = [] { ++C.blackoutUpdates; };
    hooks.draw = [] { ++C.blackoutDraws; };
    hooks.dimLevel = [] { return C.dim; };
    hooks.setRenderFlag = [](int32_t flag) { C.renderFlag = flag; };
    SetStageBlackoutHooks(hooks);
}

void RemoveHooks()
{
    SetStageBattleSource({});
    SetStageBlackoutHooks({});
}

// The sample stages written into a temporary data folder; stage 1 brought in for a battle.
class SampleStage {
public:
    SampleStage()
    {
        CSampleDataBuilder builder(data_.path().string());
        AddStageSampleData(builder);
        AddPatSampleData(builder);  // with the effect files of the technique table
        std::string problem;
        ok_ = builder.Finish(&problem) && LoadStageList() == 1 && LoadStageFbxScene(1) == 1 &&
              LoadBattleStageResources() == 1;
    }
    ~SampleStage()
    {
        ReleaseStage();
        FreeStageList();
    }
    bool ok() const { return ok_; }

private:
    TempDataFolder data_;
    bool ok_ = false;
};

// The halt rules of the stage update: a paused battle updates nothing, the replay viewer's pause
// only the blackout, a full stop neither; otherwise the blackout and then the objects.
TEST(StageDraw, UpdateFollowsThePauseAndStopRules)
{
    SampleStage stage;
    ASSERT_TRUE(stage.ok());
    InstallHooks();
    CPaniData_AnimeManager& objects = GetStageObjectManager();
    struct Case {
        bool paused, replayPaused, fullStop;
        int32_t halt;
        int blackout, objects;
    } cases[] = {
        {true, true, false, -1, 0, 0},
        {false, true, false, -2, 1, 0},
        {false, false, true, 0, 0, 0},
        {false, false, false, 0, 1, 1},
    };
    for (const Case& c : cases) {
        C.paused = c.paused;
        C.replayPaused = c.replayPaused;
        C.fullStop = c.fullStop;
        C.blackoutUpdates = 0;
        const int32_t before = objects.updateCount;
        EXPECT_EQ(GetStageAnimationHalt(), c.halt);
        EXPECT_EQ(UpdateStage(), 1);
        EXPECT_EQ(C.blackoutUpdates, c.blackout);
        EXPECT_EQ(objects.updateCount - before, c.objects);
    }
    RemoveHooks();
}

TEST(StageDraw, CameraTakesTheStageView)
{
    SampleStage stage;
    ASSERT_TRUE(stage.ok());
    CBtlCamera& camera = GetBattleCamera();
    GetStageListEntry(1)->fov = 0.0f;
    SetBattleCameraStageView();
    EXPECT_FLOAT_EQ(camera.fieldOfView, 1.0f);  // raised to 1
    EXPECT_FLOAT_EQ(camera.halfWidth, 640.0f);
    EXPECT_FLOAT_EQ(camera.invHalfHeight, 2.0f / 720.0f);
    EXPECT_FLOAT_EQ(camera.aspect, 720.0f / 1280.0f);
    GetStageListEntry(1)->fov = 80.0f;
    SetBattleCameraStageView();
    EXPECT_FLOAT_EQ(camera.fieldOfView, 80.0f);
}

class GlStage : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!gl_.ok()) GTEST_SKIP() << "no GL device";
        InitEffectTechniqueTable();
        RegisterCharaTechniques();
        ASSERT_EQ(LoadFbxShader(), 1);
        ASSERT_TRUE(stage_.ok());
        ASSERT_EQ(EnsureStageRenderTargets(), 1);
        InstallHooks();
        SetStageBgColor(0xFFFFFFFFu);
        SetStageBgSpecular(0);
        CBtlCamera& camera = GetBattleCamera();
        camera.Reset();
        SetBattleCameraStageView();
        camera.RebuildMatrices();
    }
    void TearDown() override
    {
        RemoveHooks();
        ResetDrawList(nullptr);
        ReleaseFbxShader();
        FreeEffectTechniques();
    }
    // The stage picture's quad in the default list: the one drawing texture B.
    const DRAW_PRIM* PictureQuad() const
    {
        for (const DRAW_PRIM* p : CollectDrawPrims(GetDefaultDrawList()))
            if (p->texture != nullptr && p->texture == GetTextureD3D(GetStageTextureB())) return p;
        return nullptr;
    }
    // The summed brightness of a row of back-buffer pixels after the default list is drawn.
    int Brightness()
    {
        FlushDrawList(GetDefaultDrawList());
        int sum = 0;
        for (int x = 40; x < 1280; x += 80) {
            const auto p = gl_.Pixel(x, 200);
            sum += p.r + p.g + p.b;
        }
        ResetDrawList(nullptr);
        return sum;
    }

    GlGraphics gl_{1280, 720};
    SampleStage stage_;
};

TEST_F(GlStage, TargetsFollowTheEntry)
{
    EXPECT_TRUE(HaveStageSurfaces());
    EXPECT_EQ(GetBloomTextureSize(), 256);
    EXPECT_TRUE(IsBloomEnabled());
    EXPECT_TRUE(IsFxaaEnabled());
    int expected = 4;  // the entry asks 4: lowered to what the adapter has
    while (expected != 0 && GetMultiSampleQuality(D3DFMT_A8R8G8B8, expected) == 0) --expected;
    EXPECT_EQ(GetStageMultisampleCount(), expected);
    EXPECT_FLOAT_EQ(GetStageRenderWidth(), 1280.0f);
    ReleaseStageSurfaces();
    EXPECT_FALSE(HaveStageSurfaces());
    EXPECT_EQ(GetBloomTextureSize(), 0);
    EXPECT_EQ(RecreateStageTargets(), 1);
    EXPECT_TRUE(HaveStageSurfaces());
    // A count beyond the adapter's is lowered to the highest it has.
    GetStageListEntry(1)->msaa = 16;
    ASSERT_EQ(RecreateStageTargets(), 1);
    int highest = 16;
    while (highest != 0 && GetMultiSampleQuality(D3DFMT_A8R8G8B8, highest) == 0) --highest;
    EXPECT_EQ(GetStageMultisampleCount(), highest);
    EXPECT_TRUE(HaveStageSurfaces());
}

// The picture is one 1280 x 720 quad at layer 250 tinted by 0.6708 of the background colour;
// the scene shows behind it (not the clear colour, not black), and bloom only adds light.
TEST_F(GlStage, PictureIsTintedAndBloomBrightens)
{
    ASSERT_EQ(DrawBattleStage(), 1);
    EXPECT_EQ(C.blackoutDraws, 1);
    EXPECT_EQ(C.renderFlag, 1);
    const DRAW_PRIM* quad = PictureQuad();
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->screen[0].diffuse, 0xFFABABABu);  // white becomes 171
    EXPECT_FLOAT_EQ(quad->screen[3].x - quad->screen[0].x, 1280.0f);
    EXPECT_FLOAT_EQ(quad->screen[3].y - quad->screen[0].y, 720.0f);
    EXPECT_NE(quad->effectTag, 0);
    const int withBloom = Brightness();

    SetBloomEnabled(false);
    ASSERT_EQ(DrawBattleStage(), 1);
    const int without = Brightness();
    EXPECT_GT(without, 16 * 30);  // the scene shows
    EXPECT_GT(withBloom, without);

    SetStageBgColor(0x80808080u);
    SetStageBgSpecular(0x00102030u);
    ASSERT_EQ(DrawBattleStage(), 1);
    quad = PictureQuad();
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->screen[0].diffuse, 0x80555555u);  // alpha kept
    EXPECT_EQ(quad->screen[0].specular, 0x00102030u);
    EXPECT_EQ(GetStageObjectColor(), 0x80808080u);
    EXPECT_EQ(GetStageObjectSpecular(), 0x00102030u);
}

// At full blackout, with the intro's switch off, or without targets nothing of the stage is
// queued; the blackout itself still draws.
TEST_F(GlStage, StageLeftOutAtFullBlackout)
{
    C.dim = 1.0f;
    ASSERT_EQ(DrawBattleStage(), 1);
    EXPECT_EQ(C.blackoutDraws, 1);
    EXPECT_EQ(PictureQuad(), nullptr);
    C.dim = 0.99f;
    DrawBattleStage();
    EXPECT_NE(PictureQuad(), nullptr);
    ResetDrawList(nullptr);
    C.dim = 0.0f;
    C.drawSwitch = false;
    DrawBattleStage();
    EXPECT_EQ(PictureQuad(), nullptr);
}

}  // namespace

namespace {

// The scene's animation (the sample's moving box) advances with each drawn battle frame, and
// holds while the battle is paused.
TEST_F(GlStage, SceneAnimationRunsOnlyWhileTheBattleRuns)
{
    CFbxExp_Renderer& renderer = GetFbxExpRenderer();
    const uint32_t start = renderer.frame;
    DrawBattleStage();
    EXPECT_EQ(renderer.frame, start + 1);
    C.paused = true;
    DrawBattleStage();
    EXPECT_EQ(renderer.frame, start + 1);
    C.paused = false;
    C.replayPaused = true;
    DrawBattleStage();
    EXPECT_EQ(renderer.frame, start + 1);
}

}  // namespace
