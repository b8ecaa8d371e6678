// The end-of-run scenes through the real scene switch: game over, game clear and unlock with
// fixture scripts in a script VM, the continue screen and the replay VS menu; the easing helpers.
#include "code/sceneproc/modes/endscenes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "code/btlfunc/world/btlframe.h"
#include "code/replay/replayfile.h"
#include "code/savedata/systemsavedata.h"
#include "code/sceneproc/modes/continuescene.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"
#include "code/sceneproc/replays/replayvsmenu.h"
#include "code/sceneproc/interrupt/sceneinterrupt.h"
#include "code/sceneproc/framework/screentables.h"
#include "code/squirrelfunc/sqslotread.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

using host::ControllerState;

// A screen script that counts its calls in root slots; it ends itself after ::EndAt updates
// (never while EndAt is 0).
std::string EndScreenScript(const char* table)
{
    // The counters are root slots outside the table, so a test can still read ::Finals after the
    // scene has finalized its script. With ::EndAt at 3, GetSceneEnd gives 0 after updates 1 and 2
    // and 1 after update 3; with ::EndAt at 0 the first half of the condition already fails,
    // whatever ::Updates holds.
    return std::string("Inits <- 0; Updates <- 0; Finals <- 0; EndAt <- 0;\n") + table +
           " <- {\n"
           "  function Initialize() { ::Inits++; }\n"
           "  function Update() { ::Updates++; }\n"
           "  function Render() {}\n"
           "  function GetSceneEnd() { return ::EndAt > 0 && ::Updates >= ::EndAt ? 1 : 0; }\n"
           "  function Finalize() { ::Finals++; }\n"
           "};\n";
}

// The continue screen's script: the host sets the count; the script asks for the countdown's
// start after ::StartAfter updates, reports the count's end at 0, and its scene end once ::EndAfter
// updates followed the end or a continue. CountEndHold keeps GetCountEnd above 0 that long.
constexpr const char* kContinueScript =
    "StartAfter <- 2; EndAfter <- 3; CountEndHold <- 0; SetCounts <- [];\n"
    "SceneContinueFunc <- {\n"
    "  count = 10, updates = 0, ended = 0, done = 0, after = 0,\n"
    "  function Initialize() { local t = ::SceneContinueFunc; t.count = 10; t.updates = 0; t.ended = 0; t.done = 0; t.after = 0; }\n"
    "  function SetCount(n) { ::SceneContinueFunc.count = n; ::SetCounts.append(n); }\n"
    "  function GetCount() { return ::SceneContinueFunc.count; }\n"
    "  function IsCountStart() { return ::SceneContinueFunc.updates >= ::StartAfter ? 1 : 0; }\n"
    "  function Update() {\n"
    "    local t = ::SceneContinueFunc; t.updates++;\n"
    "    if (t.ended || t.done) t.after++;\n"
    "    if (t.updates > ::StartAfter && t.count == 0 && t.done == 0) t.ended = 1;\n"
    "  }\n"
    "  function GetCountEnd() { local t = ::SceneContinueFunc; return t.ended && t.after <= ::CountEndHold ? 1 : 0; }\n"
    "  function SetCountEnd() { ::SceneContinueFunc.ended = 1; }\n"
    "  function SetDoContinue() { ::SceneContinueFunc.done = 1; }\n"
    "  function GetSceneEnd() { return ::SceneContinueFunc.after >= ::EndAfter ? 1 : 0; }\n"
    "  function Render() {}\n"
    "  function Finalize() {}\n"
    "};\n";

// Drives the scenes with scripted pad frames. SetUp puts the state these scenes share into known
// values, RunFrame advances the game by one frame, and the helpers read back script counters,
// sounds and the scene state. Much of that state is global, so TearDown has to undo it or the next
// test would start from it.
class EndScenes : public PadLayerTest {
protected:
    void SetUp() override
    {
        fake->controllers[0] = ControllerState{};
        fake->controllers[1] = ControllerState{};
        PadLayerTest::Start();
        // The scenes run their scripts in the battle script VM, so the fixture's own VM has to be
        // in place before a scene loads one; Root and SetRoot then reach the same root table.
        SetBattleScriptVM(&vm_);
        ClearSceneFrameFunctions();
        ResetSceneProcHooks();
        RegisterEndOfRunScenes();
        ResetPreviousScene();
        GetSceneRequestWords() = SceneRequestWords{};
        GetAppCredit().ResetSides();
        GetSceneInterruptInputs() = SceneInterruptInputs{};
        ResetSystemSaveData();
        CScene_OpenSecChar& unlock = GetOpenSecCharRecord();
        unlock.nonePending = 1;
        std::fill(std::begin(unlock.pending), std::end(unlock.pending), 0);
        // Starting from 0 makes it visible that entering the game over scene writes -1 into all
        // four entries.
        RankingEntryWords().fill(0);
        // The system list with the sounds these screens play; each records the frame it last
        // played in.
        savedSounds_ = std::move(GetSoundEffectManagerState());
        GetSoundEffectManagerState() = SoundEffectManagerState{};
        CSEff_ElementList* list = CSoundEffect_Manager::AddList(CSoundEffect_Manager::kSystemList);
        // Sound 160 is expected on entering the continue screen, 251 to 260 for its counts 9 down
        // to 0.
        for (int32_t n : {160, 251, 252, 253, 254, 255, 256, 257, 258, 259, 260})
            list->Set(n, std::make_unique<CSoundEffect_Element>());
        GetSoundEffectManagerState().soundFrame = 1;
    }
    void TearDown() override
    {
        // Scenes and the continue voice are released while the script VM is still set and the
        // sound lists still exist; the VM is then taken out of the global before the fixture
        // destroys it.
        ReleaseEndScenes();
        ContinueScene_Finalize();
        ReleaseContinueVoice();
        SetBattleScriptVM(nullptr);
        ClearSceneFrameFunctions();
        GetAppCredit().ResetSides();
        GetSceneInterruptInputs() = SceneInterruptInputs{};
        ResetReplayVsMenuHooks();
        CSoundEffect_Manager::RemoveAllLists();
        // Comes after the test's own lists are removed, so that the removal does not reach the
        // saved ones.
        GetSoundEffectManagerState() = std::move(savedSounds_);
        GetSceneState() = SceneState{};
        ResetPreviousScene();
    }

    // One frame of the game: pads, then the scene switch. The pads hold `buttons` this frame only.
    int32_t RunFrame(uint16_t pad0 = 0, uint16_t pad1 = 0)
    {
        // A fresh controller state is written on each call, so a button passed to one call is up
        // again in the next unless it is passed again. That lets a test make separate presses.
        fake->controllers[0] = ControllerState{.buttons = pad0};
        fake->controllers[1] = ControllerState{.buttons = pad1};
        Frame();
        const int32_t result = SceneProc(1);
        // Advances after the scene ran, so a sound requested in this frame carries soundFrame - 1
        // once RunFrame returns; SoundsOfLastFrame relies on that.
        ++GetSoundEffectManagerState().soundFrame;
        return result;
    }
    // Frames until the scene's loader has finished (the game thread sleeps between frames).
    void RunUntilRunning(int32_t scene)
    {
        // At least one frame: the record still shows the state of the scene's last visit.
        int i = 0;
        // Up to 2000 frames with a sleep of at least 1 ms each give the loader two seconds or more
        // before the wait is given up.
        do {
            RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (++i < 2000 && GetEndSceneLoad(scene).state != 2);
        // State 2 is a finished load, with or without a usable script. A failing ASSERT_EQ returns
        // from this helper alone, so the calling test still runs on.
        ASSERT_EQ(GetEndSceneLoad(scene).state, 2) << "scene " << scene << " never finished loading";
    }
    int Root(const char* name) { return SqGetIntSlot(Sqrat::RootTable(vm_.GetVM()), name, -1); }
    void SetRoot(const char* name, int value)
    {
        // The cast makes SetValue store the VM's own integer type, whatever the width of int.
        Sqrat::RootTable(vm_.GetVM()).SetValue(name, SQInteger(value));
    }
    // The system sounds played in the frame just run.
    std::vector<int32_t> SoundsOfLastFrame() const
    {
        std::vector<int32_t> played;
        // RunFrame has already moved soundFrame on, hence the - 1. The result is in list order,
        // not play order, so two sounds of one frame come out by ascending number.
        const int32_t frame = GetSoundEffectManagerState().soundFrame - 1;
        const CSEff_ElementList* list = CSoundEffect_Manager::GetList(CSoundEffect_Manager::kSystemList);
        for (int32_t n = 0; n < int32_t(list->elements.size()); ++n) {
            // SetUp fills single numbers, so slots between them, such as 161 to 250, can be null.
            const CSoundEffect_Element* e = list->Get(n);
            if (e != nullptr && e->realRequestFrame == frame) played.push_back(n);
        }
        return played;
    }
    void ExpectTitleAfterRun()
    {
        // The title can be reached in other ways too, such as an interruption, so the entry
        // parameter and the title mode are checked along with the scene.
        EXPECT_EQ(GetSceneState().sceneId, kSceneTitle);
        EXPECT_EQ(GetSceneState().entryParameter, kEntryRunEnded);
        EXPECT_EQ(GetSceneState().titleEntryMode, 1);
    }

    TempDataFolder folder_;
    CSquirrel vm_{2048};
    SoundEffectManagerState savedSounds_;
};

}  // namespace

TEST(Easing, ValuesByKind)
{
    struct Case {
        int32_t kind;
        float t;
        float expected;
    };
    // The expected values follow from the curves: kind 0 is t, kind 2 is t squared (0.3 gives
    // 0.09) and kind 1 is 1 - (1 - t) squared (1 - 0.49 = 0.51). Kind 3 joins a kind 2 half to a
    // kind 1 half, so 0.25 gives 0.5 * 0.25 = 0.125; kind 4 joins them the other way round, so
    // 0.25 gives 0.5 * 0.75 = 0.375. Kinds 5 and -1 give the same as kind 1.
    const Case cases[] = {
        {0, 0.3f, 0.3f},   {2, 0.3f, 0.09f},  {3, 0.5f, 0.5f},   {3, 0.25f, 0.125f}, {3, 0.75f, 0.875f},
        {4, 0.5f, 0.5f},   {4, 0.25f, 0.375f}, {4, 0.75f, 0.625f}, {1, 0.3f, 0.51f},  {5, 0.3f, 0.51f},
        {-1, 0.3f, 0.51f}, {2, 1.0f, 1.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(EaseValue(c.kind, c.t), c.expected, 1e-6f) << c.kind << " " << c.t;

    EaseRecord record;
    // A start answers whether the record is already done. Ten frames give 0 and the value 0; zero
    // frames give 1 at once, with the length stored as 1 and the value already at its end.
    EXPECT_EQ(EaseRecord::StartKind2(record, 10), 0);
    EXPECT_EQ(record.kind, 2);
    EXPECT_EQ(record.length, 10);
    EXPECT_FLOAT_EQ(record.value, 0.0f) << "kind 1 curve at t = 0";
    EXPECT_EQ(EaseRecord::StartKind3(record, 0), 1) << "no frames: done at once";
    EXPECT_EQ(record.length, 1);
    EXPECT_FLOAT_EQ(record.value, 1.0f) << "kind 2 curve at t = 1";
    // A freshly initialised record counts as done, so it does not look like a running ease.
    EXPECT_EQ(EaseRecord::Init(record).kind, 0);
    EXPECT_EQ(record.done, 1);
}

TEST_F(EndScenes, GameOverLoadsRunsItsScriptAndEndsAtTheTitle)
{
    folder_.Write("grpdat/Continue/gameover.txt", EndScreenScript("SceneGameOverFunc"));
    CSceneControl::RequestGameOver(0);
    // One frame enters the scene and begins its loading, which is enough to see what the entry
    // itself writes.
    RunFrame();
    EXPECT_EQ(RankingEntryWords(), (std::array<int32_t, 4>{-1, -1, -1, -1}));
    EXPECT_EQ(ScreenInterruptibleFlag(), 0) << "not interruptible while loading";
    RunUntilRunning(kSceneGameOver);
    EXPECT_EQ(Root("Inits"), 1);
    // Has to wait until the script is loaded, because the script's first line creates ::EndAt as 0
    // and would overwrite an earlier value.
    SetRoot("EndAt", 3);
    for (int i = 0; i < 10 && GetSceneState().sceneId == kSceneGameOver; ++i) RunFrame();
    // No update ran while loading, so the third frame brings the count to 3 and the script reports
    // its end; the exact 3 shows that no update follows that report.
    EXPECT_EQ(Root("Updates"), 3);
    EXPECT_EQ(Root("Finals"), 1);
    EXPECT_EQ(GameOverScript().IsLoaded(), 0);
    ExpectTitleAfterRun();
}

TEST_F(EndScenes, ConfirmEndsTheScreensButNotWhileACreditSideIsActive)
{
    folder_.Write("grpdat/Continue/gameover.txt", EndScreenScript("SceneGameOverFunc"));
    CSceneControl::RequestGameOver(0);
    RunUntilRunning(kSceneGameOver);
    // Both ways out are offered here: ::EndAt 1 makes the script report its end from the first
    // update on, and the A button is pressed on every odd frame and released on the even ones, ten
    // presses in all.
    GetAppCredit().Side(1).state = 2;
    SetRoot("EndAt", 1);
    for (int i = 0; i < 20; ++i) RunFrame(i % 2 ? host::kPadA : 0);
    EXPECT_EQ(GetSceneState().sceneId, kSceneGameOver) << "a credit side keeps the screen";
    GetAppCredit().Side(1).state = 0;
    // Takes the script's own end away again, so that just a press can end the screen. The quiet
    // frame that follows shows that the earlier presses were not remembered.
    SetRoot("EndAt", 0);
    RunFrame();
    EXPECT_EQ(GetSceneState().sceneId, kSceneGameOver);
    RunFrame(host::kPadA);
    ExpectTitleAfterRun();
}

TEST_F(EndScenes, MissingScriptOrLoaderThatCannotStartStillReachesAPressAndTheTitle)
{
    // The order of the passes matters: the second one writes the script file, which then stays in
    // the folder, so the pass without a script has to come first.
    for (const bool failStart : {false, true}) {
        SCOPED_TRACE(failStart ? "loader cannot start" : "script missing");
        if (failStart) {
            folder_.Write("grpdat/Continue/gameover.txt", EndScreenScript("SceneGameOverFunc"));
            FailNextLoaderStart();
        }
        CSceneControl::RequestGameOver(0);
        RunUntilRunning(kSceneGameOver);
        EXPECT_EQ(GameOverScript().IsLoaded(), 0);
        // Idle frames after the load: with no script there is nobody to report a scene end, so the
        // screen must stay until the Start press below.
        for (int i = 0; i < 5; ++i) RunFrame();
        EXPECT_EQ(GetSceneState().sceneId, kSceneGameOver) << "nothing ends it by itself";
        RunFrame(host::kPadStart);
        ExpectTitleAfterRun();
    }
}

TEST_F(EndScenes, GameClearVoiceOnTheTwentyFirstFrameThenOneUnlockScreenPerNewCharacter)
{
    folder_.Write("grpdat/Continue/gameclear.txt", EndScreenScript("SceneGameClearFunc"));
    // Marks two new characters, 0 and 2, with a gap between them, so the unlock chain has to skip
    // 1 and show two screens.
    GetSystemSaveData().SetHiddenNew(0);
    GetSystemSaveData().SetHiddenNew(2);
    CSceneControl::RequestGameClear(0, 0);
    RunUntilRunning(kSceneGameClear);
    int voiceFrame = 0;
    for (int frame = 1; frame <= 30; ++frame) {
        RunFrame();
        // Keeps the first frame on which the voice is reported as played; the counting starts
        // after loading, so the loading time does not shift the 21.
        if (GameClearVoicePlayed() != 0 && voiceFrame == 0) voiceFrame = frame;
    }
    EXPECT_EQ(voiceFrame, 21);
    EXPECT_EQ(Root("Updates"), 30);
    // Thirty updates have run, so the next frame brings the count to 31 and ends the scene.
    SetRoot("EndAt", 31);
    RunFrame();
    EXPECT_EQ(Root("Finals"), 1);
    EXPECT_EQ(GetSceneState().sceneId, kSceneSecretCharUnlock);
    EXPECT_EQ(GetOpenSecCharRecord().nonePending, 0);
    // What must still be pending after each pass: showing character 0 leaves the entry of
    // character 2 set, and showing character 2 leaves none.
    const uint8_t expected[2][4] = {{0, 0, 1, 0}, {0, 0, 0, 0}};
    for (int pass = 0; pass < 2; ++pass) {
        // The entry parameter is 1 when the scene is requested and 0 once it has run, so the
        // second pass proves that the scene was entered afresh and did not just go on.
        EXPECT_EQ(GetSceneState().entryParameter, 1) << pass;
        EXPECT_EQ(GetOpenSecCharRecord().showing, -1) << pass;
        RunUntilRunning(kSceneSecretCharUnlock);
        EXPECT_EQ(GetOpenSecCharRecord().showing, pass == 0 ? 0 : 2);
        // No table entry hides behind these ids here: no character, no message lines.
        EXPECT_EQ(GetOpenSecCharRecord().character, -1);
        EXPECT_TRUE(GetOpenSecCharRecord().text.lines.empty());
        // The message stays, shown whole, until a decide press.
        for (int frame = 0; frame < 5; ++frame) RunFrame();
        EXPECT_EQ(GetSceneState().sceneId, kSceneSecretCharUnlock) << pass;
        EXPECT_EQ(GetSceneState().entryParameter, 0) << pass;
        EXPECT_EQ(GetOpenSecCharRecord().showAll, 1) << pass;
        // The decide press takes the shown character off the pending list. With character 2 still
        // waiting, the same scene is requested again; with nothing left, the title follows.
        RunFrame(host::kPadA);
        EXPECT_TRUE(std::equal(std::begin(expected[pass]), std::end(expected[pass]), GetOpenSecCharRecord().pending))
            << pass;
        // Put back by hand, so that the next pass starts from the value its first checks expect.
        GetOpenSecCharRecord().showing = -1;
    }
    ExpectTitleAfterRun();
}

TEST_F(EndScenes, AnInterruptionLeavesWithoutTheUnlockChain)
{
    folder_.Write("grpdat/Continue/gameclear.txt", EndScreenScript("SceneGameClearFunc"));
    GetSystemSaveData().SetHiddenNew(1);
    CSceneControl::RequestGameClear(0, 0);
    RunUntilRunning(kSceneGameClear);
    // The error code is set while the game clear screen is running and has a new character
    // waiting. The next frame must still finalize the script once, but go to the title at once.
    GetSceneInterruptInputs().matchErrorCode = 5;
    RunFrame();
    EXPECT_EQ(Root("Finals"), 1);
    EXPECT_EQ(GetSceneState().sceneId, kSceneTitle);
    EXPECT_EQ(GetSceneState().entryParameter, 1) << "the interruption's own title entry";
    // Still the value from SetUp: the pending list was not built, although character 1 is marked
    // as new.
    EXPECT_EQ(GetOpenSecCharRecord().nonePending, 1);
}

TEST_F(EndScenes, ContinueCountdownSoundsTimeOutVoiceAndGameOver)
{
    folder_.Write("grpdat/Continue/continue.txt", kContinueScript);
    ChangeScene(kSceneContinue);
    RunFrame();
    EXPECT_EQ(GetContinueScene().loaded, 1);
    // Entering the screen plays its opening sound in the same frame that loads the script.
    EXPECT_EQ(SoundsOfLastFrame(), std::vector<int32_t>{160});
    CREDIT_SIDE_RECORD& side = GetAppCredit().Side(0);
    EXPECT_EQ(side.state, 2);
    // Until the script starts the count, the side's timer is held at 600 frames: count 10.
    side.timer = 123;
    RunFrame();
    EXPECT_EQ(side.timer, 600);
    EXPECT_EQ(side.limit, 600);
    EXPECT_EQ(GetContinueScene().script.CallTableFunctionInt("SceneContinueFunc", "GetCount"), 10);
    // Counting: each count from 9 down to 0 plays its sound once.
    std::vector<int32_t> sounds;
    // The count runs for 600 frames from 10 to 0, so 700 leaves some margin without letting a
    // stuck countdown run forever.
    for (int frame = 0; frame < 700 && GetContinueScene().doneState == 0; ++frame) {
        // RunFrame covers the pads and the scene switch but not the credit timers, so the test
        // advances them itself; the countdown is read from the side's timer.
        CAppCredit::Update();
        RunFrame();
        for (int32_t n : SoundsOfLastFrame()) sounds.push_back(n);
    }
    // The sound number is 260 minus the count: 9 plays 251 and 0 plays 260. The starting count of
    // 10 plays none, and a repeated number would mean a count that sounded twice.
    EXPECT_EQ(sounds, (std::vector<int32_t>{251, 252, 253, 254, 255, 256, 257, 258, 259, 260}));
    EXPECT_EQ(ContinueScene_GetDoneState(), CScene_Continue::kTimedOut);
    // The screen ends once the script says so; scene 13 goes on to the game over.
    for (int frame = 0; frame < 10 && GetSceneState().sceneId == kSceneContinue; ++frame) RunFrame();
    EXPECT_EQ(GetSceneState().sceneId, kSceneGameOver);
    EXPECT_EQ(GetContinueScene().loaded, 0);
}

TEST_F(EndScenes, ContinueHoldsTheEndWhileTheCountEndStaysAndContinueIsTakenOnce)
{
    folder_.Write("grpdat/Continue/continue.txt", kContinueScript);
    ContinueScene_SetCharacter(-1);
    ASSERT_EQ(ContinueScene_Setup(), 1);
    ContinueScene_Initialize(1);
    // Set after Setup, because loading the script puts ::CountEndHold back to 0.
    SetRoot("CountEndHold", 5);
    ContinueScene_SetCountEnd();
    // Starts at 1 so that it counts the calls of ContinueScene_Update, including the one that ends
    // the loop.
    int frames = 1;
    while (ContinueScene_Update(1) == 0 && frames < 50) ++frames;
    EXPECT_EQ(ContinueScene_GetDoneState(), CScene_Continue::kTimedOut);
    // The script's own end is reported from the third update on, but GetCountEnd stays at 1 while
    // the after counter is at most 5. The sixth update brings it to 6, and then the screen may
    // end.
    EXPECT_EQ(frames, 6) << "held while GetCountEnd stayed above 0";
    ContinueScene_Finalize();

    ASSERT_EQ(ContinueScene_Setup(), 1);
    ContinueScene_Initialize(1);
    EXPECT_EQ(ContinueScene_SetDoContinue(), 1);
    // A second request for the same countdown is turned down, so one continue cannot be taken
    // twice.
    EXPECT_EQ(ContinueScene_SetDoContinue(), 0);
    ContinueScene_Update(1);
    // The mark is checked after an update and on side 1, the side given to
    // ContinueScene_Initialize; the scene itself uses side 0 in the tests above and below.
    EXPECT_EQ(GetAppCredit().Side(1).words[1], 1) << "the side is marked continued";
    EXPECT_EQ(ContinueScene_Finalize(), 1);
    // The first call released the screen and answered 1; with nothing loaded a further call
    // answers 0 and does nothing harmful to repeat.
    EXPECT_EQ(ContinueScene_Finalize(), 0);
    EXPECT_EQ(ContinueScene_SetDoContinue(), 0) << "not loaded";
}

// After a continue the host reads the decision window's count; a script whose count cannot be
// read yet (no window made) is asked to make the window, once per failed read, and the host waits.
TEST_F(EndScenes, ContinueDecisionCountMakesTheWindowWhenTheCountCannotBeRead)
{
    EXPECT_EQ(ContinueScene_DecisionCount(), 32) << "no script: the window counts as done";
    folder_.Write("grpdat/Continue/continue.txt",
                  "SceneContinueFunc <- {\n"
                  "  wind = null, inits = 0,\n"
                  "  function Initialize() {}\n"
                  "  function InitDecisionWind() { local t = ::SceneContinueFunc; t.inits++; t.wind = { count = 7 }; return 0; }\n"
                  "  function GetConDecisionCnt() { return ::SceneContinueFunc.wind.count; }\n"
                  "  function Inits() { return ::SceneContinueFunc.inits; }\n"
                  "  function Finalize() {}\n"
                  "};\n");
    ContinueScene_SetCharacter(-1);
    ASSERT_EQ(ContinueScene_Setup(), 1);
    CSqScriptHandle& script = GetContinueScene().script;
    // The table starts with a null window, so reading its count raises a script error and the call
    // fails. The host then calls InitDecisionWind, which makes a window with count 7, and answers
    // 0 for this frame; the next read succeeds.
    EXPECT_EQ(ContinueScene_DecisionCount(), 0) << "the read failed: the host waits";
    EXPECT_EQ(script.CallTableFunctionInt("SceneContinueFunc", "Inits"), 1);
    EXPECT_EQ(ContinueScene_DecisionCount(), 7);
    EXPECT_EQ(script.CallTableFunctionInt("SceneContinueFunc", "Inits"), 1) << "made once";
}

TEST_F(EndScenes, ContinueWithoutItsScriptGoesOnToTheGameOver)
{
    // No continue.txt is written here, so one frame both enters the scene and leaves it for the
    // game over.
    ChangeScene(kSceneContinue);
    RunFrame();
    EXPECT_EQ(GetSceneState().sceneId, kSceneGameOver);
    EXPECT_EQ(GetAppCredit().Side(0).state, 2) << "the side's notice still started";
}

namespace {
// The menu's hooks are lambdas without captures, so the log they write and the answer they give
// live outside the test.
std::vector<std::string> g_replayCalls;
bool g_replayLoads = false;
}  // namespace

TEST_F(EndScenes, ReplayVsMenuFadesPicksAndLoadsOrReturnsToTheTitle)
{
    const std::vector<uint8_t> replay = CReplayFile().SerializeToBytes();
    // b_match is written first, yet a plain confirm loads a_match, so the list does not follow the
    // order of writing.
    folder_.WriteBytes("Replay/b_match.rep", replay);
    folder_.WriteBytes("Replay/a_match.rep", replay);
    GetReplayVsMenuHooks() = ReplayVsMenuHooks{
        [](const std::string& name) {
            g_replayCalls.push_back("load " + name);
            return g_replayLoads;
        },
        [] { g_replayCalls.push_back("setup"); },
        [] {
            g_replayCalls.push_back("start");
            // Requests the battle scene itself, so the first case can check that the menu leaves
            // the scene chosen by the start hook alone.
            CSceneControl::RequestBattleScene();
        }};
    struct Case {
        uint16_t pad0, pad1;
        bool loads;
        std::vector<std::string> calls;
        int32_t scene, entry;
    };
    // The three ways out: a load that works runs setup and then start; a cancel calls no hook,
    // even with a confirm on the other pad in the same frame; a failed load skips setup and start
    // and returns to the title.
    const Case cases[] = {
        {host::kPadA, 0, true, {"load ./Replay/a_match.rep", "setup", "start"}, kSceneBattle, 1},
        {host::kPadA, host::kPadB, true, {}, kSceneTitle, 1},  // cancel wins over confirm
        {host::kPadA, 0, false, {"load ./Replay/a_match.rep"}, kSceneTitle, 1},
    };
    for (const Case& c : cases) {
        // The number of expected calls, 3, 0 or 1, is different in each case and so names the
        // failing one.
        SCOPED_TRACE(c.calls.size());
        g_replayCalls.clear();
        g_replayLoads = c.loads;
        CSceneControl::RequestReplayVsMenu();
        int fadeIn = 0;
        RunFrame();
        while (GetReplayVsMenu().fadeState == CSceneReplayVSMenu::kFadingIn && fadeIn < 40) {
            RunFrame();
            ++fadeIn;
        }
        EXPECT_EQ(fadeIn, 16);
        // The layer settles on its own time, not by frames, so the test waits up to about 400 ms
        // before it presses anything.
        for (int i = 0; i < 400 && !GetReplayVsMenu().layer->Settled(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        RunFrame();
        RunFrame(c.pad0, c.pad1);
        EXPECT_EQ(GetReplayVsMenu().fadeState, CSceneReplayVSMenu::kFadingOut);
        // The press frame already belongs to the fade, so counting starts at 1 and fifteen more
        // frames make 16.
        int fadeOut = 1;
        while (GetSceneState().sceneId == kSceneReplayVsMenu && fadeOut < 40) {
            RunFrame();
            ++fadeOut;
        }
        EXPECT_EQ(fadeOut, 16);
        EXPECT_EQ(g_replayCalls, c.calls);
        EXPECT_EQ(GetSceneState().sceneId, c.scene);
        EXPECT_EQ(GetSceneState().entryParameter, c.entry);
        // The menu's layer must be gone once the scene is left, whichever way it ended.
        EXPECT_EQ(GetReplayVsMenu().layer, nullptr);
    }
}
