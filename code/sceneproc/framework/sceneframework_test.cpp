// The scene switch with recording frame functions, the loader threads, the now-loading animation,
// the screen fade and the online interruption.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "code/btlfunc/motion/btlvectortable.h"
#include "code/btlfunc/world/btlframe.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/scene/frontend/frontend.h"
#include "code/sceneproc/modes/gamemode.h"
#include "code/sceneproc/loading/nowloading.h"
#include "code/sceneproc/interrupt/sceneinterrupt.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/framework/screentables.h"

namespace {

// Names of the recording functions in call order. It is shared by the tests here, so SetUp empties
// it and a test with several phases clears it in between.
std::vector<std::string> g_log;

// A registered frame function has to clear the entry parameter itself; SceneProc does that for a
// battle without one. Returning 1 keeps the program running.
int32_t RecordBattle()
{
    g_log.push_back("battle");
    GetSceneState().entryParameter = 0;
    return 1;
}
int32_t RecordTitle()
{
    g_log.push_back("title");
    GetSceneState().entryParameter = 0;
    return 1;
}
void RecordRelease() { g_log.push_back("release"); }
void RecordSave() { g_log.push_back("save"); }
int32_t RecordWakeupJoin()
{
    g_log.push_back("join wakeup");
    return 1;
}

// Fixture for tests that drive SceneProc. The recorders take the place of the default hooks that
// release the battle and write the save blocks, so a scene change leaves a log entry instead of
// touching either.
class SceneChange : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        // With the table empty, a scene whose test registers nothing just takes its entry and
        // returns 1.
        ClearSceneFrameFunctions();
        ResetSceneProcHooks();
        SceneProcHooks& hooks = GetSceneProcHooks();
        hooks.releaseBattle = &RecordRelease;
        hooks.saveSettings = &RecordSave;
        hooks.joinWakeupLoader = &RecordWakeupJoin;
        GetSceneState() = SceneState{};
        GetSceneRequestWords() = SceneRequestWords{};
        // Otherwise the first SceneProc would compare against the scene an earlier test ended in
        // and could log a battle release that belongs to no step of this test.
        ResetPreviousScene();
    }
    void TearDown() override
    {
        ClearSceneFrameFunctions();
        ResetSceneProcHooks();
        GetSceneState() = SceneState{};
        ResetPreviousScene();
    }
    // Runs frames until the scene id changes or the frame budget is spent, so a scene that never
    // leaves ends in a failed expectation and not in a hang. The sleep gives a loader thread time
    // to finish between polls. The result is that of the last frame, or 1 if none ran.
    static int32_t RunUntilLeft(int32_t scene, int frames)
    {
        int32_t result = 1;
        for (int i = 0; i < frames && GetSceneState().sceneId == scene; ++i) {
            result = SceneProc(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return result;
    }
};

}  // namespace

TEST_F(SceneChange, ForcedQuitJoinsTheWakeupLoaderAndEndsAtOnce)
{
    ChangeScene(kSceneWakeup);
    // The forced quit calls the join hook, switches to the quit scene and runs that scene within
    // the same call, which is why 0 comes back at once.
    EXPECT_EQ(SceneProc(0), 0);
    EXPECT_EQ(g_log, std::vector<std::string>{"join wakeup"});
    EXPECT_EQ(GetSceneState().sceneId, kSceneQuit);
    EXPECT_EQ(GetSceneState().entryParameter, kEntryQuit);
    EXPECT_EQ(SceneProc(1), 0) << "the quit scene is terminal";

    g_log.clear();
    ChangeScene(kSceneTitle);
    EXPECT_EQ(SceneProc(0), 0);
    EXPECT_TRUE(g_log.empty()) << "only the wake-up scene has a loader to wait for";
}

TEST_F(SceneChange, LeavingTheBattleReleasesItOnceUnlessForTheAfterBattleScene)
{
    SetSceneFrameFunction(kSceneBattle, &RecordBattle);
    SetSceneFrameFunction(kSceneTitle, &RecordTitle);
    ChangeScene(kSceneBattle);
    // The first frame adopts the battle as the previous scene; without it the following change
    // would not count as leaving the battle.
    SceneProc(1);
    ChangeScene(kSceneWinDemo);
    SceneProc(1);
    // A second frame in the after-battle scene shows that the release is not merely delayed. That
    // scene has no recorder, so the log still holds one entry.
    SceneProc(1);
    EXPECT_EQ(g_log, std::vector<std::string>{"battle"}) << "the after-battle scene keeps the battle";

    g_log.clear();
    ChangeScene(kSceneBattle);
    // The previous scene is now the after-battle scene, so entering the battle again releases
    // nothing.
    SceneProc(1);
    ChangeScene(kSceneTitle);
    SceneProc(1);
    // By the second title frame the previous scene has been updated to the title, hence a single
    // release in the log.
    SceneProc(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"battle", "release", "title", "title"}))
        << "released once, before the new scene's first frame";
}

// Checks how the result of a frame function is read, which differs by scene: 0 ends the program
// from the title, the battle and scene 28, while the online menu ends it on -1 and carries on
// after 0.
TEST_F(SceneChange, FrameResultsThatEndTheProgramOrMoveOn)
{
    struct Case {
        int32_t scene;
        int32_t frameResult;
        int32_t expected;
        int32_t sceneAfter;
    };
    // Static, because a lambda used as a plain function pointer cannot capture; the lambda reads
    // the value when SceneProc calls it.
    static int32_t s_result = 0;
    const Case cases[] = {
        {kSceneTitle, 0, 0, kSceneTitle},           // the title's exit ends in the same frame
        {kSceneTitle, 1, 1, kSceneTitle},
        {kSceneBattle, 0, 0, kSceneBattle},
        {kSceneOnlineMenu, -1, 0, kSceneOnlineMenu},
        {kSceneOnlineMenu, 0, 1, kSceneOnlineMenu},
        {28, 0, 0, 28},
        {kSceneVersusVariant, 1, 1, kSceneBattle},  // on to the battle only on exactly 1
        {kSceneVersusVariant, 2, 1, kSceneVersusVariant},
        {14, 0, 1, 14},                              // an id with nothing to run
    };
    // For id 14 the function is registered too, yet SceneProc does not call it, so its result of 0
    // has no effect and 1 is expected.
    for (const Case& c : cases) {
        s_result = c.frameResult;
        SetSceneFrameFunction(c.scene, [] { return s_result; });
        GetSceneState().sceneId = c.scene;
        // Set to 0 so that the scene counts as already entered.
        GetSceneState().entryParameter = 0;
        EXPECT_EQ(SceneProc(1), c.expected) << c.scene << " returning " << c.frameResult;
        EXPECT_EQ(GetSceneState().sceneId, c.sceneAfter) << c.scene << " returning " << c.frameResult;
        ClearSceneFrameFunctions();
    }
}

TEST_F(SceneChange, MainMenuReminderSoundAtFrame601ThenEvery602)
{
    ChangeScene(kSceneMainMenu);
    // The entry frame is expected to consume a menu request of 1 together with the entry
    // parameter.
    GetSceneState().menuRequest = 1;
    SceneProc(1);
    EXPECT_EQ(GetSceneState().menuRequest, 0);
    EXPECT_EQ(GetSceneState().entryParameter, 0);
    std::vector<int> plays;
    for (int frame = 1; frame <= 1300; ++frame) {
        // The entry frame left the counter at 1, so frame n raises it to n + 1 and frame 600
        // reaches 601. Frame 601 finds it above 600, plays the sound and sets 0. From 0 it takes
        // 601 frames to reach 601 again, and the next one, 601 + 602 = 1203, plays.
        SceneProc(1);
        // Counting up cannot produce 0 and entry sets 1, so a 0 after a frame marks one that
        // played the sound.
        if (GetMainMenuIdleCounter() == 0) plays.push_back(frame);
    }
    EXPECT_EQ(plays, (std::vector<int>{601, 1203}));
}

// The settings are written when the options frame ends with another scene requested, whichever
// code asked for it. Two quiet frames first show that staying in the scene writes nothing.
TEST_F(SceneChange, OptionsWriteTheSettingsOnAnyLeave)
{
    static bool s_interrupt = false;
    SetSceneFrameFunction(kSceneOptions, [] {
        // Cleared before the possible scene change, which sets it again. Left non-zero, it would
        // count as leaving and the first frame would already save.
        GetSceneState().entryParameter = 0;
        if (s_interrupt) ChangeScene(kSceneTitle);  // an online interruption pulls it away
        return 1;
    });
    s_interrupt = false;
    ChangeScene(kSceneOptions);
    SceneProc(1);
    SceneProc(1);
    EXPECT_TRUE(g_log.empty());
    s_interrupt = true;
    SceneProc(1);
    EXPECT_EQ(g_log, std::vector<std::string>{"save"});
}

// Goes through the three ways out of the reload scene: to boot after a good reload, to the title
// after a good reload, and to boot when the thread could not start.
TEST_F(SceneChange, LanguageReloadEndsInBootOrTitleAlsoWhenItsThreadFailed)
{
    // Atomic because the job increments it on the loader thread while the test reads it here.
    static std::atomic<int> s_reloads{0};
    GetSceneProcHooks().languageReloadJob = [] {
        ++s_reloads;
        return int32_t(1);
    };
    CSceneControl::RequestLanguageReload(1);
    EXPECT_EQ(GetSceneState().entryParameter, kEntryReloadThenBoot);
    // The first frame starts the job and later ones poll for its end. With at least 1 ms slept per
    // frame, the budget gives the thread a second or more.
    RunUntilLeft(kSceneLanguageReload, 1000);
    EXPECT_EQ(GetSceneState().sceneId, kSceneBoot);
    EXPECT_EQ(GetSceneRequestWords().bootRestart, 1);
    EXPECT_EQ(GetLanguageReloadRecord().result, 1);
    EXPECT_EQ(s_reloads.load(), 1);

    // From the options over a paused battle: the way to the menus leaves no pause behind.
    Battle().g.PauseRequest = Battle().g.PauseFlag = 1;
    CSceneControl::RequestLanguageReload(0);
    // A kind other than 1 leaves the boot bit out of the entry parameter, and that sends the
    // finished reload to the title.
    EXPECT_EQ(GetSceneState().entryParameter, 1);
    RunUntilLeft(kSceneLanguageReload, 1000);
    EXPECT_EQ(GetSceneState().sceneId, kSceneTitle);
    EXPECT_EQ(GetSceneState().titleEntryMode, 1);
    EXPECT_EQ(Battle().g.PauseRequest, 0);
    EXPECT_EQ(Battle().g.PauseFlag, 0);

    FailNextLoaderStart();
    CSceneControl::RequestLanguageReload(1);
    // One frame is enough here: a failed start sets the finished state, and the same call then
    // requests the next scene.
    EXPECT_EQ(SceneProc(1), 1);
    EXPECT_EQ(GetSceneState().sceneId, kSceneBoot) << "a thread that did not start still leaves";
    EXPECT_EQ(GetLanguageReloadRecord().result, -1);
    // The two earlier runs make 2; the failed start must not have called the job.
    EXPECT_EQ(s_reloads.load(), 2);
    EXPECT_EQ(CountLiveSceneLoaders(), 0);
}

TEST_F(SceneChange, RequestsWriteTheSceneTheEntryAndTheirWords)
{
    // Non-zero values beforehand, so that the checks tell a field the request clears from one it
    // leaves alone.
    GetSceneState().sceneFlag = 1;
    GetSceneState().menuRequest = 3;
    GetSceneState().entryParameter = 7;
    CSceneControl::RequestBattle();
    EXPECT_EQ(GetSceneState().sceneId, 1);
    EXPECT_EQ(GetSceneState().entryParameter, 7) << "the battle request leaves the entry parameter";
    EXPECT_EQ(GetSceneState().sceneFlag, 0);
    EXPECT_EQ(GetSceneState().menuRequest, 0);

    // The request sets the lowest bit, 4 | 1 = 5, so that even a value of 0 would still mark an
    // entry.
    EXPECT_EQ(CSceneControl::RequestDebugMenu(4), 5);
    EXPECT_EQ(GetSceneState().entryParameter, 5);
    CSceneControl::RequestBootFromCredit();
    EXPECT_EQ(GetSceneState().entryParameter, kEntryBootFromCredit);
    // Kind 2 stands for the kinds other than 1, which lead to the title instead of scene 17.
    CSceneControl::RequestRankingView(2);
    EXPECT_EQ(GetSceneState().sceneId, kSceneTitle);
    EXPECT_EQ(GetSceneState().entryParameter, kEntryRunEnded);
    EXPECT_EQ(GetSceneState().titleEntryMode, 1);
    CSceneControl::RequestOnlineMenu(3);
    // A mode of -1 requests the scene but keeps the stored start mode, so the 3 from the call
    // before survives.
    CSceneControl::RequestOnlineMenu(-1);
    EXPECT_EQ(GetSceneRequestWords().onlineStartMode, 3);
    CSceneControl::RequestQuit();
    EXPECT_EQ(GetSceneState().sceneId, kSceneQuit);
    EXPECT_EQ(GetSceneState().entryParameter, kEntryQuit);
}

TEST_F(SceneChange, EntryParameterRecordAndCpuCountdown)
{
    SetSceneEntryParam(0x01020304);
    std::array<uint8_t, 4> bytes{};
    EXPECT_EQ(SaveSceneEntryParam(bytes), 4u);
    // The record holds the most significant byte first, whatever the byte order of the machine.
    EXPECT_EQ(bytes, (std::array<uint8_t, 4>{1, 2, 3, 4}));
    const std::array<uint8_t, 4> loaded{0xFF, 0xFF, 0xFF, 0xFE};
    EXPECT_EQ(LoadSceneEntryParam(loaded), 4u);
    // The bytes FF FF FF FE form 0xFFFFFFFE, which is -2 as a signed value, so the sign survives
    // the round trip.
    EXPECT_EQ(GetSceneEntryParam(), -2);
    EXPECT_EQ(LoadSceneEntryParam(std::span<const uint8_t>(loaded.data(), 3)), 0u);
    EXPECT_EQ(GetSceneEntryParam(), -2) << "a short record changes nothing";

    // Scene 14 runs nothing of its own, which leaves the countdown step at the end of SceneProc as
    // the thing under test.
    GetSceneState().sceneId = 14;
    GetCpuVsCpuMode() = CpuVsCpuMode{1, 2};
    SceneProc(1);
    SceneProc(1);
    // One frame more than the countdown needs: 2 becomes 1, then 0, and must stay 0 instead of
    // going negative.
    SceneProc(1);
    EXPECT_EQ(GetCpuVsCpuMode().countdown, 0);
    GetCpuVsCpuMode() = CpuVsCpuMode{0, 9};
    // With the mode inactive a single frame drops the 9 straight to 0.
    SceneProc(1);
    EXPECT_EQ(GetCpuVsCpuMode().countdown, 0);
}

// ---- loaders ------------------------------------------------------------------------------------

namespace {
// A loader whose thread stays alive until the test opens the gate, so the test decides which
// loaders are still running at a given check. The members are atomic because both threads use
// them.
class GateLoader : public CSceneResourceThread {
public:
    // The gate must open before the join or Run would loop forever. The join belongs in this
    // destructor because Run uses members of this class, which are gone by the time the base
    // destructor runs.
    ~GateLoader() override
    {
        open = true;
        Join();
    }
    std::atomic<bool> open{false};
    std::atomic<int> runs{0};

protected:
    int Run() override
    {
        while (!open) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++runs;
        SetResult(1);
        return 0;
    }
};
}  // namespace

TEST(SceneLoaders, NeverStartedStartedTwiceNonCurrentJoinAndShutDown)
{
    GateLoader a;
    EXPECT_EQ(a.IsRunning(), 0);
    EXPECT_EQ(a.Join(), 0);
    EXPECT_EQ(GetCurrentSceneLoader(), nullptr);

    // Opened before the first start: the second start waits for the first run, which would not end
    // with the gate shut.
    a.open = true;
    ASSERT_EQ(a.Start(), 1);
    EXPECT_EQ(a.GetThreadIdWord(), CSceneResourceThread::kTag);
    ASSERT_EQ(a.Start(), 1) << "the second start waits for the first run";
    a.JoinAndReset();
    EXPECT_EQ(a.runs.load(), 2);
    // JoinAndReset takes the result back to 0, while a loader that is merely joined, like c below,
    // keeps its 1.
    EXPECT_EQ(a.GetResult(), 0);

    // Two loaders run at once with their gates shut, so that being current and being alive can be
    // told apart.
    GateLoader b, c;
    ASSERT_EQ(b.Start(), 1);
    ASSERT_EQ(c.Start(), 1);
    EXPECT_EQ(GetCurrentSceneLoader(), &c);
    EXPECT_EQ(b.IsRunning(), 1);
    b.open = true;
    b.Join();
    EXPECT_EQ(GetCurrentSceneLoader(), nullptr) << "any join clears the current loader";
    EXPECT_EQ(CountLiveSceneLoaders(), 1) << "c is still alive although no longer current";
    // Needed before the joint wait, which would otherwise block on the thread held at c's gate.
    c.open = true;
    JoinAllSceneLoaders();
    EXPECT_EQ(CountLiveSceneLoaders(), 0);
    EXPECT_EQ(c.runs.load(), 1);
    EXPECT_EQ(c.GetResult(), 1);

    // Makes the next start fail. The result of -1 then tells a failed start from the 0 of a loader
    // that has no result yet.
    FailNextLoaderStart();
    EXPECT_EQ(a.Start(), 0);
    EXPECT_EQ(a.GetResult(), -1);
    EXPECT_EQ(a.IsRunning(), 0);
}

// ---- now-loading and fade -----------------------------------------------------------------------

TEST(NowLoading, ShowsAfterTwentyFramesAndRestartsTheDelay)
{
    CNowLoading loading;
    loading.Start();  // without the animation file only the black screen is there
    ASSERT_EQ(loading.built, 1);
    loading.Restart(999, 1);
    std::vector<int32_t> alphas;
    // Index n holds the alpha after n + 1 updates. From 15 at index 21 to 239 at index 35 it gains
    // 224 over 14 updates, 16 each on average, and one more 16 makes 255.
    for (int n = 0; n <= 37; ++n) {
        loading.Update();
        alphas.push_back(loading.alpha);
    }
    EXPECT_EQ(alphas[20], 0);
    EXPECT_EQ(alphas[21], 15);
    EXPECT_EQ(alphas[35], 239);
    EXPECT_EQ(alphas[36], 255);
    EXPECT_EQ(alphas[37], 255);
    loading.Restart(900, 0);
    EXPECT_EQ(loading.shown, 0);
    // Makes 21 updates, one short of the first visible alpha in the run above, which also shows
    // that the restart began the delay anew.
    for (int n = 0; n <= 20; ++n) loading.Update();
    EXPECT_EQ(loading.alpha, 0) << "a load that ends within 20 frames shows only black";
}

TEST(ScreenFade, ThirtyFramesZeroFramesAndLoadedRecords)
{
    // The fade is a global record, so the test starts from a default one and puts a default one
    // back at the end.
    GetScreenFade() = ScreenFade{};
    StartScreenFade(30);
    // Stops one step short of the duration: after 29 of 30 steps the fade must still run and not
    // be opaque, and step 30 completes it.
    for (int i = 0; i < 29; ++i) StepScreenFade();
    EXPECT_TRUE(IsScreenFading());
    EXPECT_LT(GetScreenFade().colour >> 24, 255u);
    StepScreenFade();
    EXPECT_FALSE(IsScreenFading());
    EXPECT_EQ(GetScreenFade().colour >> 24, 255u);
    // A step after the end must leave the finished colour as it is.
    StepScreenFade();
    EXPECT_EQ(GetScreenFade().colour >> 24, 255u);

    StartScreenFade(0);
    StepScreenFade();
    EXPECT_EQ(GetScreenFade().colour >> 24, 0u) << "no division by the zero duration; stays transparent";
    StartScreenFadeIn(0);
    StepScreenFade();
    EXPECT_EQ(GetScreenFade().colour >> 24, 0u);

    // 22 bytes written by hand: active, colour, red, green, blue, layer, from, to, counter, duration.
    const std::array<uint8_t, 22> record{1, 0x80, 0x10, 0x20, 0x30, 0x10, 0x20, 0x30, 0, 0, 0x03, 0xE8,
                                         255, 0, 0, 0, 0, 5, 0, 0, 0, 0};
    // Numbers lie most significant byte first: 80 10 20 30 is the colour, 00 00 03 E8 the layer
    // 1000, and 255 and 0 the alpha at start and target. The counter is 5 and the duration 0, so
    // the next step has to finish without dividing.
    EXPECT_EQ(LoadScreenFade(record), 22u);
    EXPECT_EQ(GetScreenFade().colour, 0x80102030u);
    EXPECT_EQ(GetScreenFade().layer, 1000);
    EXPECT_EQ(GetScreenFade().frameCounter, 5);
    StepScreenFade();
    EXPECT_FALSE(IsScreenFading()) << "a loaded duration of 0 ends at the target";
    EXPECT_EQ(GetScreenFade().colour, 0x00102030u);
    std::array<uint8_t, 22> saved{};
    EXPECT_EQ(SaveScreenFade(saved), 22u);
    EXPECT_EQ(saved[0], 0);
    // With room for 21 of the 22 bytes the save reports 0.
    EXPECT_EQ(SaveScreenFade(std::span<uint8_t>(saved.data(), 21)), 0u);

    // A running fade is needed first, so that loading the inactive record has something to stop.
    StartScreenFadeIn(10);
    std::array<uint8_t, 22> inactive{};
    LoadScreenFade(inactive);
    StepScreenFade();
    EXPECT_FALSE(IsScreenFading()) << "a record with active 0 stops the running fade";
    GetScreenFade() = ScreenFade{};
}

// ---- online interruption ------------------------------------------------------------------------


TEST(SceneInterrupt, TruthTableAndLeaveTargets)
{
    // Each case changes the default inputs through a plain function pointer, so its lambda
    // captures nothing and a row lists just what differs from the idle state.
    struct Case {
        const char* what;
        void (*set)(SceneInterruptInputs&);
        int32_t scene;
        bool expected;
    };
    const Case cases[] = {
        {"idle", [](SceneInterruptInputs&) {}, 5, false},
        {"match error", [](SceneInterruptInputs& in) { in.matchErrorCode = 3; }, 5, true},
        {"join request", [](SceneInterruptInputs& in) { in.joinRequest = 1; }, 5, true},
        {"join request in an online match is consumed",
         [](SceneInterruptInputs& in) { in.joinRequest = 1; in.onlinePlay = 1; in.localSide = 0; }, 5, false},
        {"notice state 4", [](SceneInterruptInputs& in) { in.networkNoticeState = 4; }, 5, true},
        {"room member lost alone", [](SceneInterruptInputs& in) { in.inRoom = 1; in.roomMemberState = -2; }, 5, true},
        {"peer lost outside a room", [](SceneInterruptInputs& in) { in.peerLost = 1; }, 5, false},
        {"peer lost in a room", [](SceneInterruptInputs& in) { in.inRoom = 1; in.peerLost = 1; }, 5, true},
        {"flag B while connecting", [](SceneInterruptInputs& in) { in.inRoom = 1; in.serviceFlagsB = 2; in.connectFlowState = 1; }, 5, false},
        {"replay return", [](SceneInterruptInputs& in) { in.replayMode = 2; in.replayViewerRequest = 1; in.serviceFlagsA = 2; }, 5, true},
        {"no replay return in the viewer", [](SceneInterruptInputs& in) { in.replayMode = 2; in.replayViewerRequest = 1; in.serviceFlagsA = 2; }, 46, false},
    };
    for (const Case& c : cases) {
        // The inputs, the notice, the scene and the interruptible flag are global and a check may
        // consume them, so each row sets them again.
        GetSceneInterruptInputs() = SceneInterruptInputs{};
        GetInterruptNotice().Clear();
        c.set(GetSceneInterruptInputs());
        GetSceneState().sceneId = c.scene;
        ScreenInterruptibleFlag() = 1;
        EXPECT_EQ(CheckSceneInterrupt(), c.expected) << c.what;
    }

    GetSceneInterruptInputs() = SceneInterruptInputs{};
    GetSceneInterruptInputs().joinRequest = 1;
    ScreenInterruptibleFlag() = 0;
    EXPECT_FALSE(CheckSceneInterrupt());
    EXPECT_EQ(GetSceneInterruptInputs().joinRequest, 1) << "nothing is consumed while not interruptible";

    GetSceneInterruptInputs() = SceneInterruptInputs{};
    // A notice of kind 7 is already waiting; the check is expected to replace it with kind 3 and
    // leave it posted.
    GetInterruptNotice().Post(7);
    GetSceneInterruptInputs().serviceFlagsA = 2;
    ScreenInterruptibleFlag() = 1;
    EXPECT_TRUE(CheckSceneInterrupt());
    EXPECT_EQ(GetInterruptNotice().kind, 3);
    EXPECT_EQ(GetInterruptNotice().posted, 1);
    GetInterruptNotice().Clear();

    struct Leave {
        int32_t scene, replayMode, request, sceneAfter, entryAfter;
    };
    // The viewer, scene 46, is the target in replay mode 2 with request 0 or 1. Request 2 leads to
    // the title with entry 100 and request 3 to the title with entry 1, as do a replay mode of 0
    // and a start from scene 49.
    const Leave leaves[] = {
        {5, 2, 0, 46, 1}, {5, 2, 1, 46, 1}, {5, 2, 2, 3, 100}, {5, 2, 3, 3, 1}, {5, 0, 1, 3, 1}, {49, 2, 1, 3, 1},
    };
    for (const Leave& l : leaves) {
        GetSceneInterruptInputs() = SceneInterruptInputs{};
        GetSceneInterruptInputs().replayMode = l.replayMode;
        GetSceneInterruptInputs().replayViewerRequest = l.request;
        GetSceneState() = SceneState{};
        GetSceneState().sceneId = l.scene;
        EXPECT_EQ(LeaveSceneForInterrupt(), 1);
        EXPECT_EQ(GetSceneState().sceneId, l.sceneAfter) << l.scene << " request " << l.request;
        EXPECT_EQ(GetSceneState().entryParameter, l.entryAfter) << l.scene << " request " << l.request;
        if (l.sceneAfter == 3) EXPECT_EQ(GetSceneState().titleEntryMode, 1);
    }
    GetSceneInterruptInputs() = SceneInterruptInputs{};
    GetSceneState() = SceneState{};
    ScreenInterruptibleFlag() = 0;
}

// ---- game mode start ----------------------------------------------------------------------------

TEST(GameModeStart, ModesScenesAndTheDeveloperList)
{
    struct Case {
        int32_t battleMode, requestedKind;
        bool enter;
        int32_t sceneAfter;
    };
    const Case cases[] = {
        {0, 0, true, 24}, {0, 5, true, 25}, {1, 8, true, 24}, {4, 8, true, 40}, {3, 8, false, 7}, {9, 8, true, 7},
    };
    for (const Case& c : cases) {
        GetSceneState() = SceneState{};
        // Scene 7 is the starting point, so a 7 expected afterwards means that the call requested
        // no scene.
        GetSceneState().sceneId = 7;
        GetSceneState().sceneFlag = 1;
        GetBtlStatus().battleMode = GetBtlStatus().localSide = 0;
        // Passes side 2 on purpose, to show that the stored side is reduced to 1.
        EXPECT_EQ(StartGameMode(2, c.battleMode, -1, c.requestedKind, c.enter, -1), 1);
        EXPECT_EQ(GetSceneState().sceneId, c.sceneAfter) << c.battleMode << "/" << c.requestedKind;
        EXPECT_EQ(GetBtlStatus().localSide, 1) << "any non-zero side is side 1";
        if (c.battleMode <= 6) {
            EXPECT_EQ(GetBtlStatus().battleMode, c.battleMode);
            EXPECT_EQ(GetSceneState().sceneFlag, 0);
            EXPECT_EQ(GetSceneState().entryParameter, c.enter ? 1 : 0);
        } else {
            EXPECT_EQ(GetSceneState().sceneFlag, 1) << "an unknown mode only stores the side";
        }
    }
    // Depends on the order of the rows: the second stores kind 5, and the later ones pass 8, which
    // leaves the stored kind alone.
    EXPECT_EQ(GetBtlStatus().requestedKind, 5);

    struct Entry {
        const char* name;
        int32_t sceneAfter, entryAfter;
    };
    // The last row differs from the first just by its capital letter. It is not taken for that
    // entry and ends in scene 4 with entry 1.
    const Entry entries[] = {{"Option", 21, 1},       {"ReplayViewer", 23, 1}, {"ExitGame", 38, 101},
                             {"ProcTest", 31, 1},     {"NetWork", 49, 1},      {"CsStory", 25, 1},
                             {"VersusCvC_Auto", 24, 1}, {"option", 4, 1}};
    for (const Entry& e : entries) {
        GetSceneState() = SceneState{};
        GetSceneState().sceneId = 4;
        DevModeListChoice(e.name, 0);
        EXPECT_EQ(GetSceneState().sceneId, e.sceneAfter) << e.name;
        EXPECT_EQ(GetSceneState().entryParameter, e.entryAfter) << e.name;
    }
    // A choice above switched this mode on. It is global, so it is switched off again for the
    // tests that follow.
    EXPECT_EQ(GetCpuVsCpuMode().active, 1);
    GetCpuVsCpuMode() = CpuVsCpuMode{};

    GetSceneState() = SceneState{};
    GetSceneState().sceneId = 31;
    // These three results must leave both the scene and the entry parameter untouched, while -7
    // below opens scene 45.
    for (int32_t result : {-9, -10, -11}) DebugMenuResultToScene(result);
    EXPECT_EQ(GetSceneState().sceneId, 31);
    EXPECT_EQ(GetSceneState().entryParameter, 0);
    DebugMenuResultToScene(-7);
    EXPECT_EQ(GetSceneState().sceneId, 45);
    EXPECT_EQ(GetSceneRequestWords().customizeEntry, 1);
    GetSceneState() = SceneState{};
    GetBtlStatus().Reset();
}

TEST(SceneTeardown, JoinsEveryLiveLoaderAndRunsTwiceWithoutHarm)
{
    GateLoader a, b;
    ASSERT_EQ(a.Start(), 1);
    ASSERT_EQ(b.Start(), 1);
    // Both gates open before the teardown, which waits for the two threads and would otherwise not
    // return.
    a.open = true;
    b.open = true;
    // Gives the teardown a table to release, so that the null pointer checked below is its doing.
    SetVectorTable(std::make_unique<BTL_VECTOR_TABLE>());
    ReleaseAllScenes();
    EXPECT_EQ(CountLiveSceneLoaders(), 0) << "the loader that was no longer current is joined too";
    EXPECT_EQ(GetVectorTable(), nullptr) << "the vector table is released with the scenes";
    EXPECT_FALSE(GetBtlCharaTable().IsLoaded());
    EXPECT_EQ(a.runs.load() + b.runs.load(), 2);
    EXPECT_TRUE(IsSceneTeardownBegun());
    // The second run finds everything already released and has to cope with that.
    ReleaseAllScenes();
    EXPECT_EQ(GetNowLoading().built, 0);
}

TEST_F(SceneChange, TheTitleIsAttractPlayOnlyWhileBothCreditSidesAreIdle)
{
    CAppCredit& credit = GetAppCredit();
    credit.ResetSides();
    // Scene 3 is the title; its answer comes from the credit sides and not from sceneFlag.
    GetSceneState().sceneId = 3;
    EXPECT_EQ(IsAttractScene(), 1);
    credit.StartSideNotice(1);
    EXPECT_EQ(IsAttractScene(), 0) << "a side that joined";
    credit.ResetSides();
    credit.SetSideText(0);
    EXPECT_EQ(IsAttractScene(), 0) << "a side's own line";
    credit.ResetSides();
    EXPECT_EQ(IsAttractScene(), 1);
    // The attract loop's scenes follow the attract flag, the credit sides aside.
    credit.SetSideText(0);
    GetSceneState().sceneId = 12;
    GetSceneState().sceneFlag = 1;
    EXPECT_EQ(IsAttractScene(), 1);
    GetSceneState().sceneId = 22;
    // Scene 22 is outside the attract ranges, so the answer is 0 although sceneFlag is still 1.
    EXPECT_EQ(IsAttractScene(), 0);
    credit.ResetSides();
}

// The new challenger is the black waiting screen: its entry shows the credit overlay's
// alternative line, and after two and a half seconds the versus screen follows.
TEST_F(SceneChange, TheNewChallengerWaitsInBlackWithTheAlternativeCreditLine)
{
    // Starts from kind 0, so that the 1 read after the first frame must come from the scene's
    // entry.
    GetAppCredit().SetCreditTextKind(0);
    CSceneControl::RequestChallengerScene();
    EXPECT_EQ(SceneProc(1), 1);
    EXPECT_EQ(GetSceneState().entryParameter, 0);
    EXPECT_EQ(GetAppCredit().GetCreditTextKind(0), 1);
    EXPECT_EQ(GetAppCredit().GetCreditTextKind(1), 1);
    // The 400 frames are an upper bound; the loop ends as soon as another scene is requested.
    RunUntilLeft(kSceneChallenger, 400);
    EXPECT_EQ(GetSceneState().sceneId, kSceneVersusLoad);
    GetAppCredit().SetCreditTextKind(0);
    ScreenInterruptibleFlag() = 0;
}
