// The error sequence of the online matching: picks the network message for an error kind, shows
// it through the shared network dialog, waits for the answer and, where wanted, follows it with a
// notice whose answer says whether the player goes on.
#pragma once

#include <cstdint>

#include "network/transport/networkproblem.h"

class CNetworkMenuHelpBar;
class CNetworkMyCharacterPanel;

class CNetworkErrorSequence {
public:
    enum : int32_t { kIdle = 0, kNotice = 1, kErrorDialog = 2, kFinished = 3 };
    enum : int32_t { kUndecided = -1, kCancelled = 0, kAccepted = 1, kErrorOnly = 2, kNothingShown = 3 };

    // Shows the problem's message (leaving after the battle shows nothing and finishes with
    // kNothingShown).
    void Start(uint8_t noticeVariant, NetworkProblem problem, bool withNotice, CNetworkMenuHelpBar* bar,
               CNetworkMyCharacterPanel* characterPanel);
    // One frame; true while the sequence runs, then `result` holds the outcome.
    bool Update();
    void Reset();
    // The network message a problem opens: 0 for no problem without a stored match code, -1 for
    // leaving after the battle.
    [[nodiscard]] static int32_t MessageForProblem(NetworkProblem problem);
    [[nodiscard]] bool IsShowingDialog() const { return state == kNotice || state == kErrorDialog; }

    int32_t state = kIdle;
    int32_t counter = 0;
    CNetworkMenuHelpBar* helpBar = nullptr;
    CNetworkMyCharacterPanel* panel = nullptr;
    uint8_t noticeVariant = 0;
    int32_t result = kUndecided;
    uint8_t withNotice = 0;

private:
    void OpenErrorDialog(NetworkProblem problem);
    void StartNotice();
};
