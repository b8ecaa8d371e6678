/*
 * Answers small questions about a room from its state, settings and order, changing nothing.
 */
#include "network/room/roomutility.h"

#include "network/match/matchrecords.h"
#include "network/room/networkroom.h"

bool IsRoomInLobbyPhase(const CNetworkRoom& room)
{
    return IsRoomLobbyState(room.State());
}

int32_t RoomRule(const CPlayerMatchRoomSettings& settings, int32_t number)
{
    return number >= 1 && number <= 17 ? settings.rules[number - 1] : 0;
}

int32_t CurrentRoomRule(int32_t number) { return RoomRule(GetCurrentRoomSettings(), number); }

bool IsWatchingAsSpectator(const CNetworkRoom& room)
{
    // Positions 0 and 1 are the players, so watching starts at 2; a negative position fails too.
    const int32_t position = room.Order().OrderPosition(room.LocalIndex());
    return room.State() == RoomState::kInBattle && position >= 2 && position < kRoomRows;
}
