#include "code/btlfunc/world/btlprocess.h"

#include <algorithm>

#include "code/btlfunc/effects/btlboundeff.h"
#include "code/btlfunc/camera/btlcamera.h"
#include "code/btlfunc/hits/btlclash.h"
#include "code/btlfunc/hits/btlcombo.h"
#include "code/btlfunc/gauge/battlehud.h"
#include "code/btlfunc/camera/btldrawprio.h"
#include "code/btlfunc/effects/btleffect.h"
#include "code/btlfunc/effects/btleffectcmd.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/objects/btlpatcmd.h"
#include "code/btlfunc/hits/btlhit.h"
#include "code/btlfunc/hits/btlhitapply.h"
#include "code/btlfunc/motion/btlmove.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/input/btlinputdist.h"
#include "code/btlfunc/hits/btlpressure.h"
#include "code/btlfunc/motion/btlpush.h"
#include "code/btlfunc/replay/btlreplaylink.h"
#include "code/btlfunc/replay/btlreplayseek.h"
#include "code/btlfunc/rounds/btlroundflow.h"
#include "code/btlfunc/world/btlupdate.h"
#include "code/btlfunc/com/btlcom.h"
#include "code/replay/replaycontrol.h"
#include "code/btlfunc/training/btltrainingmode.h"
#include "code/btlfunc/training/btltrainingdummy.h"
#include "code/btlfunc/training/btltrainingrules.h"
#include "code/btlfunc/camera/btlcamerafighters.h"
#include "code/btlfunc/world/btlfightstate.h"
#include "code/btlfunc/world/btlframe.h"
#include "network/transport/networkproblem.h"
#include "code/btlfunc/effects/btleffectpasses.h"

namespace {

// The local player's fighting time of the stage, in frames: a time attack's time, which the
// stage's end books into the play's total.
void CountLocalBattleFrame(CBattleWorld& w)
{
    if (w.status.battleMode == 0 && w.g.CharaMoveMode == kCharaMoveModeEnable && w.roundFlow.state == 0 &&
        w.roundFlow.koDelay == 0 && !IsBattleFrozen(w)) {
        int32_t& frames = w.pcInfo[size_t(w.status.localSide & 1)].points.stagePoints;
        frames = int32_t(uint32_t(frames) + 1u);
    }
}

// Whether the battle-end command may be dispatched now. A command that stays in the battle (the
// next round, the end of a replay) runs in the frame the round flow wrote it, as every frame does.
// In a rollback session a command that leaves the battle waits until the frame from which it has
// stood is confirmed by both peers, and never leaves from a re-simulated frame: a press predicted
// for the peer (a skip of the result) can end the battle on one side only, and the side that left
// would keep its peer waiting for input that never comes. Waiting frames ask too (`inFrame`
// false): the peer that left first sends nothing more, so the last confirmation can arrive while
// this side waits for input.
bool BattleEndMayDispatch(CBattleWorld& w, bool inFrame)
{
    const int32_t command = w.g.BattleEndCommand;
    if (command == 0) {
        w.battleEndSince = CBattleWorld::kNoBattleEnd;
        return true;
    }
    IBattleOnlineServices& online = *w.Services().online;
    if (command == 200 || command == 255 || !online.HasRollbackSession()) return true;
    // A rollback to a frame before the recorded one that still holds the command moves it back.
    if (w.battleEndSince == CBattleWorld::kNoBattleEnd || w.matchFrame < w.battleEndSince)
        w.battleEndSince = w.matchFrame;
    if (inFrame && online.IsResimulatedFrame()) return false;
    return w.battleEndSince <= online.ConfirmedLogicFrame();
}

// The battle-end dispatch of the frame. Once a network battle has left, its session runs no battle
// frame again (a later re-simulation would load a battle that is gone).
void DispatchBattleEnd(CBattleWorld& w, bool inFrame)
{
    if (!BattleEndMayDispatch(w, inFrame)) return;
    BATTLE_SERVICES& s = w.Services();
    const int32_t command = w.g.BattleEndCommand;
    const bool network = s.online->HasRollbackSession();
    s.sequencer->BattleEndDispatch();
    if (network && command != 0 && command != 200 && command != 255) s.online->StopRollbackSimulation();
}

} // namespace

void RunPlayerPrePass()
{
    CBattleWorld& w = Battle();
    for (int slot = 0; slot < kFighterSlots; ++slot) {
        if (w.Player(slot).inUse) RunPatternCommands(w.Player(slot), 3);
    }
}

void RunFighterCommandPass()
{
    CBattleWorld& w = Battle();
    const FIGHTER_ORDER order = GetFightersByDrawPriority();
    for (int i = 0; i < order.count; ++i) RunPatternCommands(*order.fighters[size_t(i)], 0);
}

void RunPlayerFrameCommands()
{
    CBattleWorld& w = Battle();
    for (int slot = 0; slot < kFighterSlots; ++slot) {
        PLAYER_DATA& p = w.Player(slot);
        if (!p.inUse || p.changeKind == 0 || IsBattleFrozen(w) || p.held || !p.currentFrame) continue;
        ClearCommandSoundLatch();
        // The frame record is taken anew after every command: a command may change the frame.
        for (int i = 0; p.currentFrame && i < p.currentFrame->EffectCount(); ++i) {
            ExecEffectCommand(p, p.currentFrame->effectSlots[size_t(i)]);
        }
        p.changeKind = 0;
    }
}

void StopMusicIfChanged(int mode)
{
    CBattleWorld& w = Battle();
    if (mode == 1) {
        BATTLE_SERVICES& s = w.Services();
        if (s.sound->PlayingMusicNumber() != s.sound->BattleMusicNumber()) s.sound->StopMusic();
    }
    w.stopList.Reset();
}

void CloseBattlePauseMenuAndRelease(int mode)
{
    ClearTrainingStateRequests();
    StopMusicIfChanged(mode);
    StopBattleSounds(mode);
    ReleaseBattle(1, 1);
}

void StopBattleSounds(int mode)
{
    CBattleWorld& w = Battle();
    if (mode == 1) {
        w.Services().sound->StopMusic();
        w.Services().sound->StopAllSoundEffects();
    }
    w.g.BattleFastForward = 0;
}

int PrepareBattleFrame(const BATTLE_FRAME_FLAGS& flags)
{
    CBattleWorld& w = Battle();
    BATTLE_SERVICES& s = w.Services();
    if (flags.draw) {
        s.online->ComputeNetworkStopPending();
        w.g.NetworkStopPending = s.online->ComputeNetworkStopPending();
        w.g.NetworkStop = w.g.NetworkStopPending;
        if (w.status.demo) {
            s.hud->DrawDemoLogo();
            if (w.status.fightFrames > 3600u || w.status.liveFrames > 3600u) {
                s.core->WriteBattleLogLine("DemoBattle TimeOut", true);
                w.g.BattleEndCommand = 1;
            }
            // A credit for play or a side asking to play marks the demonstration as cut short.
            if (GetAppCredit().CanStartPlay()) w.status.demoCancelled = 1;
        }
        // The per-frame object-number marks of every object in use: the fighter slots, then the
        // active objects of the character list (a walk over the live objects, not the whole pool).
        for (int slot = 0; slot < kFighterSlots; ++slot) {
            if (w.Player(slot).inUse) w.Player(slot).objNumberMark = 0;
        }
        for (int i = 0; i < w.charaList.count; ++i) {
            if (CHARA_DATA* o = w.charaList.Valid(i)) o->objNumberMark = 0;
        }
    }
    if (flags.logic || flags.draw) s.core->StepDeferredAchievements(flags.logic != 0, flags.draw != 0);
    return 1;
}

void StepBattleStartFrames()
{
    CBattleWorld& w = Battle();
    BATTLE_SERVICES& s = w.Services();
    for (int n = 0; n < 6; ++n) {
        ResolveAllFighterFrames();
        RunPlayerPrePass();
        RunFighterCommandPass();
        RunEffectPatternCommands();
        UpdateBattleCharacters();
        RunPlayerFrameCommands();
        RunEffectFrameCommands();
    }
}

int CreateBattleRound()
{
    CBattleWorld& w = Battle();
    BATTLE_SERVICES& s = w.Services();
    const int32_t heldStop = w.g.NetworkStop;
    if (heldStop) w.g.NetworkStop = w.g.NetworkStopPending = 0;
    if (s.online->LobbyKind() == 2) s.online->RaiseRoomExtraMenu();
    if (s.online->IsNetworkBattle()) w.random.Seed(s.online->TakeNetworkBattleCounter());
    s.core->WriteBattleLogLine("BattleProc Create", true);
    w.g.BattleStartRequest = 0;
    w.stopList.Reset();
    ResetPressureRecords();
    w.scriptWords.renderMode = OBJECT_RENDER_MODE{};
    if (IsTrainingBattle(w)) TrainingRoundStartReset();
    s.core->WriteBattleLogLine("InitRound", true);
    w.slowMotion.Clear();
    w.g.SlowMotionSkip = 0;
    w.g.PauseFlag = 0;
    w.g.BattleFastForward = 0;
    w.g.CharaMoveMode = kCharaMoveModeDisable;
    w.g.SequencerState = 0;
    w.g.CharaLightOverride = 0;
    s.scene->InitBattleRound();
    s.lesson->LessonRoundStart();
    SetupBtlComForRound();
    ReplayRoundCreated();
    StartBattleHudRound();
    StartRoundView();
    s.core->WriteBattleLogLine("StepBattleStartFrame", true);
    StepBattleStartFrames();
    if (heldStop) w.g.NetworkStop = w.g.NetworkStopPending = 1;
    w.g.BattleCreated = 1;
    s.online->ResetRttProbeRing();
    return 1;
}

int BattleFrameStep(const BATTLE_FRAME_FLAGS& flags)
{
    CBattleWorld& w = Battle();
    BATTLE_SERVICES& s = w.Services();
    const bool logic = flags.logic != 0;
    const bool draw = flags.draw != 0;
    const bool drawingAllowed = w.g.BattleSkipDraw == 0;

    if (logic) {
        if (w.g.SequencerState != 0) s.systemFrame->BattleSystemFrame();
        const int stopLevel = IsBattleFrozen(w) ? 2 : (w.stopList.IsStopped(kFullStopId, 0) || w.g.SlowMotionSkip) ? 1 : 0;
        const bool sequencer = w.g.SequencerState != 0;
        ++w.status.stepCount;
        ResolveAllFighterFrames();
        CountLocalBattleFrame(w);
        if (sequencer && stopLevel == 0) RunPlayerPrePass();
        if (stopLevel < 2) RunEffectCollisionPass();
        if (sequencer && stopLevel == 0) {
            ResolveHits();
            RunFighterCommandPass();
        }
        if (stopLevel < 2) RunEffectPatternCommands();
        w.status.frameAdvanced = 0;
        if (stopLevel < 2) {
            ++w.status.logicFrames;
            ++w.matchFrame;
            if (w.g.CharaMoveMode == kCharaMoveModeEnable) {
                ++w.status.fightFrames;
                w.status.frameAdvanced = 1;
            }
            w.g.SlowMotionSkip = w.slowMotion.Step();
            if (s.lesson->LessonSlowFrame()) w.g.SlowMotionSkip = 1;
            if (IsRoundFlowIdle() && !w.g.SlowMotionSkip && w.g.CharaMoveMode == kCharaMoveModeEnable) {
                ++w.status.liveFrames;
            }
        }
    }
    if (logic || draw) s.sequencer->SequencerStep(logic, draw);
    if (logic) {
        const bool run = w.g.SequencerState != 0 && !IsBattleFrozen(w) && !w.g.SlowMotionSkip;
        RoundFlowFrame(run);
        if (run) {
            UpdateBattleCharacters();
            if (!w.stopList.IsStopped(kFullStopId, 0)) {
                ResolvePushBoxes();
                const FIGHTER_ORDER order = GetFightersByDrawPriority();
                for (int i = 0; i < order.count; ++i) {
                    CHARA_DATA& f = *order.fighters[size_t(i)];
                    RunPatternCommands(f, 1);
                    if (f.hitStop == 0) CheckAttackCatch(f.overrides.catchRequest, f);
                    CheckSousai(f);
                }
                const std::span<CHARA_DATA* const> fighters(order.fighters.data(), size_t(order.count));
                for (CHARA_DATA* f : fighters) DetectHits(*f, fighters);
                for (CHARA_DATA* f : fighters) {
                    if (PendingHitCount(*f) == 0) DetectCatchHits(*f, fighters);
                }
            }
        }
    }
    if (draw) DrawRoundFlowOverlay();
    if (logic) {
        RunPlayerFrameCommands();
        RunEffectFrameCommands();
        UpdateBattleCamera(true);
        s.stage->StageFrame();
        w.g.CharaLightOverride = (s.hud->IsCutInActive() || s.scene->TalkState() == 2) ? 1 : 0;
    }
    if (logic || draw) {
        for (int i = 0; i < w.charaList.count; ++i) {
            // The entry's added mark is read before the object is resolved, and the object's bound
            // effect before the battle's flags: most objects run none.
            if (w.charaList.entries[size_t(i)].flags & kCharaListAdded) continue;
            CHARA_DATA* o = w.charaList.Valid(i, w);
            if (!o) continue;
            if (o->boundEffectFrames && o->boundEffectNumber && logic && !IsBattleFrozen(w) && !w.g.SlowMotionSkip &&
                !chara::IsStoppedNow(w, *o)) {
                UpdateBoundEffect(*o);
            }
            // An object's visuals step only on a frame that draws (its logic half runs in its own
            // update): a frame of logic alone, as a rollback re-runs, does not ask for every object.
            if (draw && drawingAllowed) s.systemFrame->VisualStep(logic, draw, *o);
        }
        s.lesson->LessonStep(logic, draw);
    }
    if (logic) FeedBattleHud();
    if (logic || draw) TrainingHudStep(logic, draw && drawingAllowed, drawingAllowed);
    if (draw) {
        if (drawingAllowed) {
            DrawBattleHud();
            s.stage->DrawStage();
        }
    }
    if (logic) SortDrawOrder();
    if (draw) s.hud->DrawMatchOverlays();
    if (logic) DispatchBattleEnd(w, true);
    if (logic || draw) s.online->SpectatorStep(logic, draw);
    if (draw) s.online->OnlineMenusStep();
    if (flags.housekeeping && s.scene->CheckSceneInterrupt()) {
        s.scene->LeaveSceneForInterrupt();
        CloseBattlePauseMenuAndRelease(1);
    }
    if (s.scene->NextSceneDiffers() && draw) w.g.CharaLightOverride = 0;
    if (draw) s.hud->FinalOverlays();
    return 1;
}

int RunBattleFrame(int logic, int draw, int housekeeping)
{
    CBattleWorld& w = Battle();
    const BATTLE_FRAME_FLAGS flags{uint8_t(logic != 0), uint8_t(draw != 0), uint8_t(housekeeping != 0)};
    PrepareBattleFrame(flags);
    if (w.g.BattleStartRequest && logic) CreateBattleRound();
    const uint8_t skipDraw = w.g.BattleSkipDraw;
    for (int extra = 0;; ++extra) {
        BattleFrameStep(flags);
        w.g.BattleSkipDraw = skipDraw;
        if (!logic || !w.g.BattleFastForward || IsBattleFrozen(w)) break;
        // The sequencer clears the flag when the skipped part is over; a flag nobody clears must
        // not hold the game frame forever.
        if (extra + 1 >= kFastForwardFrameLimit) {
            w.g.BattleFastForward = 0;
            break;
        }
        w.Services().core->EndOfFrameWork();
        w.g.BattleSkipDraw = 1;
    }
    return 0;
}

int32_t NetworkWaitLimit(int32_t lobbyKind, int32_t role, bool peerSeen)
{
    if (lobbyKind == 1) return 360;
    if (lobbyKind != 2) return 0;
    if (role < 0) return 600;
    if (role == 0) return peerSeen ? 960 : 600;
    if (role == 1) return 960;
    return 0;
}

bool BattleSceneFrame()
{
    CBattleWorld& w = Battle();
    BATTLE_SERVICES& s = w.Services();
    w.g.BattleSkipDraw = 0;
    const CReplaySeekControl& seek = GetReplaySeekControl();
    if ((w.status.battleMode == 1 || w.status.battleMode == 2) && GetReplayControl().IsPlaying() && seek.fastForward &&
        !seek.slowMotion && !seek.Paused() && w.g.CharaMoveMode != kCharaMoveModeDisable && !IsBattleFrozen(w) &&
        w.g.SequencerState > 1) {
        w.g.BattleSkipDraw = (seek.frameCounter % 4) != 0 ? 1 : 0;
    }
    const int32_t request = w.g.TrainingSnapshotRequest;
    const bool blocked = IsBattleFrozen(w);
    bool keepPending = false;
    if (request == 1 || (request == 2 && w.g.TrainingSnapshotSaved)) {
        if (blocked && w.g.TrainingSnapshotHold) {
            keepPending = true;
        } else if (!blocked) {
            w.g.TrainingSnapshotBusy = 1;
            if (request == 1) {
                w.trainingSnapshot = w.SaveState();
                SaveTrainingFrameDisplay();
                w.g.TrainingSnapshotSaved = 1;
            } else {
                s.sound->StopAllSoundEffects();
                // The image holds the slot words as they were at the save; they are this slot's.
                const BATTLE_PROCESS_STATE keep = w.g;
                const std::vector<uint8_t> image = w.trainingSnapshot;
                if (w.LoadState(image)) LoadTrainingFrameDisplay();
                w.g.TrainingSnapshotSaved = keep.TrainingSnapshotSaved;
            }
            w.g.TrainingSnapshotHold = 0;
            w.g.TrainingSnapshotBusy = 0;
        }
    }
    if (!keepPending && request != 0) {
        w.g.TrainingSnapshotRequest = 0;
        if (request == 2) TrainingStateLoaded();
    }
    // The replay layer's step: the playback controls and their captures.
    if (w.g.BattleStartRequest == 0) StepReplayPlayback();
    if (!s.online->IsNetworkBattle()) return RunBattleFrame(1, 1, 1) != -1;

    if (s.online->LocalNetworkPlayer() >= 0) s.online->StepPingDisplay();
    if (s.online->HasRollbackSession()) s.online->RollbackIdle();
    const int32_t rc = s.online->RollbackFrameStep();
    if (rc == kPeerNotAnswering) {
        // A peer that has left its battle sends no more input; its end may be confirmed by now.
        if (w.g.BattleEndCommand != 0) {
            DispatchBattleEnd(w, false);
            if (w.g.BattleEndCommand == 0) return true;
        }
        w.g.NetworkWaitCounter = std::min(1800, w.g.NetworkWaitCounter + 1);
        const int32_t limit = NetworkWaitLimit(s.online->LobbyKind(), s.online->MatchRole(), w.g.PeerSeen != 0);
        if (limit > 0 && w.g.NetworkWaitCounter >= limit && !s.online->NetworkErrorPending()) {
            s.online->SetNetworkError(ProblemCode(s.online->LobbyKind() == 2 ? NetworkProblem::kOpponentLeft
                                                                              : NetworkProblem::kOpponentSilent));
            s.online->EndOnlineSession();
            return true;
        }
    } else {
        w.g.NetworkWaitCounter = 0;
        w.g.PeerSeen = 1;
    }
    if (w.g.BattleCreated) RunBattleFrame(0, 1, 0);
    RunBattleFrame(0, 0, 1);
    return rc != -1;
}

void ReleaseBattle(int fullRelease, int mode)
{
    CBattleWorld& w = Battle();
    BATTLE_SERVICES& s = w.Services();
    // A pause asked for before the release must not pause the next battle.
    w.g.PauseRequest = 0;
    RefreshBattleHaltFlags();
    ClearTrainingStateRequests();
    if (fullRelease) s.scene->ReleaseBattleResources();
    w.slowMotion.Clear();
    w.g.SlowMotionSkip = 0;
    s.hud->ResetCutIn();
    if (fullRelease) {
        ReleaseAllBtlCom();
        for (int slot = 0; slot < kFighterSlots; ++slot) w.Player(slot).ReleaseData();
        // The next battle counts its frames and numbers its patterns, attacks and moves from the
        // start, as the first battle of the run does: a replay played after other battles then
        // runs exactly as the battle it recorded.
        w.status.frameAdvanced = 0;
        w.status.logicFrames = w.status.fightFrames = w.status.liveFrames = 0;
        w.matchFrame = 0;
        w.patternSerial = 0;
        w.nextAttackSerial = 1;
        w.moveSerial = 0;
        w.bonusPoints.fill(0);
        w.charaList.changeSerial = 0;
    }
    ReleaseBattleDemoLogo();
    // The effects go back to the pool.
    ResetBattleEffects();
    s.core->FlushDeferredAchievements();
    s.scene->AfterBattleRelease(mode);
    GetReplaySeekControl().ReleaseMarks();
    w.g.SequencerState = 0;
    w.g.BattleEndCommand = 0;
}
