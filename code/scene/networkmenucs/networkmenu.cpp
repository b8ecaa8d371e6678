#include "code/scene/networkmenucs/networkmenu.h"

#include <ostream>

#include "code/btlfunc/info/btlpcinfo.h"
#include "code/playerresult/playerresult.h"
#include "code/padinput/controllingpad.h"
#include "code/padinput/padstate.h"
#include "code/scene/afterbattlescene.h"
#include "code/scene/charaselect/playerplate.h"
#include "code/scene/networkmenucs/inroom/inroomwindows.h"
#include "code/scene/networkmenucs/matching/matchingdialog.h"
#include "code/scene/networkmenucs/networkmenuexit.h"
#include "code/scene/networkmenucs/networkmenuloadingdisplay.h"
#include "code/scene/networkmenucs/networkmenuloadingscene.h"
#include "code/scene/networkmenucs/networkmenuresource.h"
#include "code/scene/networkmenucs/resources/cards/netplayerboardcache.h"
#include "code/scene/networkmenucs/resources/tables/bgmlist.h"
#include "code/scene/networkmenucs/topmenu/lobbymatchrequest.h"
#include "code/scene/replayviewer/replayrecords.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/netwidgets/netillustswitcher.h"
#include "code/scene_sub/netwidgets/netmenuheader.h"
#include "code/scene_sub/netwidgets/netnowloading.h"
#include "code/scene_sub/netwidgets/netpopupset.h"
#include "code/scene_sub/onlineconnectflow.h"
#include "code/scene_sub/padjoincheck.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/sceneproc/loading/nowloading.h"
#include "code/sceneproc/sound/systemvoice.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "network/match/matchrecords.h"
#include "network/match/matchsession.h"
#include "network/match/matchstream.h"
#include "network/match/onlineflags.h"
#include "network/profile/leaderboardtable.h"
#include "network/room/networkroom.h"
#include "network/room/roombattle.h"
#include "network/rollback/rollbackglue.h"
#include "network/room/sessionsequence.h"
#include "network/transport/netframe.h"
#include "platform/storefront/networkhub.h"

namespace {

CNetworkMenu g_menu;
NetworkMenuRoomStatus g_roomStatus;

constexpr int32_t kDialogRoomNotice = 13;
constexpr uint32_t kRoomNoticeFrames = 60;
constexpr int32_t kFadeFrames = 12;
// The network dialog over the replay viewer's list.
constexpr int32_t kReplayViewerDialogLayer = 520;
// The loading animation's layer while a mode runs, and while the menu loads.
constexpr int32_t kModeLoadingLayer = 900;
constexpr int32_t kMenuLoadingLayer = 999;
// The room's connection state from which it is connected, and its member state from which every
// member is back.
constexpr int32_t kRoomConnected = 8;
constexpr int32_t kRoomMembersBack = 3;
// The invitation kinds: 1 and 2 open the player match, 3-5 are dropped for the top menu.
constexpr int32_t kInvitationPlayerMatchFirst = 1;
constexpr int32_t kInvitationPlayerMatchLast = 2;
constexpr int32_t kInvitationDroppedLast = 5;

// The modes' results, as the modes define them.
using TopMenuResult = CLobbyMatchModeWrapper::Result;
using MatchingResult = CNetworkMatchingMode::Result;
using PlayerMatchStep = CPlayerMatchMode::Step;
using ExitKind = NetworkMenuExitKind;

CNetworkMenuExitRequest& SetExit(ExitKind kind)
{
    CNetworkMenuExitRequest& exit = GetNetworkMenuExitRequest();
    exit.Set(static_cast<int32_t>(kind));
    return exit;
}

// Leaves for the versus screen to play a replay record.
NetworkMenuResult LeaveForReplay(const void* record)
{
    SetExit(ExitKind::kReplay).argument = reinterpret_cast<intptr_t>(record);
    return NetworkMenuResult::kToReplay;
}

// A mode that ends while its peer connection is still open waits for the connection to close.
bool ModeLinkOpen() { return GetMatchStream().IsLinkUp(); }

// The storefront's lobby-join flag as the menu reads it: 1 while a join waits, else 0.
int32_t LobbyJoinFlag() { return GetLobbyJoinRequest() ? 1 : 0; }

// The shared network dialog opens without a pad; the online menu answers it with its controlling
// pad, or with any pad while none is chosen.
void LetMenuPadAnswerDialog()
{
    CSceneMessageDlg* window = GetNetworkCommonDialog().wrapper.window.get();
    if (window == nullptr || window->playerMask != 0) return;
    const int32_t pad = OnlineMenuControllingPad();
    for (int32_t p = 0; p < 4; ++p)
        if (pad < 0 || p == pad) window->SetInputOption(0, p);
}

void SetState(OnlineMenuState state) { g_menu.state = state; }

void BeginOpeningFade()
{
    SetState(OnlineMenuState::kOpeningFade);
    StartScreenFadeIn(kFadeFrames);
}

// A resumed rank match waits for the room's connection, a room match for its members as well.
bool RoomNotReady()
{
    const bool connected = g_roomStatus.connectionState >= kRoomConnected;
    switch (OnlineModeWord()) {
    case kOnlineModeRankMatch: return !connected;
    case kOnlineModeRoomMatch: return !connected || g_roomStatus.memberState < kRoomMembersBack;
    default: return false;
    }
}

void StartDisconnectNotice()
{
    SetState(OnlineMenuState::kDisconnectNotice);
    StartOnlineDisconnectNotice();
}

// A network problem leaves through the leave dialog of its reason; true when it did.
bool ProblemCheck(NetworkMenuLeaveWait wait)
{
    const NetworkMenuLeaveReason reason = LeaveReasonOfProblem(GetNetworkProblemKindShort());
    if (reason == NetworkMenuLeaveReason::kNone) return false;
    BeginNetworkMenuLeave(reason, wait);
    return true;
}

// A waiting lobby join becomes the menu's invitation. The request itself stays: the player match
// that the invitation opens takes the lobby id from it and clears it when it starts the join.
void HandlePendingLobbyJoin()
{
    if (!IsLobbyJoinRequestPending()) return;
    g_menu.invitationKind = LobbyJoinFlag();
}

// Back to the top menu once a screen it opened has closed, following a lobby join that waits.
void BackToTopMenu()
{
    HandlePendingLobbyJoin();
    GoToNetworkTopMenu(0, 0);
}

// Asks an open dialog to close once (a modal window fades out, a side notice closes).
void RequestDialogClose()
{
    if (g_menu.closeRequested != 0) return;
    if (CloseNetworkDialogWindow()) g_menu.closeRequested = 1;
}

// The fresh entry's invitation notice, sign-in and profile upload; the menu goes on by their outcome.
void StepSignIn()
{
    CNetworkMenuSignIn& signIn = g_menu.signIn;
    switch (signIn.Step(g_menu.state)) {
    case CNetworkMenuSignIn::Outcome::kRunning: return;
    case CNetworkMenuSignIn::Outcome::kSignedIn: GoToNetworkTopMenu(1, 0); return;
    case CNetworkMenuSignIn::Outcome::kLeave:
        BeginNetworkMenuLeave(signIn.leaveReason, NetworkMenuLeaveWait::kNothing);
        return;
    case CNetworkMenuSignIn::Outcome::kDisconnect: StartDisconnectNotice(); return;
    }
}

NetworkMenuResult StepLoading()
{
    if (GetNetworkMenuLoadingDisplayKind() == 1) {
        if (g_menu.subFlag == 0 || g_menu.subFlag == 1) BeginOpeningFade();
        ++g_menu.frameCounter;
        return NetworkMenuResult::kStay;
    }
    UpdateSharedNowLoading();
    const int32_t status = GetNetworkMenuLoadRecord().Status();
    if (status == 1) return NetworkMenuResult::kStay;
    if (status != 2) {
        SetState(OnlineMenuState::kFailed);
        return NetworkMenuResult::kFailed;
    }
    // The set the loader applied is the one the system sound list now holds.
    SelectSystemVoiceEntry();
    g_menu.ready = 1;
    StartNetworkMenuBgm();
    if (g_menu.entryKind == NetworkMenuEntry::kFresh || g_menu.entryKind == NetworkMenuEntry::kResting)
        CNetworkMenuHeader::Get().Reset();
    g_menu.loadingDisplayMode = g_menu.subFlag == 0 ? 0 : 1;
    BeginOpeningFade();
    return NetworkMenuResult::kStay;
}

void StepOpeningFade()
{
    StepScreenFade();
    if (IsScreenFading()) return;
    if (g_menu.choice != 0 && RoomNotReady()) {
        ShowNetworkDialog(kDialogRoomNotice, kNetworkMenuDialogLayer, 0);
        g_menu.frameCounter = 0;
        g_menu.closeRequested = 0;
        SetState(OnlineMenuState::kRoomNotice);
        return;
    }
    EnterNetworkMenuByKind();
}

void StepRoomNotice()
{
    if (g_menu.frameCounter < kRoomNoticeFrames) ++g_menu.frameCounter;
    const bool open = UpdateNetworkDialog();
    if (g_menu.choice != 0 && RoomNotReady()) return;
    if (!open) {
        CloseNetworkDialog();
        EnterNetworkMenuByKind();
    } else if (g_menu.frameCounter >= kRoomNoticeFrames) {
        RequestDialogClose();
    }
}

// The replay viewer's list on the transition scene; the network dialog is raised over it.
void StartReplayViewerLoad()
{
    SetState(OnlineMenuState::kReplayViewer);
    SetNetworkDialogPriority(kReplayViewerDialogLayer);
    GetNetworkMenuLoadingScene().Request(CNetworkMenuLoadingScene::kRequestReplayViewer);
}

// The ranking mode on a list group (0 the rankings, 1 the replay lists), in the menu's state and
// loading display mode of that group.
constexpr int32_t kRankingGroup = 0;
constexpr int32_t kReplayListGroup = 1;
void EnterRankingState(int32_t group)
{
    SetState(group == kRankingGroup ? OnlineMenuState::kRankingList : OnlineMenuState::kReplayList);
    g_menu.loadingDisplayMode = group == kRankingGroup ? 6 : 8;
}

NetworkMenuResult StepTopMenu()
{
    CNetworkMenu& m = g_menu;
    if (m.topMenu.Update()) return NetworkMenuResult::kStay;
    const TopMenuResult result = m.topMenu.result;
    switch (result) {
    case TopMenuResult::kReplayChosen:
        // The replay of the player's own profile: played through the versus screen; the menu
        // comes back to the profile's replay board.
        m.topMenu.modeWord = CLobbyMatchModeWrapper::kModeBackToReplayBoard;
        return LeaveForReplay(m.topMenu.mode.replayBoard.PlayRecord());
    case TopMenuResult::kCasualMatch:
    case TopMenuResult::kRankMatch:
        // The matching screen unfolds its own header (kept when it still shows) and moves the
        // illustrations aside while it runs.
        if (result == TopMenuResult::kCasualMatch) CNetworkMenuHeader::Get().OpenCasualMatch();
        else CNetworkMenuHeader::Get().OpenRankMatch();
        CNetworkMenuIllustSwitcher::Get().RequestRestart();
        OpenMatchingMode(result == TopMenuResult::kCasualMatch ? MatchingKind::kCasual : MatchingKind::kRank);
        return NetworkMenuResult::kStay;
    case TopMenuResult::kRoomSearch:
    case TopMenuResult::kRoomCreation:
    case TopMenuResult::kPlayerMatchMenu: {
        // The player match's root choice by the top menu's result.
        using Root = PlayerMatchRootChoice;
        const Root choice = result == TopMenuResult::kRoomSearch     ? Root::kSearch
                            : result == TopMenuResult::kRoomCreation ? Root::kCreate
                                                                     : Root::kStorefrontOverlay;
        CNetworkMenuIllustSwitcher::Get().RequestRestart();
        OpenPlayerMatchHeader(choice);
        OpenPlayerMatch(choice);
        return NetworkMenuResult::kStay;
    }
    case TopMenuResult::kCharacterSelect:
        SetExit(ExitKind::kFreeCharacterSelect);
        return NetworkMenuResult::kToCharacterSelect;
    case TopMenuResult::kReopen: SetState(OnlineMenuState::kReopeningTopMenu); return NetworkMenuResult::kStay;
    case TopMenuResult::kRankingList:
    case TopMenuResult::kReplayList: {
        // The lists fill the screen: the shown character illustrations leave first.
        CNetworkMenuIllustSwitcher::Get().RequestHide(true);
        const int32_t group = result == TopMenuResult::kRankingList ? kRankingGroup : kReplayListGroup;
        m.ranking.Open(group, &m.helpBar);
        EnterRankingState(group);
        return NetworkMenuResult::kStay;
    }
    case TopMenuResult::kReplayViewer:
        CNetworkMenuIllustSwitcher::Get().RequestHide(true);
        StartReplayViewerLoad();
        return NetworkMenuResult::kStay;
    case TopMenuResult::kDisconnected: StartDisconnectNotice(); return NetworkMenuResult::kStay;
    case TopMenuResult::kStorefrontError:
        BeginNetworkMenuLeave(NetworkMenuLeaveReason::kStorefrontError, NetworkMenuLeaveWait::kNothing);
        return NetworkMenuResult::kStay;
    case TopMenuResult::kLinkLost:
        BeginNetworkMenuLeave(NetworkMenuLeaveReason::kLinkLost, NetworkMenuLeaveWait::kNothing);
        return NetworkMenuResult::kStay;
    case TopMenuResult::kStorefrontLost:
        BeginNetworkMenuLeave(NetworkMenuLeaveReason::kStorefrontLost, NetworkMenuLeaveWait::kNothing);
        return NetworkMenuResult::kStay;
    case TopMenuResult::kLobbyInvitation: BackToTopMenu(); return NetworkMenuResult::kStay;
    default: break;
    }
    SetState(OnlineMenuState::kFailed);
    return NetworkMenuResult::kFailed;
}

void LeaveAfterMatching(NetworkMenuLeaveReason reason)
{
    g_menu.matching.result = MatchingResult::kLeftForProblem;
    ResetNetworkSession();
    EndOnlineSession();
    BeginNetworkMenuLeave(reason, NetworkMenuLeaveWait::kSession);
}

// A mode that ended after an error shows the disconnect notice once its peer link has closed.
void DisconnectOnceLinkClosed()
{
    if (!ModeLinkOpen()) StartDisconnectNotice();
}

NetworkMenuResult StepMatching()
{
    CNetworkMenu& m = g_menu;
    if (m.matching.Update()) return NetworkMenuResult::kStay;
    switch (m.matching.result) {
    case MatchingResult::kJoined: SetExit(ExitKind::kMatchedBattle); return NetworkMenuResult::kToBattle;
    case MatchingResult::kWaitingTrainingSelect:
        SetExit(ExitKind::kTrainingSelect);
        return NetworkMenuResult::kToBattle;
    case MatchingResult::kWaitingTrainingAgain: SetExit(ExitKind::kTrainingAgain); return NetworkMenuResult::kToBattle;
    case MatchingResult::kWaitingRoomTrainingSelect:
        SetExit(ExitKind::kRoomTrainingSelect);
        return NetworkMenuResult::kToBattle;
    case MatchingResult::kLeft:
        // The illustrations the matching screen moved aside come back with the top menu, and its
        // header folds away.
        CNetworkMenuIllustSwitcher::Get().RequestHold();
        CNetworkMenuHeader::Get().RequestClose();
        BackToTopMenu();
        return NetworkMenuResult::kStay;
    case MatchingResult::kEndedAfterError: DisconnectOnceLinkClosed(); return NetworkMenuResult::kStay;
    case MatchingResult::kStorefrontError: LeaveAfterMatching(NetworkMenuLeaveReason::kStorefrontError); break;
    case MatchingResult::kConnectionLost: LeaveAfterMatching(NetworkMenuLeaveReason::kLinkLost); break;
    case MatchingResult::kSecondLoss: LeaveAfterMatching(NetworkMenuLeaveReason::kStorefrontLost); break;
    default: break;
    }
    return NetworkMenuResult::kStay;
}

NetworkMenuResult StepPlayerMatch()
{
    CNetworkMenu& m = g_menu;
    if (m.playerMatch.Update()) return NetworkMenuResult::kStay;
    switch (m.playerMatch.result) {
    case PlayerMatchStep::kBackToTopMenu:
        // The illustrations the player match moved aside come back with the top menu; a followed
        // invitation opens the player match again and keeps them aside.
        if (ModeLinkOpen()) {
            CNetworkMenuIllustSwitcher::Get().RequestHold();
            return NetworkMenuResult::kStay;
        }
        if (IsLobbyJoinRequestPending()) {
            BackToTopMenu();
        } else {
            CNetworkMenuIllustSwitcher::Get().RequestHold();
            GoToNetworkTopMenu(0, 1);
        }
        return NetworkMenuResult::kStay;
    case PlayerMatchStep::kEndedAfterError: DisconnectOnceLinkClosed(); return NetworkMenuResult::kStay;
    case PlayerMatchStep::kRoomBattle:
    case PlayerMatchStep::kRoomBattleAgain: SetExit(ExitKind::kRoomBattle); return NetworkMenuResult::kToBattle;
    case PlayerMatchStep::kRoomResume: SetExit(ExitKind::kRoomResume); return NetworkMenuResult::kToRoomResumed;
    case PlayerMatchStep::kRoomRestart: SetExit(ExitKind::kRoomRestart); return NetworkMenuResult::kToRoomRestarted;
    case PlayerMatchStep::kTrainingSelect:
    case PlayerMatchStep::kTrainingSelectAgain:
        SetExit(ExitKind::kRoomTrainingSelect);
        return NetworkMenuResult::kToTraining;
    case PlayerMatchStep::kCharacterSelect:
        SetExit(ExitKind::kFreeCharacterSelect).flag = 1;
        return NetworkMenuResult::kToCharacterSelectFromRoom;
    case PlayerMatchStep::kStorefrontError: LeaveNetworkMenuAfterBattle(NetworkMenuLeaveReason::kStorefrontError); break;
    case PlayerMatchStep::kConnectionLost: LeaveNetworkMenuAfterBattle(NetworkMenuLeaveReason::kLinkLost); break;
    case PlayerMatchStep::kSecondLoss: LeaveNetworkMenuAfterBattle(NetworkMenuLeaveReason::kStorefrontLost); break;
    default: break;
    }
    return NetworkMenuResult::kStay;
}

NetworkMenuResult StepRanking()
{
    CNetworkMenu& m = g_menu;
    if (ProblemCheck(NetworkMenuLeaveWait::kRankingRequests)) return NetworkMenuResult::kStay;
    if (m.ranking.Update()) {
        if (m.ranking.state != CNetworkRankingMode::kReplayToWatch) return NetworkMenuResult::kStay;
        return LeaveForReplay(m.ranking.replayBoard.PlayRecord());
    }
    CloseNetworkDialog();
    if (m.ranking.result == CNetworkRankingMode::kResultClosed) BackToTopMenu();
    else StartDisconnectNotice();
    return NetworkMenuResult::kStay;
}

NetworkMenuResult StepReplayViewer()
{
    if (ProblemCheck(NetworkMenuLeaveWait::kRankingRequests)) return NetworkMenuResult::kStay;
    CNetworkMenuLoadingScene& scene = GetNetworkMenuLoadingScene();
    scene.Update();
    // A chosen replay is played through the versus screen as the menu leaves.
    if (scene.dialogWord == CNetworkMenuLoadingScene::kReplayChosen) g_menu.loadingSceneState = CNetworkMenu::kReplayChosenInViewer;
    if (g_menu.loadingSceneState == CNetworkMenu::kReplayChosenInViewer) return LeaveForReplay(GetSelectedReplayRecord());
    if (scene.state == CNetworkMenuLoadingScene::kReplayViewer) return NetworkMenuResult::kStay;
    BackToTopMenu();
    return NetworkMenuResult::kStay;
}

void StepReopeningTopMenu()
{
    if (ProblemCheck(NetworkMenuLeaveWait::kRankingRequests)) return;
    BackToTopMenu();
}

void StepLeave()
{
    if (g_menu.leave.Step(g_menu.state) && !ModeLinkOpen()) StartDisconnectNotice();
}

void StepDisconnectNotice()
{
    if (UpdateOnlineConnectFlow()) return;
    CloseNetworkDialog();
    StartScreenFade(kFadeFrames);
    g_menu.frameCounter = 0;
    SetState(OnlineMenuState::kClosingFade);
}

NetworkMenuResult StepClosingFade()
{
    StepScreenFade();
    if (IsScreenFading()) return NetworkMenuResult::kStay;
    SetExit(ExitKind::kTitle);
    return NetworkMenuResult::kToTitle;
}

NetworkMenuResult StepState()
{
    switch (g_menu.state) {
    case OnlineMenuState::kFailed: return NetworkMenuResult::kFailed;
    case OnlineMenuState::kIdle:
    case OnlineMenuState::kResting: return NetworkMenuResult::kStay;
    case OnlineMenuState::kLoading: return StepLoading();
    case OnlineMenuState::kOpeningFade: StepOpeningFade(); break;
    case OnlineMenuState::kRoomNotice: StepRoomNotice(); break;
    case OnlineMenuState::kInvitationNotice:
    case OnlineMenuState::kSignIn:
    case OnlineMenuState::kProfileUpload:
    case OnlineMenuState::kUploadFailedNotice: StepSignIn(); break;
    case OnlineMenuState::kTopMenu: return StepTopMenu();
    case OnlineMenuState::kDisconnectNotice: StepDisconnectNotice(); break;
    case OnlineMenuState::kClosingFade: return StepClosingFade();
    case OnlineMenuState::kMatching: return StepMatching();
    case OnlineMenuState::kPlayerMatch: return StepPlayerMatch();
    case OnlineMenuState::kReopeningTopMenu: StepReopeningTopMenu(); break;
    case OnlineMenuState::kRankingList:
    case OnlineMenuState::kReplayList: return StepRanking();
    case OnlineMenuState::kReplayViewer: return StepReplayViewer();
    case OnlineMenuState::kLeaveFinishingWork:
    case OnlineMenuState::kLeaveDialog:
    case OnlineMenuState::kLeaveClosingSession: StepLeave(); break;
    default:
        SetState(OnlineMenuState::kFailed);
        return NetworkMenuResult::kFailed;
    }
    return NetworkMenuResult::kStay;
}

// The transition scene's layer shows under the mode that runs (the player match draws it itself).
bool ShowsLoadingSceneLayer(OnlineMenuState state)
{
    switch (state) {
    case OnlineMenuState::kTopMenu:
    case OnlineMenuState::kMatching:
    case OnlineMenuState::kReopeningTopMenu:
    case OnlineMenuState::kRankingList:
    case OnlineMenuState::kReplayViewer:
    case OnlineMenuState::kReplayList: return true;
    default: return false;
    }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, OnlineMenuState state) { return out << static_cast<int32_t>(state); }

CNetworkMenu& GetNetworkMenu() { return g_menu; }
NetworkMenuRoomStatus& GetNetworkMenuRoomStatus() { return g_roomStatus; }

int32_t UpdateNetworkMenuStateMachine()
{
    if (g_menu.ready != 0) UpdateNetworkMenuBaseLayer();
    if (GetNetworkMenuLoadingDisplayKind() == 1) UpdateSharedNowLoading();
    LetMenuPadAnswerDialog();
    return static_cast<int32_t>(StepState());
}

void DrawNetworkMenuScene()
{
    CNetworkMenu& m = g_menu;
    if (m.ready != 0) DrawNetworkMenuBaseLayer();
    if (ShowsLoadingSceneLayer(m.state) && GetNetworkMenuLoadingDisplayKind() == 0) GetNetworkMenuLoadingScene().Draw();
    switch (m.state) {
    case OnlineMenuState::kIdle: return;
    case OnlineMenuState::kLoading: DrawSharedNowLoading(); break;
    case OnlineMenuState::kOpeningFade:
        if (GetNetworkMenuLoadingDisplayKind() == 1) DrawSharedNowLoading();
        DrawScreenFade();
        break;
    case OnlineMenuState::kClosingFade: DrawScreenFade(); break;
    case OnlineMenuState::kRoomNotice:
    case OnlineMenuState::kInvitationNotice:
    case OnlineMenuState::kProfileUpload:
    case OnlineMenuState::kLeaveDialog:
    case OnlineMenuState::kUploadFailedNotice: DrawNetworkDialog(); break;
    case OnlineMenuState::kSignIn:
    case OnlineMenuState::kDisconnectNotice: DrawOnlineConnectFlow(); break;
    case OnlineMenuState::kTopMenu: m.topMenu.Draw(); break;
    case OnlineMenuState::kMatching:
        m.bgmLoader.Draw();
        m.matching.Draw();
        break;
    case OnlineMenuState::kPlayerMatch:
        m.bgmLoader.Draw();
        m.playerMatch.Draw();
        break;
    case OnlineMenuState::kRankingList:
    case OnlineMenuState::kReplayList: m.ranking.Draw(); break;
    case OnlineMenuState::kLeaveClosingSession: DrawSharedNowLoading(); break;
    default: break;
    }
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF000000u, 0, true);
}


void ResetOnlineBattlePlayers()
{
    CPadJoinCheck::Instance().Suppressed() = 0;
    for (int32_t player = 0; player < 2; ++player) {
        // No pad and a local source: the menu's controlling pad is chosen again by the menu.
        AssignPlayerPad(player, -1, 0);
        // The battle information holds no play graphics here, so one clear serves a kept list
        // and a released one alike.
        GetPcInfo(player).Clear();
        // The record the battle filled from a room member goes back to the defaults: counted as a
        // new set-up, a default record (no member's), not in use.
        CPlayerResult& record = GetSidePlayerResult(player);
        record.Reset();
        ++record.setupCount;
        record.guest = 1;
        record.Reset();
        record.inUse = 0;
    }
    CloseRollbackSession();
}

bool StartNetworkMenuWith(NetworkMenuEntry entryKind, int32_t choice, int32_t invitationKind, int32_t displayKind,
                          int32_t subFlag, uint8_t loadMode, uint8_t skipFlag, bool withLoad)
{
    CNetworkMenu& m = g_menu;
    m.ready = 0;
    m.invitationKind = invitationKind;
    CloseRoomExtraMenu();
    SetRoomExtraMenuLayers();
    if (m.state != OnlineMenuState::kIdle) {
        SetState(OnlineMenuState::kFailed);
        return false;
    }
    m.entryKind = entryKind;
    m.choice = choice;
    SetNetworkMenuLoadingDisplayKind(displayKind);
    m.subFlag = subFlag;
    m.loadingSceneState = 0;
    if (displayKind == 1 || !withLoad) {
        SetState(OnlineMenuState::kLoading);
        return true;
    }
    CNetworkMenuLoadRecord& load = GetNetworkMenuLoadRecord();
    if (load.Status() != 0 || !load.Start(loadMode, skipFlag)) {
        SetState(OnlineMenuState::kFailed);
        return false;
    }
    SetState(OnlineMenuState::kLoading);
    m.frameCounter = 0;
    SetNowLoadingPriority(kMenuLoadingLayer);
    return true;
}

bool StartNetworkMenu(NetworkMenuEntry entryKind, int32_t choice, int32_t invitationKind)
{
    if (entryKind < NetworkMenuEntry::kFresh || entryKind > NetworkMenuEntry::kAfterTraining) {
        g_menu.invitationKind = invitationKind;
        SetState(OnlineMenuState::kFailed);
        return false;
    }
    int32_t display = 0;
    int32_t sub = 0;
    uint8_t mode = 0;
    uint8_t skip = 1;
    switch (entryKind) {
    case NetworkMenuEntry::kFresh:
    case NetworkMenuEntry::kResting:
        mode = 1;
        skip = 0;
        break;
    case NetworkMenuEntry::kAfterMatch:
        if (choice != 0) {
            GetNetworkMenuPopupSet().ClearPanels();
            FinishRoomMatchConnection();
        }
        ResetOnlineBattlePlayers();
        break;
    case NetworkMenuEntry::kAfterRoomMatch:
        // Back from a room battle with its end code: the battle's connection is over and the
        // room waits, out of its battle, for the choice's return.
        if (choice != 0) FinishRoomMatchConnection();
        ResetOnlineBattlePlayers();
        sub = 1;
        // The series goes on with the same two players: the room leads into the next battle, so
        // the menu loads nothing and shows the shared now-loading display meanwhile.
        if (GetNetworkRoom().KeepsItsPlayers()) {
            display = 1;
            SetNowLoadingPriority(kModeLoadingLayer);
        }
        break;
    case NetworkMenuEntry::kRoomAfterWatching: sub = 1; break;
    case NetworkMenuEntry::kRoomAfterWatchReturn: display = 1; break;
    case NetworkMenuEntry::kAfterTraining: skip = 0; break;
    default: break;
    }
    return StartNetworkMenuWith(entryKind, choice, invitationKind, display, sub, mode, skip, true);
}

// The display mode of the transition scene for a room resumed after a watch.
constexpr int32_t kRoomResumedDisplayMode = 4;

void EnterNetworkMenuByKind()
{
    CNetworkMenu& m = g_menu;
    // A battle's end code of a problem leaves; any other choice goes on.
    const NetworkMenuLeaveReason leaveReason = LeaveReasonOfProblem(m.choice);
    switch (m.entryKind) {
    case NetworkMenuEntry::kFresh:
        if (m.invitationKind != 0) {
            m.invitationKind = LobbyJoinFlag();
            m.signIn.StartInvitationNotice(m.state);
        } else {
            m.signIn.StartSignIn(m.state);
        }
        return;
    case NetworkMenuEntry::kResting: SetState(OnlineMenuState::kResting); return;
    case NetworkMenuEntry::kAfterMatch:
        if (leaveReason != NetworkMenuLeaveReason::kNone) {
            LeaveAfterMatching(leaveReason);
            return;
        }
        SetState(OnlineMenuState::kMatching);
        m.matching.Open(m.matching.kind);
        return;
    case NetworkMenuEntry::kAfterRoomMatch:
    case NetworkMenuEntry::kRoomResumed:
    case NetworkMenuEntry::kRoomRestarted:
        if (leaveReason != NetworkMenuLeaveReason::kNone) {
            LeaveNetworkMenuAfterBattle(leaveReason);
            return;
        }
        // Back into the room after its battle or a training.
        SetState(OnlineMenuState::kPlayerMatch);
        if (m.entryKind == NetworkMenuEntry::kAfterRoomMatch) {
            m.playerMatch.ResumeWithProblem(m.choice, &m.helpBar, &m.characterPanel);
        } else if (m.entryKind == NetworkMenuEntry::kRoomResumed) {
            m.playerMatch.ResumeInRoom(&m.helpBar, &m.characterPanel);
            m.loadingDisplayMode = kRoomResumedDisplayMode;
        } else {
            m.playerMatch.StartInRoom(&m.helpBar, &m.characterPanel);
        }
        return;
    case NetworkMenuEntry::kTopMenuAfterReplay: OpenNetworkTopMenuAfterReturn(); return;
    case NetworkMenuEntry::kRankingAfterReplay: {
        const int32_t group = m.ranking.group == kRankingGroup ? kRankingGroup : kReplayListGroup;
        EnterRankingState(group);
        // Back from a replay of the list: the list and its board take up where they were.
        if (m.ranking.state == CNetworkRankingMode::kReplayToWatch) m.ranking.ReturnFromReplay();
        else m.ranking.Open(group, &m.helpBar);
        return;
    }
    case NetworkMenuEntry::kReplayViewerAfterReplay: SetState(OnlineMenuState::kReplayViewer); return;
    case NetworkMenuEntry::kRoomAfterBattle:
        SetState(OnlineMenuState::kPlayerMatch);
        m.playerMatch.StartAfterRoomBattle(&m.helpBar, &m.characterPanel);
        return;
    case NetworkMenuEntry::kRoomAfterWatching:
        SetState(OnlineMenuState::kPlayerMatch);
        m.playerMatch.ResumeAfterRoomBattle(&m.helpBar, &m.characterPanel);
        return;
    case NetworkMenuEntry::kRoomAfterWatchReturn:
        SetState(OnlineMenuState::kPlayerMatch);
        m.playerMatch.ResumeInRoom(&m.helpBar, &m.characterPanel);
        m.loadingDisplayMode = kRoomResumedDisplayMode;
        return;
    case NetworkMenuEntry::kAfterTraining:
        // Back from a training the member left its room for: the room takes it in again (the
        // return tells the owner); otherwise the top menu, which takes the return record.
        if (GetNetworkRoom().Flags().inTraining) {
            GetOnlineMenuReturnRecord() = OnlineMenuReturnRecord{};
            SetState(OnlineMenuState::kPlayerMatch);
            m.playerMatch.StartInRoom(&m.helpBar, &m.characterPanel);
            return;
        }
        GoToNetworkTopMenu(0, 0);
        return;
    }
    GoToNetworkTopMenu(0, 0);
}

void BeginNetworkMenuLeave(NetworkMenuLeaveReason reason, NetworkMenuLeaveWait wait)
{
    g_menu.loadingDisplayMode = 0;
    g_menu.leave.Begin(reason, wait, g_menu.state);
}

void LeaveNetworkMenuAfterBattle(NetworkMenuLeaveReason reason)
{
    CloseRoomExtraMenu();
    // What the battle and its result screens left: the win demo and its result menus, the continue
    // screen, the pause menu and the battle itself.
    LeaveWinDemoScene(1, 0, 0);
    ReleasePlateGraphics();
    GetNetworkMenuPopupSet().ClearPanels();
    // The profile's own entry comes back in place of the room's.
    RestoreSavedMatchEntry();
    // A pad missing during the battle asks for nothing on the way out.
    CPadJoinCheck& padJoin = CPadJoinCheck::Instance();
    padJoin.Missing() = 0;
    padJoin.CloseMessage();
    ResetNetworkSession();
    EndOnlineSession();
    GetMatchingDialog().Reset();
    BeginNetworkMenuLeave(reason, NetworkMenuLeaveWait::kSessionAndBoardLoader);
}

void GoToNetworkTopMenu(int32_t reset, int32_t argument)
{
    // A fresh entry (after sign-in) offers no character, colour or stage choice of an earlier
    // match again. The top menu's preselections are taken or cleared by its own opening.
    if (reset != 0) GetLocalMemberRecord().localEntry.Clear();
    CNetworkMenu& m = g_menu;
    if (m.invitationKind >= kInvitationPlayerMatchFirst && m.invitationKind <= kInvitationPlayerMatchLast) {
        OpenPlayerMatch(PlayerMatchRootChoice::kStorefrontOverlay);
    } else if (m.invitationKind > kInvitationPlayerMatchLast && m.invitationKind <= kInvitationDroppedLast) {
        m.invitationKind = 0;
        OpenNetworkTopMenu(0);
    } else {
        OpenNetworkTopMenu(argument);
    }
}

void OpenNetworkTopMenu(int32_t argument)
{
    CNetworkMenu& m = g_menu;
    SetState(OnlineMenuState::kTopMenu);
    CNetworkMenuIllustSwitcher::Get().ShowLoadedIllusts();
    // The top menu shows its key guide and the player's character on the menu's own bar and panel.
    m.topMenu.Enter(argument, &m.helpBar, &m.characterPanel);
    SetNowLoadingPriority(kModeLoadingLayer);
}

// Back from another screen: a waiting invitation is followed; otherwise the top menu opens again,
// on its replay board when a replay of the board was what the player left for.
void OpenNetworkTopMenuAfterReturn()
{
    CNetworkMenu& m = g_menu;
    if (m.invitationKind >= kInvitationPlayerMatchFirst && m.invitationKind <= kInvitationDroppedLast) {
        GoToNetworkTopMenu(0, 0);
        return;
    }
    SetState(OnlineMenuState::kTopMenu);
    if (m.topMenu.result == TopMenuResult::kReplayChosen) {
        m.topMenu.EnterReplayBoard(&m.helpBar, &m.characterPanel);
    } else {
        m.topMenu.Enter(0, &m.helpBar, &m.characterPanel);
    }
    m.topMenu.modeWord = CLobbyMatchModeWrapper::kModeReopened;
    SetNowLoadingPriority(kModeLoadingLayer);
}

void OpenMatchingMode(MatchingKind kind)
{
    CNetworkMenu& m = g_menu;
    SetState(OnlineMenuState::kMatching);
    m.matching.Open(kind);
    if (GetNetworkMenuMusicWords().slot != 0) m.bgmLoader.Start();
    m.invitationKind = 0;
    SetNowLoadingPriority(kModeLoadingLayer);
}

void OpenPlayerMatch(PlayerMatchRootChoice rootChoice)
{
    CNetworkMenu& m = g_menu;
    SetState(OnlineMenuState::kPlayerMatch);
    // The player match starts the menu music's load itself.
    m.playerMatch.Open(rootChoice, &m.helpBar, &m.characterPanel);
    m.invitationKind = 0;
}

void ResetNetworkMenu(NetworkMenuReset how)
{
    CNetworkMenu& m = g_menu;
    if (m.state == OnlineMenuState::kIdle) return;
    m.ready = 0;
    GetNetworkMenuExitRequest() = CNetworkMenuExitRequest{};
    m.characterPanel.Reset();
    m.helpBar.Reset();
    m.matching.Reset();
    m.bgmLoader.Reset();
    GetOnlineConnectFlow().state = 0;
    StopNetworkMenuLoad();
    if (how != NetworkMenuReset::kKeepRanking) m.ranking.Reset();
    SetState(OnlineMenuState::kIdle);
}

void ReleaseNetworkMenuBoards()
{
    // A board keeps its panel's pages when it closes, so that it comes back after a replay as it
    // was; left to the menu's static end they would go back after the graphics lists are gone.
    g_menu.topMenu.mode.replayBoard.Reset();
    g_menu.ranking.replayBoard.Reset();
}

void InitNetworkMenuState()
{
    CNetworkMenu& m = g_menu;
    m.bgmLoader.Reset();
    m.state = OnlineMenuState::kIdle;
    m.signIn.Reset();
    m.frameCounter = 0;
    m.entryKind = NetworkMenuEntry::kFresh;
    m.choice = 0;
    SetNetworkMenuLoadingDisplayKind(0);
    m.subFlag = 0;
    m.ready = 0;
    m.invitationKind = 0;
    m.leave.Reset();
    m.closeRequested = 0;
    m.loadingSceneState = 0;
    m.loadingDisplayMode = 0;
    StartOnlineConnectFlow(kNetworkMenuDialogLayer, 1);
    m.helpBar.Clear();
    m.characterPanel.Reset();
    GetNetworkMenuExitRequest() = CNetworkMenuExitRequest{};
    GetLobbyMatchRequest().Reset();
    m.topMenu.Reset();
    m.matching.Reset();
    m.ranking.Reset();
    m.playerMatch.Reset();
}
