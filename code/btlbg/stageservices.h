// The stage's part of the battle frame: after the camera step the stage takes its view values
// and updates (blackout, objects); after the cockpit the stage is drawn. Connecting the stage to
// a battle also answers the stage's questions about the battle (paused, full stop).
#pragma once

#include "code/btlbg/stagedraw.h"
#include "code/btlfunc/world/btlservices.h"

class CBattleWorld;

class CBattleStageServices : public IBattleStageServices {
public:
    void StageFrame() override;
    void DrawStage() override;
};

// Makes the stage the battle's stage neighbour and the current battle the source of its halt
// questions (paused or network-stopped, full stop). `scene` brings what the scenes around the
// battle answer: the intro's stage-drawing switch, the talk's grey-scale mode and the replay
// viewer's pause; its halt hooks are replaced by the battle's.
void ConnectBattleStage(CBattleWorld& battle, const StageBattleSource& scene = {});
