#include "code/scene/networkmenucs/networkmenuexit.h"

#include <cstdio>

#include "code/btlfunc/world/btlframe.h"
#include "code/sceneproc/gamemode.h"
#include "code/sceneproc/sceneproc.h"
#include "code/scene/replayviewer/replayrecords.h"
#include "code/sceneproc/volumes.h"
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

// What every leave for play does first: the credit overlay's side texts go and the music, voice
// and effect volumes come back from the player's settings (the menus may have faded them).
void CommonLeaveSteps()
{
    ClearCreditSideTexts();
    ReapplyAllVolumes();
}

// Character select in free mode; the online menu is entered again afterwards through the return
// record.
void LeaveForFreeCharacterSelect()
{
    CommonLeaveSteps();
    constexpr int32_t kFreePlay = 8;
    StartGameMode(0, 0, -1, kFreePlay, true, -1);
    OnlineMenuReturnRecord& back = g_return;
    back = OnlineMenuReturnRecord{};
    back.active = 1;
    back.flag = g_request.flag;
    back.word = 1;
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
    case 1: LeaveForFreeCharacterSelect(); return;
    case 11: LeaveForTitle(); return;
    case 8:
        // A replay of the online lists: played through the versus screen (source 2); one that
        // cannot be played ends at the title.
        CommonLeaveSteps();
        if (g_request.argument != 0 &&
            StartReplayPlayback(2, reinterpret_cast<const uint8_t*>(g_request.argument)) == 1) {
            return;
        }
        LeaveForTitle();
        return;
    default:
        // The battle, character select and replay set-ups of the other kinds come with the modes
        // that ask for them; until then such a request ends at the title instead of in a scene
        // that was never set up.
        std::fprintf(stderr, "online menu: exit kind %d is not available, back to the title\n", g_request.kind);
        LeaveForTitle();
        return;
    }
}
