/*
 * Drives the scene switch with two stub frame functions, checking which ids registration accepts,
 * that SceneProc runs the frame of the scene just changed to, and that a frame result of 0 ends
 * the program.
 */
#include "code/sceneproc/framework/sceneproc.h"

#include <gtest/gtest.h>

namespace {
int g_calls = 0;
int32_t CountingFrame()
{
    ++g_calls;
    GetSceneState().entryParameter = 0;
    return 1;
}
int32_t QuittingFrame() { return 0; }
}  // namespace

TEST(SceneSwitch, RunsTheCurrentScenesFrameFunction)
{
    ClearSceneFrameFunctions();
    g_calls = 0;
    ASSERT_TRUE(SetSceneFrameFunction(2, &CountingFrame));
    ASSERT_TRUE(SetSceneFrameFunction(3, &QuittingFrame));
    // Valid ids run from 0 to 127, so 128 and -1 probe just past each end.
    EXPECT_FALSE(SetSceneFrameFunction(kSceneIdCount, &CountingFrame));
    EXPECT_FALSE(SetSceneFrameFunction(-1, &CountingFrame));

    ChangeScene(2);
    EXPECT_EQ(SceneProc(1), 1);
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(GetSceneState().entryParameter, 0);

    ChangeScene(5);  // no frame function: the scene only takes its entry
    EXPECT_EQ(SceneProc(1), 1);
    EXPECT_EQ(GetSceneState().entryParameter, 0);
    // Still 1, because scene 5 must not fall back to scene 2's function.
    EXPECT_EQ(g_calls, 1);

    ChangeScene(3);
    EXPECT_EQ(SceneProc(1), 0) << "a frame function may end the program";
    EXPECT_EQ(SceneProc(0), 0) << "keepRunning 0 forces the quit";
    ClearSceneFrameFunctions();
}
