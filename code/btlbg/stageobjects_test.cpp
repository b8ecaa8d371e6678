#include "code/btlbg/stageobjects.h"

#include <gtest/gtest.h>

#include "code/btlbg/stagelist.h"
#include "code/panimanager/pani_frame.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/patwriter.h"

namespace {

std::vector<uint8_t> TwoPatterns()
{
    CPatWriter w;
    for (int i = 0; i < 2; ++i) {
        CPaniPattern pattern;
        pattern.name = i == 0 ? "a" : "b";
        w.AddPattern(i, pattern);
    }
    return w.Finish();
}

TEST(StageObjects, ObjectTagsFromObjectTxt)
{
    TempDataFolder data;
    data.Write("bg/S1/keep", "");
    data.WriteBytes("bg/S1/obj.pat", TwoPatterns());
    data.Write("bg/BgList.txt", "BgList <- { Bg_001 = { DataFile = \"S1\" } };\n");
    data.Write("bg/S1/object.txt",
               "BgObject <- {\n"
               "  panidata = \"bg/S1/obj.pat\",\n"
               "  data000 = [ { tag = \"frm\", name = \"a\", wait = 10 }, { tag = \"frm\", name = \"b\", wait = 20 },\n"
               "              { tag = \"jmp\", val = 0 }, { tag = \"prio\", val = 300 }, { tag = \"prio_ex\", val = 5 },\n"
               "              { tag = \"startpos\", x = 10, y = -20, z = 3 }, { tag = \"startdelay\", val = 30 },\n"
               "              { name = \"skipped\" }, { tag = \"FRM\", name = \"b\" } ],\n"
               "  data007 = [ { tag = \"frm\", name = \"a\" }, { tag = \"flag\", flag = [\"alpha\", \"zenable\", 3, \"x\"] } ],\n"
               "};\n");
    LoadStageList();
    EXPECT_EQ(LoadStageObjects(), 0);  // no current stage
    SetCurrentStageIndex(1);
    ASSERT_EQ(ReloadStageObjects(), 1);

    CPaniData_AnimeManager& manager = GetStageObjectManager();
    ASSERT_EQ(manager.animes.size(), 2u);
    EXPECT_EQ(manager.names[0], "data000");
    EXPECT_EQ(manager.names[1], "data007");
    const CPaniData_Anime& first = *manager.animes[0];
    ASSERT_EQ(first.tags.size(), 3u);  // two frames and the jump; unknown and nameless tags add none
    EXPECT_FLOAT_EQ(first.tags[0]->GetDuration(), 10.0f / 60.0f);
    EXPECT_FLOAT_EQ(first.tags[1]->GetDuration(), 20.0f / 60.0f);
    EXPECT_EQ(first.tags[2]->type, CPaniData_AniFrameTag::kJump);
    EXPECT_EQ(first.tags[2]->GetJumpIndex(), 0);
    EXPECT_EQ(first.priority, 300);
    EXPECT_EQ(first.overridePriority, 5);
    EXPECT_FLOAT_EQ(first.localMatrix.m[3][1], -20.0f);
    EXPECT_FLOAT_EQ(first.startWait, 0.5f);
    const CPaniData_Anime& second = *manager.animes[1];
    EXPECT_FLOAT_EQ(second.tags[0]->GetDuration(), 3.0f / 60.0f);
    EXPECT_EQ(second.flags, 3);  // "zenable" bit 0 hides it from the sorted drawing

    // A script that fails to run gives no objects but counts as read.
    data.Write("bg/S1/object.txt", "BgObject <- { data000 = [");
    EXPECT_EQ(ReloadStageObjects(), 1);
    EXPECT_TRUE(manager.animes.empty());

    ReleaseStageObjects();
    SetCurrentStageIndex(-1);
    FreeStageList();
}

}  // namespace

#include "code/btlbg/stagelight.h"
#include "code/btlbg/stageload.h"
#include "tools/sample_stage.h"
#include "tools/sampledata.h"

namespace {

// The sample data's stages load as the game loads them: the list, a stage's model and lighting,
// and its objects.
TEST(StageObjects, SampleStagesLoad)
{
    TempDataFolder data;
    CSampleDataBuilder builder(data.path().string());
    AddStageSampleData(builder);
    std::string problem;
    ASSERT_TRUE(builder.Finish(&problem)) << problem;

    EXPECT_EQ(LoadStageList(), 1);
    ASSERT_TRUE(StageListEntryExists(1));
    ASSERT_TRUE(StageListEntryExists(2));
    EXPECT_EQ(GetStageBranch(1, 1, 0), 2);
    EXPECT_EQ(GetStageListEntry(1)->msaa, 4);
    ASSERT_EQ(LoadStageFbxScene(1), 1);
    EXPECT_FALSE(IsStageReady());
    EXPECT_EQ(LoadBattleStageResources(), 1);
    CPaniData_AnimeManager& manager = GetStageObjectManager();
    EXPECT_EQ(manager.animes.size(), 3u);
    EXPECT_EQ(GetStageCharaHeight(0, 0), 400);  // no character table: no names found
    // Once per battle: a second call reloads nothing.
    manager.animes.pop_back();
    EXPECT_EQ(LoadBattleStageResources(), 1);
    EXPECT_EQ(manager.animes.size(), 2u);
    EXPECT_EQ(EnsureStageRenderTargets(), 1);
    EXPECT_TRUE(IsStageReady());
    EXPECT_EQ(RecreateStageTargets(), 1);

    ReleaseStage();
    EXPECT_FALSE(IsStageReady());
    EXPECT_EQ(GetCurrentStageIndex(), -1);
    EXPECT_TRUE(manager.animes.empty());
    EXPECT_EQ(RecreateStageTargets(), 0);
    // After the release the next battle brings the objects in again.
    ASSERT_EQ(LoadStageFbxScene(2), 1);
    EXPECT_EQ(LoadBattleStageResources(), 1);
    EXPECT_EQ(manager.animes.size(), 3u);
    ReleaseStage();
    FreeStageList();
}

}  // namespace

#include "librariesandsdks/dxtools/graphics/panimath.h"

namespace {

StageObjectDim HalfDimAt200() { return {0.5f, 200, true}; }

// The battle pass: the object colour reaches every object, the blackout's dim darkens only objects
// above its fill layer (0.5 gives 127, so factor 128), and its background-priority word switches
// the objects to their extra priority. A fixed layer ignores the blackout.
TEST(StageObjects, DrawDimsObjectsAboveTheBlackoutLayer)
{
    TempDataFolder data;
    data.WriteBytes("bg/S1/obj.pat", TwoPatterns());
    data.Write("bg/BgList.txt", "BgList <- { Bg_001 = { DataFile = \"S1\" } };\n");
    data.Write("bg/S1/object.txt",
               "BgObject <- {\n"
               "  panidata = \"bg/S1/obj.pat\",\n"
               "  data000 = [ { tag = \"frm\", name = \"a\" }, { tag = \"prio\", val = 300 } ],\n"
               "  data001 = [ { tag = \"frm\", name = \"b\" }, { tag = \"prio\", val = 200 } ],\n"
               "};\n");
    LoadStageList();
    SetCurrentStageIndex(1);
    ASSERT_EQ(ReloadStageObjects(), 1);
    CPaniData_AnimeManager& manager = GetStageObjectManager();
    ASSERT_EQ(manager.animes.size(), 2u);

    SetStageObjectColor(0xC0FFFFFFu);
    SetStageObjectDimSource(&HalfDimAt200);
    EXPECT_EQ(DrawStageObjects(1.0f, -1), 1);
    EXPECT_EQ(manager.dimThreshold, 200);
    EXPECT_EQ(manager.dimLevel, 128);
    EXPECT_EQ(manager.animes[0]->colour, 0xC0808080u);  // above the fill: darkened, alpha kept
    EXPECT_EQ(manager.animes[1]->colour, 0xC0FFFFFFu);  // at the fill layer: the fill covers it
    EXPECT_TRUE(manager.animes[0]->overrideFlag);
    EXPECT_EQ(GetStageObjectData().drawList, nullptr);

    EXPECT_EQ(DrawStageObjects(-1.0f, 6), 1);
    EXPECT_EQ(manager.dimThreshold, 0);
    EXPECT_EQ(manager.animes[0]->colour, 0xC0FFFFFFu);
    EXPECT_FALSE(manager.animes[0]->overrideFlag);
    EXPECT_EQ(manager.animes[0]->basePriority, 6);

    SetStageObjectDimSource(nullptr);
    EXPECT_EQ(DrawStageObjects(1.0f, -1), 1);  // no blackout: nothing dimmed
    EXPECT_EQ(manager.animes[0]->colour, 0xC0FFFFFFu);

    SetStageObjectColor(0xFFFFFFFFu);
    ReleaseStageObjects();
    SetCurrentStageIndex(-1);
    FreeStageList();
}

// Pattern pixels: y flipped and depth over 720, scaled to the half screen, then view, projection
// and screen matrices in that order.
TEST(StageObjects, ObjectViewMatrixOrder)
{
    const D3DXMATRIX view = pani::Translation(0, 0, 10);
    const D3DXMATRIX projection = pani::Scaling(2, 3, 1);
    const D3DXMATRIX screen = pani::Translation(100, 50, 0);
    const D3DXMATRIX m = StageObjectViewMatrix(view, projection, screen, 1.0f / 640, 1.0f / 360);
    const D3DXVECTOR4 p = pani::Transform(m, 320, 180, 720);
    EXPECT_FLOAT_EQ(p.x, 0.5f * 2 + 100);
    EXPECT_FLOAT_EQ(p.y, -0.5f * 3 + 50);
    EXPECT_FLOAT_EQ(p.z, 1 + 10);

    // The object data keeps its placement at 640, 640 ahead of the view matrix.
    SetStageObjectViewMatrix(pani::Identity());
    const D3DXVECTOR4 q = pani::Transform(GetStageObjectData().placementMatrix, 0, 0, 0);
    EXPECT_FLOAT_EQ(q.x, 640);
    EXPECT_FLOAT_EQ(q.y, 640);
}

}  // namespace
