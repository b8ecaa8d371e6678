#include "code/scene/battlescene.h"

#include "code/btlbg/btlannounce.h"
#include "code/btlbg/stageservices.h"
#include "code/btlfunc/btlglobals.h"
#include "code/btlfunc/btlmove.h"
#include "code/btlfunc/btlobjaction.h"
#include "code/btlfunc/btlobject.h"
#include "code/btlfunc/btlprocess.h"
#include "code/btlfunc/btlroundflow.h"
#include "code/btlfunc/btlroutine.h"
#include "code/scene/battlesystemframe.h"
#include "code/scene/battleend.h"
#include "code/scene/battleintro.h"
#include "code/scene/battlesequencer.h"
#include "code/scene/tutorial/tutomanager.h"
#include "code/sceneproc/sceneproc.h"

namespace {
// The scene side of the program's battle: the round set-up the battle asks for before each round.
class CProgramBattleScene : public IBattleSceneServices {
public:
    void InitBattleRound() override
    {
        CBattleWorld& w = Battle();
        InitAnnouncersForRound(0, RoundIntroState());
        GetBattleIntro().Reset();
        ResetRoundFlowState();
        w.roundTimer.Start();
        w.roundWins.PrepareRound(false);
        // Each fighter starts the round whole, on its side, in its entrance.
        for (int32_t slot = 0; slot < kFighterSlots; ++slot) {
            PLAYER_DATA& p = w.Player(slot);
            if (!p.inUse || p.player.data == nullptr) continue;
            p.health = p.recoverableHealth = GetMaxHp(p);
            p.roundEndFlags = 0;
            p.input.Clear();
            p.rawInput.Clear();
        }
        for (int32_t slot = 0; slot < 2; ++slot) {
            PLAYER_DATA& p = w.Player(slot);
            if (!p.inUse || p.player.data == nullptr) continue;
            chara::TurnToEnemy(p);
            chara::SetEntranceMove(p);
        }
        PlaceFightersAtSides(false);
    }
    bool NextSceneDiffers() override { return GetSceneState().sceneId != kSceneBattle; }
};
CProgramBattleScene g_scene;
// The system frame: pause requests and the pause menu, serviced before every logic frame.
CBattleSystemFramePart g_systemFrame;
}  // namespace

void ConnectProgramBattle()
{
    CBattleWorld& w = Battle();
    ConnectBattleSequencer(w);
    ConnectBattleStage(w);
    w.ConnectServices(g_scene);
    w.ConnectServices(g_systemFrame);
    ConnectLessonBattle();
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
    return BattleSceneFrame() ? 1 : 0;
}
