/*
 * Drives TrainingMenuDriver against a synthetic battle, with short definition and BGM texts and
 * scripted input in place of files and a pad. Each opening goes through ToggleTrainingPause, and
 * the checks then read the menu slot and the request word. The sources, recorder, settings and
 * scene state are global, so each test sets them up first and clears the sources and scene at its
 * end.
 */
#include "code/scene/trainingmenu/trainingmenudriver.h"

#include <gtest/gtest.h>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/training/btltrainingdummy.h"
#include "code/replay/dummyrecorder.h"
#include "code/savedata/trainingsetting.h"
#include "code/sceneproc/framework/sceneproc.h"

TEST(TrainingMenuDriverTest, OpensOnRequestAndResumesOnCancel)
{
    battletest::SyntheticBattle b;
    // Mode 3 is not arcade training, so no clock can close this menu and the cancel has to do it.
    b.world.status.battleMode = 3;
    GetSceneState().sceneId = kSceneBattle;
    GetTrainingSettingStore() = TrainingSettingStore{};
    GetTrainingSetting().SetDefaults();
    DummyRecorderInit();
    TRAINING_MENU_INPUT next;
    // The members are filled in order: definition, BGM list, no facts, input. The input reads the
    // local by reference, so changing it steers later driver calls.
    SetTrainingMenuSources({[] { return std::string("[TITLE01]\r\ntype=-1\r\nword=General\r\n[RESTART]\r\nword=Restart\r\n"); },
                            [] { return std::string("[00]\r\nname=Theme\r\n"); }, nullptr, [&] { return next; }});

    // Opening stops a running recording and remembers it.
    GetDummyRecorder().state = DUMMY_RECORDER::kRecording;
    b.world.g.PauseFlag = 0;
    ToggleTrainingPause();
    TrainingMenuDriver();
    ASSERT_NE(TrainingMenuSlot(), nullptr);
    EXPECT_TRUE(TrainingMenuUndecided());
    EXPECT_EQ(TrainingMenuSlot()->resultValue, 1);
    EXPECT_EQ(GetDummyRecorder().state, DUMMY_RECORDER::kOff);
    EXPECT_EQ(TrainingMenuRequest(), 0);

    // Cancel is down for a single driver call, then the input is empty again.
    next.cancel = true;
    TrainingMenuDriver();
    next = {};
    TRAINING_MENU_OUTCOME out;
    // The menu may need several frames to reach its result. The limit of 20 turns a menu that
    // stays open into a failed check instead of an endless loop.
    for (int i = 0; i < 20 && TrainingMenuSlot(); ++i) out = TrainingMenuDriver();
    EXPECT_EQ(TrainingMenuSlot(), nullptr);
    EXPECT_EQ(out.roundStartRequest, 0);
    EXPECT_EQ(TrainingMenuRequest(), 2);  // resumed
    EXPECT_EQ(b.world.g.PauseRequest, 0);
    // The input function refers to a local of this test, so it must be gone before the test
    // returns.
    SetTrainingMenuSources({});
    GetSceneState() = SceneState{};
}

// An undecided menu closes as resumed when arcade training's time is up, and goes without any
// action when the battle scene is left.
TEST(TrainingMenuDriverTest, TimeUpInArcadeTrainingAndLeavingTheSceneCloseTheMenu)
{
    battletest::SyntheticBattle b;
    GetTrainingSettingStore() = TrainingSettingStore{};
    GetTrainingSetting().SetDefaults();
    DummyRecorderInit();
    SetTrainingMenuSources({[] { return std::string("[TITLE01]\r\ntype=-1\r\nword=General\r\n[RESTART]\r\nword=Restart\r\n"); },
                            [] { return std::string("[00]\r\nname=Theme\r\n"); }, nullptr, [] { return TRAINING_MENU_INPUT{}; }});
    struct Case {
        int32_t battleMode, playKind, remainingFrames, scene;
        bool closed;
        int32_t request;  // the menu request word afterwards: 2 when it resumed
    } cases[] = {
        {0, 1, 600, kSceneBattle, false, 0},  // arcade training with time left
        {0, 1, 0, kSceneBattle, true, 2},     // time up: resumed
        {3, 0, 0, kSceneBattle, false, 0},    // training has no clock
        {3, 0, 0, kSceneTitle, true, 0},      // the scene changed: deleted, nothing done
    };
    for (const Case& c : cases) {
        b.world.status.battleMode = c.battleMode;
        b.world.status.playKind = c.playKind;
        GetPcInfo(b.world.status.localSide).acTraining.remainingFrames = c.remainingFrames;
        GetSceneState().sceneId = kSceneBattle;
        b.world.g.PauseFlag = 0;
        ToggleTrainingPause();
        // With no frames left in arcade training, this call both opens and closes the menu; the
        // three calls below then find an empty slot and leave the request word at 2.
        TrainingMenuDriver();
        // The scene changes after the opening, so the title case deletes a menu that was already
        // running.
        GetSceneState().sceneId = c.scene;
        for (int i = 0; i < 3; ++i) TrainingMenuDriver();
        EXPECT_EQ(TrainingMenuSlot() == nullptr, c.closed) << "mode " << c.battleMode << ", scene " << c.scene;
        EXPECT_EQ(TrainingMenuRequest(), c.request);
        // Cases that leave the menu open, or the request word at 2, must not carry over into the
        // next one.
        CloseTrainingMenu();
        TrainingMenuRequest() = 0;
    }
    SetTrainingMenuSources({});
    GetSceneState() = SceneState{};
}
