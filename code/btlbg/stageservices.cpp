/*
 * Links battle and stage both ways: the battle calls the stage through one shared service object,
 * and the stage asks the current battle whether it is halted.
 */
#include "code/btlbg/stageservices.h"

#include "code/btlbg/cutinblackout.h"
#include "code/btlbg/stagedraw.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/motion/btlstop.h"

namespace {

CBattleStageServices Services;

bool BattlePaused()
{
    // With no current battle both halt questions answer no.
    const CBattleWorld* w = CurrentBattle();
    return w != nullptr && (w->g.NetworkStop != 0 || w->g.PauseFlag != 0);
}

bool BattleFullStop()
{
    const CBattleWorld* w = CurrentBattle();
    return w != nullptr && w->stopList.IsStopped(kFullStopId, 0) != 0;
}

}  // namespace

void CBattleStageServices::StageFrame()
{
    // The camera reads these before its next update.
    SetBattleCameraStageView();
    UpdateStage();
}

void CBattleStageServices::DrawStage() { DrawBattleStage(); }

void ConnectBattleStage(CBattleWorld& battle, const StageBattleSource& scene)
{
    battle.ConnectServices(Services);
    // The hooks go into a copy, which keeps the other answers the caller put in scene.
    StageBattleSource source = scene;
    source.paused = BattlePaused;
    source.fullStop = BattleFullStop;
    SetStageBattleSource(source);
    ConnectBattleBlackoutToStage();
    SetBattleCameraStageView();
}
