#include "code/scene/battle/battlesystemframe.h"

#include "code/btlfunc/info/btlpcinfo.h"

#include "code/btlfunc/rounds/btllessonmode.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/input/btlinputdist.h"
#include "code/scene/trainingmenu/trainingmenudriver.h"
#include "code/btlfunc/training/btltrainingdummy.h"
#include "code/btlfunc/training/btltrainingmode.h"
#include "code/btlfunc/training/btltrainingrules.h"
#include "code/replay/dummyrecorder.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/btlfunc/replay/btlreplaylink.h"
#include "code/btlfunc/replay/btlreplayseek.h"
#include "code/btlfunc/rounds/btlroundflow.h"
#include "code/replay/replaycontrol.h"
#include "code/scene/battle/battleobjectdraw.h"
#include "code/scene/charaselect/charaselectchoices.h"
#include "code/scene/replayviewer/replayrecords.h"
#include "code/scene/battle/pausemenu.h"
#include "code/scene/trainingmenu/trainingcharasettings.h"
#include "code/scene/trainingmenu/trainingmenuscreens.h"
#include "code/scene/tutorial/tutomanager.h"
#include "code/padinput/padstate.h"
#include "code/savedata/systemsavedata.h"
#include "code/savedata/trainingsetting.h"
#include "code/scene_sub/pauseholdgauge.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/replays/replaysetup.h"
#include "base/bytestream.h"
#include "network/match/onlineflags.h"

namespace {

constexpr int32_t kSequencerLeaving = 11;
constexpr int32_t kTitleEntrySingleMenu = 10000;

// The slow speeds' running sum: settings 1-5 add to it each battle frame and hold one game frame
// whenever it reaches 10.
int32_t g_battleSpeedAccumulator = 0;

// Hold-to-pause: the player whose held pause button is counted (-1 none), the frames it has been
// held, and the count of a hold let go this frame before it completed.
int32_t g_holdPlayer = -1;
int32_t g_holdFrames = 0;
int32_t g_releasedHold = 0;


bool StartFires(const CPadState& state, bool held)
{
    if (state.IsEmpty()) return false;
    return held ? state.Test(kPadMaskStart, 0) : state.TestStart(1);
}

bool ReadPauseButton(int32_t player, bool held)
{
    CPadState state;
    if (player != kAnyPausePad) {
        state.ReadPlayer(player, 0);
        return StartFires(state, held);
    }
    for (int pad = 0; pad < 4; ++pad) {
        state.ReadPad(pad, 0);
        if (StartFires(state, held)) return true;
    }
    return false;
}
PauseButtonReader g_buttonReader = ReadPauseButton;

bool ReadDemoDecide()
{
    for (int pad = 0; pad < 4; ++pad) {
        CPadState state;
        state.ReadPad(pad, 0);
        if (!state.IsEmpty() && (state.IsConfirm(1) || state.TestStart(1))) return true;
    }
    return false;
}
DemoDecideReader g_demoReader = ReadDemoDecide;

bool ReplayPlaying() { return GetReplayControl().IsPlaying(); }

bool RoundFlowAllowsPause(const CBattleWorld& w)
{
    const int32_t s = w.roundFlow.state;
    return s != 200 && s != 209 && s != 253 && s != 254 && s != 255;
}

// The menu request of a pause in versus, single play and replay playback.
PauseMenuRequest MenuRequestFor(const CBattleWorld& w)
{
    PauseMenuRequest request;
    request.mode = w.status.battleMode == 0 ? 1 : 0;
    if (ReplayPlaying()) {
        request.mode = GetReplayTakeover().active ? 7 : 2;
        // No next round to skip to.
        if (!BattleReplayControl().SeekRound(1, false)) request.flags |= 0x40;
    }
    return request;
}

void CarryOutAction(int32_t action)
{
    CBattleWorld& w = Battle();
    CReplayControl& control = BattleReplayControl();
    switch (action) {
    case 3:  // back to character select
        if (control.IsPlaying()) control.mode = CReplayControl::kModeRecording;
        ChangeScene(kSceneCharaSelectId);
        SetSceneEntryParam(1);
        break;
    case 4: {  // to the title; a replay goes on from there to the list it was chosen from
        const bool playing = control.IsPlaying();
        ChangeScene(kSceneTitle);
        if (playing) GetOnlineReturnFlags().pendingView = ReplayReturnView();
        SetSceneEntryParam(playing ? 100 : 1);
        GetSceneState().titleEntryMode = 1;
        // A playback left early ends as one played to its end does: the next battle records.
        if (playing) EndReplayPlayback();
        break;
    }
    case 5:  // the single-player menu, reached through the title (whose entry 10000 goes on there)
        ChangeScene(kSceneTitle);
        SetSceneEntryParam(kTitleEntrySingleMenu);
        break;
    case 14:  // the round again, as the battle's restart command does it
        ReplayRoundRestarted();
        SetSceneEntryParam(1);
        break;
    case 16: control.SkipRound(1); break;
    case 17:
        if (control.SeekRound(-1, false)) control.SkipRound(-1);
        else w.g.BattleEndCommand = 200;
        break;
    case 18: StartTakeover(); break;
    case 19: EndTakeover(); break;
    case 20: RetryTakeover(); break;
    default:
        if ((action >= 6 && action <= 13) || action == 21 || action == 22) CarryOutLessonAction(action);
        break;  // 0 resumes
    }
}

// During a dummy recording or playback the local player's stick may hold the pause back: held
// left or right, or down or up while the recorder plays back.
bool DummyStickHoldsPause(const CBattleWorld& w)
{
    const int32_t state = GetDummyRecorder().state;
    if (state == DUMMY_RECORDER::kOff) return false;
    CPadState pad;
    pad.ReadPlayer(w.status.localSide & 1, 0);
    if (pad.IsEmpty()) return false;
    const uint8_t d = DirectionByte(pad.Direction(), 0);
    return d == 4 || d == 6 || (state == DUMMY_RECORDER::kPlayback && (d == 2 || d == 8));
}

// The local player's training-menu button (the pad's select button) during a round in progress:
// 0 when it did not fire, 2 with the stick neutral, 1 with a direction held.
int32_t ReadTrainingMenuButton(const CBattleWorld& w)
{
    if (w.g.CharaMoveMode == kCharaMoveModeDisable || !IsFightInProgress()) return 0;
    CPadState pad;
    pad.ReadPlayer(w.status.localSide & 1, 0);
    if (pad.IsEmpty() || !pad.IsSelectPressed()) return 0;
    return DirectionByte(pad.Direction(), 0) == 0 ? 2 : 1;
}

// What a closed training menu asks of the battle beyond what the menu's driver did itself.
void ApplyTrainingMenuOutcome(const TRAINING_MENU_OUTCOME& out)
{
    if (out.trainingRestart) TrainingLifeResetRequest() = 1;
    if (out.applyCharaSettings) ApplyTrainingCharaSettings();
    if (out.toMission) SwitchTrainingToMission();
    if (out.roundStartRequest) {
        if (out.scene >= 0) SetSceneEntryParam(1);
        else Battle().g.BattleStartRequest = 1;
    }
}

// Training and arcade training: the dummy's keys and replay while no menu is undecided, the pause
// that opens the training menu, and the menu itself.
void TrainingSystemFrame(int32_t player, bool wanted, bool halted)
{
    CBattleWorld& w = Battle();
    if (TrainingSystemFrameStep(TrainingMenuUndecided())) {
        GetPauseControl().pausePlayer = w.status.localSide & 1;
        GetPauseControl().pauseKind = 1;
        w.g.PauseRequest = 1;
        RefreshBattleHaltFlags();
    }
    if (w.status.battleMode == 3) BattleSpeedStep(GetTrainingSetting()[TRAINING_SETTING::kBattleSpeed], wanted);
    // Arcade training opens its menus only while its clock still has time.
    const bool arcadeTraining = w.status.battleMode != 3;
    const bool clockRuns = !arcadeTraining || GetPcInfo(w.status.localSide & 1).acTraining.remainingFrames > 0;
    if (wanted && !halted && clockRuns && !DummyStickHoldsPause(w)) {
        GetPauseControl().pausePlayer = player;
        RequestPause(1);
    } else if (!wanted && !halted && !arcadeTraining && ReadTrainingMenuButton(w) != 0) {
        // The training-menu button restarts at once at the position the held direction picks.
        RequestQuickMenu(w.status.localSide & 1);
    } else if (!wanted && !halted && arcadeTraining && clockRuns && g_releasedHold >= 1) {
        // Arcade training's quick menu: a pause button let go after being held.
        RequestQuickMenu(w.status.localSide & 1);
    }
    // A pending pause opens the training menu, with the quick-restart request it carries.
    // (A request word of 2 is the resume a closed menu left behind.)
    if (w.g.BattleHalted && GetPauseControl().pauseKind == 1 && TrainingMenuSlot() == nullptr && TrainingMenuRequest() != 1) {
        TrainingMenuRequest() = 1;
        TrainingMenuRequestFlags() = GetPauseControl().menuRequestFlags & (CBtlTrainingMenu::kQuickRestartByDirection |
                                                                 CBtlTrainingMenu::kQuickRestartFromStart);
        GetPauseControl().menuRequestFlags = 0;
        GetPauseControl().pauseKind = 0;
    }
    if (w.g.BattleStartRequest != 0 || GetSceneState().entryParameter != 0) return;
    ApplyTrainingMenuOutcome(TrainingMenuDriver());
    DrawTrainingMenu();
}

}  // namespace

PAUSE_CONTROL& GetPauseControl() { return Battle().pause; }
void SetPauseButtonReader(PauseButtonReader reader) { g_buttonReader = reader ? reader : ReadPauseButton; }
void SetDemoDecideReader(DemoDecideReader reader) { g_demoReader = reader ? reader : ReadDemoDecide; }
bool TestPauseButton(int32_t player, bool held) { return g_buttonReader(player, held); }

void RequestPause(int32_t flag)
{
    CBattleWorld& w = Battle();
    w.g.PauseRequest = flag != 0 ? 1 : 0;
    if (flag) RefreshBattleHaltFlags();
    GetPauseControl().menuRequestFlags = 0;
    GetPauseControl().pauseKind = 1;
}

void RequestQuickMenu(int32_t player)
{
    CBattleWorld& w = Battle();
    if (w.g.BattleHalted) return;
    w.g.PauseRequest = 1;
    RefreshBattleHaltFlags();
    GetPauseControl().pausePlayer = player;
    GetPauseControl().pauseKind = 1;
    GetPauseControl().menuRequestFlags = 0x1000000;
}

void ClearPause()
{
    Battle().g.PauseRequest = 0;
    RefreshBattleHaltFlags();
    GetPauseControl().pauseKind = 0;
}

size_t SavePauseControl(std::span<uint8_t> out)
{
    if (out.size() < 16) return 0;
    const BATTLE_PROCESS_STATE& g = Battle().g;
    const int32_t words[4] = {g.PauseFlag, g.PauseRequest, GetPauseControl().pausePlayer, GetPauseControl().pauseKind};
    for (size_t i = 0; i < 4; ++i) bytes::StoreU32BE(out.data() + 4 * i, uint32_t(words[i]));
    return 16;
}

size_t LoadPauseControl(std::span<const uint8_t> in)
{
    if (in.size() < 16) return 0;
    BATTLE_PROCESS_STATE& g = Battle().g;
    g.PauseFlag = int32_t(bytes::LoadU32BE(in.data()));
    g.PauseRequest = int32_t(bytes::LoadU32BE(in.data() + 4));
    GetPauseControl().pausePlayer = int32_t(bytes::LoadU32BE(in.data() + 8));
    GetPauseControl().pauseKind = int32_t(bytes::LoadU32BE(in.data() + 12));
    return 16;
}

int32_t IsPauseAllowedNow()
{
    const CBattleWorld& w = Battle();
    if (w.g.SequencerState == kSequencerLeaving || w.g.CharaMoveMode == kCharaMoveModeDisable) return 0;
    return w.roundFlow.state == 0 && w.roundFlow.koDelay == 0 ? 1 : 0;
}

bool CanPlayerPause(int32_t player, bool held)
{
    const CBattleWorld& w = Battle();
    const int32_t mode = w.status.battleMode;
    const bool local = player == w.status.localSide;
    switch (mode) {
    case 0:
    case 3:
        return local && (GetPauseControl().pauseByRequest || TestPauseButton(player, held)) && IsPauseAllowedNow();
    case 1:
    case 2:
    case 4:
    case 5: {
        bool fires = false;
        if (ReplayPlaying() && !(local && GetPauseControl().pauseByRequest)) {
            // During playback the sides' pads are the replay's: any pad's start counts.
            fires = TestPauseButton(kAnyPausePad, held);
        } else {
            fires = (local && GetPauseControl().pauseByRequest) || TestPauseButton(player, held);
        }
        if (!fires) return false;
        if (w.g.SequencerState == kSequencerLeaving || w.g.CharaMoveMode == kCharaMoveModeDisable) return false;
        if (!RoundFlowAllowsPause(w)) return false;
        return IsFightInProgress() && !Battle().Services().online->IsNetworkBattle();
    }
    default: return false;
    }
}

void BattleSpeedStep(int32_t setting, bool menuWanted)
{
    SceneProcHooks& hooks = GetSceneProcHooks();
    const auto hold = [&hooks](int32_t frames) {
        if (hooks.holdSceneSteps) hooks.holdSceneSteps(frames);
    };
    if (!menuWanted && Battle().g.BattleHalted == 0) {
        if (setting >= 1 && setting <= 5) {
            g_battleSpeedAccumulator += setting;
            if (g_battleSpeedAccumulator >= 10) {
                g_battleSpeedAccumulator -= 10;
                hold(1);
            }
            return;
        }
        if (setting >= 6 && setting <= 9) {
            static constexpr int32_t kHeldFrames[] = {2, 3, 4, 9};
            hold(kHeldFrames[setting - 6]);
            return;
        }
        if (setting == -1) {
            if (hooks.skipFramePresent) hooks.skipFramePresent();
            return;
        }
    }
    g_battleSpeedAccumulator = 0;
    hold(0);
}

namespace {

// One frame of the hold: a tracked player's held button counts up to the needed frames, a release
// ends the tracking (remembering the count); with nobody tracked, the first player to press starts
// it. True once the hold is complete, with the player.
bool StepHoldToPause(int32_t& player)
{
    if (g_holdPlayer < 0) {
        for (int32_t p = 0; p < 2; ++p) {
            if (!CanPlayerPause(p, false)) continue;
            g_holdPlayer = p;
            g_holdFrames = 0;
            break;
        }
        return false;
    }
    if (!CanPlayerPause(g_holdPlayer, true)) {
        g_releasedHold = g_holdFrames;
        ResetHoldTracking();
        return false;
    }
    g_holdFrames = g_holdFrames + 1 < kHoldToPauseFrames ? g_holdFrames + 1 : kHoldToPauseFrames;
    if (g_holdFrames < kHoldToPauseFrames) return false;
    player = g_holdPlayer;
    return true;
}

// Who wants the menu, the menu opened for them and the open menu serviced; returns whether a
// player wanted the menu this frame.
bool RunPauseMenus()
{
    CBattleWorld& w = Battle();
    const bool halted = RefreshBattleHaltFlags() != 0;
    // Who wants the menu.
    int32_t player = 0;
    bool wanted = false;
    if (halted) {
        ResetHoldTracking();
        player = GetPauseControl().pausePlayer;
        wanted = TestPauseButton(player, false);
    } else if (GetPauseControl().pauseKind == 1) {
        player = GetPauseControl().pausePlayer;
        wanted = true;
    } else if (w.status.demo) {
        // A decide press ends a demonstration battle.
        if (g_demoReader()) w.g.BattleEndCommand = 100;
        return false;
    } else {
        g_releasedHold = 0;
        if (IsHoldToPauseActive()) {
            wanted = StepHoldToPause(player);
        } else {
            for (int32_t p = 0; p < 2 && !wanted; ++p) {
                if (CanPlayerPause(p, false)) {
                    player = p;
                    wanted = true;
                }
            }
            ResetHoldTracking();
        }
    }
    if (IsTrainingBattle(w)) {
        TrainingSystemFrame(player, wanted, halted);
        return wanted;
    }
    // Versus, single play and replays open the pause menu.
    const int32_t mode = w.status.battleMode;
    if ((mode == 0 || mode == 1 || mode == 2) && (GetPauseControl().pauseKind == 0 || GetPauseControl().pauseKind == 1) && wanted &&
        !halted) {
        PauseMenuRequest request = MenuRequestFor(w);
        request.flags |= GetPauseControl().menuRequestFlags;
        const int32_t owner = ReplayPlaying() ? w.status.localSide : player;
        OpenBattlePauseMenu(owner, request);
        w.g.PauseRequest = 1;
        RefreshBattleHaltFlags();
        GetPauseControl().pausePlayer = owner;
        GetPauseControl().pauseKind = 0;
    }
    // Lessons open their own pause menu; the round flow asks for it (a pending pause) once a
    // lesson's round has ended, and that menu offers no way back into the ended round.
    const bool lesson = IsLessonBattleMode(mode);
    const bool lessonEnded = lesson && w.roundFlow.state == kFlowLessonMenuWait;
    if (lesson && wanted && !halted && (GetPauseControl().pauseKind == 0 || GetPauseControl().pauseKind == 1)) {
        PauseMenuRequest request;
        request.mode = LessonPauseMenuMode();
        request.flags = LessonPauseMenuMask() | GetPauseControl().menuRequestFlags;
        request.resumeAllowed = lessonEnded ? 0 : 1;
        OpenBattlePauseMenu(w.status.localSide, request);
        w.g.PauseRequest = 1;
        RefreshBattleHaltFlags();
        GetPauseControl().pausePlayer = w.status.localSide;
        GetPauseControl().pauseKind = 0;
    }
    // Service the open menu while the battle is halted.
    if (w.g.BattleHalted && GetSceneState().entryParameter == 0 && IsPauseMenuOpen()) {
        UpdatePauseMenuAndMapResult();
        DrawBattlePauseMenu();
        ClosePauseMenuIfResult();
        if (IsPauseMenuActionReady()) {
            const int32_t action = GetPauseMenuAction();
            CloseBattlePauseMenu();
            CarryOutAction(action);
            w.g.PauseRequest = 0;
            GetPauseControl().pauseKind = 0;
            GetPauseControl().menuRequestFlags = 0;
            RefreshBattleHaltFlags();
        }
    }
    return wanted;
}

}  // namespace

void BattleSystemFrame()
{
    const bool wanted = RunPauseMenus();
    // A battle frame that is not drawn is not presented either.
    if (Battle().g.BattleSkipDraw != 0) BattleSpeedStep(-1, wanted);
    if (IsHoldToPauseActive()) DrawHoldToPauseIndicator(g_holdPlayer, g_holdFrames, kHoldToPauseFrames);
}

bool IsHoldToPauseActive()
{
    CBattleWorld& w = Battle();
    const int32_t mode = w.status.battleMode;
    return GetSystemSettingData().IsHoldToPauseOn() && (mode == 1 || mode == 2) && !ReplayPlaying() &&
           !w.Services().online->IsNetworkBattle();
}

void DrawHoldToPauseIndicator(int32_t player, int32_t frames, int32_t needed)
{
    DrawPauseHoldGauge(player, frames, needed);
}

void ResetHoldTracking()
{
    g_holdPlayer = -1;
    g_holdFrames = 0;
}

void CBattleSystemFramePart::BattleSystemFrame() { ::BattleSystemFrame(); }
void CBattleSystemFramePart::VisualStep(bool logic, bool draw, CHARA_DATA& o) { StepBattleObjectVisuals(logic, draw, o); }
