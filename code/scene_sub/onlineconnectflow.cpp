/*
 * Takes the user online in steps driven by UpdateOnlineConnectFlow: platform sign-in, then the
 * connection check with its cloud requests, and separately the notice that takes the network layer
 * down. The start functions put g_flow in state 1, 2 or 11, and the update moves it to an end
 * state (4, 5, 6 or 12) that GetOnlineConnectFlowOutcome translates. The step functions return
 * true while they have more to do. Errors open a dialog and park the step until that dialog is
 * gone. StartOnlineConnectFlow comes first, as it sets the dialog priority the steps use.
 */
#include "code/scene_sub/onlineconnectflow.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "code/scene_sub/netcommondialog.h"
#include "librariesandsdks/gamelibrary/sound.h"
#include "network/match/sessionmatchglue.h"
#include "network/profile/cloudstorage.h"
#include "network/profile/leaderboardtable.h"
#include "network/profile/localpublish.h"
#include "network/transport/netframe.h"
#include "network/profile/networkprofile.h"
#include "network/transport/packetlayer.h"
#include "network/transport/waitcounter.h"
#include "platform/storefront/accountcache.h"
#include "platform/storefront/logindialog.h"
#include "platform/storefront/networkhub.h"
#include "platform/storefront/onlinecontext.h"

namespace {

// Dialog numbers of the network dialog table.
enum : int32_t {
    kDlgSignInFailed = 1,
    kDlgSignInNotStarted = 2,
    kDlgSignInNoAnswer = 3,
    kDlgPostSignInFailed = 4,
    kDlgDisconnected = 7,
    kDlgConnecting = 9,
    kDlgConnectFailed = 10,
    kDlgCloudData = 12,
    kDlgSigningIn = 87,
    kDlgNotAllowed = 88,
    kDlgCloudOff = 192,
    kDlgCloudRefused = 193,
};
constexpr int32_t kCloudSlot = 0;
// The counter is raised before it is compared with greater than, so the window starts to close on
// the 61st update.
constexpr int32_t kDisconnectNoticeFrames = 60;
constexpr int32_t kSeDeclined = 143;

OnlineConnectFlow g_flow;
CPSNLogInDialog g_platformDialog;
// Points at the platform dialog or at one passed to SetOnlineSignInDialog, which is not owned here
// and must outlive its use.
CPSNLogInDialogBase* g_dialog = &g_platformDialog;
CNpUserInfo g_localUser;
// Region code read at sign-in, kept so that it can be written into the profile after the download.
uint16_t g_regionWord = 0;
// True from the end of a status check without error until the network layer is started again or
// the disconnect notice takes it down.
bool g_sessionLayerReady = false;

// The connect worker: it prepares what the local profile keeps beside its records. Nothing has
// to be fetched for that here, so it ends at once; the check waits for it with zero-time tests.
struct ConnectWorker {
    std::thread thread;
    std::atomic<bool> done{false};
} g_connectFlowWorker;

void StartConnectWorker()
{
    // Assigning to a std::thread that is still joinable terminates the program, so a worker not
    // yet joined is left as it is.
    if (g_connectFlowWorker.thread.joinable()) return;
    g_flow.check.workerFailed = 0;
    // Cleared before the thread starts: the other way round could wipe out the worker's true, and
    // check state 6 would wait for ever.
    g_connectFlowWorker.done = false;
    g_connectFlowWorker.thread = StartOnlineThread([] { g_connectFlowWorker.done = true; });
}

// -------------------------------------------------------------------------------------------
// Errors

void ShowSignInError(int32_t code, int32_t detail)
{
    // Codes without a case below, such as -9999, keep this dialog.
    int32_t dialog = kDlgSignInNotStarted;
    switch (code) {
    case -10000: dialog = kDlgSignInFailed; break;
    case -9998: dialog = kDlgSignInNoAnswer; break;
    case -9997: dialog = kDlgPostSignInFailed; break;
    case -9992: dialog = kDlgNotAllowed; break;
    default: break;
    }
    ShowNetworkDialog(dialog, g_flow.signIn.priority, 0);
    g_flow.signIn.result = code;
    g_flow.signIn.detail = detail;
    // State 2 waits for the dialog to go. The code is neither 0 nor 1, so the flow then ends in
    // state 6.
    g_flow.signIn.state = 2;
}

void ShowConnectionError(int32_t code, int32_t detail)
{
    int32_t dialog = kDlgCloudData;
    if (code == -995 || code == -994 || code == -992) dialog = kDlgConnectFailed;
    else if (code == -978) dialog = kDlgCloudOff;
    else if (code == -977) dialog = kDlgCloudRefused;
    ShowNetworkDialog(dialog, g_flow.check.priority, 0);
    g_flow.check.code = code;
    g_flow.check.detail = detail;
    // State 9 holds the check until the dialog is gone and leaves the code in place, because
    // UpdateOnlineConnectFlow picks the end state by it.
    g_flow.check.state = 9;
}

int32_t LastRequestResult() { return GetCloudSlotResult(kCloudSlot); }

// -------------------------------------------------------------------------------------------
// Sign-in

void CompleteSignIn()
{
    CNetwork& hub = GetNetwork();
    hub.SetOnline();
    NetworkLayerStatus& status = GetNetworkLayerStatus();
    // Turns bit 0 into bit 1 and keeps the other bits, so 5 becomes 6. Without bit 0 nothing
    // changes.
    if (status.secondStatus & 1u) status.secondStatus = (status.secondStatus & ~1u) | 2u;
    ReadLocalUser(&g_localUser);
    RegisterUserNetInfo(g_localUser.account, g_localUser.onlineId);
    hub.UpdateCountryCode();
    ReadRegionCode(&g_localUser);
    g_regionWord = g_localUser.regionCode;
    hub.Session().SetLocalUser(0, g_localUser.account, g_localUser.onlineId);
    // Skipped when the hub already runs. A failure leaves sign-in state 2, by which StepSignIn
    // tells it from success.
    if (!hub.IsStarted()) {
        const int32_t started = hub.StartNetworkServices();
        if (started < 0) {
            ShowSignInError(-9997, started);
            return;
        }
    }
    g_localUser.words[0] = g_localUser.words[1] = 0;
    g_flow.signIn.result = 0;
    g_flow.signIn.state = 1;
}

// One frame of the sign-in: true while it waits (or an error dialog was opened).
bool StepSignIn()
{
    UpdateNetworkDialog();
    if (g_dialog->running) {
        g_dialog->Update();
        // Status 1 means the dialog is still waiting; with any other status its result is read in
        // the same frame.
        if (g_dialog->status == 1) return true;
    }
    const int32_t answer = g_dialog->result;
    switch (answer) {
    case 1:
        CompleteSignIn();
        return g_flow.signIn.state == 2;
    case 2:
        // Declining is not an error: result 1 takes the flow to state 5 with a sound and no error
        // dialog.
        g_flow.signIn.result = 1;
        g_flow.signIn.state = 1;
        CSoundEffect_Manager::Play("normal_se", kSeDeclined);
        return false;
    case 0: ShowSignInError(-9998, answer); return true;
    case -1000: ShowSignInError(-10000, answer); return true;
    case -999: ShowSignInError(-9992, answer); return true;
    default: ShowSignInError(-9999, answer); return true;
    }
}

// -------------------------------------------------------------------------------------------
// Connection check

void StartProfileDownload()
{
    // Set before the request, because a failure puts state 9 in its place; the reverse order would
    // lose the error.
    g_flow.check.state = 5;
    if (!RequestProfileDownload()) ShowConnectionError(-982, LastRequestResult());
}

// The network status check of the services layer: a job with a worker thread and a time-out.
// This platform has nothing to fetch for it, so its worker ends at once; when the job has ended
// the check answers whether the storefront client is there and its servers can be reached (-1
// when not). A worker that outlives the countdown ends the job with the time-out error.
CNpJobRecord g_statusCheck;
constexpr int32_t kStatusCheckFrames = 18000;
constexpr int32_t kStatusCheckUser = 1;

void StartNetworkStatusCheck(int32_t countdown)
{
    g_statusCheck.ResetAll();
    g_statusCheck.SetUser(kStatusCheckUser);
    g_statusCheck.SetParameters(&g_localUser, &g_flow);
    g_statusCheck.SetThirdParameter(&g_sessionLayerReady);
    g_statusCheck.Begin();
    g_statusCheck.SetCountdown(countdown);
    // The worker starts only if Begin left the record running.
    if (g_statusCheck.State() == CNpJobRecord::kRunning) g_statusCheck.StartWorker([](CNpJobRecord&) {});
}

// True while the check runs; once it has ended, its error (0 without one).
bool PollNetworkStatusCheck(int32_t* error)
{
    if (g_statusCheck.Step() && g_statusCheck.State() == CNpJobRecord::kRunning) return true;
    // The server test applies only to a job without an error, so a time-out keeps its own code.
    if (g_statusCheck.Error() == 0 && !IsStorefrontServerConnected()) g_statusCheck.Fail(-1);
    *error = g_statusCheck.Error();
    return false;
}

void StartNetworkLayer()
{
    OnlineConnectionCheck& check = g_flow.check;
    // Withdrawn first, so it stays false when one of the steps below fails.
    g_sessionLayerReady = false;
    ShowNetworkDialog(kDlgConnecting, check.priority, 0);
    // A running receive thread is taken to mean that the transport is already open, so a repeated
    // check does not open it again.
    if (!IsNetworkReceiveThreadRunning()) {
        const int32_t opened = StartMatchTransport();
        if (opened < 0) {
            ShowConnectionError(-994, opened);
            return;
        }
    }
    CNetwork& hub = GetNetwork();
    hub.MarkSignalingManager();
    hub.Session().RegisterSignaling();
    // The session's match record takes its activity, limits and player slots from the web-API
    // rows once the session layer is up.
    InitSessionMatchRecord();
    const int32_t boards = StartLeaderboardLayer();
    if (boards < 0) {
        ShowConnectionError(-992, boards);
        return;
    }
    ResetCloudStorage();
    StartNetworkIdleThread();
    const uint32_t user = 1;
    SetCloudStorageStartUser(user);
    SetLeaderboardStartUser(user);
    StartNetworkStatusCheck(kStatusCheckFrames);
    // Set last: the early returns above leave the state 9 of ShowConnectionError, so a failed
    // start does not go on to the status check.
    check.state = 1;
}

bool StepConnectionCheck()
{
    OnlineConnectionCheck& check = g_flow.check;
    if ((check.state >= 2 && check.state <= 7) || check.state == 9) {
        const bool shows = UpdateNetworkDialog();
        // In states 7 and 9 nothing goes on until the window is gone; in states 2 to 6 the
        // requests run beside it.
        if ((check.state == 7 || check.state == 9) && shows) return true;
    }
    switch (check.state) {
    case 0: return true;
    case 1: {
        int32_t error = 0;
        if (PollNetworkStatusCheck(&error)) return true;
        if (error != 0) {
            ShowConnectionError(-995, error);
            return true;
        }
        g_sessionLayerReady = true;
        check.state = 2;
        return true;
    }
    case 2:
        if (!IsNetworkDialogFullyOpen()) return true;
        // Only the value 1 fetches the cloud variables and the profile. Any other value ends the
        // check with code 0 and no cloud request.
        if (check.fetchVariables == 1) {
            check.state = 3;
            if (!RequestCloudVariables()) ShowConnectionError(-985, LastRequestResult());
        } else {
            check.state = 7;
            check.code = 0;
            CloseNetworkDialogWindow();
        }
        return true;
    case 3: {
        if (PollCloudStorageRequest(kCloudSlot)) return true;
        const int32_t result = LastRequestResult();
        // The marker can be read only from variables that arrived, so a failed request counts as
        // clear.
        const bool markerClear = result >= 0 ? ApplyCloudVariablesToProfile() : true;
        ReleaseCloudSlot(kCloudSlot);
        // -9982 and -9981 end the check. Other failures open a dialog too, but
        // StartProfileDownload then sets state 5 over the 9, so the check goes on with the
        // profile.
        if (result == -9982) {
            ShowConnectionError(-978, 0);
        } else if (result == -9981) {
            ShowConnectionError(-977, 0);
        } else if (result < 0) {
            ShowConnectionError(-985, result);
            StartProfileDownload();
        } else if (markerClear) {
            StartProfileDownload();
        } else {
            // A rank match was left before its result was stored: count it as a disconnected
            // match and clear the marker before the profile comes down.
            check.state = 4;
            if (!CountDisconnectedMatch()) ShowConnectionError(-984, LastRequestResult());
        }
        return true;
    }
    case 4: {
        if (PollCloudStorageRequest(kCloudSlot)) return true;
        const int32_t result = LastRequestResult();
        ReleaseCloudSlot(kCloudSlot);
        // -983 is not among the codes the flow accepts as connected, so this failure ends it in
        // state 6.
        if (result < 0) ShowConnectionError(-983, result);
        else StartProfileDownload();
        return true;
    }
    case 5: {
        if (PollCloudStorageRequest(kCloudSlot)) return true;
        const int32_t result = LastRequestResult();
        if (result < 0) {
            ReleaseCloudSlot(kCloudSlot);
            ShowConnectionError(-981, result);
            return true;
        }
        // The data is loaded before the slot is given back. The region is written after the load,
        // so the value from sign-in stands in the profile whatever the download held.
        LoadDownloadedProfile();
        RefreshLocalProfileHeader();
        GetLocalProfile().regionCode = g_regionWord;
        ReleaseCloudSlot(kCloudSlot);
        check.state = 6;
        StartConnectWorker();
        return true;
    }
    case 6:
        // Testing the flag instead of joining keeps the frame from being held up; setting it is
        // all the worker's body does, so the join that follows has little left to wait for.
        if (!g_connectFlowWorker.done) return true;
        CloseConnectWorkerHandle();
        if (check.workerFailed) {
            ShowConnectionError(-979, LastRequestResult());
            return true;
        }
        check.state = 7;
        check.code = 0;
        CloseNetworkDialogWindow();
        return true;
    case 7:
        // The test at the top lets this run only once the window has closed.
        check.state = 8;
        check.code = 0;
        CloseNetworkDialog();
        return false;
    // The code is kept, unlike in state 7, so the caller still sees which error ended the check.
    case 9: check.state = 8; return false;
    default: return false;
    }
}

// -------------------------------------------------------------------------------------------
// Disconnect notice

bool StepDisconnectNotice()
{
    OnlineDisconnectNotice& notice = g_flow.notice;
    switch (notice.state) {
    case 0: return true;
    case 1:
        UpdateNetworkDialog();
        // The idle thread ends through its stop flag; the notice waits for it frame by frame.
        if (JoinNetworkIdleThread()) return true;
        // Comes after the idle thread has ended, so that thread cannot run while the session is
        // being reset.
        ResetNetworkSession();
        g_statusCheck.ResetAll();
        g_sessionLayerReady = false;
        notice.state = 2;
        notice.frames = 0;
        return true;
    case 2:
        UpdateNetworkDialog();
        if (++notice.frames > kDisconnectNoticeFrames) {
            CloseNetworkDialogWindow();
            notice.state = 3;
            notice.frames = 0;
        }
        return true;
    case 3:
        // Waits for the window to finish closing; the network layer is shut down after that, as
        // the last step.
        if (UpdateNetworkDialog()) return true;
        CloseNetworkDialog();
        ShutdownNetworkLayer();
        notice.state = 4;
        return false;
    default: return false;
    }
}

}  // namespace

OnlineConnectFlow& GetOnlineConnectFlow() { return g_flow; }

void SetOnlineSignInDialog(CPSNLogInDialogBase* dialog)
{
    g_dialog = dialog != nullptr ? dialog : &g_platformDialog;
}

bool IsSessionLayerReady() { return g_sessionLayerReady; }

void StartOnlineConnectFlow(int32_t priority, int32_t fetchVariables)
{
    // g_flow.quiet is kept here, while ResetOnlineConnectFlow puts back its default.
    g_flow.state = 0;
    g_flow.signIn = OnlineSignInStep{-1, 0, 0, priority};
    g_flow.check.state = 0;
    g_flow.check.code = 0;
    g_flow.check.detail = 0;
    g_flow.check.priority = priority;
    g_flow.check.fetchVariables = uint8_t(fetchVariables);
    g_flow.notice = OnlineDisconnectNotice{0, 0, priority};
}

void StartOnlineSignIn()
{
    // Set before anything can fail, so that the update also runs the error dialog of a failed
    // start.
    g_flow.state = 1;
    const int32_t reset = ResetOnlineServices();
    if (reset < 0) {
        ShowSignInError(-10000, reset);
        return;
    }
    ShowNetworkDialog(kDlgSigningIn, g_flow.signIn.priority, 0);
    const int32_t started = g_dialog->Begin();
    if (started < 0) {
        ShowSignInError(-9999, -975);
        return;
    }
    g_flow.signIn.state = 0;
}

void StartOnlineDisconnectNotice()
{
    // The hub is fetched only when the online context has a client; without one there is no online
    // mark to clear.
    if (CNetwork* hub = GetOnlineContext().client ? &GetNetwork() : nullptr; hub != nullptr) hub->ClearOnline();
    g_flow.state = 11;
    // quiet drops only the dialog; the teardown and its frame count run all the same.
    if (g_flow.quiet == 0) ShowNetworkDialog(kDlgDisconnected, g_flow.notice.priority, 0);
    // This only asks the thread to stop; notice state 1 waits for its end.
    StopNetworkIdleThread();
    g_flow.notice.state = 1;
    g_flow.notice.frames = 0;
}

void StartOnlineConnectCheck()
{
    // Enters without a sign-in, so the check works with the user and region of the last one.
    g_flow.state = 2;
    StartNetworkLayer();
}

bool FinishOnlineConnectFlow()
{
    // Ends the flow with outcome 0. The false matches what the update returns when nothing is left
    // to do.
    g_flow.state = 4;
    return false;
}

bool UpdateOnlineConnectFlow()
{
    switch (g_flow.state) {
    case 1: {
        OnlineSignInStep& step = g_flow.signIn;
        if (step.state == -1) return true;
        if (step.state == 0) {
            // A false falls through to the result test, so a finished sign-in starts the network
            // layer in the same frame.
            if (StepSignIn()) return true;
        } else if (step.state == 2) {
            if (UpdateNetworkDialog()) return true;
            step.state = 1;
        }
        if (step.result == 0) {
            g_flow.state = 2;
            StartNetworkLayer();
            return true;
        }
        g_flow.state = step.result == 1 ? 5 : 6;
        return false;
    }
    case 2: {
        if (StepConnectionCheck()) return true;
        const int32_t code = g_flow.check.code;
        // Failures to get the profile (-981, -982) or the variables (-985) still count as
        // connected: after the dialog the flow ends in state 4, outcome 0. A failed status check,
        // -995, ends in state 6, outcome 3.
        g_flow.state = code == 0 || code == -981 || code == -982 || code == -985 ? 4 : 6;
        return false;
    }
    case 11:
        if (StepDisconnectNotice()) return true;
        g_flow.state = 12;
        return false;
    default: return false;
    }
}

void DrawOnlineConnectFlow()
{
    bool draw = false;
    switch (g_flow.state) {
    case 1: draw = g_flow.signIn.state == 0 || g_flow.signIn.state == 2; break;
    // Check state 8 is left out because the check has ended and its dialog is gone.
    case 2: draw = g_flow.check.state >= 1 && g_flow.check.state <= 9 && g_flow.check.state != 8; break;
    case 11: draw = g_flow.notice.state >= 1 && g_flow.notice.state <= 4; break;
    default: break;
    }
    if (draw) DrawNetworkDialog();
}

int32_t GetOnlineConnectFlowOutcome()
{
    // 3 also covers a flow that is still running or was never started, so the answer has a meaning
    // only after the update has returned false.
    switch (g_flow.state) {
    case 4: return 0;
    case 5: return 1;
    case 12: return 2;
    default: return 3;
    }
}

bool IsOnlineConnectSigningIn() { return g_flow.state == 1; }
bool IsOnlineConnectConnecting() { return g_flow.state == 2; }
// Only ends the stepping; a worker, an open dialog and the network layer stay as they are.
void StopOnlineConnectFlow() { g_flow.state = 0; }

void ResetOnlineConnectFlow()
{
    const int32_t priority = 0;
    g_flow = OnlineConnectFlow{};
    g_flow.signIn = OnlineSignInStep{-1, 0, 0, priority};
    // The worker is not part of g_flow, so replacing that does not end it and it is joined
    // separately.
    CloseConnectWorkerHandle();
}

void CloseConnectWorkerHandle()
{
    if (!g_connectFlowWorker.thread.joinable()) return;
    const auto start = std::chrono::steady_clock::now();
    // Blocks the caller until the worker ends, and a wait over 2 seconds is logged, 2.5 seconds as
    // 2500 ms. After the join StartConnectWorker can start a new thread; one still joinable when
    // g_connectFlowWorker is destroyed would terminate the program.
    g_connectFlowWorker.thread.join();
    const auto waited = std::chrono::steady_clock::now() - start;
    if (waited > std::chrono::seconds(2)) {
        OutputDebugText("connect worker: join took " +
                        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()) + " ms");
    }
}
