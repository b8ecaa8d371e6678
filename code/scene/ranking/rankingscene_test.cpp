// The ranking lists built from hand-made summaries, the new-record rows, the page order of the
// scene object and the frame function's rules: paging with either pad (pad 2 wins), the earliest
// leave, the cancel restart, the attract slide show and its end.
#include <gtest/gtest.h>

#include <vector>

#include "code/scene/frontend/bootscene.h"
#include "code/scene/ranking/rankingscene.h"
#include "code/sceneproc/modes/endscenes.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/savedata/recordblocks.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

CharaUsageSummary Usage(const std::vector<std::pair<int32_t, uint32_t>>& listed)
{
    CharaUsageSummary s;
    for (size_t i = 0; i < listed.size(); ++i) s.slots[i] = {int32_t(i), listed[i].first, listed[i].second, 0};
    return s;
}

MatchUpSummary MatchUps(const std::vector<int32_t>& charas, int32_t rating = 50)
{
    MatchUpSummary s;
    for (size_t i = 0; i < charas.size(); ++i) {
        s.slots[i].place = int32_t(i);
        s.slots[i].chara = charas[i];
        s.slots[i].ratings.fill(rating);
    }
    return s;
}

TEST(RankingLists, UsageSortsByUsesAndSharesInHundredthsOfAPercent)
{
    CListCharaUsage list;
    // All at 0 uses: every listed character in ascending order, each at 0.00 %.
    ASSERT_EQ(list.BuildFrom(Usage({{5, 0}, {2, 0}, {9, 0}})), 3);
    EXPECT_EQ(list.entries[0].chara, 2);
    EXPECT_EQ(list.entries[1].chara, 5);
    EXPECT_EQ(list.entries[2].chara, 9);
    for (const auto& e : list.entries) EXPECT_EQ(e.share, 0);
    EXPECT_EQ(list.position[9], 2);
    EXPECT_EQ(list.position[0], -1);

    // Uses sort highest first; equal uses keep ascending character order; excluded slots are out.
    CharaUsageSummary s = Usage({{4, 1}, {1, 3}, {3, 1}, {7, 99}});
    s.slots[3].place = kSummaryExcluded;
    ASSERT_EQ(list.BuildFrom(s), 3);
    EXPECT_EQ(list.total, 5u);
    EXPECT_EQ(list.entries[0].chara, 1);
    EXPECT_EQ(list.entries[0].share, 6000);
    EXPECT_EQ(list.entries[1].chara, 3);
    EXPECT_EQ(list.entries[2].chara, 4);
    EXPECT_EQ(list.entries[2].share, 2000);
    EXPECT_EQ(list.position[7], -1);
}

TEST(RankingLists, DiagramSumsRatingsAgainstListedOpponents)
{
    CListDiagramRank list;
    // Every rating even: each sum is 50 x (m - 1); the own cell and unlisted cells stay -1.
    ASSERT_EQ(list.BuildFrom(MatchUps({0, 3, 6})), 3);
    for (const auto& e : list.entries) {
        EXPECT_EQ(e.sum, 100);
        EXPECT_EQ(e.cells[size_t(e.chara)].opponent, -1);
    }
    EXPECT_EQ(list.entries[0].cells[3].opponent, 3);
    EXPECT_EQ(list.entries[0].cells[3].rating, 50);
    EXPECT_EQ(list.entries[0].cells[1].opponent, -1);

    // One listed character: one entry, sum 0.
    ASSERT_EQ(list.BuildFrom(MatchUps({4})), 1);
    EXPECT_EQ(list.entries[0].sum, 0);

    // Higher sums first; the summary's excluded slot is no opponent.
    MatchUpSummary s = MatchUps({1, 2, 3});
    s.slots[1].ratings[1] = 70;  // character 2 against 1
    s.slots[0].ratings[2] = 30;  // character 1 against 2
    s.slots[2].place = kSummaryExcluded;
    ASSERT_EQ(list.BuildFrom(s), 2);
    EXPECT_EQ(list.entries[0].chara, 2);
    EXPECT_EQ(list.entries[0].sum, 70);
    EXPECT_EQ(list.entries[1].sum, 30);
    EXPECT_EQ(list.entries[0].cells[3].opponent, -1);
}

TEST(RankingLists, TheDiagramShowsTheSavedWinRatesOfEachPair)
{
    TempDataFolder folder;
    folder.Write("System/BtlCharaTbl.txt",
                 "Chara_Table <- {\n"
                 "  Status = [\n"
                 "    { name_short = \"kai\", name_long = \"Kai\", name_str = \"Kai\" },\n"
                 "    { name_short = \"bo\", name_long = \"Bo\", name_str = \"Bo\" },\n"
                 "  ],\n"
                 "  SelectTable = [ [0, 1] ],\n"
                 "};\n");
    ASSERT_TRUE(LoadBtlCharaTable());
    CharaResultBlock& results = GetSaveDataCharaResult().record;
    results.rows[0].opponents[1].rate = 70;
    results.rows[1].opponents[0].rate = 30;
    CListDiagramRank list;
    ASSERT_EQ(list.Build(), 2);
    EXPECT_EQ(list.entries[0].chara, 0);
    EXPECT_EQ(list.entries[0].cells[1].rating, 70);
    EXPECT_EQ(list.entries[1].cells[0].rating, 30);
    results.Reset();
}

TEST(RankingRows, NewRecordRowsPushTheOtherSidesRowDown)
{
    ClearRankingNewRecordRows(-1);
    SetRankingNewRecordRow(0, 0, 3);
    SetRankingNewRecordRow(1, 0, 2);  // at or above side 1's row: that row moves down
    EXPECT_EQ(RankingEntryWords(), (std::array<int32_t, 4>{4, -1, 2, -1}));
    SetRankingNewRecordRow(0, 1, 5);
    SetRankingNewRecordRow(1, 1, 7);  // below: nothing moves
    EXPECT_EQ(RankingEntryWords(), (std::array<int32_t, 4>{4, 5, 2, 7}));
    SetRankingNewRecordRow(2, 0, 0);  // other sides are ignored
    EXPECT_EQ(RankingEntryWords(), (std::array<int32_t, 4>{4, 5, 2, 7}));
    ClearRankingNewRecordRows(1);
    EXPECT_EQ(RankingEntryWords(), (std::array<int32_t, 4>{4, 5, -1, -1}));
    ClearRankingNewRecordRows(-1);
    EXPECT_EQ(RankingEntryWords(), (std::array<int32_t, 4>{-1, -1, -1, -1}));
}

TEST(RankingPages, PagesWrapAndTheFirstUpdateShowsPageZero)
{
    CRankingScene scene;
    scene.Load();  // nothing of the ranking's data is present: textures stay null
    EXPECT_EQ(scene.font.loaded, 0);
    scene.newRecordRows = {1, 2, 3, 4};
    scene.Update();
    EXPECT_EQ(scene.currentPage, 0);
    EXPECT_EQ(scene.score.shown, 1);
    EXPECT_EQ(scene.score.frameCounter, 1);
    EXPECT_EQ(scene.visited, 1u);
    EXPECT_EQ(scene.score.highlighted, (std::array<int32_t, 2>{1, 3}));
    EXPECT_EQ(scene.vsWin.highlighted, (std::array<int32_t, 2>{2, 4}));
    scene.requests = CRankingScene::kRequestPrevious;
    scene.Update();
    EXPECT_EQ(scene.currentPage, 7) << "before 0 comes 7";
    EXPECT_EQ(scene.score.shown, 0);
    EXPECT_EQ(scene.diagram.shown, 1);
    scene.requests = CRankingScene::kRequestNext;
    scene.Update();
    EXPECT_EQ(scene.currentPage, 0) << "after 7 comes 0";
    EXPECT_EQ(scene.visited, 0x81u);
    // The fade from black ends after 20 updates.
    for (int i = 0; i < 17; ++i) scene.Update();
    EXPECT_EQ(scene.fadeDirection, 0);
    EXPECT_FLOAT_EQ(scene.fadeLevel, 0.0f);
    // The first noise burst played on the first update; the next waits 30 to 89 frames.
    EXPECT_GE(scene.background.lastNoise, 0);
    EXPECT_LT(scene.background.lastNoise, 5);
    EXPECT_LE(scene.background.noiseCountdown, 89);
    // Rows fade in at frames 1, 5, ... 37; row 9 is opaque from frame 61.
    EXPECT_GT(RankingRowAlpha(1, 0), 0.0f);
    EXPECT_EQ(RankingRowAlpha(36, 9), 0.0f);
    EXPECT_GT(RankingRowAlpha(37, 9), 0.0f);
    EXPECT_LT(RankingRowAlpha(60, 9), 1.0f);
    EXPECT_EQ(RankingRowAlpha(61, 9), 1.0f);
    // A character index outside 0-63 (a damaged record) has no pictures.
    for (int32_t index : {-1, 64, 200}) EXPECT_EQ(scene.Chara(index), nullptr) << index;
    // A page not shown or not bound draws nothing.
    EXPECT_EQ(scene.kardoVs.Draw(), 0);
    CRankingScene_Score unbound;
    unbound.shown = 1;
    EXPECT_EQ(unbound.Draw(), 0);
    EXPECT_EQ(unbound.Update(), 0);
}

class RankingSceneFrames : public PadLayerTest {
protected:
    void SetUp() override
    {
        for (auto& c : fake->controllers) c = host::ControllerState{};
        Start();
        GetSceneState() = SceneState{};
        GetBootScene() = BootScene{};
    }
    void TearDown() override
    {
        RankingSceneRelease();
        SetRankingViewMode(0);
        GetSceneState() = SceneState{};
    }
    void Enter(int32_t view)
    {
        SetRankingViewMode(view);
        ChangeScene(kSceneRankingId);
        Step();
    }
    void Step(uint16_t pad0 = 0, uint16_t pad1 = 0)
    {
        fake->controllers[0] = host::ControllerState{.buttons = pad0};
        fake->controllers[1] = host::ControllerState{.buttons = pad1};
        Frame();
        RankingSceneProc();
    }
};

TEST_F(RankingSceneFrames, ViewModePagesWithEitherPadAndLeavesNoEarlierThanFrame61)
{
    Enter(1);
    ASSERT_NE(GetRankingScene(), nullptr);
    Step(host::kPadRight);
    Step();
    EXPECT_EQ(GetRankingScene()->currentPage, 1);
    Step(host::kPadLeft, host::kPadRight);  // pad 2's direction wins
    Step();
    EXPECT_EQ(GetRankingScene()->currentPage, 2);
    Step(0, host::kPadLeft);
    Step();
    EXPECT_EQ(GetRankingScene()->currentPage, 1);

    // Cancel restarts the show at page 0 on the next frame.
    Step(host::kPadB);
    EXPECT_EQ(GetRankingScene(), nullptr);
    EXPECT_EQ(GetSceneState().sceneId, kSceneRankingId);
    Step();
    ASSERT_NE(GetRankingScene(), nullptr);
    EXPECT_EQ(GetRankingScene()->currentPage, 0);

    // Confirm at once: the leave waits until the frame counter reaches 61.
    Step(host::kPadA);
    int frames = 0;
    while (GetSceneState().sceneId == kSceneRankingId && frames < 200) {
        Step();
        ++frames;
    }
    EXPECT_EQ(GetRankingSceneWords().frameCounter, 62);
    EXPECT_EQ(GetSceneState().sceneId, kBootSceneId);
    EXPECT_EQ(GetBootScene().movieRequest, 1);
    EXPECT_EQ(GetRankingScene(), nullptr);
}

TEST_F(RankingSceneFrames, AttractModeShowsEveryPageThenLeavesOrEndsOnDecide)
{
    RankingEntryWords() = {0, -1, -1, -1};
    Enter(0);
    ASSERT_NE(GetRankingScene(), nullptr);
    EXPECT_EQ(GetRankingScene()->newRecordRows[0], 0) << "the marked rows are copied in attract mode";
    int frames = 1;
    while (GetSceneState().sceneId == kSceneRankingId && frames < 8 * 601 + 10) {
        Step();
        ++frames;
    }
    EXPECT_EQ(GetSceneState().sceneId, kBootSceneId);
    EXPECT_EQ(frames, 8 * 601 + 1) << "each page runs 601 frames";
    EXPECT_EQ(RankingEntryWords(), (std::array<int32_t, 4>{-1, -1, -1, -1}));

    // A decide press ends the show and goes to the title.
    Enter(0);
    for (int i = 0; i < 70; ++i) Step();
    Step(host::kPadStart);
    Step();
    EXPECT_EQ(GetSceneState().sceneId, kSceneTitle);
}

}  // namespace
