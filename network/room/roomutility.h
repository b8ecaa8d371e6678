// Small room queries that the room steps and the online menu screens share.
#pragma once

#include <cstdint>
#include <vector>

class CNetworkRoom;
class CPlayerMatchRoomSettings;

// The room is in its lobby phase (IsRoomLobbyState).
[[nodiscard]] bool IsRoomInLobbyPhase(const CNetworkRoom& room);
// Rule `number` (1 to 17) of a room's settings, as the room's rules are numbered: the settings
// record keeps rule N in its word N - 1.
[[nodiscard]] int32_t RoomRule(const CPlayerMatchRoomSettings& settings, int32_t number);
// The same rule of the current room settings.
[[nodiscard]] int32_t CurrentRoomRule(int32_t number);
// The room's battle runs (kInBattle) and the local member watches it from the queue.
[[nodiscard]] bool IsWatchingAsSpectator(const CNetworkRoom& room);
