// The shared, frame-driven connect flow that comes before every online menu: sign the local user
// in, bring up the match layer and the session layer, fetch the player's cloud data, with the
// network notices of each step; or, when the connection is lost, the disconnect notice and the
// layer taken down. Screens start it, update it once a frame until it reports finished, draw it,
// and read one outcome: 0 connected, 1 declined, 2 disconnected, 3 failed or unfinished.
#pragma once

#include <cstdint>

class CPSNLogInDialogBase;

struct OnlineSignInStep {
    int32_t state = -1;  // -1 not started, 0 waiting for the sign-in dialog, 1 finished, 2 error shown
    int32_t result = 0;  // 0 signed in, 1 declined, else the negative error code
    int32_t detail = 0;
    int32_t priority = 0;
};

struct OnlineConnectionCheck {
    int32_t state = 0;  // 0..9
    uint8_t fetchVariables = 0;
    int32_t code = 0;
    int32_t detail = 0;
    int32_t priority = 0;
    uint8_t workerFailed = 0;
};

struct OnlineDisconnectNotice {
    int32_t state = 0;  // 0..4
    int32_t frames = 0;
    int32_t priority = 0;
};

struct OnlineConnectFlow {
    int32_t state = 0;  // 0 idle, 1 signing in, 2 connecting, 4 connected, 5 declined, 6 failed,
                        // 11 disconnect notice, 12 disconnected
    OnlineSignInStep signIn;
    OnlineConnectionCheck check;
    OnlineDisconnectNotice notice;
    // What the starter asked of the flow; the disconnect watch stores it.
    int32_t mode = 0;
    // A quiet flow opens no disconnect notice dialog (the network layer still stops).
    uint8_t quiet = 0;
};
OnlineConnectFlow& GetOnlineConnectFlow();

// The sign-in dialog the flow drives (the platform's by default; tests script their own).
void SetOnlineSignInDialog(CPSNLogInDialogBase* dialog);

void StartOnlineConnectFlow(int32_t priority, int32_t fetchVariables);
void StartOnlineSignIn();
void StartOnlineDisconnectNotice();
void StartOnlineConnectCheck();
bool UpdateOnlineConnectFlow();
void DrawOnlineConnectFlow();
[[nodiscard]] int32_t GetOnlineConnectFlowOutcome();
[[nodiscard]] bool IsOnlineConnectSigningIn();
[[nodiscard]] bool IsOnlineConnectConnecting();
void StopOnlineConnectFlow();
void ResetOnlineConnectFlow();
bool FinishOnlineConnectFlow();
// Ends the connect worker (it ends by itself; a join over 2 s is logged).
void CloseConnectWorkerHandle();
// Set once the network status check has finished without error.
[[nodiscard]] bool IsSessionLayerReady();
