// The network layer as the game frame drives it: the per-frame update that pumps the storefront
// and the session layer and steps the request worker, the connection watch, the reliable channels'
// resends and the block transfer; the layer's status words; the connection watch that turns the
// session layer's state into one latched online error; the resets the menus call when they leave
// or restart online play; the shutdown of the online layer; and the pending lobby join query.
#pragma once

#include <cstdint>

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

// The connection watch.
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
int32_t PollConnectionWatch();
void StartConnectionWatch();
void RestartConnectionWatch();
void StopConnectionWatch();
void ClearConnectionWatch();

// What the watch and the problem kinds read of the joined-room manager.
struct JoinedRoomView {
    int32_t status = 0;      // the manager's status: 1..4 good (4 with request kinds 1..7), negative on failure
    int32_t requestKind = 0;
    int32_t detailFlag = 0;
    int32_t detailWord = 0;
    int32_t firstWord = 0;
    int32_t thirdWord = 0;
};
struct WatchVerdict {
    int32_t error = 0;
    int32_t detail = 0;
};
// The watch's classification of the joined-room manager: error 0 for a good state.
[[nodiscard]] WatchVerdict ClassifyJoinedRoom(const JoinedRoomView& room);

// Network problem kinds: 3 peer problem or storefront error, 1 connection lost, 2 second loss,
// then by the joined-room manager 0, 7, 6 (17 for detail 1), 5.
[[nodiscard]] int32_t GetNetworkProblemKind(const JoinedRoomView& room);
[[nodiscard]] int32_t GetNetworkProblemKind();
// Only the status words (the first three kinds), else 0.
[[nodiscard]] int32_t GetNetworkProblemKindShort();
// As GetNetworkProblemKind, with a failed or lost room (-1, -2) counted as no problem.
[[nodiscard]] int32_t GetNetworkProblemKindKeepingRoom(const JoinedRoomView& room);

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
int32_t& OnlineModeWord();

// One frame of the network layer.
void PerFrameNetworkUpdate();

// Resets: safe at any time and idempotent.
void ResetNetworkSession();
void ResetNetworkSessionAndJoin();
void ResetMatchTransport();
// Restarts the session layer's services for a new sign-in, the server status watch from unknown
// (a loss seen in an earlier session is forgotten): 0, or -999 when the server status callbacks
// could not be registered.
int32_t ResetOnlineServices();
// Ends every online activity (leaving online play, exit).
void ShutdownNetworkLayer();
