// The program from its first frame in a test: the front end's sample data written to a temporary
// folder, scripted pads, the offline sound device and the real scene switch. The scenario tests
// derive from it; each adds its own screens' sample data and leaves.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "code/btlfunc/replay/btlreplayseek.h"
#include "code/playerresult/pointwallet.h"
#include "code/main/appconfig.h"
#include "code/main/framepace.h"
#include "code/main/gameframe.h"
#include "code/main/gamethread.h"
#include "code/main/mainwindow.h"
#include "code/main/winmain.h"
#include "host/events.h"
#include "host/window_glcontext.h"
#include "code/main/apprunstate.h"
#include "code/main/gamedata.h"
#include "code/savedata/saveloadflow.h"
#include "code/savedata/savedata.h"
#include "code/savedata/systemsavedata.h"
#include "code/savedata/systemsaveimage.h"
#include "code/scene/frontend/bootscene.h"
#include "code/scene/frontend/frontendscenes.h"
#include "code/scene/mainmenu/mainmenu.h"
#include "code/scene/replayviewer/replayviewer.h"
#include "code/savedata/replaysavedata.h"
#include "code/scene/optioncs/optioncs.h"
#include "code/sceneproc/system/startupwords.h"
#include "code/scene/title/titlescene.h"
#include "code/scene_sub/savemessagedlg.h"
#include "code/panimanager/pani_frame.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"
#include "code/sqfunccpp/battlescript.h"
#include "code/sysgrpfont/languagetables.h"
#include "code/talk/talkconfig.h"
#include "librariesandsdks/dxtools/sound/directsoundapp.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"
#include "tools/sample_battledata.h"
#include "tools/sample_battlescript.h"
#include "tools/sample_boot.h"
#include "tools/sample_character.h"
#include "tools/sample_frontend.h"
#include "tools/sample_options.h"
#include "tools/sample_pat.h"
#include "tools/sample_savedata.h"
#include "tools/sample_screenparts.h"
#include "tools/sample_sound.h"
#include "tools/sample_text.h"
#include "tools/sampledata.h"

// The one limit of a scenario: its waits for the game's threads last until the state they wait
// for comes and give up only this long after they began, which ends a hang and nothing else. Each
// wait has the whole limit: a busy machine that runs the test's own frames slowly does not use
// up the time a later wait has.
inline constexpr std::chrono::seconds kScenarioLimit{600};

// The graphics device's test setting for the scenarios: every target drawn at 1/8 of its size in
// each direction. The frames still draw, compose and present everything through the software
// driver, whose cost is its pixels, and read back at the sizes the program asked for. A run
// that sets ZV_RENDER_DIVISOR itself (1 for full size) keeps its own value.
inline constexpr const char* kScenarioRenderDivisor = "8";

class BootScenarioTest : public PadLayerTest {
protected:
    // The scenario's own sample data, beside the front end's.
    virtual void AddScenarioSampleData(CSampleDataBuilder&) {}

    void SetUp() override
    {
        ClearToolMode();
        // The wake-up goes to the boot screens only when the configured language is the
        // storefront's; a language chosen in an earlier scenario's options must not carry over.
        configuredLanguage_ = GetAppConfig().GetLanguage();
        GetAppConfig().SetLanguage(LanguageIndexFromStorefront());
        {
            CSampleDataBuilder data(folder_.path().string());
            AddCoreSampleData(data);
            AddPatSampleData(data);
            AddTextSampleData(data);
            AddSaveDataSampleData(data);
            AddScreenPartSampleData(data);
            AddCharacterSampleData(data);
            AddBattleDataSampleData(data);
            AddSoundSampleData(data);
            AddBattleScriptSampleData(data);
            AddBootSampleData(data);
            AddFrontEndSampleData(data);
            AddOptionSampleData(data);
            AddScenarioSampleData(data);
            std::string problem;
            ASSERT_TRUE(data.Finish(&problem)) << problem;
        }
        folder_.Write("grpdat/Network/csv/netowrk_boot_read.csv", "Ready\r\n");
        for (auto& c : fake->controllers) c = host::ControllerState{};
        // The sound card is an offline device the test mixes a frame's worth of each frame.
        device_.InitOffline();
        SetSoundDeviceForTesting(&device_);
        ClearSceneFrameFunctions();
        GetBootScene() = BootScene{};
        // Requests an earlier scenario left for a scene it did not reach again.
        GetSceneRequestWords() = SceneRequestWords{};
        // The replay seek control is the program's one and starts afresh only when a battle creates
        // its first round: until then it holds the frame count and marks of a replay an earlier
        // scenario played, which a wait for this run's replay would read as its own.
        GetReplaySeekControl().Reset();
        GetReplayTakeover() = REPLAY_TAKEOVER{};
        // A title another scenario left waiting must not count as loaded.
        ResetTitleScene();
        // The menu object is the program's: a state "choosing" left by a scenario that went on from
        // the menu would pass the wait for this run's menu before it has loaded.
        CMainMenuCS::Instance().cursor = 0;
        CMainMenuCS::Instance().state = 0;
        ResetSystemSaveData();
        // Progress an earlier scenario marked unsaved would make this one save at its first menu,
        // and points it earned would open the points notice there: a fresh run has neither.
        SetSystemDataChanged(0);
        PendingPoints() = 0;
        GetSaveDataSet().ReleaseAll();
        GetSaveDataSet().AttachAll();
        ASSERT_NO_FATAL_FAILURE(StartTheProgram());
    }
    // The program's start-up, as WinMain runs it once the storefront is up: the run state, the
    // window (offscreen in tests), the devices and the application, which requests the wake-up.
    // The frames then run back to back as the test steps them.
    void StartTheProgram()
    {
        started_ = true;
        setenv("ZV_RENDER_DIVISOR", kScenarioRenderDivisor, 0);
        program_.CreateRunState(0);
        ASSERT_TRUE(program_.InitInstance());
        ASSERT_EQ(program_.StartUpInit(), 1);
        ASSERT_EQ(program_.InitApplication(), 1);
        // The desktop gives the new window the keyboard focus; the offscreen display has no
        // desktop to give it.
        MainWndProc(GetMainWindowHandle(), host::WM_SETFOCUS, 0, 0);
        SetUnpacedFrames(true);
    }
    // The program's shut-down, as WinMain runs it after the last frame.
    void EndTheProgram()
    {
        if (!started_) return;
        started_ = false;
        host::AcquireGlContext();
        program_.ShutdownApplication();
        program_.ShutdownGraphics();
        program_.ReleaseInputDevices();
        program_.DestroyMainWindow();
        program_.DeleteRunState();
        SetUnpacedFrames(false);
    }
    void TearDown() override
    {
        // A save the run started (the main menu saves changed data by itself) ends before the data
        // folder goes: left half done, its flow and writer thread would carry into the next
        // scenario's start-up load.
        const auto until = LoadedWaitUntil();
        while (IsSaveLoadBusy() && std::chrono::steady_clock::now() < until) {
            UpdateSaveLoadDialog();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        OptionCS_Finalize();
        StopBgm();
        CloseBgm();
        EndTheProgram();
        SetSoundDeviceForTesting(nullptr);
        GetSaveDataSet().ReleaseAll();
        ReleaseGameData();
        ReleaseBattleScript();
        UnloadTalkMessageConfigs();
        ClearReplaceWordLists();
        ClearSceneFrameFunctions();
        ResetDrawList(nullptr);
        GetSceneState() = SceneState{};
        GetAppConfig().SetLanguage(configuredLanguage_);
    }

    // One frame of the program: the pads' buttons (pads 0 to 3; those from connectedPads_ on are
    // unplugged), the keyboard snapshot the main thread takes when the game thread asks, and the
    // game thread's frame. Records the "normal_se" elements asked to play and how long the frame
    // took.
    void Step(std::vector<uint16_t> pads = {})
    {
        for (int pad = 0; pad < 4; ++pad) {
            if (pad >= connectedPads_) {
                fake->controllers[pad].reset();
                continue;
            }
            fake->controllers[pad] = host::ControllerState{.buttons = pad < int(pads.size()) ? pads[size_t(pad)] : uint16_t(0)};
        }
        TakeKeyboardSnapshot();
        // A frame's worth of sound, so voices play out as they would on a sound card.
        std::vector<int16_t> block(735 * 2);
        device_.GetMixer()->Render(block);
        GetSoundEffectManagerState().soundFrame = ++stamp_;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(RunLockedGameFrame(&GameFrame), 1) << "the program ended in scene " << GetSceneState().sceneId;
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (timing_ && ms > longestFrameMs_) {
            longestFrameMs_ = ms;
            longestFrameScene_ = GetSceneState().sceneId;
        }
        FrameDrawn();
        played_.clear();
        for (int n : {143, 150, 151, 156, 168, 280}) {
            const CSoundEffect_Element* e = CSoundEffect_Manager::GetElement(CSoundEffect_Manager::kSystemList, n);
            if (e != nullptr && e->requestFrame == stamp_) {
                played_.insert(n);
                heard_.insert(n);
            }
        }
        const int32_t scene = GetSceneState().sceneId;
        if (scenes_.empty() || scenes_.back() != scene) scenes_.push_back(scene);
        ++frames_;
    }
    // Called after each frame, before the next frame empties its draw list.
    virtual void FrameDrawn() {}
    // A press of one pad's button and its release.
    void Press(uint16_t button, int pad = 0)
    {
        std::vector<uint16_t> pads(4, 0);
        pads[size_t(pad)] = button;
        Step(pads);
        Step();
    }
    // Frames (waiting a little for loader threads) until the condition holds; false at the limit.
    template <typename Fn>
    bool RunUntil(Fn done, int limit = 20000)
    {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Step();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return done();
    }
    // How long a wait for another thread lasts at most: the test's one limit, which ends a hang
    // and nothing else.
    [[nodiscard]] virtual std::chrono::seconds WaitLimit() const { return kScenarioLimit; }
    // The moment a wait for another thread that begins now gives up.
    [[nodiscard]] std::chrono::steady_clock::time_point LoadedWaitUntil() const
    {
        return std::chrono::steady_clock::now() + WaitLimit();
    }
    // Frames until the condition holds, for a condition another thread decides (a loader, the
    // storefront's worker, another copy): the thread runs in its own time, so the wait lasts until
    // the state comes, however many frames a busy machine runs meanwhile, and gives up only at the
    // test's one limit.
    template <typename Fn>
    bool RunUntilLoaded(Fn done)
    {
        const auto until = LoadedWaitUntil();
        while (!done()) {
            if (std::chrono::steady_clock::now() >= until) return done();
            Step();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return true;
    }
    // Wake-up to the boot screens; the save data's question on the first start is answered yes,
    // and so is the replay collection's that follows it (then its notice is closed).
    // The wake-up's loader runs in its own time: the wait lasts up to the test's one limit.
    void WakeUp()
    {
        bool held = false;
        std::vector<uint16_t> answers = {host::kPadUp, host::kPadA};
        const auto until = LoadedWaitUntil();
        while (GetSceneState().sceneId == 2 && std::chrono::steady_clock::now() < until) {
            const CSceneMessageDlg& window = GetSaveLoadWindow();
            const bool asks = IsSaveLoadBusy() && window.state == 2 && window.playerMask != 0 && window.choices.Count() > 0;
            if (AnswerReplayCheck()) continue;
            uint16_t button = 0;
            if (asks && !cursorChecked_) {
                // The question's cursor is drawn: the cursor data holds the frames its style names.
                CPaniData cursors;
                EXPECT_TRUE(cursors.Load("grpdat/System/cursor_ef00.pat"));
                for (int frame = 0; frame < 4; ++frame)
                    EXPECT_GE(cursors.FindPattern(("cursor384_ac_10" + std::to_string(frame)).c_str()), 0) << frame;
                cursorChecked_ = true;
            }
            if (!held && asks && !answers.empty()) {
                button = answers.front();
                answers.erase(answers.begin());
            }
            held = button != 0;
            Step({button});
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    // One answer to the start-up check of the replay collection while it asks: yes to a question
    // (up to "yes", then A), A to a notice. False when it asks nothing.
    bool AnswerReplayCheck()
    {
        CSaveDataReplay& collection = GetSaveDataReplay();
        if (collection.State() != 1) return false;
        const CSceneMessageDlg& window = SceneDialogOf(collection.Window());
        if (window.state != 2 || window.playerMask == 0 || window.choices.Count() == 0) return false;
        if (window.choices.Count() > 1) Press(host::kPadUp);
        Press(host::kPadA);
        return true;
    }
    // Wake-up, boot and title the way a player goes, until the title has taken the accept button
    // (it takes it as well as Start).
    void PassTheTitleFromBoot()
    {
        WakeUp();
        ASSERT_EQ(GetSceneState().sceneId, kBootSceneId);
        ASSERT_TRUE(RunUntil([] { return GetBootScene().state == 5 || GetSceneState().sceneId != kBootSceneId; }, 2000));
        if (GetSceneState().sceneId == kBootSceneId) Press(host::kPadStart);
        ASSERT_TRUE(RunUntilLoaded([] { return IsTitleScriptRunning(); }));
        for (int i = 0; i < 40; ++i) Step();
        Press(host::kPadA);
    }
    // Wake-up, boot and title the way a player goes, until the main menu takes input.
    void EnterMainMenuFromBoot()
    {
        ASSERT_NO_FATAL_FAILURE(PassTheTitleFromBoot());
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneMainMenu; }, 40));
        ASSERT_TRUE(RunUntilLoaded([] { return CMainMenuCS::Instance().state == 3; }));
    }

    // One button pressed again every 8 frames until the condition holds (a loaded machine can be
    // slow to show a menu); false after 20 presses.
    template <typename Fn>
    bool PressUntil(uint16_t button, Fn done)
    {
        for (int tries = 0; tries < 20 && !done(); ++tries) {
            Press(button);
            for (int f = 0; f < 8; ++f) Step();
        }
        return done();
    }
    // The same presses for a condition another thread decides (a storefront request, another
    // copy's answer): they go on until it holds, however many frames that takes, and give up only
    // at the test's one limit.
    template <typename Fn>
    bool PressUntilLoaded(uint16_t button, Fn done)
    {
        const auto until = LoadedWaitUntil();
        while (!done()) {
            if (std::chrono::steady_clock::now() >= until) return done();
            Press(button);
            for (int f = 0; f < 8 && !done(); ++f) Step();
        }
        return true;
    }

    // From the main menu, versus, "Replays" (the fourth item of the versus submenu), until the
    // viewer has read the replay collection.
    void EnterReplayViewerFromMainMenu()
    {
        CMainMenuCS& menu = CMainMenuCS::Instance();
        ASSERT_TRUE(PressUntil(host::kPadDown, [&] { return menu.cursor == 1; }));
        ASSERT_TRUE(PressUntil(host::kPadA, [&] { return menu.cursor == 100; }));
        for (int32_t item = 101; item <= 103; ++item)
            ASSERT_TRUE(PressUntil(host::kPadDown, [&] { return menu.cursor == item; }));
        Press(host::kPadA);
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneReplayViewerId; }, 100));
        ASSERT_TRUE(RunUntilLoaded([] { return GetSaveDataReplay().State() == 1; })) << "the collection is read";
    }

    // From the main menu, "Options", until the category list takes input.
    void EnterOptionsFromMainMenu()
    {
        for (int i = 0; i < 6; ++i) {
            Press(host::kPadDown);
            for (int f = 0; f < 8; ++f) Step();
        }
        ASSERT_EQ(CMainMenuCS::Instance().cursor, 6);
        Press(host::kPadA);
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneOptions; }, 100));
        // The scene's entry frame starts its loader (the state word still holds an earlier visit's).
        Step();
        ASSERT_TRUE(RunUntilLoaded([] { return GetOptionCSState() == 3; }));
    }

    TempDataFolder folder_;
    bool cursorChecked_ = false;
    int32_t configuredLanguage_ = 0;
    CDSoundDevice device_;
    int32_t stamp_ = 5000;
    std::set<int> played_;
    std::set<int> heard_;
    std::vector<int32_t> scenes_;
    int frames_ = 0;
    bool timing_ = true;
    int connectedPads_ = 4;
    CDefaultAppSystem program_;
    bool started_ = false;
    double longestFrameMs_ = 0;
    int32_t longestFrameScene_ = 0;  // the scene after that frame
};
