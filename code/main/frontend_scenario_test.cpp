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

#include "code/btlfunc/world/btlframe.h"
#include "code/btlfunc/world/creditdisplay.h"
#include "code/main/bootscenario_fixture.h"
#include "code/main/drawnquads.h"
#include "code/main/drawntexts_fixture.h"
#include "code/scene/mainmenu/devmodelist.h"
#include "code/savedata/saveloadflow.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene_sub/padselect.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include "librariesandsdks/sqrat/sqrat.h"

namespace {

using host::ControllerState;

class FrontEndScenario : public BootScenarioTest {
protected:
    // Boot, title and main menu the way a player goes, then "Options", until the category list
    // takes input.
    void EnterOptionsFromBoot()
    {
        EnterMainMenuFromBoot();
        timing_ = false;
        EnterOptionsFromMainMenu();
    }
    void FrameDrawn() override
    {
        if (collectQuads_) drawn_ = CollectDrawnQuads();
    }
    // Whether a quad of that rectangle was drawn at that layer in the last frame.
    bool Drawn(int32_t layer, int32_t left, int32_t top, int32_t width, int32_t height) const
    {
        return HasQuadNear(drawn_, {layer, left, top, width, height});
    }

    bool collectQuads_ = false;
    std::set<DrawnQuad> drawn_;
};

TEST_F(FrontEndScenario, FromWakeUpThroughBootAndTitleToTheMainMenuAndBack)
{
    WakeUp();
    ASSERT_EQ(GetSceneState().sceneId, kBootSceneId);
    EXPECT_TRUE(IsWakeupFinished());
    EXPECT_EQ(GetWakeupResult(), 1);
    EXPECT_EQ(GetAppCredit().GetDisplayMode(), kCreditLinesHidden) << "no credit lines over the start-up";
    // Whatever line a last run left (here the status line), the logos start the attract loop on the
    // credit line.
    GetAppCredit().ShowStatusLine();

    // Boot: the caution frame, then the first logo, which cannot be cut short before its frame 90
    // on the first boot of the installation.
    Step();
    EXPECT_EQ(GetBootScene().cautionShown, 1);
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_FALSE(CanCutBootLogoShort());
    Press(host::kPadA);
    EXPECT_EQ(GetBootScene().state, 1);
    EXPECT_EQ(GetAppCredit().GetCreditTextKind(0), 0) << "the logos show the credit line";
    EXPECT_TRUE(RunUntil([] { return CanCutBootLogoShort(); }, 200));
    EXPECT_EQ(GetSceneState().sceneId, kBootSceneId);
    EXPECT_TRUE(heard_.count(168) == 1) << "the first logo's sound on its 30th frame";

    // The logos run out; the opening movie is skipped with start; the title follows.
    ASSERT_TRUE(RunUntil([] { return GetBootScene().state == 5 || GetSceneState().sceneId != kBootSceneId; }, 1000));
    Press(host::kPadStart);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneTitle; }, 10));
    EXPECT_TRUE(IsBootCompleted());

    // Title: the script runs once its loader has ended; pad 2's start decides and stores side 1.
    ASSERT_TRUE(RunUntilLoaded([] { return IsTitleScriptRunning(); }));
    EXPECT_TRUE(GetTitleScene().script.IsLoaded());
    EXPECT_EQ(GetAppCredit().GetDisplayMode(), kCreditLinesLow) << "the title's credit lines stand low";
    // "Initialize" ran in the battle script VM and built the logo's animation manager.
    EXPECT_FALSE(GetTitleScene().script.GetRootSlot("TitleLogoManager").IsNull());
    for (int i = 0; i < 40; ++i) Step();
    EXPECT_NE(GetTitleScene().voiceState, kTitleVoiceIdle) << "the title call on frame 30";
    // Once the call has played, the title music starts.
    EXPECT_TRUE(RunUntil([] { return GetTitleScene().voiceState == kTitleMusicStarted; }, 300));
    EXPECT_EQ(GetCurrentBgmNumber(), 1);
    Press(host::kPadStart, 2);
    EXPECT_TRUE(heard_.count(168) == 1);
    EXPECT_EQ(GetBtlStatus().localSide, 1);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneMainMenu; }, 40));
    // Leaving called "Finalize" and unloaded the script.
    EXPECT_TRUE(IsTitleFinalized());
    EXPECT_EQ(GetAppCredit().GetDisplayMode(), kCreditLinesTop) << "back at the top once the title is left";
    EXPECT_FALSE(GetTitleScene().script.IsLoaded());
    EXPECT_TRUE(Sqrat::RootTable(GetBattleScriptVM()->GetVM()).GetSlot("TitleLogoManager").IsNull());

    // Main menu: loading, fade-in, then the list.
    ASSERT_TRUE(RunUntilLoaded([] { return CMainMenuCS::Instance().state == 3; }));
    // The menu's entry frame: the idle count starts at 1 there. When the entry falls depends on the
    // loader threads, so it is taken from the count before any press.
    const int entered = frames_ - GetMainMenuIdleCounter();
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
    ASSERT_TRUE(RunUntilLoaded([] { return GetTitleScene().state == 3; }));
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
    ASSERT_TRUE(RunUntilLoaded([] { return GetTitleScene().state == 3; }));
    SetTitleResult(kTitleDevModeList, 0);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == 4; }, 40));
    Step();
    for (int i = 0; i < 9; ++i) Press(host::kPadDown);
    EXPECT_EQ(GetDevModeList().entries[size_t(GetDevModeList().cursor)].label, "VERSUS PLAYER");
    Press(host::kPadA);
    EXPECT_EQ(GetDevModeList().phase, 1);
    EXPECT_EQ(CPadSelect::Instance().mode, 2);
    // Pad 0 takes the left side, pad 1 the right; both confirm: versus player starts.
    ASSERT_TRUE(RunUntilLoaded([] { return CPadSelect::Instance().state == CPadSelect::kSelecting; }));
    Step({host::kPadLeft, host::kPadRight});
    Step();
    Step({host::kPadA, 0});
    Step();
    Step({0, host::kPadA});
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != 4; }, 200));
    EXPECT_EQ(GetSceneState().sceneId, 24) << "character select";
    EXPECT_EQ(GetBtlStatus().battleMode, 1);
    EXPECT_EQ(CPadSelect::Instance().padOfSide[0], 0);
    EXPECT_EQ(CPadSelect::Instance().padOfSide[1], 1);
}

// The title's key guide offers "Game Close" on select: a press there ends the program as closing
// the window does (the quit scene; the scene switch answers 0).
TEST_F(FrontEndScenario, SelectOnTheTitleClosesTheGame)
{
    WakeUp();
    ASSERT_EQ(GetSceneState().sceneId, kBootSceneId);
    ASSERT_TRUE(RunUntil([] { return GetBootScene().state == 5 || GetSceneState().sceneId != kBootSceneId; }, 2000));
    if (GetSceneState().sceneId == kBootSceneId) Press(host::kPadStart);
    ASSERT_TRUE(RunUntilLoaded([] { return IsTitleScriptRunning(); }));
    for (int i = 0; i < 40; ++i) Step();
    fake->controllers[0] = host::ControllerState{.buttons = host::kPadBack};
    Frame();
    EXPECT_EQ(SceneProc(1), 0) << "the frame that saw select ends the program";
    EXPECT_EQ(GetTitleResult(), kTitleQuit);
    EXPECT_EQ(GetSceneState().sceneId, kSceneQuit);
    fake->controllers[0] = host::ControllerState{};
    Frame();
    EXPECT_EQ(SceneProc(1), 0);
}

// Three starts over one data folder. The first completes the boot and the player picks a start-up
// menu; both are kept in "SYS-DATA". The second start reads them: the request passes the boot and
// the title. With the request cleared again, the third start's first logo is cut short on a press.
TEST_F(FrontEndScenario, BootMarkerAndStartUpMenuChoiceSurviveARestart)
{
    const auto save = [this] {
        BeginSystemSave();
        const auto until = LoadedWaitUntil();
        while (IsSaveLoadBusy() && std::chrono::steady_clock::now() < until) {
            UpdateSaveLoadDialog();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        ASSERT_FALSE(IsSaveLoadBusy());
    };
    // The program ends and starts again: what a new process holds before its wake-up reads the
    // data folder.
    const auto restart = [this] {
        EndTheProgram();
        GetBootScene() = BootScene{};
        GetSceneRequestWords() = SceneRequestWords{};
        ResetTitleScene();
        CMainMenuCS::Instance().cursor = 0;
        CMainMenuCS::Instance().state = 0;
        GetSceneState() = SceneState{};
        ResetSystemSaveData();
        SetSystemDataChanged(0);
        GetSaveDataSet().ReleaseAll();
        GetSaveDataSet().AttachAll();
        ASSERT_NO_FATAL_FAILURE(StartTheProgram());
        WakeUp();
    };

    EnterMainMenuFromBoot();
    ASSERT_TRUE(IsBootCompleted());
    ASSERT_TRUE(RunUntilLoaded([] { return !IsSaveLoadBusy(); }));
    SetStartupMenuRequest(1);  // what the System option page stores
    save();

    restart();
    ASSERT_EQ(GetSceneState().sceneId, kBootSceneId);
    EXPECT_TRUE(IsBootCompleted()) << "the boot-logo marker was read from the image";
    EXPECT_EQ(GetStartupMenuRequest(), 1);
    EXPECT_EQ(GetSceneState().menuRequest, 1);
    Step();
    EXPECT_EQ(GetBootScene().state, -1);
    EXPECT_EQ(GetSceneState().sceneId, kSceneTitle);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneMainMenu; }, 4));
    EXPECT_FALSE(GetTitleScene().script.IsLoaded()) << "the title was not shown";
    Step();
    EXPECT_EQ(GetSceneState().menuRequest, 0) << "the main menu consumes request 1";

    ASSERT_TRUE(RunUntilLoaded([] { return !IsSaveLoadBusy(); }));
    SetStartupMenuRequest(0);
    save();
    restart();
    ASSERT_EQ(GetSceneState().sceneId, kBootSceneId);
    EXPECT_EQ(GetSceneState().menuRequest, 0);
    ASSERT_TRUE(RunUntil([] { return GetBootScene().state == 1; }, 20));
    Step();
    EXPECT_TRUE(CanCutBootLogoShort()) << "after a completed boot a logo may be cut short at once";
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

    // The change marked the save data changed, so the main menu saves it by itself; a restart
    // (fresh data in memory, the start-up load) finds the change kept.
    ASSERT_TRUE(RunUntilLoaded([] { return IsSaveLoadBusy(); })) << "the main menu's automatic save starts";
    ASSERT_TRUE(RunUntilLoaded([] { return !IsSaveLoadBusy(); }));
    EXPECT_EQ(GetSystemDataChanged(), 0);
    ResetSystemSaveData();
    ASSERT_EQ(settings.GetDifficultyPlusOne(), 3);
    BeginSystemLoad();
    const auto until = LoadedWaitUntil();
    while (IsSaveLoadBusy() && std::chrono::steady_clock::now() < until) {
        UpdateSaveLoadDialog();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_FALSE(IsSaveLoadBusy());
    EXPECT_EQ(GetSystemSettingData().GetDifficultyPlusOne(), 4) << "the change survives the restart";
}

// The system page's language row: English chosen, the options left, and the language reload
// scene follows instead of the main menu.
// The options list stands on the menu backdrop with its band and list panel, a cursor bar beside
// each category and the selected category's help line; a page opened from it shows its title banner above its window (the game page its
// banner of sheet 0, the display page the storefront sheet's).
TEST_F(FrontEndScenario, TheOptionsListDrawsItsBackgroundAndCursorsAndThePagesTheirBanners)
{
    EnterOptionsFromBoot();
    collectQuads_ = true;
    {
        CDrawnTextRecorder texts;
        Step();
        EXPECT_TRUE(texts.Saw("Language and saving.")) << "the selected category's help line";
    }
    EXPECT_TRUE(Drawn(1, -640, -360, 3840, 2160)) << "the backdrop, centred on the screen";
    EXPECT_TRUE(Drawn(2, 0, 560, 1280, 100)) << "the light band";
    EXPECT_TRUE(Drawn(3, 40, 84, 340, 456)) << "the list's panel";
    for (int32_t row = 0; row < 10; ++row)
        EXPECT_TRUE(Drawn(10, 0, 96 + 40 * row, 352, 32)) << "the cursor bar of category " << row;

    // "Game": its banner centred above the 512-pixel window once the page has opened.
    for (int i = 0; i < 4; ++i) {
        Press(host::kPadDown);
        for (int f = 0; f < 6; ++f) Step();
    }
    ASSERT_EQ(GetOptionCSCategory(), 4);
    Press(host::kPadA);
    ASSERT_EQ(GetOptionCSState(), 4);
    for (int f = 0; f < 6; ++f) Step();
    EXPECT_TRUE(Drawn(30, 512, 360 - 256 + 16, 256, 32)) << "the game page's banner";
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([] { return GetOptionCSState() == 3; }, 10));

    // "Display", two rows up: the 480-pixel window.
    for (int i = 0; i < 2; ++i) {
        Press(host::kPadUp);
        for (int f = 0; f < 6; ++f) Step();
    }
    ASSERT_EQ(GetOptionCSCategory(), 2);
    Press(host::kPadA);
    ASSERT_EQ(GetOptionCSState(), 4);
    for (int f = 0; f < 6; ++f) Step();
    EXPECT_TRUE(Drawn(30, 512, 360 - 240 + 16, 256, 32)) << "the display page's banner";
    collectQuads_ = false;
}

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
