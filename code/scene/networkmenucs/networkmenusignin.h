// The online menu's way in on a fresh entry: the invitation notice of a followed invitation (the
// confirm press that closes it chooses the controlling pad), the sign-in through the connect flow,
// then the upload of the player's profile, or the notice that the upload failed. Its steps are the
// online menu's states it names; once it ends the menu goes on by its outcome.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/networkmenuleave.h"
#include "code/scene/networkmenucs/networkmenustate.h"

class CNetworkMenuSignIn {
public:
    enum class Outcome : int32_t {
        kRunning,
        // Signed in and the profile uploaded: the top menu opens afresh.
        kSignedIn,
        // A network problem or a declined sign-in: the menu leaves with `leaveReason`.
        kLeave,
        // The connect flow failed or the upload failed: the disconnect notice takes the player out.
        kDisconnect,
    };

    void StartInvitationNotice(OnlineMenuState& state);
    void StartSignIn(OnlineMenuState& state);
    // One frame of the step `state` names.
    Outcome Step(OnlineMenuState& state);
    void Reset()
    {
        padChosen = false;
        closeRequested = false;
    }

    // A controlling pad was chosen during the invitation notice.
    bool padChosen = false;
    // The invitation notice was asked to close.
    bool closeRequested = false;
    NetworkMenuLeaveReason leaveReason = NetworkMenuLeaveReason::kNone;

private:
    Outcome StepInvitationNotice(OnlineMenuState& state);
    Outcome StepSignIn(OnlineMenuState& state);
    Outcome StepProfileUpload(OnlineMenuState& state);
    void StartProfileUpload(OnlineMenuState& state);
    // A network problem ends the step with its leave reason; true when one did.
    bool LeavesForProblem();
};
