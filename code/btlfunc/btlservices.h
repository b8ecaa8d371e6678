// The services the battle frame step calls in neighbouring subsystems and in battle parts that
// are built elsewhere (hits, push boxes, camera, stage, HUD, rounds, online layers). Every
// operation has its least working form here: nothing happens, queries answer "no". The real
// subsystems and the tests' recording fakes override what they provide.
#pragma once

#include <cstdint>
#include <string_view>

class CHARA_DATA;
struct CJudraEffect;

class IBattleFrameServices {
public:
    virtual ~IBattleFrameServices() = default;

    // Logging and end-of-frame work.
    virtual void WriteBattleLogLine(std::string_view, bool) {}
    virtual void EndOfFrameWork() {}  // reset draw list, temp allocations, texture cache, effect tags

    // Frame preparation.
    virtual int32_t ComputeNetworkStopPending() { return 0; }
    virtual void DrawDemoLogo() {}
    virtual bool CreditInserted() { return false; }
    virtual void StepDeferredAchievements(bool, bool) {}

    // Round creation.
    virtual void ResetTrainingForRound() {}
    virtual void InitBattleRound() {}
    virtual void ResetRttProbeRing() {}
    // The match layer's battle counter, raised by 1 each time (network battles seed with it).
    virtual int32_t TakeNetworkBattleCounter() { return 0; }

    // The ordered frame step.
    virtual void BattleSystemFrame() {}
    virtual void RunPatternCommands(CHARA_DATA&, int) {}
    virtual void RunEffectCollisionPass() {}
    virtual void ResolveHits() {}
    virtual void RunEffectPatternCommands() {}
    virtual void SequencerStep(bool, bool) {}
    virtual void RoundFlowFrame(bool) {}
    virtual void ResolvePushBoxes() {}
    virtual void CheckAttackCatch(CHARA_DATA&) {}
    virtual void CheckSousai(CHARA_DATA&) {}
    virtual void DetectHits(CHARA_DATA&) {}
    virtual int PendingHitCount(const CHARA_DATA&) { return 0; }
    virtual void DetectCatchHits(CHARA_DATA&) {}
    virtual void DrawRoundFlowOverlay() {}
    virtual void DrawConnectionDisplay() {}
    virtual void ExecEffectCommand(CHARA_DATA&, const CJudraEffect&) {}
    virtual void RunEffectFrameCommands() {}
    virtual void UpdateBattleCamera(int) {}
    virtual void StageFrame() {}
    virtual bool IsCutInActive() { return false; }
    virtual bool IsCutInRequestActive() { return false; }
    virtual int TalkState() { return 0; }
    virtual void BoundEffectUpdate(CHARA_DATA&) {}
    virtual void VisualStep(bool, bool, CHARA_DATA&) {}
    virtual void TutorialStep(bool, bool) {}
    virtual void FeedBattleHud() {}
    virtual void TrainingAndReplayOverlays(bool, bool) {}
    virtual void DrawCockpit() {}
    virtual void DrawStage() {}
    virtual void DrawMatchOverlays() {}
    virtual void BattleEndDispatch() {}
    virtual void SpectatorStep(bool, bool) {}
    virtual void OnlineMenusStep() {}
    virtual bool CheckSceneInterrupt() { return false; }
    virtual void LeaveSceneForInterrupt() {}
    virtual bool NextSceneDiffers() { return false; }
    virtual void FinalOverlays() {}

    // Battle scene frame: replay, training and network services.
    virtual void StepReplay() {}
    virtual bool ReplayFastForwarding() { return false; }
    virtual uint32_t ReplayFrameCounter() { return 0; }
    virtual void StopAllSoundEffects() {}
    virtual void StopMusic() {}
    virtual void ResetTrainingDummy() {}
    virtual bool IsNetworkBattle() { return false; }
    virtual int32_t LocalNetworkPlayer() { return -1; }
    virtual void StepPingDisplay() {}
    virtual bool HasRollbackSession() { return false; }
    virtual void RollbackIdle() {}  // the session's idle poll, with deferred sound play around it
    virtual int32_t RollbackFrameStep() { return 0; }
    virtual int32_t LobbyKind() { return 0; }   // 1 rank match, 2 player match
    virtual int32_t MatchRole() { return 0; }
    virtual bool NetworkErrorPending() { return false; }
    virtual void SetNetworkError(int32_t) {}
    virtual void EndOnlineSession() {}

    // Character update pass.
    virtual void CheckAirRecover(CHARA_DATA&) {}
    // The skill command check and the input distribution (defined with them).
    virtual bool RunSkillCheck(CHARA_DATA& fighter, bool secondPass);
    virtual void BoundStateStep(CHARA_DATA&) {}
    virtual void TurnToEnemy(CHARA_DATA&) {}
    virtual void MovementStep(CHARA_DATA&) {}
    virtual void CheckWallBound(CHARA_DATA&) {}
    virtual void ClampToScreen(CHARA_DATA&) {}
    virtual void EndOfMoveStep(CHARA_DATA&) {}
    virtual void ApplyPendingMoves(bool) {}
    virtual void DistributeInput();
    virtual void EraseObject(CHARA_DATA&) {}
    virtual void EraseChildren(CHARA_DATA&, uint32_t) {}
    virtual bool CheckGroundRecover(CHARA_DATA&) { return false; }
    virtual void StartMove(CHARA_DATA&) {}
    virtual void RecoverFromLoopTrace(const CHARA_DATA&, std::string_view) {}
    virtual void StepInputPairStream() {}
    virtual void StepReplayClocks() {}
    virtual void StepGlobalCountdowns() {}

    // Pattern playback.
    virtual void LandingVectorStep(CHARA_DATA&) {}  // a landing during a knock-back vector
    virtual void ApplyFrameMotion(CHARA_DATA&) {}
    virtual void ApplyFrameObjectCommands(CHARA_DATA&) {}

    // Battle release: the HUD, stage, training and announcer resources (full release), then the
    // talk, texture cache, room menu, achievements, tutorial and replay take-over steps.
    virtual void ReleaseBattleResources() {}
    virtual void ResetCutIn() {}
    virtual void AfterBattleRelease(int) {}
    virtual void SetBattleSoundsStopped() {}
};
