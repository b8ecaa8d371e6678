#include "code/scene/networkmenucs/matching/networkmatchingprocess.h"

#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/matching/matchingcommon.h"
#include "code/scene/networkmenucs/matching/matchingdialog.h"
#include "code/scene/networkmenucs/matching/waitingbattle.h"
#include "code/scene/networkmenucs/networkmenu.h"
#include "code/scene/networkmenucs/networkmenubgm.h"
#include "code/scene/networkmenucs/networkmenuloadingscene.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene/networkmenucs/resources/chara/netmycharapanel.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/netwidgets/nethelpbar.h"
#include "code/scene_sub/netwidgets/netnowloading.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "code/sceneproc/nowloading.h"
#include "network/match/matchsession.h"
#include "network/match/onlineflags.h"
#include "network/match/onlinematching.h"
#include "network/profile/networkprofile.h"
#include "network/room/sessionclientcontext.h"
#include "network/room/sessionsearchclient.h"
#include "network/room/sessionsequence.h"
#include "network/transport/netframe.h"
#include "network/transport/rttprobe.h"

namespace {

constexpr int32_t kLoadingPriority = 900;
constexpr int32_t kHelpBarLayer = 110;
// The matching dialog draws its help bar two layers below its own.
constexpr int32_t kMatchingDialogLayer = kHelpBarLayer + 2;
constexpr int32_t kSearchStart = 1;
constexpr int32_t kWaitingBattleFadeFrames = 21;
constexpr int32_t kSearchRunning = 2;

bool IsSequenceRunning() { return SessionClient().sequence.Update(); }

// The transition scene's searching notice: shown while the automatic search runs, closed when the
// player goes back to the setting menu, faded to black when an opponent has connected.
CNetworkRankMatchNotice& SearchNotice() { return GetNetworkMenuLoadingScene().rankMatch.notice; }
bool ShowsSearchNotice() { return GetNetworkMenuLoadingScene().IsInLayer(CNetworkMenuLoadingScene::kQuerySearchingNotice); }
void StartSearchNotice()
{
    if (!ShowsSearchNotice()) GetNetworkMenuLoadingScene().Request(CNetworkMenuLoadingScene::kRequestSearchingNotice);
}
bool HasSequenceError() { return SessionClient().sequence.state == CSessionSequence::kFailed; }

}  // namespace

WaitingBattleWords& GetWaitingBattleWords()
{
    static WaitingBattleWords words;
    return words;
}

JoinFailure JoinFailureForKind(int32_t failureKind, bool waiting)
{
    switch (failureKind) {
    case kMatchFailNoOpponent:
        return waiting ? JoinFailure{7, kJoinReasonNoMatchWhileWaiting, true} : JoinFailure{4, 0, true};
    case kMatchFailMenuAnswer: return {5, 0, true};
    case 2: case 3: case 4: case 5: return {7, kJoinReasonRefusedFirst + (failureKind - 2), true};
    case kMatchFailCancelled: return waiting ? JoinFailure{7, kJoinReasonOtherError, true} : JoinFailure{2, 0, true};
    default: return {};
    }
}

int32_t SearchAnswerFor(int32_t error, int32_t foundKind, bool roomListTakes, int32_t& roomStatus)
{
    if (error == -997) return 1004;
    if (error != 0) return 1005;
    if (foundKind == 0) {
        if (!roomListTakes) return 1001;
        roomStatus = 3;
        return 1003;
    }
    if (foundKind == 1) {
        if (!roomListTakes) return 1000;
        roomStatus = 2;
        return 1003;
    }
    return 1005;
}

int32_t EndDialogNumber(int32_t endReason, int32_t joinReason, int32_t kind)
{
    switch (endReason) {
    case 1: case 2: case 5: return kind == 1 ? 18 : 186;
    case 3:
        switch (joinReason) {
        case -995: return kind == 1 ? 24 : 187;
        case -994: return 19;
        case -993: return 20;
        case -992: return 21;
        case -991: return 22;
        default: return kind == 1 ? 18 : 186;
        }
    case 4: return 191;
    case 6: return 103;
    case 7: return 104;
    case 8: return 68;
    default: return 25;
    }
}

void CNetworkMatchingProcess::Reset()
{
    state = 0;
    frameCounter = 0;
    kind = -1;
    exitRequest = 0;
    helpBar = nullptr;
    panel = nullptr;
    mode = kModeAuto;
    endReason = result = resultSub = searchEnd = 0;
    SessionClient().sequence.Reset();
    errorSequence.Reset();
    conditionStep.Reset();
    roomProcess.Reset();
    ownerFlag = 0;
    joinState = joinCounter = joinReason = joinError = 0;
    opponentAccount = 0;
}

void CNetworkMatchingProcess::Open(int32_t matchKind, CNetworkMenuHelpBar* bar, CNetworkMyCharacterPanel* characterPanel)
{
    kind = matchKind;
    helpBar = bar;
    panel = characterPanel;
    // With online menu music to load, the menu's loader runs first (the menu starts it with the
    // matching); otherwise the setting menu follows the now-loading animation.
    if (GetNetworkMenuMusicWords().slot != 0) {
        state = 1;
        return;
    }
    SetNowLoadingPriority(kLoadingPriority);
    state = 2;
}

CNetworkMenuHelpBar* CNetworkMatchingProcess::TakeHelpBar()
{
    CNetworkMenuHelpBar** places[] = {&helpBar, &errorSequence.helpBar, &roomProcess.resultList.helpBar};
    for (CNetworkMenuHelpBar** place : places) {
        if (*place != nullptr) {
            CNetworkMenuHelpBar* taken = *place;
            *place = nullptr;
            return taken;
        }
    }
    return &GetNetworkMenu().helpBar;
}

CNetworkMyCharacterPanel* CNetworkMatchingProcess::TakePanel()
{
    CNetworkMyCharacterPanel** places[] = {&panel, &errorSequence.panel, &roomProcess.resultList.panel};
    for (CNetworkMyCharacterPanel** place : places) {
        if (*place != nullptr) {
            CNetworkMyCharacterPanel* taken = *place;
            *place = nullptr;
            return taken;
        }
    }
    return &GetNetworkMenu().characterPanel;
}

void CNetworkMatchingProcess::RequestExit()
{
    exitRequest = 1;
    if (mode == kModeRoomList) roomProcess.RequestAbort(1);
}

bool CNetworkMatchingProcess::ResumeAfterWaitingBattle()
{
    if (state != 22 || result != kResultWaitingBattle) return false;
    endReason = 0;
    result = 0;
    StartSessionSequence();
    return true;
}

bool CNetworkMatchingProcess::MustWaitBeforeHandOver() const
{
    if (roomProcess.abortRequest && roomProcess.IsBusy()) return true;
    return state == 3 && !conditionStep.IsMenuClosed();
}

void CNetworkMatchingProcess::StepParts()
{
    if (helpBar != nullptr) helpBar->Update();
    if (panel != nullptr) panel->Update();
}

void CNetworkMatchingProcess::ResetMatchingDialog()
{
    GetMatchingDialog().Reset();
}

void CNetworkMatchingProcess::ReopenHelpBar()
{
    if (helpBar == nullptr) helpBar = TakeHelpBar();
    if (!helpBar->Reopen() && (helpBar->state == 0 || helpBar->state == 4)) helpBar->OpenWithIcon(0, kHelpBarLayer);
    SetNetworkDialogWindowPriority(helpBar->layer);
}

void CNetworkMatchingProcess::SetMatchKind()
{
    MatchSession& s = GetMatchSession();
    s.onlineMode = 1;
    s.matchKind = kind == 1 ? 1 : 2;
    OnlineModeWord() = 1;
}

void CNetworkMatchingProcess::MakeOwnerRequest()
{
    GetMatchSession().owner = ownerFlag;
    SetMatchKind();
}

// ---- the setting menu ----

void CNetworkMatchingProcess::SetupConfigMenu()
{
    state = 3;
    conditionStep.Reset();
    conditionStep.Enter(kind != 0 ? 1 : 0);
}

void CNetworkMatchingProcess::UpdateConfigMenu()
{
    if (exitRequest != 0) conditionStep.Force();
    if (conditionStep.state != CMatchingConditionStep::kDone) {
        conditionStep.Update();
        return;
    }
    switch (conditionStep.result) {
    case CMatchingConditionStep::kResultFirst:
        conditions = conditionStep.holder.Menu().Values();
        switch (conditionStep.holder.chosenItem) {
        case 0: RestartSearch(); return;
        case 1: StartRoomSearch(); return;
        case 2: StartWaitingBattle(true); return;
        default: EndWithReason(1); return;
        }
    case CMatchingConditionStep::kResultSecond:
    case CMatchingConditionStep::kResultInvitation:
    case CMatchingConditionStep::kResultForced:
    case CMatchingConditionStep::kResultCancelled:
        // The player left the setting menu (or was made to): back to the online menu.
        ResetMatchingDialog();
        result = kResultLeft;
        state = 22;
        return;
    default: EndWithReason(1); return;
    }
}

void CNetworkMatchingProcess::RestartSearch()
{
    mode = kModeAuto;
    StartSearchNotice();
    ResetRttProbeRing();
    ExportMatchConditions(kind, conditions);
    StartSessionSequence();
}

void CNetworkMatchingProcess::StartRoomSearch()
{
    ownerFlag = 0;
    MakeOwnerRequest();
    ResetRttProbeRing();
    mode = kModeRoomList;
    roomProcess.StartSearch(TakeHelpBar(), TakePanel());
    state = 4;
}

void CNetworkMatchingProcess::StartWaitingBattle(bool askedByUser)
{
    mode = kModeWaitingBattle;
    ExportMatchConditions(kind, conditions);
    ResetMatchConnection();
    SetMatchKind();
    WaitingBattleWords& waiting = GetWaitingBattleWords();
    waiting = WaitingBattleWords{};
    waiting.active = 1;
    waiting.state = 1;
    state = 22;
    result = kResultWaitingBattle;
    ResetRttProbeRing();
    resultSub = askedByUser ? (conditions.Item(5) != 0 ? 2 : 0) : 1;
}

// ---- sessions ----

void CNetworkMatchingProcess::StartSessionSequence()
{
    if (!IsWaitingBattleRunning() && mode != kModeRoomList) {
        ShowNetworkDialog(14, kMatchingDialogPriority, 0);
        if (helpBar != nullptr) SetNetworkDialogWindowPriority(helpBar->layer);
    }
    SetMatchKind();
    SessionClient().sequence.StartCreate();
    OnlineMenuSessionOpenFlag() = 1;
    state = 10;
    frameCounter = 0;
}

void CNetworkMatchingProcess::StartSessionCreate()
{
    SessionClient().sequence.StartPrepare();
    frameCounter = 0;
    state = 9;
}

void CNetworkMatchingProcess::StartSessionJoin()
{
    SessionClient().sequence.StartJoin(2);
    OnlineMenuSessionOpenFlag() = 1;
    frameCounter = 0;
    state = 11;
}

void CNetworkMatchingProcess::BeginSearch(bool asOwner)
{
    ResetMatchingDialog();
    if (mode == kModeRoomList && roomProcess.hostWaiting && asOwner) roomProcess.keepHosting = true;
    ResetRttProbeRing();
    MatchSession& s = GetMatchSession();
    ResetMatchConnection();
    SetMatchKind();
    // The session's owner waits for a challenger between its searches; a joiner looks for the
    // owner among the session's members.
    s.owner = asOwner ? 1 : 0;
    s.endlessWait = 0;
    StartMatchWait();
    joinState = 1;
    joinCounter = 0;
    state = 13;
}

void CNetworkMatchingProcess::EndSearch(int32_t endKind)
{
    UpdateNetworkDialog();
    ResetMatchingDialog();
    StopMatchSession();
    EndOnlineSession();
    searchEnd = endKind;
    frameCounter = 0;
    state = 12;
}

void CNetworkMatchingProcess::UpdateAfterSearch()
{
    UpdateNetworkDialog();
    if (mode == kModeRoomList) roomProcess.Update();
    if (mode != kModeRoomList && CheckMatchingCancel()) return;
    if (UpdateSessionLeave()) return;
    if (searchEnd == 1) {
        if (mode == kModeRoomList) {
            if (roomProcess.state == 8) {
                roomProcess.roomEvent = 2;
                if (roomProcess.keepHosting) {
                    EnterRoomHosting();
                } else {
                    MakeOwnerRequest();
                    state = 5;
                }
            } else if (ownerFlag != 0) {
                EnterRoomHosting();
            } else {
                EnterRoomCreate(false);
            }
        } else if (IsWaitingBattleRunning()) {
            // The waiting battle goes on behind a fade to black.
            StartScreenFade(kWaitingBattleFadeFrames);
            state = 21;
        } else {
            RestartSearch();
        }
        return;
    }
    if (searchEnd == 2) {
        if (mode != kModeRoomList || roomProcess.keepHosting) {
            StartSessionJoin();
        } else if (roomProcess.joinStarted) {
            roomProcess.joinStarted = roomProcess.errorClosed = false;
            StartSessionJoin();
        } else if (roomProcess.errorClosed) {
            roomProcess.joinStarted = roomProcess.errorClosed = false;
            EnterRoomCreate(true);
        }
        return;
    }
    ReturnToConfigMenu();
}

void CNetworkMatchingProcess::EnterRoomCreate(bool resumeRoom)
{
    MakeOwnerRequest();
    if (resumeRoom || !roomProcess.keepHosting) roomProcess.Resume(ownerFlag != 0);
    state = 6;
}

void CNetworkMatchingProcess::EnterRoomHosting()
{
    MakeOwnerRequest();
    state = 8;
}

bool CNetworkMatchingProcess::CheckMatchingCancel()
{
    CPadState pad;
    ReadOnlineMenuPad(pad);
    if (!pad.IsCancelPressed()) return false;
    if (mode == kModeRoomList) PlayCancelSe();
    ReturnToConfigMenu();
    return true;
}

bool CNetworkMatchingProcess::CheckRoomStatus()
{
    if (mode != kModeRoomList) return true;
    roomProcess.Update();
    if (ownerFlag == 0 && roomProcess.hostWaiting && !roomProcess.keepHosting) {
        ownerFlag = 1;
        GetMatchSession().owner = 1;
        StartSessionSequence();
        return false;
    }
    if (roomProcess.IsFinished() && roomProcess.result == 2) {
        ownerFlag = 0;
        GetMatchSession().owner = 0;
        ReturnToConfigMenu();
        return false;
    }
    return true;
}

void CNetworkMatchingProcess::ReturnToConfigMenu()
{
    if (helpBar == nullptr) helpBar = TakeHelpBar();
    if (panel == nullptr) panel = TakePanel();
    ResetMatchingDialog();
    ShowNetworkDialog(17, kMatchingDialogPriority, 0);
    ReopenHelpBar();
    if (mode == kModeAuto && ShowsSearchNotice()) SearchNotice().closeFlag = 1;
    result = kResultLeft;
    StopMatchSession();
    ResetNetworkSession();
    EndOnlineSession();
    state = 15;
    if (GetLobbyJoinRequest() && !roomProcess.IsFinished()) roomProcess.RequestAbort(0);
}

void CNetworkMatchingProcess::EndWithReason(int32_t reason)
{
    if (helpBar == nullptr) helpBar = TakeHelpBar();
    helpBar->text.clear();
    helpBar->ticker = 0;
    if (panel == nullptr) panel = TakePanel();
    result = kResultLeft;
    StopMatchSession();
    ResetNetworkSession();
    ResetMatchingDialog();
    EndOnlineSession();
    if (reason == 3 && (joinReason < -995 || joinReason > -991)) reason = 5;
    endReason = reason;
    frameCounter = 0;
    if (IsWaitingBattleRunning()) {
        state = 22;
        result = kResultWaitingBattle;
        return;
    }
    state = 20;
    const int32_t dialog = GetEndDialogNumber();
    ShowNetworkDialog(dialog, kMatchingDialogPriority, 0);
    if (dialog == 20) PlayCancelSe();
}

void CNetworkMatchingProcess::UpdateEndDialog()
{
    StepParts();
    if (IsLobbyJoinRequestPending()) {
        CloseNetworkDialog();
    } else {
        if (mode == kModeRoomList) roomProcess.Update();
        if (UpdateNetworkDialog()) return;
        CloseNetworkDialog();
    }
    const bool joinFailed = endReason == 3;
    if (joinFailed || (mode == kModeRoomList && (endReason == 6 || endReason == 7))) {
        endReason = 0;
        result = kResultLeft;
        ResetNetworkSession();
        ShowEndSequence(0, joinFailed, helpBar, panel);
        return;
    }
    GetNowLoading().Update();
    if (IsOnlineSessionBusy()) return;
    ResetMatchingDialog();
    result = kResultError;
    state = 22;
}

void CNetworkMatchingProcess::ShowEndSequence(int32_t errorKind, bool roomNotice, CNetworkMenuHelpBar* bar,
                                              CNetworkMyCharacterPanel* characterPanel)
{
    ResetMatchingDialog();
    EndOnlineSession();
    ResetRttProbeRing();
    if (mode == kModeAuto) StartSearchNotice();
    if (mode == kModeRoomList && ownerFlag != 0) roomProcess.Resume(true);
    if (bar != nullptr) helpBar = bar;
    if (characterPanel != nullptr) panel = characterPanel;
    ReopenHelpBar();
    if (panel == nullptr) panel = TakePanel();
    if (panel->Reopen()) {
        for (int32_t i = 0; i < 65535 && panel->state == 1; ++i) panel->Update();
    }
    if (IsWaitingBattleRunning() && errorKind == 0 && !IsNetworkMatchSet()) {
        CloseNetworkDialog();
        if (mode == kModeRoomList) {
            roomProcess.RequestAbort(1);
            state = 14;
        } else {
            ReturnToConfigMenu();
        }
        return;
    }
    errorSequence.Start(0, errorKind, mode == kModeRoomList ? roomNotice : true, TakeHelpBar(), TakePanel());
    state = 19;
}

void CNetworkMatchingProcess::ApplyErrorSequenceResult(int32_t action)
{
    CloseNetworkDialog();
    helpBar = TakeHelpBar();
    panel = TakePanel();
    switch (action) {
    case 0:
        if (mode == kModeAuto) ShowNetworkDialog(14, kMatchingDialogPriority, 0);
        else if (mode == kModeRoomList) ShowNetworkDialog(ownerFlag != 0 ? 14 : 15, kMatchingDialogPriority, 0);
        if (mode != kModeWaitingBattle) SetNetworkDialogWindowPriority(helpBar->layer);
        state = 17;
        return;
    case 1:
        if (mode == kModeRoomList) {
            roomProcess.RequestAbort(1);
            state = 14;
            frameCounter = 0;
            return;
        }
        ReturnToConfigMenu();
        return;
    case 2:
        result = kResultLeft;
        ResetNetworkSession();
        EndOnlineSession();
        SetNowLoadingPriority(200);
        state = 16;
        frameCounter = 0;
        return;
    default: ReturnToConfigMenu(); return;
    }
}

// ---- the join step ----

void CNetworkMatchingProcess::UpdateOpponentFound()
{
    MatchSession& s = GetMatchSession();
    CNetworkMatchingDialog& dialog = GetMatchingDialog();
    const bool asked = s.state == kMatchSetup && s.subState == 9 && s.confirmationStep == 0 && s.localStatus == 1;
    if (!asked && !dialog.IsOpen()) return;
    dialog.localSide = s.stream.localSide == 1 ? 1 : 0;
    dialog.ready[dialog.localSide] = s.decision == 2 ? 1 : 0;
    dialog.ready[1 - dialog.localSide] = s.peerStatus == 2 ? 1 : 0;
    if (!dialog.IsOpen()) {
        if (s.decision != 1) return;
        if (!IsWaitingBattleRunning()) {
            PlayMatchingSe(153);
            PlayMatchingSe(275);
        }
        const int32_t peerSide = dialog.localSide == 0 ? 1 : 0;
        const int32_t peerClass = RatingClassInput(int32_t(GetSideProfile(peerSide).GetBestRating()));
        dialog.StartForRankMatch(peerClass, MatchingSidesFromProfiles());
        dialog.localSide = s.stream.localSide == 1 ? 1 : 0;
        dialog.status[0] = peerClass;
        SetNowLoadingPriority(kLoadingPriority);
        opponentAccount = s.stream.opponent.accountId;
        ResetRttProbeRing();
        return;
    }
    // A match taken back while waiting for the peer sends the dialog back to its choice.
    if (s.decision == 2 && dialog.state == CNetworkMatchingDialog::kWaiting) {
        CPadState pad;
        ReadOnlineMenuPad(pad);
        if (pad.IsCancelPressed()) WithdrawMatchAcceptance();
    }
    if (s.decision == 4) {
        dialog.ReturnToChoice();
        s.decision = 1;
    }
    dialog.Update();
    // The answer goes to the match layer once; an accepted match then waits for the peer.
    if (s.decision != 1) return;
    if (dialog.result == CNetworkMatchingDialog::kResultFirst) {
        s.decision = 2;
        if (mode == kModeRoomList) roomProcess.roomEvent = 1;
    } else if (dialog.state == CNetworkMatchingDialog::kFinished) {
        s.decision = 3;
    }
}

void CNetworkMatchingProcess::StepSearch()
{
    MatchSession& s = GetMatchSession();
    CSessionSearchClient& search = SessionClient().search;
    if (s.waitAnswer == kSearchStart) {
        search.tag = (mode == kModeAuto || (mode == kModeRoomList && roomProcess.keepHosting)) ? 0 : 1;
        if (search.IsBusy()) search.state = CSessionSearchClient::kSearchAgain;
        else StartGameSessionSearch();
        s.waitAnswer = kSearchRunning;
    } else if (s.waitAnswer == kSearchRunning) {
        if (UpdateGameSessionSearch()) return;
        int32_t roomStatus = roomProcess.searchStatus;
        const bool roomListTakes = mode == kModeRoomList && !roomProcess.keepHosting;
        s.waitAnswer = SearchAnswerFor(search.result, search.found, roomListTakes, roomStatus);
        roomProcess.searchStatus = roomStatus;
    }
}

void CNetworkMatchingProcess::FinishJoinState()
{
    switch (joinState) {
    case 2: ReturnToConfigMenu(); return;
    case 3:
        if (mode == kModeRoomList) {
            if (joinCounter == 0) roomProcess.RequestClose();
            ++joinCounter;
            roomProcess.Update();
            if (roomProcess.state != 19 && roomProcess.state != 21) return;
        }
        // The searching notice fades the screen out before the match starts.
        if (mode == kModeAuto && ShowsSearchNotice()) {
            if (joinCounter == 0) SearchNotice().secondCloseFlag = 1;
            ++joinCounter;
            if (!SearchNotice().HasEnded()) return;
        }
        if (mode != kModeWaitingBattle) ResetMatchingDialog();
        result = kResultJoined;
        state = 22;
        return;
    case 4:
        if (mode == kModeAuto || (mode == kModeRoomList && roomProcess.keepHosting)) EndSearch(1);
        else if (mode == kModeRoomList) EndWithReason(7);
        else EndWithReason(3);
        return;
    case 5: EndSearch(2); return;
    case 7: EndWithReason(joinReason == kJoinReasonConnectionError ? 4 : 3); return;
    default: return;
    }
}

void CNetworkMatchingProcess::UpdateJoinStep()
{
    UpdateOpponentFound();
    if (!CheckRoomStatus()) return;
    if (mode == kModeAuto) GetNetworkMenuLoadingScene().Update();
    if (joinState >= 2) {
        FinishJoinState();
        return;
    }
    if (joinState == 1) {
        joinCounter = (joinCounter + 1) % 60;
        const MatchSession& s = GetMatchSession();
        if (s.state == kMatchRunning) {
            joinState = 3;
            joinReason = 0;
            joinCounter = 0;
            FinishJoinState();
            return;
        }
        if (s.state == kMatchFailed) {
            const JoinFailure failure = JoinFailureForKind(s.failureKind, IsWaitingBattleRunning());
            if (failure.decided) {
                joinState = failure.joinState;
                if (failure.joinState == 7) {
                    joinReason = failure.joinReason;
                    joinError = 0;
                    // A refusal is shown from the next frame.
                    if (failure.joinReason <= -992 && failure.joinReason >= -995) return;
                }
                joinCounter = 0;
                FinishJoinState();
                return;
            }
        } else if (s.state == kMatchError && s.errorCode != 0) {
            joinError = s.errorCode;
            joinReason = s.errorCode == kJoinReasonConnectionError ? kJoinReasonConnectionError : kJoinReasonOtherError;
            joinState = 7;
            return;
        }
    }
    StepSearch();
}

// ---- the frame ----

void CNetworkMatchingProcess::StepSessionSequence(bool created)
{
    UpdateNetworkDialog();
    if (mode == kModeAuto) GetNetworkMenuLoadingScene().Update();
    if (mode == kModeRoomList && !CheckRoomStatus()) return;
    if (mode == kModeAuto && CheckMatchingCancel()) return;
    if (IsSequenceRunning()) return;
    if (mode == kModeRoomList && roomProcess.resultList.IsRefreshPending()) return;
    if (HasSequenceError()) {
        EndWithReason(2);
        return;
    }
    (void)created;
    BeginSearch(true);
}

void CNetworkMatchingProcess::StepAfterJoin()
{
    UpdateNetworkDialog();
    if (mode == kModeRoomList) roomProcess.Update();
    if (mode != kModeRoomList && CheckMatchingCancel()) return;
    if (IsSequenceRunning()) return;
    if (!HasSequenceError()) BeginSearch(false);
    else if (mode == kModeRoomList && ownerFlag == 0) EndWithReason(6);
    else EndSearch(1);
}

bool CNetworkMatchingProcess::Update()
{
    const bool running = StepState();
    PublishMatchingWords();
    return running;
}

void CNetworkMatchingProcess::PublishMatchingWords() const
{
    // What the match notice of a waiting battle reads of this matching.
    NetworkMatchingState& words = GetNetworkMatching();
    words.screen = state;
    words.result = result;
    words.errorDialog = endReason != 0 ? GetEndDialogNumber() : 0;
    words.dialogState = GetMatchingDialog().state;
    if (IsWaitingBattleRunning() && state == 22) {
        if (result == kResultJoined) words.backgroundReport = 1;
        else if (result == kResultError) words.backgroundReport = -1;
    }
}

bool CNetworkMatchingProcess::StepState()
{
    switch (state) {
    case 0: return true;
    case 1: {
        StepParts();
        CNetworkMenuBgmLoader& loader = GetNetworkMenu().bgmLoader;
        if (loader.Update()) return true;
        loader.Reset();
        SetNowLoadingPriority(kLoadingPriority);
        state = 2;
        return true;
    }
    case 2:
        StepParts();
        GetNowLoading().Update();
        SetupConfigMenu();
        return true;
    case 3: UpdateConfigMenu(); return true;
    case 4: case 5: case 6: case 7:
        mode = kModeRoomList;
        ExportMatchConditions(kind, conditions);
        StartSessionCreate();
        return true;
    case 8:
        mode = kModeRoomList;
        ExportMatchConditions(kind, conditions);
        StartSessionSequence();
        return true;
    case 9:
        ++frameCounter;
        UpdateNetworkDialog();
        if (IsSequenceRunning()) return true;
        if (HasSequenceError()) EndWithReason(2);
        else BeginSearch(true);
        return true;
    case 10: StepSessionSequence(true); return true;
    case 11: StepAfterJoin(); return true;
    case 12: UpdateAfterSearch(); return true;
    case 13: UpdateJoinStep(); return true;
    case 14:
        StepParts();
        UpdateNetworkDialog();
        roomProcess.Update();
        if (IsOnlineSessionBusy()) return true;
        if (roomProcess.IsFinished()) ReturnToConfigMenu();
        return true;
    case 15:
        StepParts();
        UpdateNetworkDialog();
        if (mode == kModeAuto) GetNetworkMenuLoadingScene().Update();
        if (mode == kModeRoomList && !roomProcess.IsFinished()) {
            roomProcess.Update();
            if (!roomProcess.IsFinished()) return true;
        }
        if (IsOnlineSessionBusy()) return true;
        CloseNetworkDialog();
        mode = kModeAuto;
        SetupConfigMenu();
        return true;
    case 16:
        GetNowLoading().Update();
        if (IsOnlineSessionBusy()) return true;
        ResetMatchingDialog();
        result = kResultError;
        state = 22;
        return true;
    case 17:
        UpdateNetworkDialog();
        if (mode != kModeRoomList && CheckMatchingCancel()) return true;
        EndSearch(1);
        return true;
    case 18:
        if (IsOnlineSessionBusy()) return true;
        ResetMatchingDialog();
        result = kResultWaitingBattle;
        state = 22;
        return false;
    case 19:
        if (IsLobbyJoinRequestPending()) {
            CloseNetworkDialog();
            ReturnToConfigMenu();
            return true;
        }
        if (mode == kModeAuto) GetNetworkMenuLoadingScene().Update();
        if (!errorSequence.Update()) ApplyErrorSequenceResult(errorSequence.result);
        return true;
    case 20: UpdateEndDialog(); return true;
    case 21:
        StepScreenFade();
        if (!IsScreenFading()) StartWaitingBattle(false);
        return true;
    case 22: return false;
    default: return true;
    }
}

void CNetworkMatchingProcess::Draw()
{
    switch (state) {
    case 1:
        if (helpBar != nullptr) helpBar->Draw();
        return;
    case 3: conditionStep.Draw(); return;
    case 2: case 16:
        if (state == 2 && helpBar != nullptr) helpBar->Draw();
        GetNowLoading().Draw();
        return;
    case 14: case 15:
        if (state == 14 && mode == kModeRoomList) roomProcess.Draw();
        if (helpBar != nullptr) helpBar->Draw();
        DrawNetworkDialog();
        return;
    case 19:
        if (errorSequence.helpBar != nullptr) errorSequence.helpBar->Draw();
        if (errorSequence.IsShowingDialog()) DrawNetworkDialog();
        if (mode == kModeRoomList) roomProcess.Draw();
        return;
    case 18: return;
    case 21: DrawScreenFade(); return;
    case 22:
        if (mode == kModeRoomList) roomProcess.Draw();
        return;
    default:
        if (mode == kModeRoomList) roomProcess.Draw();
        if (state == 13 && GetMatchingDialog().IsOpen()) GetMatchingDialog().Draw(kMatchingDialogLayer);
        if (state == 20 && helpBar != nullptr) helpBar->Draw();
        if (state != 13 || joinState == 1 || joinState == 3) DrawNetworkDialog();
        return;
    }
}
