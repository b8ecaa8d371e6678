#include "code/scene/battle/battlenoticemode.h"

#include "code/btlfunc/world/btlglobals.h"
#include "code/scene/networkmenucs/matching/waitingbattle.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/framework/scenestate.h"
#include "code/sceneproc/interrupt/sceneinterrupt.h"
#include "network/match/matchnotice.h"
#include "network/match/netmatchwords.h"

int32_t WantedNoticeMode(const BattleNoticeModeInputs& in, bool (*sceneInterrupt)())
{
    // A paused battle that is being left, or a running one that an online event pulls away, only
    // polls the search: the match must not be found while the scene changes.
    if (in.paused) return in.leavingScene ? 0 : 1;
    return sceneInterrupt != nullptr && sceneInterrupt() ? 0 : 1;
}

void UpdateNetworkNoticeOverlayMode()
{
    if (!IsWaitingBattleRunning() || IsOnlineBattle()) return;
    const CBattleWorld& w = Battle();
    if (w.g.NetworkStop != 0) return;
    // A notice fading to its match keeps it: a mode switch would wind the found match down.
    const MatchNotice::State state = GetMatchNotice().state;
    if (state == MatchNotice::kOff || state == MatchNotice::kFadingToMatch || state == MatchNotice::kFaded ||
        state == MatchNotice::kHandedOver)
        return;
    BattleNoticeModeInputs in;
    in.paused = w.g.PauseFlag != 0;
    in.leavingScene = GetSceneState().sceneId != kSceneBattle;
    // The paused battle shows the notice's second key-guide text (the pause menu holds the keys).
    SetMatchNoticeWaiting(in.paused ? 1 : 0, WantedNoticeMode(in, &CheckSceneInterrupt));
}
