// The option button pages and the single-player menu from the first frame, through the real scene
// switch with scripted pads and keys: boot, title, main menu, Options, then the controller page
// confirmed on pad 2 (its buttons land in pad 2's settings bytes and the pads follow) and the
// keyboard page (virtual-key codes in the battle-key bytes). Scene 21, which only the developer
// list reaches, is entered from code and left with "Exit", which writes the setting blocks before
// the title. The single-player menu: a character decided, arcade, its option page accepted with
// Start, and the choice handed to the light character select.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "code/main/apprunstate.h"
#include "code/main/gamedata.h"
#include "code/savedata/saveloadflow.h"
#include "code/savedata/savedata.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/arcadeoption/arcadeoptionmenu.h"
#include "code/scene/bootscene.h"
#include "code/scene/charaselectlite.h"
#include "code/scene/frontendscenes.h"
#include "code/scene/mainmenu/mainmenu.h"
#include "code/scene/optioncs/optioncontroller.h"
#include "code/scene/optioncs/optioncs.h"
#include "code/scene/optioncs/optionkeyboard.h"
#include "code/scene/single/singlemenu.h"
#include "code/scene/startupwords.h"
#include "code/scene/title/titlescene.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/sceneproc/padlayer_testfixture.h"
#include "code/sceneproc/padsetting.h"
#include "code/sqfunccpp/battlescript.h"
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
#include "tools/sample_single.h"
#include "tools/sample_sound.h"
#include "tools/sample_text.h"
#include "tools/sampledata.h"

namespace {

using host::ControllerState;

class OptionButtonsScenario : public PadLayerTest {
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
            AddSingleMenuSampleData(data);
            std::string problem;
            ASSERT_TRUE(data.Finish(&problem)) << problem;
        }
        folder_.Write("grpdat/Network/csv/netowrk_boot_read.csv", "Ready\r\n");
        for (auto& c : fake->controllers) c = ControllerState{};
        PadLayerTest::Start();
        device_.InitOffline();
        GetSoundEffectManagerState().device = &device_;
        SetSoundDeviceForTesting(&device_);
        LoadBgmTable();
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
        SingleMenuRelease();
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
        for (int pad = 0; pad < 4; ++pad) GetSystemSettingData().ResetPadButtons(pad);
        RebuildPadConfigsFromSettings();
    }

    void Step(std::vector<uint16_t> pads = {})
    {
        for (int pad = 0; pad < 4; ++pad)
            fake->controllers[pad] = ControllerState{.buttons = pad < int(pads.size()) ? pads[size_t(pad)] : uint16_t(0)};
        Frame();
        std::vector<int16_t> block(735 * 2);
        device_.GetMixer()->Render(block);
        GetSoundEffectManagerState().soundFrame = ++stamp_;
        EXPECT_EQ(SceneProc(1), 1);
        ResetDrawList(nullptr);
    }
    void Press(uint16_t button, int pad = 0)
    {
        std::vector<uint16_t> pads(4, 0);
        pads[size_t(pad)] = button;
        Step(pads);
        Step();
    }
    void PressKey(uint8_t vk)
    {
        Key(vk, true);
        Step();
        Key(vk, false);
        Step();
    }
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
    // Wake-up (the first start's save question answered yes), boot, title, main menu.
    void EnterMainMenuFromBoot()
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
        ASSERT_EQ(GetSceneState().sceneId, kBootSceneId);
        ASSERT_TRUE(RunUntil([] { return GetBootScene().state == 5 || GetSceneState().sceneId != kBootSceneId; }, 2000));
        if (GetSceneState().sceneId == kBootSceneId) Press(host::kPadStart);
        ASSERT_TRUE(RunUntil([] { return IsTitleScriptRunning(); }, 5000));
        for (int i = 0; i < 40; ++i) Step();
        Press(host::kPadStart);
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneMainMenu; }, 40));
        ASSERT_TRUE(RunUntil([] { return CMainMenuCS::Instance().state == 3; }, 5000));
    }
    void EnterOptionsFromBoot()
    {
        EnterMainMenuFromBoot();
        for (int i = 0; i < 6; ++i) {
            Press(host::kPadDown);
            for (int f = 0; f < 8; ++f) Step();
        }
        ASSERT_EQ(CMainMenuCS::Instance().cursor, 6);
        Press(host::kPadA);
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneOptions; }, 100));
        // The scene's entry frame starts its loader (the state word still holds an earlier visit's).
        Step();
        ASSERT_TRUE(RunUntil([] { return GetOptionCSState() == 3; }, 5000));
    }
    // Down to a category of the list (a press while the list's button slides is remembered, so
    // the loop checks where the selection settled).
    void SelectCategory(int32_t category)
    {
        for (int i = 0; i < 30 && GetOptionCSCategory() != category; ++i) {
            Press(host::kPadDown);
            for (int f = 0; f < 6; ++f) Step();
        }
        for (int f = 0; f < 6; ++f) Step();
        ASSERT_EQ(GetOptionCSCategory(), category);
    }
    // The same, then confirmed on a pad.
    void OpenCategory(int32_t category, int pad)
    {
        SelectCategory(category);
        Press(host::kPadA, pad);
        ASSERT_EQ(GetOptionCSState(), 4);
        for (int f = 0; f < 6; ++f) Step();
    }
    static int8_t PadByte(int pad, int slot) { return int8_t(GetSystemSettingData().PadButtons(pad)[slot]); }

    TempDataFolder folder_;
    CDSoundDevice device_;
    int32_t stamp_ = 5000;
};

TEST_F(OptionButtonsScenario, ControllerPageConfirmedOnPadTwoEditsPadTwo)
{
    EnterOptionsFromBoot();
    OpenCategory(3, 2);
    auto* page = dynamic_cast<COptionController*>(GetOpenOptionPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetPlayerPad(0), 2) << "the pad that confirmed the category";
    EXPECT_EQ(page->GetPlayerPad(1), -1);

    // From the back row up to slot 0, then Y there: pad 2's slot 0 and slot 1 swap their buttons.
    for (int i = 0; i < 14; ++i) Press(host::kPadUp, 2);
    ASSERT_EQ(page->PlayerRow(0), 0);
    Press(host::kPadY, 2);
    EXPECT_EQ(PadByte(2, 0), 1);
    EXPECT_EQ(PadByte(2, 1), 0);
    EXPECT_EQ(PadByte(0, 0), 0) << "pad 0's table is untouched";
    EXPECT_EQ(GetPadConfig(2)->slots[0], 1) << "the pad layer follows the page at once";

    // Pad 3 takes the second panel with Start; both leave with Start and the page closes.
    Press(host::kPadStart, 3);
    EXPECT_EQ(page->GetPlayerPad(1), 3);
    Press(host::kPadStart, 2);
    Press(host::kPadStart, 3);
    ASSERT_TRUE(RunUntil([] { return GetOptionCSState() == 3; }, 20));
    EXPECT_EQ(GetOpenOptionPage(), nullptr);
}

TEST_F(OptionButtonsScenario, KeyboardPageCapturesKeysIntoTheBattleKeyBytes)
{
    EnterOptionsFromBoot();
    // A controller other than pads 0 and 1 is refused for the keyboard pages.
    OpenCategory(5, 0);
    auto* page = dynamic_cast<COptionKeyboard*>(GetOpenOptionPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetPanelPlayer(0), 0);
    EXPECT_FALSE(page->HasSecondPanel());

    // Down to row 8 (a shortcut), confirm, then the key "L".
    for (int i = 0; i < 8; ++i) Press(host::kPadDown);
    ASSERT_EQ(page->GetRow(), 8);
    Press(host::kPadA);
    ASSERT_EQ(page->GetCaptureColumn(), 0);
    PressKey('L');
    const auto bytes = GetSystemSettingData().Bytes();
    EXPECT_EQ(bytes[67 + 8], 'L');
    EXPECT_EQ(bytes[67], 'W');
    // Start leaves the page; back on the list.
    Press(host::kPadStart);
    ASSERT_TRUE(RunUntil([] { return GetOptionCSState() == 3; }, 20));
}

TEST_F(OptionButtonsScenario, KeyboardPagesRefuseOtherControllers)
{
    EnterOptionsFromBoot();
    SelectCategory(5);
    Press(host::kPadA, 3);
    EXPECT_EQ(GetOptionCSState(), 3) << "the list stays";
    EXPECT_EQ(GetOpenOptionPage(), nullptr);
}

TEST_F(OptionButtonsScenario, ArcadeOptionSceneSavesOnExitAndGoesToTheTitle)
{
    EnterOptionsFromBoot();
    // Only the developer list leads here, and no player input reaches that list.
    OptionCS_Finalize();
    ChangeScene(kArcadeOptionSceneId);
    Step();
    ASSERT_EQ(GetSceneState().sceneId, kArcadeOptionSceneId);
    Press(host::kPadRight);
    EXPECT_EQ(GetSaveDataSet().gameSetting.record.difficulty, 3u);
    for (int i = 0; i < kArcadeOptionItemCount - 1; ++i) Press(host::kPadDown);
    ASSERT_EQ(GetArcadeOptionItems()[GetArcadeOptionCursor()].type, kArcadeExit);
    Press(host::kPadA);
    EXPECT_EQ(GetSceneState().sceneId, kSceneTitle);
    CSaveDataSet stored;
    stored.AttachSettingBlocks();
    EXPECT_EQ(stored.gameSetting.record.difficulty, 3u);
    stored.ReleaseAll();
}

TEST_F(OptionButtonsScenario, SinglePlayerArcadeHandsTheChoiceToTheLightSelect)
{
    EnterMainMenuFromBoot();
    ASSERT_EQ(CMainMenuCS::Instance().cursor, 0);
    Press(host::kPadA, 1);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSingleMenuSceneId; }, 100));
    Step();
    ASSERT_TRUE(RunUntil([] { return GetSingleMenu() != nullptr && GetSingleMenu()->state == 3; }, 5000));
    CSingleMenuCS& menu = *GetSingleMenu();
    EXPECT_EQ(menu.page, kSinglePageChara);

    // Decide character 0 on the deciding pad (pad 1): the 36-frame change to the mode page.
    Press(host::kPadA, 1);
    EXPECT_EQ(menu.chosenChara, 0);
    EXPECT_EQ(menu.transition, 1);
    for (int f = 0; f < 40; ++f) Step();
    EXPECT_EQ(menu.page, kSinglePageChara) << "still changing";
    ASSERT_TRUE(RunUntil([&menu] { return menu.page == kSinglePageMode && menu.transition == 6; }, 40));
    EXPECT_EQ(menu.records[0], "Arcade: not cleared yet") << "the records panel from SingleModeText.csv";
    EXPECT_EQ(menu.records[1], "Best ----");
    // Up from item 0 wraps to item 5 and back.
    Press(host::kPadUp, 1);
    EXPECT_EQ(menu.modeIndex, 5);
    Press(host::kPadDown, 1);
    EXPECT_EQ(menu.modeIndex, 0);

    // Arcade: the arcade option page; Start accepts it and the menu leaves for scene 42.
    Press(host::kPadA, 1);
    ASSERT_EQ(menu.page, kSinglePageOption);
    ASSERT_TRUE(RunUntil([] { return GetOptionCSState() == 4; }, 5000));
    for (int f = 0; f < 6; ++f) Step();
    Press(host::kPadStart, 1);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSingleMenuSceneId; }, 60));
    EXPECT_EQ(GetSceneState().sceneId, 42);
    const CCharaSelectLite& lite = GetCharaSelectLite();
    EXPECT_EQ(lite.side, 0);
    EXPECT_EQ(lite.choice[0].chara, 0);
    EXPECT_EQ(lite.pad[0], 1);
    EXPECT_EQ(lite.modeIndex, 0);
    EXPECT_EQ(GetSingleMenu(), nullptr) << "the menu was released";
    EXPECT_EQ(GetSingleMenuSelection().chosenChara, 0);
}

TEST_F(OptionButtonsScenario, SinglePlayerCancelReturnsToTheMainMenu)
{
    EnterMainMenuFromBoot();
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSingleMenuSceneId; }, 100));
    Step();
    ASSERT_TRUE(RunUntil([] { return GetSingleMenu() != nullptr && GetSingleMenu()->state == 3; }, 5000));
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSingleMenuSceneId; }, 60));
    EXPECT_EQ(GetSceneState().sceneId, kSceneMainMenu);
    EXPECT_EQ(SkillTrainingStartFlag(), 0);
}

}  // namespace
