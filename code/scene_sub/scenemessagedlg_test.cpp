/*
 * These tests play a window frame by frame without pads: a scripted queue serves as the input
 * source and hands out one value per open frame. RunToFinish calls Update until the window closes,
 * and its frame count shows how long the fades and answers took.
 */
#include "code/scene_sub/scenemessagedlg.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

std::deque<uint32_t> g_input;
// An exhausted script reports no input, so the window can go on through its closing fade.
uint32_t Scripted()
{
    if (g_input.empty()) return kDialogInputNone;
    const uint32_t input = g_input.front();
    g_input.pop_front();
    return input;
}

// Frames until the window has finished (at most 100).
int RunToFinish(CSaveLoadMessageWindow& window)
{
    int frames = 0;
    while (window.IsOpen() && frames < 100) {
        window.Update();
        ++frames;
    }
    return frames;
}

}  // namespace

TEST(SceneMessageDlg, QuestionsAnswerWithTheirItemIds)
{
    SetSceneDialogInputSource(Scripted);
    const struct {
        const char* name;
        std::deque<uint32_t> input;
        int32_t finish;
    } cases[] = {
        {"confirm on the cursor's no", {kDialogInputConfirm}, 1},
        {"left, then confirm: yes", {kDialogInputLeft, kDialogInputConfirm}, 2},
        {"right wraps to yes", {kDialogInputRight, kDialogInputConfirm}, 2},
        {"cancel takes no", {kDialogInputLeft, kDialogInputCancel}, 1},
    };
    for (const auto& c : cases) {
        CSaveLoadMessageWindow window;
        window.Setup(1);
        window.SetMessageText("Create it?");
        // This puts the cursor on NO, the second item, so that right has to wrap round to YES.
        window.SelectItemById(1);
        window.SetInputOption(kDialogInputConfirm | kDialogInputCancel);
        window.Open();
        for (int i = 0; i < CSaveLoadMessageWindow::kFadeFrames; ++i) window.Update();  // opening fade
        EXPECT_TRUE(window.IsTakingInput()) << c.name;
        g_input = c.input;
        const int frames = RunToFinish(window);
        EXPECT_EQ(window.GetFinishCode(), c.finish) << c.name;
        // Each scripted value uses one Update, the last one starts the closing, and the fade adds
        // 8: two inputs take 10 frames.
        EXPECT_EQ(frames, int(c.input.size()) + CSaveLoadMessageWindow::kFadeFrames) << c.name << ": the closing fade";
    }
    SetSceneDialogInputSource(nullptr);
}

TEST(SceneMessageDlg, AWindowWithoutChoiceClosesWhenItsOwnerSays)
{
    CSaveLoadMessageWindow window;
    window.Setup(6);
    window.SetMessageText("Saving");
    window.AddLine("");
    window.Open();
    // Kind 6 has no items, so Update returns before reading input and the loop stops at its limit.
    EXPECT_EQ(RunToFinish(window), 100);  // no input ends it
    EXPECT_EQ(window.GetFinishCode(), 0);
    window.Close(0);
    EXPECT_EQ(RunToFinish(window), CSaveLoadMessageWindow::kFadeFrames);
    EXPECT_EQ(window.GetFinishCode(), 1);
    EXPECT_EQ(window.GetLines().size(), 2u);
}
