// Every record of the online menus' session client in one object: the program has one; a test binds
// one per user, beside that user's online context, to run several users in one process.
#pragma once

#include "network/room/sessionattributeupdate.h"
#include "network/room/sessionclient.h"
#include "network/room/sessionsearchclient.h"
#include "network/room/sessionsequence.h"
#include "platform/storefront/onlinecontext.h"
#include "platform/system/threadboundcontext.h"

class CNetworkRoom;

struct CSessionClientContext {
    static constexpr const char* kBoundContextName = "session client (SessionClientBinding)";
    CSessionStepRequest steps[3];
    CCreateSessionRequest create;
    CJoinSessionRequest join;
    CLeaveGameSessionRequest leaveGame;
    CLeavePlayerSessionRequest leavePlayer;
    CSessionSequence sequence;
    CSessionSearchClient search;
    CSessionJoinTarget joinTarget;
    CSessionAttributeUpdate attributes;
    // The online room this user is in, made by its own unit on first use.
    OnlineContextPart<CNetworkRoom> room;
};

// The calling thread's session client: the bound one, else the program's own (ThreadBoundContext).
CSessionClientContext& SessionClient();
using SessionClientBinding = ThreadBoundContext<CSessionClientContext>::Binding;
