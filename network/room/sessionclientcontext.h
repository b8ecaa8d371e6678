// Every record of the online menus' session client in one object: the program has one; a test binds
// one per user, beside that user's online context, to run several users in one process.
#pragma once

#include "network/room/sessionattributeupdate.h"
#include "network/room/sessionclient.h"
#include "network/room/sessionsearchclient.h"
#include "network/room/sessionsequence.h"
#include "network/transport/networkstatus.h"
#include "platform/storefront/onlinecontext.h"
#include "platform/system/threadboundcontext.h"

class CNetworkRoom;
class CPlayerMatchRoomSettings;
struct NetworkMenuState;
struct RoomBattleWatch;
struct OnlineReturnFlags;

struct CSessionClientContext {
    static constexpr const char* kBoundContextName = "session client (SessionClientBinding)";
    // The storefront's threads and the loaders a user's thread starts work on its session client.
    ContextTravelsToStartedThreads<CSessionClientContext> travels;
    CSessionStepRequest steps[3];
    CCreateSessionRequest create;
    CJoinSessionRequest join;
    CLeaveGameSessionRequest leaveGame;
    CLeavePlayerSessionRequest leavePlayer;
    CSessionSequence sequence;
    CSessionSearchClient search;
    CSessionJoinTarget joinTarget;
    CSessionAttributeUpdate attributes;
    // The network frame's watch over this user's joined room and its members.
    ConnectionWatch connectionWatch;
    // The online room this user is in, made by its own unit on first use.
    OnlineContextPart<CNetworkRoom> room;
    // The settings of the room this user owns or is in, which its session data carries.
    OnlineContextPart<CPlayerMatchRoomSettings> roomSettings;
    // The online menus' words the battle screens read, what they keep of the room around its
    // battle, and the words the title reads when the player leaves the room.
    OnlineContextPart<NetworkMenuState> menuState;
    OnlineContextPart<RoomBattleWatch> battleWatch;
    OnlineContextPart<OnlineReturnFlags> returnFlags;
    // Set while the online menus hold an open session; the now-loading overlay's text number.
    uint8_t sessionOpen = 0;
    int32_t nowLoadingMessage = 0;
};

// The calling thread's session client: the bound one, else the program's own (ThreadBoundContext).
CSessionClientContext& SessionClient();
using SessionClientBinding = ThreadBoundContext<CSessionClientContext>::Binding;
