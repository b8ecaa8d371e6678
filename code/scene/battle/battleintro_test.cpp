#include "code/scene/battle/battleintro.h"

#include <optional>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "code/btlfunc/rounds/btlannounce.h"
#include "code/btlfunc/gauge/cockpit.h"
#include "code/btlfunc/world/btlframe.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/world/creditline.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/scene/battle/battleend.h"
#include "code/btlbg/stagelist.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/loadcharaset/tablesource.h"
#include "code/loadcharaset/testing/charanames.h"
#include "code/scene/frontend/frontend.h"
#include "code/scene/talkscene/talkhost.h"
#include "code/sceneproc/modes/gamemode.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/gamelibrary/soundproc.h"
#include "code/scene/watch/watchmode.h"
#include "code/savedata/savedatanetwork.h"
#include "network/match/matchsession.h"
#include "network/match/netmatchwords.h"
#include "tools/sample_story.h"
#include "tools/sampledata.h"

namespace {

// The intro starts with no pad held: a held button skips the round call.
class BattleIntro : public PadLayerTest {
protected:
    void SetUp() override
    {
        for (int slot = 0; slot < 2; ++slot) {
            PLAYER_DATA& p = world.Player(slot);
            p.ResetState(kObjClassFighter);
            p.inUse = 1;
            p.ownerSlot = uint8_t(slot);
            p.definition = std::make_unique<CHARA_DEFINITION>();
        }
        // The cockpit takes part in the intro once it is loaded.
        GetBattleCockpit()->active = 1;
        GetBattleIntro().Reset();
        TalkHostScene() = 1;
        InitAnnouncersForRound(0, RoundIntroState());
    }

    // Runs frames until the intro reaches `state` (at most `limit`); the frames it took.
    int RunUntil(int32_t state, int limit)
    {
        for (int frame = 1; frame <= limit; ++frame) {
            StepBattleIntro(true, false);
            if (GetBattleIntro().state == state) return frame;
        }
        return -1;
    }

    CBattleWorld world;
    CBattleScope scope{world};
};

TEST_F(BattleIntro, FadeStartsAndTheDrawnAlpha)
{
    BATTLE_INTRO r;
    r.StartFade(true, 0, 0);
    EXPECT_EQ(r.fadeStep, 333);
    int frames = 0;
    while (r.fadeValue < 10000) {
        r.fadeValue = std::min(10000, r.fadeValue + r.fadeStep);
        ++frames;
    }
    EXPECT_EQ(frames, 31);
    r.StartFade(false, 20, 10);
    EXPECT_EQ(r.fadeValue, 10000);
    EXPECT_EQ(r.fadeStep, 500);
    EXPECT_TRUE(r.IsFadeDone(0));
    EXPECT_FALSE(r.IsFadeDone(2));
    struct Case { int32_t kind, value, alpha; } cases[] = {
        {0, 0, 255}, {0, 5000, 128}, {0, 10000, 0}, {10, 0, 0}, {10, 10000, 255}, {11, 2000, 204}, {11, 10000, 0}, {5, 0, 0},
    };
    for (const Case& c : cases) {
        r.fadeKind = c.kind;
        r.fadeValue = c.value;
        EXPECT_EQ(IntroFadeAlpha(r), c.alpha) << c.kind << " " << c.value;
    }
}

TEST_F(BattleIntro, FirstRoundFadesInCallsTheRoundAndWaitsForTheEntrances)
{
    ASSERT_NE(GetBattleCockpit(), nullptr);
    StepBattleIntro(true, false);
    EXPECT_EQ(GetBattleCockpit()->fadeState, 2);  // hidden for the first round
    EXPECT_EQ(GetBattleCockpit()->fadeState, 2);
    // 333 a frame: full after 31 frames (state 1), then 2 and the round call, then the skip window.
    EXPECT_EQ(RunUntil(1, 100), 30);
    EXPECT_EQ(RunUntil(3, 10), 2);
    EXPECT_EQ(GetBtlAnnounce().round.roundKind, 0);
    // Both fighters are still in their entrances: the window stays open until they finish.
    for (int i = 0; i < 5; ++i) StepBattleIntro(true, false);
    EXPECT_EQ(GetBattleIntro().state, 3);
    world.Player(0).roundEndFlags = world.Player(1).roundEndFlags = 1;
    StepBattleIntro(true, false);
    EXPECT_EQ(GetBattleIntro().state, 6);
    StepBattleIntro(true, false);  // the fight state's first frame lets the call's opening end
    EXPECT_NE(GetBtlAnnounce().round.release, 0);
}

TEST_F(BattleIntro, LaterRoundsShowTheCockpitAtOnceAndTrainingCallsNothing)
{
    world.roundWins.roundIndex = 1;
    // A music fade left by the last round is over when the next one starts.
    GetBgmFade().SetFade(30, 0);
    GetBgmFade().Step();
    StepBattleIntro(true, false);
    EXPECT_EQ(GetBattleCockpit()->fadeState, 0);
    EXPECT_EQ(GetBgmFade().currentLevel, 100);
    EXPECT_EQ(GetBgmFade().framesLeft, 0);

    GetBattleIntro().Reset();
    world.roundWins.roundIndex = 0;
    world.status.battleMode = 3;
    world.Player(0).roundEndFlags = world.Player(1).roundEndFlags = 1;
    RunUntil(3, 100);
    EXPECT_EQ(GetBtlAnnounce().round.roundKind, -3);
    EXPECT_EQ(GetBtlAnnounce().fight.finished, 1);
    // State 6 ends on its first frame: progress is set to 100.
    EXPECT_EQ(RunUntil(6, 2), 1);
    StepBattleIntro(true, false);
    EXPECT_EQ(GetBattleIntro().state, BATTLE_INTRO::kOver);
}

// The round is set up again when, in slot order, a fighter through its entrance with a round
// start type comes before any fighter still entering; the restart puts both back into their
// entrances (finished marks cleared).
TEST_F(BattleIntro, AFinishedEntranceWithARoundStartTypeRestartsTheRound)
{
    struct Case { uint8_t done0; int32_t type0; uint8_t done1; int32_t type1; bool restarts; } cases[] = {
        {1, 1, 0, 0, true},   // the first fighter is through and typed
        {0, 0, 1, 1, false},  // the first fighter still enters: the scan stops there
        {1, 0, 1, 2, true},   // the second one carries the type
        {1, 0, 1, 0, false},  // no type: the round goes on
    };
    for (const Case& c : cases) {
        GetBattleIntro().Reset();
        world.Player(0).roundEndFlags = c.done0;
        world.Player(0).roundWords[0] = c.type0;
        world.Player(1).roundEndFlags = c.done1;
        world.Player(1).roundWords[0] = c.type1;
        StepBattleIntro(true, false);
        const bool restarted = world.Player(0).roundEndFlags == 0 && world.Player(1).roundEndFlags == 0;
        EXPECT_EQ(restarted, c.restarts) << int(c.done0) << c.type0 << int(c.done1) << c.type1;
    }
}

TEST_F(BattleIntro, TheRoundCallAndTheFightChooseTheCreditLineOfTheMode)
{
    CAppCredit& credit = GetAppCredit();
    world.status.battleMode = 0;
    world.status.playKind = 0;
    credit.SetCreditTextKind(kCreditLineStatus);
    ASSERT_NE(RunUntil(3, 100), -1);
    EXPECT_EQ(credit.GetCreditTextKind(0), kCreditLineReady) << "arcade at the round call";
    // The fight state chooses again on its first frame.
    credit.SetCreditTextKind(5);
    world.Player(0).roundEndFlags = world.Player(1).roundEndFlags = 1;
    StepBattleIntro(true, false);
    ASSERT_EQ(GetBattleIntro().state, 6);
    StepBattleIntro(true, false);
    EXPECT_EQ(credit.GetCreditTextKind(0), kCreditLineReady);

    GetBattleIntro().Reset();
    world.status.playKind = 2;
    ASSERT_NE(RunUntil(3, 100), -1);
    EXPECT_EQ(credit.GetCreditTextKind(0), kCreditLineStatus) << "score attack";

    // While the round fades in the overlay shows its status line; an attract demo keeps its own.
    for (int32_t demo : {0, 1}) {
        GetBattleIntro().Reset();
        world.status.playKind = 0;
        world.status.demo = demo;
        credit.SetCreditTextKind(5);
        StepBattleIntro(true, false);
        EXPECT_EQ(credit.GetCreditTextKind(0), demo ? 5 : kCreditLineStatus) << demo;
    }
    world.status.demo = 0;
    credit.ResetSides();
}

// A lesson's opening talk plays before the round call and holds it until the talk is done; twenty
// frames later the FIGHT call follows. A lesson with nothing to play (no talk, or the lesson
// manager passing it by) and a lesson battle without a current lesson go on at once, with no
// FIGHT call. Either way the talk starts once and the opening marks it over once.
TEST_F(BattleIntro, ALessonsOpeningTalkComesBeforeItsFightCall)
{
    struct Lesson : IBattleLessonServices {
        int32_t talk = 1;  // what LessonIntroTalk answers: 1 played, 0 nothing to play, -1 no lesson
        bool done = false;
        int starts = 0, ends = 0;
        bool StartLessonIntroTalk() override
        {
            ++starts;
            done = talk == 0;  // a passed-by talk is done at once
            return talk >= 0;
        }
        bool LessonTalkDone() override { return done; }
        int32_t LessonIntroTalk() override { return talk; }
        void EndLessonIntroTalk() override { ++ends; }
    };
    world.status.battleMode = 4;
    world.Player(0).roundEndFlags = world.Player(1).roundEndFlags = 1;
    {
        Lesson lesson;
        world.ConnectServices(lesson);
        StepBattleIntro(true, false);
        EXPECT_EQ(GetBattleCockpit()->fadeState, 2) << "the gauges wait for the lesson's talk and call";
        ASSERT_NE(RunUntil(12, 100), -1);
        for (int i = 0; i < 30; ++i) StepBattleIntro(true, false);
        EXPECT_EQ(GetBattleIntro().state, 12) << "the talk holds the round call";
        EXPECT_EQ(lesson.starts, 1);
        EXPECT_EQ(lesson.ends, 0);
        lesson.done = true;
        EXPECT_EQ(RunUntil(13, 1), 1);
        EXPECT_EQ(RunUntil(3, 30), 21) << "twenty frames after the talk";
        EXPECT_EQ(GetBtlAnnounce().round.roundKind, -3);
        EXPECT_EQ(GetBtlAnnounce().fight.finished, 0) << "FIGHT follows a talk";
        EXPECT_EQ(lesson.starts, 1);
        EXPECT_EQ(lesson.ends, 1);
        world.ResetServices();
    }
    for (int32_t talk : {0, -1}) {
        Lesson lesson;
        lesson.talk = talk;
        world.ConnectServices(lesson);
        GetBattleIntro().Reset();
        InitAnnouncersForRound(0, RoundIntroState());
        StepBattleIntro(true, false);
        // Without a current lesson the gauges show at once.
        EXPECT_EQ(GetBattleCockpit()->fadeState, talk < 0 ? 0 : 2) << talk;
        ASSERT_NE(RunUntil(13, 100), -1) << talk;
        EXPECT_EQ(RunUntil(3, 1), 1) << talk;
        EXPECT_EQ(GetBtlAnnounce().round.roundKind, -3) << talk;
        EXPECT_EQ(GetBtlAnnounce().fight.finished, 1) << "no FIGHT call without a talk: " << talk;
        EXPECT_EQ(lesson.starts, 1) << talk;
        EXPECT_EQ(lesson.ends, 1) << talk;
        world.ResetServices();
    }
}

TEST_F(BattleIntro, PausedIntroDoesNotStepAndStateFiveRestartsWithAFade)
{
    world.g.PauseFlag = 1;
    StepBattleIntro(true, false);
    EXPECT_EQ(GetBattleIntro().counter, 0);
    world.g.PauseFlag = 0;

    GetBattleIntro().Enter(5);
    StepBattleIntro(true, false);
    EXPECT_EQ(GetBattleIntro().fadeKind, 11);
    EXPECT_EQ(GetBattleCockpit()->fadeState, 0);
    EXPECT_EQ(RunUntil(6, 20), 10);  // 1000 a frame from 0
}

TEST_F(BattleIntro, AWatcherOfAPlayerMatchHasTheOverlaySetUpOnce)
{
    CWatchModeSubFunc& watch = GetWatchModeSubFunc();
    watch.Reset();
    MatchSession& session = GetMatchSession();
    session.stream.SetNetworkBattle();
    session.onlineMode = 1;
    session.stream.localSide = -1;
    StepBattleIntro(true, false);
    EXPECT_EQ(watch.setUp, 0) << "a rank match has no watchers";

    // The set-up takes the input display choice from the saved settings (stored inverted).
    session.onlineMode = 2;
    GetSaveDataNetwork().SetSwitch4(false);
    GetBattleIntro().Reset();
    StepBattleIntro(true, false);
    EXPECT_EQ(watch.setUp, 1);
    EXPECT_EQ(watch.inputDisplay, 0) << "the viewer had hidden the inputs";

    // Later rounds leave it alone; a reset makes the next intro set it up again.
    watch.inputDisplay = 1;
    world.roundWins.roundIndex = 1;
    GetBattleIntro().Reset();
    StepBattleIntro(true, false);
    EXPECT_EQ(watch.inputDisplay, 1);
    watch.Reset();
    GetSaveDataNetwork().SetSwitch4(true);
    world.roundWins.roundIndex = 0;
    GetBattleIntro().Reset();
    StepBattleIntro(true, false);
    EXPECT_EQ(watch.setUp, 1);
    EXPECT_EQ(watch.inputDisplay, 1);
    watch.Reset();
    session.stream.ClearNetworkBattle();
    session.onlineMode = 0;
}

TEST_F(BattleIntro, StateImagesAre36And5Bytes)
{
    BATTLE_INTRO r;
    r.state = 3;
    r.counter = 0x0102;
    r.fadeValue = 10000;
    std::array<uint8_t, 36> image{};
    EXPECT_EQ(r.SaveState(image), 36u);
    EXPECT_EQ(image[3], 3);
    EXPECT_EQ(image[10], 1);
    EXPECT_EQ(image[11], 2);
    BATTLE_INTRO copy;
    EXPECT_EQ(copy.LoadState(image), 36u);
    EXPECT_EQ(copy.counter, 0x0102);
    EXPECT_EQ(copy.fadeValue, 10000);
    EXPECT_EQ(copy.LoadState(std::span<const uint8_t>(image.data(), 35)), 0u);

    std::array<uint8_t, 5> prerun{};
    IntroPreRunWord() = 1;
    world.g.BattleFastForward = 1;
    EXPECT_EQ(SaveIntroPreRun(prerun), 5u);
    EXPECT_EQ(prerun, (std::array<uint8_t, 5>{0, 0, 0, 1, 1}));
    prerun[4] = 7;  // only 1 sets the flag
    EXPECT_EQ(LoadIntroPreRun(prerun), 5u);
    EXPECT_EQ(world.g.BattleFastForward, 0);
    IntroPreRunWord() = 0;
}


uint32_t g_input = 0;

// An arcade battle of character "ab" (side 0) against "cd" on the first stage of its route, with
// the fighters' entrances over; the talk takes its input from the test.
class IntroTalk : public BattleIntro {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadCharaTableOfNames(source, {"ab", "cd"}));
        BattleIntro::SetUp();
        world.Player(0).roundEndFlags = world.Player(1).roundEndFlags = 1;
        GetBtlStatus().Reset();
        GetBtlStatus().battleMode = 0;
        GetGameModeWords() = GameModeWords{};
        GetBtlStatus().playKind = 0;
        BATTLE_PC_INFO& info = GetLocalPcInfo();
        info.chara = 0;
        info.stageIndex = 0;
        info.talkDone = 0;
        info.route.loaded = 1;
        info.route.count = 2;
        info.route.entries[0].enemy = 1;
        GetSceneState().sceneId = 1;
        GetSceneState().entryParameter = 0;
        SetCurrentStageIndex(3);
        TalkPending() = 0;
        TalkFollowUpCode() = 0;
        g_input = 0;
        SetTalkHostHooks({&FrontEndTalkRoute, [] { return g_input; }, nullptr, nullptr});
    }
    void TearDown() override
    {
        EndTalk();
        TalkPending() = 0;
        TalkFollowUpCode() = 0;
        SetTalkHostHooks({});
        GetLocalPcInfo().Clear();
        GetSceneState() = SceneState{};
        GetBtlStatus().Reset();
        GetGameModeWords() = GameModeWords{};
        GetBtlCharaTable().Release();
    }

    // What every talk loads (name table, window pattern), as the sample data writes it.
    void WriteTalkResources()
    {
        CSampleDataBuilder data(folder.path().string());
        AddStageTalkSampleData(data);
        ASSERT_TRUE(data.Finish(nullptr));
    }
    // Steps the intro (the talk loads on its own thread) until the talk is in the state, or gone
    // without one; false at the limit.
    // Frames until the talk reaches the state (nullopt: until it has ended). The frames a talk
    // spends loading its pictures on the loader thread are not counted: the thread runs in its own
    // time, and only a hang (two minutes) ends that wait.
    bool StepUntilTalk(std::optional<TalkFlowState> talkState, int limit = 400)
    {
        const auto hang = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        for (int frame = 0; frame < limit;) {
            const CTalkManager* talk = GetTalkManager();
            if (talk == nullptr) return !talkState.has_value();
            if (talk->flow.state == talkState) return true;
            const bool loading = talk->flow.state == TalkFlowState::Begin || talk->flow.state == TalkFlowState::Loading;
            if (!loading) ++frame;
            else if (std::chrono::steady_clock::now() >= hang) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            StepBattleIntro(true, false);
        }
        return false;
    }

    TempDataFolder folder;
    CFakeTableSource source;
};

TEST_F(IntroTalk, TheStageTalkRunsOverTheBattleBeforeTheRoundCall)
{
    WriteTalkResources();
    folder.Write("BattleRes/talk/script/ab/talk_ab_50_01.txt", "Before the fight\\kReady?\\e");
    StepBattleIntro(true, false);
    EXPECT_EQ(GetBattleIntro().state, 7);
    EXPECT_EQ(StageDrawingSwitch(), 0) << "the stage is hidden until the talk shows it";
    StepBattleIntro(true, false);
    ASSERT_NE(GetTalkManager(), nullptr);
    EXPECT_EQ(GetTalkManager()->flow.state, CTalkManager::Begin);
    // State 8 waits for the fade; then the talk loads, runs and waits for its page.
    EXPECT_GT(RunUntil(11, 40), 0);
    ASSERT_TRUE(StepUntilTalk(CTalkManager::KeyWait));
    for (int i = 0; i < 10; ++i) StepBattleIntro(true, false);
    EXPECT_EQ(GetBattleIntro().state, 11);
    EXPECT_EQ(StageDrawingSwitch(), 1);
    EXPECT_EQ(GetBtlAnnounce().round.active, 0) << "no round call while the talk runs";
    g_input = kTalkInputConfirm;
    StepBattleIntro(true, false);
    g_input = 0;
    // The second page, then the end fade.
    ASSERT_TRUE(StepUntilTalk(CTalkManager::Ending));
    EXPECT_EQ(GetBattleIntro().state, 11);
    ASSERT_TRUE(StepUntilTalk(std::nullopt, 60)) << "the talk ends with the intro's hand-over";
    EXPECT_EQ(GetBattleIntro().state, 9);
    EXPECT_EQ(GetCurrentStageIndex(), 3) << "no other stage asked for";
    // The stage change fades in from black, then the round call.
    EXPECT_EQ(RunUntil(2, 40), 32);
    StepBattleIntro(true, false);
    EXPECT_EQ(GetBattleIntro().state, 3);
    EXPECT_EQ(GetBtlAnnounce().round.roundKind, 0);
}

TEST_F(IntroTalk, SkippedTalkAskingForAnotherStageReleasesTheLoadedOne)
{
    WriteTalkResources();
    folder.Write("BattleRes/talk/script/ab/talk_ab_51_01.txt", "\\@LOAD_BATTLE_BG@<5>Page\\kNext\\k");
    EXPECT_GT(RunUntil(11, 60), 0);
    ASSERT_TRUE(StepUntilTalk(CTalkManager::ShowMessage));  // the talk's first page
    EXPECT_EQ(TalkStageRequest(), 5);
    // Skip, the arcade pause menu's first item (its question is taken as yes without a window).
    g_input = kTalkInputStart;
    StepBattleIntro(true, false);
    g_input = 0;
    ASSERT_EQ(GetTalkManager()->flow.state, CTalkManager::PauseMenu);
    for (int i = 0; i < 5; ++i) StepBattleIntro(true, false);
    g_input = kTalkInputConfirm;
    StepBattleIntro(true, false);
    g_input = 0;
    ASSERT_TRUE(StepUntilTalk(std::nullopt, 60)) << "skip goes to the end fade";
    EXPECT_EQ(GetBattleIntro().state, 9);
    StepBattleIntro(true, false);
    EXPECT_EQ(GetCurrentStageIndex(), -1) << "stage 3 released for stage 5, which has no entry here";
    EXPECT_EQ(TalkStageRequest(), 5);
}

TEST_F(IntroTalk, LeavingForTheTitleFromThePauseMenuRunsTheEndFadeFirst)
{
    WriteTalkResources();
    folder.Write("BattleRes/talk/script/ab/talk_ab_51_01.txt", "Page\\kNext\\k");
    EXPECT_GT(RunUntil(11, 60), 0);
    ASSERT_TRUE(StepUntilTalk(CTalkManager::KeyWait));
    const auto press = [&](uint32_t input) {
        g_input = input;
        StepBattleIntro(true, false);
        g_input = 0;
        StepBattleIntro(true, false);
    };
    press(kTalkInputStart);
    ASSERT_EQ(GetTalkManager()->flow.state, CTalkManager::PauseMenu);
    for (int i = 0; i < 5; ++i) StepBattleIntro(true, false);
    // The arcade menu: skip, back-log, hide the window, sound, message, to the title, ...
    for (int i = 0; i < 5; ++i) press(1u << CTalkInput::Down);
    press(kTalkInputConfirm);
    ASSERT_TRUE(StepUntilTalk(CTalkManager::Ending, 20));
    int32_t frames = 0;
    while (GetTalkManager() != nullptr && frames < 100) {
        EXPECT_EQ(GetBattleIntro().state, 11) << "the intro waits for the end fade";
        StepBattleIntro(true, false);
        ++frames;
    }
    EXPECT_GE(frames, 39) << "the 40-frame end fade runs before the talk is left";
    EXPECT_LE(frames, 41);
}

TEST_F(IntroTalk, NoTalkOutsideArcadeOrAfterTheFirstRound)
{
    folder.Write("BattleRes/talk/script/ab/talk_ab_50_01.txt", "x\\k");
    world.roundWins.roundIndex = 1;
    StepBattleIntro(true, false);
    EXPECT_EQ(GetBattleIntro().state, 0) << "the round goes on in state 0";
    EXPECT_EQ(GetTalkManager(), nullptr);

    GetBattleIntro().Reset();
    world.roundWins.roundIndex = 0;
    world.status.playKind = 2;
    StepBattleIntro(true, false);
    EXPECT_EQ(GetBattleIntro().state, 0);
    EXPECT_EQ(StageDrawingSwitch(), 1);
}

TEST_F(IntroTalk, ABattleEnteredFromATalkPlaysItAndHandsOverByItsFollowUp)
{
    WriteTalkResources();
    folder.Write("BattleRes/talk/script/ab/talk_ab_40_01.txt", "After the versus screen\\k");
    ASSERT_EQ(StartTalk40(0), 1);
    TalkPending() = 1;
    TalkFollowUpCode() = 255;
    StepBattleIntro(true, false);
    EXPECT_EQ(GetBattleIntro().state, 7);
    StepBattleIntro(true, false);
    EXPECT_EQ(GetBattleIntro().state, 8);
    StepBattleIntro(true, false);
    EXPECT_EQ(GetBattleIntro().state, 11) << "the fade is run to the end at once";
    ASSERT_TRUE(StepUntilTalk(CTalkManager::KeyWait));  // the talk's first page
    g_input = kTalkInputConfirm;
    StepBattleIntro(true, false);
    g_input = 0;
    ASSERT_TRUE(StepUntilTalk(std::nullopt, 60));
    EXPECT_EQ(GetLocalPcInfo().talkDone, 1);
    EXPECT_EQ(TalkPending(), 0);
    EXPECT_EQ(GetSceneState().sceneId, 15);
    EXPECT_EQ(GetTalkManager(), nullptr);
}

}  // namespace
