#include "code/scene/battle/battleintro.h"

#include "code/btlfunc/rounds/btllessonmode.h"
#include "code/btlfunc/rounds/btlannounce.h"
#include "code/btlfunc/gauge/cockpit.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/world/btlframe.h"
#include "code/btlfunc/world/creditline.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/motion/btlstop.h"
#include "code/btlbg/stagelist.h"
#include "code/btlbg/stageload.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/scene/battle/battleend.h"
#include "code/scene/talkscene/talkhost.h"
#include "code/scene/talkscene/talkscene.h"
#include "code/scene/watch/watchmode.h"
#include "code/sceneproc/battle/battleonline.h"
#include "code/sceneproc/modes/playrecords.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/talk/talkplayer.h"
#include "librariesandsdks/gamelibrary/graphics.h"
#include "base/bytestream.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"
#include "network/match/netmatchwords.h"

namespace {

uint8_t g_stageDrawing = 1;
int32_t g_talkHost = 1;
int32_t g_globalBgmStart = 0;
int32_t g_talkDone = 0;

constexpr int32_t kSkipWindowFrames = 900;
constexpr int32_t kLessonFightCallDelay = 20;
constexpr int32_t kBattleIntroFadeLayer = 1024;

bool IsTrainingPlay(const BTL_STATUS& s) { return (s.battleMode == 0 && s.playKind == 1) || s.battleMode == 3; }

// True while an active main fighter has not finished its entrance.
bool AnyMainInEntrance()
{
    CBattleWorld& w = Battle();
    for (int slot = 0; slot < 2; ++slot) {
        const PLAYER_DATA& p = w.Player(slot);
        if (p.inUse && (p.roundEndFlags & 1u) == 0) return true;
    }
    return false;
}

// A fighter whose script gave it a round start type and that is already through its entrance,
// met in slot order before any fighter still entering, asks for the round to be set up again.
bool EntranceAsksRoundRestart()
{
    CBattleWorld& w = Battle();
    for (int slot = 0; slot < 2; ++slot) {
        const PLAYER_DATA& p = w.Player(slot);
        if (!p.inUse) continue;
        if ((p.roundEndFlags & 1u) == 0) return false;
        if (p.roundWords[0] != 0) return true;
    }
    return false;
}

void ShowCockpitNow(int32_t force)
{
    if (CBattleCockpit* c = GetBattleCockpit()) c->ShowImmediately(force != 0);
}

void StartRoundCall()
{
    CBtlAnnounce& a = GetBtlAnnounce();
    a.round.Start();
}

// A pre-battle talk comes first when a talk was prepared for this battle (entered from a talk), or
// in arcade play when the stage has a talk of its own; a stage's talk plays before the first
// round only.
bool CheckPreBattleTalk()
{
    if (TalkPending() != 0) return true;
    const CBattleWorld& w = Battle();
    if (w.status.battleMode != 0 || w.status.playKind != 0 || w.roundWins.roundIndex != 0) return false;
    const TalkRouteContext route = FrontEndTalkRoute();
    return TalkFile50Exists(route.scriptSet, route.chara, GetLocalPcInfo().stageIndex + 1, route.opponent,
                            route.subFolder);
}

// Looks up and starts this stage's talk over the loaded battle, unless the battle was entered from
// a talk that already runs.
void StartPreBattleTalk()
{
    if (g_talkHost != 1 || TalkPending() != 0) return;
    // The talk of the route's coming battle; when the talk found as the round began has gone, the
    // round goes on without it.
    StartTalk50(TalkModeFromScene(GetSceneState().sceneId));
}

// After a talk that asked for another stage, that stage replaces the loaded one.
void ChangeStageForTalk(int32_t requested)
{
    if (requested <= 0 || requested == GetCurrentStageIndex()) return;
    g_stageDrawing = 0;
    ReleaseStage();
    if (LoadStageFbxScene(requested) != 0) {
        LoadBattleStageResources();
        EnsureStageRenderTargets();
    }
}

// A battle entered from a talk hands over by the talk's follow-up code once the talk is over.
void ApplyTalkEntryFollowUp()
{
    if (TalkPending() == 0) return;
    TalkPending() = 0;
    GotoAfterTalk();
}

void EnterState0()
{
    CBattleWorld& w = Battle();
    const BTL_STATUS& s = w.status;
    const bool showNow = IsTrainingPlay(s) || w.roundWins.roundIndex > 0;
    if (CBattleCockpit* c = GetBattleCockpit(); c && c->active) {
        c->Hide(true);
        if (showNow) c->ShowImmediately(true);
    }
    // A user who only watches an online player match gets the match window, once.
    CWatchModeSubFunc& watch = GetWatchModeSubFunc();
    if (IsPlayerMatch() && IsOnlineSpectator() && watch.setUp == 0) watch.SetUp();
    GetBattleIntro().bgmChanged = GetBattleIntro().startBgm = 0;
    w.g.BattleFastForward = 0;
    // A music fade a script left in the last round does not carry into this one.
    GetBgmFade().Reset();
    const int32_t battleBgm = GetBattleBgmNumber();
    if (GetCurrentBgmNumber() != battleBgm || GetCurrentBgm() < 0) {
        if (battleBgm < 0) {
            GetBattleIntro().bgmChanged = 0;
        } else {
            GetBattleIntro().bgmChanged = 1;
            if (GetCurrentBgmNumber() != battleBgm) {
                StopBgm();
                OpenBgmStream(battleBgm);
            }
        }
    }
    g_stageDrawing = 1;
    if (g_talkHost != 1 || CheckPreBattleTalk()) {
        g_stageDrawing = 0;
        GetBattleIntro().Enter(7);
        return;
    }
    if (IsLessonBattleMode(s.battleMode)) {
        RequestIntroBgmStart();
        // A lesson keeps the gauges back until its opening talk and call are over.
        if (w.Services().lesson->LessonIntroTalk() < 0) ShowCockpitNow(1);
    } else if (IsTrainingPlay(s)) {
        RequestIntroBgmStart();
    }
    const int32_t replayMode = w.Services().replay->ReplayMode();
    if (replayMode == 1 || replayMode == 2 || (w.roundWins.roundIndex == 0 && replayMode != 0) ||
        EntranceAsksRoundRestart()) {
        RestartBattleForRound(-1);
        // The restart stands the fighters at their sides; a lesson starts them where it says.
        if (IsLessonBattleMode(s.battleMode)) w.Services().lesson->LessonPlaceFighters();
    }
}

void EnterState2()
{
    CBattleWorld& w = Battle();
    CBtlAnnounce& a = GetBtlAnnounce();
    a.round.roundVariant = -1;
    if (IsLessonBattleMode(w.status.battleMode)) {
        SelectCreditTextKind();
        GetBattleIntro().Enter(12);
        return;
    }
    if (IsTrainingPlay(w.status)) {
        a.round.roundKind = -3;
        a.fight.finished = 1;
    } else if (w.roundWins.extraRound) {
        a.round.roundKind = -2;
        a.round.roundVariant = 0;
    } else if (w.roundWins.side[0].matchPoint && w.roundWins.side[1].matchPoint) {
        a.round.roundKind = -1;
        a.round.roundVariant = 1;
    } else {
        a.round.roundKind = w.roundWins.roundIndex;
        a.round.roundVariant = 0;
    }
    StartRoundCall();
    SelectCreditTextKind();
    GetBattleIntro().Enter(3);
}

void EnterState6()
{
    CBattleWorld& w = Battle();
    CBtlAnnounce& a = GetBtlAnnounce();
    if (a.round.release == 0) a.round.release = 1;
    SelectCreditTextKind();
    RequestIntroBgmStart();
    if (w.g.BattleFastForward) {
        GetBattleIntro().fadeKind = 11;
        GetBattleIntro().fadeValue = 0;
        GetBattleIntro().fadeStep = 1000;
    } else {
        GetBattleIntro().fadeKind = 0;
        GetBattleIntro().fadeValue = 10000;
        GetBattleIntro().fadeStep = 333;
    }
    w.g.BattleFastForward = 0;
    if (w.roundWins.roundIndex == 0) PlayRecordRoundStart();
}

}  // namespace

BATTLE_INTRO& GetBattleIntro() { return Battle().intro; }

size_t SaveIntroPreRun(std::span<uint8_t> out)
{
    if (out.size() < 5) return 0;
    bytes::StoreU32BE(out.data(), uint32_t(IntroPreRunWord()));
    out[4] = Battle().g.BattleFastForward ? 1 : 0;
    return 5;
}

size_t LoadIntroPreRun(std::span<const uint8_t> in)
{
    if (in.size() < 5) return 0;
    IntroPreRunWord() = int32_t(bytes::LoadU32BE(in.data()));
    Battle().g.BattleFastForward = in[4] == 1 ? 1 : 0;
    return 5;
}

int32_t& RoundIntroState() { return Battle().roundIntroState; }
uint8_t& StageDrawingSwitch() { return g_stageDrawing; }
int32_t& TalkHostScene() { return g_talkHost; }

void RequestIntroBgmStart()
{
    if (!GetBattleIntro().bgmChanged) return;
    g_globalBgmStart = 1;
    GetBattleIntro().bgmChanged = 0;
    if (GetBattleBgmNumber() >= 0) GetBattleIntro().startBgm = 1;
}

void UpdateBattleIntro(int32_t* done)
{
    CBattleWorld& w = Battle();
    BATTLE_INTRO& r = GetBattleIntro();
    ++r.counter;
    // While the picture fades in, the credit overlay shows its status line (a demo keeps its own).
    if (r.fadeValue < 10000 && w.status.demo == 0) GetAppCredit().ShowStatusLine();
    if (r.fadeValue >= 10000) ++r.heldFrames;
    r.fadeValue = std::min(10000, r.fadeValue + r.fadeStep);
    const bool entering = r.entered != 0;
    r.entered = 0;
    CBtlAnnounce& a = GetBtlAnnounce();
    switch (r.state) {
    case 0:
        if (entering) {
            EnterState0();
            if (r.state != 0) break;
        }
        if (r.fadeValue >= 10000) r.Enter(1);
        break;
    case 1: r.Enter(2); break;
    case 2:
        if (entering) EnterState2();
        else r.Enter(3);
        break;
    case 3:
        if (r.counter > kSkipWindowFrames || !AnyMainInEntrance()) {
            r.Enter(6);
        } else if (IsSkipRequested()) {
            // The frame the skip was asked on is kept as the capture while the screen goes black.
            GetScreenTargetSet().captureRequested = true;
            r.Enter(4);
        }
        break;
    case 4:
        if (entering) {
            r.fadeKind = 10;
            r.fadeValue = 0;
            r.fadeStep = 500;
            r.heldFrames = 0;
        }
        if (AnyMainInEntrance() && r.counter <= kSkipWindowFrames) {
            if (r.IsFadeDone(2)) w.g.BattleFastForward = 1;
        } else {
            r.fadeKind = 10;
            r.fadeValue = 0;
            r.fadeStep = 333;
            r.Enter(6);
        }
        break;
    case 5:
        if (entering) {
            r.fadeKind = 11;
            r.fadeValue = 0;
            r.fadeStep = 1000;
            RestartBattleForRound(1);
            a.round.SkipOpening();
            ShowCockpitNow(1);
        }
        if (r.fadeValue >= 10000) r.Enter(6);
        break;
    case 6:
        if (entering) EnterState6();
        if (a.round.roundKind == -3) a.round.progress = 100;
        if (a.round.progress >= 100) {
            ShowCockpitNow(a.round.roundKind == -3 ? 1 : 0);
            r.Enter(BATTLE_INTRO::kOver);
        }
        break;
    case 7:
        StartPreBattleTalk();
        if (TalkPending() != 0) r.fadeValue = 0;
        r.Enter(8);
        break;
    case 8:
        if (TalkPending() != 0) r.fadeValue = 10000;
        else if (r.fadeValue < 10000) break;
        SelectCreditTextKind();
        r.Enter(11);
        break;
    case 9:
        if (entering) {
            const int32_t requested = TalkStageRequest();
            g_stageDrawing = 1;
            r.StartFade(true, 0, 0);
            RestartBattleForRound(1);
            ChangeStageForTalk(requested);
        }
        g_stageDrawing = 1;
        if (r.fadeValue >= 10000) r.Enter(2);
        break;
    case 11: {
        if (entering) TalkStageRequest() = GetCurrentStageIndex();
        const CTalkManager* talk = GetTalkManager();
        if (talk != nullptr && talk->stageDrawing != 0) g_stageDrawing = 1;
        SelectCreditTextKind();
        // A talk that is gone, failed or finished hands over; one that asks to leave finishes
        // once its end fade is over, and its exit request is applied then.
        const bool ended = talk == nullptr || UpdateTalkAndCheckEnd() || IsTalkFailed();
        if (!ended) break;
        if (TalkFollowUpCode() == 255) GetLocalPcInfo().talkDone = 1;
        r.Enter(9);
        // The talk is over: the status line until the round's call chooses again.
        GetAppCredit().ShowStatusLine();
        GetScreenTargetSet().captureRequested = true;
        if (ApplyTalkExitRequest() == 0) ApplyTalkEntryFollowUp();
        g_talkDone = 1;
        break;
    }
    case 12: {
        // The lesson's opening talk; the round call waits until it is done.
        IBattleLessonServices& lesson = *w.Services().lesson;
        if ((entering && !lesson.StartLessonIntroTalk()) || lesson.LessonTalkDone()) r.Enter(13);
        break;
    }
    case 13: {
        // After a talk the FIGHT call follows a moment later; a lesson without one starts at once
        // and without a call.
        IBattleLessonServices& lesson = *w.Services().lesson;
        const bool talked = lesson.LessonIntroTalk() > 0;
        if (talked && r.counter <= kLessonFightCallDelay) break;
        a.round.roundKind = -3;
        a.fight.finished = talked ? 0 : 1;
        StartRoundCall();
        r.Enter(3);
        lesson.EndLessonIntroTalk();
        break;
    }
    default: break;
    }
    if (done && g_talkDone) *done = 1;
    g_talkDone = 0;
}

int32_t IntroFadeAlpha(const BATTLE_INTRO& intro)
{
    switch (intro.fadeKind) {
    case 0:
    case 11: return intro.fadeValue < 10000 ? 255 - intro.fadeValue * 255 / 10000 : 0;
    case 10: return intro.fadeValue * 255 / 10000;
    default: return 0;
    }
}

void StepBattleIntro(bool update, bool draw)
{
    CBattleWorld& w = Battle();
    const bool paused = w.g.PauseFlag != 0;
    const bool stopped = w.g.NetworkStop != 0 || w.stopList.IsStopped(kFullStopId, 0) != 0;
    int32_t done = 0;
    if (update && !paused && !stopped) {
        UpdateBattleIntro(&done);
        // The intro's state is the battle sequencer's state word: the battle runs once it has
        // left its first state.
        w.g.SequencerState = GetBattleIntro().state;
    }
    if (update && !stopped) {
        RunAnnouncerStep(true, false, RoundIntroState());
        // The end of the introduction frees the fighters: limited once the round call is released
        // and FIGHT started, fully once FIGHT is over.
        if (w.g.CharaMoveMode != kCharaMoveModeEnable && w.g.BattleCreated) {
            if (RoundIntroState() == 0) {
                w.g.CharaMoveMode = kCharaMoveModeEnable;
            } else if (RoundIntroState() == 1 && GetBtlAnnounce().fight.active != 0) {
                w.g.CharaMoveMode = kCharaMoveModeLimit;
            }
        }
    }
    if (GetBattleIntro().startBgm) {
        GetBattleIntro().startBgm = 0;
        StartBgm();
    }
    if (draw) {
        DrawTalkScene();
        RunAnnouncerStep(false, true, RoundIntroState());
        const int32_t alpha = IntroFadeAlpha(GetBattleIntro());
        if (alpha > 0) DrawColorRectSolid(nullptr, 0, 0, 1280, 720, uint32_t(alpha) << 24, kBattleIntroFadeLayer, false);
    }
    // A talk ends with the battle scene or once the intro has taken its end.
    if (update && g_talkHost == 1 && GetTalkManager() != nullptr && (GetSceneState().sceneId != 1 || done != 0)) {
        GetTalkManager()->StopAllSounds(0);
        EndTalk();
    }
}
