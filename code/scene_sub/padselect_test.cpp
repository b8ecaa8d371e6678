/*
 * Drives the pad select screen and the missing-pad message through simulated controllers, frame by
 * frame. The first fixture feeds presses to the shared CPadSelect object and checks choices,
 * states and results; the second runs the connection check followed by the message step and looks
 * at the text, the input lock and the message's lifetime. Both objects outlive a single test, so
 * what a test changes in them has to be put back or set anew.
 */
#include "code/scene_sub/padselect.h"

#include <gtest/gtest.h>

#include "code/scene_sub/padjoincheck.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/sysgrpfont/sysstring.h"
#include "code/scene_sub/syswindow.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

using host::ControllerState;

class PadSelectTest : public PadLayerTest {
protected:
    // The list is the complete set: every pad not named in it is unplugged, and the named ones
    // start with no button down.
    void Plug(std::initializer_list<int> pads)
    {
        for (int pad = 0; pad < 4; ++pad) fake->controllers[pad].reset();
        for (int pad : pads) fake->controllers[pad] = ControllerState{};
    }
    void Run(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            // The pad layer's frame comes first, so that Update sees the input set just before.
            Frame();
            select.Update();
        }
    }
    // One press on one pad: down for a frame, then up for a frame.
    void Press(int pad, uint16_t buttons)
    {
        fake->controllers[pad] = ControllerState{.buttons = buttons};
        Run(1);
        // The released frame is needed for the next press to count as a new one.
        fake->controllers[pad] = ControllerState{};
        Run(1);
    }
    void Begin(int mode)
    {
        Start();
        Frame();
        // Reset precedes Start because it sets the mode, without which Update would not step the
        // opening.
        select.Reset(mode);
        ASSERT_EQ(select.Start(), 1);
        // The pictures load on their own thread, in their own time: wait for its end, so that only
        // the opening fade's frames are left to step.
        select.thread.Join();
        // The bound of 200 turns an opening that never ends into a failed assertion instead of a
        // hang.
        for (int i = 0; i < 200 && select.state != CPadSelect::kSelecting; ++i) Run(1);
        ASSERT_EQ(select.state, CPadSelect::kSelecting);
    }
    void TearDown() override
    {
        // The screen is shared by all tests of the program, so its loader and textures are let go
        // and mode 0 leaves it inert.
        select.Close();
        select.Reset(0);
        select.mode = 0;
    }
    CPadSelect& select = CPadSelect::Instance();
};

TEST_F(PadSelectTest, ModeTwoWithOnePadEndsOnlyByCancel)
{
    Plug({0});
    ASSERT_NO_FATAL_FAILURE(Begin(2));
    Press(0, host::kPadLeft);
    EXPECT_EQ(select.GetChosenSide(0), 0);
    Press(0, host::kPadA);
    EXPECT_NE(select.sideDecided[0], 0);
    EXPECT_EQ(select.state, CPadSelect::kSelecting) << "the other side is still open";
    Press(0, host::kPadRight);
    EXPECT_EQ(select.GetChosenSide(0), 0) << "a decided side leaves only by cancel";
    Press(0, host::kPadB);
    EXPECT_EQ(select.GetChosenSide(0), -1);
    EXPECT_EQ(select.sideDecided[0], 0);
    // The first cancel only gave the side up; this one comes from the middle and closes the
    // screen, and ten more frames cover the 8-frame fade.
    Press(0, host::kPadB);
    Run(10);
    EXPECT_EQ(select.state, CPadSelect::kIdle);
    EXPECT_EQ(select.result, 2);
}

TEST_F(PadSelectTest, ModeOneTakesOnePadAndAssignsIt)
{
    Plug({0, 1});
    ASSERT_NO_FATAL_FAILURE(Begin(1));
    EXPECT_EQ(select.presentCount, 2);
    // Pad 1 has one present pad below it: 328 - 75 * 2 + 150 * 1.
    EXPECT_EQ(select.MiddleSlot(1).y, 328 - 150 + 150);
    Press(1, host::kPadLeft);
    EXPECT_EQ(select.GetChosenSide(1), 0);
    // Confirm would normally take a free side, but in mode 1 the choice of pad 1 has used up both.
    Press(0, host::kPadA);
    EXPECT_EQ(select.GetChosenSide(0), -1) << "once one pad has chosen, no other may";
    EXPECT_EQ(select.IsSideFree(1), 0);
    Press(1, host::kPadA);
    EXPECT_EQ(select.state, CPadSelect::kConfirmed);
    // 30 frames of confirmed wait, 8 of fade and 2 to spare.
    Run(30 + 8 + 2);
    EXPECT_EQ(select.result, 1);
    select.ApplyAssignment();
    EXPECT_EQ(select.padOfSide[0], 1);
}

TEST_F(PadSelectTest, UnpluggedPadReturnsToTheMiddle)
{
    Plug({0, 1});
    ASSERT_NO_FATAL_FAILURE(Begin(2));
    Press(1, host::kPadRight);
    Press(1, host::kPadA);
    ASSERT_NE(select.sideDecided[1], 0);
    // In mode 2 one decided side leaves the screen selecting. A single frame is enough for the
    // change, as presence is refreshed before the state is handled.
    Plug({0});
    Run(1);
    EXPECT_EQ(select.GetChosenSide(1), -1);
    EXPECT_EQ(select.sideDecided[1], 0);
    EXPECT_EQ(select.presentCount, 1);
}

class PadJoinCheckTest : public PadLayerTest {
protected:
    void SetUp() override
    {
        // The %s and %n would be conversions if the string were ever used as a format, and the
        // trailing % would be an incomplete one; all must come out as plain text. The file has to
        // exist before the resources are loaded.
        folder.Write("System/str_jp/sysstring.ini",
                     "[STRINGTABLE]\r\nJOINPADWAIT=Pad %d, %s%n please\r\nJOINPADWAIT_ALL=Any pad 100%\r\n");
        LoadSystemWindowResources();
    }
    void TearDown() override
    {
        ReleaseSystemWindowResources();
        // Removes any lock level a message pushed, so that it cannot leak into the next test.
        ClearInputLockLevels();
    }
    // The check raises or clears the flag first, so Step reacts to it in the same frame.
    void StepFrame()
    {
        CheckPadConnection(true);
        CPadJoinCheck::Instance().Step();
    }
    TempDataFolder folder;
};

TEST_F(PadJoinCheckTest, MessageWaitsForTheSidesPad)
{
    // With pad 0 alone plugged in, mode 1 finds pad 1 missing, which the message shows as pad 2.
    fake->controllers[0] = ControllerState{};
    Start();
    CPadJoinCheck& check = CPadJoinCheck::Instance();
    check.Mode() = 1;
    check.Suppressed() = 0;
    StepFrame();
    ASSERT_NE(check.Message(), nullptr);
    EXPECT_EQ(check.Pad(), 1);
    EXPECT_STREQ(check.Message()->lines.At(0)->text.get(), "Pad 2, %s%n please") << "only the number is filled in";
    EXPECT_EQ(GetInputLockLevel(), 1);
    fake->controllers[1] = ControllerState{};
    // The message finishes opening (8 frames), then closes over 8.
    for (int i = 0; i < 20; ++i) StepFrame();
    EXPECT_EQ(check.Message(), nullptr);
    EXPECT_EQ(GetInputLockLevel(), 0);

    // In a network match the check looks at pad 0 for both sides.
    fake->controllers[1].reset();
    OnlineMenuPadZeroWord() = 1;
    StepFrame();
    EXPECT_EQ(check.Missing(), 0);
    EXPECT_EQ(check.Message(), nullptr);
    OnlineMenuPadZeroWord() = 0;

    check.Suppress();
    for (int i = 0; i < 3; ++i) StepFrame();
    EXPECT_EQ(check.Message(), nullptr) << "suppressed: no message whatever the pads";
}

TEST_F(PadJoinCheckTest, AnyPadMessagePrintsItsText)
{
    Start();
    CPadJoinCheck& check = CPadJoinCheck::Instance();
    check.Mode() = 2;  // any other mode always asks
    check.Suppressed() = 0;
    StepFrame();
    ASSERT_NE(check.Message(), nullptr);
    EXPECT_STREQ(check.Message()->lines.At(0)->text.get(), "Any pad 100%");
    check.Suppress();
    for (int i = 0; i < 20; ++i) StepFrame();
    EXPECT_EQ(check.Message(), nullptr);
    // The mode belongs to the shared record, so it goes back to 0 for whatever runs next.
    check.Mode() = 0;
    EXPECT_EQ(FormatWithOneNumber("%d%d %x", 3, true), "3%d %x");
}

}  // namespace
