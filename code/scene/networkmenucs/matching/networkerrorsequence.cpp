/*
 * Takes one network problem from its message to an outcome the caller can read. Start picks a
 * message number, and that number decides the path: a negative one finishes at once, zero goes
 * straight to the notice, and a positive one opens the error dialog first. Update then polls the
 * shared network dialog once a frame and moves from the error to the notice or to the end. The
 * outcome in result is settled once Update returns false.
 */
#include "code/scene/networkmenucs/matching/networkerrorsequence.h"

#include "code/scene/networkmenucs/matching/matchingcommon.h"
#include "code/scene/networkmenucs/matching/waitingbattle.h"
#include "code/scene/networkmenucs/resources/chara/netmycharapanel.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/netwidgets/nethelpbar.h"
#include "network/match/matchsession.h"
#include "network/match/netmatchwords.h"
#include "network/match/onlinematching.h"

namespace {


// The rank match's second sub-kind names its errors with its own messages.
bool IsRankSubKind2Match()
{
    return OnlineMatchKind() == 1 && GetMatchSession().matchKind == 2;
}

bool HasPendingMatchCode() { return GetMatchSession().errorCode != 0; }

}  // namespace

int32_t CNetworkErrorSequence::MessageForProblem(NetworkProblem problem)
{
    using P = NetworkProblem;
    switch (problem) {
    // Even without a problem, a stored match code gives 59, so the error dialog comes before the
    // notice.
    case P::kNone: return HasPendingMatchCode() ? 59 : 0;
    case P::kConnectionLost: return 68;
    case P::kSecondLoss: return 66;
    case P::kStorefrontError: return 67;
    // The room or the opponent is gone.
    case P::kRoomGone:
    case P::kRoomFailed:
    case P::kRoomRequestFailed:
    case P::kOpponentLost:
    case P::kOpponentSilent:
    case P::kOwnerLost: return IsRankSubKind2Match() ? 188 : 57;
    case P::kMatchNoticeError: return GetMatchingErrorDialog();
    case P::kRollbackPeerLost: return 177;
    case P::kLeftAfterBattle: return -1;
    default: return IsRankSubKind2Match() ? 189 : 58;
    }
}

void CNetworkErrorSequence::Start(uint8_t variant, NetworkProblem problem, bool notice, CNetworkMenuHelpBar* bar,
                                  CNetworkMyCharacterPanel* characterPanel)
{
    noticeVariant = variant;
    withNotice = notice ? 1 : 0;
    helpBar = bar;
    panel = characterPanel;
    // Cleared before the dialog is chosen, because OpenErrorDialog may already set the final
    // outcome.
    result = kUndecided;
    OpenErrorDialog(problem);
}

void CNetworkErrorSequence::OpenErrorDialog(NetworkProblem problem)
{
    const int32_t message = MessageForProblem(problem);
    if (message < 0) {
        // The sequence can be over before Start returns; the next Update then returns false
        // through its default branch.
        state = kFinished;
        result = kNothingShown;
        return;
    }
    if (message == 0) {
        // No stored code: the notice follows at once.
        StartNotice();
        return;
    }
    // The connection errors end with their message alone.
    if (problem == NetworkProblem::kConnectionLost || problem == NetworkProblem::kSecondLoss ||
        problem == NetworkProblem::kStorefrontError)
        result = kErrorOnly;
    ShowNetworkDialog(message, kMatchingDialogPriority, 0);
    counter = 0;
    state = kErrorDialog;
}

void CNetworkErrorSequence::StartNotice()
{
    // Without a notice an acknowledged error ends as kCancelled, so the player does not go on.
    if (withNotice == 0) {
        state = kFinished;
        result = kCancelled;
        return;
    }
    state = kNotice;
    counter = 0;
    // A running waiting battle outranks the variant: variant 1 shows 56 during one and 54
    // otherwise.
    const int32_t message = IsWaitingBattleRunning() ? 56 : (noticeVariant == 1 ? 54 : 55);
    ShowNetworkDialog(message, kMatchingDialogPriority, 0);
}

bool CNetworkErrorSequence::Update()
{
    if (helpBar != nullptr) helpBar->Update();
    if (panel != nullptr) panel->Update();
    switch (state) {
    case kIdle: return true;
    case kNotice: {
        if (UpdateNetworkDialog()) return true;
        state = kFinished;
        // A timed notice always goes on; a message window goes on unless its second choice was taken.
        const bool timedNotice = GetNetworkCommonDialog().wrapper.modeInUse == 1;
        result = timedNotice || !IsNetworkDialogCancelled() ? kAccepted : kCancelled;
        return false;
    }
    case kErrorDialog:
        if (UpdateNetworkDialog()) return true;
        // Set when the dialog opened, kErrorOnly doubles as the mark that no notice follows.
        if (result == kErrorOnly) {
            state = kFinished;
            return false;
        }
        // The notice uses the same shared dialog, so the error is closed first.
        CloseNetworkDialog();
        StartNotice();
        // StartNotice may have finished on the spot, in which case this same frame reports the
        // end.
        return state != kFinished;
    default: return false;
    }
}

// Drops the borrowed bar and panel without deleting them, and leaves an open network dialog as it
// is.
void CNetworkErrorSequence::Reset()
{
    state = kIdle;
    counter = 0;
    helpBar = nullptr;
    panel = nullptr;
    noticeVariant = 0;
    result = kUndecided;
    withNotice = 0;
}
