/*
 * Runs online matching as a per-frame state machine, from the setting menu through sessions,
 * search and opponent confirmation to a match, a waiting battle or an error. Update steps the
 * current state, then publishes the outcome to the shared matching words, and returns false once
 * the matching has finished. A search round goes from a session sequence to the join step; a round
 * that ends without a match can leave its session and start another with the same conditions. The
 * help bar and character panel move between several holders, so code that needs one looks through
 * the places in a fixed order. Open has to come before Update, because stepping and publishing
 * both use the parts the menu lends.
 */
#include "code/scene/networkmenucs/matching/networkmatchingprocess.h"

#include <ostream>
#include <utility>

#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/matching/matchingcommon.h"
#include "code/scene/networkmenucs/matching/matchingdialog.h"
#include "code/scene/networkmenucs/matching/waitingbattle.h"
#include "code/scene/networkmenucs/networkmenubgm.h"
#include "code/scene/networkmenucs/networkmenuloadingscene.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene/networkmenucs/resources/chara/netmycharapanel.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/netwidgets/nethelpbar.h"
#include "code/scene_sub/netwidgets/netillustswitcher.h"
#include "code/scene_sub/netwidgets/netnowloading.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "code/sceneproc/loading/nowloading.h"
#include "network/match/matchnotice.h"
#include "network/match/matchsession.h"
#include "network/match/onlineflags.h"
#include "network/match/onlinematching.h"
#include "network/profile/networkprofile.h"
#include "network/room/networkroom.h"
#include "network/room/sessionclientcontext.h"
#include "network/room/sessionsearchclient.h"
#include "network/room/sessionsequence.h"
#include "network/transport/netframe.h"
#include "network/transport/requestworker.h"
#include "network/transport/rttprobe.h"

namespace {

constexpr int32_t kLoadingPriority = 900;
constexpr int32_t kHelpBarLayer = 110;
// The matching dialog draws its help bar two layers below its own.
constexpr int32_t kMatchingDialogLayer = kHelpBarLayer + 2;
// This and kSearchRunning are values of MatchSession::waitAnswer. StepSearch moves it from 1 to 2
// when a search goes out, then overwrites it with an answer of 1000 or above.
constexpr int32_t kSearchStart = 1;
constexpr int32_t kWaitingBattleFadeFrames = 21;
constexpr int32_t kSearchRunning = 2;

// Advances the shared sequence as well as asking about it, so a frame should call it once. Callers
// look at HasSequenceError after this has returned false.
bool IsSequenceRunning() { return SessionClient().sequence.Update(); }

bool HasSequenceError() { return SessionClient().sequence.state == CSessionSequence::kFailed; }

// The first place that holds a part; none when no place holds one.
template <typename Part, size_t Count>
Part** FirstHeld(const std::array<Part**, Count>& places)
{
    for (Part** place : places) {
        // Both levels can be null: the place itself, when the menu lent no slot for the mode, and
        // the part inside it.
        if (place != nullptr && *place != nullptr) return place;
    }
    return nullptr;
}

// The part in the first place that holds one, taken out of it.
template <typename Part, size_t Count>
Part* TakeFirstHeld(const std::array<Part**, Count>& places)
{
    Part** place = FirstHeld(places);
    return place != nullptr ? std::exchange(*place, nullptr) : nullptr;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, MatchingState state)
{
    return out << static_cast<int32_t>(state);
}

WaitingBattleWords& GetWaitingBattleWords()
{
    // A function-local static, so callers share one object that is built on the first call.
    static WaitingBattleWords words;
    return words;
}

// Turns the match layer's failure into a join state. The waiting flag matters for two kinds: with
// no opponent, a normal search gets kJoinNoOpponent and may go round again, while a waiting battle
// gets kJoinFailed with a reason its notice can tell. A kind not listed gives a value-initialised
// JoinFailure, and UpdateJoinStep acts only on one whose decided is set.
JoinFailure JoinFailureForKind(int32_t failureKind, bool waiting)
{
    using P = CNetworkMatchingProcess;
    switch (failureKind) {
    case kMatchFailNoOpponent:
        return waiting ? JoinFailure{P::kJoinFailed, kJoinReasonNoMatchWhileWaiting, true} : JoinFailure{P::kJoinNoOpponent, 0, true};
    case kMatchFailMenuAnswer: return {P::kJoinSessionFound, 0, true};
    case kMatchFailTimeout: return {P::kJoinFailed, kJoinReasonTimedOut, true};
    case kMatchFailDeclined: return {P::kJoinFailed, kJoinReasonDeclined, true};
    case kMatchFailSessionEndedInSetup: return {P::kJoinFailed, kJoinReasonSessionEndedInSetup, true};
    case kMatchFailSessionEnded: return {P::kJoinFailed, kJoinReasonSessionEnded, true};
    case kMatchFailCancelled: return waiting ? JoinFailure{P::kJoinFailed, kJoinReasonOtherError, true} : JoinFailure{P::kJoinCancelled, 0, true};
    default: return {};
    }
}

// The search screen's answer to the session search's result.
int32_t SearchAnswerFor(int32_t error, int32_t foundKind, bool roomListTakes, int32_t& roomStatus)
{
    // roomStatus is written only when the search succeeded and the room list takes the result. For
    // example, error 0 with foundKind 1 returns 1000 and leaves it alone outside the room list,
    // but returns 1003 and sets it to 2 inside.
    if (error == kSessionClientNotAnswered) return 1004;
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

// Picks the message for an end reason; joinReason counts only for kEndJoinRefused. A refused join
// with kJoinReasonTimedOut gives 24 in a rank match and 187 otherwise, while kJoinReasonDeclined
// gives 19 for both kinds.
int32_t EndDialogNumber(int32_t endReason, int32_t joinReason, MatchingKind kind)
{
    using P = CNetworkMatchingProcess;
    switch (endReason) {
    case P::kEndSettingMenu: case P::kEndSessionSequence: case P::kEndJoinFailed: return kind == MatchingKind::kRank ? 18 : 186;
    case P::kEndJoinRefused:
        switch (joinReason) {
        case kJoinReasonTimedOut: return kind == MatchingKind::kRank ? 24 : 187;
        case kJoinReasonDeclined: return 19;
        case kJoinReasonSessionEndedInSetup: return 20;
        case kJoinReasonSessionEnded: return 21;
        case kJoinReasonNoMatchWhileWaiting: return 22;
        default: return kind == MatchingKind::kRank ? 18 : 186;
        }
    case P::kEndConnectionError: return 191;
    case P::kEndRoomSession: return 103;
    case P::kEndRoomJoin: return 104;
    case P::kEndServiceError: return 68;
    default: return 25;
    }
}

// Puts the process back to idle, along with the session sequence it shares through SessionClient.
// The help bar and panel pointers are dropped, not deleted, and the lent menu parts and the chosen
// conditions stay as they were.
void CNetworkMatchingProcess::Reset()
{
    state = MatchingState::kIdle;
    frameCounter = 0;
    kind = MatchingKind::kNone;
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

void CNetworkMatchingProcess::Open(MatchingKind matchKind, const MatchingMenuParts& parts)
{
    kind = matchKind;
    LendMenuParts(parts);
    // The bar and panel are moved, not copied: emptying the menu's slots keeps each part in one
    // place, which the lookup in HelpBarPlaces and PanelPlaces relies on.
    helpBar = std::exchange(menuParts_.helpBar, nullptr);
    panel = std::exchange(menuParts_.panel, nullptr);
    // With online menu music to load, the menu's loader runs first (the menu starts it with the
    // matching); otherwise the setting menu follows the now-loading animation.
    if (GetNetworkMenuMusicWords().slot != 0) {
        state = MatchingState::kLoadingMusic;
        return;
    }
    SetNowLoadingPriority(kLoadingPriority);
    state = MatchingState::kOpeningSettingMenu;
}

// The places a help bar or panel rests in while the matching runs, in the order they are looked
// at: the process's own, the matching mode's, the error sequence's, the room list's, and last the
// slot the menu lent it in. A part sits in one place at a time, so taking it from the menu's slot
// empties that too.
std::array<CNetworkMenuHelpBar**, 5> CNetworkMatchingProcess::HelpBarPlaces()
{
    // modeHelpBar is already the address of a slot, so it goes in without an ampersand, and it may
    // be null; FirstHeld skips it then.
    return {&helpBar, menuParts_.modeHelpBar, &errorSequence.helpBar, &roomProcess.resultList.helpBar,
            &menuParts_.helpBar};
}

std::array<CNetworkMyCharacterPanel**, 5> CNetworkMatchingProcess::PanelPlaces()
{
    return {&panel, menuParts_.modePanel, &errorSequence.panel, &roomProcess.resultList.panel, &menuParts_.panel};
}

// After this call none of the places holds the bar, so the caller has to store it or pass it on,
// or later lookups won't find it.
CNetworkMenuHelpBar* CNetworkMatchingProcess::TakeHelpBar() { return TakeFirstHeld(HelpBarPlaces()); }

// Looks the bar up without moving it, for callers that only need something like its layer. Returns
// null when no place holds one.
CNetworkMenuHelpBar* CNetworkMatchingProcess::PeekHelpBar()
{
    CNetworkMenuHelpBar** place = FirstHeld(HelpBarPlaces());
    return place != nullptr ? *place : nullptr;
}

CNetworkMyCharacterPanel* CNetworkMatchingProcess::TakePanel() { return TakeFirstHeld(PanelPlaces()); }

// Leaves the state alone. UpdateConfigMenu sees the flag and forces the condition step to end,
// while a running room list is told to abort right away.
void CNetworkMatchingProcess::RequestExit()
{
    exitRequest = 1;
    if (mode == kModeRoomList) roomProcess.RequestAbort(1);
}

// Works only on a matching that finished with kResultWaitingBattle; in other cases it returns
// false and changes nothing. The old end reason is cleared first, so that the new round isn't
// published with the last round's error dialog.
bool CNetworkMatchingProcess::ResumeAfterWaitingBattle()
{
    if (state != MatchingState::kFinished || result != kResultWaitingBattle) return false;
    endReason = kEndNone;
    result = kResultLeft;
    StartSessionSequence();
    return true;
}

// Starts the hand-over but doesn't finish it: StepState waits in this state until the online
// session is no longer busy, then sets kResultWaitingBattle. The words are published here as well,
// so their readers see the new state without waiting for the next Update.
void CNetworkMatchingProcess::HandOverToWaitingBattle()
{
    result = kResultLeft;
    resultSub = 0;
    endReason = kEndNone;
    state = MatchingState::kWaitingBattleHandOver;
    PublishMatchingWords();
}

// Says whether the hand-over must be put off: while an aborted room process is still busy, or
// while the setting menu is up and hasn't closed.
bool CNetworkMatchingProcess::MustWaitBeforeHandOver() const
{
    if (roomProcess.abortRequest && roomProcess.IsBusy()) return true;
    return state == MatchingState::kSettingMenu && !conditionStep.IsMenuClosed();
}

void CNetworkMatchingProcess::StepParts()
{
    // Either part may be null here, since it can be resting with the room list, the mode or the
    // error sequence.
    if (helpBar != nullptr) helpBar->Update();
    if (panel != nullptr) panel->Update();
}

void CNetworkMatchingProcess::ResetMatchingDialog()
{
    menuParts_.dialog->Reset();
}

CNetworkRankMatchNotice& CNetworkMatchingProcess::SearchNotice() const
{
    return menuParts_.loadingScene->rankMatch.notice;
}

bool CNetworkMatchingProcess::ShowsSearchNotice() const
{
    return menuParts_.loadingScene->IsInLayer(CNetworkMenuLoadingScene::kQuerySearchingNotice);
}

void CNetworkMatchingProcess::StartSearchNotice()
{
    // Asks only when the notice isn't in the layer yet, because search rounds call this again
    // while it may still be showing.
    if (!ShowsSearchNotice()) menuParts_.loadingScene->Request(CNetworkMenuLoadingScene::kRequestSearchingNotice);
}

void CNetworkMatchingProcess::StepLoadingSceneOfSearch()
{
    if (mode == kModeAuto) menuParts_.loadingScene->Update();
}

// Brings the bar back to the process and shows it. One of the places must hold a bar, as it is
// used without a null check.
void CNetworkMatchingProcess::ReopenHelpBar()
{
    if (helpBar == nullptr) helpBar = TakeHelpBar();
    // When Reopen declines, the bar is opened from scratch only if it is inactive or closed; in
    // another phase, such as one already opening, it is left to carry on.
    if (!helpBar->Reopen() && (helpBar->state == NetworkPanelPhase::kInactive || helpBar->state == NetworkPanelPhase::kClosed)) helpBar->OpenWithIcon(0, kHelpBarLayer);
    SetNetworkDialogWindowPriority(helpBar->layer);
}

void CNetworkMatchingProcess::SetMatchKind()
{
    MatchSession& s = GetMatchSession();
    s.onlineMode = 1;
    // Any kind but kRank becomes 2. The online mode word below is the same for both, so matchKind
    // is what tells them apart.
    s.matchKind = kind == MatchingKind::kRank ? 1 : 2;
    OnlineModeWord() = kOnlineModeRankMatch;
}

// Copies ownerFlag into the session, so the flag must hold its new value before this is called, as
// in StartRoomSearch.
void CNetworkMatchingProcess::MakeOwnerRequest()
{
    GetMatchSession().owner = ownerFlag;
    SetMatchKind();
}

// ---- the setting menu ----

void CNetworkMatchingProcess::SetupConfigMenu()
{
    state = MatchingState::kSettingMenu;
    conditionStep.Reset();
    conditionStep.Enter(kind != MatchingKind::kCasual ? 1 : 0);
}

void CNetworkMatchingProcess::UpdateConfigMenu()
{
    // Repeated each frame while the request stands, until the step reports kDone; its result then
    // decides the way out below.
    if (exitRequest != 0) conditionStep.Force();
    if (conditionStep.state != CMatchingConditionStep::kDone) {
        conditionStep.Update();
        return;
    }
    switch (conditionStep.result) {
    case CMatchingConditionStep::kResultFirst:
        // Copied before the item is acted on: later rounds export these saved conditions without
        // going back to the menu, whose step is reset when it is next set up.
        conditions = conditionStep.holder.Menu().Values();
        switch (conditionStep.holder.chosenItem) {
        case kItemSearch: RestartSearch(); return;
        case kItemRoomList: StartRoomSearch(); return;
        case kItemWaitingBattle: StartWaitingBattle(true); return;
        default: EndWithReason(kEndSettingMenu); return;
        }
    case CMatchingConditionStep::kResultSecond:
    case CMatchingConditionStep::kResultInvitation:
    case CMatchingConditionStep::kResultForced:
    case CMatchingConditionStep::kResultCancelled:
        // The player left the setting menu (or was made to): back to the online menu.
        ResetMatchingDialog();
        result = kResultLeft;
        state = MatchingState::kFinished;
        return;
    default: EndWithReason(kEndSettingMenu); return;
    }
}

// Begins an automatic search from the menu and also the next round after one that found nobody. It
// needs no menu, because the conditions are still held from the last choice.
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
    // The player enters the room list as a joiner; CheckRoomStatus raises the flag later if a room
    // of their own starts waiting.
    ownerFlag = 0;
    MakeOwnerRequest();
    ResetRttProbeRing();
    mode = kModeRoomList;
    // The room process gets the bar and panel from here on, so helpBar and panel are null until a
    // Take call fetches them back.
    roomProcess.StartSearch(TakeHelpBar(), TakePanel());
    state = MatchingState::kRoomSearch;
}

// Ends this matching at once with kResultWaitingBattle rather than searching;
// ResumeAfterWaitingBattle later starts the rounds from that finished state.
void CNetworkMatchingProcess::StartWaitingBattle(bool askedByUser)
{
    mode = kModeWaitingBattle;
    ExportMatchConditions(kind, conditions);
    ResetMatchConnection();
    SetMatchKind();
    GetWaitingBattleWords().active = 1;
    // The battle's notice starts: it winds the session down and resumes the search in the
    // background once the battle runs.
    MatchNotice& notice = GetMatchNotice();
    notice.state = MatchNotice::kStarted;
    notice.subState = MatchNotice::kNotOpened;
    notice.keyWait = MatchNoticeKeyWait{};
    state = MatchingState::kFinished;
    result = kResultWaitingBattle;
    ResetRttProbeRing();
    // Tells how the waiting battle began: 1 when it continues from the fade, and for a player's
    // choice 2 if condition item 5 is set or 0 if it isn't.
    resultSub = askedByUser ? (conditions.Item(5) != 0 ? 2 : 0) : 1;
}

// ---- sessions ----

void CNetworkMatchingProcess::StartSessionSequence()
{
    // The searching dialog is left out during a waiting battle, where the player is in play, and
    // in the room list. Elsewhere its window takes the help bar's layer, when some place holds a
    // bar.
    if (!IsWaitingBattleRunning() && mode != kModeRoomList) {
        ShowNetworkDialog(14, kMatchingDialogPriority, 0);
        if (CNetworkMenuHelpBar* bar = PeekHelpBar()) SetNetworkDialogWindowPriority(bar->layer);
    }
    SetMatchKind();
    SessionClient().sequence.StartCreate();
    OnlineMenuSessionOpenFlag() = 1;
    state = MatchingState::kSessionSequence;
    frameCounter = 0;
}

void CNetworkMatchingProcess::StartSessionCreate()
{
    // The room states come here for a session that is prepared, where StartSessionSequence creates
    // one. Both lead to BeginSearch as owner.
    SessionClient().sequence.StartPrepare();
    frameCounter = 0;
    state = MatchingState::kSessionCreate;
}

void CNetworkMatchingProcess::StartSessionJoin()
{
    // Follows a search that found a session. Once the join is through, StepAfterJoin begins the
    // next search as a joiner.
    SessionClient().sequence.StartJoin(2);
    OnlineMenuSessionOpenFlag() = 1;
    frameCounter = 0;
    state = MatchingState::kSessionJoin;
}

// Starts a round of the join step. The owner and wait settings are written after the connection
// reset and before StartMatchWait, which begins the wait with them.
void CNetworkMatchingProcess::BeginSearch(bool asOwner)
{
    ResetMatchingDialog();
    // Once the player's own room waits and this round is its owner's, keepHosting makes the room
    // behave much like an automatic search: StepSearch uses tag 0, and a round without an opponent
    // leads to another instead of an error.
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
    joinState = kJoinSearching;
    joinCounter = 0;
    state = MatchingState::kJoinStep;
}

// Closes the round's session and remembers in searchEnd why it ended. The next step is chosen in
// UpdateAfterSearch, after the session has been left.
void CNetworkMatchingProcess::EndSearch(int32_t endKind)
{
    UpdateNetworkDialog();
    ResetMatchingDialog();
    StopMatchSession();
    EndOnlineSession();
    searchEnd = endKind;
    frameCounter = 0;
    state = MatchingState::kAfterSearch;
}

void CNetworkMatchingProcess::UpdateAfterSearch()
{
    UpdateNetworkDialog();
    if (mode == kModeRoomList) roomProcess.Update();
    if (mode != kModeRoomList && CheckMatchingCancel()) return;
    // Nothing new is started while the leave is still going on, so two rounds never overlap. The
    // branches below run in the first frame after it.
    if (UpdateSessionLeave()) return;
    // The round found nobody. The room list goes back to hosting or preparing a room, a waiting
    // battle fades out, and an automatic search simply starts over.
    if (searchEnd == kSearchEndSequence) {
        if (mode == kModeRoomList) {
            if (roomProcess.state == CNetworkRoomSearchProcess::kRoomActivity) {
                roomProcess.roomEvent = 2;
                if (roomProcess.keepHosting) {
                    EnterRoomHosting();
                } else {
                    MakeOwnerRequest();
                    state = MatchingState::kRoomOwnerRequest;
                }
            } else if (ownerFlag != 0) {
                EnterRoomHosting();
            } else {
                EnterRoomCreate(false);
            }
        } else if (IsWaitingBattleRunning()) {
            // The waiting battle goes on behind a fade to black.
            StartScreenFade(kWaitingBattleFadeFrames);
            state = MatchingState::kFadeToWaitingBattle;
        } else {
            RestartSearch();
        }
        return;
    }
    if (searchEnd == kSearchEndFound) {
        // Outside the room list, or when hosting, the found session is joined at once. Otherwise
        // the room list decides: with neither joinStarted nor errorClosed set, the state stays and
        // the question is asked again next frame. Both flags are cleared on use so that one
        // decision isn't acted on twice, and joinStarted wins if both are set.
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

// Resumes the room process except when it is already hosting and the caller didn't ask for a
// resume; in that case it runs on undisturbed.
void CNetworkMatchingProcess::EnterRoomCreate(bool resumeRoom)
{
    MakeOwnerRequest();
    if (resumeRoom || !roomProcess.keepHosting) roomProcess.Resume(ownerFlag != 0);
    state = MatchingState::kRoomCreate;
}

// Unlike EnterRoomCreate, this leaves the room process as it is, and its state leads to
// StartSessionSequence instead of a prepared session.
void CNetworkMatchingProcess::EnterRoomHosting()
{
    MakeOwnerRequest();
    state = MatchingState::kRoomHosting;
}

// True means the state has already moved to kBackToSettingMenu, so the caller must return without
// touching it again.
bool CNetworkMatchingProcess::CheckMatchingCancel()
{
    CPadState pad;
    ReadOnlineMenuPad(pad);
    if (!pad.IsCancelPressed()) return false;
    if (mode == kModeRoomList) PlayCancelSe();
    ReturnToConfigMenu();
    return true;
}

// Steps the room list and says whether the caller may go on. False means the state has already
// changed here; outside the room list it is true and nothing is stepped.
bool CNetworkMatchingProcess::CheckRoomStatus()
{
    if (mode != kModeRoomList) return true;
    roomProcess.Update();
    // A joiner whose own room has started to wait becomes the owner, and the session is begun
    // afresh in that role. Setting ownerFlag makes this test fail from then on, so the switch
    // isn't repeated each frame.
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

// Shuts the search down but doesn't open the menu yet: kBackToSettingMenu first waits for the
// online session and the room process to end. The parts are fetched first because ReopenHelpBar
// needs the bar.
void CNetworkMatchingProcess::ReturnToConfigMenu()
{
    if (helpBar == nullptr) helpBar = TakeHelpBar();
    if (panel == nullptr) panel = TakePanel();
    ResetMatchingDialog();
    ShowNetworkDialog(17, kMatchingDialogPriority, 0);
    ReopenHelpBar();
    // The notice is only asked to close; kBackToSettingMenu keeps stepping the loading scene in
    // automatic mode so that it can do so.
    if (mode == kModeAuto && ShowsSearchNotice()) SearchNotice().closeFlag = 1;
    result = kResultLeft;
    StopMatchSession();
    ResetNetworkSession();
    EndOnlineSession();
    state = MatchingState::kBackToSettingMenu;
    if (GetLobbyJoinRequest() && !roomProcess.IsFinished()) roomProcess.RequestAbort(0);
}

// Ends the matching with a message. Normally that is an end dialog, handled by UpdateEndDialog; a
// waiting battle finishes straight away instead and leaves the telling to its notice.
void CNetworkMatchingProcess::EndWithReason(int32_t reason)
{
    if (helpBar == nullptr) helpBar = TakeHelpBar();
    helpBar->text.clear();
    helpBar->ticker = 0;
    if (panel == nullptr) panel = TakePanel();
    result = kResultLeft;
    StopMatchSession();
    // A waiting battle keeps its notice and the network layer: only this search's session goes.
    if (IsWaitingBattleRunning()) {
        ResetRttProbeRing();
        ResetNetworkRoom();
    } else {
        ResetNetworkSession();
    }
    ResetMatchingDialog();
    EndOnlineSession();
    // Only the reasons from kJoinReasonTimedOut to kJoinReasonNoMatchWhileWaiting have a refusal
    // message of their own, so a refusal for another reason counts as a plain failed join.
    if (reason == kEndJoinRefused && (joinReason < kJoinReasonTimedOut || joinReason > kJoinReasonNoMatchWhileWaiting)) reason = kEndJoinFailed;
    endReason = reason;
    frameCounter = 0;
    if (IsWaitingBattleRunning()) {
        state = MatchingState::kFinished;
        // With endReason still set, PublishMatchingWords turns this result into 3, the round that
        // ended with a reason to tell.
        result = kResultWaitingBattle;
        return;
    }
    state = MatchingState::kEndDialog;
    const int32_t dialog = GetEndDialogNumber();
    ShowNetworkDialog(dialog, kMatchingDialogPriority, 0);
    if (dialog == 20) PlayCancelSe();
}

void CNetworkMatchingProcess::UpdateEndDialog()
{
    StepParts();
    // A pending lobby join doesn't wait for the player to dismiss the message.
    if (IsLobbyJoinRequestPending()) {
        CloseNetworkDialog();
    } else {
        if (mode == kModeRoomList) roomProcess.Update();
        if (UpdateNetworkDialog()) return;
        CloseNetworkDialog();
    }
    // Kept in a local because endReason is cleared before ShowEndSequence needs the answer.
    // Refused joins, and session or join failures in the room list, go on to the error sequence,
    // from which the search can continue; other reasons finish with kResultError.
    const bool joinFailed = endReason == kEndJoinRefused;
    if (joinFailed || (mode == kModeRoomList && (endReason == kEndRoomSession || endReason == kEndRoomJoin))) {
        endReason = kEndNone;
        result = kResultLeft;
        ResetNetworkSession();
        ShowEndSequence(NetworkProblem::kNone, joinFailed, helpBar, panel);
        return;
    }
    GetNowLoading().Update();
    // While the session is busy the state stays kEndDialog, and this method runs again from the
    // top next frame.
    if (IsOnlineSessionBusy()) return;
    ResetMatchingDialog();
    result = kResultError;
    state = MatchingState::kFinished;
}

// Sets the screen up again behind an error message and starts the error sequence. A null bar or
// panel argument keeps the one the process already has.
void CNetworkMatchingProcess::ShowEndSequence(NetworkProblem problem, bool roomNotice, CNetworkMenuHelpBar* bar,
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
        // Plays the panel's opening through within this frame, so it stands open behind the
        // message. The limit keeps a panel that never leaves kOpening from hanging the loop.
        for (int32_t i = 0; i < 65535 && panel->state == MyCharacterPanelState::kOpening; ++i) panel->Update();
    }
    // A waiting battle with no network problem and no match set shows no message: the room list is
    // aborted, and other modes go back to the menu.
    if (IsWaitingBattleRunning() && problem == NetworkProblem::kNone && !IsNetworkMatchSet()) {
        CloseNetworkDialog();
        if (mode == kModeRoomList) {
            roomProcess.RequestAbort(1);
            state = MatchingState::kRoomAbort;
        } else {
            ReturnToConfigMenu();
        }
        return;
    }
    // The illustrations behind the error message start their second expression again.
    RestartIllustAnims();
    // roomNotice counts only in the room list; other modes pass true. The bar and panel move into
    // the error sequence, and ApplyErrorSequenceResult takes them back.
    errorSequence.Start(0, problem, mode == kModeRoomList ? roomNotice : true, TakeHelpBar(), TakePanel());
    state = MatchingState::kErrorSequence;
}

void CNetworkMatchingProcess::ApplyErrorSequenceResult(int32_t action)
{
    CloseNetworkDialog();
    // Both are fetched before the action is looked at, since the branches below use the bar's
    // layer or return to the menu.
    helpBar = TakeHelpBar();
    panel = TakePanel();
    switch (action) {
    // This answer carries the matching on: the searching dialog comes back, 14 for an automatic
    // search or a room's owner and 15 for a joiner, and kSearchAgain starts another round.
    case CNetworkErrorSequence::kCancelled:
        if (mode == kModeAuto) ShowNetworkDialog(14, kMatchingDialogPriority, 0);
        else if (mode == kModeRoomList) ShowNetworkDialog(ownerFlag != 0 ? 14 : 15, kMatchingDialogPriority, 0);
        if (mode != kModeWaitingBattle) SetNetworkDialogWindowPriority(helpBar->layer);
        state = MatchingState::kSearchAgain;
        return;
    // This answer gives the search up. The room list has to abort first, so it goes through
    // kRoomAbort before the menu.
    case CNetworkErrorSequence::kAccepted:
        if (mode == kModeRoomList) {
            roomProcess.RequestAbort(1);
            state = MatchingState::kRoomAbort;
            frameCounter = 0;
            return;
        }
        ReturnToConfigMenu();
        return;
    case CNetworkErrorSequence::kErrorOnly:
        result = kResultLeft;
        ResetNetworkSession();
        EndOnlineSession();
        SetNowLoadingPriority(200);
        state = MatchingState::kLeaving;
        frameCounter = 0;
        return;
    default: ReturnToConfigMenu(); return;
    }
}

// ---- the join step ----

void CNetworkMatchingProcess::UpdateOpponentFound()
{
    MatchSession& s = GetMatchSession();
    CNetworkMatchingDialog& dialog = *menuParts_.dialog;
    // The question is open only while the match layer stands at the confirmation step and this
    // side hasn't decided. An open dialog is still served below when that no longer holds, for
    // example while waiting for the peer.
    const bool asked = s.state == kMatchSetup && s.subState == kStepConfirmation && s.confirmationStep == kConfirmWaiting && s.localStatus == kSideDeciding;
    if (!asked && !dialog.IsOpen()) return;
    // The ready marks are indexed by side. With localSide 1, this player's acceptance goes to
    // ready[1] and the peer's to ready[0].
    dialog.localSide = s.stream.localSide == 1 ? 1 : 0;
    dialog.ready[dialog.localSide] = s.decision == kDecisionAccept ? 1 : 0;
    dialog.ready[1 - dialog.localSide] = s.peerStatus == kSideAccepted ? 1 : 0;
    if (!dialog.IsOpen()) {
        // A dialog is opened only for an undecided question, so one that closed after its answer
        // isn't opened a second time.
        if (s.decision != kDecisionPending) return;
        // In a waiting battle the notice tells the player first and waits for the confirm button.
        if (IsWaitingBattleRunning() && !OpenMatchNotice()) return;
        if (!IsWaitingBattleRunning()) {
            PlayMatchingSe(153);
            PlayMatchingSe(275);
        }
        const int32_t peerSide = dialog.localSide == 0 ? 1 : 0;
        const int32_t peerClass = RatingClassInput(int32_t(GetSideProfile(peerSide).GetBestRating()));
        dialog.StartForRankMatch(peerClass, MatchingSidesFromProfiles());
        // Set again after StartForRankMatch, so that the side holds whatever the start did to the
        // dialog.
        dialog.localSide = s.stream.localSide == 1 ? 1 : 0;
        dialog.status[0] = peerClass;
        SetNowLoadingPriority(kLoadingPriority);
        opponentAccount = s.stream.opponent.accountId;
        ResetRttProbeRing();
        return;
    }
    // A match taken back while waiting for the peer sends the dialog back to its choice.
    if (s.decision == kDecisionAccept && dialog.state == CNetworkMatchingDialog::kWaiting) {
        CPadState pad;
        ReadOnlineMenuPad(pad);
        if (pad.IsCancelPressed()) WithdrawMatchAcceptance();
    }
    if (s.decision == kDecisionWithdrawn) {
        dialog.ReturnToChoice();
        // Back to pending, so the answer block at the end of this method can take a new choice.
        s.decision = kDecisionPending;
    }
    dialog.Update();
    // The answer goes to the match layer once; an accepted match then waits for the peer.
    if (s.decision != kDecisionPending) return;
    if (dialog.result == CNetworkMatchingDialog::kResultFirst) {
        // The first result accepts. A dialog that finishes with another result declines, and one
        // still open leaves the decision pending for the next frame.
        s.decision = kDecisionAccept;
        if (mode == kModeRoomList) roomProcess.roomEvent = 1;
    } else if (dialog.state == CNetworkMatchingDialog::kFinished) {
        s.decision = kDecisionDecline;
    }
}

// Serves the match layer's search requests through waitAnswer. A start request sends a search, and
// its end writes the answer back in the same field; with another value there, nothing is done.
void CNetworkMatchingProcess::StepSearch()
{
    MatchSession& s = GetMatchSession();
    CSessionSearchClient& search = SessionClient().search;
    if (s.waitAnswer == kSearchStart) {
        search.tag = (mode == kModeAuto || (mode == kModeRoomList && roomProcess.keepHosting)) ? 0 : 1;
        // A client still busy with an earlier search is told to search again rather than being
        // started a second time.
        if (search.IsBusy()) search.state = CSessionSearchClient::kSearchAgain;
        else StartGameSessionSearch();
        s.waitAnswer = kSearchRunning;
    } else if (s.waitAnswer == kSearchRunning) {
        if (UpdateGameSessionSearch()) return;
        // Worked on as a copy, because SearchAnswerFor changes it only for a result the room list
        // takes; otherwise the old status is written back unchanged.
        int32_t roomStatus = roomProcess.searchStatus;
        const bool roomListTakes = mode == kModeRoomList && !roomProcess.keepHosting;
        s.waitAnswer = SearchAnswerFor(search.result, search.found, roomListTakes, roomStatus);
        roomProcess.searchStatus = roomStatus;
    }
}

// Carries out the ending that joinState names. Some endings take several frames, so UpdateJoinStep
// calls this again each frame until the state changes.
void CNetworkMatchingProcess::FinishJoinState()
{
    switch (joinState) {
    case kJoinCancelled: ReturnToConfigMenu(); return;
    case kJoinMatched:
        if (mode == kModeRoomList) {
            // joinCounter is 0 only on the first pass, so the close is requested once; later
            // frames just step the room process until it has left or closed. The searching notice
            // below uses the counter the same way, and the two can't clash because they belong to
            // different modes.
            if (joinCounter == 0) roomProcess.RequestClose();
            ++joinCounter;
            roomProcess.Update();
            if (roomProcess.state != CNetworkRoomSearchProcess::kLeft && roomProcess.state != CNetworkRoomSearchProcess::kClosed) return;
        }
        // The searching notice fades the screen out before the match starts.
        if (mode == kModeAuto && ShowsSearchNotice()) {
            if (joinCounter == 0) SearchNotice().secondCloseFlag = 1;
            ++joinCounter;
            if (!SearchNotice().HasEnded()) return;
        }
        if (mode != kModeWaitingBattle) ResetMatchingDialog();
        result = kResultJoined;
        state = MatchingState::kFinished;
        return;
    case kJoinNoOpponent:
        // An automatic search or a hosted room leaves the session and tries another round. A
        // joiner in the room list has no such next round and gets the room join error.
        if (mode == kModeAuto || (mode == kModeRoomList && roomProcess.keepHosting)) EndSearch(kSearchEndSequence);
        else if (mode == kModeRoomList) EndWithReason(kEndRoomJoin);
        else EndWithReason(kEndJoinRefused);
        return;
    case kJoinSessionFound: EndSearch(kSearchEndFound); return;
    case kJoinFailed: EndWithReason(joinReason == kJoinReasonConnectionError ? kEndConnectionError : kEndJoinRefused); return;
    default: return;
    }
}

void CNetworkMatchingProcess::UpdateJoinStep()
{
    // Comes first so that the dialog is served in each frame of the join step, even one in which
    // the room status or an ending cuts the rest short.
    UpdateOpponentFound();
    if (!CheckRoomStatus()) return;
    StepLoadingSceneOfSearch();
    // Relies on the order of the join states: those from kJoinCancelled on are endings and no
    // longer look at the match session.
    if (joinState >= kJoinCancelled) {
        FinishJoinState();
        return;
    }
    if (joinState == kJoinSearching) {
        // Counts 0 to 59 and wraps while searching, so its value at the moment of a match is
        // arbitrary.
        joinCounter = (joinCounter + 1) % 60;
        const MatchSession& s = GetMatchSession();
        if (s.state == kMatchRunning) {
            joinState = kJoinMatched;
            joinReason = 0;
            // FinishJoinState takes 0 to mean its first pass; a left-over count such as 37 would
            // skip the request that closes the room list or the notice.
            joinCounter = 0;
            FinishJoinState();
            return;
        }
        if (s.state == kMatchFailed) {
            const JoinFailure failure = JoinFailureForKind(s.failureKind, IsWaitingBattleRunning());
            // An undecided failure isn't an ending: joinState stays at searching and StepSearch
            // below still runs.
            if (failure.decided) {
                joinState = failure.joinState;
                if (failure.joinState == kJoinFailed) {
                    joinReason = failure.joinReason;
                    joinError = 0;
                    // A refusal is shown from the next frame.
                    if (failure.joinReason >= kJoinReasonTimedOut && failure.joinReason <= kJoinReasonSessionEnded) return;
                }
                joinCounter = 0;
                FinishJoinState();
                return;
            }
        } else if (s.state == kMatchError && s.errorCode != 0) {
            joinError = s.errorCode;
            // Only the connection error keeps its own reason, which FinishJoinState turns into
            // kEndConnectionError; other codes remain readable in joinError alone.
            joinReason = s.errorCode == kJoinReasonConnectionError ? kJoinReasonConnectionError : kJoinReasonOtherError;
            joinState = kJoinFailed;
            return;
        }
    }
    StepSearch();
}

// ---- the frame ----

void CNetworkMatchingProcess::StepSessionSequence(bool created)
{
    UpdateNetworkDialog();
    StepLoadingSceneOfSearch();
    // Asked before the sequence is stepped: when the room status has changed the state, the old
    // sequence must not go on to begin a search.
    if (mode == kModeRoomList && !CheckRoomStatus()) return;
    if (mode == kModeAuto && CheckMatchingCancel()) return;
    if (IsSequenceRunning()) return;
    // The sequence may be done, but the search waits until the room list's refresh is through.
    if (mode == kModeRoomList && roomProcess.resultList.IsRefreshPending()) return;
    if (HasSequenceError()) {
        EndWithReason(kEndSessionSequence);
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
    else if (mode == kModeRoomList && ownerFlag == 0) EndWithReason(kEndRoomSession);
    else EndSearch(kSearchEndSequence);
}

bool CNetworkMatchingProcess::Update()
{
    const bool running = StepState();
    // Published after the step, so the words describe the state this frame ended in, including on
    // the frame that finishes.
    PublishMatchingWords();
    return running;
}

void CNetworkMatchingProcess::PublishMatchingWords() const
{
    // What the match notice of a waiting battle reads of this matching.
    NetworkMatchingState& words = GetNetworkMatching();
    words.screen = static_cast<int32_t>(state);
    const bool finished = state == MatchingState::kFinished;
    words.steps = finished ? 0 : 1;
    // The notice's result: 1 found, 2 stopped (the hand-over's end, from which the search resumes),
    // 3 a search round of the waiting battle that ended with a reason the notice tells.
    if (result == kResultWaitingBattle) words.result = endReason != kEndNone ? 3 : 2;
    else if (result == kResultError) words.result = 2;
    else words.result = result;
    // 0 stands for no error to show, so an end reason that has been cleared also withdraws its
    // dialog.
    words.errorDialog = endReason != 0 ? GetEndDialogNumber() : 0;
    words.dialogState = int32_t(menuParts_.dialog->state);
    // The report is written only when a background round has finished: 1 for a match, -1 for an
    // error or a reason to tell. A finish with kResultWaitingBattle and no end reason publishes
    // result 2 and leaves the report alone.
    if (IsWaitingBattleRunning() && finished) {
        if (result == kResultJoined) words.backgroundReport = 1;
        else if (words.result == 3 || result == kResultError) words.backgroundReport = -1;
    }
}

// True means there is more to do. False comes from kFinished and from the frame in which the
// hand-over completes.
bool CNetworkMatchingProcess::StepState()
{
    switch (state) {
    case MatchingState::kIdle: return true;
    case MatchingState::kLoadingMusic: {
        StepParts();
        CNetworkMenuBgmLoader& loader = *menuParts_.musicLoader;
        if (loader.Update()) return true;
        loader.Reset();
        SetNowLoadingPriority(kLoadingPriority);
        state = MatchingState::kOpeningSettingMenu;
        return true;
    }
    case MatchingState::kOpeningSettingMenu:
        StepParts();
        GetNowLoading().Update();
        SetupConfigMenu();
        return true;
    case MatchingState::kSettingMenu: UpdateConfigMenu(); return true;
    // These four states last one frame: they export the conditions and go on to prepare a session.
    // The room process keeps running beside it and is stepped in the later states.
    case MatchingState::kRoomSearch:
    case MatchingState::kRoomOwnerRequest:
    case MatchingState::kRoomCreate:
    case MatchingState::kRoomCreateAgain:
        mode = kModeRoomList;
        ExportMatchConditions(kind, conditions);
        StartSessionCreate();
        return true;
    case MatchingState::kRoomHosting:
        mode = kModeRoomList;
        ExportMatchConditions(kind, conditions);
        StartSessionSequence();
        return true;
    case MatchingState::kSessionCreate:
        ++frameCounter;
        UpdateNetworkDialog();
        if (IsSequenceRunning()) return true;
        if (HasSequenceError()) EndWithReason(kEndSessionSequence);
        else BeginSearch(true);
        return true;
    case MatchingState::kSessionSequence: StepSessionSequence(true); return true;
    case MatchingState::kSessionJoin: StepAfterJoin(); return true;
    case MatchingState::kAfterSearch: UpdateAfterSearch(); return true;
    case MatchingState::kJoinStep: UpdateJoinStep(); return true;
    case MatchingState::kRoomAbort:
        StepParts();
        UpdateNetworkDialog();
        roomProcess.Update();
        // Two things must end before the menu returns: the online session and the room process.
        if (IsOnlineSessionBusy()) return true;
        if (roomProcess.IsFinished()) ReturnToConfigMenu();
        return true;
    case MatchingState::kBackToSettingMenu:
        StepParts();
        UpdateNetworkDialog();
        StepLoadingSceneOfSearch();
        // Depends on mode still being kModeRoomList, which is why mode goes back to kModeAuto only
        // after the room process and the session have ended.
        if (mode == kModeRoomList && !roomProcess.IsFinished()) {
            roomProcess.Update();
            if (!roomProcess.IsFinished()) return true;
        }
        if (IsOnlineSessionBusy()) return true;
        CloseNetworkDialog();
        mode = kModeAuto;
        SetupConfigMenu();
        return true;
    case MatchingState::kLeaving:
        GetNowLoading().Update();
        if (IsOnlineSessionBusy()) return true;
        ResetMatchingDialog();
        result = kResultError;
        state = MatchingState::kFinished;
        return true;
    case MatchingState::kSearchAgain:
        UpdateNetworkDialog();
        if (mode != kModeRoomList && CheckMatchingCancel()) return true;
        // Requests the network layer still has queued go out before the search ends.
        if (GetRequestQueueCount() != 0) return true;
        EndSearch(kSearchEndSequence);
        return true;
    case MatchingState::kWaitingBattleHandOver:
        if (IsOnlineSessionBusy()) return true;
        ResetMatchingDialog();
        result = kResultWaitingBattle;
        state = MatchingState::kFinished;
        return false;
    case MatchingState::kErrorSequence:
        // A lobby join takes precedence over the error message, so the sequence is left without
        // waiting for an answer.
        if (IsLobbyJoinRequestPending()) {
            CloseNetworkDialog();
            ReturnToConfigMenu();
            return true;
        }
        StepLoadingSceneOfSearch();
        if (!errorSequence.Update()) ApplyErrorSequenceResult(errorSequence.result);
        return true;
    case MatchingState::kEndDialog: UpdateEndDialog(); return true;
    case MatchingState::kFadeToWaitingBattle:
        StepScreenFade();
        // False marks the waiting battle as continued rather than chosen, which gives resultSub 1.
        if (!IsScreenFading()) StartWaitingBattle(false);
        return true;
    case MatchingState::kFinished: return false;
    default: return true;
    }
}

void CNetworkMatchingProcess::Draw()
{
    switch (state) {
    case MatchingState::kLoadingMusic:
        if (helpBar != nullptr) helpBar->Draw();
        return;
    case MatchingState::kSettingMenu: conditionStep.Draw(); return;
    case MatchingState::kOpeningSettingMenu: case MatchingState::kLeaving:
        if (state == MatchingState::kOpeningSettingMenu && helpBar != nullptr) helpBar->Draw();
        GetNowLoading().Draw();
        return;
    case MatchingState::kRoomAbort: case MatchingState::kBackToSettingMenu:
        if (state == MatchingState::kRoomAbort && mode == kModeRoomList) roomProcess.Draw();
        if (helpBar != nullptr) helpBar->Draw();
        DrawNetworkDialog();
        return;
    case MatchingState::kErrorSequence:
        // In this state the bar rests with the error sequence, so it is drawn from there and not
        // from helpBar.
        if (errorSequence.helpBar != nullptr) errorSequence.helpBar->Draw();
        if (errorSequence.IsShowingDialog()) DrawNetworkDialog();
        if (mode == kModeRoomList) roomProcess.Draw();
        return;
    case MatchingState::kWaitingBattleHandOver: return;
    case MatchingState::kFadeToWaitingBattle: DrawScreenFade(); return;
    case MatchingState::kFinished:
        if (mode == kModeRoomList) roomProcess.Draw();
        return;
    default:
        if (mode == kModeRoomList) roomProcess.Draw();
        if (state == MatchingState::kJoinStep && menuParts_.dialog->IsOpen()) menuParts_.dialog->Draw(kMatchingDialogLayer);
        if (state == MatchingState::kEndDialog && helpBar != nullptr) helpBar->Draw();
        // In the join step the network dialog shows only while searching or once matched. For
        // example, a refusal puts joinState at kJoinFailed a frame before its end dialog opens,
        // and the searching text isn't drawn in that frame.
        if (state != MatchingState::kJoinStep || joinState == kJoinSearching || joinState == kJoinMatched) DrawNetworkDialog();
        return;
    }
}
