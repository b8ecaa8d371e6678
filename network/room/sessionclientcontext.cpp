// The parts of the session client, reached through the getters their own headers declare. The
// getters live here, in the context's own unit, so that the parts (the requests, the sequence, the
// search, the attribute update and the room) need not include the context that holds them all.
// Every getter answers for the session client of the calling thread.
#include "network/room/sessionclientcontext.h"

#include "network/match/matchrecords.h"
#include "network/match/onlineflags.h"
#include "network/room/networkroom.h"
#include "network/room/roombattle.h"

CSessionClientContext& SessionClient()
{
    return ThreadBoundContext<CSessionClientContext>::Current();
}

std::span<CSessionStepRequest, 3> SessionStepRequests()
{
    return SessionClient().steps;
}

CCreateSessionRequest& SessionCreateRequest()
{
    return SessionClient().create;
}

CJoinSessionRequest& SessionJoinRequest()
{
    return SessionClient().join;
}

CLeaveGameSessionRequest& SessionLeaveGameRequest()
{
    return SessionClient().leaveGame;
}

CLeavePlayerSessionRequest& SessionLeavePlayerRequest()
{
    return SessionClient().leavePlayer;
}

ConnectionWatch& GetConnectionWatch()
{
    return SessionClient().connectionWatch;
}

CSessionSequence& SessionSequence()
{
    return SessionClient().sequence;
}

CSessionJoinTarget& SessionJoinTarget()
{
    return SessionClient().joinTarget;
}

CSessionSearchClient& SessionSearch()
{
    return SessionClient().search;
}

CSessionAttributeUpdate& SessionAttributeUpdate()
{
    return SessionClient().attributes;
}

CNetworkRoom& GetNetworkRoom()
{
    return SessionClient().room.Get([] { return new CNetworkRoom; });
}

CPlayerMatchRoomSettings& GetCurrentRoomSettings()
{
    return SessionClient().roomSettings.Get([] { return new CPlayerMatchRoomSettings; });
}

NetworkMenuState& GetNetworkMenuState()
{
    return SessionClient().menuState.Get([] { return new NetworkMenuState; });
}

RoomBattleWatch& GetRoomBattleWatch()
{
    return SessionClient().battleWatch.Get([] { return new RoomBattleWatch; });
}

OnlineReturnFlags& GetOnlineReturnFlags()
{
    return SessionClient().returnFlags.Get([] { return new OnlineReturnFlags; });
}

uint8_t& OnlineMenuSessionOpenFlag()
{
    return SessionClient().sessionOpen;
}

int32_t& NowLoadingMessageNumber()
{
    return SessionClient().nowLoadingMessage;
}
