// What the battle engine asks of its neighbours, one interface per neighbour: the core (log and
// end-of-frame work), the scene framework, sound, the HUD, the stage, the battle sequencer, replays,
// training, and the online layers. Every operation has its least working form here: nothing
// happens, queries answer "no". A real neighbour, or a test's recording fake, replaces the one
// object it provides (BATTLE_SERVICES).
//
// IBattlePartsToBuild holds the least forms of the battle's own steps that are not built yet
// (hits, clashes, catches, effect passes, rounds); each leaves it when
// its step is built and called directly.
#pragma once

#include <cstdint>
#include <string_view>

class CHARA_DATA;
struct CJudraEffect;

class IBattleCoreServices {
public:
    virtual ~IBattleCoreServices() = default;
    virtual void WriteBattleLogLine(std::string_view, bool) {}
    virtual void EndOfFrameWork() {}  // reset draw list, temp allocations, texture cache, effect tags
    // The debug trace of a broken loop guard (prints nothing in release builds).
    virtual void RecoverFromLoopTrace(const CHARA_DATA&, std::string_view) {}
    virtual void StepDeferredAchievements(bool, bool) {}
};

class IBattleSceneServices {
public:
    virtual ~IBattleSceneServices() = default;
    virtual void InitBattleRound() {}
    virtual bool CheckSceneInterrupt() { return false; }
    virtual void LeaveSceneForInterrupt() {}
    virtual bool NextSceneDiffers() { return false; }
    virtual int TalkState() { return 0; }
    // Battle release: the HUD, stage, training and announcer resources (full release), then the
    // talk, texture cache, room menu, achievements, tutorial and replay take-over steps.
    virtual void ReleaseBattleResources() {}
    virtual void AfterBattleRelease(int) {}
};

class IBattleSoundServices {
public:
    virtual ~IBattleSoundServices() = default;
    virtual void StopAllSoundEffects() {}
    virtual void StopMusic() {}
    // The music now playing (-1: none) and the music the battle asked for.
    virtual int32_t PlayingMusicNumber() { return -1; }
    virtual int32_t BattleMusicNumber() { return -1; }
    virtual void SetBattleSoundsStopped() {}
};

class IBattleHudServices {
public:
    virtual ~IBattleHudServices() = default;
    virtual void DrawDemoLogo() {}
    virtual void DrawCockpit() {}
    virtual void DrawMatchOverlays() {}
    virtual void FinalOverlays() {}
    virtual bool IsCutInActive() { return false; }
    virtual void ResetCutIn() {}
};

class IBattleStageServices {
public:
    virtual ~IBattleStageServices() = default;
    virtual void StageFrame() {}
    virtual void DrawStage() {}
};

class IBattleSequencerServices {
public:
    virtual ~IBattleSequencerServices() = default;
    virtual void SequencerStep(bool, bool) {}
    virtual void BattleEndDispatch() {}
    virtual bool CreditInserted() { return false; }
};

class IBattleReplayServices {
public:
    virtual ~IBattleReplayServices() = default;
    virtual void StepReplay() {}
    virtual bool ReplayFastForwarding() { return false; }
    virtual uint32_t ReplayFrameCounter() { return 0; }
    virtual void StepInputPairStream() {}
    virtual void StepReplayClocks() {}
    // The replay control's mode (2 while a replay plays back).
    virtual int32_t ReplayMode() { return 0; }
};

class IBattleTrainingServices {
public:
    virtual ~IBattleTrainingServices() = default;
    virtual void ResetTrainingForRound() {}
    virtual void ResetTrainingDummy() {}
    virtual void TutorialStep(bool, bool) {}
    virtual void TrainingAndReplayOverlays(bool, bool) {}
};

class IBattleOnlineServices {
public:
    virtual ~IBattleOnlineServices() = default;
    virtual int32_t ComputeNetworkStopPending() { return 0; }
    virtual void ResetRttProbeRing() {}
    // The match layer's battle counter, raised by 1 each time (network battles seed with it).
    virtual int32_t TakeNetworkBattleCounter() { return 0; }
    virtual void DrawConnectionDisplay() {}
    virtual void SpectatorStep(bool, bool) {}
    virtual void OnlineMenusStep() {}
    virtual bool IsNetworkBattle() { return false; }
    // The match layer's first (0) and second (1) side numbers; -1 outside an online match.
    virtual int32_t MatchSideNumber(int /*which*/) { return -1; }
    virtual int32_t LocalNetworkPlayer() { return -1; }
    virtual void StepPingDisplay() {}
    virtual bool HasRollbackSession() { return false; }
    virtual void RollbackIdle() {}  // the session's idle poll, with deferred sound play around it
    virtual int32_t RollbackFrameStep() { return 0; }
    virtual int32_t LobbyKind() { return 0; }  // 1 rank match, 2 player match
    virtual int32_t MatchRole() { return 0; }
    virtual bool NetworkErrorPending() { return false; }
    virtual void SetNetworkError(int32_t) {}
    virtual void EndOnlineSession() {}
};

class IBattlePartsToBuild {
public:
    virtual ~IBattlePartsToBuild() = default;
    // The system frame and the round flow.
    virtual void BattleSystemFrame() {}
    virtual void RoundFlowFrame(bool) {}
    virtual void DrawRoundFlowOverlay() {}
    virtual void FeedBattleHud() {}
    // Pattern and effect commands, effect passes.
    virtual void RunPatternCommands(CHARA_DATA&, int) {}
    // One pattern command run on the object as if it stood in its current frame's command list
    // (scripts hand commands this way).
    virtual void RunPatternCommand(CHARA_DATA&, const CJudraIfRecord&) {}
    virtual void ExecEffectCommand(CHARA_DATA&, const CJudraEffect&) {}
    virtual void ApplyFrameObjectCommands(CHARA_DATA&) {}
    virtual void RunEffectCollisionPass() {}
    virtual void RunEffectPatternCommands() {}
    virtual void RunEffectFrameCommands() {}
    virtual bool IsCutInRequestActive() { return false; }
    // A common effect of the given pattern spawned on an object by the effect command
    // {type 8, no = pattern, operand 2 = 64, operand 3 = 4096} (a knock-back step's out effect).
    virtual void SpawnCommonEffect(CHARA_DATA&, int32_t /*pattern*/) {}
    virtual void BoundEffectUpdate(CHARA_DATA&) {}
    virtual void VisualStep(bool, bool, CHARA_DATA&) {}
    // Clashes and catches.
    virtual void CheckAttackCatch(CHARA_DATA&) {}
    virtual void CheckSousai(CHARA_DATA&) {}
    virtual void StepGlobalCountdowns() {}
};

// One object per neighbour; a null pointer is never stored (the battle falls back to its least
// forms).
struct BATTLE_SERVICES {
    IBattleCoreServices* core = nullptr;
    IBattleSceneServices* scene = nullptr;
    IBattleSoundServices* sound = nullptr;
    IBattleHudServices* hud = nullptr;
    IBattleStageServices* stage = nullptr;
    IBattleSequencerServices* sequencer = nullptr;
    IBattleReplayServices* replay = nullptr;
    IBattleTrainingServices* training = nullptr;
    IBattleOnlineServices* online = nullptr;
    IBattlePartsToBuild* parts = nullptr;
};
