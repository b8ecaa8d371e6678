#include "code/scene/afterbattlescene.h"

#include "code/scene_sub/padjoincheck.h"
#include "code/scene/charaselect/playerplate.h"

#include <algorithm>
#include <mutex>

#include "code/btlbg/stagedraw.h"
#include "code/btlfunc/world/btlframe.h"
#include "code/btlfunc/world/creditline.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/btlfunc/world/btlservices.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/loadcharaset/stagetable.h"
#include "code/playerresult/playerunlocks.h"
#include "code/btlfunc/info/playerselect.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/replay/replaycontrol.h"
#include "code/savedata/savedata.h"
#include "code/scene/charaselect/charaselect.h"
#include "code/scene/endmenu/vsendmenu.h"
#include "code/scene/frontend/frontend.h"
#include "code/scene/windemo/windemo.h"
#include "code/sqfunccpp/scenestatus.h"
#include "code/scene/battle/pointawards.h"
#include "code/scene/replayviewer/replayrecords.h"
#include "code/scene/gallery/galleryscene.h"
#include "network/match/matchlayercontrol.h"
#include "network/match/matchseries.h"
#include "network/match/matchsession.h"
#include "network/match/matchstream.h"
#include "network/match/sessionmatchglue.h"
#include "network/profile/networkstats.h"
#include "network/profile/shownrecords.h"
#include "network/transport/rttprobe.h"
#include "network/transport/waitcounter.h"
#include "network/match/onlineflags.h"
#include "network/rollback/rollbackglue.h"
#include "network/room/roombattle.h"
#include "code/scene/roombattle/vsroomstart.h"
#include "code/scene/story/storyselect.h"
#include "code/scene/roombattle/roomextramenustep.h"
#include "code/scene_sub/matchoverlays.h"
#include "code/sceneproc/modes/continuescene.h"
#include "code/sceneproc/modes/endscenes.h"
#include "code/sceneproc/modes/gamemode.h"
#include "code/sceneproc/loading/nowloading.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/modes/playtime.h"
#include "code/sceneproc/replays/replaysetup.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/talk/talkconfig.h"
#include "code/talk/talkplayer.h"
#include "code/sceneproc/interrupt/challenger.h"
#include "code/sceneproc/interrupt/sceneinterrupt.h"
#include "code/scene/networkmenucs/inroom/inroomwindows.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/graphics.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

void SetVersusResultPlates(int32_t (&plates)[4], int32_t winner, int32_t winnerChara, int32_t loserChara)
{
    if (winner != 0 && winner != 1) return;
    // Plate i is side i's: the winner's side shows the winner, the other side the loser.
    plates[size_t(winner) * 2 + 1] = winnerChara;
    plates[size_t(1 - winner) * 2 + 1] = loserChara;
}

void TakeScoreAttackCopy(AfterBattleState& st, BATTLE_PC_INFO& local, int32_t localSide)
{
    constexpr uint64_t kScoreLimit = 999999999;
    local.stageScore = std::min(local.stageScore, kScoreLimit);
    const uint64_t shown = local.stageScore * 100;
    st.scoreCopy = {shown, shown};
    SetPlateScores(st.scoreCopy[0], st.scoreCopy[1]);
    st.plates[0] = localSide;
    st.plates[1] = local.chara;
}

namespace {
AfterBattleState g_state;
CWinDemoStep g_winDemo;
CEndMenuStep g_endMenu;
constexpr int32_t kFadeLayer = 846;

// Replay recording or playback: the generator takes the first block's first seed word; a replay
// without a block seeds nothing.
void SeedFromReplay(CReplayControl& control, CRandomGenerator& random)
{
    if (!control.IsActive() || control.replay.BlockCount() == 0) return;
    random.Seed(int32_t(control.replay.GetBlock(0).rng[0]));
}
constexpr int32_t kFadeInFrames = 30;
constexpr int32_t kAfterBattleOpeningFrames = 240;

int32_t PlayType() { return GetBtlStatus().battleMode; }
int32_t ModeCode() { return GetBtlStatus().playKind; }
// The mode code of story play.
constexpr int32_t kStoryModeCode = 5;
int32_t AfterBattleLocalSide() { return Battle().status.localSide; }
bool AfterBattleIsVersusPlay() { return PlayType() == 1 || PlayType() == 2; }
bool IsCpuVsCpu() { return GetCpuVsCpuMode().active != 0; }

// A watch-mode rematch draws its random picks again; true when the characters changed, so the
// versus screen must load the battle anew instead of keeping the loaded one.
bool RepickCvcRematch()
{
    if (!IsCpuVsCpu()) return false;
    const bool newCharas = CvcCharaPickPending();
    RepickCvcRandomSelections();
    return newCharas;
}

void SetStep(int32_t step)
{
    g_state.step = step;
    g_state.stepFrames = 0;
}

struct GALLERY_PREVIEW {
    bool active = false;
    CSceneWinDemo_St status;
    int32_t voiceKind = 0;
};
GALLERY_PREVIEW g_preview;

int32_t Winner()
{
    return g_state.winnerByte == 255 ? -1 : int32_t(g_state.winnerByte);
}

WIN_DEMO_END_CONTEXT WinDemoEndContext()
{
    const AfterBattleState& st = g_state;
    WIN_DEMO_END_CONTEXT context;
    context.resultCounter = st.resultCounter;
    context.winDemoKind = st.kind;
    context.replayPlayback = IsReplayPlayback();
    context.eventMode = GetSaveDataSet().IsEventMode();
    context.versusPlay = AfterBattleIsVersusPlay();
    context.challengerReturn = st.challengerReturn != 0;
    context.noWinner = Winner() < 0;
    context.galleryPreview = g_preview.active;
    return context;
}

// The winner's record the win-demo script and the quote lot read.
void FillWinDemoStatus()
{
    const AfterBattleState& st = g_state;
    CSceneWinDemo_St& status = GetSceneWinDemoStatus();
    if (g_preview.active) {
        status = g_preview.status;
        return;
    }
    status = CSceneWinDemo_St{};
    const int32_t winner = Winner();
    const CBattleWorld& w = Battle();
    status.WinnerNum = winner >= 0 ? w.roundFlow.winnerChara : -1;
    status.LoserNum = winner >= 0 ? w.roundFlow.loserChara : -1;
    char shortName[64] = {};
    const char* name = status.WinnerNum >= 0 ? CopyCharaShortName(uint32_t(status.WinnerNum), shortName) : nullptr;
    status.Winner = name != nullptr ? name : "";
    status.Player = winner >= 0 ? winner : 0;
    status.LocalSide = AfterBattleLocalSide();
    status.Stage = AfterBattleIsVersusPlay() ? -1 : GetLocalPcInfo().stageIndex;
    status.LotSeed = -1;
    status.ModeCode = ModeCode();
    status.WinStreak = winner >= 0 ? GetPcInfo(winner).winStreak : 0;
    // A room's spectator watches the winner's demo without the quote and the voice.
    if (IsRoomBattle() && IsRoomSpectator()) status.NetworkWinDemoType = WinDemoNetworkType::RoomSpectator;
    GetSceneWinDemo().requestedVoiceKind = st.voiceKind;
}

void BeginWinDemo()
{
    const AfterBattleState& st = g_state;
    FillWinDemoStatus();
    WIN_DEMO_LOAD load;
    load.winDemoKind = st.kind;
    load.resultCounter = st.resultCounter;
    load.plateCharas = {st.plates[1], st.plates[3]};
    g_winDemo.Begin(load, WinDemoEndContext());
}

// An online match of two players without a room (a rank match), not watched from a replay.
bool IsRankMatchBattle()
{
    return GetMatchStream().networkBattle != 0 && GetMatchSession().onlineMode == 1 && !IsRoomBattle() &&
           !IsReplayPlayback() && !g_preview.active;
}

END_MENU_MATCH EndMenuMatch()
{
    END_MENU_MATCH match;
    match.localSide = AfterBattleLocalSide();
    // An online battle's menu talks to the peer: a rank match (with its sub-kind) or a player match.
    if (GetMatchStream().networkBattle != 0) {
        const MatchSession& session = GetMatchSession();
        match.networkKind = session.onlineMode == 1 || session.onlineMode == 2 ? session.onlineMode : 0;
        match.rankSubKind = session.onlineMode == 1 ? session.matchKind : 0;
        match.memberIndex = match.localSide;
    }
    if (match.networkKind == 2 && IsRoomBattle()) {
        const NetworkMenuState& menu = GetNetworkMenuState();
        match.memberIndex = RoomFighterPosition(LocalRoomMember());
        match.roomSeriesLimit = RoomSeriesLimit();
        match.roomSeriesRunning = IsRoomSeriesRunning();
        match.roomFlags = menu.roomFlags;
        match.roomSpectatorFlag = menu.spectatorSave != 0;
    }
    match.winnerSide = Winner();
    match.cpuVsCpu = IsCpuVsCpu();
    match.replayPlayback = IsReplayPlayback();
    for (int32_t side = 0; side < 2; ++side) match.computerSide[size_t(side)] = GetPlayerSelect(side).control != 0;
    return match;
}

// The local player's current stage-table entry says "windemo" 0.
bool CurrentStageHasNoWinDemo()
{
    const BATTLE_PC_INFO& info = GetLocalPcInfo();
    if (!info.route.loaded || info.stageIndex < 0 || info.stageIndex >= info.route.count) return false;
    return info.route.entries[size_t(info.stageIndex)].windemo == 0;
}

// The match layer's bookkeeping of a finished battle: the profiles' shown records take the result,
// a rank series of the second sub-kind counts it, the round-trip probe ring starts afresh, a rank
// session keeps its characters' values as the ones the next result is judged against, and the
// session's match record gets the ranks.
void RecordOnlineMatchEnd(int32_t winner)
{
    const bool online = GetMatchStream().networkBattle != 0;
    // Both players' shown records take the result in, then the local player's own.
    if (online) {
        const int32_t mode = GetMatchSession().onlineMode;
        UpdateShownRecords(mode == 2, mode, winner == 0 || winner == 1 ? winner : -1);
    }
    {
        std::lock_guard lock(MatchMutex());
        const MatchSession& session = GetMatchSession();
        const bool rank = online && session.onlineMode == 1;
        if (rank && session.matchKind == 2) RecordSeriesWinner(winner);
        ResetRttProbeRing();
        if (rank) CopyCharaValueTable();
    }
    // The first side opens the session's match record for the two players and writes their ranks
    // into it: the report waits while the record's create or status request runs, and nothing
    // here waits for the storefront's answer.
    if (online) {
        int32_t mode = 0, kind = 0;
        {
            std::lock_guard lock(MatchMutex());
            mode = GetMatchSession().onlineMode;
            kind = GetMatchSession().matchKind;
        }
        StartSessionMatchRecord(mode, kind);
        ReportSessionMatchResult(winner);
    }
}

void EnterAfterBattle()
{
    AfterBattleState& st = g_state;
    const int64_t total = st.pointsTotal;
    // A challenger who joined a single-player course leaves the join mark (2) here until the
    // challenger's match is over.
    const bool challengerJoined = st.challengerReturn == kChallengerJoined;
    st = AfterBattleState{};
    st.pointsTotal = total;
    // Two players' screens ask for no missing pad while they run.
    if (AfterBattleIsVersusPlay() && !IsReplayPlayback() && !g_preview.active) {
        CPadJoinCheck& padJoin = CPadJoinCheck::Instance();
        padJoin.SaveSuppressed();
        padJoin.Suppress();
        st.padJoinSaved = 1;
    }
    // A room's extra menu opens over these screens, with its after-battle key guides.
    if (IsRoomBattle() && !g_preview.active) {
        SetRoomExtraMenuLayers();
        NetworkKeyGuideMode() = 1;
    }
    // The gallery's preview has no battle: its record names the winner, nobody lost.
    const int32_t winner = g_preview.active ? g_preview.status.Player : Battle().roundFlow.winnerSide;
    st.winnerByte = winner == 0 || winner == 1 ? uint8_t(winner) : uint8_t(255);
    st.lostFlag = winner != AfterBattleLocalSide() && !g_preview.active ? 1 : 0;
    st.resultCode = g_preview.active ? 0 : CurrentMatchResultCode();
    if (!g_preview.active) RecordOnlineMatchEnd(winner);
    // A one-to-one match's opponent-left window slides away behind these screens.
    if (IsRankMatchBattle()) GetMatchSession().windowHiding = 1;
    // The room hears the battle's result from its first fighter and counts it.
    if (!g_preview.active && IsRoomBattle()) EnterRoomBattleOver(winner);
    // A recorded or played replay draws the win quote's lot from the same start: the battle's
    // generator takes the replay's first seed word.
    SeedFromReplay(GetReplayControl(), Battle().random);
    // The win quotes are laid out by the arcade talk configuration, also after a story talk.
    SelectArcadeTalkMessageConfig();
    // The side lines a versus series showed are done with, except between two players' matches.
    if (PlayType() != 1) ClearCreditSideTexts();
    // The music level from the sound settings, as on every entry.
    ReapplyBgmVolume();
    ApplyVoiceSeVolume();
    SetStep(kAfterBattleStepWinDemo);
    if (PlayType() == 0 && IsScoreAttack() && !g_preview.active)
        TakeScoreAttackCopy(st, GetLocalPcInfo(), AfterBattleLocalSide());
    if (AfterBattleIsVersusPlay() && winner >= 0 && !g_preview.active)
        SetVersusResultPlates(st.plates, winner, Battle().roundFlow.winnerChara, Battle().roundFlow.loserChara);
    // The win screen's record panels show the plates' characters, each on its own side.
    const int32_t panelList[2][2] = {{st.plates[0], st.plates[1]}, {st.plates[2], st.plates[3]}};
    SetPanelCharas(panelList);
    WIN_DEMO_CONTEXT context;
    context.resultCode = st.resultCode;
    context.playType = PlayType();
    context.modeCode = ModeCode();
    context.specialArcade = IsNormalBattleSpecial();
    context.lost = st.lostFlag != 0;
    context.cpuVsCpu = IsCpuVsCpu();
    context.normalArcadeWithoutDemo = IsNormalBattle() && CurrentStageHasNoWinDemo();
    context.online = !g_preview.active && GetMatchStream().networkBattle != 0;
    context.roomSpectator = context.online && IsRoomBattle() && IsRoomSpectator();
    const WIN_DEMO_CHOICE choice = ChooseWinDemoKind(context);
    st.kind = g_preview.active ? 0 : choice.kind;
    // A play that shows no demo, or ends without a regular result, puts the status line up.
    if (choice.creditEntry && !g_preview.active) GetAppCredit().ShowStatusLine();
    SetStep(choice.step);
    st.stepAfterSync = choice.stepAfterSync;
    st.resultCounter = st.kind == 1 || st.kind == 2 ? kResultCounterNoDemo : 0;
    st.voiceKind = PlayType() == 0 ? 3 : 0;
    st.leaveChoice = kLeaveNone;
    // The continue screen shows the defeated side's character.
    ContinueScene_SetCharacter(winner >= 0 && !g_preview.active ? Battle().roundFlow.loserChara : -1);
    // After single play the idle line follows the mode that goes on (a versus play's side lines
    // were dealt with above).
    if (PlayType() == 0) SelectCreditTextKind();
    // The challenger's match is over: the course it interrupted goes on as single play.
    if (AfterBattleIsVersusPlay() && challengerJoined && !g_preview.active) {
        st.challengerReturn = 1;
        GetBtlStatus().battleMode = 0;
        SelectCreditTextKind();
    }
    // A decided match (anything but a course going on) shows the status line, except after the
    // attract loop's demonstration battle.
    if (!IsDemoBattleRequested() && st.resultCode != kMatchResultNormal)
        GetAppCredit().ShowStatusLine();
    // Kinds 0 and 4 load the demo's resources first; the others run the end rules at once.
    if (st.kind == 0 || st.kind == 4) SetStep(kAfterBattleStepLoad);
    else g_winDemo.BeginWithoutLoading(WinDemoEndContext());
    ClearSceneEntryParam();
}

// The still of the last battle frame behind the scene, and its fade-in.
void DrawBackground()
{
    const AfterBattleState& st = g_state;
    if (!IsWinDemoBackgroundShown(st.kind) || g_preview.active) return;
    SCREEN_TARGET_SET& screen = GetScreenTargetSet();
    const int32_t fadeIn = GetWinDemoFadeIn(st.kind, st.entryFrames);
    if (st.kind == 3) {
        screen.DrawCapture(0xFFFFFFFFu, 10);
        DrawColorRectSolid(nullptr, 0, 0, 1280, 720, uint32_t(255 - fadeIn) << 24, 11, true);
    } else if (st.kind == 4) {
        screen.DrawCapture(0xFFFFFFFFu, 10);
    } else {
        // The battle's stage stays loaded behind the win demo: its picture at layer 5 and every
        // object at layer 6 in priority order, the last battle frame fading out over it.
        ApplyStagePostEffects(5, 6, -1.0f);
        if (fadeIn > 0) screen.DrawCapture((uint32_t(fadeIn) << 24) | 0xFFFFFFu, 11);
    }
}

void TakeWinDemoDecision()
{
    AfterBattleState& st = g_state;
    if (IsReplayPlayback()) {
        SetStep(kAfterBattleStepCloseFadeOut);
        return;
    }
    if (g_preview.active) {
        // The quote was shown: back to the gallery.
        SetStep(kAfterBattleStepCloseFadeOut);
        return;
    }
    AwardAfterBattlePointsNow();
    if (PlayType() != 0) {
        if (PlayType() >= 3 && st.resultCode == kMatchResultIrregular) {
            st.leaveChoice = kLeaveCharaSelect;
            SetStep(kAfterBattleStepCloseFadeOut);
            st.stepEntered = 1;
        } else {
            SetStep(kAfterBattleStepEndMenu);
            st.stepEntered = 1;
        }
        if (IsCpuVsCpu()) {
            st.leaveChoice = kLeaveRematch;
            SetStep(kAfterBattleStepCloseFadeOut);
            st.stepEntered = 1;
        }
        return;
    }
    BATTLE_PC_INFO& info = GetLocalPcInfo();
    if (st.resultCode == kMatchResultIrregular) {
        if (GoToContinueOrResult() != 0) SetStep(kAfterBattleStepGameOver);
        else info.CommitRoundScore(1);
        return;
    }
    if (st.lostFlag) {
        info.CommitRoundScore(1);
        if (IsScoreAttack()) {
            SetStep(kAfterBattleStepCloseFadeOut);
        } else {
            GoToContinueOrResult();
        }
        return;
    }
    if (st.challengerReturn == 0) info.CommitRoundScore(0);
    // A cleared course marks the play's route as played through: a time attack's result counts
    // only such a run.
    if (st.resultCode == kMatchResultCleared) info.playWord5 = 1;
    SetStep(st.resultCode == kMatchResultCleared ? kAfterBattleStepFadeOut : kAfterBattleStepCloseFadeOut);
}

void StepEndMenu()
{
    AfterBattleState& st = g_state;
    if (st.stepEntered != 0) {
        g_endMenu.Enter(EndMenuMatch());
        g_endMenu.resultTexture = g_winDemo.ResultTexture();
        st.stepEntered = 0;
    }
    const int32_t decision = IsReplayPlayback() ? kLeaveCharaSelect : g_endMenu.Update();
    if (decision == kLeaveCharaSelect || decision == kLeaveRematch || decision == kLeaveMainMenu) st.leaveChoice = decision;
    else return;
    st.stepEntered = 1;
    SetStep(kAfterBattleStepCloseFadeOut);
}

void StepContinue()
{
    AfterBattleState& st = g_state;
    const int32_t side = AfterBattleLocalSide();
    if (st.continueDecided == 0 && ContinueScene_GetDoneState() == CScene_Continue::kCounting) {
        CPadState pad;
        pad.ReadPlayer(side, 0);
        if (pad.TestStart(1)) {
            st.continueDecided = 1;
            ContinueScene_SetDoContinue();
            // The run goes on: the side's line leaves the continue countdown, whose end would
            // otherwise end the side's entry in the middle of the next battle.
            GetAppCredit().SetSideText(side);
            // The play so far is booked as one play of the side, whose play timer starts again.
            StopPlayCategory(side);
            StartPlayTimer(side);
        }
    }
    bool over = ContinueScene_Update(side) != 0 || st.continueDecided != 0;
    // Without its script nothing could end the countdown: it goes on to the game over, as the
    // continue scene of its own does.
    if (GetContinueScene().loaded == 0) over = true;
    ContinueScene_Render();
    if (!over) return;
    if (st.continueDecided == 0) {
        CSceneControl::RequestGameOver(0);
        ContinueScene_Finalize();
        return;
    }
    const int32_t count = ContinueScene_DecisionCount();
    if (count <= 0) return;
    st.fadeAlpha = std::min(count, 32) * 255 / 32;
    st.fadeColour = 0;
    if (count < 32) return;
    st.fadeAlpha = 255;
    StopBgm();
    SetStep(kAfterBattleStepLeave);
    GetScreenTargetSet().captureRequested = true;
    st.leaveChoice = st.kind == 4 ? kLeaveRematch : kLeaveContinue;
    ContinueScene_Finalize();
}

// A rank match's leave, by the end menu's request (1 go on with the series, 2 back, 3 stop): the
// peer hears that this side is done; going back or stopping first closes the match (the goodbye
// with the peer, then the result uploads: counters, profile, leaderboards) and waits for it. The
// rollback session ends once that is over. True when the screens may fade out.
bool CloseRankMatch()
{
    MatchSession& session = GetMatchSession();
    const int32_t request = GetMatchLayerControl().endRequest;
    const bool problem = GetMatchNetworkProblem() != 0;
    if (request == 2 || request == 3) {
        if (session.resultState == kResultIdle) {
            // Both sides say they are done before the goodbye, unless the link is already broken.
            if (!SendMatchSignalOnce(2) && !problem) return false;
            std::lock_guard lock(MatchMutex());
            if (request == 3) {
                session.stream.closing = 1;
                session.stream.closingWord = 0;
            }
        }
        StartMatchClosing();
        // A rank match has no room entry to upload with the profile.
        SkipProfileEntryUpload();
        if (!IsMatchResultDone() || !IsProfileEntryUploadDone()) return false;
    } else {
        if (!SendMatchSignalOnce(2) && !problem) return false;
    }
    CloseRollbackSession();
    return true;
}

void StepFadeOut(bool close)
{
    AfterBattleState& st = g_state;
    // A room battle leaves only once the room has taken the battle's end; a rank match once the
    // match is closed.
    if (close && ((IsRoomBattle() && !RoomAcceptsStep()) || (IsRankMatchBattle() && !CloseRankMatch()))) {
        st.stepFrames = 0;
        GetNowLoading().Update();
        GetNowLoading().Draw();
        return;
    }
    if (st.kind != 0 && st.stepFrames < kFadeInFrames) st.stepFrames = kFadeInFrames;
    st.fadeAlpha = std::min(st.stepFrames, kFadeInFrames) * 255 / kFadeInFrames;
    if (st.stepFrames < kFadeInFrames) return;
    st.fadeAlpha = 255;
    SetStep(kAfterBattleStepLeave);
    if (!close) return;
    GetScreenTargetSet().captureRequested = true;
    if (PlayType() == 0 && st.lostFlag) GoToContinueOrResult();
}

void TitleForMenu()
{
    Battle().status.demo = 0;
    Battle().status.demoCancelled = 0;
    ChangeScene(kSceneTitle);
    GetSceneState().titleEntryMode = 1;
}

// After the scene id or the entry parameter changed: the scene is torn down, the battle kept only
// for a rematch.
void LeaveCheck()
{
    const SceneState& scene = GetSceneState();
    if (scene.sceneId == kSceneWinDemo && scene.entryParameter == 0) return;
    AfterBattleState& st = g_state;
    if (st.padJoinSaved != 0) {
        CPadJoinCheck::Instance().RestoreSuppressed();
        st.padJoinSaved = 0;
    }
    if (st.leaveChoice != kLeaveRematch) ReleaseBattle(1, 0);
    int32_t release = 1;
    const int32_t next = scene.sceneId;
    if (next == kSceneBattle || next == kSceneWinDemo) release = 0;
    else if (next == kSceneOnlineMenu) release = st.leaveChoice == kLeaveRematch ? 0 : 1;
    else if (next == kSceneVersusLoad) release = st.leaveChoice == kLeaveRematch && GetVsScreenEntryWords().keepLoaded != 0 ? 0 : 1;
    LeaveWinDemoScene(release, ModeCode() == 1 ? 0 : 1, 1);
}
}  // namespace

AfterBattleState& GetAfterBattleState() { return g_state; }
CEndMenuStep& GetAfterBattleEndMenu() { return g_endMenu; }

int32_t CurrentMatchResultCode()
{
    // The round flow decided it with the match: a drawn or irregular end, the versus set over, a
    // single-play loss or the cleared course.
    return Battle().roundFlow.matchEndKind;
}

int32_t AfterBattleSceneFrame()
{
    if (GetSceneState().entryParameter != 0) EnterAfterBattle();
    AfterBattleState& st = g_state;
    if (AfterBattleIsVersusPlay() && !IsReplayPlayback()) UpdateVersusMusicFade(st.bgmFade, st.step == kAfterBattleStepEndMenu);
    ++st.stepFrames;
    st.menuInputAllowed = 0;
    // The room battle's rollback session is kept answering while the screens run.
    if (IsRoomBattle() && GetRollbackSession() != nullptr) PollRollbackSession(false);
    int32_t result = 0;
    CNowLoading& loading = GetNowLoading();
    switch (st.step) {
    case kAfterBattleStepLoad:
        loading.Update();
        BeginWinDemo();
        SetStep(kAfterBattleStepLoading);
        break;
    case kAfterBattleStepLoading:
        loading.Update();
        if (g_winDemo.Loading()) break;
        st.stepAfterSync = kAfterBattleStepWinDemo;
        SetStep(kAfterBattleStepSync);
        break;
    case kAfterBattleStepSync:
        // A room holds every member here until its owner has counted the battle.
        if (IsRoomBattle()) {
            if (st.stepFrames == 1) StartRoomBattleEndSync();
            if (!IsRoomBattleEndSyncDone()) break;
            st.menuInputAllowed = 1;
        }
        SetStep(st.stepAfterSync);
        break;
    default:
        if (st.entryFrames < kFadeInFrames && st.kind != 1 && st.kind != 2) {
            st.stepFrames = 0;
        } else {
            st.menuInputAllowed = 1;
            result = AfterBattleUpdate();
        }
        break;
    }
    if (st.step <= kAfterBattleStepSync) loading.Draw();
    DrawBackground();
    ++st.entryFrames;
    if (GetMatchStream().networkBattle != 0 && !g_preview.active) UpdateBattleMatchWindow();
    StepRoomExtraMenuOverScreen(false);
    return result;
}

int32_t AfterBattleUpdate()
{
    AfterBattleState& st = g_state;
    switch (st.step) {
    case kAfterBattleStepWinDemo: {
        if (st.stepFrames == 1 && st.kind != 4 && st.resultCounter < kResultCounterNoDemo) StartBgm();
        // The win demo's step holds the end rules; the scene's record keeps its results counter.
        const int32_t demo = g_winDemo.Frame();
        st.resultCounter = g_winDemo.ResultCounter();
        if (demo == 2) TakeWinDemoDecision();
        break;
    }
    case kAfterBattleStepEndMenu: StepEndMenu(); break;
    case kAfterBattleStepContinue: StepContinue(); break;
    case kAfterBattleStepGameOver:
        GetAppCredit().CloseSideAtRunEnd(AfterBattleLocalSide());
        CSceneControl::RequestGameOver(0);
        st.fadeAlpha = 255;
        break;
    case kAfterBattleStepGameClear:
        GetAppCredit().CloseSideAtRunEnd(AfterBattleLocalSide());
        CSceneControl::RequestGameClear(GetLocalPcInfo().chara, 0);
        st.fadeAlpha = 255;
        break;
    case kAfterBattleStepLeave: WinDemoLeaveDispatch(); break;
    case kAfterBattleStepFadeOut: StepFadeOut(false); break;
    case kAfterBattleStepCloseFadeOut: StepFadeOut(true); break;
    default: break;
    }
    // A sound the screens asked for is handed to the streamed-sound loader once it can take it.
    StepStreamedSoundRequest();
    if (st.fadeAlpha != 0) {
        DrawColorRectSolid(nullptr, 0, 0, 1280, 720, (uint32_t(st.fadeAlpha) << 24) | (st.fadeColour & 0xFFFFFFu),
                           kFadeLayer, true);
    }
    // An online event takes the player away (the screen the player came from left the scene
    // interruptible); the gallery's preview gives up the gallery as well.
    if (CheckSceneInterrupt()) {
        LeaveSceneForInterrupt();
        if (g_preview.active) {
            g_preview.active = false;
            GetSceneWinDemo().galleryPreview = 0;
            GallerySceneRelease();
        }
    }
    LeaveCheck();
    return 1;
}

namespace {

// On to the next opponent of an arcade course, a story talk may come first: in the special arcade
// kinds talk 40 at the start of the course and talk 60 later, in plain arcade the opening talk 00
// at the start. A talk that starts takes over the way to the versus screen.
void StartTalkBeforeNextStage()
{
    if (ModeCode() != 0) return;
    const int32_t mode = TalkModeFromScene(GetSceneState().sceneId);
    const bool courseStart = GetLocalPcInfo().stageIndex == 0;
    if (IsNormalBattleSpecial()) {
        if (g_state.kind == 4) {
            CSceneControl::RequestVersusLoad(1, 1);
        } else if (courseStart) {
            if (StartTalk40(mode) != 0) EnterVersusFromTalk256();
        } else if (StartTalk60(mode, 0) != 0) {
            EnterVersusFromTalk257(0);
        }
    } else if (courseStart && StartTalk00(mode) != 0) {
        EnterVersusFromTalk255();
    }
}

// The result screen of a score attack, time attack or survival run.
void RequestTimedModeResult()
{
    if (IsScoreAttack()) CSceneControl::RequestArcadeResult0();
    else if (IsTimeAttack()) CSceneControl::RequestArcadeResult1();
    else CSceneControl::RequestArcadeResult2();
}

}  // namespace

int32_t GoToContinueOrResult()
{
    if (PlayType() == 0 && (IsScoreAttack() || IsTimeAttack() || IsSurvival())) {
        RequestTimedModeResult();
        return 0;
    }
    if (g_state.kind == 0 || g_state.kind == 4) {
        SetStep(kAfterBattleStepContinue);
        g_state.continueDecided = 0;
        ContinueScene_Setup();
        ContinueScene_Initialize(AfterBattleLocalSide());
    } else {
        SetStep(kAfterBattleStepGameOver);
    }
    return 1;
}

int32_t LeaveForCourseEnd(int32_t endingFlag)
{
    (void)endingFlag;
    if (PlayType() == 0 && (IsScoreAttack() || IsTimeAttack() || IsSurvival())) {
        RequestTimedModeResult();
        return 1;
    }
    CSceneControl::RequestEnding(1);
    return 1;
}

int32_t WinDemoLeaveDispatch()
{
    AfterBattleState& st = g_state;
    StopBgm();
    if (IsBgmLocked() == 0) {
        StopBgm();
        DeleteBgmStream();
    }
    if (g_preview.active) {
        g_preview.active = false;
        GetSceneWinDemo().galleryPreview = 0;
        ChangeScene(kGallerySceneId);
        GetSceneState().entryParameter = 0;
        return 1;
    }
    if (AfterBattleIsVersusPlay() && st.challengerReturn == 0) {
        const bool online = GetMatchStream().networkBattle != 0;
        if (IsReplayPlayback()) {
            // A replay from the viewer's lists goes back to the viewer through the title, one of
            // the online lists (source 2) back to the online menu.
            GetOnlineReturnFlags().pendingView = ReplayReturnView();
            ChangeScene(kSceneTitle);
            GetSceneState().entryParameter = 100;
        } else if (st.leaveChoice == kLeaveRematch && IsRoomBattle()) {
            // The room decides who fights next: back to the room.
            ChangeScene(kSceneOnlineMenu);
            GetSceneState().entryParameter = 1;
        } else if (st.leaveChoice == kLeaveRematch) {
            CSceneControl::RequestVersusLoad(1, RepickCvcRematch() ? 0 : 1);
        } else if (st.leaveChoice == kLeaveMainMenu || online) {
            // Online every other way out leads to the title.
            TitleForMenu();
        } else {
            StartGameMode(AfterBattleLocalSide(), PlayType(), -1, 8, true, -1);
        }
        if (!IsReplayPlayback() && !online) ApplyVolumeOptions();
        EndReplayPlayback();
        return 1;
    }
    if (st.leaveChoice == kLeaveContinue) {
        // The continue restart: the stage is fought again from the versus screen (its own talk
        // plays again in the battle's intro).
        st.leaveChoice = kLeaveRematch;
        GetScreenTargetSet().captureRequested = true;
    }
    if (st.leaveChoice == kLeaveRematch) CSceneControl::RequestVersusLoad(1, 1);
    if (st.leaveChoice == kLeaveCourseEnd) {
        LeaveForCourseEnd(0);
        return 1;
    }
    if (ModeCode() == kStoryModeCode && st.leaveChoice != kLeaveRematch) {
        // A story battle goes back to the route, whose next element runs at once.
        CSceneControl::RequestStoryRouteSelect(kStoryEntryContinue, false, 0);
        return 1;
    }
    if (st.resultCode == kMatchResultSetOver) {
        SetStep(kAfterBattleStepGameOver);
    } else if (st.resultCode == kMatchResultCleared) {
        LeaveForCourseEnd(1);
    } else {
        CSceneControl::RequestVersusLoad(0, 0);
        if (ModeCode() == -1) CSceneControl::RequestArcadeMap();
        else StartTalkBeforeNextStage();
    }
    return 1;
}

void ReleaseAfterBattleScene()
{
    LeaveWinDemoScene(0, 0, 1);
}

void LeaveWinDemoScene(int32_t releaseBattle, int32_t clearReplay, int32_t stopMusic)
{
    // The course's next battle is no challenger's match.
    g_state.challengerReturn = 0;
    g_winDemo.Finish(stopMusic);
    g_endMenu.Release();
    if (stopMusic) StopBgm();
    ContinueScene_Finalize();
    if (releaseBattle) {
        CloseBattlePauseMenuAndRelease(stopMusic);
        if (IsRoomBattle()) ClearRoomBattleLoaded();
    }
    // The next battle records a replay of its own; training with arcade rules keeps its entries.
    if (clearReplay != 0) GetReplayControl().ClearEntries();
}

void RequestWinDemoGalleryPreview(const CSceneWinDemo_St& status, int32_t voiceKind)
{
    g_preview.active = true;
    g_preview.status = status;
    g_preview.voiceKind = voiceKind;
    CScene_WinDemo& demo = GetSceneWinDemo();
    demo.galleryPreview = 1;
    demo.galleryVoiceKind = voiceKind;
    demo.forcedMessage = 1;
}

bool IsWinDemoGalleryPreview() { return g_preview.active; }

int32_t AwardAfterBattlePointsNow()
{
    AFTER_BATTLE_AWARD_INPUT in;
    in.playType = PlayType();
    in.modeCode = ModeCode();
    in.hasWinner = Winner() >= 0;
    in.lost = g_state.lostFlag != 0;
    in.replayPlayback = IsReplayPlayback();
    in.cpuVsCpu = IsCpuVsCpu();
    in.galleryPreview = g_preview.active;
    // Online versus pays by the kind of play: room 1, rank sub-kind 1 2, sub-kind 2 3; a room's
    // spectator is paid nothing.
    if (GetMatchStream().networkBattle != 0) {
        const MatchSession& session = GetMatchSession();
        if (session.onlineMode == 2) in.versusKind = 1;
        else if (session.onlineMode == 1) in.versusKind = session.matchKind == 1 ? 2 : session.matchKind == 2 ? 3 : 0;
        in.roomSpectator = IsRoomBattle() && IsRoomSpectator();
    }
    BATTLE_PC_INFO& info = GetLocalPcInfo();
    in.stageIndex = info.stageIndex;
    in.survivalWins = info.survivalWins;
    in.clearTime = info.totalTime;
    in.score = int64_t(std::min<uint64_t>(info.totalScore, uint64_t(INT64_MAX)));
    for (size_t i = 0; i < in.bonus.size(); ++i) in.bonus[i] = info.bonusFlags[i] != 0;
    if (in.playType == 0) info.ResetForNewMatch();
    POINT_AWARD_TARGET target{};
    const int32_t r = AwardAfterBattlePoints(in, target);
    g_state.pointsTotal += target.runningTotal;
    return r;
}
