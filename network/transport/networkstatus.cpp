#include "network/transport/networkstatus.h"

#include "network/match/matchstream.h"
#include "network/match/onlineflags.h"
#include "network/transport/blocktransfer.h"
#include "network/transport/reliablechannel.h"
#include "network/transport/rttprobe.h"
#include "platform/sessions/sessionlayer.h"
#include "platform/storefront/onlinecontext.h"
#include "platform/storefront/steamsession.h"

namespace {

// The program's one network layer: its storefront connection words and its online mode word,
// which the title and the online menus read whatever match or room is running.
NetworkLayerStatus g_status;
int32_t g_onlineMode = 0;

bool IsMatchConnectedWithKnownSide()
{
    // The match stream keeps the match's local side (negative before one is known).
    const int32_t side = GetMatchStream().localSide;
    return IsNetworkMatchSet() && (side == 0 || side == 1);
}

}  // namespace

NetworkLayerStatus& GetNetworkLayerStatus() { return g_status; }

void ApplyServerConnectionState(bool connected)
{
    const int32_t state = connected ? 3 : 1;
    if (state == g_status.previousServerState) return;
    if (state == 3) {
        g_status.storefrontStatus |= 1u;
    } else if (g_status.storefrontStatus & 1u) {
        g_status.storefrontStatus = (g_status.storefrontStatus & ~1u) | 2u;
    }
    g_status.previousServerState = state;
}

// ---------------------------------------------------------------------------------------------
// Connection watch

void StartConnectionWatch()
{
    if (GetConnectionWatch().enabled) return;
    RestartConnectionWatch();
}

void RestartConnectionWatch()
{
    ConnectionWatch& watch = GetConnectionWatch();
    watch = ConnectionWatch{};
    watch.enabled = 1;
}

void StopConnectionWatch() { GetConnectionWatch().enabled = 0; }

void ClearConnectionWatch() { GetConnectionWatch() = ConnectionWatch{}; }

// ---------------------------------------------------------------------------------------------
// Problem kind and status tests

int32_t GetNetworkProblemKindShort()
{
    if (g_status.problemFlag != 0 || g_status.storefrontErrors[0] == 1 || g_status.storefrontErrors[1] == 1)
        return ProblemCode(NetworkProblem::kStorefrontError);
    if (g_status.storefrontStatus & 2u) return ProblemCode(NetworkProblem::kConnectionLost);
    if (g_status.secondStatus & 2u) return ProblemCode(NetworkProblem::kSecondLoss);
    return ProblemCode(NetworkProblem::kNone);
}

bool HasStorefrontConnectionError() { return g_status.storefrontErrors[0] != 0; }

bool IsStorefrontConnectionLost() { return (g_status.storefrontStatus & 2u) != 0; }

bool IsSecondStatusLost() { return (g_status.secondStatus & 2u) != 0; }

bool IsBattleEndCodeSet() { return g_status.battleEndCode != 0; }

void MarkMatchPeerProblem(bool inBattleScene)
{
    if (inBattleScene && IsMatchConnectedWithKnownSide()) g_status.problemFlag = 1;
}

void ClearNetworkProblemFlag() { g_status.problemFlag = 0; }

uint8_t GetNetworkProblemFlag() { return g_status.problemFlag; }

// ---------------------------------------------------------------------------------------------
// Lobby join

int32_t& OnlineModeWord() { return g_onlineMode; }

// A join waits when the storefront layer asked for one (invitation accepted or a lobby named on
// the command line) or the online flags carry one.
bool GetLobbyJoinRequest()
{
    if (LobbyJoinRequestPendingWord()) return true;
    return GetOnlineContext().sessionLayer.Find() != nullptr && IsLobbyJoinRequested();
}

void DropLobbyJoinRequest()
{
    LobbyJoinRequestPendingWord() = false;
    if (GetOnlineContext().sessionLayer.Find() != nullptr) ClearLobbyJoinRequest();
}

bool IsLobbyJoinRequestPending()
{
    if (!GetLobbyJoinRequest()) return false;
    if (IsMatchConnectedWithKnownSide() || g_onlineMode == 1) {
        DropLobbyJoinRequest();
        return false;
    }
    return true;
}

int32_t GetLobbyJoinStatus() { return GetLobbyJoinRequest() ? 0 : 3; }

// ---------------------------------------------------------------------------------------------
// Reset

void ResetMatchTransport()
{
    ResetRttProbeRing();
    StopConnectionWatch();
    GetMatchChannel().Reset();
    GetAuxSendChannel().Reset();
    GetAuxReceiveChannel().Reset();
    ResetBlockTransfer();
}
