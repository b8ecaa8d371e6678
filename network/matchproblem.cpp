#include "network/matchsession.h"
#include "network/netframe.h"
#include "network/rttprobe.h"

namespace {

constexpr int32_t kProblemOpponentLost = 10;
constexpr uint32_t kProbeSilenceLimit = 300;

}  // namespace

int32_t GetMatchNetworkProblem()
{
    if (const int32_t kind = GetNetworkProblemKind(); kind != 0) return kind;
    // The opponent dropped out of reach, the probes went unanswered, or nobody else is left.
    const CConnectSessionMember* chosen = GetMatchSession().chosenOpponent;
    if (chosen != nullptr && chosen->serial != 0 && chosen->peerInfo.peerState == 2) return kProblemOpponentLost;
    if (RttNoAnswerCount() >= kProbeSilenceLimit) return kProblemOpponentLost;
    if (MatchMembers().count == 1) return kProblemOpponentLost;
    return 0;
}
