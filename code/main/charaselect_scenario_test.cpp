// The character select from the first frame, through the real scene switch and loaders, with
// scripted pads: boot, title, main menu, the versus page and the pad selection, then both sides
// pick, the stage panel decides and the versus screen is requested; a second run leaves through
// the exit dialog.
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
#include "code/scene/charaselect/charaselect.h"
#include "code/scene/charaselect/cselanim.h"
#include "code/btlfunc/info/playerselect.h"
#include "code/scene/optioncs/optionpage.h"
#include "code/scene_sub/bgselect.h"
#include "code/scene/optioncs/padsetcs.h"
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
#include "tools/sample_charaselect.h"
#include "tools/sample_bgselect.h"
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

class CharaSelectScenario : public PadLayerTest {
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
            AddBgSelectSampleData(data);
            AddCharaSelectSampleData(data);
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
        // The pad selection is one object for the program: each run starts with no pad chosen.
        CPadSelect& select = CPadSelect::Instance();
        select.Close();
        for (int32_t& side : select.chosenSide) side = -1;
        select.padOfSide[0] = 0;
        select.padOfSide[1] = 1;
        select.sideDecided[0] = select.sideDecided[1] = 0;
        ResetSystemSaveData();
        GetSaveDataSet().ReleaseAll();
        GetSaveDataSet().AttachAll();
    }
    void TearDown() override
    {
        ReleaseCharaSelectScreen();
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

    // Boot, title and main menu; the versus item, its page accepted with start, pad 0 on the left
    // and pad 1 on the right; then the character select until both sides take input.
    void EnterVersusSelect(bool againstComputer = false)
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
        for (int i = 0; i < 6; ++i) Step();
        Press(host::kPadDown);
        for (int i = 0; i < 6; ++i) Step();
        Press(host::kPadA);
        ASSERT_EQ(CMainMenuCS::Instance().cursor, 100);
        for (int i = 0; i < 6; ++i) Step();
        if (againstComputer) {
            Press(host::kPadDown);
            for (int i = 0; i < 6; ++i) Step();
            ASSERT_EQ(CMainMenuCS::Instance().cursor, 101);
        }
        Press(host::kPadA);
        ASSERT_TRUE(RunUntil([] {
            const COptionCSComponent* page = GetOpenOptionPage();
            return GetOptionCSState() == 4 && page != nullptr && page->GetScale() >= 1.0f;
        }, 3000));
        Press(host::kPadStart);
        ASSERT_TRUE(RunUntil([] { return CPadSelect::Instance().state == CPadSelect::kSelecting; }, 3000));
        if (againstComputer) {
            Step({host::kPadLeft});
            Step();
            Step({host::kPadA});
        } else {
            Step({host::kPadLeft, host::kPadRight});
            Step();
            Step({host::kPadA, 0});
            Step();
            Step({0, host::kPadA});
        }
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneCharaSelectId; }, 400));
        ASSERT_EQ(GetPlayModeState().playType, againstComputer ? 2 : 1);
        ASSERT_TRUE(RunUntil([] { return IsCharaSelectSelecting() && GetCharaSelectWork().ready != 0; }, 5000));
        heard_.clear();
    }
    void PressOn(int pad, uint16_t button)
    {
        std::vector<uint16_t> pads(4, 0);
        pads[size_t(pad)] = button;
        Step(pads);
        Step();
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
    int32_t longestFrameScene_ = 0;
};

TEST_F(CharaSelectScenario, VersusMirrorPickClashesToColourOneAndTheStageDecides)
{
    EnterVersusSelect();
    CSelSideState& left = GetCharaSelectSide(0);
    CSelSideState& right = GetCharaSelectSide(1);
    EXPECT_EQ(left.controller, 0);
    EXPECT_EQ(right.controller, 1);
    EXPECT_EQ(left.chara, 0) << "the sample fighter under both cursors";
    EXPECT_EQ(right.chara, 0);

    // Left walks onto the random cell: the shown character changes every 8 frames; back again.
    PressOn(0, host::kPadRight);
    EXPECT_TRUE(CellAtCursorIsRandom(0));
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_GT(left.rouletteFrames, 8);
    PressOn(0, host::kPadLeft);
    EXPECT_FALSE(CellAtCursorIsRandom(0));
    EXPECT_EQ(left.rouletteFrames, 0);
    EXPECT_EQ(left.chara, 0);

    // Left decides the sample fighter, keeps colour 0 and goes on to ready.
    PressOn(0, host::kPadA);
    EXPECT_EQ(left.subState, 3);
    ASSERT_TRUE(RunUntil([&] { return GetCharaSelectWork().anim->Side(0).windowState == 3; }, 60));
    PressOn(0, host::kPadA);
    EXPECT_EQ(left.committed, 1);
    ASSERT_TRUE(RunUntil([&] { return left.subState == 7; }, 100));
    EXPECT_EQ(left.color, 0);

    // Right picks the same fighter with colour 0: the clash rule gives colour 1.
    PressOn(1, host::kPadA);
    ASSERT_EQ(right.subState, 3);
    for (int i = 0; i < 10; ++i) Step();
    PressOn(1, host::kPadA);
    EXPECT_EQ(right.color, 1);
    ASSERT_TRUE(RunUntil([&] { return GetCharaSelectWork().state == 4; }, 100)) << "the stage panel opens";

    // The side that finished last drives the panel; its decide ends the selection.
    EXPECT_EQ(GetCharaSelectWork().bgSelectController, 1);
    ASSERT_TRUE(RunUntil([] { return GetBgSelect().state == 3; }, 100));
    PressOn(1, host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneCharaSelectId; }, 400));
    EXPECT_EQ(GetSceneState().sceneId, kSceneVersusLoad);
    EXPECT_EQ(GetPlayerSelect(0).chara, 0);
    EXPECT_EQ(GetPlayerSelect(0).color, 0);
    EXPECT_EQ(GetPlayerSelect(1).chara, 0);
    EXPECT_EQ(GetPlayerSelect(1).color, 1);
    EXPECT_EQ(GetPlayerSelect(1).ownerSide, 1);
    EXPECT_EQ(GetCharaSelectWork().anim, nullptr) << "the screen was released";
}

TEST_F(CharaSelectScenario, CancelOpensTheExitDialogAndAcceptingItShowsTheTitle)
{
    EnterVersusSelect();
    PressOn(0, host::kPadB);
    ASSERT_NE(GetCharaSelectWork().messageWindow, nullptr);
    ASSERT_TRUE(RunUntil([] {
        const CSceneMessageDlg* w = GetCharaSelectWork().messageWindow.get();
        return w != nullptr && w->state == 2;
    }, 100));
    // Up to ACCEPT, then decide.
    PressOn(0, host::kPadUp);
    PressOn(0, host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneCharaSelectId; }, 100));
    EXPECT_EQ(GetSceneState().sceneId, kSceneTitle);
    EXPECT_EQ(GetSceneState().titleEntryMode, 1);
}

TEST_F(CharaSelectScenario, StartOpensThePadSettingsOverTheSelectionAndStartClosesThem)
{
    EnterVersusSelect();
    PressOn(1, host::kPadStart);
    ASSERT_TRUE(IsCharaSelectSettingsOpen());
    const float before = GetCharaSelectWork().timeLeft;
    // While the screen is open the sides take no input.
    ASSERT_TRUE(RunUntil([] { return GetCharaSelectWork().padSetScreen->state == 3; }, 500));
    PressOn(0, host::kPadRight);
    EXPECT_FALSE(CellAtCursorIsRandom(0));
    EXPECT_EQ(GetCharaSelectWork().timeLeft, before);
    // The button page closes when its player leaves it with Start.
    PressOn(1, host::kPadStart);
    ASSERT_TRUE(RunUntil([] { return !IsCharaSelectSettingsOpen(); }, 100));
    PressOn(0, host::kPadRight);
    EXPECT_TRUE(CellAtCursorIsRandom(0)) << "the selection goes on";
}

TEST_F(CharaSelectScenario, AgainstTheComputerOnePadPicksBothSides)
{
    EnterVersusSelect(true);
    CSelSideState& local = GetCharaSelectSide(0);
    CSelSideState& cpu = GetCharaSelectSide(1);
    EXPECT_EQ(cpu.controller, -1);
    PressOn(0, host::kPadA);
    for (int i = 0; i < 10; ++i) Step();
    PressOn(0, host::kPadA);
    ASSERT_TRUE(RunUntil([&] { return local.subState == 7; }, 100));
    // The same pad now walks the computer's cursor onto the random cell and decides there.
    ASSERT_TRUE(RunUntil([&] { return cpu.subState == 0 && cpu.controller == 0; }, 20));
    PressOn(0, host::kPadRight);
    EXPECT_TRUE(CellAtCursorIsRandom(1));
    PressOn(0, host::kPadA);
    EXPECT_EQ(cpu.chara, 0) << "the random cell draws the only fighter";
    for (int i = 0; i < 10; ++i) Step();
    PressOn(0, host::kPadA);
    EXPECT_EQ(cpu.color, 1) << "the mirror pick moves off colour 0";
    ASSERT_TRUE(RunUntil([] { return GetCharaSelectWork().state == 4; }, 100));
    ASSERT_TRUE(RunUntil([] { return GetBgSelect().state == 3; }, 100));
    PressOn(0, host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneCharaSelectId; }, 400));
    EXPECT_EQ(GetSceneState().sceneId, kSceneVersusLoad);
    EXPECT_EQ(GetPlayerSelect(1).control, 1) << "the computer plays side 1";
    EXPECT_EQ(GetPlayerSelect(1).color, 1);
}

}  // namespace
