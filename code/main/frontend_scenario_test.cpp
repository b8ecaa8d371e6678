// The front end from the first frame, through the real scene switch and loaders, with scripted
// pads: wake-up, boot screens, title, main menu, back to the title, the attract demonstration, a
// later boot, the developer list, and a start with a stored start-up menu request.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "code/main/apprunstate.h"
#include "code/main/gamedata.h"
#include "code/savedata/saveloadflow.h"
#include "code/savedata/savedata.h"
#include "code/scene/bootscene.h"
#include "code/scene/frontendscenes.h"
#include "code/scene/mainmenu/devmodelist.h"
#include "code/scene/mainmenu/mainmenu.h"
#include "code/scene/optioncs/optioncs.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/startupwords.h"
#include "code/scene/title/titlescene.h"
#include "code/scene_sub/padselect.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/sceneproc/padlayer_testfixture.h"
#include "code/sqfunccpp/battlescript.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include "librariesandsdks/sqrat/sqrat.h"
#include "code/sysgrpfont/languagetables.h"
#include "code/talk/talkconfig.h"
#include "librariesandsdks/dxtools/directsoundapp.h"
#include "librariesandsdks/dxtools/drawlist.h"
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

namespace {

using host::ControllerState;

class FrontEndScenario : public PadLayerTest {
protected:
    void SetUp() override
    {
        ClearToolMode();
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
            std::string problem;
            ASSERT_TRUE(data.Finish(&problem)) << problem;
        }
        folder_.Write("grpdat/Network/csv/netowrk_boot_read.csv", "Ready\r\n");
        for (auto& c : fake->controllers) c = ControllerState{};
        PadLayerTest::Start();
        device_.InitOffline();
        GetSoundEffectManagerState().device = &device_;
        SetSoundDeviceForTesting(&device_);
        LoadBgmTable();  // what the sound set-up reads at start
        ClearSceneFrameFunctions();
        SetSceneFrameFunction(2, &WakeupSceneFrame);
        RegisterFrontEndScenes();
        GetBootScene() = BootScene{};
        BootCompletedWord() = 0;
        StartupMenuRequestByte() = 0;
        CMainMenuCS::Instance().cursor = 0;
        ResetSystemSaveData();
        GetSaveDataSet().ReleaseAll();
        GetSaveDataSet().AttachAll();
    }
    void TearDown() override
    {
        TitleSceneFinalize();
        ReleaseMainMenuScene();
        OptionCS_Finalize();
        ReleaseBootScene();
        StopBgm();
        CloseBgm();
        CSoundEffect_Manager::RemoveAllLists();
        GetSoundEffectManagerState().device = nullptr;
        SetSoundDeviceForTesting(nullptr);
        GetSaveDataSet().ReleaseAll();
        ReleaseGameData();
        ReleaseBattleScript();
        UnloadTalkMessageConfigs();
        ClearReplaceWordLists();
        ClearSceneFrameFunctions();
        ResetDrawList(nullptr);
        GetSceneState() = SceneState{};
        StartupMenuRequestByte() = 0;
    }

    // One frame: the pads' buttons (pads 0 to 3), the input step, the scene switch. Records the
    // "normal_se" elements asked to play and how long the switch took.
    void Step(std::vector<uint16_t> pads = {})
    {
        for (int pad = 0; pad < 4; ++pad)
            fake->controllers[pad] = ControllerState{.buttons = pad < int(pads.size()) ? pads[size_t(pad)] : uint16_t(0)};
        Frame();
        // A frame's worth of sound, so voices play out as they would on a sound card.
        std::vector<int16_t> block(735 * 2);
        device_.GetMixer()->Render(block);
        GetSoundEffectManagerState().soundFrame = ++stamp_;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(SceneProc(1), 1);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (timing_ && ms > longestFrameMs_) {
            longestFrameMs_ = ms;
            longestFrameScene_ = GetSceneState().sceneId;
        }
        ResetDrawList(nullptr);
        played_.clear();
        for (int n : {143, 150, 156, 168, 280}) {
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
    // Wake-up to the boot screens; the save data's question on the first start is answered yes.
    void WakeUp()
    {
        ChangeScene(2);
        bool held = false;
        std::vector<uint16_t> answers = {host::kPadUp, host::kPadA};
        for (int i = 0; i < 20000 && GetSceneState().sceneId == 2; ++i) {
            const CSceneMessageDlg& window = GetSaveLoadWindow();
            const bool asks = IsSaveLoadBusy() && window.state == 2 && window.playerMask != 0 && window.choices.Count() > 0;
            uint16_t button = 0;
            if (!held && asks && !answers.empty()) {
                button = answers.front();
                answers.erase(answers.begin());
            }
            held = button != 0;
            Step({button});
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    // Boot, title and main menu the way a player goes, then "Options", until the category list
    // takes input.
    void EnterOptionsFromBoot()
    {
        WakeUp();
        ASSERT_EQ(GetSceneState().sceneId, kBootSceneId);
        ASSERT_TRUE(RunUntil([] { return GetBootScene().state == 5 || GetSceneState().sceneId != kBootSceneId; }, 2000));
        if (GetSceneState().sceneId == kBootSceneId) Press(host::kPadStart);
        ASSERT_TRUE(RunUntil([] { return IsTitleScriptRunning(); }, 5000));
        for (int i = 0; i < 40; ++i) Step();
        Press(host::kPadStart);
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneMainMenu; }, 40));
        ASSERT_TRUE(RunUntil([] { return CMainMenuCS::Instance().state == 3; }, 5000));
        timing_ = false;
        for (int i = 0; i < 6; ++i) {
            Press(host::kPadDown);
            for (int f = 0; f < 8; ++f) Step();
        }
        ASSERT_EQ(CMainMenuCS::Instance().cursor, 6);
        Press(host::kPadA);
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneOptions; }, 100));
        ASSERT_TRUE(RunUntil([] { return GetOptionCSState() == 3; }, 5000));
    }

    TempDataFolder folder_;
    CDSoundDevice device_;
    int32_t stamp_ = 5000;
    std::set<int> played_;
    std::set<int> heard_;
    std::vector<int32_t> scenes_;
    int frames_ = 0;
    bool timing_ = true;
    double longestFrameMs_ = 0;
    int32_t longestFrameScene_ = 0;  // the scene after that frame
};

TEST_F(FrontEndScenario, FromWakeUpThroughBootAndTitleToTheMainMenuAndBack)
{
    WakeUp();
    ASSERT_EQ(GetSceneState().sceneId, kBootSceneId);
    EXPECT_TRUE(IsWakeupFinished());
    EXPECT_EQ(GetWakeupResult(), 1);

    // Boot: the caution frame, then the first logo, which cannot be cut short before its frame 90
    // on the first boot of the installation.
    Step();
    EXPECT_EQ(GetBootScene().cautionShown, 1);
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_FALSE(CanCutBootLogoShort());
    Press(host::kPadA);
    EXPECT_EQ(GetBootScene().state, 1);
    EXPECT_TRUE(RunUntil([] { return CanCutBootLogoShort(); }, 200));
    EXPECT_EQ(GetSceneState().sceneId, kBootSceneId);
    EXPECT_TRUE(heard_.count(168) == 1) << "the first logo's sound on its 30th frame";

    // The logos run out; the opening movie is skipped with start; the title follows.
    ASSERT_TRUE(RunUntil([] { return GetBootScene().state == 5 || GetSceneState().sceneId != kBootSceneId; }, 1000));
    Press(host::kPadStart);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneTitle; }, 10));
    EXPECT_TRUE(IsBootCompleted());

    // Title: the script runs once its loader has ended; pad 2's start decides and stores side 1.
    ASSERT_TRUE(RunUntil([] { return IsTitleScriptRunning(); }, 5000));
    EXPECT_TRUE(GetTitleScene().script.IsLoaded());
    // "Initialize" ran in the battle script VM and built the logo's animation manager.
    EXPECT_FALSE(GetTitleScene().script.GetRootSlot("TitleLogoManager").IsNull());
    for (int i = 0; i < 40; ++i) Step();
    EXPECT_NE(GetTitleScene().voiceState, kTitleVoiceIdle) << "the title call on frame 30";
    // Once the call has played, the title music starts.
    EXPECT_TRUE(RunUntil([] { return GetTitleScene().voiceState == kTitleMusicStarted; }, 300));
    EXPECT_EQ(GetCurrentBgmNumber(), 1);
    Press(host::kPadStart, 2);
    EXPECT_TRUE(heard_.count(168) == 1);
    EXPECT_EQ(GetPlayModeState().playerSide, 1);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneMainMenu; }, 40));
    // Leaving called "Finalize" and unloaded the script.
    EXPECT_TRUE(IsTitleFinalized());
    EXPECT_FALSE(GetTitleScene().script.IsLoaded());
    EXPECT_TRUE(Sqrat::RootTable(GetBattleScriptVM()->GetVM()).GetSlot("TitleLogoManager").IsNull());

    // Main menu: loading, fade-in, then the list.
    const int entered = frames_;
    ASSERT_TRUE(RunUntil([] { return CMainMenuCS::Instance().state == 3; }, 5000));
    timing_ = false;
    std::printf("longest frame from wake-up to the main menu: %.2f ms (scene %d after it)\n", longestFrameMs_,
                longestFrameScene_);
    RecordProperty("LongestFrameMs", std::to_string(longestFrameMs_));
    CMainMenuCS& menu = CMainMenuCS::Instance();
    EXPECT_EQ(GetCurrentBgmNumber(), 40) << "the menu music";
    for (int i = 0; i < 6; ++i) Step();
    Press(host::kPadDown);
    EXPECT_EQ(menu.cursor, 1);
    EXPECT_TRUE(heard_.count(150) == 1);
    for (int i = 0; i < 6; ++i) Step();
    Press(host::kPadA);
    EXPECT_TRUE(heard_.count(156) == 1);
    EXPECT_EQ(menu.cursor, 100) << "the versus group opens its submenu";
    EXPECT_NE(menu.currentVoice, nullptr) << "the navigator's voice line of the row";
    Press(host::kPadB);
    EXPECT_TRUE(heard_.count(143) == 1);
    EXPECT_EQ(menu.cursor, 1);

    // The idle sound: on the 602nd frame counting the entry frame as the first, presses or not.
    // The request itself can be refused when a navigator voice of the same category is queued on
    // that frame (the voice loader runs on its own thread), so the idle count shows the moment.
    heard_.erase(280);
    while (frames_ - entered < 601) Step();
    EXPECT_EQ(heard_.count(280), 0u);
    EXPECT_GT(GetMainMenuIdleCounter(), 600);
    Step();
    EXPECT_EQ(GetMainMenuIdleCounter(), 0);

    // Cancel on the top level: the title, shown (entry mode 0).
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneTitle; }, 40));
    EXPECT_EQ(GetSceneState().titleEntryMode, 0);

    // Left alone, the title starts the attract demonstration (scene 32).
    ASSERT_TRUE(RunUntil([] { return GetTitleScene().state == 3; }, 5000));
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneTitle; }, 1900));
    EXPECT_EQ(GetSceneState().sceneId, kSceneVersusVariant);

    std::vector<int32_t> expected = {2, 10, 3, 5, 3, 32};
    EXPECT_EQ(scenes_, expected);

    // A later boot: the boot has been completed, so a press cuts the logo short at once.
    ChangeScene(kBootSceneId);
    Step();
    Step();
    EXPECT_TRUE(CanCutBootLogoShort());
    EXPECT_EQ(GetBootScene().state, 1) << "the caution ran once this program start";

    // The developer list, entered as the title's result 1 does: "VERSUS PLAYER" asks for two pads.
    ChangeScene(kSceneTitle);
    ASSERT_TRUE(RunUntil([] { return GetTitleScene().state == 3; }, 5000));
    SetTitleResult(kTitleDevModeList, 0);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == 4; }, 40));
    Step();
    for (int i = 0; i < 9; ++i) Press(host::kPadDown);
    EXPECT_EQ(GetDevModeList().entries[size_t(GetDevModeList().cursor)].label, "VERSUS PLAYER");
    Press(host::kPadA);
    EXPECT_EQ(GetDevModeList().phase, 1);
    EXPECT_EQ(CPadSelect::Instance().mode, 2);
    // Pad 0 takes the left side, pad 1 the right; both confirm: versus player starts.
    ASSERT_TRUE(RunUntil([] { return CPadSelect::Instance().state == CPadSelect::kSelecting; }, 2000));
    Step({host::kPadLeft, host::kPadRight});
    Step();
    Step({host::kPadA, 0});
    Step();
    Step({0, host::kPadA});
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != 4; }, 200));
    EXPECT_EQ(GetSceneState().sceneId, 24) << "character select";
    EXPECT_EQ(GetPlayModeState().playType, 1);
    EXPECT_EQ(CPadSelect::Instance().padOfSide[0], 0);
    EXPECT_EQ(CPadSelect::Instance().padOfSide[1], 1);
}

TEST_F(FrontEndScenario, StartUpMenuRequestPassesBootAndTitle)
{
    StartupMenuRequestByte() = 1;
    WakeUp();
    ASSERT_EQ(GetSceneState().sceneId, kBootSceneId);
    EXPECT_EQ(GetSceneState().menuRequest, 1);
    // The boot goes straight to the title, which passes on to the main menu at once.
    Step();
    EXPECT_EQ(GetBootScene().state, -1);
    EXPECT_EQ(GetBootScene().cautionShown, 0) << "no caution";
    EXPECT_EQ(GetSceneState().sceneId, kSceneTitle);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneMainMenu; }, 4));
    EXPECT_FALSE(GetTitleScene().script.IsLoaded()) << "the title was not shown";
    Step();
    EXPECT_EQ(GetSceneState().menuRequest, 0) << "the main menu consumes request 1";
}

// The options from boot the way a player gets there: logos skipped, start on the title, down to
// "Options" on the main menu. The game page changes the settings at once; cancel keeps the
// change; the Exit entry leaves for the main menu (the language is unchanged).
TEST_F(FrontEndScenario, OptionsFromTheMainMenuChangeTheGameSettingsAndReturn)
{
    EnterOptionsFromBoot();
    // The category list after its loader and fade-in; down four times to "Game".
    for (int i = 0; i < 4; ++i) {
        Press(host::kPadDown);
        for (int f = 0; f < 6; ++f) Step();
    }
    ASSERT_EQ(GetOptionCSCategory(), 4);
    EXPECT_TRUE(heard_.count(150) == 1);
    Press(host::kPadA);
    ASSERT_EQ(GetOptionCSState(), 4);
    const COptionCSComponent* page = GetOpenOptionPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetRowCount(), 10);
    EXPECT_STREQ(page->Row(0)->label, "Difficulty") << "captions from the option text table";
    EXPECT_STREQ(page->Row(0)->valueTexts[2], "Normal");
    for (int i = 0; i < 6; ++i) Step();

    // Right on the first row: difficulty "Hard", stored as 4 and handed to the battle rules as 3.
    CSystemSettingData& settings = GetSystemSettingData();
    EXPECT_EQ(settings.GetDifficultyPlusOne(), 3);
    Press(host::kPadRight);
    EXPECT_EQ(settings.GetDifficultyPlusOne(), 4);
    EXPECT_EQ(GetSaveDataSet().gameSetting.record.difficulty, 3u);
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([] { return GetOptionCSState() == 3; }, 10));
    EXPECT_EQ(settings.GetDifficultyPlusOne(), 4) << "cancel keeps the change";

    // Cancel on the list fades out to the main menu.
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneOptions; }, 40));
    EXPECT_EQ(GetSceneState().sceneId, kSceneMainMenu);
    EXPECT_EQ(GetOpenOptionPage(), nullptr) << "the scene was released";
}

// The system page's language row: English chosen, the options left, and the language reload
// scene follows instead of the main menu.
TEST_F(FrontEndScenario, ALanguageChangeInTheOptionsLeavesForTheLanguageReload)
{
    EnterOptionsFromBoot();
    const uint32_t before = GetSystemSettingData().GetLanguage();
    ASSERT_EQ(GetOptionCSCategory(), 0);
    Press(host::kPadA);
    ASSERT_EQ(GetOptionCSState(), 4);
    for (int i = 0; i < 6; ++i) Step();
    for (int i = 0; i < 8; ++i) Press(host::kPadDown);
    ASSERT_EQ(GetOpenOptionPage()->GetCursorRow(), 8);
    Press(before < 8 ? host::kPadRight : host::kPadLeft);
    EXPECT_EQ(GetSystemSettingData().GetLanguage(), before < 8 ? before + 1 : before - 1);
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([] { return GetOptionCSState() == 3; }, 10));
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneOptions; }, 40));
    EXPECT_EQ(GetSceneState().sceneId, 41);
}

}  // namespace
