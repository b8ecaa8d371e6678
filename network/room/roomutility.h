// Small room queries that the room steps and the online menu screens share.
#pragma once

#include <cstdint>
#include <vector>

class CNetworkRoom;

// The room is in its lobby phase: states 6 to 20, 26 and 27.
[[nodiscard]] bool IsRoomInLobbyPhase(const CNetworkRoom& room);
// The room's match runs (state 24) and the local member watches it from the queue.
[[nodiscard]] bool IsWatchingAsSpectator(const CNetworkRoom& room);
