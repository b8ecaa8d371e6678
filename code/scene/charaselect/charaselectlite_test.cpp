#include "code/scene/charaselect/charaselectlite.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "code/btlfunc/info/btlpcinfo.h"
#include "code/scene/charaselect/charaselect.h"
#include "code/sceneproc/modes/gamemode.h"
#include "code/scene/frontend/frontend.h"
#include "code/sceneproc/framework/sceneproc.h"

namespace {

TEST(LightSelect, ModeIndexesStartTheirPlayTypeAndCode)
{
    const struct {
        int32_t index, playType, code;
    } cases[] = {{0, 0, 0}, {1, 0, 2}, {2, 0, 3}, {3, 0, 4}, {4, 5, 8}, {5, 0, 6}, {6, 0, 7}, {7, 0, 8}, {-1, 0, 8}};
    for (const auto& c : cases) {
        const LightSelectMode mode = LightSelectModeOf(c.index);
        EXPECT_EQ(mode.playType, c.playType) << c.index;
        EXPECT_EQ(mode.modeCode, c.code) << c.index;
    }
}

// Skill training goes to the versus screen; the player's side keeps its choice and its control
// type, the other side is left to the mode. The side records are set up as the full screen sets
// them (the computer's side takes no part).
TEST(LightSelect, SkillTrainingGoesToTheVersusScreen)
{
    CCharaSelectLite& lite = GetCharaSelectLite();
    lite.Reset();
    lite.side = 1;
    lite.choice[1] = {3, 2, 1, 0};
    lite.pad[1] = 0;
    lite.modeIndex = 4;
    ChangeScene(42);
    GetSceneState().entryParameter = 1;
    for (int frame = 0; frame < 2000 && GetSceneState().sceneId == 42; ++frame) {
        LightSelectSceneProc();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(GetSceneState().sceneId, 15);
    EXPECT_EQ(GetSceneState().entryParameter, 1);
    EXPECT_EQ(GetPcInfo(1).chara, 3);
    EXPECT_EQ(GetPcInfo(1).color, 2);
    EXPECT_EQ(GetPcInfo(0).chara, -1);
    EXPECT_EQ(GetBtlStatus().battleMode, 5);
    EXPECT_EQ(GetBtlStatus().localSide, 1);
    EXPECT_EQ(GetLightSelectState(), -1);
    EXPECT_EQ(SideControlType(1), 1);
    EXPECT_EQ(GetCharaSelectWork().controlType[1].value, 1);
    EXPECT_EQ(GetCharaSelectSide(1).chara, 3);
    EXPECT_EQ(GetCharaSelectSide(0).controller, kNoController);
}

}  // namespace
