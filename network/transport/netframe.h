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

// The joined-room manager's status word as the watch reads it: positive while all is well,
// negative once the room failed.
enum class JoinedRoomStatus : int32_t {
    kEnded = -3,  // the room's request failed or it could not take a member: its error says why
    kLost = -2,   // the owner ended this member's session
    kGone = -1,   // the room went away under the session
    kInSession = 1,
    kLeft = 2,
    kBusy = 3,  // a request of the manager's own runs
    kIdle = 4,  // good while the held request's kind is 1..7; kind 8 is a failed request
};

// What the watch and the problem kinds read of the joined-room manager.
struct JoinedRoomView {
    JoinedRoomStatus status = JoinedRoomStatus(0);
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
// As GetNetworkProblemKind, with a gone or lost room counted as no problem.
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
