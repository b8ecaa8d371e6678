// The match loop's scenarios from the first frame: the character select's scenario with the
// stage, match preparation and versus screen data, and the way to a versus match against the
// computer.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/btlbg/stagelist.h"
#include "code/main/charaselect_scenario_fixture.h"
#include "code/scene/coursemenu/coursemenu.h"
#include "code/main/fightingpad_fixture.h"
#include "code/playerresult/playerresult.h"
#include "code/playerresult/profileselector.h"
#include "code/scene/afterbattlescene.h"
#include "code/scene/endmenu/vsendmenu.h"
#include "code/scene/battle/battleintro.h"
#include "code/scene/frontend/bootscene.h"
#include "code/scene/mainmenu/devmodelist.h"
#include "code/scene/title/titlescene.h"
#include "code/scene/matchprep/matchprep.h"
#include "code/scene/matchprep/vsscreen.h"
#include "code/sceneproc/modes/endscenes.h"
#include "code/scene_sub/bgselect.h"
#include "code/sqfunccpp/battlescript.h"
#include "code/talk/talkplayer.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include "librariesandsdks/gamelibrary/soundproc.h"
#include "librariesandsdks/sqrat/sqrat.h"
#include "tools/sample_matchprep.h"
#include "tools/sample_stage.h"
#include "tools/sample_story.h"
#include "tools/sample_vsscreen.h"

class MatchScenario : public CharaSelectScenario {
protected:
    void AddScenarioSampleData(CSampleDataBuilder& data) override
    {
        CharaSelectScenario::AddScenarioSampleData(data);
        AddStageSampleData(data);
        AddMatchPrepSampleData(data);
        AddVsScreenSampleData(data);
        AddStageTalkSampleData(data);
    }
    // The battle's generator runs on from one battle to the next within a run (offline battles
    // are not seeded): each match scenario starts from the generator of a fresh program, so the
    // computer's choices do not depend on the battles earlier tests fought.
    void SetUp() override
    {
        CharaSelectScenario::SetUp();
        Battle().random = CRandomGenerator{};
        // The side records and their selectors as a fresh program has them: a selector keeps its
        // cancel request from an earlier match, and would prepare a side that does not play.
        for (int32_t side : {0, 1}) GetProfileSelector(side) = CCardProfileSelector{};
        InitProfileSelectors();
        ResetSidePlayerRecords();
        // A fresh program's sides have played no versus match: the series an earlier scenario
        // counted would show in this one's credit lines.
        for (int32_t side : {0, 1}) GetPcInfo(side).ClearMatchStatistics();
    }
    void TearDown() override
    {
        TeardownVsScreen();
        ReleaseBattle(1, 0);
        ReleaseMatchSlots();
        CharaSelectScenario::TearDown();
    }
    // One battle frame of side 0 fighting side 1.
    static uint16_t FightingPad(int frame) { return ::FightingPad(0, frame); }

    // The pad decides the fighter under its cursor, then the colour it shows.
    void DecideFighterAndColour(int pad)
    {
        PressOn(pad, host::kPadA);
        for (int i = 0; i < 10; ++i) Step();
        PressOn(pad, host::kPadA);
    }

    // The first pad decides side 0's fighter and colour, then `secondPad` side 1's (against the
    // computer the first pad picks for it too) and decides the stage panel; the versus screen is
    // requested.
    void PickBothSides(int secondPad)
    {
        DecideFighterAndColour(0);
        TakeControlType(0, 0);
        ASSERT_TRUE(RunUntil([] { return GetCharaSelectSide(0).subState == 7; }, 100));
        ASSERT_TRUE(RunUntil([] { return GetCharaSelectSide(1).subState == 0; }, 20));
        DecideFighterAndColour(secondPad);
        TakeControlType(secondPad, 1);
        ASSERT_TRUE(RunUntil([] { return GetBgSelect().state == 3; }, 200));
        PressOn(secondPad, host::kPadA);
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneCharaSelectId; }, 400));
        ASSERT_EQ(GetSceneState().sceneId, kSceneVersusLoad);
        EXPECT_EQ(GetVsScreenEntryWords().keepLoaded, 0) << "a chosen match loads its fighters";
    }

    // From the end menu (once its window takes presses): "main menu", yes to the question, through
    // the title to the main menu.
    void LeaveEndMenuForTheMainMenu()
    {
        ASSERT_TRUE(RunUntil(
            [] {
                const CVsEndMenu* m = GetAfterBattleEndMenu().Menu();
                return m != nullptr && m->inputOn != 0 && m->windows[0].state == 3 && m->windows[0].frame > 30;
            },
            4000));
        PressOn(0, host::kPadDown);
        PressOn(0, host::kPadDown);
        PressOn(0, host::kPadA);
        ASSERT_TRUE(RunUntil(
            [] {
                const CVsEndMenu* m = GetAfterBattleEndMenu().Menu();
                return m != nullptr && m->confirm != nullptr && m->confirm->state == 2;
            },
            200));
        PressOn(0, host::kPadUp);
        PressOn(0, host::kPadA);
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneWinDemo; }, 2000));
        ASSERT_EQ(GetSceneState().sceneId, kSceneTitle);
        ASSERT_TRUE(RunUntilLoaded([] { return GetSceneState().sceneId == kSceneMainMenu || GetTitleScene().state == 3; }));
        if (GetSceneState().sceneId == kSceneTitle) Press(host::kPadStart);
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneMainMenu; }, 200));
    }

    // Versus the computer: the pad picks the sample fighter for both sides and the stage panel
    // decides; the versus screen is requested.
    void PickVersusTheComputer()
    {
        EnterVersusSelect(true);
        PickBothSides(0);
    }

    // Arcade from the developer list: one pad, the character select, the versus screen and the
    // battle, up to the first stage's talk over the battle before the round call.
    void PlayArcadeToTheStageTalk()
    {
        WakeUp();
        ASSERT_TRUE(RunUntil([] { return GetBootScene().state == 5 || GetSceneState().sceneId != kBootSceneId; }, 2000));
        if (GetSceneState().sceneId == kBootSceneId) Press(host::kPadStart);
        ASSERT_TRUE(RunUntil([] { return GetTitleScene().state == 3; }, 5000));
        SetTitleResult(kTitleDevModeList, 0);
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == 4; }, 40));
        Step();
        for (int i = 0; i < 5; ++i) Press(host::kPadDown);
        ASSERT_EQ(GetDevModeList().entries[size_t(GetDevModeList().cursor)].key, "NormalBattle");
        Press(host::kPadA);
        ASSERT_TRUE(RunUntil([] { return CPadSelect::Instance().state == CPadSelect::kSelecting; }, 2000));
        Step({host::kPadLeft});
        Step();
        Step({host::kPadA});
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != 4; }, 200));
        ASSERT_EQ(GetSceneState().sceneId, kSceneCharaSelectId);
        ASSERT_TRUE(RunUntil([] { return IsCharaSelectSelecting() && GetCharaSelectWork().ready != 0; }, 5000));
        for (int round = 0; round < 6 && GetSceneState().sceneId == kSceneCharaSelectId; ++round) {
            PressOn(0, host::kPadA);
            for (int i = 0; i < 20; ++i) Step();
        }
        // The course menu starts the requested arcade at once.
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneCharaSelectId && GetSceneState().sceneId != kSceneCourseMenu; }, 400));
        ASSERT_EQ(GetSceneState().sceneId, kSceneVersusLoad);
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneVersusLoad; }, 20000));
        ASSERT_EQ(GetSceneState().sceneId, kSceneBattle);
        ASSERT_TRUE(RunUntil([] { return GetTalkManager() != nullptr && GetBattleIntro().state == 11; }, 300));
    }

    static std::string ShownText(const char* key)
    {
        Sqrat::Object shown = Sqrat::RootTable(GetBattleScriptVM()->GetVM()).GetSlot("VsScreenShown");
        if (shown.IsNull()) return "<none>";
        Sqrat::Object value = shown.GetSlot(key);
        return value.IsNull() ? "<null>" : value.Cast<std::string>();
    }
    static int ShownInt(const char* key)
    {
        Sqrat::Object shown = Sqrat::RootTable(GetBattleScriptVM()->GetVM()).GetSlot("VsScreenShown");
        return shown.IsNull() ? -1 : shown.GetSlot(key).Cast<int>();
    }
};
