// An arcade course cleared from the main menu the way a player clears it: "Single player", the
// sample fighter, "Arcade", its option page accepted with Start, then every stage of the sample
// course won by walking in and punching (the stage talks answered with confirm; a run the scripted
// fighter loses is played again), the ending and the end of the run, back on the single-player
// menu, which shows the points the course paid. Scenarios that spend points earn them this way.
#pragma once

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/world/btlframe.h"
#include "code/main/match_scenario_fixture.h"
#include "code/playerresult/pointwallet.h"
#include "code/savedata/saveloadflow.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/single/singlemenu.h"
#include "code/scene_sub/sysmessage.h"
#include "code/sceneproc/modes/endscenes.h"
#include "tools/sample_acresult.h"
#include "tools/sample_endscreens.h"
#include "tools/sample_single.h"

class ArcadeClearScenario : public MatchScenario {
protected:
    void AddScenarioSampleData(CSampleDataBuilder& data) override
    {
        MatchScenario::AddScenarioSampleData(data);
        AddAcResultSampleData(data);
        AddSingleMenuSampleData(data);
        AddEndScreenSampleData(data);
    }
    void SetUp() override
    {
        MatchScenario::SetUp();
        // A fresh run's wallet is empty and no side's credit line is up; both outlive earlier
        // scenarios (a continue screen an earlier run left would hold the end-of-run screens).
        SetPointWallet(0);
        GetAppCredit().ResetSides();
    }
    void TearDown() override
    {
        ReleaseEndScenes();
        SingleMenuRelease();
        MatchScenario::TearDown();
    }

    // One battle frame of side 0 (see `FightingPad`); a talk (a stage's over the battle, the
    // ending's) is answered with confirm.
    static uint16_t ArcadePad(int frame)
    {
        if (GetTalkManager() != nullptr) return frame % 20 == 0 ? host::kPadA : 0;
        return FightingPad(frame);
    }

    // From the main menu taking input: the sample course (three stages) is played until a run wins
    // every stage, as a player tries again after a lost run; each run comes back to the
    // single-player menu (through the ending or the game over), whose points notice shows what its
    // stages paid. Returns with the main menu taking input again; pointsEarned_ holds what all the
    // runs paid, gainNotice_ the notice of the run that cleared.
    void ClearArcadeCourse()
    {
        const uint32_t walletBefore = GetPointWallet();
        // "Single player" is the main menu's first item.
        while (CMainMenuCS::Instance().cursor != 0) {
            Press(host::kPadUp);
            for (int f = 0; f < 8; ++f) Step();
        }
        Press(host::kPadA);
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSingleMenuSceneId; }, 100));
        Step();
        ASSERT_TRUE(RunUntilLoaded([] { return GetSingleMenu() != nullptr && GetSingleMenu()->state == 3; }));
        Press(host::kPadA);  // the sample fighter
        for (int run = 0; run < 4; ++run) {
            ASSERT_TRUE(RunUntil([] { return GetSingleMenu()->page == kSinglePageMode && GetSingleMenu()->transition == 6; }, 100));
            ASSERT_EQ(GetSingleMenu()->modeIndex, 0);
            ASSERT_NO_FATAL_FAILURE(PlayArcadeRun());
            if (stagesWon_ == 3) break;
        }
        ASSERT_EQ(stagesWon_, 3) << "no run of the scripted fighter cleared the course";
        pointsEarned_ = GetPointWallet() - walletBefore;
        // The menu comes back on its mode list: cancel to the characters, cancel to the main menu.
        EXPECT_EQ(GetSingleMenu()->page, kSinglePageMode);
        for (int i = 0; i < 2 && GetSceneState().sceneId == kSingleMenuSceneId; ++i) {
            ASSERT_TRUE(RunUntil([] { return GetSingleMenu() == nullptr || GetSingleMenu()->transition == 6; }, 100));
            Press(host::kPadB);
        }
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneMainMenu; }, 200));
        ASSERT_TRUE(RunUntilLoaded([] { return CMainMenuCS::Instance().state == 3; }));
    }

    // One run from the mode list's "Arcade" back to the single-player menu, its notice closed.
    void PlayArcadeRun()
    {
        Press(host::kPadA);  // "Arcade"
        ASSERT_EQ(GetSingleMenu()->page, kSinglePageOption);
        ASSERT_TRUE(RunUntilLoaded([] { return GetOptionCSState() == 4; }));
        for (int f = 0; f < 6; ++f) Step();
        Press(host::kPadStart);
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneVersusLoad; }, 400));
        EXPECT_EQ(GetPcInfo(0).route.count, 3) << "the sample course";

        stagesWon_ = 0;
        bool ended = false;
        int32_t lastScene = -1;
        for (int frame = 0; frame < 200000 && !ended; ++frame) {
            const int32_t scene = GetSceneState().sceneId;
            ASSERT_NE(scene, kSceneMainMenu) << "the run ends on the single-player menu";
            // A visit to the after-battle scene is counted as it ends.
            if (lastScene == kSceneWinDemo && scene != kSceneWinDemo && GetAfterBattleState().lostFlag == 0) ++stagesWon_;
            lastScene = scene;
            ended = scene == kSingleMenuSceneId && GetSingleMenu() != nullptr && GetSingleMenu()->state >= 3;
            if (ended) break;
            const uint16_t pad = scene == kSceneBattle || GetTalkManager() != nullptr ? ArcadePad(frame) : uint16_t(0);
            Step({pad});
        }
        ASSERT_TRUE(ended) << "the run did not come back to the single-player menu:" << ScenePath();
        // The points the run's stages paid are announced once, here.
        if (stagesWon_ == 0) return;
        ASSERT_EQ(GetSingleMenu()->state, 5) << "the points notice";
        gainNotice_ = GetPointGainMessage();
        EXPECT_EQ(PendingPoints(), 0);
        ASSERT_TRUE(RunUntil([] { return GetPointGainDialog().state == 2; }, 200));
        Press(host::kPadA);
        ASSERT_TRUE(RunUntil([] { return GetSingleMenu()->state == 3; }, 200));
    }

    std::string ScenePath() const
    {
        std::string path;
        for (int32_t id : scenes_) path += " " + std::to_string(id);
        return path;
    }
    // Runs a save or load flow the test began to its end: its writer thread runs in its own time,
    // up to the test's one limit.
    void FinishSaveFlow()
    {
        const auto until = LoadedWaitUntil();
        while (IsSaveLoadBusy() && std::chrono::steady_clock::now() < until) {
            UpdateSaveLoadDialog();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        ASSERT_FALSE(IsSaveLoadBusy());
    }
    // Reads the saved system data back as a new start of the program would.
    void ReloadSystemData()
    {
        ResetSystemSaveData();
        BeginSystemLoad();
        FinishSaveFlow();
    }

    int32_t stagesWon_ = 0;
    uint32_t pointsEarned_ = 0;
    std::string gainNotice_;
};
