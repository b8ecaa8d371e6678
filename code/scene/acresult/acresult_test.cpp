#include "code/scene/acresult/acresult.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/playerresult/charrecords.h"
#include "code/playerresult/playerresult.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sysgrpfont/sysgrpfont.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// Every result screen starts with no pad held: a held button would cut its waits short.
class AcResult : public PadLayerTest {};

TEST_F(AcResult, RanksByKindAndThreshold)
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
                 {kAcKindSurvival, 4, 4}, {kAcKindOther, 0, 1},   {kAcKindTime, 0, 4} /* no time */};
    for (const auto& c : cases) EXPECT_EQ(AcResultRank(c.kind, c.value, t), c.rank) << c.kind << " " << c.value;
    EXPECT_EQ(AcResultRank(kAcKindScore, 0, std::array<uint32_t, 20>{}), 0) << "no rank file: thresholds 0";
    EXPECT_EQ(FormatResultTime(60 * 61 + 30), "01'01\"50");
}

// The time panel's texts use the system grid font: its cells, at the panel's position.
TEST_F(AcResult, GridTextDrawsTheGridFontCells)
{
    RecordingGraphics graphics;
    TempDataFolder folder;
    std::filesystem::create_directories(folder.path() / "System");
    std::string bmp("BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x02\0\0\0\x02\0\0\0\x01\0\x18\0\0\0\0\0\x10\0\0\0", 38);
    bmp.resize(54, '\0');
    bmp.append(16, '\xFF');
    std::ofstream(folder.path() / "grid.bmp", std::ios::binary) << bmp;
    std::ofstream(folder.path() / "System" / "_sysfont.ini", std::ios::binary)
        << "[DATA00]\r\nFontWidth=16\r\nFontHeight=20\r\nDefault=12\r\nTexWidth=256\r\nTexHeight=256\r\nFileName=grid\r\n";
    ASSERT_TRUE(GetSysGrpFont().Load());
    ResetDrawList(nullptr);
    DrawResultGridText(982, 586, "01", 9);
    int32_t cells = 0;
    float left = 1280.0f;
    for (const DRAW_PRIM* p : CollectDrawPrims(GetDefaultDrawList())) {
        if (p->texture != GetTextureD3D(GetSysFontEntryTexture(0))) continue;
        ++cells;
        left = std::min(left, p->screen[0].x);
    }
    EXPECT_EQ(cells, 2);
    EXPECT_FLOAT_EQ(left, 982.0f);
    ResetDrawList(nullptr);
    GetSysGrpFont().Release();
}

int32_t g_cancel = 0;
void CancelReader(CSceneDlgInput& input) { input.cancel = g_cancel; }

// A score attack result left alone: 333 frames of opening, 1199 of waiting, then the upload question,
// declined; the screen fades out and leaves for game over. The record is stored once.
TEST_F(AcResult, ScoreAttackRunsToTheUploadQuestionAndLeaves)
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

// A broken record also renews the record's best over all characters (its slot 27): the highest
// score or win count, the shortest time that is not 0 (none).
TEST_F(AcResult, ABrokenRecordRenewsTheBestOfAllCharacters)
{
    Battle().status.localSide = 0;
    for (int32_t c = 0; c <= 27; ++c) GetSideCharaRecord(0, c).Clear();
    GetSideCharaRecord(0, 3).bestScore = 200000;
    GetSideCharaRecord(0, 3).bestTime = 0;
    GetSideCharaRecord(0, 4).bestTime = 9000;
    GetSideCharaRecord(0, 4).bestWins = 12;
    BATTLE_PC_INFO& info = GetPcInfo(0);
    info.chara = 0;
    info.playWord5 = 1;
    info.totalScore = 150000;
    info.points.totalPoints = 7000;
    info.points.stagePoints = 200;
    info.survivalWins = 5;
    const PlayerCharaRecord& all = GetSideCharaRecord(0, 27);
    EXPECT_EQ(CommitAcResultRecords(0, kAcKindScore), 1);
    EXPECT_EQ(all.bestScore, 200000u) << "another character's score stays the best";
    EXPECT_EQ(CommitAcResultRecords(0, kAcKindTime), 1);
    EXPECT_EQ(all.bestTime, 7200) << "the shorter time";
    EXPECT_EQ(CommitAcResultRecords(0, kAcKindSurvival), 1);
    EXPECT_EQ(all.bestWins, 12);
    EXPECT_EQ(CommitAcResultRecords(0, kAcKindSurvival), 0) << "nothing broken a second time";
    // A guest's record keeps its new best for the run only; a player's own record is to be
    // written when the side's entry ends.
    CPlayerResult& record = GetSidePlayerResult(0);
    const int32_t keepGuest = record.guest;
    for (const int32_t guest : {1, 0}) {
        record.guest = guest;
        record.savePending = 0;
        info.survivalWins += 1;
        EXPECT_EQ(CommitAcResultRecords(0, kAcKindSurvival), 1);
        EXPECT_EQ(record.savePending, guest == 0 ? 1 : 0) << "guest " << guest;
    }
    record.guest = keepGuest;
    record.savePending = 0;
    for (int32_t c = 0; c <= 27; ++c) GetSideCharaRecord(0, c).Clear();
}

// The time panel has a row for every stage of the route, past the score panel's 16.
TEST_F(AcResult, TimePanelShowsEveryStageOfALongRoute)
{
    Battle().status.localSide = 0;
    BATTLE_PC_INFO& info = GetPcInfo(0);
    info.chara = 0;
    info.SetSingleStageRoute();
    info.route.count = 20;
    info.playWord5 = 1;
    SetSceneDlgInputReader(&CancelReader);
    ChangeScene(kAcResultTime);
    GetSceneState().entryParameter = 1;
    int32_t lastRow = 0;
    for (int32_t frames = 0; frames < 2000 && GetSceneState().sceneId == kAcResultTime; ++frames) {
        g_cancel = GetAcResultScene().uploadState == 1 && GetAcResultScene().dialog != nullptr && GetAcResultScene().dialog->state == 2;
        AcResultSceneProc();
        lastRow = std::max(lastRow, GetAcResultScene().rowCounters[1][19]);
    }
    SetSceneDlgInputReader(nullptr);
    EXPECT_GT(lastRow, 0) << "the 20th stage's row came up";
    EXPECT_EQ(GetSceneState().sceneId, 18);
    info.SetSingleStageRoute();
    info.playWord5 = 0;
}

TEST_F(AcResult, TimeAttackWithoutARouteHasNoRankAndNoUpload)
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

// ---- the online ranking upload, over the in-process storefront ----

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/onlineconnectflow.h"
#include "code/scene_sub/onlineconnectflow_testfixture.h"
#include "network/profile/leaderboardtable.h"
#include "network/transport/netframe.h"
#include "network/profile/networkprofile.h"
#include "network/transport/packetlayer.h"
#include "network/transport/waitcounter.h"
#include "platform/cloud/leaderboardrequests.h"
#include "platform/storefront/logindialog.h"
#include "platform/storefront/networkhub.h"
#include "platform/sessions/sessionusers_test.h"
#include "network/testing/networkteardown.h"

namespace {

// Answers the question YES (its first choice) or, once g_declineQuestion is set, cancels it; an
// error message of the upload is acknowledged.
bool g_declineQuestion = false;
void ConfirmQuestion(CSceneDlgInput& input)
{
    const CAcResultScene& scene = GetAcResultScene();
    const bool asking = scene.uploadState == 1 && scene.dialog != nullptr && scene.dialog->state == 2;
    input.confirm = asking && !g_declineQuestion ? 1 : 0;
    input.cancel = asking && g_declineQuestion ? 1 : 0;
    if (scene.uploadState == 9) input.confirm = 1;
}

struct RankingUpload : ::testing::Test {
    void SetUp() override
    {
        std::string table;
        for (int number = 0; number < kNetworkDialogRows; ++number) {
            const bool notice = number == 7 || number == 9 || number == 87 || number == 166;
            table += std::string("0,") + (notice ? "eDlgType_NoMenu" : "eDlgType_Ok") + ",KEY_TEXT_NONE,row " +
                     std::to_string(number) + ",\r\n";
        }
        ParseNetworkDialogTable(table.c_str(), table.size());
        ResetNetworkDialogState();
        ResetOnlineConnectFlow();
        SetOnlineSignInDialog(&signIn);
        SetSceneDlgInputReader(&ConfirmQuestion);
        g_declineQuestion = false;
        GetLocalProfile().Clear();
        Battle().status.localSide = 0;
        BATTLE_PC_INFO& info = GetPcInfo(0);
        savedInfo = info;
        info.chara = 3;
        info.color = 1;
        info.totalScore = 123'456'789;
    }
    void TearDown() override
    {
        user.As([] { TearDownOnlineNetwork(); });
        CAcResultScene& scene = GetAcResultScene();
        scene.dialog.reset();
        scene.uploadState = 0;
        SetOnlineSignInDialog(nullptr);
        SetSceneDlgInputReader(nullptr);
        ResetOnlineConnectFlow();
        ResetNetworkDialogState();
        ClearNetworkDialogTable();
        GetLocalProfile().Clear();
        GetPcInfo(0) = savedInfo;
        // The lost connection one test simulates must not reach the next.
        GetNetworkLayerStatus() = NetworkLayerStatus{};
    }
    // Runs the offer a frame at a time as the result screen does; the frames it took, -1 when it
    // did not finish.
    int32_t RunOffer(int32_t kind, const std::function<void()>& perFrame = {})
    {
        CAcResultScene& scene = GetAcResultScene();
        scene.kind = kind;
        scene.uploadState = 0;
        scene.uploadSlots = {0, 0};
        return user.As([&] {
            for (int frame = 0; frame < 6000; ++frame) {
                world.Frame();
                PerFrameNetworkUpdate();
                if (scene.dialog != nullptr) scene.dialog->Update();
                if (perFrame) perFrame();
                const int32_t running = scene.UpdateRankingUpload();
                DrawOnlineConnectFlow();
                states.insert(scene.uploadState);
                if (const int32_t n = GetNetworkCommonDialog().messageNumber; n != 0) shown.insert(n);
                if (GetNetworkCommonDialog().messageNumber == 166) ++fetchNoticeFrames;
                if (running == 0) return frame;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return -1;
        });
    }
    // The rows of a board, read back as another screen would.
    std::vector<CNpMemberParam> Board(int32_t board)
    {
        // The session was taken down: the board is read through a fresh leaderboard layer.
        user.As([] { StartLeaderboardLayer(); });
        CNpCppWebApiLeaderboardsGetRanking ranking;
        ranking.SetBoard(board);
        ranking.SetFirstRank(0);
        ranking.SetRowCount(5);
        std::vector<CNpMemberParam> rows;
        if (world.Run(user, ranking) != 0) return rows;
        for (int32_t i = 0; i < ranking.RowsFilled(); ++i) rows.push_back(ranking.GetRow(i));
        return rows;
    }

    SessionTestWorld world;
    SessionTestUser& user = world.Add("player");
    ScriptedSignIn signIn;
    std::set<int32_t> shown;
    std::set<int32_t> states;
    int32_t fetchNoticeFrames = 0;
    BATTLE_PC_INFO savedInfo;
};

}  // namespace

// Yes to the offer: sign-in, connection, cloud counters and profile, then the score goes to the
// score-attack board and to the character's board, and the session is taken down again.
TEST_F(RankingUpload, AcceptedScoreReachesBothBoardsAndTheSessionCloses)
{
    ASSERT_GE(RunOffer(kAcKindScore), 0);
    EXPECT_TRUE(shown.count(87)) << "signing in";
    EXPECT_GE(fetchNoticeFrames, 30) << "the notice of fetching the player's data shows 30 frames";
    EXPECT_TRUE(shown.count(7)) << "the session closes after the upload";
    EXPECT_FALSE(shown.count(66) || shown.count(67) || shown.count(68) || shown.count(74));
    EXPECT_TRUE(states.count(5)) << "the uploads ran";
    for (int32_t board : {60, 61 + 3}) {
        const std::vector<CNpMemberParam> rows = Board(board);
        ASSERT_EQ(rows.size(), 1u) << board;
        EXPECT_EQ(rows[0].score, 123'456'789) << board;
    }
    EXPECT_TRUE(Board(90).empty()) << "nothing on another kind's board";
    EXPECT_FALSE(IsNetworkReceiveThreadRunning());
}

// Declining the sign-in ends the offer without an upload and without asking again.
TEST_F(RankingUpload, DeclinedSignInEndsTheOffer)
{
    signIn.answer = 2;
    ASSERT_GE(RunOffer(kAcKindSurvival), 0);
    EXPECT_FALSE(states.count(5));
    EXPECT_FALSE(states.count(0) && states.count(2) && shown.count(66));
    EXPECT_TRUE(Board(90).empty());
}

// The connection lost while the player's data is fetched: the requests end, message 67 is shown,
// the session closes and the question comes again; declining it then ends the offer.
TEST_F(RankingUpload, ALostConnectionShowsItsMessageAndAsksAgain)
{
    int32_t asked = 0;
    bool lost = false;
    int32_t previousState = -1;
    ASSERT_GE(RunOffer(kAcKindTime,
                       [&] {
                           CAcResultScene& scene = GetAcResultScene();
                           if (scene.uploadState == 3 && !lost) {
                               GetNetworkLayerStatus().storefrontStatus |= 2u;
                               lost = true;
                           }
                           if (scene.uploadState == 1 && previousState != 1) {
                               ++asked;
                               g_declineQuestion = asked > 1;
                           }
                           previousState = scene.uploadState;
                       }),
              0);
    EXPECT_TRUE(lost);
    EXPECT_TRUE(shown.count(67)) << "the connection-lost message";
    EXPECT_EQ(asked, 2) << "asked again after the message";
    EXPECT_FALSE(states.count(5)) << "nothing was uploaded";
    EXPECT_TRUE(Board(120).empty());
}
