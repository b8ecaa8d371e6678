/*
 * Carries a player from a followed invitation or a plain entry to a signed-in session with the
 * profile uploaded. The menu's own state word, passed by reference, holds the current step: a step
 * moves on by writing it and returning kRunning, and any other outcome hands control back to the
 * menu. The steps share one network dialog, and the upload's cloud slot is released on each way
 * out of the upload step.
 */
#include "code/scene/networkmenucs/networkmenusignin.h"

#include "code/padinput/padinput.h"
#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/netwidgets/netentrycharacter.h"
#include "code/scene_sub/onlineconnectflow.h"
#include "network/profile/cloudstorage.h"
#include "network/profile/networkstats.h"
#include "network/transport/netframe.h"

namespace {

constexpr int32_t kDialogInvitation = 80;
constexpr int32_t kDialogProfileUpload = 124;
constexpr int32_t kDialogUploadFailed = 128;
constexpr int32_t kUploadNoticeFrames = 90;
// The cloud slot the profile is uploaded through.
constexpr int32_t kProfileSlot = 0;
// The connect flow's outcomes (GetOnlineConnectFlowOutcome) and its sign-in state.
constexpr int32_t kFlowSignedIn = 0;
// Has the same value as kFlowSigningIn, but this one is compared with the flow's outcome and that
// one with its state, so they are not interchangeable.
constexpr int32_t kFlowDeclined = 1;
constexpr int32_t kFlowSigningIn = 1;

// Serves both an upload that could not start and one that ended badly. It releases the slot
// itself, so its callers don't.
void ShowUploadFailed(OnlineMenuState& state)
{
    ReleaseCloudSlot(kProfileSlot);
    ShowNetworkDialog(kDialogUploadFailed, kNetworkMenuDialogLayer, 0);
    state = OnlineMenuState::kUploadFailedNotice;
}

}  // namespace

void CNetworkMenuSignIn::StartInvitationNotice(OnlineMenuState& state)
{
    // A padChosen left over from an earlier notice would skip the pad scan, and no controlling pad
    // would be applied.
    Reset();
    state = OnlineMenuState::kInvitationNotice;
    ShowNetworkDialog(kDialogInvitation, kNetworkMenuDialogLayer, 0);
}

void CNetworkMenuSignIn::StartSignIn(OnlineMenuState& state)
{
    state = OnlineMenuState::kSignIn;
    StartOnlineConnectFlow(kNetworkMenuDialogLayer, 1);
    StartOnlineSignIn();
}

// Any state not named in the switch is handled as the upload failed notice, so call this only
// while the menu is in one of the sign-in's states.
CNetworkMenuSignIn::Outcome CNetworkMenuSignIn::Step(OnlineMenuState& state)
{
    switch (state) {
    case OnlineMenuState::kInvitationNotice: return StepInvitationNotice(state);
    case OnlineMenuState::kSignIn: return StepSignIn(state);
    case OnlineMenuState::kProfileUpload: return StepProfileUpload(state);
    default:
        // The upload failed notice.
        if (UpdateNetworkDialog()) return Outcome::kRunning;
        CloseNetworkDialog();
        return Outcome::kDisconnect;
    }
}

CNetworkMenuSignIn::Outcome CNetworkMenuSignIn::StepInvitationNotice(OnlineMenuState& state)
{
    const bool open = UpdateNetworkDialog();
    // Pads are tried from 0 to 3 and the first confirm wins: if pads 1 and 3 press in the same
    // frame, pad 1 takes control.
    for (int32_t pad = 0; pad < 4 && !padChosen; ++pad) {
        CPadState merged;
        merged.MergePad(&GetMainPadInput(), pad, 0);
        if (!merged.IsConfirm(1)) continue;
        ApplyControllingPad(pad);
        padChosen = true;
    }
    // Asks the notice to close once (a modal window fades out).
    if (padChosen && IsNetworkDialogFullyOpen() && !closeRequested && CloseNetworkDialogWindow()) closeRequested = true;
    if (open) return Outcome::kRunning;
    CloseNetworkDialog();
    StartSignIn(state);
    return Outcome::kRunning;
}

bool CNetworkMenuSignIn::LeavesForProblem()
{
    // Overwritten on each call, with kNone when there is no problem to leave for.
    leaveReason = LeaveReasonOfProblem(GetNetworkProblemKindShort());
    return leaveReason != NetworkMenuLeaveReason::kNone;
}

CNetworkMenuSignIn::Outcome CNetworkMenuSignIn::StepSignIn(OnlineMenuState& state)
{
    // A second loss leaves only once the flow has left its sign-in.
    const auto problem = static_cast<NetworkProblem>(GetNetworkProblemKindShort());
    // Other problem kinds don't end the step here; the connect flow keeps running and its outcome
    // decides.
    if (problem == NetworkProblem::kStorefrontError || problem == NetworkProblem::kConnectionLost ||
        (problem == NetworkProblem::kSecondLoss && GetOnlineConnectFlow().state != kFlowSigningIn)) {
        return LeavesForProblem() ? Outcome::kLeave : Outcome::kRunning;
    }
    if (UpdateOnlineConnectFlow()) return Outcome::kRunning;
    CloseNetworkDialog();
    switch (GetOnlineConnectFlowOutcome()) {
    case kFlowSignedIn: StartProfileUpload(state); return Outcome::kRunning;
    case kFlowDeclined: leaveReason = NetworkMenuLeaveReason::kStorefrontLost; return Outcome::kLeave;
    default: return Outcome::kDisconnect;
    }
}

void CNetworkMenuSignIn::StartProfileUpload(OnlineMenuState& state)
{
    if (!UploadProfileToCloud(kProfileSlot)) {
        ShowUploadFailed(state);
        return;
    }
    ShowNetworkDialog(kDialogProfileUpload, kNetworkMenuDialogLayer, 0);
    state = OnlineMenuState::kProfileUpload;
}

CNetworkMenuSignIn::Outcome CNetworkMenuSignIn::StepProfileUpload(OnlineMenuState& state)
{
    if (LeavesForProblem()) {
        ReleaseCloudSlot(kProfileSlot);
        return Outcome::kLeave;
    }
    UpdateNetworkDialog();
    if (PollCloudStorageRequest(kProfileSlot)) return Outcome::kRunning;
    // The result is read only once polling reports that the request is no longer running.
    if (GetCloudSlotResult(kProfileSlot) < 0) {
        ShowUploadFailed(state);
        return Outcome::kRunning;
    }
    // The upload notice stays until it has been shown long enough to be read.
    if (CloseNetworkNoticeAfter(kUploadNoticeFrames)) return Outcome::kRunning;
    // Released only after the notice has had its time, because the slot is polled and its result
    // read again in each frame of that wait.
    ReleaseCloudSlot(kProfileSlot);
    CloseNetworkDialog();
    // The player's entry takes its character (a random one for a player who has none yet), so the
    // rooms and matches have a fighter to send.
    ChooseEntryCharacter(true);
    CopyCharaValueTable();
    return Outcome::kSignedIn;
}
