/*
 * Drives one connection watch as a state machine that Update advances by one step per call. Start
 * sets up the connect flow and its sign-in, and StepConnecting polls that flow until it ends. From
 * there the watch either settles into watching or turns to a dialog or the closing notice. All
 * endings pass through the disconnect notice, after which only Reset, Start or Restart changes the
 * state. The free functions at the end work on a single shared watch, and the replay hook steps
 * and draws it.
 */
#include "code/scene/networkmenucs/networkconnectdialog.h"

#include <ostream>

#include "code/btlfunc/replay/btlreplaylink.h"
#include "code/replay/replaycontrol.h"
#include "code/scene/replayviewer/replayrecords.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/onlineconnectflow.h"
#include "code/sceneproc/battle/battleonline.h"
#include "network/transport/netframe.h"

namespace {

// The connect flow's first step is its sign-in: the storefront status bit is only a problem after.
bool ConnectFlowPastFirstStep() { return !IsOnlineConnectSigningIn(); }

}  // namespace

std::ostream& operator<<(std::ostream& out, ConnectWatchState state) { return out << int32_t(state); }

void CNetworkConnectDialog::Reset()
{
    // Idle also counts as finished, so the finished byte alone cannot tell a watch that ended from
    // one that never started; the state can.
    state = ConnectWatchState::kIdle;
    layer = 0;
    running = leaveRequest = 0;
    finished = 1;
    connected = disconnected = 0;
}

void CNetworkConnectDialog::Start(int32_t mode)
{
    layer = kWatchLayer;
    running = 1;
    leaveRequest = finished = connected = disconnected = 0;
    StartOnlineConnectFlow(kWatchLayer, 1);
    GetOnlineConnectFlow().mode = mode;
    BeginSignIn();
}

void CNetworkConnectDialog::Restart() { BeginSignIn(); }

void CNetworkConnectDialog::BeginSignIn()
{
    // The sign-in opens its own error dialogs; the flow reports them as its outcome.
    StartOnlineSignIn();
    state = ConnectWatchState::kConnecting;
}

bool CNetworkConnectDialog::CheckConnectionProblems()
{
    // The first match wins, so at most one dialog opens per call: with a storefront error and a
    // lost link together, 68 shows and 67 does not.
    if (HasStorefrontConnectionError()) {
        ShowDialog(kDlgStorefrontError);
    } else if (IsSecondStatusLost()) {
        ShowDialog(kDlgLinkLost);
    } else if (ConnectFlowPastFirstStep() && IsStorefrontConnectionLost()) {
        ShowDialog(kDlgStorefrontLost);
    } else {
        return false;
    }
    return true;
}

void CNetworkConnectDialog::Update()
{
    switch (state) {
    case ConnectWatchState::kConnecting: StepConnecting(); break;
    // Lasts a single Update, in which the status checks do not run; they begin with the next one.
    case ConnectWatchState::kConnected:
        if (leaveRequest) BeginNotice();
        else state = ConnectWatchState::kWatching;
        break;
    case ConnectWatchState::kWatching:
        // Problems come before a leave request. If both arrive in one frame, the dialog opens and
        // marks the disconnection, the next Update starts the notice, and the result is 2 instead
        // of 1.
        if (CheckConnectionProblems()) break;
        if (leaveRequest) BeginNotice();
        break;
    case ConnectWatchState::kProblemDialog: StepDialog(); break;
    case ConnectWatchState::kDisconnectNotice: StepNotice(); break;
    case ConnectWatchState::kIdle:
    case ConnectWatchState::kFinished: break;
    }
}

void CNetworkConnectDialog::StepConnecting()
{
    // A problem cuts the flow short, which is then not stepped this frame. A leave request is not
    // read while connecting; it waits until the state is kConnected.
    if (CheckConnectionProblems()) return;
    if (UpdateOnlineConnectFlow()) return;
    // The outcome is read only once the flow has stopped running. The cast may give a number
    // without an enumerator, which the enum's fixed underlying type allows: 7 reaches the default
    // case and returns 88.
    const int32_t next = StepForOutcome(ConnectFlowOutcome(GetOnlineConnectFlowOutcome()));
    if (next == kConnected) {
        connected = 1;
        state = ConnectWatchState::kConnected;
    } else if (next == kNoticeDisconnected) {
        BeginNoticeDisconnected();
    } else {
        ShowDialog(next);
    }
}

int32_t CNetworkConnectDialog::StepForOutcome(ConnectFlowOutcome outcome)
{
    using O = ConnectFlowOutcome;
    switch (outcome) {
    case O::kConnected: return kConnected;
    case O::kDeclined:
    case O::kFailed:
    case O::kConnectionEnded:
    case O::kConnectionEndedOther: return kNoticeDisconnected;
    case O::kStorefrontLost: return kDlgStorefrontLost;
    // A disconnected flow, and any number the flow does not have, shows the not-allowed dialog.
    case O::kDisconnected:
    default: return kDlgNotAllowed;
    }
}

void CNetworkConnectDialog::StepDialog()
{
    // Leaving does not wait for the player: the notice starts with the dialog still open.
    if (leaveRequest) {
        BeginNotice();
        return;
    }
    if (UpdateNetworkDialog()) return;
    CloseNetworkDialog();
    BeginNotice();
}

void CNetworkConnectDialog::StepNotice()
{
    // The notice runs on the connect flow, so the same update call that drove the sign-in drives
    // it to its end.
    if (UpdateOnlineConnectFlow()) return;
    running = 0;
    finished = 1;
    state = ConnectWatchState::kFinished;
}

void CNetworkConnectDialog::ShowDialog(int32_t number)
{
    // Recorded when the dialog opens; the notice leaves both bytes alone, so the result is still 2
    // at the end.
    connected = 0;
    disconnected = 1;
    ShowNetworkDialog(number, layer, 1);
    state = ConnectWatchState::kProblemDialog;
}

// Leaves the disconnected byte as it is: a plain leave ends with result 1, a leave after a problem
// dialog with 2.
void CNetworkConnectDialog::BeginNotice()
{
    StartOnlineDisconnectNotice();
    state = ConnectWatchState::kDisconnectNotice;
}

void CNetworkConnectDialog::BeginNoticeDisconnected()
{
    disconnected = 1;
    BeginNotice();
}

void CNetworkConnectDialog::Draw() const
{
    if (state == ConnectWatchState::kConnecting || state == ConnectWatchState::kDisconnectNotice) DrawOnlineConnectFlow();
    else if (state == ConnectWatchState::kProblemDialog) DrawNetworkDialog();
}

// ---------------------------------------------------------------------------------------------

CNetworkConnectDialog& GetOnlineDisconnectWatch()
{
    static CNetworkConnectDialog watch;
    return watch;
}

void StartOnlineDisconnectWatch(int32_t mode) { GetOnlineDisconnectWatch().Start(mode); }
void RestartOnlineDisconnectWatch() { GetOnlineDisconnectWatch().Restart(); }
void ResetOnlineDisconnectWatch() { GetOnlineDisconnectWatch().Reset(); }
void UpdateOnlineDisconnectWatch() { GetOnlineDisconnectWatch().Update(); }

int32_t GetOnlineDisconnectWatchResult()
{
    const CNetworkConnectDialog& watch = GetOnlineDisconnectWatch();
    if (watch.state != ConnectWatchState::kFinished) return 0;
    return watch.disconnected ? 2 : 1;
}

void WatchOnlineDisconnectDuringReplay()
{
    if (!IsReplayFromViewer() || !BattleReplayControl().IsPlaying()) return;
    UpdateOnlineDisconnectWatch();
    GetOnlineDisconnectWatch().Draw();
}

void InstallOnlineDisconnectWatchHook() { SetBattleDisconnectWatch(&WatchOnlineDisconnectDuringReplay); }
