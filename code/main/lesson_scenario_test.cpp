// The lessons from the first frame, through the real scene switch, loader threads and battle, with
// scripted pads: main menu, the practice group's lesson entry, one pad, the lesson load screen and
// menu, the first lesson's battle with its intro talk paged through in the round's opening before
// the FIGHT call, a timed lesson's own clock on the cockpit, the lesson pause menu's next
// lesson, that lesson judged, cleared and recorded, and the lesson pause menu's exit; the lesson
// pause menu's lesson select, left once and then used to start another lesson; its speed,
// demonstration and assist rows; the lesson menu's music panel, from the tutorial scene and from
// the paused lesson.
#include <gtest/gtest.h>

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/btlfunc/rounds/btlroundflow.h"
#include "code/btlfunc/rounds/btlannounce.h"
#include "code/btlfunc/gauge/battlehud.h"
#include "code/scene/battle/battleintro.h"
#include "code/main/charaselect_scenario_fixture.h"
#include "code/savedata/systemsaveimage.h"
#include "code/btlfunc/info/playerselect.h"
#include "code/scene/matchprep/matchprep.h"
#include "code/scene/battle/pausemenu.h"
#include "code/scene/single/singlemenu.h"
#include "code/scene/tutorial/tutodefine.h"
#include "code/scene/tutorial/tutoloadscreen.h"
#include "code/scene/tutorial/tutomanager.h"
#include "code/scene/tutorial/tutomenu.h"
#include "code/scene/matchprep/vsscreen.h"
#include "code/scene_sub/bgselect.h"
#include "librariesandsdks/gamelibrary/soundproc.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "tools/sample_matchprep.h"
#include "tools/sample_replayview.h"
#include "tools/sample_single.h"
#include "tools/sample_stage.h"
#include "tools/sample_tutorial.h"
#include "tools/sample_vsscreen.h"

namespace {

// The pad's left face button is the fighters' first attack button (the sample's punch).
constexpr uint16_t kPunch = host::kPadX;

class LessonScenario : public CharaSelectScenario {
protected:
    void AddScenarioSampleData(CSampleDataBuilder& data) override
    {
        CharaSelectScenario::AddScenarioSampleData(data);
        AddStageSampleData(data);
        AddMatchPrepSampleData(data);
        AddVsScreenSampleData(data);
        AddTutorialSampleData(data);
        AddReplayViewSampleData(data);
        AddSingleMenuSampleData(data);
    }
    void SetUp() override
    {
        CharaSelectScenario::SetUp();
        GetTutorialResultArea().fill(0);
        // The lesson menu keeps its filter from one visit to the next: every scenario starts on
        // the first one.
        GetTutorialMenu().filterIndex = 0;
    }
    void TearDown() override
    {
        GetTutorialLoadScreen().End(true);
        CloseBattlePauseMenu();
        TeardownVsScreen();
        ReleaseBattle(1, 0);
        ReleaseMatchSlots();
        CharaSelectScenario::TearDown();
    }

    // From boot the practice group's entry (1 the lessons, 2 skill training), one pad on the left.
    void EnterPracticeEntry(int32_t entry)
    {
        EnterMainMenuFromBoot();
        for (int i = 0; i < 6; ++i) Step();
        for (int i = 0; i < 3; ++i) {
            Press(host::kPadDown);
            for (int f = 0; f < 6; ++f) Step();
        }
        ASSERT_EQ(CMainMenuCS::Instance().cursor, 3);
        Press(host::kPadA);
        for (int i = 0; i < 6; ++i) Step();
        ASSERT_EQ(CMainMenuCS::Instance().cursor, 300);
        for (int i = 0; i < entry; ++i) {
            Press(host::kPadDown);
            for (int f = 0; f < 6; ++f) Step();
        }
        ASSERT_EQ(CMainMenuCS::Instance().cursor, 300 + entry);
        Press(host::kPadA);
        ASSERT_TRUE(RunUntilLoaded([] { return CPadSelect::Instance().state == CPadSelect::kSelecting; }));
        Step({host::kPadLeft});
        Step();
        Step({host::kPadA});
    }

    // The practice group's second entry; the tutorial scene's loader until the menu runs.
    void EnterLessonMenu()
    {
        EnterPracticeEntry(1);
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneTutorial; }, 400));
        EXPECT_EQ(GetBtlStatus().battleMode, 4);
        ASSERT_TRUE(RunUntilLoaded([] { return GetTutorialLoadScreen().state == 100 && GetTutorialMenu().state == 3; }));
    }

    // The menu's first lesson (the cursor's row): the versus loading screen, its battle against
    // the course's enemy, the intro talk paged with the confirm button until the lesson runs.
    void StartFirstLesson()
    {
        Press(host::kPadA);
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneTutorial; }, 400));
        ASSERT_EQ(GetSceneState().sceneId, kSceneVersusLoad);
        ASSERT_TRUE(RunUntilLoaded([] { return GetSceneState().sceneId == kSceneBattle; }));
        CTutorialManager& manager = GetTutorialManager();
        ASSERT_TRUE(RunUntil([&] { return manager.talkReader.active != 0; }, 3000));
        ASSERT_TRUE(PressUntil(host::kPadA, [&] { return manager.lessonRunning != 0; }, 60));
    }

    // Down presses until the pause menu's cursor is on the row kind.
    void MovePauseCursorTo(int32_t kind)
    {
        for (int i = 0; i < 20 && CursorRowKind() != kind; ++i) {
            Press(host::kPadDown);
            for (int f = 0; f < 4; ++f) Step();
        }
        ASSERT_EQ(CursorRowKind(), kind);
    }

    static int32_t CursorRowKind()
    {
        const CBtlPauseMenu* m = GetBattlePauseMenu();
        const CSceneDlgItem* row = m ? m->rows.At(m->cursor) : nullptr;
        return row ? row->id : -1;
    }

    // A press of the button until the condition holds (one press every few frames).
    template <typename Fn>
    bool PressUntil(uint16_t button, Fn done, int limit)
    {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Press(button);
            for (int f = 0; f < 4; ++f) Step();
        }
        return done();
    }
};

// Skill training (the practice group's third entry) picks its character on the select screen: once the side is ready the
// character's lesson course loads over the screen and its lesson menu opens; leaving the menu goes
// back to the grid, a chosen lesson on to the versus loading screen against the lesson's enemy.
TEST_F(LessonScenario, SkillTrainingLoadsTheChosenCharactersLessonsOverTheSelect)
{
    EnterPracticeEntry(2);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneCharaSelectId; }, 400));
    ASSERT_TRUE(RunUntilLoaded([] { return IsCharaSelectSelecting() && GetCharaSelectWork().ready != 0; }));
    EXPECT_EQ(GetCharaSelectSide(1).controller, kNoController) << "the lesson's enemy is not chosen here";
    const auto decideUntilLessonMenu = [&] {
        return PressUntil(host::kPadA, [] { return GetCharaSelectWork().state == 5; }, 80) &&
               RunUntilLoaded([] { return GetTutorialLoadScreen().state == 100; });
    };
    ASSERT_TRUE(decideUntilLessonMenu());
    EXPECT_EQ(GetCharaSelectWork().state, 5);
    EXPECT_EQ(GetTutorialLoadScreen().course, 0) << "the course of the side's character";
    EXPECT_EQ(GetTutorialLoadScreen().kind, kCourseMission);
    EXPECT_EQ(GetTutorialManager().course, GetTutorialCourseRecord(0));
    ASSERT_TRUE(RunUntil([] { return GetTutorialMenu().state == 3; }, 400));

    // Leaving the lesson menu returns to the grid with the side choosing again.
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([] { return IsCharaSelectSelecting(); }, 400));
    EXPECT_EQ(GetCharaSelectSide(0).subState, 0);
    EXPECT_EQ(GetSceneState().sceneId, kSceneCharaSelectId);

    ASSERT_TRUE(decideUntilLessonMenu());
    ASSERT_TRUE(RunUntil([] { return GetTutorialMenu().state == 3; }, 400));
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneCharaSelectId; }, 400));
    EXPECT_EQ(GetSceneState().sceneId, kSceneVersusLoad);
    const CTutorialInfo_Item* lesson = GetTutorialManager().CurrentItem();
    ASSERT_NE(lesson, nullptr);
    ASSERT_TRUE(RunUntilLoaded([] { return GetSceneState().sceneId == kSceneBattle; }));
    EXPECT_EQ(Battle().status.battleMode, 5);
    // The versus load started the lesson and set its fighters over the selection.
    EXPECT_EQ(GetPlayerSelect(0).chara, 0);
    EXPECT_EQ(GetPlayerSelect(1).chara, lesson->enemy) << "the lesson's enemy stands over the selection";
    EXPECT_EQ(GetPlayerSelect(1).control, 1);
}

TEST_F(LessonScenario, FromTheMainMenuThroughTheLessonMenuToAClearedLesson)
{
    EnterLessonMenu();
    CTutorialMenu& menu = GetTutorialMenu();
    CTutorialManager& manager = GetTutorialManager();
    // The common course's beginner filter: the basics with two lessons; the cursor on the first.
    ASSERT_EQ(menu.Groups().size(), 1u);
    ASSERT_EQ(menu.CursorRowCode(), 0);
    EXPECT_EQ(menu.NextItemIndex(0), 5) << "the beginner course: the punch, then the ready stance";
    EXPECT_EQ(manager.course, GetTutorialCourseRecord(-1));
    EXPECT_EQ(GetTutorialCourseRecord(-1)->GetItemCount(), 6);

    // The first lesson: the versus loading screen, then its battle against the course's enemy.
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneTutorial; }, 400));
    ASSERT_EQ(GetSceneState().sceneId, kSceneVersusLoad);
    ASSERT_TRUE(RunUntilLoaded([] { return GetSceneState().sceneId == kSceneBattle; }));
    CBattleWorld& w = Battle();
    EXPECT_EQ(w.status.battleMode, 4);
    EXPECT_EQ(manager.itemIndex, 0);
    EXPECT_EQ(manager.courseKind, kCourseTutorial);

    // The intro talk plays in the round's opening, before any call, while the fighters wait: the
    // narrator and the message page wait for the confirm button. Then the FIGHT call, and once it
    // is over the lesson runs; the talk does not play again.
    ASSERT_TRUE(RunUntil([&] { return manager.talkReader.active != 0; }, 3000));
    EXPECT_EQ(GetBattleIntro().state, 12) << "the round opening holds on the talk";
    EXPECT_NE(w.g.CharaMoveMode, kCharaMoveModeEnable) << "the fighters wait";
    EXPECT_EQ(GetBtlAnnounce().fight.active, 0);
    EXPECT_EQ(manager.talkReader.pageCount, 1);
    ASSERT_TRUE(PressUntil(host::kPadA, [&] { return manager.talkReader.finished != 0; }, 60));
    EXPECT_EQ(manager.lessonRunning, 0) << "the FIGHT call comes first";
    ASSERT_TRUE(RunUntil([] { return GetBtlAnnounce().fight.active != 0; }, 200)) << "FIGHT follows the talk";
    ASSERT_TRUE(RunUntil([&] { return manager.lessonRunning != 0; }, 600));
    EXPECT_EQ(manager.talkReader.active, 0) << "the talk plays once";
    EXPECT_EQ(manager.talkReader.finished, 1);
    EXPECT_EQ(manager.talkReader.page, 1);
    // A lesson shows no round on the cockpit.
    EXPECT_EQ(BattleHud(w).cockpit.Info().roundLabel, -1);
    EXPECT_EQ(manager.currentStep, 0);
    EXPECT_EQ(manager.result, 0);

    // The punch button reaches the fighter's input (its first attack button); the punch is the
    // lesson's one step, so the lesson is cleared.
    Step({kPunch});
    EXPECT_EQ(CHARA_INPUT::Buttons(w.Player(0).input.current) & 1u, 1u);
    ASSERT_TRUE(RunUntil([&] { return manager.result != 0; }, 200));
    EXPECT_EQ(manager.result, 1);
    EXPECT_EQ(manager.GetItemResult(0), 1);

    // The round ends on the cleared lesson: the lesson's closing words play and the confirm button
    // moves them on; then the lesson pause menu opens by itself, and its next lesson row leads to
    // the next lesson of the beginner course.
    ASSERT_TRUE(RunUntil([&] { return manager.talkReader.active != 0 && manager.talkReader.finished == 0; }, 600));
    ASSERT_TRUE(PressUntil(host::kPadA, [&] { return manager.talkReader.finished != 0; }, 60));
    ASSERT_TRUE(RunUntilLoaded([] { return IsPauseMenuOpen() && GetBattlePauseMenu()->state == CBtlPauseMenu::kOpen; }));
    EXPECT_EQ(GetBattlePauseMenu()->mode, 5);
    MovePauseCursorTo(kPauseNextChallenge);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([&] { return manager.itemIndex == 5 && !IsPauseMenuOpen(); }, 600));
    EXPECT_EQ(GetSceneState().sceneId, kSceneBattle) << "the same fighters: the round starts over";
    ASSERT_TRUE(RunUntil([&] { return manager.lessonRunning != 0; }, 3000))
        << "the second lesson has no talk: it runs once the round fights";
    EXPECT_EQ(manager.talkReader.active, 0);
    // Its enemy: the computer holds it crouching, 300 pixels from the idle player.
    EXPECT_EQ(w.Player(1).controlByte, 1);
    EXPECT_EQ(w.Player(1).posX - w.Player(0).posX, 300 * 128);
    EXPECT_TRUE(RunUntil([&] { return w.Player(1).currentMove.name == "Mv_Crouch"; }, 5));
    EXPECT_EQ(w.Player(0).currentMove.name, "Mv_Neutral");

    // The ready stance: thirty frames standing pass the checkpoint, the drained enemy stock
    // clears the lesson; the result byte is written into the system save's lesson block.
    ASSERT_TRUE(RunUntil([&] { return manager.currentStep == 2; }, 200));
    EXPECT_EQ(manager.pairs[0].done, 1);
    ASSERT_TRUE(RunUntil([&] { return manager.result != 0; }, 200));
    EXPECT_EQ(manager.result, 1);
    EXPECT_EQ(manager.GetItemResult(5), 1);
    const int32_t slot = GetTutorialCourseRecord(-1)->definition->items[5]->saveslot;
    ASSERT_GE(slot, 0);
    EXPECT_EQ(GetTutorialResultArea()[kTutorialCommonBlock + size_t(slot)], 1);
    EXPECT_EQ(GetTutorialResultArea()[kTutorialCommonBlock + 1023], 2) << "cleared lessons of the course: both";

    // Both lessons of the beginner course are cleared: the course's completion message shows
    // (it times out by itself), then the lesson menu comes back.
    ASSERT_TRUE(RunUntil([] { return IsLessonCompletionMessageShowing(); }, 3000));
    EXPECT_FALSE(IsPauseMenuOpen()) << "the message comes before the menu";
    EXPECT_EQ(w.roundFlow.state, kFlowLessonClear) << "the round end holds while the message shows";
    EXPECT_EQ(manager.completeShown, 1);
    ASSERT_TRUE(RunUntil([] { return !IsLessonCompletionMessageShowing(); }, 400));
    ASSERT_TRUE(RunUntil([] { return IsPauseMenuOpen(); }, 10));
    EXPECT_EQ(w.roundFlow.state, kFlowLessonMenuWait);
    EXPECT_NE(LessonPauseMenuMask() & 0x800000, 0) << "the menu knows the course is complete";
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneBattle; }, 3000));
    EXPECT_EQ(GetSceneState().sceneId, kSceneTutorial);
}

// The lesson menu's filter window (square) switches to the advanced lessons; the timed lesson has
// no talk, so its round opening goes straight on, and its cockpit shows no round and the lesson's
// own ten seconds instead of the round clock.
TEST_F(LessonScenario, ATimedLessonCountsDownItsOwnClock)
{
    EnterLessonMenu();
    CTutorialMenu& menu = GetTutorialMenu();
    CTutorialManager& manager = GetTutorialManager();
    Press(host::kPadX);
    ASSERT_TRUE(RunUntil([&] { return menu.page == 1 && menu.filterAlpha >= 10000; }, 100));
    Press(host::kPadDown);
    for (int f = 0; f < 6; ++f) Step();
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([&] { return menu.page == 0; }, 100));
    for (int i = 0; i < 10 && menu.CursorRowCode() != 3; ++i) {
        Press(host::kPadDown);
        for (int f = 0; f < 6; ++f) Step();
    }
    ASSERT_EQ(menu.CursorRowCode(), 3) << "the timed lesson";
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneTutorial; }, 400));
    ASSERT_TRUE(RunUntilLoaded([] { return GetSceneState().sceneId == kSceneBattle; }));
    ASSERT_EQ(manager.itemIndex, 3);
    CBattleWorld& w = Battle();
    const CBCockpit_Info& info = BattleHud(w).cockpit.Info();
    ASSERT_TRUE(RunUntil([&] { return GetBattleIntro().state == 12; }, 3000));
    EXPECT_EQ(info.roundLabel, -1) << "no round in a lesson";
    EXPECT_FLOAT_EQ(info.time, 10.0f) << "the lesson's 600 frames";
    EXPECT_NE(w.roundTimer.GetDisplaySeconds(true), 10) << "not the round clock";
    ASSERT_TRUE(RunUntil([&] { return manager.lessonRunning != 0; }, 600)) << "no talk to wait for";
    EXPECT_EQ(manager.talkReader.active, 0);
    EXPECT_EQ(manager.talkBypass, 1);
}

TEST_F(LessonScenario, ThePauseMenuLessonSelectComesBackOnLeavingAndStartsTheChosenLesson)
{
    EnterLessonMenu();
    CTutorialMenu& menu = GetTutorialMenu();
    CTutorialManager& manager = GetTutorialManager();
    StartFirstLesson();
    ASSERT_EQ(manager.itemIndex, 0);

    // Start pauses the lesson; its lesson select row opens the course's lesson menu over the
    // hidden pause menu, one row past the running lesson.
    Press(host::kPadStart);
    ASSERT_TRUE(RunUntilLoaded([] { return IsPauseMenuOpen() && GetBattlePauseMenu()->state == CBtlPauseMenu::kOpen; }));
    CBtlPauseMenu* pause = GetBattlePauseMenu();
    EXPECT_EQ(pause->mode, 5);
    EXPECT_EQ(pause->resumeAllowed, 1);
    MovePauseCursorTo(kPauseChallengeSelect);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([&] { return pause->lessonSelect != 0 && menu.state == 3; }, 200));
    EXPECT_EQ(pause->menuVisible, 0);
    EXPECT_EQ(pause->inputActive, 0);
    EXPECT_EQ(menu.ownerKind, 0) << "opened from a lesson";
    EXPECT_EQ(menu.layer, pause->layer + 3);
    EXPECT_EQ(menu.CursorRowCode(), 5) << "the row after the running lesson";

    // Leaving the lesson menu brings the pause menu back with the lesson unchanged.
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([&] { return pause->lessonSelect == 0; }, 200));
    ASSERT_EQ(GetBattlePauseMenu(), pause);
    EXPECT_EQ(pause->state, CBtlPauseMenu::kOpen);
    EXPECT_EQ(pause->menuVisible, 1);
    EXPECT_EQ(pause->inputActive, 1);
    EXPECT_EQ(CursorRowKind(), kPauseChallengeSelect);
    EXPECT_EQ(manager.itemIndex, 0);

    // Opened again, the lesson under the cursor is chosen: the pause menu closes to black with the
    // lesson select's result and the round starts over with that lesson.
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([&] { return pause->lessonSelect != 0 && menu.state == 3; }, 200));
    ASSERT_EQ(menu.CursorRowCode(), 5);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([] { return !IsPauseMenuOpen(); }, 200));
    EXPECT_EQ(GetPauseMenuAction(), 8);
    ASSERT_TRUE(RunUntil([&] { return manager.itemIndex == 5; }, 600));
    EXPECT_EQ(GetSceneState().sceneId, kSceneBattle) << "the same fighters: the round starts over";
    EXPECT_EQ(manager.result, 0);
    ASSERT_TRUE(RunUntil([&] { return manager.lessonRunning != 0; }, 3000));
    ASSERT_TRUE(RunUntil([&] { return manager.result != 0; }, 400));
    EXPECT_EQ(manager.GetItemResult(5), 1) << "the chosen lesson is judged and recorded";
    EXPECT_EQ(manager.GetItemResult(0), 0) << "the left lesson was never cleared";
}

TEST_F(LessonScenario, ThePauseMenuSpeedDemonstrationAndAssistRowsDriveTheLesson)
{
    EnterLessonMenu();
    CTutorialManager& manager = GetTutorialManager();
    StartFirstLesson();
    CBattleWorld& w = Battle();
    const auto pause = [&] {
        ASSERT_TRUE(PressUntil(host::kPadA, [&] { return manager.lessonRunning != 0; }, 100));
        Press(host::kPadStart);
        ASSERT_TRUE(RunUntilLoaded([] { return IsPauseMenuOpen() && GetBattlePauseMenu()->state == CBtlPauseMenu::kOpen; }));
        ASSERT_EQ(GetBattlePauseMenu()->resumeAllowed, 1);
    };
    const auto choose = [&](int32_t kind) {
        pause();
        MovePauseCursorTo(kind);
        Press(host::kPadA);
        ASSERT_TRUE(RunUntil([] { return !IsPauseMenuOpen(); }, 200));
    };

    // A changed speed and a plain resume restart the lesson at that speed.
    pause();
    MovePauseCursorTo(kPauseBattleSpeed);
    Press(host::kPadRight);
    for (int f = 0; f < 4; ++f) Step();
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([] { return !IsPauseMenuOpen(); }, 200));
    EXPECT_EQ(GetPauseMenuAction(), 6) << "the retry of the changed speed";
    EXPECT_EQ(manager.speedLevel, 1);
    EXPECT_EQ(manager.itemIndex, 0);
    // At 90 % the fight stands still on one frame in ten.
    ASSERT_TRUE(PressUntil(host::kPadA, [&] { return manager.lessonRunning != 0; }, 100));
    const uint32_t live = w.status.liveFrames;
    for (int f = 0; f < 100; ++f) Step();
    EXPECT_EQ(w.status.liveFrames - live, 90u);

    // The demonstration: the lesson starts over and its recording drives the player (the punch).
    choose(kPauseViewDemo);
    EXPECT_EQ(GetPauseMenuAction(), 9);
    EXPECT_TRUE(manager.IsSamplePlay());
    bool punched = false, talked = false;
    for (int i = 0; i < 400 && !punched; ++i) {
        if (manager.talkReader.active && i % 4 == 0) Press(host::kPadA);
        else Step();
        talked = talked || manager.talkReader.active != 0;
        punched = (CHARA_INPUT::Buttons(w.Player(0).input.current) & 1u) != 0;
    }
    EXPECT_TRUE(punched) << "the recording presses the punch";
    EXPECT_FALSE(talked) << "the demonstration passes the lesson's talk by";
    EXPECT_EQ(manager.talkBypass, 1);
    EXPECT_EQ(manager.GetItemResult(0), 0) << "a demonstration clears nothing";

    // Assist on during the demonstration: the recording leads, then the player plays on.
    choose(kPauseAssistOn);
    EXPECT_EQ(GetPauseMenuAction(), 10);
    EXPECT_NE(manager.GetAssistMode(), 0);
    EXPECT_EQ(manager.samplePlay, 1);

    // Assist off before the recording clears the lesson: a plain lesson again.
    ASSERT_TRUE(PressUntil(host::kPadStart, [] { return IsPauseMenuOpen(); }, 100));
    ASSERT_TRUE(RunUntilLoaded([] { return GetBattlePauseMenu()->state == CBtlPauseMenu::kOpen; }));
    ASSERT_EQ(GetBattlePauseMenu()->resumeAllowed, 1);
    MovePauseCursorTo(kPauseAssistOff);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([] { return !IsPauseMenuOpen(); }, 200));
    EXPECT_EQ(GetPauseMenuAction(), 11);
    EXPECT_EQ(manager.GetAssistMode(), 0);
    EXPECT_EQ(manager.samplePlay, 0);
}

}  // namespace

// The lesson menu's music panel: triangle opens it over the list, a track is picked with the pad
// and confirmed; it becomes the lesson's music and the lessons' setting, the versus play's music
// choice stays, and the lesson's battle plays it.
TEST_F(LessonScenario, TheLessonMenuMusicPanelPicksTheMusicOfTheLesson)
{
    EnterLessonMenu();
    CTutorialMenu& menu = GetTutorialMenu();
    CTutorialManager& manager = GetTutorialManager();
    CBgSelect& panel = GetBgSelect();
    const int32_t versusChoice = CurrentBgmSelection();
    int32_t target = -1;
    for (size_t i = 0; i < panel.BgmEntries().size(); ++i) {
        if (panel.BgmEntries()[i].number == 3) target = int32_t(i);
    }
    ASSERT_GE(target, 0) << "the sample's second track is listed";

    Press(host::kPadY);
    ASSERT_TRUE(RunUntil([&] { return menu.page == 2 && panel.state == 3; }, 100));
    EXPECT_EQ(panel.bgmOnly, 1);
    EXPECT_EQ(panel.layerBase, menu.layer + 10);
    for (int i = 0; i < 20 && panel.bgmCursor != target; ++i) {
        Press(host::kPadRight);
        for (int f = 0; f < 4; ++f) Step();
    }
    ASSERT_EQ(panel.bgmCursor, target);
    EXPECT_EQ(menu.CursorRowCode(), 0) << "the list does not move under the panel";
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([&] { return menu.page == 0 && menu.bgmPanelState == 0; }, 100));
    EXPECT_EQ(manager.bgmEntry, 3);
    EXPECT_EQ(manager.bgmNumber, 3);
    EXPECT_EQ(manager.bgmPanelCursor, target);
    EXPECT_EQ(LessonBgmSetting(0), 3);
    EXPECT_EQ(CurrentBgmSelection(), versusChoice);
    EXPECT_EQ(GetSceneState().sceneId, kSceneTutorial) << "the panel's confirm does not start a lesson";

    StartFirstLesson();
    EXPECT_EQ(GetBattleBgmNumber(), 3);
    LessonBgmSetting(0) = 0;
}

// Opened from the lesson pause menu, the music panel's choice plays at once and becomes the
// battle's music.
TEST_F(LessonScenario, TheMusicChosenInThePausedLessonPlaysAtOnce)
{
    EnterLessonMenu();
    CTutorialMenu& menu = GetTutorialMenu();
    CBgSelect& panel = GetBgSelect();
    StartFirstLesson();
    Press(host::kPadStart);
    ASSERT_TRUE(RunUntilLoaded([] { return IsPauseMenuOpen() && GetBattlePauseMenu()->state == CBtlPauseMenu::kOpen; }));
    MovePauseCursorTo(kPauseChallengeSelect);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([&] { return GetBattlePauseMenu()->lessonSelect != 0 && menu.state == 3; }, 200));
    // A track other than the one the lesson plays now.
    const int32_t track = GetBattleBgmNumber() == 5 ? 4 : 5;
    int32_t target = -1;
    for (size_t i = 0; i < panel.BgmEntries().size(); ++i) {
        if (panel.BgmEntries()[i].number == track) target = int32_t(i);
    }
    ASSERT_GE(target, 0);
    Press(host::kPadY);
    ASSERT_TRUE(RunUntil([&] { return menu.page == 2 && panel.state == 3; }, 100));
    for (int i = 0; i < 20 && panel.bgmCursor != target; ++i) {
        Press(host::kPadRight);
        for (int f = 0; f < 4; ++f) Step();
    }
    ASSERT_EQ(panel.bgmCursor, target);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([&] { return menu.page == 0; }, 100));
    Step();
    // The sample has no music files: the track is asked for and recorded as the battle's music.
    EXPECT_EQ(GetTutorialManager().bgmNumber, track);
    EXPECT_EQ(GetBattleBgmNumber(), track);
    EXPECT_EQ(GetBattlePauseMenu()->lessonSelect, 1) << "the lesson menu stays open";
    LessonBgmSetting(0) = 0;
}

// The missions of a character, reached from the main menu's skill training: the character chosen
// in the character select has its course loaded behind its lesson menu; leaving the menu returns to
// the character choice; a chosen mission is fought as that character's mission.
TEST_F(LessonScenario, SkillTrainingLoadsTheChosenCharactersMissionsInTheCharacterSelect)
{
    EnterMainMenuFromBoot();
    // The start-up counted every course's lessons and let the courses go again: the sample
    // character's two missions, one of the course's second category and one of its third.
    {
        const CTutorialManager& m = GetTutorialManager();
        EXPECT_EQ(m.commonItems, 6);
        EXPECT_EQ(m.missionItemsOf[0], 2);
        EXPECT_EQ(m.missionItems, 2);
        EXPECT_EQ(m.categoryItemsOf[0], (std::array<int32_t, 2>{1, 1}));
        EXPECT_EQ(GetTutorialCourseRecord(-1)->definition, nullptr);
        EXPECT_EQ(GetTutorialCourseRecord(0)->definition, nullptr);
    }
    for (int i = 0; i < 6; ++i) Step();
    for (int i = 0; i < 3; ++i) {
        Press(host::kPadDown);
        for (int f = 0; f < 6; ++f) Step();
    }
    Press(host::kPadA);
    for (int i = 0; i < 6; ++i) Step();
    for (int i = 0; i < 2; ++i) {
        Press(host::kPadDown);
        for (int f = 0; f < 6; ++f) Step();
    }
    ASSERT_EQ(CMainMenuCS::Instance().cursor, 302);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntilLoaded([] { return CPadSelect::Instance().state == CPadSelect::kSelecting; }));
    Step({host::kPadLeft});
    Step();
    Step({host::kPadA});
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneCharaSelectId; }, 400));
    EXPECT_EQ(GetBtlStatus().battleMode, 5);
    ASSERT_TRUE(RunUntilLoaded([] { return IsCharaSelectSelecting() && GetCharaSelectWork().ready != 0; }));

    CTutorialLoadScreen& screen = GetTutorialLoadScreen();
    CTutorialMenu& menu = GetTutorialMenu();
    CTutorialManager& manager = GetTutorialManager();
    const auto chooseCharacter = [&] {
        ASSERT_TRUE(PressUntil(host::kPadA, [] { return GetCharaSelectWork().state == 5; }, 20));
        ASSERT_TRUE(RunUntilLoaded([&] { return screen.state == 100 && menu.state == 3; }));
    };
    chooseCharacter();
    const int32_t chara = GetCharaSelectSide(0).chara;
    EXPECT_EQ(screen.course, chara);
    EXPECT_EQ(manager.course, GetTutorialCourseRecord(chara));
    EXPECT_EQ(manager.courseKind, kCourseMission);
    ASSERT_FALSE(menu.Rows().empty()) << "the character's missions are listed";

    // Cancel leaves the lesson menu (no question for missions): back to the character choice.
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([] { return GetCharaSelectWork().state == 3; }, 300));
    EXPECT_EQ(screen.state, 0);
    EXPECT_EQ(GetSceneState().sceneId, kSceneCharaSelectId);

    // Chosen again, the menu's first mission is fought: a mission battle of that character.
    for (int i = 0; i < 10; ++i) Step();
    chooseCharacter();
    const int32_t item = menu.CursorRowCode();
    ASSERT_GE(item, 0);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneCharaSelectId; }, 400));
    ASSERT_EQ(GetSceneState().sceneId, kSceneVersusLoad);
    ASSERT_TRUE(RunUntilLoaded([] { return GetSceneState().sceneId == kSceneBattle; }));
    EXPECT_EQ(Battle().status.battleMode, 5);
    EXPECT_EQ(manager.courseKind, kCourseMission);
    EXPECT_EQ(manager.course, GetTutorialCourseRecord(chara));
    EXPECT_EQ(manager.courseChara, chara);
    EXPECT_EQ(manager.itemIndex, item);
    EXPECT_EQ(GetPlayerSelect(0).chara, chara);
}

// The single-player menu's skill training: the chosen character's missions load behind their
// lesson menu over the dimmed menu; leaving returns to the modes, a chosen mission goes through the
// light select to that character's mission battle.
TEST_F(LessonScenario, TheSinglePlayerMenusSkillTrainingOpensTheCharactersMissions)
{
    EnterMainMenuFromBoot();
    ASSERT_EQ(CMainMenuCS::Instance().cursor, 0);
    Press(host::kPadA, 1);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSingleMenuSceneId; }, 100));
    Step();
    ASSERT_TRUE(RunUntilLoaded([] { return GetSingleMenu() != nullptr && GetSingleMenu()->state == 3; }));
    CSingleMenuCS& single = *GetSingleMenu();
    Press(host::kPadA, 1);
    ASSERT_TRUE(RunUntil([&] { return single.page == kSinglePageMode && single.transition == 6; }, 100));
    for (int i = 0; i < 4; ++i) Press(host::kPadDown, 1);
    ASSERT_EQ(single.modeIndex, 4);

    CTutorialLoadScreen& screen = GetTutorialLoadScreen();
    CTutorialMenu& menu = GetTutorialMenu();
    const auto openMissions = [&] {
        Press(host::kPadA, 1);
        ASSERT_EQ(single.page, kSinglePageSkillLoad);
        EXPECT_EQ(screen.style, 2);
        ASSERT_TRUE(RunUntilLoaded([&] { return screen.state == 100 && menu.state == 3; }));
    };
    openMissions();
    EXPECT_EQ(screen.course, single.chosenChara);
    EXPECT_EQ(GetTutorialManager().courseKind, kCourseMission);
    ASSERT_FALSE(menu.Rows().empty());

    Press(host::kPadB, 1);
    ASSERT_TRUE(RunUntil([&] { return single.page == kSinglePageMode; }, 300));
    EXPECT_EQ(screen.state, 0);
    EXPECT_EQ(GetTutorialManager().course, nullptr) << "the course goes with the menu";

    for (int i = 0; i < 10; ++i) Step();
    openMissions();
    const int32_t item = menu.CursorRowCode();
    Press(host::kPadA, 1);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSingleMenuSceneId; }, 400));
    EXPECT_EQ(GetSceneState().sceneId, 42);
    EXPECT_EQ(SkillTrainingStartFlag(), 1);
    ASSERT_TRUE(RunUntilLoaded([] { return GetSceneState().sceneId == kSceneBattle; }));
    EXPECT_EQ(Battle().status.battleMode, 5);
    CTutorialManager& manager = GetTutorialManager();
    EXPECT_EQ(manager.courseKind, kCourseMission);
    EXPECT_EQ(manager.itemIndex, item);
    EXPECT_EQ(manager.courseChara, GetSingleMenuSelection().chosenChara);
}
