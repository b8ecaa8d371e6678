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

#include "code/main/bootscenario_fixture.h"
#include "code/btlbg/stagelist.h"
#include "code/btlbg/stageload.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/arcadeoption/arcadeoptionmenu.h"
#include "code/scene/charaselect/cselanim.h"
#include "code/scene/charaselect/charaselectlite.h"
#include "code/scene/single/memoryepisode.h"
#include "code/talk/talkplayer.h"
#include "code/scene/optioncs/optionhostpages.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/modes/gamemode.h"
#include "code/btlfunc/info/playerselect.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/scene/optioncs/optioncontroller.h"
#include "code/scene/optioncs/optionkeyboard.h"
#include "code/scene/single/singlemenu.h"
#include "code/scene_sub/sysmessage.h"
#include "code/padinput/padsetting.h"
#include "tools/sample_charaselect.h"
#include "tools/sample_single.h"
#include "tools/sample_stage.h"

namespace {

using host::ControllerState;

class OptionButtonsScenario : public BootScenarioTest {
protected:
    // The colour page shows the character select's view, so its parts are there too; a memory
    // episode plays over a stage.
    void AddScenarioSampleData(CSampleDataBuilder& data) override
    {
        AddSingleMenuSampleData(data);
        AddCharaSelectSampleData(data);
        AddStageSampleData(data);
    }
    void TearDown() override
    {
        SingleMenuRelease();
        BootScenarioTest::TearDown();
        for (int pad = 0; pad < 4; ++pad) GetSystemSettingData().ResetPadButtons(pad);
        RebuildPadConfigsFromSettings();
    }

    void PressKey(uint8_t vk)
    {
        Key(vk, true);
        Step();
        Key(vk, false);
        Step();
    }
    void EnterOptionsFromBoot()
    {
        EnterMainMenuFromBoot();
        EnterOptionsFromMainMenu();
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
    // Boot to the main menu, then "single player" on pad 1 until the grid takes input.
    void EnterSingleMenuFromBoot()
    {
        EnterMainMenuFromBoot();
        ASSERT_EQ(CMainMenuCS::Instance().cursor, 0);
        Press(host::kPadA, 1);
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSingleMenuSceneId; }, 100));
        Step();
        ASSERT_TRUE(RunUntilLoaded([] { return GetSingleMenu() != nullptr && GetSingleMenu()->state == 3; }));
    }
    static int8_t PadByte(int pad, int slot) { return int8_t(GetSystemSettingData().PadButtons(pad)[slot]); }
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
    ASSERT_EQ(GetOptionCSState(), 8) << "the refusal message shows";
    // The message answers the pad that was refused; once answered the list returns.
    for (int i = 0; i < 40 && GetOptionCSState() == 8; ++i) Press(host::kPadA, 3);
    EXPECT_EQ(GetOptionCSState(), 3);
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
    EnterSingleMenuFromBoot();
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
    ASSERT_TRUE(RunUntilLoaded([] { return GetOptionCSState() == 4; }));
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

    // The light select starts arcade, copies the choice and goes on to the course menu.
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != 42; }, 200));
    EXPECT_EQ(GetSceneState().sceneId, 6);
    EXPECT_EQ(GetPcInfo(0).chara, 0);
    EXPECT_EQ(GetPcInfo(1).chara, -1) << "the computer's character is chosen by the mode";
    EXPECT_EQ(GetPlayerSelect(0).chara, 0);
    EXPECT_EQ(GetPlayerPad(0), 1);
    EXPECT_EQ(GetBtlStatus().requestedKind, 0);
}

// The colour page over the grid (Start): left from colour 0 wraps to 46 and right back to 0;
// cancel restores the colour shown before the page opened; a decided colour goes with the
// character to the light select.
TEST_F(OptionButtonsScenario, ColourPageWrapsRestoresOnCancelAndHandsTheColourOn)
{
    EnterSingleMenuFromBoot();
    CSingleMenuCS& menu = *GetSingleMenu();
    ASSERT_NE(menu.colour, nullptr);
    Press(host::kPadStart, 1);
    ASSERT_EQ(menu.page, kSinglePageColour);
    EXPECT_EQ(menu.requestStatus, 4);
    const SideSelection& side = GetSideSelection(0);
    EXPECT_EQ(side.chara, 0);
    EXPECT_EQ(side.color, 0) << "the sample fighter's favourite colour";
    // The select screen's colour window opens over the page, its screen parts hidden.
    CSel_PAni& view = menu.colour->View();
    ASSERT_NE(view.Find("2p_color_win_open"), nullptr);
    EXPECT_EQ(view.Find("2p_color_win_open")->GetView(), 1);
    EXPECT_EQ(view.Side(0).colorIndex, 0);
    ASSERT_NE(view.Find("csel_building"), nullptr);
    EXPECT_EQ(view.Find("csel_building")->GetView(), 0);
    // The preview loader takes the fighter into the side's slot while the page is open.
    ASSERT_TRUE(RunUntilLoaded([&menu] { return menu.colour->PreviewLoaded(); }));
    // The loader thread can still hold the slot for a while on a loaded machine.
    ASSERT_TRUE(RunUntilLoaded([&menu] { return menu.colour->PreviewShown(); }))
        << "the loaded fighter is placed on screen";
    Press(host::kPadLeft, 1);
    EXPECT_EQ(side.color, 46);
    EXPECT_EQ(view.Side(0).colorIndex, 46) << "the window is told the colour";
    // Another colour rebuilds the palettes of the shown fighter without a reload; it stays shown.
    const int32_t loads = menu.colour->previewLoads;
    EXPECT_TRUE(RunUntil([&menu] { return menu.colour->PreviewColour() == 46; }));
    EXPECT_TRUE(menu.colour->PreviewShown());
    EXPECT_EQ(menu.colour->previewLoads, loads);
    Press(host::kPadRight, 1);
    EXPECT_EQ(side.color, 0);
    Press(host::kPadRight, 1);
    Press(host::kPadRight, 1);
    EXPECT_EQ(side.color, 2);
    Press(host::kPadB, 1);
    EXPECT_EQ(menu.page, kSinglePageChara);
    EXPECT_EQ(side.color, 0) << "cancel restores the colour";
    EXPECT_EQ(side.decided, 0);
    Press(host::kPadStart, 1);
    EXPECT_EQ(view.Find("2p_color_win_open")->GetView(), 1) << "the window opens again with the page";
    Press(host::kPadB, 1);
    Press(host::kPadStart, 1);
    Press(host::kPadLeft, 1);
    Press(host::kPadA, 1);
    EXPECT_EQ(menu.page, kSinglePageChara);
    EXPECT_EQ(side.color, 46);
    EXPECT_EQ(side.decided, 1);
    // Deciding the same character keeps the colour chosen for it.
    Press(host::kPadA, 1);
    ASSERT_TRUE(RunUntil([&menu] { return menu.page == kSinglePageMode && menu.transition == 6; }, 100));
    EXPECT_EQ(side.color, 46);
    Press(host::kPadA, 1);
    ASSERT_TRUE(RunUntilLoaded([] { return GetOptionCSState() == 4; }));
    for (int f = 0; f < 6; ++f) Step();
    Press(host::kPadStart, 1);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSingleMenuSceneId; }, 60));
    EXPECT_EQ(GetCharaSelectLite().choice[0].colour, 46);
}

// Points gained since the last visit show one "Gained %s." window after the fade-in; none while a
// secret character's unlock is still to be shown.
TEST_F(OptionButtonsScenario, PendingPointsShowOneNoticeUnlessAnUnlockIsPending)
{
    EnterMainMenuFromBoot();
    PendingPoints() = 1234;
    Press(host::kPadA, 1);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSingleMenuSceneId; }, 100));
    Step();
    ASSERT_TRUE(RunUntilLoaded([] { return GetSingleMenu() != nullptr && GetSingleMenu()->state == 5; }));
    EXPECT_STREQ(GetPointGainMessage(), "Gained 1,234 points.") << "with the sample's prefix and suffix";
    EXPECT_EQ(PendingPoints(), 0);
    for (int i = 0; i < 60 && GetSingleMenu()->state != 3; ++i) Press(host::kPadA, 1);
    EXPECT_EQ(GetSingleMenu()->state, 3);
    EXPECT_EQ(GetSingleMenu()->page, kSinglePageChara) << "the window took the presses";

    // Again with an unlock pending: no window, the points wait.
    Press(host::kPadB, 1);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneMainMenu; }, 200));
    ASSERT_TRUE(RunUntilLoaded([] { return CMainMenuCS::Instance().state == 3; }));
    GetSystemSaveData().SetHiddenNew(0);
    PendingPoints() = 50;
    Press(host::kPadA, 1);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSingleMenuSceneId; }, 100));
    Step();
    ASSERT_TRUE(RunUntilLoaded([] { return GetSingleMenu() != nullptr && GetSingleMenu()->state == 3; }));
    for (int f = 0; f < 5; ++f) Step();
    EXPECT_EQ(GetSingleMenu()->state, 3);
    EXPECT_EQ(PendingPoints(), 50);
    GetSystemSaveData().SetHiddenNew(0, 0);
    PendingPoints() = 0;
}

// The arcade page's episode row opens the character's memory episodes: a locked one stays, an open
// one plays its talk in scene 48 (talk mode 1, the row's branch value handed to it) and, once the
// talk's page is confirmed and its fade is over, the menu comes back with the list on top and its
// cursor where it was. The talk plays over the stage a battle last chose, which goes with the talk.
TEST_F(OptionButtonsScenario, MemoryEpisodeListPlaysAnOpenEpisodeAndComesBack)
{
    const int32_t chosenStage = GetBattleStageIndex();
    SetBattleStageIndex(1);
    EnterMainMenuFromBoot();
    Press(host::kPadA, 1);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSingleMenuSceneId; }, 100));
    Step();
    ASSERT_TRUE(RunUntilLoaded([] { return GetSingleMenu() != nullptr && GetSingleMenu()->state == 3; }));
    Press(host::kPadA, 1);
    ASSERT_TRUE(RunUntil([] { return GetSingleMenu()->page == kSinglePageMode && GetSingleMenu()->transition == 6; }, 100));
    Press(host::kPadA, 1);
    ASSERT_EQ(GetSingleMenu()->page, kSinglePageOption);
    ASSERT_TRUE(RunUntilLoaded([] { return GetOptionCSState() == 4; }));
    for (int f = 0; f < 6; ++f) Step();
    for (int i = 0; i < 8; ++i) Press(host::kPadDown, 1);
    Press(host::kPadA, 1);
    CSingleMenuCS* menu = GetSingleMenu();
    ASSERT_EQ(menu->page, kSinglePageEpisodes);
    ASSERT_TRUE(RunUntil([menu] { return menu->episodeList.state == 2; }, 30));
    const CMemoryEpisodeList& list = menu->episodeList;
    ASSERT_EQ(list.rows.size(), 5u) << "four episodes of the sample fighter and the closing row";
    EXPECT_TRUE(list.rows[0].unlocked);
    EXPECT_FALSE(list.rows[1].unlocked) << "the first stage is not cleared";
    EXPECT_FALSE(list.rows[2].unlocked) << "no win over itself";
    EXPECT_FALSE(list.rows[3].unlocked) << "waits for the story";
    EXPECT_EQ(list.rows[4].text, "Close");

    // A locked row: nothing happens.
    Press(host::kPadDown, 1);
    Press(host::kPadA, 1);
    EXPECT_EQ(list.state, 2);
    // The open one: scene 48.
    Press(host::kPadUp, 1);
    Press(host::kPadA, 1);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == 48; }, 100));
    EXPECT_EQ(GetMemoryEpisode().path, "BattleRes/talk/script/chr000/talk_chr000_ep00.txt");
    EXPECT_EQ(EpisodeTalkVariant(), 1);
    ASSERT_TRUE(RunUntilLoaded([] { return GetTalkManager() != nullptr && GetTalkManager()->flow.state == CTalkManager::KeyWait; }));
    const CTalkManager* talk = GetTalkManager();
    EXPECT_EQ(talk->talkMode, 1);
    EXPECT_EQ(talk->GetBranchOverrideValue(), 1);
    EXPECT_EQ(talk->page.speakerName, "Sample Fighter");
    EXPECT_EQ(talk->message.GetLines(), std::vector<std::string>{"Keep your guard up."})
        << "the episode's variant 1 takes the second label of the conditional jump";
    EXPECT_EQ(GetCurrentStageIndex(), 1);
    EXPECT_TRUE(IsStageReady()) << "the stage stands behind the talk";
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_EQ(GetSceneState().sceneId, 48) << "the page waits for the player";
    Press(host::kPadA, 1);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSingleMenuSceneId; }, 100));
    EXPECT_EQ(GetTalkManager(), nullptr);
    EXPECT_EQ(GetCurrentStageIndex(), -1) << "the stage went with the talk";
    SetBattleStageIndex(chosenStage);
    EXPECT_EQ(GetSceneState().entryParameter, 0x101);
    Step();
    ASSERT_TRUE(RunUntilLoaded([] { return GetSingleMenu() != nullptr && GetSingleMenu()->state == 3; }));
    menu = GetSingleMenu();
    EXPECT_EQ(menu->page, kSinglePageEpisodes);
    EXPECT_EQ(GetOpenOptionPageKind(), 13);
    // The list takes input once the arcade page under it has loaded.
    ASSERT_TRUE(RunUntilLoaded([menu] { return menu->episodeList.state == 2 && !IsOptionCSLoading(); }));
    EXPECT_EQ(menu->episodeList.CurrentRow(), 0);
    // Cancel closes the list onto the arcade page.
    Press(host::kPadB, 1);
    ASSERT_TRUE(RunUntil([menu] { return menu->page == kSinglePageOption; }, 40));
    EXPECT_EQ(MemoryEpisodeRequestFlag(), 0);
}

TEST_F(OptionButtonsScenario, SinglePlayerCancelReturnsToTheMainMenu)
{
    EnterMainMenuFromBoot();
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSingleMenuSceneId; }, 100));
    Step();
    ASSERT_TRUE(RunUntilLoaded([] { return GetSingleMenu() != nullptr && GetSingleMenu()->state == 3; }));
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSingleMenuSceneId; }, 60));
    EXPECT_EQ(GetSceneState().sceneId, kSceneMainMenu);
    EXPECT_EQ(SkillTrainingStartFlag(), 0);
}

}  // namespace
