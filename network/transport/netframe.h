// The network layer as the game frame drives it: the per-frame update that pumps the storefront
// and the session layer and steps the request worker, the connection watch, the reliable channels'
// resends and the block transfer; the connection watch's step that turns the session layer's state
// into one latched online error; the problem kinds read of the joined room; the resets the menus
// call when they leave or restart online play; and the shutdown of the online layer. The status
// words, the watch's record and the lobby join query are in networkstatus.h, which the layers the
// frame drives include instead of the frame.
#pragma once

#include <cstdint>

#include "network/transport/networkstatus.h"

// The connection watch's step of one frame: the latched error, else 0.
int32_t PollConnectionWatch();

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
// As GetNetworkProblemKind, with a failed or lost room (-1, -2) counted as no problem.
[[nodiscard]] int32_t GetNetworkProblemKindKeepingRoom(const JoinedRoomView& room);

// The storefront's queued events and call results, delivered once a frame on the game thread.
void RunStorefrontCallbacks();
// One frame of the network layer.
void PerFrameNetworkUpdate();

// Resets: safe at any time and idempotent.
void ResetNetworkSession();
void ResetNetworkSessionAndJoin();
// Restarts the session layer's services for a new sign-in, the server status watch from unknown
// (a loss seen in an earlier session is forgotten): 0, or -999 when the server status callbacks
// could not be registered.
int32_t ResetOnlineServices();
// Ends every online activity (leaving online play, exit).
void ShutdownNetworkLayer();
