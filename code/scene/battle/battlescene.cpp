#include "code/scene/battle/battlescene.h"

#include "code/btlfunc/gauge/cockpit.h"
#include "code/btlfunc/info/btlplaymode.h"
#include "code/btlfunc/rounds/btlannounce.h"
#include "code/btlbg/stagecolor.h"
#include "code/btlbg/stagelist.h"
#include "code/btlbg/stageservices.h"
#include "code/btlfunc/effects/btlcutin.h"
#include "code/btlfunc/effects/btleffect.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/world/btlsoundlink.h"
#include "code/btlfunc/hits/btlcombo.h"
#include "code/btlfunc/hits/btlhitlink.h"
#include "code/btlfunc/motion/btlmove.h"
#include "code/btlfunc/objects/btlobjaction.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/btlfunc/replay/btlreplaylink.h"
#include "code/btlfunc/replay/btlreplayseek.h"
#include "code/btlfunc/rounds/btlroundflow.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/scene/trainingmenu/trainingmenudriver.h"
#include "code/btlfunc/training/btltrainingmode.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/scene/battle/battlerecords.h"
#include "code/scene/battle/battleend.h"
#include "code/scene/battle/battlehudlink.h"
#include "code/sqfunccpp/btlmvmotion.h"
#include "code/scene/battle/battleintro.h"
#include "code/scene/battle/battlesequencer.h"
#include "code/scene/battle/battlesystemframe.h"
#include "code/scene/networkmenucs/inroom/inroomwindows.h"
#include "code/scene/networkmenucs/matching/waitingbattle.h"
#include "code/scene/battle/pausemenu.h"
#include "code/scene/watch/replayplaybackguide.h"
#include "code/scene/watch/watchmode.h"
#include "code/scene/trainingmenu/trainingmenuscreens.h"
#include "code/replay/replaycontrol.h"
#include "code/sysgrpfont/sysstring.h"
#include "code/scene/tutorial/tutocomlink.h"
#include "code/scene/tutorial/tutomanager.h"
#include "code/scene/roombattle/roombattlewindow.h"
#include "code/sceneproc/battle/battlesetup.h"
#include "code/sceneproc/interrupt/sceneinterrupt.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/loading/nowloading.h"
#include "code/scene/story/storyprogress.h"
#include "code/talk/talkplayer.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"
#include "network/room/networkroom.h"
#include "network/transport/netframe.h"

namespace {
// The scene side of the program's battle: the round set-up the battle asks for before each round.
class CProgramBattleScene : public IBattleSceneServices {
public:
    void InitBattleRound() override
    {
        CBattleWorld& w = Battle();
        // What still sounds from the last round stops; the round flow, the announcers, the
        // intro and the effects start over.
        CSoundEffect_Manager::StopAll();
        ResetRoundFlowState();
        InitAnnouncersForRound(0, RoundIntroState());
        ResetBattleEffects();
        // No cut-in blackout or screen fade of the last round carries into this one.
        CutInBlackOut().Reset();
        // The round's set-up words start over, and with them the stage's tint: colours a script
        // gave the background last round (or last battle, on a rematch) do not carry over.
        ResetStageColors();
        // Each round has its own first attack (the fighters' marks go with their reset below).
        w.status.hitMarker = 0;
        // The training dummy's code for the round; the intro starts its fade from full (10000),
        // or from nothing for the dummy code 200.
        GetTrainingDummyCode();
        GetBattleIntro().Reset(w.g.DummyCode == 200);
        // A lesson starts every round with both sides' member set-up afresh.
        if (IsTutorialOrSkillTraining()) ResetMatchPlayerInfo();
        // Each fighter starts the round fresh from its entry state: whole, on its side, with the
        // special gauge it had.
        RestoreFightersForRound();
        for (int32_t slot = 0; slot < 2; ++slot) {
            PLAYER_DATA& p = w.Player(slot);
            if (!p.inUse || p.player.data == nullptr) continue;
            chara::TurnToEnemy(p);
            chara::SetEntranceMove(p);
        }
        w.roundTimer.Start();
        // Training and the arcade training start the marks over once a side has won.
        w.roundWins.PrepareRound(w.status.battleMode == 3 || IsTrainingAC());
        // The cockpit's marks show the prepared records.
        if (CBattleCockpit* cockpit = GetBattleCockpit(); cockpit != nullptr && cockpit->active)
            cockpit->WinCount().SetWinRecords(w.roundWins, false);
        PlaceFightersAtSides(false);
        // A survival stage carries the local fighter's hit points and strengthens the opponent.
        ApplySurvivalHp();
        // No pause request carries into the round.
        w.g.PauseRequest = 0;
    }
    bool NextSceneDiffers() override { return GetSceneState().sceneId != kSceneBattle; }
    // A pending online event pulls the battle away while the scene allows it: an invitation, a
    // room or session change, a network error.
    bool CheckSceneInterrupt() override { return ::CheckSceneInterrupt(); }
    void LeaveSceneForInterrupt() override { ::LeaveSceneForInterrupt(); }
    // A released battle takes the room's extra menu, its battle window and the spectator overlay
    // over it down with it.
    void AfterBattleRelease(int) override
    {
        CloseRoomExtraMenu();
        ResetRoomBattleWindow();
        ReleaseWatchModeAfterBattle();
    }
    bool BattleTalkApplies() override { return GetStoryProgress().talkFlag != 0; }
    // A full release frees what the next match's load makes anew: the training displays, the
    // combo display's messages and the announcers' calls with the fighters' name plates. The
    // stage keeps its surfaces until the next stage load replaces them, and the cockpit stays
    // with the battle's HUD for the next set-up.
    void ReleaseBattleResources() override
    {
        TrainingMode().Release();
        ReleaseComboDisplay();
        ReleaseBattleAnnouncers();
    }
    // The screen fade and the entry parameter travel with the battle's image.
    static_assert(kSceneImageRecordBytes == kScreenFadeStateSize + 4);
    size_t SaveSceneImageRecords(std::span<uint8_t> out) override
    {
        if (out.size() < kSceneImageRecordBytes) return 0;
        const size_t fade = SaveScreenFade(out.first(kScreenFadeStateSize));
        return fade + SaveSceneEntryParam(out.subspan(fade));
    }
    size_t LoadSceneImageRecords(std::span<const uint8_t> in) override
    {
        if (in.size() < kSceneImageRecordBytes) return 0;
        const size_t fade = LoadScreenFade(in.first(kScreenFadeStateSize));
        return fade + LoadSceneEntryParam(in.subspan(fade));
    }
    // The story talk played over the battle: its state, 0 while no talk exists.
    int TalkState() override
    {
        const CTalkManager* talk = GetTalkManager();
        return talk != nullptr ? int(talk->flow.state) : 0;
    }
};
CProgramBattleScene g_battleSceneScene;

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

// The local member trains while it waits in its player-match room (the room is open and counts it
// as away in training).
bool IsRoomTraining()
{
    CNetworkRoom& room = GetNetworkRoom();
    return IsRoomOpenState(room.State()) && room.Flags().inTraining != 0;
}

// What the training menu offers: the selectable characters in select order, the selectable stages
// in stage-select order, and the online part: a training while the matching's search goes on
// behind it (of the match kind being searched) or while the member waits in its room.
TRAINING_MENU_FACTS TrainingMenuFacts()
{
    TRAINING_MENU_FACTS facts;
    const CBattleWorld& w = Battle();
    facts.arcadeRules = w.status.battleMode == 0 && w.status.playKind == 1;
    facts.onlineMatch = IsWaitingBattleRunning();
    facts.matchKind = OnlineModeWord();
    facts.roomTraining = IsRoomTraining();
    for (int32_t pos = 0; pos < GetCharaOrderCount(); ++pos) {
        const int32_t n = GetCharaAtOrderPos(pos);
        if (n < 0 || !IsCharaSelectable(uint32_t(n))) continue;
        const char* name = GetCharaDisplayName(uint32_t(n));
        facts.characters.push_back({n, name ? name : ""});
    }
    for (int32_t pos = 0; pos < GetStageSelectOrderCount(); ++pos) {
        const int32_t index = GetStageSelectOrderAt(pos);
        if (!IsStageSelectable(index)) continue;
        char name[128] = {};
        GetStageDisplayName(name, index);
        facts.stages.push_back({index, name});
    }
    return facts;
}

// The battle the training menu starts from: both player records' characters, the stage row's
// list position (the entry that was chosen, not the branch that is fought on) and the battle's
// music number (what the battle plays, whichever stream happens to be open while its intro runs).
void FillTrainingMenuBattle(TRAINING_MENU_BATTLE& b)
{
    for (int side = 0; side < 2; ++side) b.characters[size_t(side)] = GetPcInfo(side).chara;
    b.stageRow = FindStageIndexByNo(GetBattleStageIndex());
    b.musicNumber = GetBattleBgmNumber();
    // The menu remembers its cursor per online mode.
    b.roomFlag = IsRoomTraining();
    b.onlineFlag = b.roomFlag || IsWaitingBattleRunning();
}

// The saved records a decided match books.
CProgramBattleRecords g_records;

// What the stage asks of the scenes around the battle: the intro's switch that shows or hides the
// stage (off while a talk covers the round's opening), the talk's grey-scale mode (the stage and
// its objects in grey), and a paused replay playback (the stage objects stand still, the cut-in
// blackout goes on), which holds while the viewer's pause is on and no single step is asked.
StageBattleSource BattleSceneStageSource()
{
    StageBattleSource source;
    source.stageDrawSwitch = [] { return StageDrawingSwitch() != 0; };
    source.greyScale = [] {
        const CTalkManager* talk = GetTalkManager();
        return talk != nullptr && talk->screen.monochrome;
    };
    source.replayViewerPaused = [] {
        const CReplaySeekControl& seek = GetReplaySeekControl();
        return GetReplayControl().IsPlaying() && seek.Paused() && !seek.StepForwardPending();
    };
    return source;
}
}  // namespace

void ConnectProgramBattle()
{
    // The program keeps this one battle for the whole run: it is the current battle from here on,
    // so everything that acts only on a current battle (the computer's controllers, the combo
    // counter, the cockpit, the stage's pause checks, the script bindings) sees it. A thread with
    // a battle of its own bound connects that one.
    BindProgramBattle();
    CBattleWorld& w = Battle();
    ConnectBattleSequencer(w);
    ConnectBattleStage(w, BattleSceneStageSource());
    ConnectBattleSound(w);
    ConnectBattleHud(w);
    ConnectBattleHits(w);
    w.ConnectServices(g_battleSceneScene);
    w.ConnectServices(g_systemFrame);
    TRAINING_MENU_SOURCES sources;
    sources.facts = TrainingMenuFacts;
    sources.battle = FillTrainingMenuBattle;
    sources.strings = [](int32_t id) -> std::string {
        const char* text = GetSysStringOrNull(id);
        return text ? text : "";
    };
    sources.subScreens = OpenTrainingMenuScreen;
    sources.buttonIcons = GetButtonIconTexture;
    SetTrainingMenuSources(sources);
    // The dummy status line's words are system strings too.
    SetTrainingStatusTexts([strings = sources.strings](int, int32_t number) { return strings(number); });
    w.ConnectServices(g_records);
    w.ConnectServices(BattleReplayServices());
    ConnectLessonBattle();
    SetStartPositionRoutine(&MoveToStartPosition);
    // The computer opponent follows the training dummy settings and the current lesson.
    SetComTrainingLink(&LessonComLink());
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
    for (int n = 0; n < 3 && running && seek.IsFastFrame() && !g_battleSceneScene.NextSceneDiffers(); ++n) running = BattleSceneFrame();
    seek.extraFrame = 0;
    DrawReplayOverlays();
    return running ? 1 : 0;
}
