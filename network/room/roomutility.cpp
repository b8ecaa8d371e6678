#include "network/room/roomutility.h"

#include "network/room/networkroom.h"

bool IsRoomInLobbyPhase(const CNetworkRoom& room)
{
    const int32_t state = room.State();
    return (state >= 6 && state <= 20) || state == 26 || state == 27;
}

bool IsWatchingAsSpectator(const CNetworkRoom& room)
{
    const int32_t position = room.Order().OrderPosition(room.LocalIndex());
    return room.State() == 24 && position >= 2 && position < kRoomRows;
}
