/*
 * Runs the online room match as a state machine: Update steps the current state once per call and
 * Draw shows what belongs to it. The usual path leads from a menu or a lobby join through a
 * request with its waiting message to EnterRoom and then StepInRoom. Most work goes through link_,
 * which a Start or Resume call must set before Update runs. Failures gather in FailWith and
 * departures in Leave; returnKind_, set along the way, tells StepLeaving whether to open a menu
 * again or to finish with an exit code for the caller.
 */
#include "code/scene/networkmenucs/playermatch/playermatchcontroller.h"

#include <array>
#include <cstddef>

#include "code/scene/networkmenucs/inroom/inroomwindows.h"
#include "code/scene/networkmenucs/playermatch/playermatchlink.h"
#include "code/scene/networkmenucs/playermatch/playermatchroomlist.h"
#include "code/scene/networkmenucs/playermatch/playermatchsearchrecords.h"
#include "code/scene/networkmenucs/resources/chara/netmycharapanel.h"
#include "code/scene_sub/netwidgets/nethelpbar.h"
#include "network/room/roomstate.h"
#include "network/room/sessionclient.h"
#include "network/room/sessionsequence.h"
#include "network/transport/networkstatus.h"

namespace {

// What a failure reason shows and where it leads afterwards (-1: the return kind is kept). A
// system message shows network message 0 when it is absent.
struct PlayerMatchFailure {
    int32_t message;
    int32_t systemMessage;  // -1: a network message
    int32_t returnKind;
};

constexpr int32_t kKeep = -1;
// Reason 13 is chosen by who created the room (40 or 41) and is not in the table.
constexpr std::array<PlayerMatchFailure, 33> kFailures{{
    {30, -1, kKeep},                                                                        // (none)
    {191, -1, 5}, {30, -1, 5}, {31, -1, 5}, {32, -1, 5}, {33, -1, 5}, {34, -1, 5},          // 1-6
    {38, -1, kKeep}, {35, -1, kKeep}, {36, -1, kKeep}, {37, -1, kKeep}, {98, -1, 2},        // 7-11
    {39, -1, 5}, {40, -1, kKeep}, {43, -1, kKeep}, {48, -1, kKeep}, {44, -1, 5},            // 12-16
    {0, 0, 6}, {0, 3, 6}, {0, 3, 5}, {125, -1, 6}, {126, -1, 6}, {42, -1, kKeep},           // 17-22
    {52, -1, kKeep}, {53, -1, kKeep}, {21, -1, kKeep}, {49, -1, kKeep}, {60, -1, kKeep},    // 23-27
    {61, -1, kKeep}, {66, -1, 5}, {67, -1, 5}, {68, -1, 5}, {169, -1, kKeep},               // 28-32
}};

// The network messages of the waits.
constexpr int32_t kMessageSearching = 26, kMessageCreating = 28, kMessageJoining = 29;
constexpr int32_t kMessageRoomGone = 125, kMessageNotOffered = 169;
constexpr int32_t kSoundCancel = 143;
// The now-loading display's priority while the player match waits, and while it leaves.
constexpr int32_t kLoadingWait = 900, kLoadingLeave = 200;

// The session layer's join results.
constexpr int32_t kJoinFailed = 5;
// The event that lets the found rooms' screen close on the chosen room, and tells the controller
// it has.
constexpr int32_t kJoinGoesEvent = 2;
// The row status of a found room that can no longer be joined.
constexpr int32_t kRowGone = 9;
// The leave question of the room's owner and of a member.
constexpr int32_t kPromptLeaveOwnRoom = 72, kPromptLeaveRoom = 73;
// The network messages of the room's after-match notices.
constexpr int32_t kNoticeMatchStopped = 45, kNoticeClosedForWatch = 46, kNoticeMatchOver = 47,
                  kNoticeWatchedBattleOver = 178;

}  // namespace

// Assigns a default-constructed controller over this one, so a member added later goes back to its
// initial value with no change here. The link is the one pointer carried across by hand.
void CPlayerMatchController::Reset()
{
    CPlayerMatchLink* const link = link_;
    *this = CPlayerMatchController();
    link_ = link;
}

void CPlayerMatchController::Start(CPlayerMatchLink& link, PlayerMatchEntry entry, PlayerMatchRootChoice rootChoice)
{
    // The bar and the panel are held in locals because Reset replaces the members that point to
    // them; Lend hands them back afterwards.
    CNetworkMenuHelpBar* const bar = helpBar_;
    CNetworkMyCharacterPanel* const panel = panel_;
    Reset();
    Lend(bar, panel);
    link_ = &link;
    entry_ = entry;
    rootChoice_ = rootChoice;
    // The waiting display's message is set on both routes into kStateEnter: here when no load
    // starts, otherwise in Update once the load has ended.
    if (link.StartMusicLoad()) {
        state_ = kStateMusic;
    } else {
        state_ = kStateEnter;
        link.SetNowLoadingMessage(kLoadingWait);
    }
}

// Gives the pointer back and forgets it, after which stepping and drawing the bar do nothing until
// one is lent again.
CNetworkMenuHelpBar* CPlayerMatchController::TakeHelpBar()
{
    CNetworkMenuHelpBar* const bar = helpBar_;
    helpBar_ = nullptr;
    return bar;
}

CNetworkMyCharacterPanel* CPlayerMatchController::TakePanel()
{
    CNetworkMyCharacterPanel* const panel = panel_;
    panel_ = nullptr;
    return panel;
}

// The common start of the returns: it drops the old message and the exit code of the last run. It
// leaves state_ alone, so the caller must choose a state afterwards; after a Finish the state is
// still kStateFinished and Update would stop at once.
void CPlayerMatchController::BeginReturn(CPlayerMatchLink& link)
{
    link_ = &link;
    link.CloseDialog();
    dialogOpen_ = false;
    closeRequested_ = false;
    exitCode_ = Exit::kNone;
}

void CPlayerMatchController::StartInRoom(CPlayerMatchLink& link)
{
    BeginReturn(link);
    // The end of a training is settled with the room before its state is read. A failed room is
    // then tested ahead of the leave choice, so its error message is shown even when the player
    // had also chosen to leave.
    switch (link.RoomTraining()) {
    case RoomTrainingKind::kWhileWaiting: link.PrepareRoomBattleStart(); break;
    case RoomTrainingKind::kFromExtraMenu: link.SendRoomReturnFromTraining(); break;
    default: break;
    }
    if (link.CurrentRoomState() == RoomState::kFailed) {
        HandleRoomLost(link.RoomErrorCode());
        return;
    }
    if (link.LeaveChosenDuringTraining()) {
        Leave();
        return;
    }
    state_ = kStateInRoom;
    ResumeRoomView();
}

// Starts the view only if it has not been started. One that is already running goes on as it is,
// where StartInRoom would resume it through ResumeRoomView.
void CPlayerMatchController::ResumeInRoom(CPlayerMatchLink& link)
{
    BeginReturn(link);
    state_ = kStateInRoom;
    if (!viewStarted_) StartRoomView();
}

void CPlayerMatchController::StartAfterRoomBattle(CPlayerMatchLink& link)
{
    link_ = &link;
    exitCode_ = Exit::kNone;
    link.RebuildRoomAfterBattle(createdRoom_);
    // The room is already rebuilt at this point. If a music load starts, entering waits in
    // kStateMusicAfterBattle until the load ends; otherwise it happens at once.
    if (link.StartMusicLoad()) {
        state_ = kStateMusicAfterBattle;
    } else {
        EnterRoomAgain();
    }
    afterRoomBattle_ = true;
}

void CPlayerMatchController::ResumeAfterRoomBattle(CPlayerMatchLink& link)
{
    BeginReturn(link);
    state_ = kStateInRoom;
    // The room is reset before the view resumes, so the view does not come back on the finished
    // match.
    link.ResetRoomAfterMatch();
    ResumeRoomView();
}

void CPlayerMatchController::StartLeaving(CPlayerMatchLink& link)
{
    BeginReturn(link);
    Leave();
}

void CPlayerMatchController::ResumeWithProblem(CPlayerMatchLink& link, NetworkProblem problem)
{
    using P = NetworkProblem;
    using How = CPlayerMatchLink::RoomReturn;
    BeginReturn(link);
    // The returns that take the member back into the room.
    const auto backInRoom = [this, &link](How how) {
        state_ = kStateInRoom;
        link.ReturnToRoom(how);
        ResumeRoomView();
    };
    // kMatchStopped and kRollbackTimedOut have to be caught here although HandleNetworkProblem
    // knows them too: there they only send the room back and leave state_ unchanged, which is
    // enough for a controller already in the room but not for one returning to it.
    switch (problem) {
    case P::kNone: backInRoom(How::kAfterBattle); return;
    case P::kOwnerLeftRoom:
    case P::kMemberLeftRoom:
    case P::kLeftAfterBattle: Leave(); return;
    case P::kMatchStopped: backInRoom(How::kMatchStopped); return;
    case P::kMatchWentOn: backInRoom(How::kToWait); return;
    case P::kSeatGivenUp:
        link.LeaveAfterBattleScene();
        backInRoom(How::kReentry);
        return;
    case P::kRollbackPeerLost: backInRoom(How::kAfterQuestion); return;
    case P::kRollbackTimedOut: backInRoom(How::kAfterError); return;
    case P::kRoomGone:
        link.ResetMenuPopups();
        HandleNetworkProblem(problem);
        return;
    // The rest shows the same messages as a problem met in the room.
    default: HandleNetworkProblem(problem); return;
    }
}

// Returns false from the very call in which a step finishes the controller, and on later calls
// until a Start or Resume call chooses a new state. A state without a case fails with reason 2.
bool CPlayerMatchController::Update()
{
    switch (state_) {
    case kStateMusic:
        StepHelpBar();
        StepPanel();
        if (link_->UpdateMusicLoad()) break;
        state_ = kStateEnter;
        link_->SetNowLoadingMessage(kLoadingWait);
        break;
    case kStateEnter:
        StepHelpBar();
        StepPanel();
        link_->UpdateNowLoading();
        Enter(entry_);
        break;
    case kStateCreateMenu: StepCreateMenu(); break;
    case kStateSearchMenu: StepSearchMenu(); break;
    case kStateLobbyJoin: StepLobbyJoin(); break;
    case kStateCreating:
        StepPanel();
        // The dialog is polled first so that HandleCancel sees this frame's window. HandleCancel
        // comes before the request's result: once a cancel is under way it returns true, and a
        // request that completes meanwhile no longer moves the state.
        PollDialog();
        if (HandleCancel() || link_->PollPlayerMatchRequest()) break;
        if (link_->JoinResult() != 0) {
            Fail(3);
        } else {
            EnterRoom(kRoomEntryCreated);
        }
        break;
    // The first search passes through three waits under one message: the session becoming idle,
    // the kBeforeSearch request, and the room search itself. Cancel works in each of them.
    case kStateSearchRequested:
        StepPanel();
        PollDialog();
        if (HandleCancel() || link_->IsOnlineSessionBusy()) break;
        link_->StartPlayerMatchRequest(CPlayerMatchSessionLink::Request::kBeforeSearch);
        cancelMode_ = Cancel::kOffered;
        state_ = kStateBeforeSearch;
        break;
    case kStateBeforeSearch:
        StepPanel();
        PollDialog();
        if (HandleCancel() || link_->PollPlayerMatchRequest()) break;
        if (link_->JoinResult() != 0) {
            Fail(4);
            break;
        }
        link_->StartRoomSearch();
        state_ = kStateSearching;
        cancelMode_ = Cancel::kOffered;
        break;
    case kStateSearching:
    case kStateSearchingAgain: StepSearching(); break;
    case kStateJoining:
        link_->UpdateNowLoading();
        StepPanel();
        StepJoining();
        break;
    case kStateMusicAfterBattle:
        if (link_->UpdateMusicLoad()) break;
        EnterRoomAgain();
        break;
    case kStateEnteringRoom: StepEnteringRoom(); break;
    case kStateInRoom: StepInRoom(); break;
    case kStateRoomList: StepRoomList(); break;
    case kStateRoomChosen: StepRoomChosen(); break;
    case kStateMessage:
    case kStateMessageOverList: PollDialog(); break;
    case kStateLeaving:
        link_->UpdateNowLoading();
        StepLeaving();
        break;
    case kStateFailed:
        StepHelpBar();
        StepPanel();
        StepFailed();
        break;
    case kStateFinished: return false;
    default: Fail(2); break;
    }
    return state_ != kStateFinished;
}

// The order of calls within a case is the layering, as in the room state, where the scene comes
// first and the room's windows last. A finished controller draws nothing.
void CPlayerMatchController::Draw() const
{
    switch (state_) {
    case kStateMusic: DrawHelpBar(); return;
    case kStateLobbyJoin:
        DrawHelpBar();
        // While the storefront overlay is open the player waits behind the now-loading display.
        if (lobbyJoinState_ == CSessionJoinTarget::kOverlayOpen) link_->DrawNowLoading();
        return;
    case kStateCreateMenu: link_->DrawCreateMenu(); return;
    case kStateSearchMenu: link_->DrawSearchMenu(); return;
    case kStateEnter:
    case kStateLeaving:
        DrawHelpBar();
        link_->DrawNowLoading();
        return;
    case kStateJoining:
    case kStateEnteringRoom:
        DrawHelpBar();
        link_->DrawDialog();
        link_->DrawNowLoading();
        return;
    case kStateRoomList:
    case kStateRoomChosen:
    case kStateSearchingAgain:
        // The found rooms stay on screen behind the messages.
        link_->DrawTransitionScene();
        DrawHelpBar();
        link_->DrawDialog();
        return;
    case kStateCreating:
    case kStateSearchRequested:
    case kStateBeforeSearch:
    case kStateSearching:
    case kStateMessage:
    case kStateMessageOverList:
    case kStateFailed:
        DrawHelpBar();
        link_->DrawDialog();
        return;
    case kStateInRoom:
        // The room screen under the key guide, the messages and the room's windows.
        link_->DrawTransitionScene();
        DrawHelpBar();
        link_->DrawDialog();
        DrawRoomInRoomWindows();
        return;
    default: return;
    }
}

// The bar is only lent and may have been taken back, hence the null test here and in DrawHelpBar;
// StepPanel does the same for the panel.
void CPlayerMatchController::StepHelpBar()
{
    if (helpBar_ != nullptr) helpBar_->Update();
}

void CPlayerMatchController::StepPanel()
{
    if (panel_ != nullptr) panel_->Update();
}

void CPlayerMatchController::DrawHelpBar() const
{
    if (helpBar_ != nullptr) helpBar_->Draw();
}

// Turns an entry into the first working state. A pending lobby join and a match that is not
// offered bypass the root choice; StepLeaving passes kRootChoice to come back to a menu.
void CPlayerMatchController::Enter(PlayerMatchEntry entry)
{
    if (entry == PlayerMatchEntry::kPendingLobbyJoin) {
        RequestLobbyJoin(true);
        return;
    }
    if (entry == PlayerMatchEntry::kNotOffered) {
        // Set before the failure because kKeep leaves the return kind as it is; StepLeaving later
        // reads it to go out to the top menu.
        returnKind_ = kReturnTop;
        FailWith(kMessageNotOffered, -1, kKeep);
        return;
    }
    switch (rootChoice_) {
    case PlayerMatchRootChoice::kSearch:
        state_ = kStateSearchMenu;
        link_->StartSearchMenu();
        return;
    case PlayerMatchRootChoice::kCreate:
        state_ = kStateCreateMenu;
        link_->StartCreateMenu();
        return;
    case PlayerMatchRootChoice::kStorefrontOverlay: RequestLobbyJoin(false); return;
    default: return;  // no such root choice: the controller stays where it is
    }
}

void CPlayerMatchController::RequestLobbyJoin(bool fromRequest)
{
    state_ = kStateLobbyJoin;
    // Clears the state of an earlier join, which Draw could otherwise read before StepLobbyJoin
    // fetches the new one.
    lobbyJoinState_ = 0;
    link_->StartLobbyJoin(fromRequest);
    if (!fromRequest) link_->SetNowLoadingMessage(kLoadingWait);
}

// The controller's own copy and the link's are changed together so that they cannot disagree.
void CPlayerMatchController::MarkPlayerMatch()
{
    onlineKind_ = kOnlineModeRoomMatch;
    link_->SetOnlineKind(kOnlineModeRoomMatch);
}

void CPlayerMatchController::Finish(Exit exit)
{
    exitCode_ = exit;
    state_ = kStateFinished;
}

// True tells the caller to go on and send its request, with the return kind stored and cancel
// offered. On false the state has already been changed by Finish or Fail, so the caller must
// return without setting another.
bool CPlayerMatchController::RootMenuConfirmed(PlayerMatchMenuAnswer answer, int32_t returnKind)
{
    switch (answer) {
    case PlayerMatchMenuAnswer::kConfirmed:
        returnKind_ = returnKind;
        cancelMode_ = Cancel::kOffered;
        MarkPlayerMatch();
        return true;
    case PlayerMatchMenuAnswer::kBack:
    case PlayerMatchMenuAnswer::kLeftForJoin:
    case PlayerMatchMenuAnswer::kLeftForExit:
        link_->ResetTransitionScene();
        Finish(Exit::kBackToTopMenu);
        return false;
    default: Fail(2); return false;
    }
}

void CPlayerMatchController::StepCreateMenu()
{
    // The order of the two tests matters: the result is read, and acted on, only once the update
    // reports that the menu has ended.
    if (link_->UpdateCreateMenu() || !RootMenuConfirmed(link_->CreateMenuResult(), kReturnCreate)) return;
    // The request is built from the menu before it is started. The state changes in the same step,
    // so the menu is not updated again.
    link_->BuildCreateRequest();
    link_->StartPlayerMatchRequest(CPlayerMatchSessionLink::Request::kCreate);
    link_->ShowMessage(kMessageCreating);
    dialogOpen_ = true;
    state_ = kStateCreating;
}

void CPlayerMatchController::StepSearchMenu()
{
    if (link_->UpdateSearchMenu() || !RootMenuConfirmed(link_->SearchMenuResult(), kReturnSearch)) return;
    link_->BuildSearchRequest();
    link_->ShowMessage(kMessageSearching);
    dialogOpen_ = true;
    state_ = kStateSearchRequested;
}

void CPlayerMatchController::StepLobbyJoin()
{
    const int32_t join = link_->LobbyJoinState();
    lobbyJoinState_ = join;
    // From kOverlayOpen up to, but not including, kReady the join is still under way. A value
    // outside that range, other than kReady itself, has ended without a room, and the error tells
    // how: 0 returns to the top menu with no message, anything else shows one.
    if (join >= CSessionJoinTarget::kOverlayOpen && join < CSessionJoinTarget::kReady) return;
    if (join == CSessionJoinTarget::kReady) {
        returnKind_ = kReturnInvitation;
        MarkPlayerMatch();
        JoinRoom();
        return;
    }
    const int32_t error = link_->LobbyJoinError();
    if (error == 0) {
        link_->ResetTransitionScene();
        Finish(Exit::kBackToTopMenu);
    } else if (error == kSessionClientBadKind) {
        FailWith(0, 0, kReturnMenu);
    } else {
        FailWith(126, -1, kReturnMenu);
    }
}

void CPlayerMatchController::StepSearching()
{
    PollDialog();
    link_->UpdateTransitionScene();
    if (HandleCancel() || link_->PollRoomSearch()) return;
    const int32_t error = link_->RoomSearchError();
    if (error != 0) {
        // An unanswered search becomes reason 1, which shows message 191; any other error becomes
        // reason 5, with message 33.
        Fail(error == kSessionClientNotAnswered ? 1 : 5);
        return;
    }
    // The searching message closes before the list opens.
    if (dialogOpen_) {
        // While the window closes, the tests above run again each frame, so the player can still
        // cancel a search that has already finished.
        if (!closeRequested_) closeRequested_ = link_->RequestDialogClose();
        return;
    }
    closeRequested_ = false;
    link_->CloseDialog();
    if (state_ == kStateSearchingAgain) {
        ShowRoomList(PlayerMatchRoomListRestart::kAfterNewSearch);
    } else {
        MarkPlayerMatch();
        link_->StartRoomList();
        state_ = kStateRoomList;
    }
}

// Reached after a repeated search and after a cancelled one. The restart kind tells a list still
// on screen which of the two it was; it has no effect when the list opens afresh.
void CPlayerMatchController::ShowRoomList(PlayerMatchRoomListRestart how)
{
    MarkPlayerMatch();
    // Without the found rooms on screen the list opens afresh.
    if (!link_->ShowsSearchResults()) {
        link_->StartRoomList();
    } else {
        link_->RestartRoomList(how);
    }
    state_ = kStateRoomList;
}

// The chosen room's join waits until the found rooms' screen has closed on it.
void CPlayerMatchController::StepRoomChosen()
{
    // StepRoomList posted kJoinGoesEvent towards the search screen, and this state waits for an
    // event of that kind to come back. Other events are taken out and dropped. The join returns
    // before PumpToSearch, since the screen has been reset by then. Cancel is not read during this
    // short wait.
    CPlayerMatchSearchResultSwitch& mailbox = GetSearchResultSwitch();
    link_->UpdateTransitionScene();
    mailbox.PumpToController();
    PlayerMatchEvent e;
    while (mailbox.PopEvent(CPlayerMatchSearchResultSwitch::kControllerReads, e)) {
        if (e.kind != kJoinGoesEvent) continue;
        link_->ResetTransitionScene();
        JoinRoom();
        return;
    }
    mailbox.PumpToSearch();
}

void CPlayerMatchController::StepJoining()
{
    PollDialog();
    if (HandleCancel() || link_->PollPlayerMatchRequest()) return;
    // 0 is success and kJoinFailed means that JoinError holds the detail. Any other result is
    // reported as reason 6, message 34, without reading the error.
    const int32_t result = link_->JoinResult();
    if (result == 0) {
        EnterRoom(kRoomEntryJoined);
        return;
    }
    if (result != kJoinFailed) {
        Fail(6);
        return;
    }
    // The session client's join failures; the room join's own (its retries and its hello ran
    // out) come in the same numbering.
    const int32_t error = link_->JoinError();
    // Reasons 8, 9 and 10 show messages 35, 36 and 37 and keep the return kind, so StepLeaving
    // still knows how the join began. Reason 11 shows message 98 and replaces it.
    switch (error) {
    case kSessionClientNotStarted: Fail(8); return;
    case kSessionClientEndedWithError: Fail(9); return;
    case int32_t(RoomError::kJoinRetries): Fail(10); return;
    case int32_t(RoomError::kHelloWait): Fail(11); return;
    // System message 3: the versions differ.
    case kSessionClientVersionMismatch: FailWith(0, 3, kReturnMenu); return;
    default:
        // The player session could not be joined or read: the room is gone.
        if (error >= kSessionClientPlayerJoinNotStarted && error <= kSessionClientReadFailed) {
            // The range test depends on these codes being numbered together: a new code placed
            // between the two ends would also be reported as a room that is gone.
            FailWith(kMessageRoomGone, -1, kReturnMenu);
        } else {
            Fail(6);
        }
        return;
    }
}

void CPlayerMatchController::StepEnteringRoom()
{
    StepPanel();
    // The first state that is no longer a joining one ends the wait, a failure included.
    // StepInRoom runs below in either case, so problems met while still joining are handled as
    // well.
    if (IsRoomJoiningState(link_->CurrentRoomState())) {
        PollDialog();
    } else {
        link_->CloseDialog();
        dialogOpen_ = false;
        // The room screen takes the bottom line: the key guide slides out.
        if (helpBar_ != nullptr) helpBar_->Close();
        state_ = kStateInRoom;
        StartRoomView();
    }
    StepHelpBar();
    link_->UpdateNowLoading();
    StepInRoom();
}

void CPlayerMatchController::StartRoomView()
{
    CPlayerMatchRoomViewLink* const viewLink = link_->RoomViewLink();
    // With no link for the view, viewStarted_ keeps its value; while it is false,
    // SettleRoomViewRequests has no screen to wait for and lets the room's decisions pass.
    if (viewLink == nullptr) return;
    // Creating the room outranks the way it was reached, so the return kind is looked at only for
    // a room that was joined.
    const int32_t entry = createdRoom_                      ? CPlayerMatchRoomView::kEnteredCreated
                          : returnKind_ == kReturnSearch ? CPlayerMatchRoomView::kEnteredBySearch
                                                           : CPlayerMatchRoomView::kEnteredOther;
    // Refreshed first so that the view starts on the current members.
    link_->RefreshRoomMembers();
    view_.Start(*viewLink, entry);
    viewStarted_ = true;
}

void CPlayerMatchController::ResumeRoomView()
{
    if (!viewStarted_) StartRoomView();
    // Not an else: a view started on the line before is resumed too, while one that could not
    // start is skipped. The link's own resume follows in both cases.
    if (viewStarted_) view_.Resume();
    link_->ResumeRoomView();
}

// True lets StepInRoom go on to its decisions. The first reason found for closing the room screen
// makes one request to the view and returns false; leaving is tested before a battle, and a battle
// before training.
bool CPlayerMatchController::SettleRoomViewRequests()
{
    if (!viewStarted_) return true;
    // Once a request is made, later calls stop here until the view has closed, so a second reason
    // that turns up meanwhile does not replace the first request.
    if (view_.AnyRequest()) return view_.Closed();
    const RoomState room = link_->CurrentRoomState();
    if (link_->NetworkProblemKind() != NetworkProblem::kNone || room == RoomState::kClosed || room == RoomState::kFailed ||
        link_->ExtraMenuLeaveChosen()) {
        view_.RequestLeave();
        return false;
    }
    if (room == RoomState::kMatchStarting || room == RoomState::kMatchStarted) {
        view_.RequestBattle();
        return false;
    }
    if (link_->RoomTraining() != RoomTrainingKind::kNone) {
        view_.RequestTraining();
        return false;
    }
    return true;
}

// The stay in the room: the room view and screen first; every way out waits until the view has
// closed the room screen, then network problems, then the room's state.
void CPlayerMatchController::StepInRoom()
{
    // While StepEnteringRoom is still waiting for the join, it steps the bar and the panel itself,
    // so this block is kept to the room state proper.
    if (state_ == kStateInRoom) {
        StepHelpBar();
        StepPanel();
        link_->RefreshRoomMembers();
        view_.Update();
    }
    // The member list takes every decision of the room while it is open; a storefront lobby join
    // closes it at once.
    if (state_ == kStateInRoom && link_->RoomMemberListOpen()) {
        // Only the list is closed here. The join request is acted on further down, in a later
        // frame, when the list no longer holds back the decisions.
        if (link_->IsLobbyJoinRequestPending()) link_->CloseRoomMemberList();
        return;
    }
    // A room music preview being loaded holds the room's decisions until it plays.
    if (link_->PollBgmPreview()) return;
    // During the join there is no room screen to close, so problems and failures go straight to
    // the tests below.
    if (state_ == kStateInRoom && !SettleRoomViewRequests()) return;
    // Tested ahead of the room's state, so that when both report trouble the network's message is
    // the one shown.
    const NetworkProblem problem = link_->NetworkProblemKind();
    if (problem != NetworkProblem::kNone) {
        HandleNetworkProblem(problem);
        return;
    }
    const RoomState room = link_->CurrentRoomState();
    if (room == RoomState::kFailed) {
        link_->LeaveAfterBattleScene();
        HandleRoomLost(link_->RoomErrorCode());
        return;
    }
    if (room == RoomState::kClosed || link_->ExtraMenuLeaveChosen()) {
        Leave();
        return;
    }
    if (room == RoomState::kClosedForWatch) {
        link_->LeaveAfterBattleScene();
        link_->ResetTransitionScene();
        Finish(Exit::kRoomResume);
        return;
    }
    switch (link_->RoomTraining()) {
    case RoomTrainingKind::kWhileWaiting:
        Finish(link_->SecondTrainingFlag() ? Exit::kTrainingSelectAgain : Exit::kTrainingSelect);
        return;
    case RoomTrainingKind::kFromExtraMenu: Finish(Exit::kCharacterSelect); return;
    default: break;
    }
    if (room == RoomState::kMatchStarting || room == RoomState::kMatchStarted) {
        Finish(room == RoomState::kMatchStarting ? Exit::kRoomBattle : Exit::kRoomBattleAgain);
        return;
    }
    // A storefront lobby join leaves the room once it is no longer being entered.
    if (!IsRoomJoiningState(room) && link_->IsLobbyJoinRequestPending()) {
        // A request that comes during the join is left pending until the room is out of its
        // joining states. StepLeaving tests the same request and then goes to the top menu.
        link_->CloseExtraMenu();
        link_->LeaveAfterBattleScene();
        link_->ResetMenuPopups();
        Leave();
        return;
    }
    StepPrompt(link_->RoomPromptKind());
}

// The room's questions and notices at the prompts' layer; showing the same message again each
// frame keeps it without flicker.
void CPlayerMatchController::StepPrompt(RoomPrompt kind)
{
    switch (kind) {
    case RoomPrompt::kLeaveQuestion:
        // The leave question: asked once, answered by the message window's choice.
        if (!dialogOpen_) {
            link_->ShowPrompt(link_->LocalMemberOwnsRoom() ? kPromptLeaveOwnRoom : kPromptLeaveRoom);
            dialogOpen_ = true;
            promptShown_ = true;
        }
        PollDialog();
        // The poll clears dialogOpen_ when the window goes, while promptShown_ remembers that an
        // answer is still owed. Together they make sure the choice is read once for each question
        // shown.
        if (dialogOpen_ || !promptShown_) return;
        promptShown_ = false;
        // Window choice 2 becomes room answer 1; any other choice becomes 0.
        link_->SetRoomPromptAnswer(link_->PromptChoice() == 2 ? 1 : 0);
        link_->CloseDialog();
        return;
    case RoomPrompt::kMatchStopped: AnswerNotice(kNoticeMatchStopped); return;
    case RoomPrompt::kClosedForWatch: AnswerNotice(kNoticeClosedForWatch); return;
    case RoomPrompt::kMatchUnplayed:
    case RoomPrompt::kBattleFailed: AnswerNotice(kNoticeMatchOver); return;
    case RoomPrompt::kWatchedBattleOver: AnswerNotice(kNoticeWatchedBattleOver); return;
    case RoomPrompt::kClosingWait: PollDialog(); return;
    case RoomPrompt::kCloseNotice:
        // The answer below is held back until the window is gone, so the room is not told to go on
        // while the notice is still on screen.
        if (!closeRequested_) closeRequested_ = link_->RequestDialogClose();
        PollDialog();
        if (dialogOpen_) return;
        closeRequested_ = false;
        link_->SetRoomPromptAnswer(1);
        link_->CloseDialog();
        return;
    default: return;
    }
}

// Answers 1 in the same step that shows the notice, unlike the leave question, which waits for a
// choice. Taking the window away is a prompt of its own, kCloseNotice.
void CPlayerMatchController::AnswerNotice(int32_t message)
{
    link_->ShowPrompt(message);
    dialogOpen_ = true;
    link_->SetRoomPromptAnswer(1);
    PollDialog();
}

// With kReturnOut the message is followed by the end of the online menus: a lost connection shows
// message 67, and StepLeaving then finishes with kEndedAfterError. With kKeep the player goes back
// to wherever the return kind already points. A problem without a case shows message 39, from
// reason 12.
void CPlayerMatchController::HandleNetworkProblem(NetworkProblem problem)
{
    using P = NetworkProblem;
    switch (problem) {
    case P::kConnectionLost: FailWith(67, -1, kReturnOut); return;
    case P::kSecondLoss: FailWith(66, -1, kReturnOut); return;
    case P::kStorefrontError: FailWith(68, -1, kReturnOut); return;
    case P::kRoomGone:
        link_->SetChosenRowStatus(kRowGone);
        Fail(13);
        return;
    case P::kRoomFailed:
        link_->SetChosenRowStatus(kRowGone);
        FailWith(43, -1, kKeep);
        return;
    case P::kRoomRequestFailed: FailWith(44, -1, kReturnOut); return;
    case P::kMatchStopped: link_->ReturnToRoom(CPlayerMatchLink::RoomReturn::kMatchStopped); return;
    case P::kRollbackTimedOut: link_->ReturnToRoom(CPlayerMatchLink::RoomReturn::kAfterError); return;
    case P::kOpponentLeft: FailWith(48, -1, kKeep); return;
    case P::kOwnerLost: FailWith(42, -1, kKeep); return;
    default: Fail(12); return;
    }
}

// kJoinRetries shows message 52 here but 37 in StepJoining: there the join request itself failed,
// here it was the room that EnterRoom had started. The popups are reset before the message,
// whichever error it is.
void CPlayerMatchController::HandleRoomLost(RoomError errorCode)
{
    link_->ResetMenuPopups();
    switch (errorCode) {
    case RoomError::kJoinRetries: FailWith(52, -1, kKeep); return;
    case RoomError::kSessionJoinFailed: FailWith(0, 0, kReturnMenu); return;
    case RoomError::kOwnerLost: FailWith(42, -1, kKeep); return;
    case RoomError::kNoticePeerLost: FailWith(21, -1, kKeep); return;
    case RoomError::kReadyWait: FailWith(49, -1, kKeep); return;
    case RoomError::kRefusedRecent: FailWith(60, -1, kKeep); return;
    case RoomError::kRefusedPlatform: FailWith(61, -1, kKeep); return;
    case RoomError::kSessionEndedByOwner: FailWith(43, -1, kKeep); return;
    default: Fail(12); return;
    }
}

void CPlayerMatchController::StepRoomList()
{
    StepPanel();
    int32_t chosen = -1;
    const int32_t result = link_->UpdateRoomList(chosen);
    // Tested after the list's update but before its result, so a lobby join outranks a choice made
    // in the same frame.
    if (link_->IsLobbyJoinRequestPending()) {
        link_->ResetTransitionScene();
        Leave();
        return;
    }
    switch (result) {
    case CNetworkPlayerMatchRoomList::kResultChosen:
        // Kept for JoinRoom, which runs only after the found rooms' screen has closed and then
        // passes it to SelectFoundRoom.
        selectedRoom_ = chosen;
        GetSearchResultSwitch().PostEvent(CPlayerMatchSearchResultSwitch::kToSearch, kJoinGoesEvent, 0);
        state_ = kStateRoomChosen;
        return;
    case CNetworkPlayerMatchRoomList::kResultBack:
        link_->ResetTransitionScene();
        Leave();
        return;
    case CNetworkPlayerMatchRoomList::kResultSearchAgain: StartSearch(); return;
    default: return;
    }
}

void CPlayerMatchController::StepLeaving()
{
    // Leave has asked the session to end, which can take several frames. Nothing is decided before
    // it is idle, so a reopened menu cannot send a request into a session that is still closing.
    if (link_->IsOnlineSessionBusy()) return;
    const int32_t kind = returnKind_;
    // Comes before the lobby join test, so a pending join does not replace the exit after an
    // error.
    if (kind == kReturnOut) {
        returnKind_ = kReturnNone;
        Finish(Exit::kEndedAfterError);
        return;
    }
    if (link_->IsLobbyJoinRequestPending()) {
        returnKind_ = kReturnNone;
        link_->ResetTransitionScene();
        Finish(Exit::kBackToTopMenu);
        return;
    }
    switch (kind) {
    case kReturnCreate:
    case kReturnSearch:
    case kReturnInvitation:
    case kReturnMenu:
        // Cleared so that the next visit does not inherit it; the header below therefore chooses
        // from the local copy.
        returnKind_ = kReturnNone;
        link_->OpenHeader(kind == kReturnCreate   ? PlayerMatchRootChoice::kCreate
                          : kind == kReturnSearch ? PlayerMatchRootChoice::kSearch
                                                  : PlayerMatchRootChoice::kStorefrontOverlay);
        Enter(PlayerMatchEntry::kRootChoice);
        return;
    case kReturnTop:
        returnKind_ = kReturnNone;
        link_->ResetTransitionScene();
        Finish(Exit::kBackToTopMenu);
        return;
    default: return;
    }
}

void CPlayerMatchController::StepFailed()
{
    // A pending lobby join cuts the message short. On the way out after an error it does not, and
    // the message stays until the player has closed it.
    const bool joinPending = returnKind_ != kReturnOut && link_->IsLobbyJoinRequestPending();
    if (!joinPending) {
        PollDialog();
        if (dialogOpen_) return;
    }
    link_->CloseDialog();
    dialogOpen_ = false;
    Leave();
}

// True means that the cancel, or the closing it started, has used up this frame and the caller
// must do nothing more. A press asks the message to close and notes where to go; the following
// calls return true until the window is gone, and then the move is made once. Callers poll the
// dialog beforehand, since dialogOpen_ decides when that is.
bool CPlayerMatchController::HandleCancel()
{
    if (cancelMode_ == Cancel::kClosingToLeave || cancelMode_ == Cancel::kClosingToRoomList) {
        // The message closes first; the controller leaves once it has. A message still opening
        // refused the close: it is asked again until it takes it.
        if (dialogOpen_) {
            if (!closeRequested_) closeRequested_ = link_->RequestDialogClose();
            return true;
        }
        link_->CloseDialog();
        const Cancel mode = cancelMode_;
        // Switched off before the move, so that the closing branch cannot run a second time in the
        // next state.
        cancelMode_ = Cancel::kOff;
        closeRequested_ = false;
        if (mode == Cancel::kClosingToLeave) {
            Leave();
        } else {
            ShowRoomList(PlayerMatchRoomListRestart::kSameRooms);
        }
        return true;
    }
    if (cancelMode_ != Cancel::kOffered || !link_->CancelPressed()) return false;
    link_->PlaySound(kSoundCancel);
    // A new search from the found rooms goes back to them.
    cancelMode_ = state_ == kStateSearchingAgain && link_->ShowsSearchResults() ? Cancel::kClosingToRoomList
                                                                                 : Cancel::kClosingToLeave;
    closeRequested_ = link_->RequestDialogClose();
    return true;
}

// dialogOpen_ is only as fresh as the last poll. Code that opens a message sets it to true by
// hand, so a test made before the next poll already counts the window as open.
void CPlayerMatchController::PollDialog()
{
    dialogOpen_ = link_->PollDialog();
}

// Unlike the first search, a repeated one starts without the kBeforeSearch request. Its own state
// keeps the rooms found earlier on screen and lets a cancel go back to them.
void CPlayerMatchController::StartSearch()
{
    link_->StartRoomSearch();
    state_ = kStateSearchingAgain;
    link_->ShowMessage(kMessageSearching);
    dialogOpen_ = true;
    closeRequested_ = false;
    cancelMode_ = Cancel::kOffered;
}

void CPlayerMatchController::JoinRoom()
{
    // The return kind also records how the join began: StepLobbyJoin sets kReturnInvitation before
    // it calls here. On the other route selectedRoom_ must already hold the list's choice, and the
    // room is selected before the request starts.
    if (returnKind_ == kReturnInvitation) {
        link_->StartPlayerMatchRequest(CPlayerMatchSessionLink::Request::kJoinInvitation);
    } else {
        link_->SelectFoundRoom(selectedRoom_);
        link_->StartPlayerMatchRequest(CPlayerMatchSessionLink::Request::kJoinFound);
    }
    cancelMode_ = Cancel::kOffered;
    state_ = kStateJoining;
    link_->ShowMessage(kMessageJoining);
    dialogOpen_ = true;
    closeRequested_ = false;
}

void CPlayerMatchController::EnterRoom(int32_t flags)
{
    // Remembered beyond the entry, because it later picks the view's entry kind in StartRoomView
    // and the message for reason 13.
    createdRoom_ = (flags & kRoomEntryCreated) != 0;
    link_->StartRoom(flags);
    state_ = kStateEnteringRoom;
    link_->SetNowLoadingMessage(kLoadingWait);
}

// The reason is the index into the table: 4 shows network message 32 and 18 shows system message
// 3. A reason outside 1 to 32 takes entry 0, which is message 30 with the return kind kept. Reason
// 13 is settled first, so its table entry is not read.
void CPlayerMatchController::Fail(int32_t reason)
{
    if (reason == 13) {
        FailWith(createdRoom_ ? 40 : 41, -1, kKeep);
        return;
    }
    const PlayerMatchFailure& f = reason >= 1 && reason < int32_t(kFailures.size()) ? kFailures[std::size_t(reason)] : kFailures[0];
    FailWith(f.message, f.systemMessage, f.returnKind);
}

void CPlayerMatchController::FailWith(int32_t message, int32_t systemMessage, int32_t returnKind)
{
    link_->ResetTransitionScene();
    // Stored before the kReturnOut test below, so an earlier kReturnOut that is kept also closes
    // the panel.
    if (returnKind != kKeep) returnKind_ = returnKind;
    // StepEnteringRoom closed the key guide for the room screen, and the failure message is drawn
    // together with it.
    if (helpBar_ != nullptr) helpBar_->Reopen();
    if (returnKind_ == kReturnOut) {
        panelClose_ = true;
        if (panel_ != nullptr) panel_->RequestClose();
    }
    // 0 is a valid system message, so only a negative number selects the network message:
    // FailWith(0, 0, ...) shows system message 0 and ignores the first argument.
    if (systemMessage >= 0) {
        link_->ShowSystemMessage(systemMessage);
    } else {
        link_->ShowMessage(message);
    }
    dialogOpen_ = true;
    closeRequested_ = false;
    cancelMode_ = Cancel::kOff;
    // The session begins to end while the message is still up; StepLeaving waits for whatever
    // remains.
    link_->EndOnlineSession();
    state_ = kStateFailed;
}

// Callers that want a particular destination set returnKind_ beforehand, since StepLeaving reads
// it once the session is idle. A single-room visit skips all that: it finishes at once with
// kRoomRestart and does not end the session here.
void CPlayerMatchController::Leave()
{
    if (link_->SingleRoomVisit()) {
        link_->ResetTransitionScene();
        Finish(Exit::kRoomRestart);
        return;
    }
    link_->CloseDialog();
    dialogOpen_ = false;
    link_->SetNowLoadingMessage(kLoadingLeave);
    link_->ResetTransitionScene();
    link_->EndOnlineSession();
    state_ = kStateLeaving;
}
