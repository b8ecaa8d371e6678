#include "code/scene/networkmenucs/networkmenu.h"

#include "code/scene_sub/netwidgets/netentrycharacter.h"

#include "code/btlfunc/info/btlpcinfo.h"
#include "code/playerresult/playerresult.h"
#include "code/padinput/controllingpad.h"
#include "code/padinput/padinput.h"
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
#include "code/scene/replayviewer/replayrecords.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/netwidgets/netillustswitcher.h"
#include "code/scene_sub/netwidgets/netmenuheader.h"
#include "code/scene_sub/netwidgets/netnowloading.h"
#include "code/scene_sub/netwidgets/netpopupset.h"
#include "code/scene_sub/onlineconnectflow.h"
#include "code/scene_sub/padjoincheck.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/sceneproc/nowloading.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "network/match/matchrecords.h"
#include "network/match/matchsession.h"
#include "network/match/matchstream.h"
#include "network/match/onlineflags.h"
#include "network/profile/cloudstorage.h"
#include "network/profile/leaderboardtable.h"
#include "network/profile/networkstats.h"
#include "network/room/networkroom.h"
#include "network/room/roombattle.h"
#include "network/rollback/rollbackglue.h"
#include "network/room/sessionsequence.h"
#include "network/transport/netframe.h"
#include "platform/storefront/networkhub.h"

namespace {

CNetworkMenu g_menu;

constexpr int32_t kDialogLayer = 200;
constexpr int32_t kDialogRoomNotice = 13;
constexpr int32_t kDialogInvitation = 80;
constexpr int32_t kDialogProfileUpload = 124;
constexpr int32_t kDialogUploadFailed = 128;
constexpr uint32_t kRoomNoticeFrames = 60;
constexpr int32_t kUploadNoticeFrames = 90;
constexpr int32_t kFadeFrames = 12;
// The network dialog over the replay viewer's list.
constexpr int32_t kReplayViewerDialogLayer = 520;

bool NetworkLayerRunning() { return GetNetwork().IsStarted(); }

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

void SetState(int32_t state)
{
    g_menu.state = state;
}

void BeginOpeningFade()
{
    SetState(2);
    StartScreenFadeIn(kFadeFrames);
}

NetworkMenuRoomStatus g_roomStatus;

// A resumed rank match waits for the room's connection, a room match for its members as well.
bool RoomNotReady()
{
    switch (OnlineModeWord()) {
    case 1: return g_roomStatus.connectionState < 8;
    case 2: return g_roomStatus.connectionState < 8 || g_roomStatus.memberState < 3;
    default: return false;
    }
}

void StartDisconnectNotice()
{
    SetState(13);
    StartOnlineDisconnectNotice();
}

// A network problem leaves through the leave dialog of its reason; true when it did.
bool ProblemCheck(int32_t waitKind)
{
    int32_t reason = 0;
    switch (GetNetworkProblemKindShort()) {
    case 1: reason = 1; break;
    case 2: reason = 0; break;
    case 3: reason = 2; break;
    default: return false;
    }
    g_menu.loadingDisplayMode = 0;
    BeginNetworkMenuLeave(reason, waitKind);
    return true;
}

// A waiting lobby join becomes the menu's invitation. The request itself stays: the player match
// that the invitation opens takes the lobby id from it and clears it when it starts the join.
void HandlePendingLobbyJoin()
{
    if (!IsLobbyJoinRequestPending()) return;
    g_menu.invitationKind = LobbyJoinFlag() == 1 ? 1 : 0;
}

void StartSignIn()
{
    SetState(5);
    StartOnlineConnectFlow(kDialogLayer, 1);
    StartOnlineSignIn();
}

void StartProfileUpload()
{
    if (UploadProfileToCloud(0)) {
        ShowNetworkDialog(kDialogProfileUpload, kDialogLayer, 0);
        g_menu.frameCounter = 0;
        SetState(10);
        return;
    }
    ReleaseCloudSlot(0);
    ShowNetworkDialog(kDialogUploadFailed, kDialogLayer, 0);
    SetState(27);
}

// Asks an open dialog to close once (a modal window fades out, a side notice closes).
void RequestDialogClose()
{
    if (g_menu.closeRequested != 0) return;
    if (CloseNetworkDialogWindow()) g_menu.closeRequested = 1;
}

int32_t StepLoading()
{
    if (GetNetworkMenuLoadingDisplayKind() == 1) {
        if (g_menu.subFlag == 0 || g_menu.subFlag == 1) BeginOpeningFade();
        ++g_menu.frameCounter;
        return 0;
    }
    UpdateSharedNowLoading();
    const int32_t status = GetNetworkMenuLoadRecord().Status();
    if (status == 1) return 0;
    if (status != 2) {
        SetState(-1);
        return -1;
    }
    g_menu.ready = 1;
    StartNetworkMenuBgm();
    if (g_menu.entryKind == 0 || g_menu.entryKind == 1) CNetworkMenuHeader::Get().Reset();
    g_menu.loadingDisplayMode = g_menu.subFlag == 0 ? 0 : 1;
    BeginOpeningFade();
    return 0;
}

int32_t StepRoomNotice()
{
    if (g_menu.frameCounter < kRoomNoticeFrames) ++g_menu.frameCounter;
    const bool open = UpdateNetworkDialog();
    if (g_menu.choice != 0 && RoomNotReady()) return 0;
    if (!open) {
        CloseNetworkDialog();
        EnterNetworkMenuByKind();
    } else if (g_menu.frameCounter >= kRoomNoticeFrames) {
        RequestDialogClose();
    }
    return 0;
}

int32_t StepInvitationNotice()
{
    const bool open = UpdateNetworkDialog();
    if ((g_menu.stepFlags & 1) == 0) {
        for (int32_t pad = 0; pad < 4; ++pad) {
            CPadState merged;
            merged.MergePad(&GetMainPadInput(), pad, 0);
            if (!merged.IsConfirm(1)) continue;
            ApplyControllingPad(pad);
            g_menu.stepFlags |= 1;
            break;
        }
    }
    if ((g_menu.stepFlags & 1) != 0 && IsNetworkDialogFullyOpen()) RequestDialogClose();
    if (open) return 0;
    CloseNetworkDialog();
    StartSignIn();
    return 0;
}

int32_t StepSignIn()
{
    const int32_t problem = GetNetworkProblemKindShort();
    if (problem == 3 || problem == 1 || (problem == 2 && GetOnlineConnectFlow().state != 1)) {
        ProblemCheck(0);
        return 0;
    }
    if (UpdateOnlineConnectFlow()) return 0;
    CloseNetworkDialog();
    switch (GetOnlineConnectFlowOutcome()) {
    case 0: StartProfileUpload(); break;
    case 1: g_menu.loadingDisplayMode = 0; BeginNetworkMenuLeave(0, 0); break;
    default: StartDisconnectNotice(); break;
    }
    return 0;
}

int32_t StepProfileUpload()
{
    if (ProblemCheck(0)) {
        ReleaseCloudSlot(0);
        return 0;
    }
    UpdateNetworkDialog();
    if (PollCloudStorageRequest(0)) return 0;
    const int32_t result = GetCloudSlotResult(0);
    if (result < 0) {
        ReleaseCloudSlot(0);
        ShowNetworkDialog(kDialogUploadFailed, kDialogLayer, 0);
        SetState(27);
        return 0;
    }
    // The upload notice stays until it has been shown long enough to be read.
    if (CloseNetworkNoticeAfter(kUploadNoticeFrames)) return 0;
    ReleaseCloudSlot(0);
    CloseNetworkDialog();
    // The player's entry takes its character (a random one for a player who has none yet), so the
    // rooms and matches have a fighter to send.
    ChooseEntryCharacter(true);
    CopyCharaValueTable();
    GoToNetworkTopMenu(1, 0);
    return 0;
}

// The replay viewer's list on the transition scene; the network dialog is raised over it.
void StartReplayViewerLoad()
{
    SetState(20);
    SetNetworkDialogPriority(kReplayViewerDialogLayer);
    GetNetworkMenuLoadingScene().Request(CNetworkMenuLoadingScene::kRequestReplayViewer);
}

// The player match's header by the way it is entered: 0 room search, 1 room creation, 2 its menu.
void OpenPlayerMatchHeaderOfKind(int32_t kind)
{
    CNetworkMenuHeader& header = CNetworkMenuHeader::Get();
    if (kind == 0) header.OpenPlayerMatchSearch();
    else if (kind == 1) header.OpenPlayerMatchCreate();
    else header.OpenPlayerMatchMenu();
}

int32_t StepTopMenu()
{
    CNetworkMenu& m = g_menu;
    if (m.topMenu.Update()) return 0;
    CNetworkMenuExitRequest& exit = GetNetworkMenuExitRequest();
    switch (m.topMenu.result) {
    case 2:
        // The replay of the player's own profile: played through the versus screen; the menu
        // comes back to the profile's replay board (mode word 4).
        exit.Set(8);
        exit.argument = reinterpret_cast<intptr_t>(m.topMenu.mode.replayBoard.PlayRecord());
        m.topMenu.modeWord = 4;
        return 2;
    case 3:
    case 4:
        // The matching screen unfolds its own header (kept when it still shows) and moves the
        // illustrations aside while it runs.
        if (m.topMenu.result == 3) CNetworkMenuHeader::Get().OpenCasualMatch();
        else CNetworkMenuHeader::Get().OpenRankMatch();
        CNetworkMenuIllustSwitcher::Get().RequestRestart();
        OpenMatchingMode(m.topMenu.result - 3);
        return 0;
    case 5:
    case 6:
    case 7:
        CNetworkMenuIllustSwitcher::Get().RequestRestart();
        OpenPlayerMatchHeaderOfKind(m.topMenu.result - 5);
        OpenPlayerMatch(m.topMenu.result - 5);
        return 0;
    case 8: exit.Set(1); return 7;
    case 9: SetState(18); return 0;
    case 10:
    case 12:
        m.ranking.Open(m.topMenu.result == 10 ? 0 : 1, &m.helpBar);
        m.loadingDisplayMode = m.topMenu.result == 10 ? 6 : 8;
        SetState(m.topMenu.result == 10 ? 19 : 21);
        return 0;
    case 11: StartReplayViewerLoad(); return 0;
    case 13: StartDisconnectNotice(); return 0;
    case 15:
    case 16:
    case 17:
        m.loadingDisplayMode = 0;
        BeginNetworkMenuLeave(17 - m.topMenu.result, 0);
        return 0;
    case 18:
        HandlePendingLobbyJoin();
        GoToNetworkTopMenu(0, 0);
        return 0;
    default: SetState(-1); return -1;
    }
}

void LeaveAfterMatching(int32_t reason)
{
    g_menu.loadingDisplayMode = 0;
    g_menu.matching.result = -1;
    ResetNetworkSession();
    EndOnlineSession();
    BeginNetworkMenuLeave(reason, 1);
}

int32_t StepMatching()
{
    CNetworkMenu& m = g_menu;
    if (m.matching.Update()) return 0;
    const int32_t result = m.matching.result;
    if (result >= 2 && result <= 5) {
        static constexpr int32_t kKinds[4] = {4, 5, 6, 12};
        GetNetworkMenuExitRequest().Set(kKinds[result - 2]);
        return 1;
    }
    switch (result) {
    case 6:
        // The illustrations the matching screen moved aside come back with the top menu, and its
        // header folds away.
        CNetworkMenuIllustSwitcher::Get().RequestHold();
        CNetworkMenuHeader::Get().RequestClose();
        HandlePendingLobbyJoin();
        GoToNetworkTopMenu(0, 0);
        return 0;
    case 7:
        if (ModeLinkOpen()) return 0;
        StartDisconnectNotice();
        return 0;
    case 8: LeaveAfterMatching(2); return 0;
    case 9: LeaveAfterMatching(1); return 0;
    case 10: LeaveAfterMatching(0); return 0;
    default: return 0;
    }
}

int32_t StepPlayerMatch()
{
    CNetworkMenu& m = g_menu;
    if (m.playerMatch.Update()) return 0;
    CNetworkMenuExitRequest& exit = GetNetworkMenuExitRequest();
    switch (m.playerMatch.result) {
    case 2:
        // The illustrations the player match moved aside come back with the top menu; a followed
        // invitation opens the player match again and keeps them aside.
        if (ModeLinkOpen()) {
            CNetworkMenuIllustSwitcher::Get().RequestHold();
            return 0;
        }
        if (IsLobbyJoinRequestPending()) {
            HandlePendingLobbyJoin();
            GoToNetworkTopMenu(0, 0);
        } else {
            CNetworkMenuIllustSwitcher::Get().RequestHold();
            GoToNetworkTopMenu(0, 1);
        }
        return 0;
    case 3:
        if (ModeLinkOpen()) return 0;
        StartDisconnectNotice();
        return 0;
    case 4:
    case 5: exit.Set(7); return 1;
    case 6: exit.Set(9); return 3;
    case 7: exit.Set(10); return 4;
    case 8:
    case 9: exit.Set(12); return 5;
    case 10:
        exit.Set(1);
        exit.flag = 1;
        return 6;
    case 11: LeaveNetworkMenuAfterBattle(2); return 0;
    case 12: LeaveNetworkMenuAfterBattle(1); return 0;
    case 13: LeaveNetworkMenuAfterBattle(0); return 0;
    default: return 0;
    }
}

int32_t StepRanking()
{
    CNetworkMenu& m = g_menu;
    if (ProblemCheck(3)) return 0;
    if (m.ranking.Update()) {
        if (m.ranking.state != 7) return 0;
        CNetworkMenuExitRequest& exit = GetNetworkMenuExitRequest();
        exit.Set(8);
        exit.argument = reinterpret_cast<intptr_t>(m.ranking.replayBoard.PlayRecord());
        return 2;
    }
    CloseNetworkDialog();
    if (m.ranking.result == 1) {
        HandlePendingLobbyJoin();
        GoToNetworkTopMenu(0, 0);
    } else {
        StartDisconnectNotice();
    }
    return 0;
}

int32_t StepReplayViewer()
{
    if (ProblemCheck(3)) return 0;
    CNetworkMenuLoadingScene& scene = GetNetworkMenuLoadingScene();
    scene.Update();
    // A chosen replay is played through the versus screen as the menu leaves.
    if (scene.dialogWord == CNetworkMenuLoadingScene::kReplayChosen) g_menu.loadingSceneState = 3;
    if (g_menu.loadingSceneState == 3) {
        CNetworkMenuExitRequest& exit = GetNetworkMenuExitRequest();
        exit.Set(8);
        exit.argument = reinterpret_cast<intptr_t>(GetSelectedReplayRecord());
        return 2;
    }
    if (scene.state == CNetworkMenuLoadingScene::kReplayViewer) return 0;
    HandlePendingLobbyJoin();
    GoToNetworkTopMenu(0, 0);
    return 0;
}

// The leave dialog of the reason; reason 1 with a lobby join pending while the network layer runs
// skips it.
void OpenLeaveDialog()
{
    SetState(24);
    int32_t message = 68;
    switch (g_menu.leaveReason) {
    case 0: message = 66; break;
    case 1:
        if (!NetworkLayerRunning()) {
            message = 67;
        } else if (IsLobbyJoinRequestPending()) {
            SetNowLoadingPriority(200);
            SetState(25);
            return;
        } else {
            message = 69;
        }
        break;
    default: break;
    }
    ShowNetworkDialog(message, kDialogLayer, 0);
}

// Any of the ranking mode's leaderboard requests still runs.
bool RankingRequestsBusy()
{
    bool busy = false;
    for (int32_t slot = 0; slot < kLeaderboardTableSlots; ++slot) busy = PollLeaderboardRequest(slot) || busy;
    return busy;
}

bool LeaveWaitBusy()
{
    switch (g_menu.leaveWaitKind) {
    case 1: return IsOnlineSessionBusy();
    case 2: return IsOnlineSessionBusy() || IsNetworkPlayerBoardLoaderRunning();
    case 3:
        if (RankingRequestsBusy()) return true;
        g_menu.ranking.Reset();
        return false;
    default: return false;
    }
}

// The top menu's and the ranking list's replay boards finish a download or a save they are running
// before the menu leaves (from now on they show no notice); a board that waits for the player is
// closed at once, since nothing steps its screen during the leave. True while either still runs.
bool StepReplayBoardsForLeave()
{
    bool running = false;
    for (CReplayBoard* board : {&g_menu.topMenu.mode.replayBoard, &g_menu.ranking.replayBoard}) {
        if (board->active == 0) continue;
        const int32_t s = board->state;
        if (s != CReplayBoard::kCloudDownload && s != CReplayBoard::kLargeDownload && s != CReplayBoard::kSaving) {
            board->Close();
            continue;
        }
        if (!board->closeRequested) board->RequestClose();
        board->Update();
        running = running || (board->active != 0 && (board->state == CReplayBoard::kCloudDownload ||
                                                     board->state == CReplayBoard::kLargeDownload ||
                                                     board->state == CReplayBoard::kSaving));
    }
    return running;
}

int32_t StepLeave()
{
    switch (g_menu.state) {
    case 23:
        if (StepReplayBoardsForLeave()) return 0;
        // A ready, sit-out or side request still waiting for the owner's answer, and a music
        // preview still loading, end first.
        if (GetNetworkRoom().RoomRequestPending()) return 0;
        if (PollBgmPreviewLoad()) return 0;
        OpenLeaveDialog();
        return 0;
    case 24:
        if (UpdateNetworkDialog()) return 0;
        CloseNetworkDialog();
        SetNowLoadingPriority(200);
        SetState(25);
        return 0;
    default:
        UpdateSharedNowLoading();
        if (LeaveWaitBusy()) return 0;
        // The peer link closes with the session before the notice takes the player out.
        if (ModeLinkOpen()) return 0;
        StartDisconnectNotice();
        return 0;
    }
}

int32_t StepClosing()
{
    if (g_menu.state == 13) {
        if (UpdateOnlineConnectFlow()) return 0;
        CloseNetworkDialog();
        StartScreenFade(kFadeFrames);
        g_menu.frameCounter = 0;
        SetState(15);
        return 0;
    }
    StepScreenFade();
    if (IsScreenFading()) return 0;
    GetNetworkMenuExitRequest().Set(11);
    return 8;
}

}  // namespace

CNetworkMenu& GetNetworkMenu() { return g_menu; }
NetworkMenuRoomStatus& GetNetworkMenuRoomStatus() { return g_roomStatus; }

void ApplyControllingPad(int32_t pad)
{
    OnlineMenuControllingPad() = pad;
    AssignPlayerPad(0, pad, 1);
    AssignPlayerPad(1, -1, 1);
    SetPlayerPadExemption(1, 1);
}

int32_t UpdateNetworkMenuStateMachine()
{
    CNetworkMenu& m = g_menu;
    if (m.ready != 0) UpdateNetworkMenuBaseLayer();
    if (GetNetworkMenuLoadingDisplayKind() == 1) UpdateSharedNowLoading();
    LetMenuPadAnswerDialog();
    switch (m.state) {
    case -1: return -1;
    case 0:
    case 6: return 0;
    case 1: return StepLoading();
    case 2:
        StepScreenFade();
        if (IsScreenFading()) return 0;
        if (m.choice != 0 && RoomNotReady()) {
            ShowNetworkDialog(kDialogRoomNotice, kDialogLayer, 0);
            m.frameCounter = 0;
            m.closeRequested = 0;
            SetState(3);
            return 0;
        }
        EnterNetworkMenuByKind();
        return 0;
    case 3: return StepRoomNotice();
    case 4: return StepInvitationNotice();
    case 5: return StepSignIn();
    case 10: return StepProfileUpload();
    case 12: return StepTopMenu();
    case 13:
    case 15: return StepClosing();
    case 16: return StepMatching();
    case 17: return StepPlayerMatch();
    case 18:
        if (ProblemCheck(3)) return 0;
        HandlePendingLobbyJoin();
        GoToNetworkTopMenu(0, 0);
        return 0;
    case 19:
    case 21: return StepRanking();
    case 20: return StepReplayViewer();
    case 23:
    case 24:
    case 25: return StepLeave();
    case 27:
        if (UpdateNetworkDialog()) return 0;
        CloseNetworkDialog();
        StartDisconnectNotice();
        return 0;
    default: SetState(-1); return -1;
    }
}

void DrawNetworkMenuScene()
{
    CNetworkMenu& m = g_menu;
    if (m.ready != 0) DrawNetworkMenuBaseLayer();
    // The transition scene's layer under the mode that runs (the player match draws it itself).
    const bool loadingDisplay = m.state == 12 || m.state == 16 || (m.state >= 18 && m.state <= 21);
    if (loadingDisplay && GetNetworkMenuLoadingDisplayKind() == 0) GetNetworkMenuLoadingScene().Draw();
    switch (m.state) {
    case 0: return;
    case 1: DrawSharedNowLoading(); break;
    case 2:
        if (GetNetworkMenuLoadingDisplayKind() == 1) DrawSharedNowLoading();
        DrawScreenFade();
        break;
    case 15: DrawScreenFade(); break;
    case 3:
    case 4:
    case 10:
    case 24:
    case 27: DrawNetworkDialog(); break;
    case 5:
    case 13: DrawOnlineConnectFlow(); break;
    case 12: m.topMenu.Draw(); break;
    case 16:
        m.bgmLoader.Draw();
        m.matching.Draw();
        break;
    case 17:
        m.bgmLoader.Draw();
        m.playerMatch.Draw();
        break;
    case 19:
    case 21: m.ranking.Draw(); break;
    case 25: DrawSharedNowLoading(); break;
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

bool StartNetworkMenuWith(int32_t entryKind, int32_t choice, int32_t invitationKind, int32_t displayKind,
                          int32_t subFlag, uint8_t loadMode, uint8_t skipFlag, bool withLoad)
{
    CNetworkMenu& m = g_menu;
    m.ready = 0;
    m.invitationKind = invitationKind;
    CloseRoomExtraMenu();
    SetRoomExtraMenuLayers();
    if (m.state != 0) {
        SetState(-1);
        return false;
    }
    m.entryKind = entryKind;
    m.choice = choice;
    SetNetworkMenuLoadingDisplayKind(displayKind);
    m.subFlag = subFlag;
    m.loadingSceneState = 0;
    if (displayKind == 1 || !withLoad) {
        SetState(1);
        return true;
    }
    CNetworkMenuLoadRecord& load = GetNetworkMenuLoadRecord();
    if (load.Status() != 0 || !load.Start(loadMode, skipFlag)) {
        SetState(-1);
        return false;
    }
    SetState(1);
    m.frameCounter = 0;
    SetNowLoadingPriority(999);
    return true;
}

bool StartNetworkMenu(int32_t entryKind, int32_t choice, int32_t invitationKind)
{
    int32_t display = 0;
    int32_t sub = 0;
    uint8_t mode = 0;
    uint8_t skip = 1;
    switch (entryKind) {
    case 0:
    case 1: mode = 1; skip = 0; break;
    case 2:
        if (choice != 0) {
            GetNetworkMenuPopupSet().ClearPanels();
            FinishRoomMatchConnection();
        }
        ResetOnlineBattlePlayers();
        break;
    case 3:
        // Back from a room battle with its end code: the battle's connection is over and the
        // room waits, out of its battle, for the choice's return.
        if (choice != 0) FinishRoomMatchConnection();
        ResetOnlineBattlePlayers();
        sub = 1;
        break;
    case 10: sub = 1; break;
    case 11: display = 1; break;
    case 12: skip = 0; break;
    default:
        if (entryKind < 0 || entryKind > 12) {
            g_menu.invitationKind = invitationKind;
            SetState(-1);
            return false;
        }
        break;
    }
    return StartNetworkMenuWith(entryKind, choice, invitationKind, display, sub, mode, skip, true);
}

void EnterNetworkMenuByKind()
{
    CNetworkMenu& m = g_menu;
    switch (m.entryKind) {
    case 0:
        if (m.invitationKind != 0) {
            m.invitationKind = LobbyJoinFlag() == 1 ? 1 : 0;
            m.stepFlags = 0;
            m.closeRequested = 0;
            SetState(4);
            ShowNetworkDialog(kDialogInvitation, kDialogLayer, 0);
        } else {
            StartSignIn();
        }
        return;
    case 1: SetState(6); return;
    case 2:
        switch (m.choice) {
        case 1: LeaveAfterMatching(1); return;
        case 3: LeaveAfterMatching(2); return;
        case 2: LeaveAfterMatching(0); return;
        default: SetState(16); m.matching.Open(m.matching.kind); return;
        }
    case 3:
    case 4:
    case 5:
        switch (m.choice) {
        case 1: LeaveNetworkMenuAfterBattle(1); return;
        case 3: LeaveNetworkMenuAfterBattle(2); return;
        case 2: LeaveNetworkMenuAfterBattle(0); return;
        default: break;
        }
        // Back into the room after its battle or a training.
        SetState(17);
        if (m.entryKind == 3) {
            m.playerMatch.ResumeWithProblem(m.choice, &m.helpBar, &m.characterPanel);
        } else if (m.entryKind == 4) {
            m.playerMatch.ResumeInRoom(&m.helpBar, &m.characterPanel);
            m.loadingDisplayMode = 4;
        } else {
            m.playerMatch.StartInRoom(&m.helpBar, &m.characterPanel);
        }
        return;
    case 6: OpenNetworkTopMenuAfterReturn(); return;
    case 7:
        if (m.ranking.state == 7) {
            // Back from a replay of the list: the list and its board take up where they were.
            SetState(m.ranking.group == 0 ? 19 : 21);
            m.loadingDisplayMode = m.ranking.group == 0 ? 6 : 8;
            m.ranking.ReturnFromReplay();
            return;
        }
        if (m.ranking.group == 0) {
            SetState(19);
            m.ranking.Open(0, &m.helpBar);
            m.loadingDisplayMode = 6;
        } else {
            SetState(21);
            m.ranking.Open(1, &m.helpBar);
            m.loadingDisplayMode = 8;
        }
        return;
    case 8: SetState(20); return;
    case 9:
        SetState(17);
        m.playerMatch.StartAfterRoomBattle(&m.helpBar, &m.characterPanel);
        return;
    case 10:
        SetState(17);
        m.playerMatch.ResumeAfterRoomBattle(&m.helpBar, &m.characterPanel);
        return;
    case 11:
        SetState(17);
        m.playerMatch.ResumeInRoom(&m.helpBar, &m.characterPanel);
        m.loadingDisplayMode = 4;
        return;
    case 12:
        // Back from a training the member left its room for: the room takes it in again (the
        // return tells the owner); otherwise the top menu, which takes the return record.
        if (GetNetworkRoom().Flags().inTraining) {
            GetOnlineMenuReturnRecord() = OnlineMenuReturnRecord{};
            SetState(17);
            m.playerMatch.StartInRoom(&m.helpBar, &m.characterPanel);
            return;
        }
        GoToNetworkTopMenu(0, 0);
        return;
    default: GoToNetworkTopMenu(0, 0); return;
    }
}

void BeginNetworkMenuLeave(int32_t reason, int32_t waitKind)
{
    g_menu.leaveReason = reason;
    g_menu.leaveWaitKind = waitKind;
    CloseNetworkDialog();
    SetNowLoadingPriority(200);
    SetState(23);
}

void LeaveNetworkMenuAfterBattle(int32_t reason)
{
    CloseRoomExtraMenu();
    // What the battle and its result screens left: the win demo and its result menus, the continue
    // screen, the pause menu and the battle itself.
    LeaveWinDemoScene(1, 0, 0);
    ReleasePlateGraphics();
    GetNetworkMenuPopupSet().ClearPanels();
    g_menu.loadingDisplayMode = 0;
    // The profile's own entry comes back in place of the room's.
    RestoreSavedMatchEntry();
    // A pad missing during the battle asks for nothing on the way out.
    CPadJoinCheck& padJoin = CPadJoinCheck::Instance();
    padJoin.Missing() = 0;
    padJoin.CloseMessage();
    ResetNetworkSession();
    EndOnlineSession();
    GetMatchingDialog().Reset();
    BeginNetworkMenuLeave(reason, 2);
}

void GoToNetworkTopMenu(int32_t reset, int32_t argument)
{
    // A fresh entry (after sign-in) offers no character, colour or stage choice of an earlier
    // match again. The top menu's preselections are taken or cleared by its own opening.
    if (reset != 0) GetLocalMemberRecord().localEntry.Clear();
    CNetworkMenu& m = g_menu;
    switch (m.invitationKind) {
    case 1:
    case 2: OpenPlayerMatch(2); return;
    case 3:
    case 4:
    case 5: m.invitationKind = 0; OpenNetworkTopMenu(0); return;
    default: OpenNetworkTopMenu(argument); return;
    }
}

void OpenNetworkTopMenu(int32_t argument)
{
    CNetworkMenu& m = g_menu;
    SetState(12);
    CNetworkMenuIllustSwitcher::Get().ShowLoadedIllusts();
    // The top menu shows its key guide and the player's character on the menu's own bar and panel.
    m.topMenu.Enter(argument, &m.helpBar, &m.characterPanel);
    SetNowLoadingPriority(900);
}

// Back from another screen: a waiting invitation is followed; otherwise the top menu opens again,
// on its replay board when a replay of the board was what the player left for.
void OpenNetworkTopMenuAfterReturn()
{
    CNetworkMenu& m = g_menu;
    if (m.invitationKind >= 1 && m.invitationKind <= 5) {
        GoToNetworkTopMenu(0, 0);
        return;
    }
    SetState(12);
    if (m.topMenu.result == 2) {
        m.topMenu.EnterReplayBoard(&m.helpBar, &m.characterPanel);
    } else {
        m.topMenu.Enter(0, &m.helpBar, &m.characterPanel);
    }
    m.topMenu.modeWord = 2;
    SetNowLoadingPriority(900);
}

void OpenMatchingMode(int32_t kind)
{
    CNetworkMenu& m = g_menu;
    SetState(16);
    m.matching.Open(kind);
    if (GetNetworkMenuMusicWords().slot != 0) m.bgmLoader.Start();
    m.invitationKind = 0;
    SetNowLoadingPriority(900);
}

void OpenPlayerMatch(int32_t kind)
{
    CNetworkMenu& m = g_menu;
    SetState(17);
    // The player match starts the menu music's load itself.
    m.playerMatch.Open(kind, &m.helpBar, &m.characterPanel);
    m.invitationKind = 0;
}

void ResetNetworkMenu(int32_t kind)
{
    CNetworkMenu& m = g_menu;
    if (m.state == 0) return;
    m.ready = 0;
    GetNetworkMenuExitRequest() = CNetworkMenuExitRequest{};
    m.characterPanel.Reset();
    m.helpBar.Reset();
    m.matching.Reset();
    m.bgmLoader.Reset();
    GetOnlineConnectFlow().state = 0;
    StopNetworkMenuLoad();
    if (kind == 0 || kind == 1) m.ranking.Reset();
    SetState(0);
}

void InitNetworkMenuState()
{
    CNetworkMenu& m = g_menu;
    m.bgmLoader.Reset();
    m.state = 0;
    m.stepFlags = 0;
    m.frameCounter = 0;
    m.entryKind = 0;
    m.choice = 0;
    SetNetworkMenuLoadingDisplayKind(0);
    m.subFlag = 0;
    m.ready = 0;
    m.invitationKind = 0;
    m.leaveWaitKind = 0;
    m.leaveReason = -1;
    m.closeRequested = 0;
    m.loadingSceneState = 0;
    m.loadingDisplayMode = 0;
    StartOnlineConnectFlow(kDialogLayer, 1);
    m.helpBar.Clear();
    m.characterPanel.Reset();
    GetNetworkMenuExitRequest() = CNetworkMenuExitRequest{};
    m.topMenu.Reset();
    m.matching.Reset();
    m.ranking.Reset();
    m.playerMatch.Reset();
}
