// The boot screen drawn on the GL device from a data folder holding the sample character.
#include "code/scene/frontend/bootscene.h"
#include "code/scene/frontend/bootlogo.h"
#include "code/scene/battle/samplechara_gl_testfixture.h"
#include "code/savedata/systemsavedata.h"
#include "code/savedata/systemsaveimage.h"
#include "code/sceneproc/loading/nowloading.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"

#include "code/sceneproc/framework/sceneproc.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxeffect.h"
#include "librariesandsdks/dxtools/graphics/effecttechniquetable.h"
#include "librariesandsdks/dxtools/graphics/spritetexcache.h"
#include "librariesandsdks/dxtools/testing/gl_graphics.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/dxtools/graphics/jud6draw.h"
#include "librariesandsdks/dxtools/formats/jud6files.h"
#include "librariesandsdks/dxtools/formats/jud6files_player.h"
#include "librariesandsdks/dxtools/formats/jud6files_project.h"
#include "librariesandsdks/dxtools/graphics/panimath.h"
#include "librariesandsdks/dxtools/formats/picslcfiles.h"
#include "tools/sample_boot.h"
#include "tools/sample_character.h"
#include "tools/sampledata.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// The sample character drawn through the character drawer with its origin moved to (640, 560).
using SampleCharacterDrawing = SampleCharacterOnGl;

TEST_F(SampleCharacterDrawing, StandsOnItsOrigin)
{
    CJudraAnimPlayer player;
    player.data = chara.data.get();
    ASSERT_NE(player.GetFrame(), nullptr);

    ResetDrawList(nullptr);
    ClearTarget(D3DCLEAR_TARGET, 0xFF404040);
    CJudraAnimStep step;
    player.Step(step);
    // The drawer already lays the sprites out around the character's origin: the matrix only
    // moves that origin to its place on the screen.
    const D3DXMATRIX place = pani::Translation(640.0f, 560.0f, 0.0f);
    CJudraDrawRequest request;
    request.data = player.data;
    request.spriteSet = chara.spriteSet.get();
    request.position.pattern = player.pattern;
    request.position.frame = player.frame;
    request.extraMatrix = &place;
    request.Draw();
    FlushDrawList(nullptr);
    GreyClearedScreen screen;
    ASSERT_TRUE(screen.Read());

    // The figure stands with its feet on the origin (640, 560): its body is in the 160 pixels
    // above it, and nothing is drawn where the origin would be if the sprites' own offset from
    // the canvas corner were taken off twice (512, 336).
    EXPECT_GT(screen.CountDrawn(610, 400, 60, 160), 800);
    EXPECT_EQ(screen.CountDrawn(482, 176, 60, 160), 0);
    EXPECT_EQ(screen.CountDrawn(610, 562, 60, 40), 0);  // below the feet

    ResetDrawList(nullptr);
    ClearSpriteTextureCache();
    EndFrameEffectTags();
    FreeEffectTechniques();
}

// The boot screen starts with no pad held: a held button would skip its logos.
class BootScreen : public PadLayerTest {};

TEST_F(BootScreen, LogosRunThroughTheSceneSwitchAndEnd)
{
    TempDataFolder folder;
    {
        CSampleDataBuilder data(folder.path().string());
        AddBootSampleData(data);
        std::string problem;
        ASSERT_TRUE(data.Finish(&problem)) << problem;
    }
    GlGraphics gl(1280, 720);
    ASSERT_TRUE(gl.ok());
    ASSERT_TRUE(LoadBootLogoTable());
    const BootLogoTable& table = GetBootLogoTable();
    // Both logos play in full: each lasts its duration plus the short tail after its fade-out.
    const int firstEnds = table[0].duration + 8;
    const int logosEnd = firstEnds + table[1].duration + 8;

    ClearSceneFrameFunctions();
    ASSERT_TRUE(SetSceneFrameFunction(kSceneBoot, &BootSceneFrame));
    GetBootScene() = BootScene{};
    GetSystemSaveData().SetWord(kBootLogoMarkerOffset, 0);
    GetSceneState() = SceneState{};
    ChangeScene(kSceneBoot);
    auto frame = [] {
        ResetDrawList(nullptr);
        ClearTarget(D3DCLEAR_TARGET, 0xFF404040);
        EXPECT_EQ(SceneProc(1), 1);
    };
    auto drawnNow = [] {
        FlushDrawList(nullptr);
        GreyClearedScreen screen;
        EXPECT_TRUE(screen.Read());
        return screen.CountDrawn(0, 0, int(screen.width), int(screen.height));
    };
    const int fullScreen = 1280 * 720;
    // The first frame is the caution screen: one black frame.
    frame();
    EXPECT_EQ(drawnNow(), fullScreen);
    EXPECT_EQ(GetBootScene().cautionShown, 1);
    EXPECT_EQ(GetBootScene().state, 1);
    for (int f = 1; f < 100; ++f) frame();
    // Mid-way through the first logo: the picture covers the screen and nothing fades it.
    EXPECT_GT(drawnNow(), fullScreen * 9 / 10);
    for (int f = 100; f < firstEnds + 100; ++f) frame();
    EXPECT_GT(drawnNow(), fullScreen * 9 / 10) << "the second logo shows";
    EXPECT_EQ(GetSceneState().sceneId, kSceneBoot);
    for (int f = firstEnds + 100; f < logosEnd - 1; ++f) frame();
    EXPECT_EQ(GetSceneState().sceneId, kSceneBoot);
    // The logos end; without a movie table the opening movie counts as skipped and the title
    // follows on the next frame; leaving marks the boot completed.
    int more = 0;
    while (GetSceneState().sceneId == kSceneBoot && more < 10) {
        frame();
        ++more;
    }
    EXPECT_LE(more, 4);
    EXPECT_EQ(GetSceneState().sceneId, kSceneTitle);
    EXPECT_EQ(GetSceneState().titleEntryMode, 0);
    EXPECT_TRUE(IsBootCompleted());

    ReleaseBootScene();
    ResetDrawList(nullptr);
    ClearSceneFrameFunctions();
    GetBootLogoTable() = BootLogoTable{};
}

// Entry parameters and the pending menu request, without drawing anything that is looked at.
TEST_F(BootScreen, EntryDecidesCautionAndPassesToTheTitleOnAMenuRequest)
{
    GetBootLogoTable() = BootLogoTable{};
    struct Case {
        int32_t entry;
        int32_t cautionShown;
        int32_t menuRequest;
        int32_t state;  // after the entry frame's work
        int32_t scene;
    };
    const Case cases[] = {
        {1, 0, 0, 1, kSceneBoot},       // first showing: the caution frame, then the logos
        {1, 1, 0, 5, kSceneBoot},       // caution already shown: the (empty) logos end at once
        {0x81, 1, 0, 1, kSceneBoot},    // 0x81 shows the caution again
        {1, 0, 3, -1, kSceneTitle},     // a start-up menu request passes straight to the title
    };
    for (const Case& c : cases) {
        GetSceneState() = SceneState{};
        GetSceneState().menuRequest = c.menuRequest;
        GetBootScene() = BootScene{};
        GetBootScene().cautionShown = c.cautionShown;
        GetSceneState().sceneId = kSceneBoot;
        GetSceneState().entryParameter = c.entry;
        EXPECT_EQ(BootSceneFrame(), 1);
        EXPECT_EQ(GetBootScene().state, c.state) << "entry " << c.entry;
        EXPECT_EQ(GetSceneState().sceneId, c.scene) << "entry " << c.entry;
        EXPECT_EQ(GetBootScene().cautionShown, c.menuRequest == 0 ? 1 : c.cautionShown);
    }
    ResetDrawList(nullptr);
    GetSceneState() = SceneState{};
}

// The splash ignores start for its first 180 frames after the fade-in, then leaves with -1.
class SplashScreen : public PadLayerTest {};

TEST_F(SplashScreen, StartCountsOnlyAfterTheHoldBegins)
{
    fake->controllers[0] = host::ControllerState{};
    Start();
    auto run = [this](int pressUntil) {
        GetSceneState() = SceneState{};
        GetSceneState().sceneId = kSplashSceneId;
        GetSceneState().entryParameter = 1;
        int frames = 0;
        int32_t answer = 1;
        while (answer == 1 && frames < 2000) {
            // Start pressed on every other frame from the hold's start until pressUntil.
            const bool down = frames >= 60 && frames < pressUntil && frames % 2 == 0;
            fake->controllers[0] = host::ControllerState{.buttons = down ? uint16_t(host::kPadStart) : uint16_t(0)};
            Frame();
            answer = SplashSceneFrame();
            ++frames;
        }
        EXPECT_EQ(answer, -1);
        return frames;
    };
    // Presses during the first 180 frames of the hold change nothing: fade-in 60, hold 600,
    // fade-out 60, and the frame that ends.
    EXPECT_EQ(run(60 + 180), 60 + 600 + 60 + 1);
    // A press from frame 180 of the hold on leaves at once.
    EXPECT_EQ(run(60 + 400), 60 + 180 + 60 + 1);
    ResetDrawList(nullptr);
    GetSceneState() = SceneState{};
}

}  // namespace
