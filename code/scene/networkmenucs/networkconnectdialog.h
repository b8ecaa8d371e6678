// The online disconnect watch: while an online match or an online replay is on screen the program
// keeps watching its storefront connection. The watch first runs the online connect flow (sign-in,
// connection check); once connected it watches the services' status, and on a lost connection, or
// when the screen asks to leave, it shows the matching network dialog, then runs the connect flow's
// disconnect notice (which stops the network layer) until it is over. Game thread only.
#pragma once

#include <cstdint>
#include <iosfwd>

// The watch's states; the replay viewer reads them to know whether the watch runs and has ended.
enum class ConnectWatchState : int32_t {
    kIdle = -1,
    // The connect flow signs in and checks the connection.
    kConnecting = 0,
    kConnected = 1,
    kWatching = 2,
    // The network dialog of a connection problem is shown.
    kProblemDialog = 3,
    // The connect flow's disconnect notice runs.
    kDisconnectNotice = 4,
    kFinished = 5,
};
// Writes the state's number (for test messages).
std::ostream& operator<<(std::ostream& out, ConnectWatchState state);

// A finished connect flow's outcome as GetOnlineConnectFlowOutcome numbers it. The watch also
// takes three further numbers (a lost storefront and two ended connections) that the flow does
// not report at present.
enum class ConnectFlowOutcome : int32_t {
    kConnected = 0,
    kDeclined = 1,
    kDisconnected = 2,
    kFailed = 3,
    kStorefrontLost = 4,
    kConnectionEnded = 5,
    kConnectionEndedOther = 6,
};

class CNetworkConnectDialog {
public:
    // Network dialogs of the watch.
    static constexpr int32_t kDlgStorefrontLost = 66;
    static constexpr int32_t kDlgLinkLost = 67;
    static constexpr int32_t kDlgStorefrontError = 68;
    static constexpr int32_t kDlgNotAllowed = 88;
    static constexpr int32_t kWatchLayer = 520;

    // What a finished connect flow's outcome leads to: kConnected, kNoticeDisconnected or the
    // number of the dialog to show.
    static constexpr int32_t kConnected = 0;
    static constexpr int32_t kNoticeDisconnected = -1;
    [[nodiscard]] static int32_t StepForOutcome(ConnectFlowOutcome outcome);

    virtual ~CNetworkConnectDialog() = default;

    ConnectWatchState state = ConnectWatchState::kIdle;
    int32_t layer = 0;
    uint8_t running = 0;
    // Set by the screen to end the watch: once connected, watching or showing a problem it leads
    // straight to the notice.
    uint8_t leaveRequest = 0;
    uint8_t finished = 1;
    uint8_t connected = 0;
    // The watch ended because of a connection problem.
    uint8_t disconnected = 0;

    void Reset();
    // Layer 520, running, the connect flow started and its sign-in begun; connecting.
    void Start(int32_t mode);
    // The sign-in begun again, the flow record and the bytes kept; connecting.
    void Restart();
    // One frame of the watch.
    void Update();
    // Connecting and the notice: the connect flow's dialog; a problem: the watch's network dialog.
    void Draw() const;

    // The dialog of a connection problem at the watch's layer, input locked at level 1.
    void ShowDialog(int32_t number);
    // The connect flow's disconnect notice (dialog 7 unless the flow is quiet; the network layer is
    // stopped). The marking form also records the end as a disconnection.
    void BeginNotice();
    void BeginNoticeDisconnected();

private:
    void BeginSignIn();
    // The status checks shared by connecting and watching: true when a dialog was opened.
    bool CheckConnectionProblems();
    void StepConnecting();
    void StepDialog();
    void StepNotice();
};

// The program's watch (the replay viewer's online playback and the online screens use it).
CNetworkConnectDialog& GetOnlineDisconnectWatch();
void StartOnlineDisconnectWatch(int32_t mode);
void RestartOnlineDisconnectWatch();
void ResetOnlineDisconnectWatch();
void UpdateOnlineDisconnectWatch();
// 0 while idle or running, 1 finished, 2 finished by a connection problem.
[[nodiscard]] int32_t GetOnlineDisconnectWatchResult();

// The watch during playback of a replay chosen in the replay viewer: one step and its drawing. The
// battle and the versus screen call it each frame; the watch stays idle unless the viewer started
// it for an online replay.
void WatchOnlineDisconnectDuringReplay();
// Connects the watch to the battle's online frame step.
void InstallOnlineDisconnectWatchHook();
