/*
 * Drives the two button-binding screens step by step with simulated controller input. One test
 * takes the pad screen from Open through loading, running and the closing fade to the rebuilt pad
 * configurations. The other puts the keyboard screen straight into its finished state and checks
 * that it draws nothing.
 */
#include "code/scene/optioncs/padsetcs.h"

#include <gtest/gtest.h>

#include "code/savedata/systemsavedata.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"
#include "code/padinput/padsetting.h"

namespace {

class RecordingSink : public IBMGlyphSink {
public:
    void DrawGlyphQuad(const BMGlyphQuad&) override { ++count; }
    int count = 0;
};

class ButtonSetScreen : public PadLayerTest {
protected:
    // The fixture's frame comes before each Update, so a controller state set just before Run is
    // seen by the screen in that same step.
    void Run(CButtonSetScreen& screen, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            Frame();
            screen.Update();
        }
    }
};

TEST_F(ButtonSetScreen, PadScreenRunsUntilThePlayerLeavesThenRebuildsEveryPad)
{
    fake->controllers[0] = host::ControllerState{};
    Start();
    for (int pad = 0; pad < 4; ++pad) GetSystemSettingData().ResetPadButtons(pad);
    CPadSetCS screen;
    screen.SetColumnPad(0, 0);
    ASSERT_EQ(screen.Open(), 1);
    // The cursor animation loads on its own thread, in its own time: wait for its end; the next
    // frame then sets the page up.
    screen.thread.Join();
    // The limit of 200 steps keeps a load that never completes from hanging the test; the
    // assertion on the state then fails instead.
    for (int i = 0; i < 200 && screen.state == CButtonSetScreen::kLoading; ++i) Run(screen, 1);
    ASSERT_EQ(screen.state, CButtonSetScreen::kRunning);
    EXPECT_EQ(screen.Page().GetLayer(), 800);
    EXPECT_EQ(screen.Page().GetPlayerPad(0), 0);
    EXPECT_EQ(screen.Page().PlayerCodes(0)[4], 12) << "the page holds the pad's setting bytes as codes";

    // The page closes when its only player leaves with Start; then every pad is rebuilt.
    GetSystemSettingData().PadButtons(3)[0] = 5;
    fake->controllers[0] = host::ControllerState{.buttons = host::kPadStart};
    Run(screen, 1);
    EXPECT_EQ(screen.state, CButtonSetScreen::kClosing);
    fake->controllers[0] = host::ControllerState{};
    // The fade takes four updates after the one that saw Start: three leave finished at 0, the
    // fourth sets it.
    Run(screen, 3);
    EXPECT_EQ(screen.finished, 0);
    Run(screen, 1);
    EXPECT_EQ(screen.finished, 1);
    EXPECT_EQ(GetPadConfig(3)->slots[0], 5) << "all four pads are rebuilt, not only the edited one";
    screen.Release();
    // The settings outlive the screen, so the 5 written for pad 3 is undone and the live
    // configurations are rebuilt from the defaults.
    GetSystemSettingData().ResetPadButtons(3);
    RebuildPadConfigsFromSettings();
}

TEST_F(ButtonSetScreen, FailedScreenFinishesAfterOneFrameAndDrawsNothing)
{
    RecordingSink sink;
    ScopedScreenPartSink scoped(sink);
    CKeyboardSetCS screen;
    screen.SetPlayerColumns();
    EXPECT_EQ(screen.Page().GetPanelPlayer(0), 0);
    EXPECT_FALSE(screen.Page().HasSecondPanel());
    screen.Draw();
    // What a failed Open leaves: state 5.
    screen.state = CButtonSetScreen::kFinished;
    screen.Draw();
    // Writing state does not touch finished, which is a separate flag; this Update is what raises
    // it.
    screen.Update();
    EXPECT_EQ(screen.finished, 1);
    EXPECT_EQ(sink.count, 0);
}

}  // namespace
