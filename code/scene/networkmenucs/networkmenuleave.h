// The online menu's leave sequence, its way out after a network problem, a declined sign-in or a
// leave choice after a battle. Running work ends first (the replay boards' downloads and saves, a
// room request still waiting for the owner's answer, a music preview load), then the leave dialog
// of the reason shows, then the session and what the wait names close behind the loading
// animation. Its steps are the online menu's leave states, which it moves along.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/networkmenustate.h"
#include "network/transport/networkproblem.h"

class CNetworkRankingMode;
class CReplayBoard;

// Why the menu leaves; it picks the leave dialog. The network's short problem kinds (and a
// battle's end code, which uses their numbers) each give one: see LeaveReasonOfProblem.
enum class NetworkMenuLeaveReason : int32_t {
    kNone = -1,
    kStorefrontLost = 0,
    kLinkLost = 1,
    kStorefrontError = 2,
};

// What must have ended before the disconnect notice takes the player out.
enum class NetworkMenuLeaveWait : int32_t {
    kNothing = 0,
    kSession = 1,
    kSessionAndBoardLoader = 2,
    kRankingRequests = 3,
};

// The leave reason of a problem kind or a battle end code of the same numbers; kNone for any other.
[[nodiscard]] NetworkMenuLeaveReason LeaveReasonOfProblem(int32_t problem);

class CNetworkMenuLeave {
public:
    // The two replay boards whose work ends before the dialog, and the ranking mode whose requests
    // a kRankingRequests leave waits for (the mode is reset once they have ended).
    CNetworkMenuLeave(CReplayBoard& topMenuBoard, CReplayBoard& rankingBoard, CNetworkRankingMode& ranking)
        : topMenuBoard_(topMenuBoard), rankingBoard_(rankingBoard), ranking_(ranking)
    {
    }

    // Starts the sequence: closes an open dialog and puts `state` on its first step.
    void Begin(NetworkMenuLeaveReason why, NetworkMenuLeaveWait what, OnlineMenuState& state);
    // One frame of the step `state` names; true once everything has closed and the disconnect
    // notice is due.
    bool Step(OnlineMenuState& state);
    void Reset()
    {
        reason = NetworkMenuLeaveReason::kNone;
        wait = NetworkMenuLeaveWait::kNothing;
    }

    NetworkMenuLeaveReason reason = NetworkMenuLeaveReason::kNone;
    NetworkMenuLeaveWait wait = NetworkMenuLeaveWait::kNothing;

private:
    bool StepReplayBoards();
    bool WorkRunning();
    void OpenDialog(OnlineMenuState& state);
    void StartClosingSession(OnlineMenuState& state);

    CReplayBoard& topMenuBoard_;
    CReplayBoard& rankingBoard_;
    CNetworkRankingMode& ranking_;
};
