#include "code/scene/acresult/acresult.h"

#include <gtest/gtest.h>

#include "code/btlfunc/btlglobals.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/playerresult/charrecords.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/sceneproc/sceneproc.h"

namespace {

TEST(AcResult, RanksByKindAndThreshold)
{
    std::array<uint32_t, 20> t{};
    t[0] = 900, t[1] = 600, t[2] = 300, t[3] = 100;
    t[5] = 3600, t[6] = 5400, t[7] = 7200, t[8] = 9000;
    t[10] = 50, t[11] = 30, t[12] = 10, t[13] = 5;
    const struct {
        int32_t kind;
        int64_t value;
        int32_t rank;
    } cases[] = {{kAcKindScore, 1000, 0}, {kAcKindScore, 600, 1}, {kAcKindScore, 99, 4},  {kAcKindScore, -5, 4},
                 {kAcKindTime, 3600, 0},  {kAcKindTime, 3601, 1}, {kAcKindTime, 9001, 4}, {kAcKindSurvival, 30, 1},
                 {kAcKindSurvival, 4, 4}, {kAcKindOther, 0, 1}};
    for (const auto& c : cases) EXPECT_EQ(AcResultRank(c.kind, c.value, t), c.rank) << c.kind << " " << c.value;
    EXPECT_EQ(AcResultRank(kAcKindScore, 0, std::array<uint32_t, 20>{}), 0) << "no rank file: thresholds 0";
    EXPECT_EQ(FormatResultTime(60 * 61 + 30), "01'01\"50");
}

int32_t g_cancel = 0;
void CancelReader(CSceneDlgInput& input) { input.cancel = g_cancel; }

// A score attack result left alone: 333 frames of opening, 1199 of waiting, then the upload question,
// declined; the screen fades out and leaves for game over. The record is stored once.
TEST(AcResult, ScoreAttackRunsToTheUploadQuestionAndLeaves)
{
    Battle().status.localSide = 0;
    BATTLE_PC_INFO& info = GetPcInfo(0);
    info.chara = 0;
    info.totalScore = 123456;
    info.stageScoreHistory[0] = 5'000'000'000ull;
    info.SetSingleStageRoute();
    info.playWord5 = 1;
    GetSideCharaRecord(0, 0).bestScore = 100;
    SetSceneDlgInputReader(&CancelReader);
    ChangeScene(kAcResultScore);
    GetSceneState().entryParameter = 1;
    int32_t frames = 0;
    for (; frames < 2000 && GetSceneState().sceneId == kAcResultScore; ++frames) {
        g_cancel = GetAcResultScene().uploadState == 1 && GetAcResultScene().dialog != nullptr && GetAcResultScene().dialog->state == 2;
        AcResultSceneProc();
        if (frames == 100) EXPECT_EQ(GetAcResultScene().state, 1);
    }
    SetSceneDlgInputReader(nullptr);
    EXPECT_GT(frames, 333 + 1199);
    EXPECT_EQ(GetSceneState().sceneId, 18) << "game over";
    EXPECT_EQ(GetAcResultRecord().newRecord, 1);
    EXPECT_EQ(GetSideCharaRecord(0, 0).bestScore, 123456u);
    EXPECT_EQ(info.stageScoreHistory[0], 999'999'999u) << "a stage score beyond the panel is cut";
}

TEST(AcResult, TimeAttackWithoutARouteHasNoRankAndNoUpload)
{
    Battle().status.localSide = 0;
    BATTLE_PC_INFO& info = GetPcInfo(0);
    info.chara = 0;
    info.playWord5 = 0;
    ChangeScene(kAcResultTime);
    GetSceneState().entryParameter = 1;
    bool asked = false;
    for (int32_t frames = 0; frames < 2000 && GetSceneState().sceneId == kAcResultTime; ++frames) {
        AcResultSceneProc();
        asked = asked || GetAcResultScene().state == 3;
    }
    EXPECT_EQ(GetAcResultRecord().rank, -1);
    EXPECT_EQ(GetAcResultRecord().newRecord, 0);
    EXPECT_FALSE(asked);
    EXPECT_EQ(GetSceneState().sceneId, 18);
}

}  // namespace
