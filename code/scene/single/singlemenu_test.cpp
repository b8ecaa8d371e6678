// The single-player menu's grid walk, the hand-over to the light select, and a start without its
// text tables (the loader still ends).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "code/scene/charaselectlite.h"
#include "code/scene/frontend.h"
#include "code/scene/single/singlemenu.h"
#include "code/scene_sub/padselect.h"
#include "code/sceneproc/padlayer_testfixture.h"
#include "code/sceneproc/sceneproc.h"
#include "librariesandsdks/dxtools/drawlist.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

TEST(SingleMenuGrid, NeighboursWrapWithinRowsAndColumns)
{
    const std::vector<SingleGridEntry> grid = BuildSingleGrid();
    ASSERT_EQ(grid.size(), size_t(kSingleGridEntries));
    const struct {
        int32_t entry, left, right, up, down;
    } cases[] = {
        {0, 6, 1, 21, 7},
        {6, 5, 0, 27, 13},
        {10, 9, 11, 3, 17},
        {27, 26, 21, 20, 6},
    };
    for (const auto& c : cases) {
        const auto& n = grid[size_t(c.entry)].neighbour;
        EXPECT_EQ(n[0], c.left) << c.entry;
        EXPECT_EQ(n[1], c.right) << c.entry;
        EXPECT_EQ(n[2], c.up) << c.entry;
        EXPECT_EQ(n[3], c.down) << c.entry;
    }
    for (const SingleGridEntry& e : grid)
        for (int32_t n : e.neighbour) EXPECT_TRUE(n >= 0 && n < kSingleGridEntries);
}

class SingleMenuScene : public PadLayerTest {
protected:
    void TearDown() override
    {
        SingleMenuRelease();
        ResetDrawList(nullptr);
        GetSceneState() = SceneState{};
        GetPlayModeState() = PlayModeState{};
        CPadSelect::Instance().padOfSide[0] = 0;
        CPadSelect::Instance().padOfSide[1] = 1;
    }
    TempDataFolder folder_;
};

TEST_F(SingleMenuScene, BattleSetupGoesToSideZeroWhenTheSideHasNoPad)
{
    GetPlayModeState().playerSide = 1;
    CPadSelect::Instance().padOfSide[1] = -1;
    StartSingleBattleSetup(5, 2);
    const CCharaSelectLite& lite = GetCharaSelectLite();
    EXPECT_EQ(lite.side, 0);
    EXPECT_EQ(lite.choice[0].chara, 5);
    EXPECT_EQ(lite.pad[0], 0);
    EXPECT_EQ(lite.modeIndex, 2);
    EXPECT_EQ(GetSceneState().sceneId, 42);
    EXPECT_EQ(GetSceneState().entryParameter, 1);

    CPadSelect::Instance().padOfSide[1] = 3;
    StartSingleBattleSetup(7, 0);
    EXPECT_EQ(GetCharaSelectLite().side, 1);
    EXPECT_EQ(GetCharaSelectLite().pad[1], 3);
    EXPECT_EQ(GetCharaSelectLite().choice[1].chara, 7);
}

TEST_F(SingleMenuScene, MissingTablesStillEndTheLoading)
{
    // An empty data folder: none of the three tables exists.
    ASSERT_TRUE(InitializeInputDevices(nullptr));
    GetSceneState().sceneId = kSingleMenuSceneId;
    GetSceneState().entryParameter = 1;
    for (int i = 0; i < 2000 && (GetSingleMenu() == nullptr || GetSingleMenu()->state < 2); ++i) {
        Frame();
        SingleMenuProc();
        ResetDrawList(nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(GetSingleMenu(), nullptr);
    EXPECT_GE(GetSingleMenu()->state, 2);
    EXPECT_TRUE(GetSingleMenu()->modeText.empty());
    SingleMenuRelease();
    EXPECT_EQ(GetSingleMenu(), nullptr);
}

}  // namespace
