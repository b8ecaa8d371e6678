// The ranking screen in the running program: after wake-up, boot and title, the developer mode
// list is entered from code (no player input reaches it); its "RANKING VIEW" line is chosen with
// the pads, the eight boards are paged through and confirm leaves for the boot screens.
#include <gtest/gtest.h>

#include "code/main/bootscenario_fixture.h"
#include "code/scene/mainmenu/devmodelist.h"
#include "code/scene/ranking/rankingscene.h"
#include "tools/sample_ranking.h"

namespace {

class RankingScenario : public BootScenarioTest {
protected:
    void AddScenarioSampleData(CSampleDataBuilder& data) override { AddRankingSampleData(data); }
    void TearDown() override
    {
        RankingSceneRelease();
        SetRankingViewMode(0);
        BootScenarioTest::TearDown();
    }
};

TEST_F(RankingScenario, EveryPageIsShownAndConfirmLeavesForTheBootScreens)
{
    WakeUp();
    ASSERT_TRUE(RunUntil([] { return GetBootScene().state == 5 || GetSceneState().sceneId != kBootSceneId; }, 2000));
    if (GetSceneState().sceneId == kBootSceneId) Press(host::kPadStart);
    ASSERT_TRUE(RunUntilLoaded([] { return IsTitleScriptRunning(); }));
    TitleSceneFinalize();
    ChangeScene(4);
    Step();
    ASSERT_EQ(GetSceneState().sceneId, 4);
    // Up from the first line wraps to the last; two more lines up is "RANKING VIEW".
    for (int i = 0; i < 3; ++i) Press(host::kPadUp);
    ASSERT_EQ(GetDevModeList().entries[size_t(GetDevModeList().cursor)].key, "RankingView");
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneRankingId && GetRankingScene() != nullptr; }, 10));
    CRankingScene* scene = GetRankingScene();
    ASSERT_NE(scene, nullptr);
    // The headless program has no graphics device, so its textures stay null and are drawn
    // untextured; the character pictures are kept for the playable sample character only.
    ASSERT_NE(scene->Chara(0), nullptr);
    EXPECT_EQ(scene->Chara(1), nullptr);
    EXPECT_EQ(scene->charaUsage.list->entries.size(), 1u);
    for (int i = 0; i < 7; ++i) {
        for (int f = 0; f < 30; ++f) Step();
        Press(host::kPadRight, i % 2);
    }
    EXPECT_EQ(scene->currentPage, 7);
    EXPECT_EQ(scene->visited, 0xFFu);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneRankingId; }, 100));
    EXPECT_EQ(GetSceneState().sceneId, kBootSceneId);
    EXPECT_EQ(GetRankingScene(), nullptr);
}

}  // namespace
