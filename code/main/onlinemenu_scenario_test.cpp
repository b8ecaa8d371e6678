// The online menu reached the way a player reaches it: boot, title and main menu with scripted
// pads through the real scene switch, then "Online" over an in-process storefront hub: the
// now-loading animation, the opening fade, the sign-in and the profile upload notices, the top
// menu; a cancel there asks whether to leave, and yes closes the connection with its notice and fades
// back to the title. The top menu's BGM window previews a BGM and keeps the choice. The same
// with a lobby join waiting (the invitation notice picks the pad), and with the service going away
// while the top menu is open (a leave dialog, then the title). The top menu's player-match sub-menu
// opens the room creation menu, which creates a room and opens it as its owner. The top menu
// stands over the online background with the help bar and the player's character panel; leaving
// stops the background and illustration switchers before the resources go. The rankings entry
// lists other players' scores of the overall board with the player's own entry looked up beside
// it, changes the ranking kind, lets the window follow the cursor down, and cancel goes back to the
// top menu. Button 0 at the top menu opens the player's own profile with its pages and its search
// conditions.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>
#include <thread>
#include <optional>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/main/drawntexts_fixture.h"
#include "code/main/onlinemenu_scenario_fixture.h"
#include "code/scene/networkmenucs/matching/matchingdialog.h"
#include "code/scene/mainmenu/mainmenu.h"
#include "code/scene/networkmenucs/matching/networkrankmatchrootmenu.h"
#include "code/scene/networkmenucs/networkmenuresource.h"
#include "code/scene/networkmenucs/networkmenu.h"
#include "code/scene/networkmenucs/networkmenubgm.h"
#include "code/scene/networkmenucs/ranking/rankinglistprocess.h"
#include "code/scene/networkmenucs/ranking/rankingpagedata.h"
#include "code/scene/networkmenucs/resources/cards/netplayerboardcache.h"
#include "code/scene/networkmenucs/resources/cards/replayboard.h"
#include "code/scene/networkmenucs/resources/chara/netavatarreflection.h"
#include "code/scene/networkmenucs/resources/tables/bgmlist.h"
#include "code/scene/networkmenucs/topmenu/lobbymatchrequest.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/netwidgets/netillustswitcher.h"
#include "code/scene_sub/netwidgets/netmenubackground.h"
#include "code/scene_sub/netwidgets/netmenuheader.h"
#include "code/scene_sub/netwidgets/netpopupset.h"
#include "code/scene_sub/netwidgets/netroominfowindow.h"
#include "code/sceneproc/loading/nowloading.h"
#include "librariesandsdks/gamelibrary/soundproc.h"
#include "network/match/matchrecords.h"
#include "network/match/onlineflags.h"
#include "network/profile/networkprofile.h"
#include "network/room/networkroom.h"
#include "network/testing/networkteardown.h"
#include "network/transport/netframe.h"
#include "platform/cloud/leaderboardrequests.h"
#include "platform/sessions/sessionusers_test.h"
#include "platform/storefront/onlinecontext.h"
#include "platform/storefront/steamsession.h"
#include "tools/sample_bgselect.h"
#include "tools/sample_netdialog.h"
#include "tools/sample_netmenu.h"

namespace {

class OnlineMenuScenario : public OnlineMenuScenarioFixture {
protected:
    // Other players' scores on a ranking board: player i (0-based) records 2000 - 10 i with the
    // details of the overall ranking rows (its name "rival<i + 1>").
    void SeedRankingBoard(int32_t board, int32_t players)
    {
        CreateSteamLeaderboards();
        for (int32_t i = 0; i < players; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "rival%02d", i + 1);
            SessionTestUser& rival = world_.Add(name);
            // Kind, flag, two values, two counts, a value, the 48-byte name, the character record.
            std::vector<uint8_t> details(4 + 2 + 4 + 2 + 2 + 4, 0);
            details[3] = 4;
            details.insert(details.end(), name, name + std::strlen(name));
            details.resize(4 + 2 + 4 + 2 + 2 + 4 + 48 + 14, 0);
            CNpCppWebApiLeaderboardsRecordScore record;
            record.SetBoard(board);
            record.SetScore(2000 - 10 * i);
            record.SetScoreData(nullptr, 0, details.data(), details.size());
            ASSERT_TRUE(rival.As([&] { return record.Start(1); }));
            const auto until = LoadedWaitUntil();
            while (record.Poll() && std::chrono::steady_clock::now() < until) {
                world_.Frame();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ASSERT_EQ(record.Result(), kNpResultSuccess) << name;
        }
    }
};

TEST_F(OnlineMenuScenario, SignsInOpensTheTopMenuAndCancelLeadsToTheTitle)
{
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    // The matching dialog's four cards are the board cache's outside holders: the menu's bulk
    // card load has read them.
    const CNetworkPlayerBoardCache& cache = GetNetworkPlayerBoardCache();
    ASSERT_EQ(cache.holderCount, 4);
    EXPECT_EQ(cache.holders[0], &GetMatchingDialog().cards.sides[0].first);
    EXPECT_EQ(cache.holders[3], &GetMatchingDialog().cards.sides[1].second);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(cache.holders[size_t(i)]->state.load(), kBoardDone) << "holder " << i;
    EXPECT_EQ(GetNetworkMenuMusicWords().request, 41) << "the first online menu asks for music 41";
    EXPECT_EQ(GetStoredMenuMusic(), 41);
    EXPECT_TRUE(IsMenuMusicChosen());
    ASSERT_NO_FATAL_FAILURE(ShowsTheTopMenuParts());
    // Declining the leave question (cancel picks no) keeps the top menu.
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([] { return Dialog() == 105 && IsNetworkDialogFullyOpen(); }, 120));
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([] { return !IsNetworkDialogActive(); }, 120));
    for (int f = 0; f < 10; ++f) Step();
    EXPECT_EQ(Menu().state, OnlineMenuState::kTopMenu);
    // A room's chat from this visit does not outlive the way to the title.
    GetChatLog().AddNotice(ChatLogStamp{}, "room", 0, 0);
    ASSERT_NO_FATAL_FAILURE(LeaveFromTheTopMenu());
    // While the scene leaves, both switchers stop before the resources are released.
    bool backgroundStopped = false;
    bool illustStopped = false;
    ASSERT_NO_FATAL_FAILURE(ClosesToTheTitle([&] {
        backgroundStopped = backgroundStopped || CNetworkMenuBgSwitcher::Get().state == 5;
        illustStopped = illustStopped || CNetworkMenuIllustSwitcher::Get().state == 5;
    }));
    EXPECT_TRUE(backgroundStopped);
    EXPECT_TRUE(illustStopped);
    EXPECT_FALSE(GetNetworkAvatarReflectionLayer().created) << "released with the scene";
    EXPECT_EQ(GetChatLog().Count(), 0);
}

TEST_F(OnlineMenuScenario, TheTopMenuBgmWindowPreviewsAndKeepsTheChoice)
{
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    CNetworkBgmSelectWindow& window = Menu().topMenu.mode.bgmWindow;
    const auto choosing = [&] { return window.State() == CNetworkBgmSelectWindow::kChoosing; };
    Press(host::kPadStart);
    ASSERT_TRUE(RunUntil(choosing, 120)) << "button 8 opens the window";
    EXPECT_EQ(window.CursorEntry(), 0) << "on music 41";
    // The fixed entries (41, random, none), then the list file's; entry 5 is music 1.
    for (int i = 0; i < 5; ++i) Press(host::kPadRight);
    ASSERT_EQ(window.CursorEntry(), 5);
    const int32_t number = GetBgmList().entries[5].number;
    ASSERT_EQ(number, 1);
    EXPECT_EQ(GetCurrentBgm(), 41);
    Press(host::kPadA);
    // The preview loads on a thread: the window previews until then, and a quick load may already
    // have ended it within the press's frames.
    EXPECT_TRUE(window.State() == CNetworkBgmSelectWindow::kPreviewing || GetCurrentBgm() == number)
        << "state " << window.State();
    ASSERT_TRUE(RunUntil(choosing, 600)) << "the preview loads";
    EXPECT_EQ(GetCurrentBgm(), number) << "the preview plays after its load";
    EXPECT_EQ(window.RowValue(), 5);
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([&] { return !window.IsBusy(); }, 120));
    EXPECT_EQ(GetStoredMenuMusic(), number) << "cancel keeps the preview";
    EXPECT_EQ(Menu().state, OnlineMenuState::kTopMenu);

    Press(host::kPadStart);
    ASSERT_TRUE(RunUntil(choosing, 120));
    EXPECT_EQ(window.CursorEntry(), 5) << "a second entry finds the choice";
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([&] { return !window.IsBusy(); }, 120));
    ASSERT_NO_FATAL_FAILURE(LeaveFromTheTopMenu());
    ASSERT_NO_FATAL_FAILURE(ClosesToTheTitle());
}

// The layout of the player's card the popup beside the top menu shows once it has slid in; none
// before.
std::optional<PlayerCardLayout> ShownCardLayout()
{
    const CNetworkMenuPopupSet& popups = GetNetworkMenuPopupSet();
    if (popups.current < 0 || popups.panels[popups.current].state != PopupPanelState::kShown) return std::nullopt;
    return GetNetworkPlayerBoardCache().cards[size_t(PopupCardSlot(popups.current))].layout;
}

TEST_F(OnlineMenuScenario, TheTopMenuShowsTheCardAndOpensWhatItsEntriesName)
{
    CDrawnTextRecorder texts;
    texts.SetScreen("online top menu");
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    CLobbyMatchProcess& process = Menu().topMenu.mode.process;
    EXPECT_EQ(process.RootEntry(), 0);
    ASSERT_TRUE(RunUntil([] { return ShownCardLayout() == PlayerCardLayout::kCasualMatchPopup; }, 120)) << "the casual-match card slides in";
    // Down moves the cursor and the card follows: 1 the rank-match card, 2 the player-match card,
    // the others the plain card.
    for (const PlayerCardLayout layout :
         {PlayerCardLayout::kRankMatchPopup, PlayerCardLayout::kPlayerMatchPopup, PlayerCardLayout::kPlainPopup}) {
        Press(host::kPadDown);
        ASSERT_TRUE(RunUntil([&] { return ShownCardLayout() == layout; }, 120)) << "entry " << process.RootEntry();
        if (process.RootEntry() != 2) continue;
        // Row 2's highlight plays and its two sub-entries unfold beside it.
        const CNetworkRowListVisual& rows = process.visual.rowList;
        EXPECT_TRUE(rows.rows[2].IsLoaded(CNetworkAnimSet7::kActive)) << "built from the cursor data";
        EXPECT_TRUE(rows.rows[2].activeRequest);
        EXPECT_FALSE(rows.rows[1].activeRequest);
        // They unfold 50 pixels to the right and fade in over 5 frames; the row's highlight ends
        // its appear and plays its active loop.
        int32_t unfolding = 0;
        ASSERT_TRUE(RunUntil([&] {
            unfolding += rows.subMenu.entries[1].state == SubMenuEntryState::kUnfolding ? 1 : 0;
            return rows.subMenu.entries[1].state == SubMenuEntryState::kUnfolded;
        }, 30));
        EXPECT_LE(unfolding, 5);
        EXPECT_EQ(int(rows.subMenu.entries[1].slide.position), 50);
        EXPECT_EQ(int(rows.subMenu.entries[1].fade.position), 255);
        EXPECT_TRUE(RunUntil([&] { return rows.rows[2].state == RowHighlightState::kActive; }, 30))
            << "row state " << int(rows.rows[2].state);
        const NetworkMenuHeaderKind band = CNetworkMenuHeader::Get().state.kind;
        EXPECT_EQ(band, NetworkMenuHeaderKind::kSubMenu) << "the header's sub-menu band";
    }
    EXPECT_EQ(process.RootEntry(), 3);

    // Entry 1 opens rank matching; a cancel in its root menu comes back to the top menu.
    Press(host::kPadUp);
    Press(host::kPadUp);
    Press(host::kPadA);
    const CNetworkRankMatchRootMenu& root = Menu().matching.process.conditionStep.holder.process.root;
    ASSERT_TRUE(RunUntil([&] { return Menu().state == OnlineMenuState::kMatching && root.state == CNetworkRankMatchRootMenu::kInput; }, 600));
    EXPECT_EQ(Menu().matching.kind, MatchingKind::kRank);
    // The illustration turns to its second expression, which carries the player's name plate.
    const CNetworkIllustSlot* illust = FindLoadedNetworkIllustSlot();
    ASSERT_NE(illust, nullptr) << "selection " << GetNetworkIllustSelection().current << " switcher "
                               << CNetworkMenuIllustSwitcher::Get().state;
    // The switcher turns it once the illustration loader thread has the picture: wait for it.
    EXPECT_TRUE(RunUntilLoaded([&] { return illust->phase == IllustPhase::kSecondExpression; }));
    const CNetworkIllustNameplate plate = LocalPlayerNameplate();
    EXPECT_TRUE(plate.show);
    EXPECT_TRUE(plate.name.valid);
    EXPECT_EQ(plate.grade, GetLocalProfile().stored.rank);
    // The name shows in the warning colour once the player has left one match in five (20 at
    // least while fewer than 100 are counted).
    {
        CNetworkPlayerProfile& profile = GetLocalProfile();
        const int64_t keptLeft = profile.disconnectCount, keptPlayed = profile.matchCount;
        struct Case { int64_t left, played; bool warning; };
        for (const Case& c : {Case{0, 0, false}, Case{19, 50, false}, Case{20, 50, true}, Case{39, 200, false},
                              Case{40, 200, true}}) {
            profile.disconnectCount = c.left;
            profile.matchCount = c.played;
            EXPECT_EQ(LocalPlayerNameplate().name.warning, c.warning) << c.left << " of " << c.played;
        }
        profile.disconnectCount = keptLeft;
        profile.matchCount = keptPlayed;
    }
    // The rank-match header unfolds and stays: the lobby menu's hand-over does not fold it.
    for (int f = 0; f < 60; ++f) Step();
    EXPECT_TRUE(CNetworkMenuHeader::Get().Is(NetworkMenuHeaderKind::kRankMatch, NetworkMenuHeaderStep::kShown))
        << "the rank-match header shown";
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([&] { return Menu().state == OnlineMenuState::kTopMenu && process.state == LobbyMenuState::kRootMenu; }, 600));
    EXPECT_TRUE(RunUntil([] { return CNetworkMenuHeader::Get().Shows(NetworkMenuHeaderKind::kNone); }, 60))
        << "the rank-match header folds";

    // Entry 2 unfolds the sub-menu; its entry 0 creates a room.
    Press(host::kPadDown);
    Press(host::kPadDown);
    Press(host::kPadA);
    ASSERT_EQ(process.state, LobbyMenuState::kSubMenu);
    EXPECT_EQ(Menu().helpBar.messageId, 2) << "the sub-menu's guide";
    Step();
    EXPECT_TRUE(process.visual.rowList.rows[2].inactiveRequest) << "the sub-menu has the focus";
    EXPECT_TRUE(process.visual.rowList.subMenu.cursor.activeRequest);
    EXPECT_TRUE(RunUntil([&] { return process.visual.rowList.rows[2].state == RowHighlightState::kInactive; }, 30))
        << "the row turns to its inactive look, state " << int(process.visual.rowList.rows[2].state);
    // The sub-menu's cursor stands at y 190 + 40 x entry and slides to the entry chosen in 5 frames.
    const CPosMover& subCursor = process.visual.rowList.subMenu.cursorY;
    EXPECT_EQ(int(subCursor.position), 190);
    for (const auto& [key, entryY] : {std::pair{host::kPadDown, 230}, std::pair{host::kPadUp, 190}}) {
        const int32_t fromY = int(subCursor.position);
        std::vector<uint16_t> pads(4, 0);
        pads[0] = key;
        Step(pads);
        // Four frames on the way, the fifth on the entry.
        int32_t onTheWay = 0;
        for (int f = 0; f < 20 && int(subCursor.position) != entryY; ++f) {
            const int32_t y = int(subCursor.position);
            if (y != fromY) ++onTheWay;
            Step();
        }
        EXPECT_EQ(int(subCursor.position), entryY);
        EXPECT_EQ(onTheWay, 4) << "frames to y " << entryY;
    }
    Press(host::kPadA);
    const CPlayerMatchController& controller = Menu().playerMatch.Controller();
    ASSERT_TRUE(RunUntil([&] {
        return Menu().state == OnlineMenuState::kPlayerMatch && controller.State() == CPlayerMatchController::kStateCreateMenu;
    }, 60)) << "the player match opens its room creation menu";
    EXPECT_TRUE(CNetworkMenuHeader::Get().IsPlayerMatchCreateShown()) << "header kind " << int(CNetworkMenuHeader::Get().state.kind);
    // Cancelling the creation menu (it takes keys once its header has unfolded) leads back to the
    // top menu, which opens in its sub-menu.
    ASSERT_TRUE(RunUntil([] { return IsNetworkMenuHeaderSettled(); }, 60));
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([&] { return Menu().state == OnlineMenuState::kTopMenu && process.state == LobbyMenuState::kSubMenu; }, 600))
        << "state " << Menu().state << " player match " << controller.State() << " top menu " << process.state;

    // With the online services away entry 0 is refused with its dialog and nothing is taken.
    GetLobbyMatchRequest().availability = -1;
    Press(host::kPadB);
    ASSERT_EQ(process.state, LobbyMenuState::kRootMenu);
    Press(host::kPadUp);
    Press(host::kPadUp);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([] { return Dialog() == 190 && IsNetworkDialogFullyOpen(); }, 120));
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([&] { return process.state == LobbyMenuState::kRootMenu; }, 120));
    EXPECT_EQ(process.resultReady, 0);
    EXPECT_EQ(Menu().state, OnlineMenuState::kTopMenu);
    GetLobbyMatchRequest().availability = 0;

    ASSERT_NO_FATAL_FAILURE(LeaveFromTheTopMenu());
    ASSERT_NO_FATAL_FAILURE(ClosesToTheTitle());
    // Every text drawn on the way reads as words of the game's own.
    for (const std::string& text : texts.Unreadable()) ADD_FAILURE() << "unreadable text on " << text;
    for (const std::string& pair : texts.Overlapping()) ADD_FAILURE() << "texts over each other on " << pair;
}

// Button 0 at the top menu opens the player's own profile: the statistics of the character played
// with the profile's total, the matchup of the character under the row cursor, the battle activity
// page, whose start opens the search conditions; a character taken there narrows the statistics;
// cancel closes the profile.
TEST_F(OnlineMenuScenario, TheOwnProfileShowsItsPagesAndNarrowsItsStatistics)
{
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    ASSERT_GE(GetCharaOrderCount(), 1);
    const int32_t chara = GetCharaAtOrderPos(0);
    CharaVersusRow& row = GetLocalProfile().stored.versusStats[chara];
    row.played[chara] += 12;
    row.won[chara] += 3;
    row.played[kProfileTotalIndex] += 12;
    row.won[kProfileTotalIndex] += 3;
    row.rating = 1234567890;
    CharaVersusRow& all = GetLocalProfile().stored.versusStats[kProfileTotalIndex];
    all.played[kProfileTotalIndex] += 12;
    all.won[kProfileTotalIndex] += 3;

    CLobbyMatchProcess& process = Menu().topMenu.mode.process;
    CReplayBoard& board = Menu().topMenu.mode.replayBoard;
    Press(host::kPadX);
    CNetworkPlayerInfoPanel& panel = board.panel;
    ASSERT_TRUE(RunUntil([&] { return panel.state == PlayerInfoPanelState::kShowingPages; }, 120)) << "panel " << int(panel.state);
    // Page 0: the profile board with the most played character's picture and the match counts.
    EXPECT_EQ(panel.boardData.pictureCharacter, chara);
    EXPECT_EQ(panel.boardData.countA, 12u);
    EXPECT_EQ(panel.boardData.rateNumerator, 3u);
    Press(host::kPadRight);
    ASSERT_EQ(panel.page, 1);
    // The statistics row leads with the character's figure, drawn into the list's page.
    EXPECT_TRUE(panel.statsPageList.rendered);
    EXPECT_EQ(panel.statsPageList.entries[0].avatar.character, chara);
    EXPECT_TRUE(panel.statsPageList.entries[0].avatar.figure.set) << "the figure has the avatar graphics";
    ASSERT_EQ(panel.statsList.count, 1);
    EXPECT_EQ(panel.statsList.entries[0].character, chara);
    EXPECT_EQ(panel.statsList.entries[0].values[0], 99999999u) << "points shown at most 99,999,999";
    EXPECT_EQ(panel.statsList.total.character, kProfileTotalIndex);
    Press(host::kPadStart);
    EXPECT_EQ(panel.statsSortKey, 0) << "one character: the key does not cycle";

    Press(host::kPadRight);
    ASSERT_EQ(panel.recordList.count, 1);
    ASSERT_EQ(panel.countList.count, 1);
    EXPECT_EQ(panel.countList.entries[0].countA, 12u);
    EXPECT_EQ(panel.countList.entries[0].countB, 3u);
    EXPECT_TRUE(panel.matchupBoard.list.entries[0].countRow.avatar.figure.set) << "the matchup row's figure";

    for (int i = 0; i < 3; ++i) Press(host::kPadRight);
    ASSERT_EQ(panel.page, CNetworkPlayerInfoPanel::kActivityPage);
    Press(host::kPadStart);
    ASSERT_EQ(board.state, CReplayBoard::kFilter);
    ASSERT_TRUE(RunUntil([&] { return board.filterWindow.state == SearchConditionWindowState::kInput; }, 60));
    // Row 2 to the first character, then confirm.
    Press(host::kPadDown);
    Press(host::kPadDown);
    Press(host::kPadRight);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([&] { return board.state == CReplayBoard::kList; }, 60));
    EXPECT_TRUE(board.filterApplied);
    EXPECT_NE(board.filter.oneCharacter, 0);
    EXPECT_EQ(panel.activity.statistics, panel.activityBlock.get()) << "the activity page reads the narrowed log";

    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([&] { return process.state == LobbyMenuState::kRootMenu && Menu().topMenu.mode.state == LobbyModeState::kMenu; }, 600))
        << "board " << board.state << " mode " << Menu().topMenu.mode.state;
    ASSERT_NO_FATAL_FAILURE(LeaveFromTheTopMenu());
    ASSERT_NO_FATAL_FAILURE(ClosesToTheTitle());
}

TEST_F(OnlineMenuScenario, AWaitingLobbyJoinPicksThePadAndOpensThePlayerMatch)
{
    // A lobby named on the command line: the title leads straight to the online menu.
    LobbyJoinRequestPendingWord() = true;
    CMainMenuCS::Instance().cursor = 0;
    WakeUp();
    ASSERT_TRUE(RunUntil([] { return GetBootScene().state == 5 || GetSceneState().sceneId != kBootSceneId; }, 2000));
    if (GetSceneState().sceneId == kBootSceneId) Press(host::kPadStart);
    ASSERT_TRUE(RunUntil([] { return IsTitleScriptRunning() || GetSceneState().sceneId == kSceneOnlineMenu; }, 5000));
    for (int i = 0; i < 40 && GetSceneState().sceneId != kSceneOnlineMenu; ++i) Step();
    if (GetSceneState().sceneId != kSceneOnlineMenu) Press(host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneOnlineMenu; }, 600));
    ASSERT_TRUE(RunUntil([] { return Menu().state == OnlineMenuState::kInvitationNotice; }, 5000)) << "the invitation notice";
    EXPECT_EQ(Dialog(), 80);
    for (int f = 0; f < 30; ++f) Step();
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([] { return Menu().state == OnlineMenuState::kSignIn; }, 600)) << "the pad press closes the notice";
    EXPECT_TRUE(Menu().signIn.padChosen);
    EXPECT_EQ(Menu().invitationKind, 1);
    EXPECT_EQ(CMainMenuCS::Instance().cursor, 2) << "the main menu comes back on the online entry's place";
    // The invitation opens the player match, which joins the invited lobby.
    bool joining = false;
    const CPlayerMatchController& controller = Menu().playerMatch.Controller();
    ASSERT_TRUE(RunUntil([&] {
        joining = joining || (Menu().state == OnlineMenuState::kPlayerMatch && controller.State() == CPlayerMatchController::kStateJoining &&
                              controller.ReturnKind() == CPlayerMatchController::kReturnInvitation);
        return controller.State() == CPlayerMatchController::kStateFailed;
    }, 6000)) << "state " << Menu().state << " player match " << controller.State();
    EXPECT_TRUE(joining) << "the invitation joins the lobby";
    // No lobby of that id exists: the room can no longer be joined (message 125); closing the
    // message leads back to the player match's own choice, the storefront overlay's join.
    EXPECT_EQ(Dialog(), 125);
    EXPECT_EQ(controller.ReturnKind(), CPlayerMatchController::kReturnMenu);
    for (int t = 0; t < 60 && controller.State() == CPlayerMatchController::kStateFailed; ++t) {
        Press(host::kPadA);
        for (int f = 0; f < 10 && controller.State() == CPlayerMatchController::kStateFailed; ++f) Step();
    }
    ASSERT_TRUE(RunUntil([&] { return controller.State() == CPlayerMatchController::kStateLobbyJoin; }, 600));
    EXPECT_EQ(Menu().state, OnlineMenuState::kPlayerMatch);
}

// An invitation accepted while the player is in the main menu pulls the menu away: the title hands
// the player to the online menu, which shows the invitation.
TEST_F(OnlineMenuScenario, AnInvitationAcceptedInTheMainMenuLeadsToTheOnlineMenu)
{
    ASSERT_NO_FATAL_FAILURE(EnterMainMenuFromBoot());
    for (int f = 0; f < 10; ++f) Step();
    ASSERT_EQ(GetSceneState().sceneId, kSceneMainMenu);
    RequestPendingLobbyJoin(4242);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneOnlineMenu; }, 600)) << "scene " << GetSceneState().sceneId;
    ASSERT_TRUE(RunUntil([] { return Menu().state == OnlineMenuState::kInvitationNotice; }, 5000)) << "the invitation notice";
    EXPECT_EQ(Dialog(), 80);
}

// A join request that arrives while the top menu is up (an invitation accepted in the overlay) is
// held until the player match it opens has taken it: the player match joins that lobby.
TEST_F(OnlineMenuScenario, AJoinRequestAtTheTopMenuIsJoinedByThePlayerMatch)
{
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    RequestPendingLobbyJoin(4242);
    const CPlayerMatchController& controller = Menu().playerMatch.Controller();
    ASSERT_TRUE(RunUntil([&] { return Menu().state == OnlineMenuState::kPlayerMatch && controller.State() == CPlayerMatchController::kStateJoining; },
                         3000))
        << "state " << Menu().state << " player match " << controller.State();
    EXPECT_EQ(controller.ReturnKind(), CPlayerMatchController::kReturnInvitation) << "joined by the request";
    EXPECT_FALSE(IsLobbyJoinRequested()) << "the player match took the request";
}

TEST_F(OnlineMenuScenario, TheServiceGoingAwayAtTheTopMenuLeavesThroughALeaveDialog)
{
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    world_.hub.SetServerConnected(false);
    ASSERT_NO_FATAL_FAILURE(LeavesThroughTheLeaveDialog());
}

TEST_F(OnlineMenuScenario, ThePlayerMatchCreatesARoomFromItsMenuAndLeavesWhenTheServiceGoesAway)
{
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    // The player-match sub-menu's first entry creates a room.
    ASSERT_NO_FATAL_FAILURE(OpenCreateMenu());
    const CPlayerMatchController& controller = Menu().playerMatch.Controller();
    // The start button confirms the menu on any row: message 28 while the room is made.
    Press(host::kPadStart);
    ASSERT_TRUE(RunUntil([&] { return controller.State() == CPlayerMatchController::kStateCreating; }, 60));
    EXPECT_EQ(Dialog(), 28);
    EXPECT_EQ(GetCurrentRoomSettings().rules[0], 7) << "the room size row at its default";
    ASSERT_TRUE(RunUntilLoaded([&] { return controller.State() == CPlayerMatchController::kStateInRoom; }))
        << "player match " << controller.State() << " room " << GetNetworkRoom().State() << " dialog " << Dialog();
    EXPECT_TRUE(controller.CreatedRoom());
    EXPECT_TRUE((GetNetworkRoom().OpenFlags() & CNetworkRoom::kOpenOwner) != 0);
    // The service going away ends the player match with the lost-connection step.
    world_.hub.SetServerConnected(false);
    ASSERT_TRUE(RunUntil([] { return Menu().state != OnlineMenuState::kPlayerMatch; }, 600));
    EXPECT_EQ(Menu().playerMatch.result, 12);
    // The online menu's leave dialog, then the title.
    ASSERT_TRUE(RunUntil([] { return Menu().state == OnlineMenuState::kLeaveDialog; }, 3000)) << "state " << Menu().state;
    for (int t = 0; t < 60 && Menu().state == OnlineMenuState::kLeaveDialog; ++t) {
        Press(host::kPadA);
        for (int f = 0; f < 10 && Menu().state == OnlineMenuState::kLeaveDialog; ++f) Step();
    }
    ASSERT_NO_FATAL_FAILURE(ClosesToTheTitle());
}

TEST_F(OnlineMenuScenario, TheRankingsListTheBoardAndCancelGoesBackToTheTopMenu)
{
    ASSERT_NO_FATAL_FAILURE(SeedRankingBoard(27, 20));
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    CLobbyMatchProcess& process = Menu().topMenu.mode.process;
    for (int i = 0; i < 12 && process.RootEntry() != 4; ++i) {
        Press(host::kPadDown);
        for (int f = 0; f < 8; ++f) Step();
    }
    ASSERT_EQ(process.RootEntry(), 4) << "the rankings entry";
    Press(host::kPadA);
    CNetworkRankingMode& ranking = Menu().ranking;
    // The board's pages come from the storefront through the ranking request's worker thread: the
    // waits for them are bounded by wall time, not by frames.
    ASSERT_TRUE(RunUntilLoaded([&] { return Menu().state == OnlineMenuState::kRankingList && ranking.state == CNetworkRankingMode::kBrowsing; }))
        << "menu " << Menu().state << ", list " << ranking.state;
    EXPECT_EQ(ranking.group, 0);
    EXPECT_EQ(ranking.total, 20);
    EXPECT_EQ(GetNowLoading().animationLayer, 800) << "the list's first page loaded behind the now-loading animation";
    EXPECT_GE(GetNowLoading().frameCounter, 1);
    // The shown rows: ranks from the top, the best score first, with the names their details carry.
    const CNetworkRankingPageData& rows = GetRankingPageData();
    const auto shows = [&](int32_t firstRank) {
        if (rows.listStatus != RankingListStatus::kShown || rows.RowCount(0) < 8) return false;
        for (int32_t i = 0; i < 8; ++i) {
            const CRankingRow* row = rows.Row(0, i);
            char name[16];
            std::snprintf(name, sizeof name, "rival%02d", firstRank + i);
            if (row == nullptr || row->kind != kRankingRowFilled || row->rank != firstRank + i ||
                std::strcmp(row->name, name) != 0 || row->scoreLo != uint32_t(2010 - 10 * (firstRank + i))) {
                return false;
            }
        }
        return true;
    };
    ASSERT_TRUE(RunUntilLoaded([&] { return shows(1); })) << "ranks 1-8";
    // The player's own entry is looked up beside the list: found or known to be missing.
    ASSERT_TRUE(RunUntilLoaded([&] { return ranking.ownState == RankingPageState::kLoaded; }));
    EXPECT_TRUE(rows.fetchStatus == 7 || rows.fetchStatus == 8) << rows.fetchStatus;
    // Right: the next kind, whose one board nobody has played yet; the character is hidden and
    // the list is asked for once the choice has rested.
    Press(host::kPadRight);
    EXPECT_EQ(ranking.kind, 1);
    EXPECT_EQ(rows.displayedCharacter, -1);
    ASSERT_TRUE(RunUntilLoaded([&] { return ranking.state == CNetworkRankingMode::kBrowsing && ranking.kindSwitchPending == 0 && rows.listStatus == RankingListStatus::kEmpty; }))
        << "the empty list, state " << ranking.state << ", status " << rows.listStatus;
    EXPECT_EQ(ranking.total, 0);
    Press(host::kPadLeft);
    EXPECT_EQ(rows.displayedCharacter, 27) << "the overall board of every character";
    ASSERT_TRUE(RunUntilLoaded([&] { return ranking.kindSwitchPending == 0 && shows(1); })) << "back to ranks 1-8";
    // Down to the fifteenth row: the window follows from the eighth on.
    for (int i = 0; i < 15; ++i) Press(host::kPadDown);
    EXPECT_EQ(ranking.cursor, 15);
    EXPECT_EQ(ranking.topRow, 8);
    ASSERT_TRUE(RunUntilLoaded([&] { return shows(9); })) << "ranks 9-16";
    // The ranking cursor rests on the highlighted row, the last one shown.
    const CNetworkRankingCursor& rowCursor = GetNetworkRankingListProcess().visual.rankingCursor;
    EXPECT_TRUE(RunUntil([&] { return rowCursor.state == SlideCursorState::kShown && rowCursor.Y() == int32_t(CRankingListScreenVisual::RowY(7)); }, 60))
        << "cursor state " << int(rowCursor.state) << ", y " << rowCursor.Y();
    // Down from the last row wraps to the first.
    for (int i = 0; i < 5; ++i) Press(host::kPadDown);
    EXPECT_EQ(ranking.cursor, 0);
    EXPECT_EQ(ranking.topRow, 0);
    EXPECT_EQ(Menu().helpBar.messageId, 36) << "the help of the point rankings";

    // Confirm on a row: the storefront's page of that player opens over the list; the list takes
    // over again once the player has closed it.
    Press(host::kPadA);
    EXPECT_EQ(ranking.state, CNetworkRankingMode::kEntryOpen);
    ASSERT_TRUE(RunUntilLoaded([&] { return GetSteamSessionManager().IsOverlayActive(); }));
    EXPECT_EQ(ranking.replayBoard.state, CReplayBoard::kOverlay);
    char page[40];
    std::snprintf(page, sizeof page, "steamid:%llu", static_cast<unsigned long long>(ranking.replayBoard.targetAccount));
    EXPECT_EQ(user_.context.client->LastOverlayRequest(), page);
    user_.context.client->CloseOverlay();
    ASSERT_TRUE(RunUntilLoaded([&] { return ranking.state == CNetworkRankingMode::kBrowsing; })) << ranking.state;
    // Button 0 looks for the player's own rank: found, the list jumps to it; not on the board, a
    // notice says so; either way the list is browsed again.
    Press(host::kPadX);
    EXPECT_EQ(ranking.state, CNetworkRankingMode::kOwnRankSearch);
    ASSERT_TRUE(RunUntilLoaded(
        [&] {
            if (Dialog() == 71 && IsNetworkDialogFullyOpen()) Press(host::kPadA);
            return ranking.state == CNetworkRankingMode::kBrowsing;
        }))
        << ranking.state;

    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([&] { return Menu().state == OnlineMenuState::kTopMenu && process.state == LobbyMenuState::kRootMenu; }, 600))
        << "menu " << Menu().state << ", list " << ranking.state;
    EXPECT_EQ(ranking.result, 1);
    ASSERT_NO_FATAL_FAILURE(LeaveFromTheTopMenu());
    ASSERT_NO_FATAL_FAILURE(ClosesToTheTitle());
}

}  // namespace
