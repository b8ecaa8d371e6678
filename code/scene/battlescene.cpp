#include "code/scene/battlescene.h"

#include "code/btlbg/btlannounce.h"
#include "code/btlbg/stageservices.h"
#include "code/btlfunc/btlglobals.h"
#include "code/btlfunc/btlprocess.h"
#include "code/scene/battleintro.h"
#include "code/scene/battlesequencer.h"
#include "code/sceneproc/sceneproc.h"

void ConnectProgramBattle()
{
    CBattleWorld& w = Battle();
    ConnectBattleSequencer(w);
    ConnectBattleStage(w);
}

int32_t BattleSceneProc()
{
    CBattleWorld& w = Battle();
    SceneState& scene = GetSceneState();
    // The entry parameter is the battle's start request: the first logic frame creates a round.
    if (scene.entryParameter != 0) {
        w.g.BattleStartRequest = 1;
        scene.entryParameter = 0;
    }
    // Every round opens with its intro: announcers and the intro's fade start again.
    if (w.g.BattleStartRequest != 0) {
        InitAnnouncersForRound(0, RoundIntroState());
        GetBattleIntro().Reset();
    }
    return BattleSceneFrame() ? 1 : 0;
}
