// The timed question: its countdown, its colour, the cursor and the answers, with scripted input.
#include "code/scene/networkmenucs/timedchoicedialog.h"

#include <gtest/gtest.h>

namespace {

// Holds the input for a single read: a test fills it in, then steps the dialog.
CSceneDlgInput g_script;
void ScriptedInput(CSceneDlgInput& input)
{
    input.direction = g_script.direction;
    input.confirm = g_script.confirm;
    input.cancel = g_script.cancel;
    // Cleared once handed over, so a scripted press lasts for one read; otherwise the loops that
    // follow would repeat it on later frames.
    g_script = CSceneDlgInput{};
}

class TimedChoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_script = CSceneDlgInput{};
        SetSceneDlgInputReader(&ScriptedInput);
    }
    void TearDown() override { SetSceneDlgInputReader(nullptr); }
    // Opens the dialog and runs it until it is choosing.
    void OpenToChoosing()
    {
        dialog.Open();
        while (dialog.state == CTimedChoiceDialog::kOpening) dialog.Update();
        ASSERT_EQ(dialog.state, CTimedChoiceDialog::kChoosing);
    }
    // Runs until the dialog is done; the frames it took.
    int32_t RunToEnd()
    {
        int32_t frames = 0;
        while (dialog.Update() && frames < 5000) ++frames;
        // The call that returns false is not counted in the loop, hence the added one; the cap of
        // 5000 keeps a dialog that does not finish from hanging the run.
        return frames + 1;
    }
    CTimedChoiceDialog dialog;
};

TEST_F(TimedChoice, TheNumberCountsWholeSecondsAndTurnsRedInTheLastFive)
{
    struct Case {
        int32_t countdown, shown;
    };
    // The number is an integer division plus one, so it changes between 840 (14 + 1 = 15) and 839
    // (13 + 1 = 14).
    for (const Case c : {Case{900, 16}, Case{899, 15}, Case{840, 15}, Case{839, 14}, Case{59, 1}, Case{1, 1}}) {
        dialog.countdown = c.countdown;
        EXPECT_EQ(dialog.SecondsShown(), c.shown) << c.countdown;
    }
    dialog.countdown = 300;
    EXPECT_EQ(dialog.CountdownColour(), 0xFFFFFFFFu);
    dialog.countdown = 299;  // 299 mod 32 = 11: G = B = 88
    EXPECT_EQ(dialog.CountdownColour(), 0xFFFF5858u);
    // 288 is a multiple of 32, so the remainder is 0 and green and blue drop to 0.
    dialog.countdown = 288;
    EXPECT_EQ(dialog.CountdownColour(), 0xFFFF0000u);
}

TEST_F(TimedChoice, LeftAloneItAnswersTheSecondChoiceAfterItsWait)
{
    OpenToChoosing();
    EXPECT_EQ(dialog.countdown, 900);
    EXPECT_EQ(dialog.window.layer, 930);
    // 899 steps from 900 must leave the dialog choosing, and one more must end it; the 119 steps
    // further down test the wait of 120 frames in the same way.
    for (int i = 0; i < 899; ++i) dialog.Update();
    EXPECT_EQ(dialog.state, CTimedChoiceDialog::kChoosing);
    dialog.Update();
    EXPECT_EQ(dialog.state, CTimedChoiceDialog::kTimedOut) << "timed out";
    EXPECT_EQ(dialog.cursor, 1);
    for (int i = 0; i < 119; ++i) dialog.Update();
    EXPECT_EQ(dialog.state, CTimedChoiceDialog::kTimedOut);
    dialog.Update();
    EXPECT_EQ(dialog.state, CTimedChoiceDialog::kClosing);
    RunToEnd();
    EXPECT_EQ(dialog.state, CTimedChoiceDialog::kDone);
    EXPECT_EQ(dialog.answer, CTimedChoiceDialog::kSecondChoice);
}

TEST_F(TimedChoice, TheCursorWrapsAndEachWayOfAnsweringGivesItsAnswer)
{
    OpenToChoosing();
    g_script.direction = 8;  // up on the first choice
    dialog.Update();
    EXPECT_EQ(dialog.cursor, 1);
    g_script.direction = 2;  // down on the second
    dialog.Update();
    EXPECT_EQ(dialog.cursor, 0);

    struct Case {
        int32_t cursor;
        bool confirm;
        int32_t answer;
    };
    for (const Case c : {Case{0, true, 2}, Case{1, true, 3}, Case{0, false, 3}}) {
        dialog.Reset();
        OpenToChoosing();
        // The cursor is set directly so that each case tests just the answer; the last one cancels
        // on the first choice and still gets 3.
        dialog.cursor = c.cursor;
        (c.confirm ? g_script.confirm : g_script.cancel) = 1;
        dialog.Update();
        EXPECT_EQ(dialog.state, CTimedChoiceDialog::kClosing) << c.cursor << c.confirm;
        RunToEnd();
        EXPECT_EQ(dialog.answer, c.answer) << c.cursor << c.confirm;
    }
}

}  // namespace
