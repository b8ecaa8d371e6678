#include "code/btlbg/stageload.h"

#include <gtest/gtest.h>

#include "code/btlbg/stagelight.h"
#include "code/btlbg/stagelist.h"
#include "code/fbxex/fbxexrender.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// A model with one plain node under the root: enough to tell a loaded model from none.
std::vector<uint8_t> TinyModel()
{
    std::vector<uint8_t> b(16, 0);
    b[0] = 'f', b[1] = 'b', b[2] = 'x', b[3] = 'e', b[4] = 'x';
    auto word = [&b](int32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    };
    for (int32_t w : {0, 0, 0, 0, 0, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}) word(w);
    return b;
}

TEST(StageLoad, LoadsTheModelLightingAndIndexThenReleases)
{
    TempDataFolder data;
    data.WriteBytes("bg/S1/bg.fbx.bin", TinyModel());
    data.Write("bg/S2/keep", "");
    data.Write("bg/bg_chara_height.csv", "name,1\r\n");
    data.Write("bg/BgList.txt", "BgList <- { Bg_001 = { DataFile = \"S1\" }, Bg_002 = { DataFile = \"S2\" } };\n");
    LoadStageList();

    EXPECT_EQ(LoadStageFbxScene(100), 0);
    EXPECT_EQ(LoadStageFbxScene(5), 0);  // no entry: nothing changes
    EXPECT_EQ(GetCurrentStageIndex(), -1);

    ASSERT_EQ(LoadStageFbxScene(1), 1);
    EXPECT_TRUE(IsStageSceneLoaded());
    EXPECT_EQ(GetCurrentStageIndex(), 1);
    ASSERT_NE(GetCurrentModelScene(), nullptr);
    EXPECT_EQ(GetCurrentModelScene()->nodes.size(), 2u);
    EXPECT_EQ(GetFbxExpRenderer().folder, "bg\\S1");
    EXPECT_TRUE(IsStageFolderLoaded(1));
    EXPECT_TRUE(GetStageStandardHeights(0)->present);  // column 1 found

    EnsureStageRenderTargets();
    EXPECT_TRUE(AreStageTargetsCreated());
    // Another stage made current: the targets of the first are no longer its own; its model file
    // is missing, so the renderer has an empty scene, and the stage still counts as loaded.
    ASSERT_EQ(LoadStageFbxScene(2), 1);
    EXPECT_FALSE(AreStageTargetsCreated());
    EXPECT_TRUE(GetCurrentModelScene()->nodes.empty());
    EXPECT_TRUE(IsStageFolderLoaded(2));

    // The random-select entry has no folder: 0, yet it becomes the current stage.
    EXPECT_EQ(LoadStageFbxScene(0), 0);
    EXPECT_EQ(GetCurrentStageIndex(), 0);

    ReleaseStage();
    EXPECT_EQ(GetCurrentStageIndex(), -1);
    EXPECT_FALSE(IsStageSceneLoaded());
    EXPECT_EQ(GetCurrentModelScene(), nullptr);
    EXPECT_FALSE(IsStageFolderLoaded(2));
    EXPECT_FALSE(GetStageStandardHeights(0)->present);
    FreeStageList();
}

}  // namespace
