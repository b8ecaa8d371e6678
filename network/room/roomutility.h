// Small room queries that the room steps and the online menu screens share.
#pragma once

#include <cstdint>
#include <vector>

class CNetworkRoom;

// The room is in its lobby phase: states 6 to 20, 26 and 27.
[[nodiscard]] bool IsRoomInLobbyPhase(const CNetworkRoom& room);
// The room's match runs (state 24) and the local member watches it from the queue.
[[nodiscard]] bool IsWatchingAsSpectator(const CNetworkRoom& room);
// The online menus' resource groups to load: 0 to 30 without 21 (flag set) or 22 (flag clear).
void BuildMenuResourceList(bool flag, std::vector<int32_t>& groups);
