/*
 * Looks for a reason to treat the running match as disconnected and returns its problem code, or 0
 * when no check fires. Checks run in a fixed order and the first hit wins. Nothing is stored here;
 * each call reads the session, probe, rollback and room state afresh.
 */
#include "network/match/matchsession.h"
#include "network/transport/netframe.h"
#include "network/rollback/rollbackpeers.h"
#include "network/transport/rttprobe.h"
#include "platform/storefront/networkhub.h"

namespace {

constexpr int32_t kProblemOpponentLost = ProblemCode(NetworkProblem::kOpponentLost);
constexpr uint32_t kProbeSilenceLimit = 300;
constexpr int32_t kDisconnectRoomFailed = ProblemCode(NetworkProblem::kRoomRequestFailed);

}  // namespace

int32_t GetMatchNetworkProblem()
{
    if (const int32_t kind = GetNetworkProblemKind(); kind != 0) return kind;
    // The opponent dropped out of reach, the probes went unanswered, or nobody else is left.
    const CConnectSessionMember* chosen = GetMatchSession().chosenOpponent;
    // A chosen opponent with serial 0 is skipped, so its peerState cannot raise a problem.
    if (chosen != nullptr && chosen->serial != 0 && chosen->peerInfo.peerState == 2) return kProblemOpponentLost;
    if (RttNoAnswerCount() >= kProbeSilenceLimit) return kProblemOpponentLost;
    if (MatchMembers().count == 1) return kProblemOpponentLost;
    return 0;
}

int32_t GetMatchDisconnectReason()
{
    const MatchSession& s = GetMatchSession();
    if (s.onlineMode != 1 || !s.stream.networkBattle) return 0;
    if (const int32_t rollback = GetRollbackDisconnectState(); rollback == 1 || rollback == 2)
        return ProblemCode(rollback == 1 ? NetworkProblem::kRollbackPeerLost : NetworkProblem::kRollbackRoomPeerLost);
    if (const int32_t kind = GetNetworkProblemKindShort(); kind != 0) return kind;
    // While the result state is idle, the live opponent checks decide; in other states only the
    // joined room's status does.
    if (s.resultState == kResultIdle) return GetMatchNetworkProblem();
    const CGameSessionJoinedRoomManager& room = GetNetwork().Session().GetJoinedRoomManager();
    const int32_t status = room.GetStatus();
    // Statuses -1 and -2 are not failures here.
    if ((status == 4 && room.State() == 8) || status == -3 || (status < 0 && status != -1 && status != -2)) {
        return kDisconnectRoomFailed;
    }
    return 0;
}
