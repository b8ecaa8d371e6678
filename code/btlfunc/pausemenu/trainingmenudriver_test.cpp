/*
 * Takes the training menu's driver through one visit on a synthetic battle: a pause request opens
 * the menu and stops a running recording, then a cancel closes it and the battle resumes. Texts
 * and input come from functions the test supplies.
 */
#include "code/btlfunc/pausemenu/trainingmenudriver.h"

#include <gtest/gtest.h>

#include "code/btlfunc/battlefixture.h"
#include "code/btlfunc/training/btltrainingdummy.h"
#include "code/replay/dummyrecorder.h"
#include "code/savedata/trainingsetting.h"

TEST(TrainingMenuDriverTest, OpensOnRequestAndResumesOnCancel)
{
    battletest::SyntheticBattle b;
    b.world.status.battleMode = 3;
    GetTrainingSettingStore() = TrainingSettingStore{};
    GetTrainingSetting().SetDefaults();
    DummyRecorderInit();
    TRAINING_MENU_INPUT next;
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

    next.cancel = true;
    TrainingMenuDriver();
    next = {};
    TRAINING_MENU_OUTCOME out;
    // Closing may take several calls; the limit of 20 ends the loop if the slot never empties, and
    // `out` keeps the last outcome.
    for (int i = 0; i < 20 && TrainingMenuSlot(); ++i) out = TrainingMenuDriver();
    EXPECT_EQ(TrainingMenuSlot(), nullptr);
    EXPECT_EQ(out.roundStartRequest, 0);
    EXPECT_EQ(TrainingMenuRequest(), 2);  // resumed
    EXPECT_EQ(b.world.g.PauseRequest, 0);
    // The input function refers to the local `next`, so it is taken out before that goes away.
    SetTrainingMenuSources({});
}
