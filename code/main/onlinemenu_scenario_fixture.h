// The online menu reached from boot over an in-process storefront hub: the sample data of the
// online menus, a fresh network status per test, and the steps every online scenario shares (entering "Online", signing in to the
// top menu, leaving through the leave question and closing to the title).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "code/main/bootscenario_fixture.h"
#include "code/padinput/padscreenwords.h"
#include "code/scene/networkmenucs/inroom/inroomwindows.h"
#include "code/scene/networkmenucs/matching/networkconfigmenu.h"
#include "code/scene/networkmenucs/matching/networkrankmatchrootmenu.h"
#include "code/scene/networkmenucs/networkmenu.h"
#include "code/scene/networkmenucs/playermatch/playermatchcontroller.h"
#include "code/scene/networkmenucs/playermatch/playermatchcreatemenu.h"
#include "code/scene/networkmenucs/resources/cards/replayboard.h"
#include "code/scene/networkmenucs/resources/chara/netavatarreflection.h"
#include "code/scene/networkmenucs/topmenu/lobbymatchrequest.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/netwidgets/nethelpsequence.h"
#include "code/scene_sub/netwidgets/netillustswitcher.h"
#include "code/scene_sub/netwidgets/netmenubackground.h"
#include "code/scene_sub/netwidgets/netmenuheader.h"
#include "code/scene_sub/netwidgets/netsearchbanner.h"
#include "code/scene_sub/netwidgets/netslidecursors.h"
#include "network/match/onlineflags.h"
#include "network/room/networkroom.h"
#include "network/testing/networkteardown.h"
#include "network/transport/netframe.h"
#include "platform/cloud/cloudrequests.h"
#include "platform/sessions/sessionusers_test.h"
#include "platform/storefront/npaccount.h"
#include "platform/storefront/onlinecontext.h"
#include "tools/sample_bgselect.h"
#include "tools/sample_netdialog.h"
#include "tools/sample_netmenu.h"

class OnlineMenuScenarioFixture : public BootScenarioTest {
protected:
    void AddScenarioSampleData(CSampleDataBuilder& data) override
    {
        AddNetworkDialogSampleData(data);
        AddNetworkMenuSampleData(data);
        AddBgSelectSampleData(data);  // the BGM list
    }
    void SetUp() override
    {
        // The player is signed in to the storefront before the program starts, as on a machine
        // where the storefront runs the game: start-up reads the player's name from it.
        binding_.emplace(user_.context);
        BootScenarioTest::SetUp();
    }
    void TearDown() override
    {
        LobbyJoinRequestPendingWord() = false;
        GetRoomInRoomWindows().Reset();
        TearDownOnlineNetwork();
        binding_.reset();
        BootScenarioTest::TearDown();
    }
    static CNetworkMenu& Menu() { return GetNetworkMenu(); }
    static int32_t Dialog() { return GetNetworkCommonDialog().messageNumber; }

    // Boot to the main menu, "Online", until the scene has taken its entry.
    void EnterOnline()
    {
        ASSERT_NO_FATAL_FAILURE(EnterMainMenuFromBoot());
        EnterOnlineFromMainMenu();
    }
    // The same from the main menu on.
    void EnterOnlineFromMainMenu()
    {
        for (int i = 0; i < 2; ++i) {
            Press(host::kPadDown);
            for (int f = 0; f < 8; ++f) Step();
        }
        ASSERT_EQ(CMainMenuCS::Instance().cursor, 2);
        Press(host::kPadA);
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneOnlineMenu; }, 200));
    }

    // Loading, opening fade, sign-in (87), profile upload (124, shown 90 frames), top menu. The
    // resources load on a loader thread and the sign-in runs on the storefront's worker: both
    // decide when, so their waits last until the test's one limit.
    void SignInToTopMenu()
    {
        ASSERT_TRUE(RunUntilLoaded([] { return Menu().state == OnlineMenuState::kOpeningFade; })) << "the resources load";
        ASSERT_TRUE(Menu().ready);
        ASSERT_TRUE(RunUntil([] { return Menu().state == OnlineMenuState::kSignIn; }, 60)) << "the opening fade";
        EXPECT_EQ(Dialog(), 87);
        ASSERT_TRUE(RunUntilLoaded([] { return Menu().state == OnlineMenuState::kProfileUpload; })) << "signed in, state " << Menu().state;
        EXPECT_EQ(Dialog(), 124);
        int uploadFrames = 0;
        ASSERT_TRUE(RunUntil([&] { ++uploadFrames; return Menu().state != OnlineMenuState::kProfileUpload; }, 3000));
        EXPECT_GE(uploadFrames, 90) << "the upload notice stays long enough to read";
        ASSERT_EQ(Menu().state, OnlineMenuState::kTopMenu) << "the top menu";
        ASSERT_TRUE(RunUntil([] { return Menu().topMenu.mode.process.state == LobbyMenuState::kRootMenu; }, 600)) << "the menu takes input";
    }

    // Cancel at the top menu asks whether to leave (105); yes, its first choice, leaves.
    void LeaveFromTheTopMenu()
    {
        Press(host::kPadB);
        ASSERT_TRUE(RunUntil([] { return Dialog() == 105 && IsNetworkDialogFullyOpen(); }, 120)) << "the leave question";
        Press(host::kPadA);
    }

    // From a profile's replay board on its way back to the list: the profile's pages again, cancel
    // closes the board, the top menu takes input, and leaving closes to the title.
    void CloseReplayBoardAndLeave(const CReplayBoard& board)
    {
        ASSERT_TRUE(RunUntil([&] { return board.state == CReplayBoard::kList; }, 120)) << board.state;
        ASSERT_TRUE(RunUntil([&] { return board.panel.state == PlayerInfoPanelState::kShowingPages; }, 120))
            << "panel " << int(board.panel.state);
        Press(host::kPadB);
        ASSERT_TRUE(RunUntil([&] { return board.state == CReplayBoard::kClosed; }, 120)) << board.state;
        ASSERT_TRUE(RunUntil([&] { return Menu().topMenu.mode.process.state == LobbyMenuState::kRootMenu && Menu().topMenu.mode.state == LobbyModeState::kMenu; }, 600))
            << "mode " << Menu().topMenu.mode.state;
        ASSERT_NO_FATAL_FAILURE(LeaveFromTheTopMenu());
        ASSERT_NO_FATAL_FAILURE(ClosesToTheTitle());
    }

    // The top menu's player-match row unfolds its sub-menu and takes its entry (0 create a room,
    // 1 search rooms).
    void ChoosePlayerMatchEntry(int32_t entry)
    {
        CLobbyMatchProcess& process = Menu().topMenu.mode.process;
        Press(host::kPadDown);
        Press(host::kPadDown);
        ASSERT_EQ(process.RootEntry(), 2);
        Press(host::kPadA);
        ASSERT_EQ(process.state, LobbyMenuState::kSubMenu);
        Step();
        for (int32_t i = 0; i < entry; ++i) Press(host::kPadDown);
        Press(host::kPadA);
    }

    // The player-match sub-menu's first entry: the room creation menu opens and has settled. Its
    // rows take keys only once the creation header has unfolded.
    void OpenCreateMenu()
    {
        ASSERT_NO_FATAL_FAILURE(ChoosePlayerMatchEntry(0));
        const CPlayerMatchController& controller = Menu().playerMatch.Controller();
        ASSERT_TRUE(RunUntil([&] {
            return Menu().state == OnlineMenuState::kPlayerMatch && controller.State() == CPlayerMatchController::kStateCreateMenu;
        }, 60)) << "the player match opens its room creation menu";
        ASSERT_TRUE(RunUntil([] { return IsNetworkMenuHeaderSettled(); }, 120)) << "the creation header";
        for (int f = 0; f < 10; ++f) Step();
    }

    // The player-match sub-menu's second entry: the room search menu opens and has settled. Its
    // rows take a confirm only once the search header has slid in.
    void OpenSearchMenu()
    {
        ASSERT_NO_FATAL_FAILURE(ChoosePlayerMatchEntry(1));
        const CPlayerMatchController& controller = Menu().playerMatch.Controller();
        ASSERT_TRUE(RunUntil([&] {
            return Menu().state == OnlineMenuState::kPlayerMatch && controller.State() == CPlayerMatchController::kStateSearchMenu;
        }, 120)) << "player match " << controller.State();
        ASSERT_TRUE(RunUntil([] { return IsNetworkMenuHeaderSettled(); }, 120)) << "the search header";
        for (int f = 0; f < 10; ++f) Step();
    }
    // The rank and casual matching's menus: the condition holder, its setting menu and the rank
    // match's root menu.
    static CMatchingConditionMenu& Conditions() { return Menu().matching.process.conditionStep.holder; }
    static CNetworkConfigMenu& SettingMenu() { return Conditions().Menu(); }
    static CNetworkRankMatchRootMenu& RootMenu() { return Conditions().process.root; }

    // Moves the top menu's cursor to an entry and confirms it: the matching of the kind opens
    // (entry 0 casual, kind 0; entry 1 rank, kind 1). Its menus take keys once its header has
    // unfolded.
    void OpenMatchingFromTopMenu(int32_t entry, int32_t kind)
    {
        CLobbyMatchProcess& top = Menu().topMenu.mode.process;
        for (int i = 0; i < 8 && top.RootEntry() != entry; ++i) Press(top.RootEntry() < entry ? host::kPadDown : host::kPadUp);
        ASSERT_EQ(top.RootEntry(), entry);
        Press(host::kPadA);
        ASSERT_TRUE(RunUntil([&] { return Menu().state == OnlineMenuState::kMatching; }, 120)) << "state " << Menu().state;
        EXPECT_EQ(int32_t(Menu().matching.kind), kind);
        ASSERT_TRUE(RunUntil([] { return IsNetworkMenuHeaderSettled(); }, 120)) << "the matching header";
    }
    // The root menu opens again once the matching has stopped what it started: a search is stopped
    // on the storefront's worker, which decides when, so the bound is wall time.
    void RunUntilRootMenuInput()
    {
        ASSERT_TRUE(RunUntilLoaded([] { return RootMenu().state == CNetworkRankMatchRootMenu::kInput; }))
            << "root menu " << RootMenu().state << ", process " << Menu().matching.process.state;
    }
    void RunUntilSettingMenuInput(int32_t setMode)
    {
        ASSERT_TRUE(RunUntil([] { return SettingMenu().state == CNetworkConfigMenu::kInput; }, 600))
            << "setting menu " << SettingMenu().state << ", process " << Menu().matching.process.state;
        EXPECT_EQ(SettingMenu().mode, setMode) << "rank matching on set A (1), casual on set B (0)";
    }
    // The rank match's way of matching chosen in its root menu (0 auto search, 1 room list, 2
    // waiting battle); its setting menu takes input.
    void ChooseRootEntry(int32_t entry)
    {
        ASSERT_NO_FATAL_FAILURE(RunUntilRootMenuInput());
        ASSERT_NO_FATAL_FAILURE(ExpectTheWaysOnScreen());
        for (int i = 0; i < 4 && RootMenu().CursorEntry() != entry; ++i) Press(host::kPadDown);
        ASSERT_EQ(RootMenu().CursorEntry(), entry);
        EXPECT_EQ(RootMenu().visual.highlighted, entry) << "the highlight follows the pick list's cursor";
        Press(host::kPadA);
        ASSERT_NO_FATAL_FAILURE(RunUntilSettingMenuInput(1));
        EXPECT_EQ(Conditions().chosenItem, entry);
        // The root menu's window opened its sub-window on the setting menu's cursor row first.
        EXPECT_EQ(RootMenu().visual.window.state, ConfigWindowState::kShownWithSubWindow);
        EXPECT_EQ(SettingMenu().menuWindow, &RootMenu().visual.window);
    }
    // The root menu's pick list holds the three ways, each one that can be taken, under the rank
    // match's caption; the ways slide in on screen with the list's texts.
    static void ExpectTheWaysOnScreen()
    {
        const CNetworkOptionList& list = RootMenu().list;
        ASSERT_EQ(list.EntryCount(), 3);
        EXPECT_EQ(list.state, CNetworkOptionList::kInput);
        EXPECT_EQ(list.caption, "RANK MATCH");
        const char* const ways[3] = {"AUTO SEARCH", "ROOM LIST", "WAITING BATTLE"};
        for (int32_t entry = 0; entry < 3; ++entry) {
            EXPECT_EQ(list.entries[size_t(entry)].label, ways[entry]);
            EXPECT_TRUE(list.IsSelectable(entry));
            EXPECT_EQ(RootMenu().visual.options[entry].text, ways[entry]);
            EXPECT_NE(RootMenu().visual.options[entry].state, SettingOptionState::kUnset) << "way " << entry << " on screen";
        }
    }

    // One key of the keyboard pressed for a frame (with shift held for a capital) and let go.
    void TapKey(uint8_t vk, bool shift = false)
    {
        constexpr uint8_t kShiftKey = 16;
        if (shift) fake->SetKey(kShiftKey, true);
        fake->SetKey(vk, true);
        Step();
        fake->SetKey(vk, false);
        if (shift) fake->SetKey(kShiftKey, false);
        Step();
    }
    // A menu's text row, `rowsDown` rows below the cursor: its text entry opens on the row's text,
    // `erase` characters of it are erased and the text typed on the keyboard (capitals with shift).
    void TypeIntoTextRow(int rowsDown, size_t erase, const std::string& text)
    {
        for (int i = 0; i < rowsDown; ++i) Press(host::kPadDown);
        Press(host::kPadA);
        for (int f = 0; f < 10; ++f) Step();
        for (size_t i = 0; i < erase; ++i) TapKey(8);
        for (const char c : text) TapKey(uint8_t(c), c != ' ');
        TapKey(13);
        for (int f = 0; f < 20; ++f) Step();
    }
    // In the room creation menu: row 1's text entry starts on the offered name (the persona name
    // cut to 16), which is replaced by the name.
    void TypeRoomName(const std::string& name)
    {
        const std::string offered = CPlayerMatchRootCreateMenuProcess::MakeDefaultRoomName(GetOwnPersonaName());
        TypeIntoTextRow(1, offered.size() + 1, name);
    }

    // In the room: the extra menu (start) and its third row, the training; once the owner has
    // acknowledged it the online menu leaves for the character select of free play.
    void ChooseTheExtraMenusTraining()
    {
        CPlayerMatchExtraMenu& menu = GetRoomInRoomWindows().extraMenu;
        Press(host::kPadStart);
        ASSERT_TRUE(RunUntil([&] { return menu.FadeState() == 2; }, 60)) << "extra menu " << menu.FadeState();
        Press(host::kPadDown);
        Press(host::kPadDown);
        ASSERT_EQ(menu.SelectedSlot(), 2);
        Press(host::kPadA);
        ASSERT_TRUE(RunUntilLoaded([] { return GetSceneState().sceneId == 24; }))
            << "room " << GetNetworkRoom().State() << " training " << int(GetNetworkRoom().Flags().inTraining)
            << " player match " << Menu().playerMatch.Controller().State() << " menu " << Menu().state;
    }
    // From a character select the online menu left for: its leave question (cancel, then yes)
    // ends at the title; from the main menu "Online" enters the online menu again.
    void BackToOnlineThroughTheMainMenu()
    {
        ASSERT_TRUE(RunUntil(
            [&] {
                if (CharaSelectMessageDialog() == nullptr) Press(host::kPadB);
                return CharaSelectMessageDialog() != nullptr;
            },
            600));
        for (int f = 0; f < 20; ++f) Step();
        Press(host::kPadUp);
        Press(host::kPadA);
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneTitle || GetSceneState().sceneId == kSceneMainMenu; }, 600))
            << "scene " << GetSceneState().sceneId;
        ASSERT_TRUE(RunUntil(
            [&] {
                if (GetSceneState().sceneId == kSceneTitle) Press(host::kPadA);
                return GetSceneState().sceneId == kSceneMainMenu;
            },
            2000))
            << "scene " << GetSceneState().sceneId;
        for (int f = 0; f < 40; ++f) Step();
        // The menu may remember the row it was left on: the cursor is walked to "Online".
        for (int i = 0; i < 8 && CMainMenuCS::Instance().cursor != 2; ++i) {
            Press(CMainMenuCS::Instance().cursor < 2 ? host::kPadDown : host::kPadUp);
            for (int f = 0; f < 8; ++f) Step();
        }
        ASSERT_EQ(CMainMenuCS::Instance().cursor, 2);
        ASSERT_TRUE(RunUntil(
            [&] {
                if (GetSceneState().sceneId == kSceneMainMenu) Press(host::kPadA);
                return GetSceneState().sceneId == kSceneOnlineMenu;
            },
            400))
            << "scene " << GetSceneState().sceneId << " cursor " << CMainMenuCS::Instance().cursor;
    }

    // The top menu's base layer and its own parts once they have slid in: the online slide show,
    // the background switcher watching for a character change, the help bar with message 0 (the
    // button icons without a text), the character panel shown, the avatars' reflection layer made.
    void ShowsTheTopMenuParts()
    {
        ASSERT_TRUE(RunUntil([] { return Menu().helpBar.state == NetworkPanelPhase::kShown && Menu().characterPanel.state == MyCharacterPanelState::kShown; }, 120))
            << "help bar " << Menu().helpBar.state << ", panel " << int(Menu().characterPanel.state);
        EXPECT_TRUE(CNetworkMenuBackground::Get().IsBuilt());
        const int32_t picture = CNetworkMenuBackground::Get().SlideShowPicture();
        EXPECT_TRUE(picture >= 0 && picture < 12) << picture;
        // The entry character settled after the profile upload may change the background first:
        // its picture loads on a loader thread, so the wait lasts up to the test's one limit.
        EXPECT_TRUE(RunUntilLoaded([] { return CNetworkMenuBgSwitcher::Get().state == 1; }))
            << "background switcher " << CNetworkMenuBgSwitcher::Get().state;
        // The player's character's illustration loads on its thread too, and the switcher then
        // watches again.
        EXPECT_TRUE(RunUntilLoaded([] { return CNetworkMenuIllustSwitcher::Get().state == 1; }))
            << "illustration switcher " << CNetworkMenuIllustSwitcher::Get().state;
        EXPECT_NE(FindLoadedNetworkIllustSlot(), nullptr) << "the player's character's illustration";
        const CNetworkMenuHelpBar& bar = Menu().helpBar;
        EXPECT_EQ(bar.messageId, 1) << "the top menu's own guide row";
        EXPECT_TRUE(bar.icon);
        EXPECT_EQ(bar.layer, 110);
        EXPECT_EQ(Menu().characterPanel.openMark, 101);
        EXPECT_TRUE(GetNetworkAvatarReflectionLayer().created);
        // The rows' mode icons have slid in; the list cursors and the searching banner were built
        // with the menu's resources.
        const CNetworkEightItemList& icons = Menu().topMenu.mode.process.visual.items;
        EXPECT_EQ(icons.count, 8);
        EXPECT_TRUE(RunUntil([&] { return icons.state == IconListState::kShown; }, 60)) << "icons " << int(icons.state);
        EXPECT_TRUE(RankingCursorAnime().IsReady());
        EXPECT_TRUE(MemberCursorAnime().IsReady());
        EXPECT_TRUE(IsSearchingBannerLoaded());
    }

    // The leave dialog of a lost connection (66-69) answered, then the closing to the title.
    void LeavesThroughTheLeaveDialog()
    {
        ASSERT_TRUE(RunUntil([] { return Menu().state == OnlineMenuState::kLeaveDialog; }, 3000)) << "state " << Menu().state;
        const int32_t dialog = Dialog();
        EXPECT_TRUE(dialog >= 66 && dialog <= 69) << dialog;
        for (int t = 0; t < 60 && Menu().state == OnlineMenuState::kLeaveDialog; ++t) {
            Press(host::kPadA);
            for (int f = 0; f < 10 && Menu().state == OnlineMenuState::kLeaveDialog; ++f) Step();
        }
        ASSERT_NO_FATAL_FAILURE(ClosesToTheTitle());
    }

    // The closing: the disconnect notice (7), the fade, the title in its entry mode 1; watch sees
    // every frame from the notice to the title.
    void ClosesToTheTitle(const std::function<void()>& watch = {})
    {
        ASSERT_TRUE(RunUntil([] { return Menu().state == OnlineMenuState::kDisconnectNotice; }, 3000)) << "state " << Menu().state;
        EXPECT_EQ(Dialog(), 7);
        ASSERT_TRUE(RunUntil(
            [&] {
                if (watch) watch();
                return GetSceneState().sceneId == kSceneTitle;
            },
            3000));
        EXPECT_EQ(GetSceneState().titleEntryMode, 1);
    }

    // The player's registered replay: the blob in the player's cloud data slot 2.
    void UploadOwnReplayBlob(const std::vector<uint8_t>& blob)
    {
        CNpAccountId self;
        self.valid = 1;
        self.id = user_.Id();
        CNpCppWebApiTitleCloudStorageSetDataInfoThenUploadData upload;
        upload.SetData(blob.size());
        upload.SetSlotId(2);
        upload.SetDataBytes(blob.data(), blob.size());
        upload.SetInfo("");
        upload.SetCloudTargetAccount(&self);
        ASSERT_EQ(world_.Run(user_, upload), kNpResultSuccess);
    }

    SessionTestWorld world_;
    SessionTestUser& user_ = world_.Add("player");
    std::optional<OnlineContextBinding> binding_;
};
