// The online menu scene's pieces: where an entry resumes the menu, the refused second start, the
// menu music's saved choice, the state machine's leave reasons and failures, the exit request and
// the online menu's CSV tables and load record.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>

#include "code/btlbg/stagelist.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/info/btlstatus.h"
#include "code/btlfunc/info/playerselect.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/padinput/padscreenwords.h"
#include "code/panimanager/pani_frame.h"
#include "code/playerresult/playerresult.h"
#include "code/savedata/savedatanetwork.h"
#include "code/scene/charaselect/charaselect.h"
#include "code/scene/mainmenu/mainmenu.h"
#include "code/scene/networkmenucs/inroom/inroomwindows.h"
#include "code/scene/networkmenucs/inroom/roomsettingchange.h"
#include "code/scene/networkmenucs/matching/matchingdialog.h"
#include "code/scene_sub/padjoincheck.h"
#include "code/sceneproc/modes/gamemode.h"
#include "code/padinput/padscreenwords.h"
#include "code/padinput/padstate.h"
#include "network/room/sessionsequence.h"
#include "code/scene/networkmenucs/networkmenu.h"
#include "code/scene/networkmenucs/networkmenuexit.h"
#include "code/scene/networkmenucs/networkmenuloadingdisplay.h"
#include "code/scene/networkmenucs/networkmenuloadingscene.h"
#include "code/scene/networkmenucs/networkmenuresource.h"
#include "code/scene/networkmenucs/networkmenuscene.h"
#include "code/scene/networkmenucs/playermatch/playermatchlink.h"
#include "code/scene/networkmenucs/playermatch/playermatchmode.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene/roombattle/onlinematchsetup.h"
#include "code/scene/replayviewer/replayrecords.h"
#include "code/scene_sub/bgselect.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/netwidgets/netillustswitcher.h"
#include "code/scene_sub/netwidgets/netmenubackground.h"
#include "code/scene_sub/netwidgets/netmenuheader.h"
#include "code/scene_sub/onlineconnectflow_testfixture.h"
#include "code/scene_sub/padjoincheck.h"
#include "code/sceneproc/loading/nowloading.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/gamelibrary/musicplayerlock.h"
#include "librariesandsdks/gamelibrary/soundproc.h"
#include "network/match/matchrecords.h"
#include "network/match/matchsession.h"
#include "network/match/matchstream.h"
#include "network/match/netmatchwords.h"
#include "network/match/webapitexts.h"
#include "network/profile/networkprofile.h"
#include "network/room/networkroom.h"
#include "network/room/sessionsequence.h"
#include "network/testing/roomloopback.h"
#include "network/transport/netframe.h"

namespace {

class NetworkMenuTest : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear()
    {
        StopAndResetNetworkMenuLoad();
        // What a load left behind is not seen by the tests that follow.
        GetNetworkMenuResourceData().Release(CNetworkMenuResourceData::ReleaseScope::kEverything, 0);
        GetNetworkMenu().state = OnlineMenuState::kIdle;
        InitNetworkMenuState();
        GetSaveDataNetwork().Reset();
        GetNetworkMenuMusicWords() = NetworkMenuMusicWords{};
    }
};

TEST(NetworkMenuEntry, TheSessionStateChoosesTheEntryKindInItsOrder)
{
    struct Case {
        const char* what;
        NetworkMenuEntrySource source;
        NetworkMenuEntry kind;
    };
    NetworkMenuEntrySource all;
    all.returnRecordActive = all.roomWatchReturn = all.roomWatching = all.onlineBattle = true;
    all.afterMatchRoute = 2;
    all.lobbyModeWord = 4;
    all.rankingState = 7;
    all.loadingSceneState = 3;
    const auto without = [](NetworkMenuEntrySource s, int drop) {
        if (drop >= 1) s.returnRecordActive = false;
        if (drop >= 2) s.roomWatchReturn = false;
        if (drop >= 3) s.roomWatching = false;
        if (drop >= 4) s.afterMatchRoute = 0;
        if (drop >= 5) s.lobbyModeWord = 0;
        if (drop >= 6) s.rankingState = 0;
        if (drop >= 7) s.loadingSceneState = 0;
        return s;
    };
    NetworkMenuEntrySource rank = without(all, 7);
    rank.matchKind = 1;
    NetworkMenuEntrySource room = rank;
    room.matchKind = 2;
    NetworkMenuEntrySource fresh = without(all, 7);
    fresh.onlineBattle = false;
    using E = NetworkMenuEntry;
    const Case cases[] = {
        {"online return record", all, E::kAfterTraining},
        {"watch return", without(all, 1), E::kRoomAfterWatchReturn},
        {"watching", without(all, 2), E::kRoomAfterWatching},
        {"back to the room", without(all, 3), E::kRoomAfterBattle},
        {"lobby hand-over", without(all, 4), E::kTopMenuAfterReplay},
        {"ranking replay", without(all, 5), E::kRankingAfterReplay},
        {"replay viewer", without(all, 6), E::kReplayViewerAfterReplay},
        {"rank match over", rank, E::kAfterMatch},
        {"room match over", room, E::kAfterRoomMatch},
        {"fresh entry", fresh, E::kFresh},
        {"battle of no kind", without(all, 7), E::kNone},
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseNetworkMenuEntryKind(c.source), c.kind) << c.what;
}

TEST_F(NetworkMenuTest, AnActiveMenuIsNeverStartedTwice)
{
    GetNetworkMenu().state = OnlineMenuState::kTopMenu;
    EXPECT_FALSE(StartNetworkMenu(NetworkMenuEntry::kFresh, 0, 0));
    EXPECT_EQ(GetNetworkMenu().state, OnlineMenuState::kFailed);
    EXPECT_EQ(GetNetworkMenuLoadRecord().Status(), 0) << "no load thread was started";
    EXPECT_EQ(UpdateNetworkMenuStateMachine(), -1);
    GetNetworkMenu().state = OnlineMenuState::kIdle;
    EXPECT_FALSE(StartNetworkMenu(static_cast<NetworkMenuEntry>(13), 0, 0)) << "kinds above 12 do not start";
    EXPECT_EQ(GetNetworkMenu().state, OnlineMenuState::kFailed);
}

// Back in the menu after a room battle (kinds 2 and 3) both battle players start afresh: no pad,
// the pad-join check on any pad, cleared battle information and default records not in use.
TEST_F(NetworkMenuTest, BackFromARoomBattleBothBattlePlayersStartAfresh)
{
    for (const NetworkMenuEntry entry : {NetworkMenuEntry::kAfterMatch, NetworkMenuEntry::kAfterRoomMatch}) {
        const int32_t kind = static_cast<int32_t>(entry);
        for (int32_t side = 0; side < 2; ++side) {
            AssignPlayerPad(side, side, 1);
            GetPcInfo(side).totalScore = 4000;
            CPlayerResult& record = GetSidePlayerResult(side);
            record.inUse = 1;
            record.guest = 0;
            record.setupCount = 6;
        }
        CPadJoinCheck::Instance().Suppressed() = 1;
        // A menu still active refuses the start itself, so no load thread runs here.
        GetNetworkMenu().state = OnlineMenuState::kTopMenu;
        EXPECT_FALSE(StartNetworkMenu(entry, 0, 0));
        EXPECT_EQ(CPadJoinCheck::Instance().Suppressed(), 0) << kind;
        EXPECT_EQ(GetPadConnectionCheck().assignmentMode, 0) << kind;
        for (int32_t side = 0; side < 2; ++side) {
            CPlayerResult& record = GetSidePlayerResult(side);
            EXPECT_EQ(GetPlayerPad(side), -1) << kind;
            EXPECT_EQ(GetPcInfo(side).totalScore, 0u) << kind;
            EXPECT_EQ(std::tuple(record.inUse, record.guest, record.setupCount), std::tuple(0, 1, 7)) << kind;
            EXPECT_EQ(record.Verify(), 1) << kind << ": a sealed default record";
        }
        GetNetworkMenu().state = OnlineMenuState::kIdle;
    }
    CPadJoinCheck::Instance().Suppressed() = 1;
}

// Back from a room battle whose series goes on with the same players (the room's match kinds 2
// and 3), the menu loads nothing: the shared now-loading display shows on the mode's layer through
// the opening fade. After any other battle the menu loads as usual behind its own loading screen.
TEST_F(NetworkMenuTest, BackFromARoomBattleWhoseSeriesGoesOnTheNowLoadingDisplayShows)
{
    CNetworkMenu& menu = GetNetworkMenu();
    CNowLoading& loading = GetNowLoading();
    for (const int32_t matchKind : {-1, 0, 1, 2, 3}) {
        Clear();
        GetNetworkRoom().SetMatchKind(matchKind);
        loading.animationLayer = 0;
        ASSERT_TRUE(StartNetworkMenu(NetworkMenuEntry::kAfterRoomMatch, 0, 0)) << matchKind;
        const bool goesOn = matchKind == 2 || matchKind == 3;
        EXPECT_EQ(menu.state, OnlineMenuState::kLoading) << matchKind;
        EXPECT_EQ(GetNetworkMenuLoadingDisplayKind(), goesOn ? 1 : 0) << matchKind;
        EXPECT_EQ(GetNetworkMenuLoadRecord().Status() != 0, !goesOn) << matchKind << ": the menu's load";
        EXPECT_EQ(loading.animationLayer, goesOn ? 900 : 999) << matchKind;
        if (!goesOn) continue;
        UpdateNetworkMenuStateMachine();
        EXPECT_EQ(menu.state, OnlineMenuState::kOpeningFade) << matchKind << ": the fade begins at once";
        EXPECT_EQ(menu.ready, 0) << matchKind;
    }
    GetNetworkRoom().SetMatchKind(-1);
}

TEST_F(NetworkMenuTest, TheMenuMusicIsStoredWithRandomAndNoneExchanged)
{
    EXPECT_EQ(RequestNetworkMenuBgmOnEntry(), 41) << "the first online menu plays 41";
    EXPECT_TRUE(IsMenuMusicChosen());
    EXPECT_EQ(GetStoredMenuMusic(), 41);
    StoreMenuMusic(-1);
    EXPECT_EQ(RequestNetworkMenuBgmOnEntry(), -2) << "a stored -1 requests no music";
    EXPECT_EQ(GetStoredMenuMusic(), -1);
    StoreMenuMusic(-2);
    EXPECT_EQ(RequestNetworkMenuBgmOnEntry(), -1) << "a stored -2 requests a random pick";
    EXPECT_EQ(GetStoredMenuMusic(), -2);
    StoreMenuMusic(7);
    EXPECT_EQ(RequestNetworkMenuBgmOnEntry(), 7);
    // The save block keeps the choice in its own words.
    std::vector<uint8_t> record(CSaveDataNetwork::kRecordSize);
    GetSaveDataNetwork().Save(record.data());
    CSaveDataNetwork loaded;
    loaded.Load(21, record.data());
    EXPECT_EQ(loaded.GetListEValue(0), 7);
    EXPECT_FALSE(loaded.IsListENotStored(0));
}

TEST_F(NetworkMenuTest, OpeningWithTheSharedNowLoadingOpensNothing)
{
    StoreMenuMusic(7);
    EXPECT_FALSE(OpenNetworkMenuBgm(0, 1));
    EXPECT_EQ(GetStoredMenuMusic(), 7) << "the choice is kept";
    EXPECT_EQ(GetNetworkMenuMusicWords().request, 7);
    StoreMenuMusic(-1);
    EXPECT_FALSE(OpenNetworkMenuBgm(0, 0)) << "no music opens nothing";
    EXPECT_EQ(GetNetworkMenuMusicWords().request, -2);
}

TEST_F(NetworkMenuTest, TheMusicOpensOnlyWhileNoFrameStepHoldsTheMusicPlayer)
{
    StoreMenuMusic(7);
    std::atomic<bool> done{false};
    std::thread loader;
    {
        std::lock_guard<std::mutex> frameStep(GetMusicPlayerLock());
        loader = std::thread([&] {
            OpenNetworkMenuBgm(0, 0);
            done = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(done) << "the loader waits for the frame's music step";
    }
    loader.join();
    EXPECT_TRUE(done);
}

// Leaving after a room battle cleans up what the room and its battle left: the room's extra menu
// and its hold, a pad the join check still asks for, the room's session (the match kind and the
// session-open flag), the matching dialog. Each way out, a leave choice after the battle or a
// problem the room reports, runs the same clean-up before the leave dialog.
TEST_F(NetworkMenuTest, LeavingAfterARoomBattleCleansUpBeforeTheLeaveDialog)
{
    CNetworkMenu& menu = GetNetworkMenu();
    const auto leftovers = [] {
        CRoomInRoomWindows& windows = GetRoomInRoomWindows();
        windows.holdCounter = 7;
        windows.extraMenu.Open(0);
        RoomExtraMenuShown() = 1;
        CPadJoinCheck::Instance().Missing() = 1;
        OnlineModeWord() = 2;
        OnlineMenuSessionOpenFlag() = 1;
        GetMatchingDialog().state = CNetworkMatchingDialog::kFinished;
    };
    const auto expectCleanedUp = [](const std::string& way) {
        CRoomInRoomWindows& windows = GetRoomInRoomWindows();
        EXPECT_EQ(windows.holdCounter, 0) << way;
        EXPECT_EQ(windows.extraMenu.FadeState(), 0) << way;
        EXPECT_EQ(RoomExtraMenuShown(), 0) << way;
        EXPECT_EQ(CPadJoinCheck::Instance().Missing(), 0) << way;
        EXPECT_EQ(OnlineModeWord(), 0) << way << ": the session is reset";
        EXPECT_EQ(OnlineMenuSessionOpenFlag(), 0) << way << ": the online session ends";
        EXPECT_EQ(GetMatchingDialog().state, CNetworkMatchingDialog{}.state) << way;
    };
    using Reason = NetworkMenuLeaveReason;
    for (const auto& [choice, reason] :
         {std::pair{1, Reason::kLinkLost}, {2, Reason::kStorefrontLost}, {3, Reason::kStorefrontError}}) {
        leftovers();
        menu.entryKind = NetworkMenuEntry::kAfterRoomMatch;
        menu.choice = choice;
        EnterNetworkMenuByKind();
        EXPECT_EQ(menu.state, OnlineMenuState::kLeaveFinishingWork) << choice;
        EXPECT_EQ(menu.leave.reason, reason) << choice;
        EXPECT_EQ(menu.leave.wait, NetworkMenuLeaveWait::kSessionAndBoardLoader) << choice;
        expectCleanedUp("choice " + std::to_string(choice));
    }
    leftovers();
    LeaveNetworkMenuAfterBattle(NetworkMenuLeaveReason::kStorefrontLost);
    EXPECT_EQ(menu.state, OnlineMenuState::kLeaveFinishingWork);
    EXPECT_EQ(menu.leave.wait, NetworkMenuLeaveWait::kSessionAndBoardLoader);
    expectCleanedUp("a problem in the room");
}

TEST_F(NetworkMenuTest, BackIntoTheRoomEachEntryKindResumesThePlayerMatchItsWay)
{
    CNetworkMenu& menu = GetNetworkMenu();
    struct Case {
        NetworkMenuEntry kind;
        int32_t choice;
        int32_t controllerState;
        int32_t displayMode;
    };
    using C = CPlayerMatchController;
    using E = NetworkMenuEntry;
    for (const Case& k : {Case{E::kAfterRoomMatch, 0, C::kStateInRoom, 0}, Case{E::kAfterRoomMatch, 8, C::kStateLeaving, 0},
                          Case{E::kRoomResumed, 0, C::kStateInRoom, 4}, Case{E::kRoomRestarted, 0, C::kStateInRoom, 0},
                          Case{E::kRoomAfterBattle, 0, C::kStateEnteringRoom, 0},
                          Case{E::kRoomAfterWatching, 0, C::kStateInRoom, 0},
                          Case{E::kRoomAfterWatchReturn, 0, C::kStateInRoom, 4}}) {
        InitNetworkMenuState();
        menu.entryKind = k.kind;
        menu.choice = k.choice;
        EnterNetworkMenuByKind();
        const int32_t kind = static_cast<int32_t>(k.kind);
        EXPECT_EQ(menu.state, OnlineMenuState::kPlayerMatch) << kind;
        EXPECT_EQ(menu.playerMatch.state, 1) << kind << " the mode runs";
        EXPECT_EQ(menu.playerMatch.Controller().State(), k.controllerState) << kind << " " << k.choice;
        EXPECT_EQ(menu.loadingDisplayMode, k.displayMode) << kind;
    }
    InitNetworkMenuState();
}

// Back from the character select of a room training (the return record armed): the member's room
// takes it in again and is told so; the record is used up.
TEST_F(NetworkMenuTest, BackFromARoomTrainingTheRoomTakesTheMemberIn)
{
    CNetworkMenu& menu = GetNetworkMenu();
    InitNetworkMenuState();
    GetOnlineMenuReturnRecord().active = 1;
    RoomMatchFlags& flags = GetNetworkRoom().Flags();
    flags.inTraining = 1;
    flags.trainingKind = RoomTrainingKind::kFromExtraMenu;
    menu.entryKind = NetworkMenuEntry::kAfterTraining;
    EnterNetworkMenuByKind();
    EXPECT_EQ(menu.state, OnlineMenuState::kPlayerMatch);
    EXPECT_EQ(menu.playerMatch.Controller().State(), CPlayerMatchController::kStateInRoom);
    EXPECT_EQ(flags.inTraining, 0) << "the return went to the owner";
    EXPECT_EQ(GetOnlineMenuReturnRecord().active, 0);
    flags.trainingKind = RoomTrainingKind::kWhileWaiting;
    InitNetworkMenuState();
}

TEST_F(NetworkMenuTest, BackFromAReplayOfTheBoardTheTopMenuOpensOnTheBoard)
{
    CNetworkMenu& menu = GetNetworkMenu();
    for (const int32_t lastResult : {2, 13}) {
        InitNetworkMenuState();
        menu.topMenu.result = CLobbyMatchModeWrapper::Result(lastResult);
        menu.entryKind = NetworkMenuEntry::kTopMenuAfterReplay;
        EnterNetworkMenuByKind();
        EXPECT_EQ(menu.state, OnlineMenuState::kTopMenu);
        EXPECT_EQ(menu.topMenu.modeWord, 2) << "opened again on the return";
        EXPECT_EQ(menu.topMenu.mode.state, lastResult == 2 ? LobbyModeState::kReplayBoard : LobbyModeState::kMenu) << lastResult;
    }
}

TEST_F(NetworkMenuTest, AFreshTopMenuForgetsTheEarlierMatchEntry)
{
    for (const int32_t reset : {0, 1}) {
        InitNetworkMenuState();
        GetLocalMemberRecord().localEntry.valid = 1;
        GetLocalMemberRecord().localEntry.charaIndex = 3;
        GoToNetworkTopMenu(reset, 0);
        EXPECT_EQ(GetNetworkMenu().state, OnlineMenuState::kTopMenu);
        EXPECT_EQ(GetLocalMemberRecord().localEntry.valid, reset ? 0 : 1) << reset;
    }
    GetLocalMemberRecord().Reset();
}

TEST_F(NetworkMenuTest, TheRoomConnectionNoticeStaysSixtyFramesAndWaitsForTheRoom)
{
    ParseNetworkDialogTable(OnlineFlowDialogTable().data(), OnlineFlowDialogTable().size());
    CNetworkMenu& menu = GetNetworkMenu();
    OnlineModeWord() = 2;
    for (const bool readyAtOnce : {true, false}) {
        InitNetworkMenuState();
        GetNetworkMenuRoomStatus() = NetworkMenuRoomStatus{8, 0};
        GetScreenFade() = ScreenFade{};  // the opening fade has ended
        menu.state = OnlineMenuState::kOpeningFade;
        menu.entryKind = NetworkMenuEntry::kResting;
        menu.choice = 4;
        UpdateNetworkMenuStateMachine();
        ASSERT_EQ(menu.state, OnlineMenuState::kRoomNotice);
        EXPECT_EQ(GetNetworkCommonDialog().messageNumber, 13);
        if (readyAtOnce) GetNetworkMenuRoomStatus().memberState = 3;
        int frames = 0;
        for (; frames < 400 && menu.state == OnlineMenuState::kRoomNotice; ++frames) UpdateNetworkMenuStateMachine();
        if (readyAtOnce) {
            EXPECT_GE(frames, 60) << "held 60 frames although the room was ready";
            EXPECT_EQ(menu.state, OnlineMenuState::kResting);
        } else {
            EXPECT_EQ(menu.state, OnlineMenuState::kRoomNotice) << "waits while the room is not ready";
        }
    }
    GetNetworkMenuRoomStatus() = NetworkMenuRoomStatus{};
    OnlineModeWord() = 0;
    CloseNetworkDialog();
    ClearNetworkDialogTable();
}

TEST_F(NetworkMenuTest, TopMenuResultsLeaveFailOrCloseTheMenu)
{
    CNetworkMenu& menu = GetNetworkMenu();
    struct Case {
        int32_t result;
        int32_t returned;
        OnlineMenuState state;
        NetworkMenuLeaveReason reason;
    };
    using S = OnlineMenuState;
    using R = NetworkMenuLeaveReason;
    for (const Case c : {Case{14, -1, S::kFailed, R::kNone}, Case{99, -1, S::kFailed, R::kNone},
                         Case{15, 0, S::kLeaveFinishingWork, R::kStorefrontError},
                         Case{16, 0, S::kLeaveFinishingWork, R::kLinkLost},
                         Case{17, 0, S::kLeaveFinishingWork, R::kStorefrontLost}, Case{8, 7, S::kTopMenu, R::kNone}}) {
        InitNetworkMenuState();
        menu.state = OnlineMenuState::kTopMenu;
        menu.topMenu.result = CLobbyMatchModeWrapper::Result(c.result);
        menu.topMenu.state = LobbyWrapperState::kDone;
        EXPECT_EQ(UpdateNetworkMenuStateMachine(), c.returned) << c.result;
        EXPECT_EQ(menu.state, c.state) << c.result;
        EXPECT_EQ(menu.leave.reason, c.reason) << c.result;
    }
    EXPECT_EQ(GetNetworkMenuExitRequest().kind, 1) << "result 8 asks for character select";
}

// Choosing a match mode unfolds its header and moves the illustrations aside; a header that
// already shows the mode is not restarted.
TEST_F(NetworkMenuTest, TopMenuMatchResultsOpenTheirHeaderAndTheirMode)
{
    CNetworkMenu& menu = GetNetworkMenu();
    CNetworkMenuHeader& header = CNetworkMenuHeader::Get();
    CPaniData data;
    header.Build(&data);
    using Kind = NetworkMenuHeaderKind;
    using Step = NetworkMenuHeaderStep;
    struct Case {
        int32_t result;
        NetworkMenuHeaderState headerBefore;
        NetworkMenuHeaderState headerAfter;
        OnlineMenuState menuState;
    };
    constexpr NetworkMenuHeaderState kNone{};
    constexpr OnlineMenuState kMatching = OnlineMenuState::kMatching;
    constexpr OnlineMenuState kPlayerMatch = OnlineMenuState::kPlayerMatch;
    for (const Case c : {Case{3, kNone, {Kind::kCasualMatch, Step::kOpening}, kMatching},
                         Case{3, {Kind::kCasualMatch, Step::kShown}, {Kind::kCasualMatch, Step::kShown}, kMatching},
                         Case{3, {Kind::kRankMatch, Step::kShown}, {Kind::kCasualMatch, Step::kOpening}, kMatching},
                         Case{4, kNone, {Kind::kRankMatch, Step::kOpening}, kMatching},
                         Case{4, {Kind::kRankMatch, Step::kClosing}, {Kind::kRankMatch, Step::kClosing}, kMatching},
                         Case{5, {Kind::kSubMenu, Step::kShown}, {Kind::kPlayerMatchSearch, Step::kOpening}, kPlayerMatch},
                         Case{6, kNone, {Kind::kPlayerMatchCreate, Step::kOpening}, kPlayerMatch},
                         Case{7, kNone, {Kind::kPlayerMatchMenu, Step::kOpening}, kPlayerMatch}}) {
        InitNetworkMenuState();
        header.Reset();
        header.state = c.headerBefore;
        header.active = c.headerBefore != kNone;
        CNetworkMenuIllustSwitcher::Get().Reset();
        menu.state = OnlineMenuState::kTopMenu;
        menu.topMenu.result = CLobbyMatchModeWrapper::Result(c.result);
        menu.topMenu.state = LobbyWrapperState::kDone;
        EXPECT_EQ(UpdateNetworkMenuStateMachine(), 0) << c.result;
        EXPECT_EQ(menu.state, c.menuState) << c.result;
        EXPECT_TRUE(header.state == c.headerAfter)
            << c.result << " from header kind " << int(c.headerBefore.kind) << " step " << int(c.headerBefore.step);
        EXPECT_TRUE(CNetworkMenuIllustSwitcher::Get().restartRequest) << c.result;
    }
    menu.playerMatch.Reset();
    menu.matching.Reset();
    CNetworkMenuIllustSwitcher::Get().Reset();
    header.Release();
    header.Reset();
}

// The rankings, the replay lists and the replay viewer hide the shown illustrations as they open.
TEST_F(NetworkMenuTest, TheListScreensHideTheIllustrations)
{
    CNetworkMenu& menu = GetNetworkMenu();
    for (const int32_t result : {10, 11, 12}) {
        InitNetworkMenuState();
        CNetworkMenuIllustSwitcher& illusts = CNetworkMenuIllustSwitcher::Get();
        illusts.Reset();
        menu.state = OnlineMenuState::kTopMenu;
        menu.topMenu.result = CLobbyMatchModeWrapper::Result(result);
        menu.topMenu.state = LobbyWrapperState::kDone;
        EXPECT_EQ(UpdateNetworkMenuStateMachine(), 0) << result;
        EXPECT_TRUE(illusts.hideRequest && illusts.hideSubFlag) << result;
    }
    menu.ranking.Reset();
    ResetNetworkMenuLoadingScene();
    CNetworkMenuIllustSwitcher::Get().Reset();
}

TEST_F(NetworkMenuTest, TheReplayViewerLeavesOnlyWhenAReplayWasChosen)
{
    CNetworkMenu& menu = GetNetworkMenu();
    menu.state = OnlineMenuState::kReplayViewer;
    menu.loadingSceneState = 3;
    EXPECT_EQ(UpdateNetworkMenuStateMachine(), 2);
    EXPECT_EQ(GetNetworkMenuExitRequest().kind, 8);
    menu.loadingSceneState = 0;
    EXPECT_EQ(UpdateNetworkMenuStateMachine(), 0);
    EXPECT_EQ(menu.state, OnlineMenuState::kTopMenu) << "a closed viewer returns to the top menu on the same frame";

    // The transition scene's list has handed over a replay (its list object already gone): the
    // menu leaves with the selected record for the versus screen.
    CNetworkMenuLoadingScene& scene = GetNetworkMenuLoadingScene();
    menu.state = OnlineMenuState::kReplayViewer;
    scene.state = CNetworkMenuLoadingScene::kReplayViewer;
    scene.dialogWord = CNetworkMenuLoadingScene::kReplayChosen;
    GetNetworkMenuExitRequest() = CNetworkMenuExitRequest{};
    EXPECT_EQ(UpdateNetworkMenuStateMachine(), 2);
    EXPECT_EQ(menu.loadingSceneState, 3);
    EXPECT_EQ(GetNetworkMenuExitRequest().kind, 8);
    EXPECT_EQ(GetNetworkMenuExitRequest().argument, reinterpret_cast<intptr_t>(GetSelectedReplayRecord()));
    EXPECT_EQ(scene.state, CNetworkMenuLoadingScene::kReplayViewer) << "the layer is not left";
    ResetNetworkMenuLoadingScene();
}

TEST_F(NetworkMenuTest, AMenuThatCannotStartEndsTheProgram)
{
    SceneState& scene = GetSceneState();
    scene.sceneId = kSceneOnlineMenu;
    scene.entryParameter = 1;
    FailNextLoaderStart();
    // The front end's selection words go to the online side on the entry and again on the way out.
    FrontEndSelectionWords& selection = GetFrontEndSelectionWords();
    selection = FrontEndSelectionWords{1, 0};
    int32_t result = NetworkMenuSceneFrame();
    EXPECT_EQ(selection.offlineSelection, 0);
    EXPECT_EQ(selection.selectionMode, 2);
    selection = FrontEndSelectionWords{1, 0};
    for (int32_t frames = 0; frames < 20 && result == 0; ++frames) result = NetworkMenuSceneFrame();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(GetNetworkMenuLoadRecord().Status(), 0) << "released on the way out";
    EXPECT_EQ(scene.entryParameter, 0);
    EXPECT_EQ(selection.offlineSelection, 0);
    EXPECT_EQ(selection.selectionMode, 2);
    selection = FrontEndSelectionWords{};
    scene = SceneState{};
}

// A battle or a watch keeps the menus' shared part and each side's fallback card; a replay keeps
// the shared part and the ranking mode; a room restart and the character select release everything
// but the player-match table and the fallback cards; the title and a failure release everything.
TEST(NetworkMenuLeave, EachWayOutReleasesWhatItsTableGives)
{
    using R = NetworkMenuResult;
    using Scope = CNetworkMenuResourceData::ReleaseScope;
    struct Case {
        R kind;
        Scope scope;
        bool keep;
        NetworkMenuReset reset;
        bool keepFallbackCards;
    };
    const Case cases[] = {
        {R::kToBattle, Scope::kAllButScene, true, NetworkMenuReset::kEverything, true},
        {R::kToTraining, Scope::kAllButScene, true, NetworkMenuReset::kEverything, true},
        {R::kToReplay, Scope::kAllButScene, false, NetworkMenuReset::kKeepRanking, false},
        {R::kToRoomResumed, Scope::kEverything, true, NetworkMenuReset::kEverything, true},
        {R::kToRoomRestarted, Scope::kEverything, true, NetworkMenuReset::kEverything, true},
        {R::kToCharacterSelectFromRoom, Scope::kEverything, true, NetworkMenuReset::kEverything, true},
        {R::kToCharacterSelect, Scope::kEverything, true, NetworkMenuReset::kEverything, true},
        {R::kToTitle, Scope::kEverything, false, NetworkMenuReset::kEverything, false},
        {R::kFailed, Scope::kEverything, false, NetworkMenuReset::kEverything, false},
        {static_cast<R>(9), Scope::kEverything, false, NetworkMenuReset::kEverything, false},
    };
    for (const Case& c : cases) {
        const NetworkMenuRelease release = NetworkMenuReleaseFor(c.kind);
        const int32_t kind = static_cast<int32_t>(c.kind);
        EXPECT_EQ(release.scope, c.scope) << kind;
        EXPECT_EQ(release.keep, c.keep) << kind;
        EXPECT_EQ(release.reset, c.reset) << kind;
        EXPECT_EQ(release.keepFallbackCards, c.keepFallbackCards) << kind;
    }
}

// A background cross-fade running when the menu ends is finished (dark 12 frames, bright 12) before
// the switchers stop and the scene releases the slots they draw.
TEST_F(NetworkMenuTest, TheSceneLeavesOnlyOnceABackgroundSwitchHasEndedAndBothSwitchersStopped)
{
    SceneState& scene = GetSceneState();
    scene.sceneId = kSceneOnlineMenu;
    scene.entryParameter = 1;
    FailNextLoaderStart();
    ASSERT_EQ(NetworkMenuSceneFrame(), 0) << "the failed menu leaves through the now-loading";
    CNetworkMenuBgSwitcher& backgrounds = CNetworkMenuBgSwitcher::Get();
    ASSERT_EQ(backgrounds.state, 1) << "started with the menu";
    backgrounds.fade.Start(0.0f, 255.0f, 12, 0.0f);
    backgrounds.state = 3;
    bool brightened = false;
    bool bothStopped = false;
    int32_t frames = 0;
    int32_t result = 0;
    for (; frames < 100 && result == 0; ++frames) {
        result = NetworkMenuSceneFrame();
        brightened = brightened || backgrounds.state == 4;
        bothStopped = bothStopped || (backgrounds.state == 5 && CNetworkMenuIllustSwitcher::Get().state == 5);
    }
    EXPECT_EQ(result, -1);
    EXPECT_GE(frames, 24);
    EXPECT_TRUE(brightened);
    EXPECT_TRUE(bothStopped);
    scene = SceneState{};
}

TEST(NetworkMenuExit, OnlyTheLeavingKindsChangeTheScene)
{
    SceneState& scene = GetSceneState();
    for (const int32_t kind : {0, 2, 3, 9, 10}) {
        scene.sceneId = kSceneOnlineMenu;
        scene.entryParameter = 0;
        GetNetworkMenuExitRequest().Set(kind);
        ApplyNetworkMenuExitRequest();
        EXPECT_EQ(scene.sceneId, kSceneOnlineMenu) << kind;
    }
    scene.titleEntryMode = 0;
    GetNetworkMenuExitRequest().Set(11);
    ApplyNetworkMenuExitRequest();
    EXPECT_EQ(scene.sceneId, kSceneTitle);
    EXPECT_EQ(scene.titleEntryMode, 1);
    EXPECT_EQ(GetNetworkMenuExitRequest().kind, 11) << "the request keeps its contents";
    scene = SceneState{};
}

// Kinds 5 and 12 start training on character select, kind 6 goes on training through the versus
// screen's quick load; the local player trains on side 0 with the online menus' pad. Character
// select passes the stage and music panel's automatic and random music on unresolved until a mode
// of its own starts.
TEST(NetworkMenuExit, TrainingWhileTheMenusWaitStartsOnSelectOrGoesOnAtOnce)
{
    struct Case {
        int32_t kind, scene, quickLoad;
    };
    const Case cases[] = {{5, 24, 0}, {12, 24, 0}, {6, kSceneVersusLoad, 1}};
    for (const Case& c : cases) {
        GetSceneState() = SceneState{};
        GetSceneState().sceneId = kSceneOnlineMenu;
        GetSceneState().sceneFlag = 1;
        GetBtlStatus().Reset();
        GetBtlStatus().localSide = 1;
        GetBtlStatus().battleBgm = 7;
        GetVsScreenEntryWords() = VsScreenEntryWords{};
        GetNetworkMenuExitRequest().Set(c.kind);
        ApplyNetworkMenuExitRequest();
        EXPECT_EQ(GetSceneState().sceneId, c.scene) << c.kind;
        EXPECT_EQ(GetSceneState().entryParameter, 1) << c.kind;
        EXPECT_EQ(GetSceneState().sceneFlag, 0) << c.kind;
        EXPECT_EQ(GetBtlStatus().battleMode, 3) << c.kind;
        EXPECT_EQ(GetBtlStatus().localSide, 0) << c.kind;
        EXPECT_EQ(GetBtlStatus().battleBgm, c.kind == 6 ? 7 : 0) << "kind 6 keeps the training's music";
        if (c.scene == kSceneVersusLoad) EXPECT_EQ(GetVsScreenEntryWords().quickLoad, c.quickLoad);
        EXPECT_EQ(GetSceneRequestWords().bgmDeferred, c.scene == 24 ? 1 : 0) << c.kind;
    }
    GetNetworkMenuExitRequest().Set(5);
    ApplyNetworkMenuExitRequest();
    StartGameMode(0, 0, -1, 8, false, -1);
    EXPECT_EQ(GetSceneRequestWords().bgmDeferred, 0);
    GetBtlStatus().Reset();
    GetVsScreenEntryWords() = VsScreenEntryWords{};
    GetSceneState() = SceneState{};
}

// The room's own training leaves by kind 12 with the way back into the room armed; the matching's
// training (kind 12 or 5 without a room member in training) leaves it unarmed.
TEST(NetworkMenuExit, TheRoomsOwnTrainingArmsTheWayBack)
{
    struct Case {
        int32_t kind;
        RoomState roomState;
        uint8_t inTraining, armed;
    };
    constexpr RoomState kIn = RoomState::kInRoom, kIdle = RoomState::kIdle;
    const Case cases[] = {{12, kIn, 1, 1}, {12, kIdle, 1, 0}, {12, kIn, 0, 0}, {5, kIn, 1, 0}};
    CNetworkRoom& room = GetNetworkRoom();
    for (const Case& c : cases) {
        GetOnlineMenuReturnRecord() = OnlineMenuReturnRecord{};
        room.Reset();
        room.SetState(c.roomState);
        room.Flags().inTraining = c.inTraining;
        GetNetworkMenuExitRequest().Set(c.kind);
        ApplyNetworkMenuExitRequest();
        EXPECT_EQ(GetOnlineMenuReturnRecord().active, c.armed) << c.kind << " room " << c.roomState;
        if (c.armed) EXPECT_EQ(GetOnlineMenuReturnRecord().word, 1);
    }
    room.Reset();
    GetOnlineMenuReturnRecord() = OnlineMenuReturnRecord{};
    GetBtlStatus().Reset();
    GetSceneState() = SceneState{};
}

TEST(NetworkMenuExit, AvailabilityMasksFillTheirTables)
{
    NetworkSelectFlagTables tables;
    BuildNetworkSelectFlagTables(0xC000000000000005ull, 0xC000000000000002ull, tables);
    EXPECT_EQ(tables.first[0], 1);
    EXPECT_EQ(tables.first[1], 0);
    EXPECT_EQ(tables.first[2], 1);
    EXPECT_EQ(tables.first[63], 1);
    EXPECT_EQ(tables.second[1], 1);
    EXPECT_EQ(tables.first[90], 1) << "bit 62";
    EXPECT_EQ(tables.first[91], 0) << "only the second table takes bit 63";
    EXPECT_EQ(tables.second[90], 1);
    EXPECT_EQ(tables.second[91], 1);
    for (size_t k = 64; k < 128; ++k)
        if (k != 90 && k != 91) EXPECT_EQ(tables.first[k] | tables.second[k], 0) << k;
    BuildNetworkSelectFlagTables(0x4000000000000000ull, 0x8000000000000000ull, tables);
    EXPECT_EQ(tables.first[90], 1);
    EXPECT_EQ(tables.second[90], 0);
    EXPECT_EQ(tables.second[91], 1);
    EXPECT_EQ(tables.first[62], 1) << "bit 62 also stands at its own entry";
}

TEST(NetworkMenuExit, CharacterSelectInFreeModeArmsTheWayBack)
{
    SceneState& scene = GetSceneState();
    scene.sceneId = kSceneOnlineMenu;
    GetOnlineMenuReturnRecord() = OnlineMenuReturnRecord{};
    GetOnlineMenuReturnRecord().saveProfile = 1;
    GetNetworkMenuExitRequest().Set(1);
    GetNetworkMenuExitRequest().flag = 1;
    ApplyNetworkMenuExitRequest();
    EXPECT_EQ(GetBtlStatus().requestedKind, 8) << "free play";
    EXPECT_EQ(scene.entryParameter, 1);
    const OnlineMenuReturnRecord& back = GetOnlineMenuReturnRecord();
    EXPECT_EQ(back.active, 1);
    EXPECT_EQ(back.flag, 1);
    EXPECT_EQ(back.saveProfile, 0);
    EXPECT_EQ(back.word, 1);
    GetOnlineMenuReturnRecord() = OnlineMenuReturnRecord{};
    GetBtlStatus().Reset();
    scene = SceneState{};
}

TEST(NetworkMenuTables, RowsFollowTheFileAndGoWithTheRelease)
{
    TempDataFolder folder;
    // Two rows of three, the second with an empty first cell.
    folder.Write("grpdat/Network/csv/old_key.csv", "Move,a,b\r\n,later\r\nThird\r\n");
    folder.Write("grpdat/Network/csv/kick.csv", "k0\r\n\r\nk2\r\nk3\r\nk4\r\nk5\r\nextra\r\n");
    folder.Write("grpdat/Network/WebApi/WebApi.csv", "w0\r\nw1,x\r\n");
    EXPECT_FALSE(LoadNetworkMenuCsvFiles()) << "extra_menu.csv is missing";
    EXPECT_STREQ(GetOldKeyText(0), "Move");
    EXPECT_EQ(GetOldKeyText(1), nullptr) << "an empty first cell";
    EXPECT_STREQ(GetOldKeyText(2), "Third");
    EXPECT_EQ(GetOldKeyText(3), nullptr) << "fewer rows leave nulls";
    EXPECT_EQ(GetOldKeyText(22), nullptr);
    EXPECT_EQ(GetKickText(1), nullptr) << "a bare line";
    EXPECT_STREQ(GetKickText(5), "k5");
    for (int32_t row = 0; row < kExtraMenuTextCount; ++row) EXPECT_EQ(GetExtraMenuText(row), nullptr);
    EXPECT_STREQ(GetWebApiText(1), "w1");
    EXPECT_EQ(GetWebApiText(2), nullptr);
    ReleaseNetworkMenuCsvFiles();
    EXPECT_EQ(GetOldKeyText(0), nullptr) << "no text points into a freed buffer";
    EXPECT_EQ(GetWebApiText(1), nullptr);
}

TEST(NetworkMenuLoad, TheGroupListLeavesOutOneOfTheTwoMenuBackgrounds)
{
    // Every group in the order of its number, without one of the two menu backgrounds.
    using G = NetworkResourceGroup;
    std::vector<G> skipSet, skipClear;
    for (int32_t number = 0; number <= 30; ++number) {
        const G g = G(number);
        if (g != G::KeptMenuBackground) skipSet.push_back(g);
        if (g != G::NewMenuBackground) skipClear.push_back(g);
    }
    CNetworkMenuResourceData& data = GetNetworkMenuResourceData();
    data.BuildMenuResourceList(true);
    EXPECT_EQ(data.groupList, skipSet);
    data.BuildMenuResourceList(false);
    EXPECT_EQ(data.groupList, skipClear);
    data.groupList.clear();
}

TEST_F(NetworkMenuTest, ASecondLoadStartIsRefusedAndAFailedStartBlocksUntilReset)
{
    CNetworkMenuLoadRecord& load = GetNetworkMenuLoadRecord();
    ASSERT_TRUE(load.Start(1, 0));
    EXPECT_FALSE(load.Start(0, 1));
    EXPECT_EQ(load.LoadMode(), 1) << "the refused start changes nothing";
    EXPECT_EQ(load.SkipFlag(), 0);
    load.Stop();
    EXPECT_EQ(load.Status(), 0);
    FailNextLoaderStart();
    EXPECT_FALSE(load.Start(0, 0));
    EXPECT_EQ(load.Status(), -2);
    EXPECT_FALSE(load.Start(0, 0));
    load.Reset();
    EXPECT_EQ(load.Status(), 0);
}

}  // namespace

namespace {

// What a leave into an online battle leaves behind, put back afterwards.
class NetworkMenuBattleExit : public ::testing::Test {
protected:
    void TearDown() override
    {
        GetSceneState() = SceneState{};
        GetMatchStream().networkBattle = 0;
        GetMatchStream().localSide = -1;
        for (int32_t side = 0; side < 2; ++side) {
            ClearSideProfile(side);
            GetSideProfile(side).entry.Reset();
            ResetPlayerSelect(side);
        }
        CharaSelectChosenStage() = 0;
        GetBtlStatus().Reset();
        ResetRoom();
        ResetSidePlayerRecords();
    }
    static void SetEntry(CNetworkEntryRecord& entry, int32_t chara, int32_t colour, int32_t stage, int32_t bgm)
    {
        entry.Reset();
        entry.valid = 1;
        entry.charaIndex = chara;
        entry.colourSlot = colour;
        entry.stageIndex = stage;
        entry.bgmIndex = bgm;
    }
    static int32_t Repaired(int32_t chara) { return uint32_t(chara) < GetBtlCharaTable().GetEntryCount() ? chara : 0; }
};

// Kind 4: each side fights its side profile's entry, both peers on side 0's stage; the local side
// (here 1) plays with the online menus' pad and the versus screen opens with its presentation.
TEST_F(NetworkMenuBattleExit, AMatchedBattleTakesBothSidesFromTheirProfiles)
{
    GetMatchStream().localSide = 1;
    SetEntry(GetSideProfile(0).entry, 1, 2, 5, 7);
    SetEntry(GetSideProfile(1).entry, 999, 3, 9, 8);
    GetPcInfo(1).streakCount = 4;  // left from an earlier battle
    GetNetworkMenuExitRequest().Set(4);
    ApplyNetworkMenuExitRequest();
    EXPECT_EQ(GetPcInfo(1).streakCount, 0) << "each side's battle information starts afresh";
    EXPECT_EQ(GetSceneState().sceneId, kSceneVersusLoad);
    EXPECT_EQ(GetVsScreenEntryWords().quickLoad, 0);
    EXPECT_EQ(GetMatchStream().networkBattle, 1);
    EXPECT_EQ(GetBtlStatus().localSide, 1);
    EXPECT_EQ(GetPlayerSelect(0).chara, Repaired(1));
    EXPECT_EQ(GetPlayerSelect(1).chara, 0) << "a character outside the table";
    EXPECT_EQ(GetPlayerSelect(1).color, 3);
    EXPECT_EQ(GetNetworkMenuState().rankBgm, 7) << "side 0's music";
}

// Both online battles give each side's player record the edited colour its player sent, and the
// fighters are drawn with it; a room battle also counts the records as set up and in use, no
// guest's. Offline the local player's own colours stay the ones drawn.
TEST_F(NetworkMenuBattleExit, EachSideRecordCarriesItsPlayersEditedColour)
{
    RoomLoopback::Install(0, 2, {0, 1, 2, -1, -1, -1, -1, -1, -1});
    CNetworkRoom& room = GetNetworkRoom();
    GetMatchStream().localSide = 0;
    SetEntry(room.PlayerEntry(0), 2, 1, 5, 11);
    SetEntry(room.PlayerEntry(1), 3, 43, 6, 12);
    const int32_t values[6] = {5, 6, 7, 8, 9, 10};
    std::copy(std::begin(values), std::end(values), room.PlayerEntry(1).entryColourValues);
    const int32_t leftOver[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    GetSidePlayerResult(1).SetCustomColour(0, 0, leftOver);
    SetRecordPackedColors(GetLocalPlayerResult(), PackedColorTable{});
    GetNetworkMenuExitRequest().Set(7);
    ApplyNetworkMenuExitRequest();
    for (int32_t side = 0; side < 2; ++side) {
        const CPlayerResult& record = GetSidePlayerResult(side);
        EXPECT_EQ(record.setupCount, 1) << side;
        EXPECT_EQ(record.inUse, 1) << side;
        EXPECT_EQ(record.guest, 0) << side;
    }
    const int32_t chara = Repaired(3);
    ColorRecord drawn{};
    ASSERT_EQ(LoadSideColourSlot(1, chara, 43, drawn), 1);
    EXPECT_EQ(drawn, (ColorRecord{5, 6, 7, 8, 9, 10, 0, 0}));
    int32_t other[8] = {};
    GetSidePlayerResult(1).GetCustomColour(0, 0, other);
    EXPECT_EQ(other[0], 0) << "the record holds the player's one colour only";
    GetMatchStream().networkBattle = 0;
    LoadSideColourSlot(1, chara, 43, drawn);
    EXPECT_EQ(drawn, ColorRecord{}) << "offline the local player's colours are drawn";
    RoomLoopback::Uninstall();

    // A matched battle stores the colours too, from the side profiles, without counting a set-up.
    SetEntry(GetSideProfile(0).entry, 3, 44, 5, 7);
    std::copy(std::begin(values), std::end(values), GetSideProfile(0).entry.entryColourValues);
    GetNetworkMenuExitRequest().Set(4);
    ApplyNetworkMenuExitRequest();
    EXPECT_EQ(GetSidePlayerResult(0).setupCount, 1);
    ASSERT_EQ(LoadSideColourSlot(0, chara, 44, drawn), 1);
    EXPECT_EQ(drawn[5], 10);
}

// A random stage choice is not a broken record: each peer draws the stage from the battle's
// generator as the match seeded it, so both fight on the same stage, one the versus panel offers
// and a random choice may give; different matches may draw different stages.
TEST_F(NetworkMenuBattleExit, ARandomStageIsDrawnAlikeOnBothPeers)
{
    TempDataFolder data;
    for (const char* folder : {"S1", "S2", "S3", "S4"}) data.Write(std::string("bg/") + folder + "/keep", "");
    data.Write("bg/BgList.txt",
               "BgList <- { Bg_001 = { DataFile = \"S1\" }, Bg_002 = { DataFile = \"S2\", VsDisable = 1 },"
               " Bg_003 = { DataFile = \"S3\", RandomDisable = 1 }, Bg_004 = { DataFile = \"S4\" } };\n");
    LoadStageList();
    std::set<int32_t> drawn;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        int32_t stages[2] = {};
        for (int32_t local = 0; local < 2; ++local) {
            GetMatchStream().localSide = local;
            GetMatchStream().matchSeed = seed;
            SetEntry(GetSideProfile(0).entry, 1, 0, 0, 7);
            GetSideProfile(0).entry.stageRandom = 1;
            SetEntry(GetSideProfile(1).entry, 1, 1, 3, 8);
            GetNetworkMenuExitRequest().Set(4);
            ApplyNetworkMenuExitRequest();
            stages[local] = CharaSelectChosenStage();
        }
        EXPECT_EQ(stages[0], stages[1]) << "seed " << seed;
        EXPECT_TRUE(stages[0] == 1 || stages[0] == 4) << stages[0];
        drawn.insert(stages[0]);
    }
    EXPECT_EQ(drawn.size(), 2u) << "the draw follows the match, not a repair to the first stage";

    // The room battle draws from the room's match number after choosing whose choice is fought.
    RoomLoopback::Install(0, 2, {0, 1, 2, -1, -1, -1, -1, -1, -1});
    CNetworkRoom& room = GetNetworkRoom();
    SetEntry(room.PlayerEntry(0), 1, 0, 0, 11);
    SetEntry(room.PlayerEntry(1), 1, 1, 0, 12);
    CRandomGenerator draw;
    draw.Seed(int32_t(room.Order().Serial()));
    draw.Next();
    const int32_t expected = draw.NextBelow(2) == 0 ? 1 : 4;
    GetNetworkMenuExitRequest().Set(7);
    ApplyNetworkMenuExitRequest();
    EXPECT_EQ(CharaSelectChosenStage(), expected);
    RoomLoopback::Uninstall();
    FreeStageList();
}

// Kind 7: the room's two players; the room's match number decides whose stage and music are
// fought, the same on every peer; a random stage choice counts as none.
TEST_F(NetworkMenuBattleExit, ARoomBattleTakesThePlayersEntriesAndOneDrawnChoice)
{
    // The local member watches from the queue: both players are members of the session.
    RoomLoopback::Install(0, 2, {0, 1, 2, -1, -1, -1, -1, -1, -1});
    CNetworkRoom& room = GetNetworkRoom();
    GetMatchStream().localSide = 0;
    SetEntry(room.PlayerEntry(0), 2, 1, 5, 11);
    SetEntry(room.PlayerEntry(1), 3, 4, 6, 12);
    CRandomGenerator draw;
    draw.Seed(int32_t(room.Order().Serial()));
    const int32_t chooser = draw.Next() & 1;
    // What the room knows of the players shows on their sides; a side's stale identity goes.
    CopyMemberName(room.Profile(1).name, "second");
    room.Profile(1).cardWords = {1, 2, 0xFFFF, 4};
    room.Profile(1).shownKinds = {5, 6, 7};
    room.Profile(1).profileWords[4] = 99;
    room.Profile(1).memberWords = 0x0000000200000003ull;
    room.PlayerEntry(0).availMask1 = 1;
    room.PlayerEntry(1).availMask1 = 2;
    CopyMemberName(GetSideProfile(0).name, "stale");
    GetSideProfile(0).matchCount = 12;
    // The room's rounds and time reach the battle on every peer, whoever changed them.
    const CPlayerMatchRoomSettings savedSettings = GetCurrentRoomSettings();
    // The record keeps rule word N in its word N - 1.
    GetCurrentRoomSettings().rules[kRoomRoundsRule - 1] = 3;
    GetCurrentRoomSettings().rules[kRoomTimeRule - 1] = 1;
    GetNetMatchWords().roomRounds = GetNetMatchWords().roomTime = 2;
    GetNetworkMenuExitRequest().Set(7);
    ApplyNetworkMenuExitRequest();
    EXPECT_EQ(GetNetMatchWords().roomRounds, 3);
    EXPECT_EQ(GetNetMatchWords().roomTime, 1);
    GetCurrentRoomSettings().CopyFrom(savedSettings);
    GetNetMatchWords().roomRounds = GetNetMatchWords().roomTime = 2;
    EXPECT_EQ(GetSceneState().sceneId, kSceneVersusLoad);
    EXPECT_EQ(GetPlayerSelect(0).chara, Repaired(2));
    EXPECT_EQ(GetPlayerSelect(1).color, 4);
    EXPECT_EQ(GetNetworkMenuState().roomBgm, chooser == 0 ? 11 : 12);
    EXPECT_EQ(GetNetworkSelectFlagTables().first[size_t(chooser)], 1) << "the chosen player's availability";
    EXPECT_EQ(GetNetworkSelectFlagTables().first[size_t(1 - chooser)], 0);
    const CNetworkPlayerProfile& second = GetSideProfile(1);
    EXPECT_EQ(second.accountId, RoomLoopback::kFirstAccount + 1);
    EXPECT_STREQ(second.name, "second");
    EXPECT_EQ(second.cardValues[2], -1) << "the card words are signed";
    EXPECT_EQ(second.shownKinds[2], 7);
    EXPECT_EQ(second.shownValues[1][1], 99u);
    EXPECT_EQ(second.MemberWords(), 0x0000000200000003ull);
    EXPECT_EQ(GetSideProfile(0).accountId, RoomLoopback::kFirstAccount);
    EXPECT_STREQ(GetSideProfile(0).name, "");
    EXPECT_EQ(GetSideProfile(0).matchCount, 0);

    // Players who chose no track fight to the automatic music: each entry's -1 is a choice, not a
    // broken word turned into a random track that every peer would draw for itself.
    SetEntry(room.PlayerEntry(0), 2, 1, 5, -1);
    SetEntry(room.PlayerEntry(1), 3, 4, 6, -1);
    GetNetworkMenuExitRequest().Set(7);
    ApplyNetworkMenuExitRequest();
    EXPECT_EQ(GetNetworkMenuState().roomBgm, -1);
    // A random music is drawn alike on every peer, whatever each one's music generator held from
    // its start-up.
    SetEntry(room.PlayerEntry(0), 2, 1, 5, 0);
    SetEntry(room.PlayerEntry(1), 3, 4, 6, 0);
    std::array<int32_t, 2> nextDraw{};
    for (int32_t peer = 0; peer < 2; ++peer) {
        GetPurposeRandom(CBgSelect::kOnlineMusicGenerator).Seed(100 + peer);
        GetNetworkMenuExitRequest().Set(7);
        ApplyNetworkMenuExitRequest();
        nextDraw[size_t(peer)] = GetPurposeRandom(CBgSelect::kOnlineMusicGenerator).Next();
    }
    EXPECT_EQ(nextDraw[0], nextDraw[1]);

    // A player whose row is gone shows nobody.
    room.Row(1).Reset();
    GetNetworkMenuExitRequest().Set(7);
    ApplyNetworkMenuExitRequest();
    EXPECT_EQ(GetSideProfile(1).accountId, 0u);
    EXPECT_STREQ(GetSideProfile(1).name, "");
    RoomLoopback::Uninstall();
}

}  // namespace

namespace {

// A member coming back into the room from another scene finds the room's extra menu raised over
// the screens (1106, its setting window 1116), as the menu's next start leaves it too.
TEST(RoomExtraMenuLayers, AReturnIntoTheRoomRaisesTheExtraMenu)
{
    RoomLoopback::Install(0, 1, {0, 1, -1, -1, -1, -1, -1, -1, -1});
    CPlayerMatchExtraMenu& menu = GetRoomInRoomWindows().extraMenu;
    menu.Reset();
    ASSERT_EQ(menu.Window().layer, CPlayerMatchExtraMenu::kLayer);
    GamePlayerMatchLink().ReturnToRoom(CPlayerMatchLink::RoomReturn::kReentry);
    EXPECT_EQ(menu.Window().layer, CPlayerMatchExtraMenu::kRaisedLayer);
    EXPECT_EQ(menu.SettingWindow().window.layer, CPlayerMatchExtraMenu::kRaisedDialogLayer);
    EXPECT_EQ(GetNetworkRoom().State(), RoomState::kReentering) << "the re-entry waits for the owner";
    menu.Reset();
    RoomLoopback::Uninstall();
}

}  // namespace
