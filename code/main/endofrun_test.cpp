// The end of a run on the sample data, through the real scene switch with a scripted pad: the game
// over screen, the game clear screen with its voice and one unlock screen, and the continue screen
// counting down to the game over.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "code/btlfunc/world/btlframe.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/savedata/systemsavedata.h"
#include "code/sceneproc/modes/continuescene.h"
#include "code/sceneproc/modes/endscenes.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"
#include "code/sqfunccpp/battlescript.h"
#include "librariesandsdks/dxtools/sound/directsoundapp.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"
#include "tools/sample_battledata.h"
#include "tools/sample_endscreens.h"
#include "tools/sample_sound.h"
#include "tools/sampledata.h"

namespace {

using host::ControllerState;

// Runs the end-of-run scenes on generated sample data with a fake pad and an offline sound device.
// The scene, sound and credit state is global to the process, so SetUp brings it to a known start
// and TearDown puts it back for the next test.
class EndOfRun : public PadLayerTest {
protected:
    void SetUp() override
    {
        CSampleDataBuilder data(folder_.path().string());
        AddSoundSampleData(data);
        AddBattleDataSampleData(data);
        AddEndScreenSampleData(data);
        std::string problem;
        // A failure here skips the test body, but TearDown still runs, so its steps can meet a
        // state that was only partly set up.
        ASSERT_TRUE(data.Finish(&problem)) << problem;
        fake->controllers[0] = ControllerState{};
        PadLayerTest::Start();
        device_.InitOffline();
        // The device is registered in two places, here and in the sound effect manager; TearDown
        // clears both before the device_ member is destroyed.
        SetSoundDeviceForTesting(&device_);
        GetSoundEffectManagerState().device = &device_;
        LoadBgmTable();
        ASSERT_TRUE(LoadNormalSeList());
        ASSERT_TRUE(LoadBtlCharaTable());
        GetBattleScriptHost().Create();
        // Frame functions left by an earlier test are dropped before the end-of-run scenes
        // register theirs.
        ClearSceneFrameFunctions();
        RegisterEndOfRunScenes();
        ResetPreviousScene();
        GetAppCredit().ResetSides();
        ResetSystemSaveData();
    }
    void TearDown() override
    {
        ReleaseEndScenes();
        ContinueScene_Finalize();
        ReleaseContinueVoice();
        GetBattleScriptHost().Destroy();
        ClearSceneFrameFunctions();
        CloseBgm();
        GetBgmState() = BgmMusicState{};
        CSoundEffect_Manager::RemoveAllLists();
        GetSoundEffectManagerState().device = nullptr;
        SetSoundDeviceForTesting(nullptr);
        GetBtlCharaTable().Release();
        GetAppCredit().ResetSides();
        GetSceneState() = SceneState{};
        ResetPreviousScene();
    }

    // One game frame: the pad, the credit overlay's timers, the scene switch, then a frame's worth
    // of the mix (the offline device plays only as far as it is rendered).
    void RunFrame(uint16_t buttons = 0)
    {
        // The pad is rewritten on each call, so a button passed here is held for exactly one frame
        // and released by the next plain RunFrame().
        fake->controllers[0] = ControllerState{.buttons = buttons};
        Frame();
        CAppCredit::Update();
        SceneProc(1);
        std::vector<float> mix(2 * 800);
        device_.GetMixer()->RenderFloat(mix);
        // This is real time, not game time: 600 frames spend at least 0.18 s here, during which a
        // loader working beside the frames can get on.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    void RunUntilRunning(int32_t scene)
    {
        // The scene's loader runs in its own time; the limit only ends a hang.
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(10);
        // The body runs before the first check, so a scene that was only just requested gets a
        // frame to start loading. State 2 is the running state; 1 is still loading.
        do {
            RunFrame();
        } while (std::chrono::steady_clock::now() < until && GetEndSceneLoad(scene).state != 2);
        // A failed ASSERT leaves only this helper, and the calling test carries on with its next
        // line.
        ASSERT_EQ(GetEndSceneLoad(scene).state, 2) << scene;
    }
    void ExpectTitleAfterRun()
    {
        EXPECT_EQ(GetSceneState().sceneId, 3);
        // The entry parameter is checked along with the scene id, so reaching scene 3 by a route
        // with another parameter fails.
        EXPECT_EQ(GetSceneState().entryParameter, kEntryRunEnded);
    }

    TempDataFolder folder_;
    CDSoundDevice device_;
};

}  // namespace

TEST_F(EndOfRun, GameOverPlaysItsMusicUntilAConfirm)
{
    CSceneControl::RequestGameOver(0);
    RunFrame();
    // One frame is enough for the request to take effect and loading to begin, but the scene is
    // not yet running.
    EXPECT_EQ(GetEndSceneLoad(kSceneGameOver).state, 1) << "loading behind the now-loading screen";
    RunUntilRunning(kSceneGameOver);
    EXPECT_EQ(GameOverScript().IsLoaded(), 1);
    EXPECT_EQ(GetCurrentBgm(), kEndScreenBgm);
    for (int i = 0; i < 10; ++i) RunFrame();
    EXPECT_EQ(GetSceneState().sceneId, kSceneGameOver);
    // Ten frames without input left the scene in place; this single frame with A must leave it,
    // unload its script and stop the music, which reads as -1.
    RunFrame(host::kPadA);
    ExpectTitleAfterRun();
    EXPECT_EQ(GameOverScript().IsLoaded(), 0);
    EXPECT_EQ(GetCurrentBgm(), -1);
}

TEST_F(EndOfRun, GameClearSpeaksThenShowsTheUnlockedCharacter)
{
    // Character 0 is marked as newly unlocked before the clear is requested, and the test expects
    // the unlock screen to follow from it.
    GetSystemSaveData().SetHiddenNew(0);
    CSceneControl::RequestGameClear(0, 0);
    RunUntilRunning(kSceneGameClear);
    for (int frame = 1; frame <= 20; ++frame) RunFrame();
    EXPECT_EQ(GameClearVoicePlayed(), 0);
    RunFrame();
    EXPECT_EQ(GameClearVoicePlayed(), 1) << "the voice on the 21st frame";
    // The sample script ends the screen by itself after eight seconds.
    for (int frame = 0; frame < 600 && GetSceneState().sceneId == kSceneGameClear; ++frame) RunFrame();
    // The loop above allows 600 frames, ten seconds at 60 a second, against the script's eight
    // seconds or 480 frames, so a screen that fails to end shows up here.
    EXPECT_EQ(GetSceneState().sceneId, kSceneSecretCharUnlock);
    RunUntilRunning(kSceneSecretCharUnlock);
    RunFrame();
    EXPECT_EQ(GetSceneState().sceneId, kSceneSecretCharUnlock) << "the message waits for a press";
    RunFrame(host::kPadStart);
    ExpectTitleAfterRun();
}

TEST_F(EndOfRun, ContinueCountsDownToTheGameOver)
{
    ChangeScene(kSceneContinue);
    RunFrame();
    // Unlike the end scenes, which are polled until they run, the continue scene must be loaded
    // after its first frame.
    ASSERT_EQ(GetContinueScene().loaded, 1);
    EXPECT_EQ(GetCurrentBgm(), kContinueBgm);
    ASSERT_NE(GetContinueScene().timeOutVoice, nullptr);
    EXPECT_TRUE(GetContinueScene().timeOutVoice->IsLoaded()) << "the sample character's voices";
    int frames = 0;
    // The cap of 1200 frames, twice the expected countdown, ends a hang; the scene check after the
    // loop then fails.
    while (GetSceneState().sceneId == kSceneContinue && frames < 1200) {
        RunFrame();
        ++frames;
    }
    EXPECT_EQ(GetSceneState().sceneId, kSceneGameOver);
    EXPECT_GT(frames, 600) << "ten seconds of countdown";
}
