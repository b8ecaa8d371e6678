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
    BattleNoticeModeInputs in;
    in.waitingBattle = IsWaitingBattleRunning();
    if (!in.waitingBattle) return;
    const CBattleWorld& w = Battle();
    in.networkStopped = w.g.NetworkStop != 0;
    in.networkBattle = IsOnlineBattle();
    if (in.networkStopped || in.networkBattle) return;
    in.paused = w.g.PauseFlag != 0;
    in.leavingScene = GetSceneState().sceneId != kSceneBattle;
    const int32_t wanted = WantedNoticeMode(in, &CheckSceneInterrupt);
    const MatchNotice& notice = GetMatchNotice();
    if (notice.state == MatchNotice::kClosedWithError) return;
    const int32_t current =
        notice.state == MatchNotice::kSearching || notice.state == MatchNotice::kWaitingToResume ? 1 : 0;
    if (current != wanted) SetMatchNoticeMode(wanted);
}
