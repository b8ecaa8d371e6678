#include "code/scene/battlescene.h"

#include "code/btlbg/btlannounce.h"
#include "code/btlbg/stageservices.h"
#include "code/btlfunc/btlglobals.h"
#include "code/btlfunc/btlmove.h"
#include "code/btlfunc/btlobjaction.h"
#include "code/btlfunc/btlobject.h"
#include "code/btlfunc/btlprocess.h"
#include "code/btlfunc/btlreplayseek.h"
#include "code/btlfunc/btlroundflow.h"
#include "code/btlfunc/btlroutine.h"
#include "code/scene/battlesystemframe.h"
#include "code/scene/battleend.h"
#include "code/scene/battleintro.h"
#include "code/scene/battlesequencer.h"
#include "code/scene/replayplaybackguide.h"
#include "code/replay/replaycontrol.h"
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

// The playback's progress, takeover notes, input history and button guide over the battle.
void DrawReplayOverlays()
{
    if (!GetReplayControl().IsPlaying()) return;
    DrawReplayPlaybackOverlay();
    DrawReplayInputHistory();
    DrawReplayPlaybackTexts();
}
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
    // A replay in slow motion runs a battle frame every second frame; the frame between only
    // draws. With fast forward the frames that are not drawn run in the same display frame.
    if (ReplaySlowMotionHolds()) {
        RunBattleFrame(0, 1, 0);
        DrawReplayOverlays();
        return 1;
    }
    bool running = BattleSceneFrame();
    CReplaySeekControl& seek = GetReplaySeekControl();
    seek.extraFrame = 1;
    for (int n = 0; n < 3 && running && seek.IsFastFrame() && !g_scene.NextSceneDiffers(); ++n) running = BattleSceneFrame();
    seek.extraFrame = 0;
    DrawReplayOverlays();
    return running ? 1 : 0;
}
