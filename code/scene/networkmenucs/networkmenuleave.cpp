#include "code/scene/networkmenucs/networkmenuleave.h"

#include "code/scene/networkmenucs/ranking/networkrankingmode.h"
#include "code/scene/networkmenucs/resources/cards/netplayerboardcache.h"
#include "code/scene/networkmenucs/resources/cards/replayboard.h"
#include "code/scene/networkmenucs/resources/tables/bgmlist.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/netwidgets/netnowloading.h"
#include "network/profile/leaderboardtable.h"
#include "network/room/networkroom.h"
#include "network/room/sessionsequence.h"
#include "network/transport/netframe.h"
#include "platform/storefront/networkhub.h"

namespace {

// The leave dialog's messages.
constexpr int32_t kMessageStorefrontLost = 66;
constexpr int32_t kMessageNetworkStopped = 67;
constexpr int32_t kMessageStorefrontError = 68;
constexpr int32_t kMessageLinkLost = 69;

// A download or a save the board finishes before the menu leaves.
bool BoardWorkRunning(const CReplayBoard& board)
{
    return board.active != 0 && (board.state == CReplayBoard::kCloudDownload ||
                                 board.state == CReplayBoard::kLargeDownload || board.state == CReplayBoard::kSaving);
}

// Any of the ranking mode's leaderboard requests still runs.
bool RankingRequestsBusy()
{
    bool busy = false;
    for (int32_t slot = 0; slot < kLeaderboardTableSlots; ++slot) busy = PollLeaderboardRequest(slot) || busy;
    return busy;
}

}  // namespace

NetworkMenuLeaveReason LeaveReasonOfProblem(int32_t problem)
{
    switch (static_cast<NetworkProblem>(problem)) {
    case NetworkProblem::kConnectionLost: return NetworkMenuLeaveReason::kLinkLost;
    case NetworkProblem::kSecondLoss: return NetworkMenuLeaveReason::kStorefrontLost;
    case NetworkProblem::kStorefrontError: return NetworkMenuLeaveReason::kStorefrontError;
    default: return NetworkMenuLeaveReason::kNone;
    }
}

void CNetworkMenuLeave::Begin(NetworkMenuLeaveReason why, NetworkMenuLeaveWait what, OnlineMenuState& state)
{
    reason = why;
    wait = what;
    CloseNetworkDialog();
    SetNowLoadingPriority(kNetworkMenuDialogLayer);
    state = OnlineMenuState::kLeaveFinishingWork;
}

bool CNetworkMenuLeave::Step(OnlineMenuState& state)
{
    switch (state) {
    case OnlineMenuState::kLeaveFinishingWork:
        if (StepReplayBoards()) return false;
        // A ready, sit-out or side request still waiting for the owner's answer, and a music
        // preview still loading, end first.
        if (GetNetworkRoom().RoomRequestPending()) return false;
        if (PollBgmPreviewLoad()) return false;
        OpenDialog(state);
        return false;
    case OnlineMenuState::kLeaveDialog:
        if (UpdateNetworkDialog()) return false;
        CloseNetworkDialog();
        StartClosingSession(state);
        return false;
    default:
        UpdateSharedNowLoading();
        return !WorkRunning();
    }
}

// The top menu's and the ranking list's replay boards finish a download or a save they are running
// before the menu leaves (from now on they show no notice); a board that waits for the player is
// closed at once, since nothing steps its screen during the leave. True while either still runs.
bool CNetworkMenuLeave::StepReplayBoards()
{
    bool running = false;
    for (CReplayBoard* board : {&topMenuBoard_, &rankingBoard_}) {
        if (board->active == 0) continue;
        if (!BoardWorkRunning(*board)) {
            board->Close();
            continue;
        }
        if (!board->closeRequested) board->RequestClose();
        board->Update();
        running = running || BoardWorkRunning(*board);
    }
    return running;
}

bool CNetworkMenuLeave::WorkRunning()
{
    switch (wait) {
    case NetworkMenuLeaveWait::kSession: return IsOnlineSessionBusy();
    case NetworkMenuLeaveWait::kSessionAndBoardLoader:
        return IsOnlineSessionBusy() || IsNetworkPlayerBoardLoaderRunning();
    case NetworkMenuLeaveWait::kRankingRequests:
        if (RankingRequestsBusy()) return true;
        ranking_.Reset();
        return false;
    case NetworkMenuLeaveWait::kNothing: return false;
    }
    return false;
}

// The leave dialog of the reason; a lost link with a lobby join pending while the network layer
// runs skips it.
void CNetworkMenuLeave::OpenDialog(OnlineMenuState& state)
{
    state = OnlineMenuState::kLeaveDialog;
    int32_t message = kMessageStorefrontError;
    switch (reason) {
    case NetworkMenuLeaveReason::kStorefrontLost: message = kMessageStorefrontLost; break;
    case NetworkMenuLeaveReason::kLinkLost:
        if (!GetNetwork().IsStarted()) {
            message = kMessageNetworkStopped;
        } else if (IsLobbyJoinRequestPending()) {
            StartClosingSession(state);
            return;
        } else {
            message = kMessageLinkLost;
        }
        break;
    case NetworkMenuLeaveReason::kNone:
    case NetworkMenuLeaveReason::kStorefrontError: break;
    }
    ShowNetworkDialog(message, kNetworkMenuDialogLayer, 0);
}

void CNetworkMenuLeave::StartClosingSession(OnlineMenuState& state)
{
    SetNowLoadingPriority(kNetworkMenuDialogLayer);
    state = OnlineMenuState::kLeaveClosingSession;
}
