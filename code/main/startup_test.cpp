#include <gtest/gtest.h>

#include "code/main/apprunstate.h"
#include "code/main/gamethread.h"
#include "code/main/winmain.h"
#include "code/sceneproc/sceneproc.h"
#include "librariesandsdks/gamelibrary/sound.h"

namespace {

class InitApplicationModes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearToolMode();
        GetSceneState() = SceneState{};
    }
    void TearDown() override
    {
        ClearToolMode();
        GetSceneState() = SceneState{};
    }
};

TEST_F(InitApplicationModes, NormalStartSelectsTheWakeUpScene)
{
    GetFrameControl().stepCountdown = 4;
    EXPECT_EQ(InitApplication(), 1);
    EXPECT_EQ(GetFrameControl().stepCountdown, 0);
    EXPECT_EQ(GetSceneState().sceneId, 2);
    EXPECT_EQ(GetSceneState().entryParameter, 1);
    EXPECT_EQ(GetSceneState().sceneFlag, 1);
    EXPECT_EQ(GetBgmVolumeState().bgmState, 2);
    EXPECT_EQ(GetBgmVolumeState().quietState, 1);
    EXPECT_EQ(GetBgmVolumeState().fullVolume, 10000);

    // Every release accepts what is released already: shut-down repeats some of them.
    EXPECT_EQ(ShutdownApplication(), 1);
    EXPECT_EQ(ShutdownApplication(), 1);
    AbandonStartUp();
}

TEST_F(InitApplicationModes, ToolModeSelectsNoScene)
{
    SetToolMode();
    EXPECT_EQ(InitApplication(), 1);
    EXPECT_EQ(GetSceneState().sceneId, 0);
    EXPECT_EQ(GetSceneState().entryParameter, 0);
    EXPECT_EQ(ShutdownApplication(), 1);
}

}  // namespace
