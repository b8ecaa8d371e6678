// The room update's own steps around the message reading and the state step: the network check
// that turns a failing connection into the battle end code while a match runs, and the lobby
// phase's housekeeping (the rollback session kept answering, the away owner's share of the phase
// barriers and of the players' entry exchange, the second refresh byte).
#include "network/match/matchsession.h"
#include "network/rollback/rollbackglue.h"
#include "network/rollback/rollbackpeers.h"
#include "network/room/networkroom.h"
#include "network/room/roombattle.h"
#include "network/room/roomutility.h"
#include "network/room/sessionsequence.h"
#include "network/transport/netframe.h"
#include "platform/storefront/networkhub.h"

namespace {

constexpr int32_t kProblemMatchStop = ProblemCode(NetworkProblem::kMatchStopped),
                  kProblemRollbackLost = ProblemCode(NetworkProblem::kRollbackPeerLost),
                  kProblemRollbackRoomLost = ProblemCode(NetworkProblem::kRollbackRoomPeerLost),
                  kProblemRollbackTimedOut = ProblemCode(NetworkProblem::kRollbackTimedOut);
// The end code a lost player-match rollback peer gives: the online session ends with it.
constexpr int32_t kEndCodeRollbackRoomLost = ProblemCode(NetworkProblem::kOpponentLeft);
// The away owner's entry broadcast: idle, or the broadcast of the players' entries runs.
constexpr int32_t kEntryBroadcastIdle = 1, kEntryBroadcastRunning = 2;

}  // namespace

int32_t GetRoomNetworkErrorKind(const CNetworkRoom& room)
{
    if (const int32_t kind = GetNetworkProblemKind(); kind != 0) return kind;
    if (room.MatchStopRequested()) return kProblemMatchStop;
    if (const int32_t rollback = GetRollbackDisconnectState(); rollback == 1 || rollback == 2)
        return rollback == 1 ? kProblemRollbackLost : kProblemRollbackRoomLost;
    // The versus screen's rollback connection timed out: reported once.
    ROLLBACK_GLUE_STATE& glue = GetRollbackGlueState();
    if (glue.connectionFailed) {
        glue.connectionFailed = false;
        return kProblemRollbackTimedOut;
    }
    return 0;
}

void CNetworkRoom::CheckRoomNetwork()
{
    // The lobby phase has its own failures (the room's error codes); a room whose battle is over
    // while the online menus already run again has nothing left to end.
    if (IsRoomInLobbyPhase(*this) || ownerIndex_ == kNoRoomMember) return;
    const RoomScreenHooks& hooks = GetRoomScreenHooks();
    if (state_ == RoomState::kBattleOver && hooks.inOnlineMenuScene && hooks.inOnlineMenuScene()) return;
    const int32_t kind = GetRoomNetworkErrorKind(*this);
    if (kind == 0) return;
    NetworkLayerStatus& status = GetNetworkLayerStatus();
    if (kind == kProblemRollbackRoomLost) {
        if (status.battleEndCode == 0) {
            status.battleEndCode = kEndCodeRollbackRoomLost;
            EndOnlineSession();
        }
        return;
    }
    if (status.battleEndCode == 0) status.battleEndCode = kind;
}

void CNetworkRoom::StepLobbyPhase()
{
    if (!IsRoomInLobbyPhase(*this)) return;
    // A peer still in its battle needs this side's answers; nothing is rolled back here.
    if (GetRollbackSession() != nullptr) PollRollbackSession(false);
    if (!IsOwner() || !rows_[localIndex_].IsBusy()) return;
    // The owner is away (training or its entry screen): it still takes part in the phase barrier
    // the first player reported, and counts the battle the players report.
    const int32_t mode = flags_.roomBattleMode;
    if (mode != 0 && (mode != 1 || !flags_.startPending) && SyncRoomPhase(mode, true) && mode == 3)
        rows_[localIndex_].activityC = rows_[localIndex_].activityD = 0;
    UpdateGameResultStep();
    StepAwayOwnerEntryBroadcast();
}

void CNetworkRoom::StepAwayOwnerEntryBroadcast()
{
    // The owner watches: it sends the players' entries on the first player's set-up message, as
    // its own match set-up would when it is seated.
    if (order_.PlayerSlot(localIndex_) >= 0) return;
    for (int32_t r = 0; r < kRoomRows; ++r) {
        if (r == localIndex_ || !rows_[size_t(r)].InUse() || !rows_[size_t(r)].IsBusy()) continue;
        if (order_.PlayerSlot(uint16_t(r)) >= 0) return;
    }
    if (flags_.setupFlag) {
        flags_.setupFlag = 0;
        entryBroadcastPending_ = 1;
    }
    if (entryBroadcastWait_ == kEntryBroadcastIdle && entryBroadcastPending_) {
        entryBroadcastPending_ = 0;
        updateBroadcast_.Start(order_.MemberAt(0), order_.MemberAt(1));
        entryBroadcastWait_ = kEntryBroadcastRunning;
    } else if (entryBroadcastWait_ == kEntryBroadcastRunning && !updateBroadcast_.Update()) {
        entryBroadcastWait_ = kEntryBroadcastIdle;
    }
}

void CNetworkRoom::StepSecondRefresh()
{
    if (!secondRefresh_) return;
    if (GetNetwork().Session().GetJoinedRoomManager().IsAnySlotRunning()) return;
    secondRefresh_ = 0;
}
