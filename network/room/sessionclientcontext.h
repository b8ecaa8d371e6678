// Every record of the online menus' session client in one object: the program has one; a test binds
// one per user, beside that user's online context, to run several users in one process.
#pragma once

#include "network/room/sessionattributeupdate.h"
#include "network/room/sessionclient.h"
#include "network/room/sessionsearchclient.h"
#include "network/room/sessionsequence.h"

struct CSessionClientContext {
    CSessionStepRequest steps[3];
    CCreateSessionRequest create;
    CJoinSessionRequest join;
    CLeaveGameSessionRequest leaveGame;
    CLeavePlayerSessionRequest leavePlayer;
    CSessionSequence sequence;
    CSessionSearchClient search;
    CSessionJoinTarget joinTarget;
    CSessionAttributeUpdate attributes;
};

CSessionClientContext& SessionClient();

class SessionClientBinding {
public:
    explicit SessionClientBinding(CSessionClientContext& context);
    ~SessionClientBinding();
    SessionClientBinding(const SessionClientBinding&) = delete;
    SessionClientBinding& operator=(const SessionClientBinding&) = delete;

private:
    CSessionClientContext* previous_;
};
