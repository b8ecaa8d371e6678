#include "code/scene/networkmenucs/networkmenuexit.h"

#include <cstdio>

#include "code/sceneproc/sceneproc.h"
#include "network/match/onlineflags.h"

namespace {

CNetworkMenuExitRequest g_request;
OnlineMenuReturnRecord g_return;

void LeaveForTitle()
{
    GetSceneState().titleEntryMode = 1;
    ChangeScene(kSceneTitle);
    GetOnlineReturnFlags().onlineReturn = 0;
}

}  // namespace

CNetworkMenuExitRequest& GetNetworkMenuExitRequest() { return g_request; }
OnlineMenuReturnRecord& GetOnlineMenuReturnRecord() { return g_return; }

void ApplyNetworkMenuExitRequest()
{
    switch (g_request.kind) {
    case 0:
    case 2:
    case 3:
    case 9:
    case 10: return;
    case 11: LeaveForTitle(); return;
    default:
        // The battle, character select and replay set-ups of the other kinds come with the modes
        // that ask for them; until then such a request ends at the title instead of in a scene
        // that was never set up.
        std::fprintf(stderr, "online menu: exit kind %d is not available, back to the title\n", g_request.kind);
        LeaveForTitle();
        return;
    }
}
