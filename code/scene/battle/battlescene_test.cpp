#include "code/scene/battle/battlescene.h"

#include <gtest/gtest.h>

#include <vector>

#include "code/btlbg/stagedraw.h"
#include "code/btlfunc/image/btlimagerecords_fixture.h"
#include "code/btlfunc/replay/btlreplayseek.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/replay/replaycontrol.h"
#include "code/scene/battle/battleintro.h"
#include "code/sceneproc/loading/nowloading.h"
#include "code/talk/talkplayer.h"

// The program's battle image keeps the screen fade and the scene entry parameter: a rollback to
// an image taken halfway through a fade restores the fade where it was and the entry word, and
// writing the restored battle again gives the same image.
TEST(ProgramBattleImage, RollbackRestoresTheScreenFadeAndTheEntryParameter)
{
    imagetest::KeptOutsideRecords outside;
    const ScreenFade keptFade = GetScreenFade();
    const int32_t keptEntry = GetSceneEntryParam();
    ConnectProgramBattle();
    CBattleWorld& w = Battle();

    StartScreenFade(30);
    for (int i = 0; i < 10; ++i) StepScreenFade();
    SetSceneEntryParam(77);
    const ScreenFade halfway = GetScreenFade();
    const std::vector<uint8_t> image = w.SaveState();
    ASSERT_FALSE(image.empty());

    for (int i = 0; i < 30; ++i) StepScreenFade();
    ASSERT_FALSE(IsScreenFading());
    SetSceneEntryParam(0);

    ASSERT_TRUE(w.LoadState(image));
    EXPECT_TRUE(IsScreenFading()) << "the fade that ran when the image was taken runs again";
    EXPECT_EQ(GetScreenFade().frameCounter, halfway.frameCounter);
    EXPECT_EQ(GetScreenFade().colour, halfway.colour);
    EXPECT_EQ(GetSceneEntryParam(), 77);
    EXPECT_EQ(w.SaveState(), image);

    // A short image is refused whole: neither record moves.
    SetSceneEntryParam(5);
    EXPECT_FALSE(w.LoadState(std::span(image).first(image.size() - 1)));
    EXPECT_EQ(GetSceneEntryParam(), 5);

    w.ResetServices();
    GetScreenFade() = keptFade;
    SetSceneEntryParam(keptEntry);
}

// The stage of the program's battle hears the scenes around it: the intro's switch hides the
// stage, the talk's grey-scale command greys it, and a paused replay playback halts its objects
// (-2) until a single step or the end of the pause, but a recording battle never halts.
TEST(ProgramBattleStage, TheStageFollowsTheIntroTheTalkAndTheReplayViewer)
{
    ConnectProgramBattle();
    const StageBattleSource& source = GetStageBattleSource();
    ASSERT_NE(source.stageDrawSwitch, nullptr);
    ASSERT_NE(source.greyScale, nullptr);
    ASSERT_NE(source.replayViewerPaused, nullptr);

    const uint8_t keptSwitch = StageDrawingSwitch();
    StageDrawingSwitch() = 0;
    EXPECT_FALSE(source.stageDrawSwitch());
    StageDrawingSwitch() = 1;
    EXPECT_TRUE(source.stageDrawSwitch());
    StageDrawingSwitch() = keptSwitch;

    EXPECT_FALSE(source.greyScale()) << "no talk, no grey";
    PrepareTalkManager(kTalkModeNormal);
    ASSERT_NE(GetTalkManager(), nullptr);
    GetTalkManager()->screen.monochrome = true;
    EXPECT_TRUE(source.greyScale());
    GetTalkManager()->screen.monochrome = false;
    EXPECT_FALSE(source.greyScale());
    EndTalk();

    CReplayControl& replay = GetReplayControl();
    CReplaySeekControl& seek = GetReplaySeekControl();
    const int32_t keptMode = replay.mode;
    struct Case {
        int32_t mode;
        bool pause, step;
        int32_t halt;
    };
    const Case cases[] = {
        {CReplayControl::kModePlayback, false, false, 0},
        {CReplayControl::kModePlayback, true, false, -2},
        {CReplayControl::kModePlayback, true, true, 0},
        {CReplayControl::kModeRecording, true, false, 0},
    };
    for (const Case& c : cases) {
        seek.Reset();
        replay.mode = c.mode;
        if (c.pause) seek.StepBackOrPause(0);
        if (c.step) seek.StepForward();
        EXPECT_EQ(GetStageAnimationHalt(), c.halt) << "mode " << c.mode << " pause " << c.pause << " step " << c.step;
    }
    seek.Reset();
    replay.mode = keptMode;
}
