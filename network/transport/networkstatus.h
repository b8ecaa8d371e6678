// The network layer's status words and the connection watch's record, the problem kind read of
// the status words alone, the pending lobby join query and the match transport's reset: what the
// match layers below the frame read and reset, apart from the frame (netframe.h) that drives them.
#pragma once

#include <cstdint>

#include "network/transport/networkproblem.h"

// The layer's status words.
struct NetworkLayerStatus {
    uint8_t problemFlag = 0;          // a connected online battle saw its peer fail
    uint32_t storefrontStatus = 0;    // bit 0 connected to the servers, bit 1 lost after connected
    uint32_t secondStatus = 0;        // bit 1: a second loss condition
    uint8_t storefrontErrors[2] = {}; // connection and sign-in errors of the storefront callbacks
    int32_t previousServerState = -1; // 1 not connected, 3 connected
    uint8_t serverWatch = 0;          // the server status watch runs
    int32_t battleEndCode = 0;        // set by the online battle scene, cleared by the session reset
};
NetworkLayerStatus& GetNetworkLayerStatus();

// One answer of the server status watch: moves bit 0 to bit 1 only when it was connected before.
void ApplyServerConnectionState(bool connected);

// The connection watch. Its record belongs to the room's session client context
// (sessionclientcontext.h), one per user.
enum : int32_t {
    kWatchMemberError = -1000,
    kWatchRoomFailed = -999,
    kWatchRoomLost = -998,
    kWatchRoomEnded = -997,
    kWatchRoomBadState = -996,
};
struct ConnectionWatch {
    uint8_t enabled = 0;
    int32_t frameCounter = 0;
    int32_t latchedError = 0;
    int32_t errorDetail = 0;
};
ConnectionWatch& GetConnectionWatch();
void StartConnectionWatch();
void RestartConnectionWatch();
void StopConnectionWatch();
void ClearConnectionWatch();

// Only the status words (the first three network problem kinds), else none.
[[nodiscard]] int32_t GetNetworkProblemKindShort();

[[nodiscard]] bool HasStorefrontConnectionError();
[[nodiscard]] bool IsStorefrontConnectionLost();
[[nodiscard]] bool IsSecondStatusLost();
[[nodiscard]] bool IsBattleEndCodeSet();

// Sets the problem flag while a connected match with a known local side runs its battle scene.
void MarkMatchPeerProblem(bool inBattleScene);
void ClearNetworkProblemFlag();
[[nodiscard]] uint8_t GetNetworkProblemFlag();

// Pending lobby join: pending while a join waits and may be acted on; a connected match with a
// known local side, or a rank match, drops the request.
[[nodiscard]] bool IsLobbyJoinRequestPending();
[[nodiscard]] bool GetLobbyJoinRequest();
// Clears the request (both the online flags' word and the storefront layer's).
void DropLobbyJoinRequest();
[[nodiscard]] int32_t GetLobbyJoinStatus();
// The online mode of the match being set up: 1 rank match, 2 room match, 0 none.
enum : int32_t { kOnlineModeNone = 0, kOnlineModeRankMatch = 1, kOnlineModeRoomMatch = 2 };
int32_t& OnlineModeWord();

// The match transport back to idle: the RTT probe ring, the connection watch, the match and
// auxiliary channels and the block transfer. Safe at any time and idempotent.
void ResetMatchTransport();
