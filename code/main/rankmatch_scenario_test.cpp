// Rank and casual matching reached the way a player reaches them: boot, the main menu's "Online",
// the sign-in and the online top menu over an in-process storefront hub, then the top menu's
// entries into the matching. The rank match opens its root menu; the chosen way opens the setting
// menu on its saved set; a change made there and a cancel store the set and lead back to the root
// menu, whose cancel leads back to the top menu; the next rank match shows the stored option. The
// casual match opens its setting menu at once on its own set. A cancel while the automatic search
// or the room search runs stops it and opens the menus again.
#include <gtest/gtest.h>

#include <chrono>

#include "code/main/drawntexts_fixture.h"
#include "code/main/onlinemenu_scenario_fixture.h"
#include "code/savedata/savedatanetwork.h"
#include "code/scene/networkmenucs/matching/networkconfigmenu.h"
#include "code/scene/networkmenucs/matching/networkrankmatchrootmenu.h"
#include "code/scene/networkmenucs/networkmenuloadingscene.h"
#include "network/match/matchsession.h"
#include "network/profile/networkprofile.h"

namespace {

class RankMatchScenario : public OnlineMenuScenarioFixture {
protected:
    // The matching left by a cancel (code 6): the top menu takes input again once the matching has
    // stopped what it started on the storefront's worker.
    void ReturnsToTheTopMenu()
    {
        ASSERT_TRUE(RunUntilLoaded([] { return Menu().state == OnlineMenuState::kTopMenu && Menu().topMenu.mode.process.state == LobbyMenuState::kRootMenu; }))
            << "state " << Menu().state << ", setting menu " << SettingMenu().state;
        EXPECT_EQ(Menu().matching.result, 6);
        EXPECT_NE(SettingMenu().Answer(), CNetworkConfigMenu::kAnswerNone) << "the setting menu has closed";
    }
};

TEST_F(RankMatchScenario, TheRootAndSettingMenusReachedFromTheTopMenuStoreTheSetAndCancelBack)
{
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    CSaveDataNetwork& save = GetSaveDataNetwork();

    // Entry 1: rank matching, its root menu, then the room list's setting menu. Row 1 (three
    // options) starts on option 0; right moves it to 1.
    ASSERT_NO_FATAL_FAILURE(OpenMatchingFromTopMenu(1, 1));
    ASSERT_NO_FATAL_FAILURE(ChooseRootEntry(1));
    // On screen: the row list at (440, 90) in front, the other two ways dimmed, the help panel
    // on the highlighted row.
    const CNetworkConfigMenuList& rows = SettingMenu().visual;
    EXPECT_EQ(rows.state, CNetworkConfigMenuList::Look::kShown);
    EXPECT_EQ(rows.x, 440);
    EXPECT_EQ(rows.y, 90);
    EXPECT_EQ(rows.dimmed, 0);
    EXPECT_EQ(RootMenu().visual.options[0].dimmed, 1);
    EXPECT_EQ(RootMenu().visual.options[1].dimmed, 0);
    EXPECT_EQ(SettingMenu().panel.state, MenuPanelState::kShown);
    EXPECT_EQ(SettingMenu().panel.row, 0);
    ASSERT_EQ(SettingMenu().list.GetOption(1), 0);
    Press(host::kPadDown);
    ASSERT_EQ(SettingMenu().list.CursorItem(), 1);
    Step();
    EXPECT_EQ(SettingMenu().panel.row, 1) << "the help follows the highlighted row";
    Press(host::kPadRight);
    ASSERT_EQ(SettingMenu().list.GetOption(1), 1);
    EXPECT_EQ(SettingMenu().list.items[1].ArrowCode(), 3) << "both arrows white between the ends";
    Press(host::kPadRight);
    ASSERT_EQ(SettingMenu().list.GetOption(1), 2);
    EXPECT_EQ(SettingMenu().list.items[1].ArrowCode(), 4) << "the spent end's arrow turns grey";
    Step();
    EXPECT_EQ(SettingMenu().panel.option, 2);
    Press(host::kPadLeft);
    ASSERT_EQ(SettingMenu().list.GetOption(1), 1);
    // The cancel stores set A and leads back to the root menu, whose cancel leaves the matching.
    Press(host::kPadB);
    ASSERT_NO_FATAL_FAILURE(RunUntilRootMenuInput());
    EXPECT_EQ(save.GetListValue(CSaveDataNetwork::kListA, 1), 1);
    EXPECT_EQ(Menu().state, OnlineMenuState::kMatching);
    EXPECT_EQ(rows.dimmed, 1) << "the rows dim while the root menu has the input";
    for (const CNetworkSettingMenuOption& way : RootMenu().visual.options) EXPECT_EQ(way.dimmed, 0);
    EXPECT_EQ(RootMenu().visual.state, MenuVisualState::kShown);
    Press(host::kPadB);
    ASSERT_NO_FATAL_FAILURE(ReturnsToTheTopMenu());

    // The next rank match restores the stored option.
    ASSERT_NO_FATAL_FAILURE(OpenMatchingFromTopMenu(1, 1));
    ASSERT_NO_FATAL_FAILURE(ChooseRootEntry(0));
    EXPECT_EQ(SettingMenu().list.GetOption(1), 1);
    Press(host::kPadB);
    ASSERT_NO_FATAL_FAILURE(RunUntilRootMenuInput());
    Press(host::kPadB);
    ASSERT_NO_FATAL_FAILURE(ReturnsToTheTopMenu());

    // Entry 0: casual matching opens its setting menu on its own set B; its cancel leaves.
    ASSERT_NO_FATAL_FAILURE(OpenMatchingFromTopMenu(0, 0));
    ASSERT_NO_FATAL_FAILURE(RunUntilSettingMenuInput(0));
    EXPECT_EQ(SettingMenu().list.GetOption(1), 0);
    Press(host::kPadB);
    ASSERT_NO_FATAL_FAILURE(ReturnsToTheTopMenu());

    ASSERT_NO_FATAL_FAILURE(LeaveFromTheTopMenu());
    ASSERT_NO_FATAL_FAILURE(ClosesToTheTitle());
}

TEST_F(RankMatchScenario, ACancelWhileSearchingShowsItsNoticeAndOpensTheMenusAgain)
{
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    ASSERT_NO_FATAL_FAILURE(OpenMatchingFromTopMenu(1, 1));
    ASSERT_NO_FATAL_FAILURE(ChooseRootEntry(0));
    // The start button searches with the options as they are: the searching notice (14).
    Press(host::kPadStart);
    // The search starts on the storefront's worker: it decides when, so the bound is wall time.
    ASSERT_TRUE(RunUntilLoaded([] { return Dialog() == 14 && Menu().matching.process.state != MatchingState::kSettingMenu; }))
        << "process " << Menu().matching.process.state << ", dialog " << Dialog();
    // The transition scene shows the searching notice while the search runs.
    CNetworkMenuLoadingScene& scene = GetNetworkMenuLoadingScene();
    EXPECT_TRUE(scene.IsInLayer(CNetworkMenuLoadingScene::kQuerySearchingNotice));
    ASSERT_TRUE(RunUntil([&] { return scene.rankMatch.notice.state == CNetworkRankMatchNotice::kShown; }, 60));
    // Cancel stops the search with its notice (17): the searching notice closes and the root menu
    // opens again, the transition scene back on its idle layer. The search reads the cancel button
    // only in its waiting states, which it reaches when the storefront's worker has answered: the
    // presses go on until the notice shows, up to the test's one limit.
    ASSERT_TRUE(PressUntilLoaded(host::kPadB, [] { return Dialog() == 17; })) << "process " << Menu().matching.process.state;
    EXPECT_EQ(scene.rankMatch.notice.closeFlag, 1);
    ASSERT_NO_FATAL_FAILURE(RunUntilRootMenuInput());
    EXPECT_EQ(Menu().state, OnlineMenuState::kMatching);
    EXPECT_TRUE(scene.IsInLayer(CNetworkMenuLoadingScene::kQueryIdle));
    Press(host::kPadB);
    ASSERT_NO_FATAL_FAILURE(ReturnsToTheTopMenu());
    ASSERT_NO_FATAL_FAILURE(LeaveFromTheTopMenu());
    ASSERT_NO_FATAL_FAILURE(ClosesToTheTitle());
}

// A player of class 3 (rank 0, step 3): held, the lower bound of the class range stops at option 3
// and the upper cannot go below it; the cancel stores the set.
TEST_F(RankMatchScenario, TheClassRangeHoldsThePlayersOwnClass)
{
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    GetLocalProfile().stored.rank = 0;
    GetLocalProfile().stored.subRank = 3;
    ASSERT_NO_FATAL_FAILURE(OpenMatchingFromTopMenu(1, 1));
    ASSERT_NO_FATAL_FAILURE(ChooseRootEntry(0));
    CNetworkConfigItemList& rows = SettingMenu().list;
    for (int i = 0; i < 3; ++i) Press(host::kPadDown);
    ASSERT_EQ(rows.CursorItem(), 3);
    // Held, a direction steps the option until the row's end and stays there.
    const auto hold = [&](uint16_t direction) {
        for (int f = 0; f < 80; ++f) Step({direction, 0, 0, 0});
        Step();
    };
    hold(host::kPadRight);
    EXPECT_EQ(rows.GetOption(3), 3) << "the lower bound stops at the own class";
    // The upper bound starts on the top of the range, shown with its word.
    CDrawnTextRecorder drawn;
    Press(host::kPadDown);
    ASSERT_EQ(rows.CursorItem(), 4);
    ASSERT_EQ(rows.GetOption(4), 9);
    ASSERT_NE(rows.Item(4), nullptr);
    EXPECT_EQ(rows.Item(4)->OptionText(), "TOP CLASS");
    EXPECT_TRUE(drawn.Saw("TOP CLASS")) << "the highest class is drawn with a value";
    hold(host::kPadLeft);
    EXPECT_EQ(rows.GetOption(4), 3) << "the upper bound cannot go below it";
    Press(host::kPadB);
    ASSERT_NO_FATAL_FAILURE(RunUntilRootMenuInput());
    EXPECT_EQ(GetSaveDataNetwork().GetListValue(CSaveDataNetwork::kListA, 3), 3);
    EXPECT_EQ(GetSaveDataNetwork().GetListValue(CSaveDataNetwork::kListA, 4), 3);
    Press(host::kPadB);
    ASSERT_NO_FATAL_FAILURE(ReturnsToTheTopMenu());
    ASSERT_NO_FATAL_FAILURE(LeaveFromTheTopMenu());
    ASSERT_NO_FATAL_FAILURE(ClosesToTheTitle());
}

TEST_F(RankMatchScenario, TheRoomListWayStartsTheRoomSearchAndItsCancelOpensTheMenusAgain)
{
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    ASSERT_NO_FATAL_FAILURE(OpenMatchingFromTopMenu(1, 1));
    ASSERT_NO_FATAL_FAILURE(ChooseRootEntry(1));
    Press(host::kPadStart);
    const CNetworkMatchingProcess& process = Menu().matching.process;
    ASSERT_TRUE(RunUntil([&] { return process.mode == CNetworkMatchingProcess::kModeRoomList && process.roomProcess.IsBusy(); }, 600))
        << "process " << process.state << ", room search " << process.roomProcess.state;
    for (int f = 0; f < 30; ++f) Step();
    // The cancel stops the room search on the storefront's worker, which decides when the root
    // menu opens again.
    ASSERT_TRUE(PressUntilLoaded(host::kPadB, [] { return RootMenu().state == CNetworkRankMatchRootMenu::kInput; }))
        << "process " << process.state << ", room search " << process.roomProcess.state << ", dialog " << Dialog();
    EXPECT_EQ(process.mode, CNetworkMatchingProcess::kModeAuto);
    Press(host::kPadB);
    ASSERT_NO_FATAL_FAILURE(ReturnsToTheTopMenu());
    ASSERT_NO_FATAL_FAILURE(LeaveFromTheTopMenu());
    ASSERT_NO_FATAL_FAILURE(ClosesToTheTitle());
}

// With the match session stepped once a frame by the game frame, the room search of the
// room-list way does not stay in its searching notice: the session owner's wait (360 to 900
// frames) passes, the search runs, and with no other player the "no rooms" notice follows. The
// search's storefront requests are answered by the storefront's worker in its own time, so the
// wait lasts until the notice comes, up to the test's one limit.
TEST_F(RankMatchScenario, TheRoomListWaySearchEndsWithTheNoRoomsNoticeWhenNobodyHosts)
{
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    ASSERT_NO_FATAL_FAILURE(OpenMatchingFromTopMenu(1, 1));
    ASSERT_NO_FATAL_FAILURE(ChooseRootEntry(1));
    Press(host::kPadStart);
    const CNetworkMatchingProcess& process = Menu().matching.process;
    int32_t searchingFrames = 0;
    const auto until = LoadedWaitUntil();
    while (Dialog() != 185 && std::chrono::steady_clock::now() < until) {
        Step();
        if (process.roomProcess.state == 2) ++searchingFrames;
    }
    EXPECT_EQ(Dialog(), 185) << "process " << process.state << ", room search " << process.roomProcess.state;
    EXPECT_EQ(process.roomProcess.state, 5);
    EXPECT_GT(searchingFrames, 300) << "the search waits for the session owner's wait first";
}

}  // namespace

TEST_F(RankMatchScenario, TheServiceGoingAwayWhileSearchingLeavesThroughALeaveDialogToTheTitle)
{
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    ASSERT_NO_FATAL_FAILURE(OpenMatchingFromTopMenu(1, 1));
    ASSERT_NO_FATAL_FAILURE(ChooseRootEntry(0));
    // The search starts on the storefront's worker, which decides when.
    Press(host::kPadStart);
    ASSERT_TRUE(RunUntilLoaded([] {
        return GetNetworkMenuLoadingScene().IsInLayer(CNetworkMenuLoadingScene::kQuerySearchingNotice);
    })) << "process " << Menu().matching.process.state;
    // The matching ends with a problem code (8, 9 or 10: leave reasons 2, 1 or 0) and the online
    // menu leaves after the session has ended (wait kind 1).
    // The lost service shows in the answers of the storefront's worker, in its own time.
    world_.hub.SetServerConnected(false);
    ASSERT_TRUE(RunUntilLoaded([] { return Menu().state != OnlineMenuState::kMatching; })) << "process " << Menu().matching.process.state;
    EXPECT_EQ(Menu().leave.wait, NetworkMenuLeaveWait::kSession);
    EXPECT_NE(Menu().leave.reason, NetworkMenuLeaveReason::kNone);
    ASSERT_NO_FATAL_FAILURE(LeavesThroughTheLeaveDialog());
}
