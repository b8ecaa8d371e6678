#include "code/scene/matchprep/vsload.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "code/btlfunc/rounds/btllessonmode.h"
#include "code/btlfunc/rounds/btlannounce.h"
#include "code/btlbg/stagelist.h"
#include "code/btlfunc/gauge/kxtgauge.h"
#include "code/btlbg/stageload.h"
#include "code/btlfunc/objects/battleplayerse.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/world/creditline.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/btlfunc/objects/btlscriptevent.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/loadcharaset/stagetable.h"
#include "code/scene/charaselect/charaselect.h"
#include "code/scene/networkmenucs/readyhandshake.h"
#include "code/scene/frontend/frontend.h"
#include "code/scene/matchprep/matchloading.h"
#include "code/scene/tutorial/tutoloadscreen.h"
#include "code/scene/tutorial/tutomanager.h"
#include "code/scene/trainingmenu/trainingcharasettings.h"
#include "code/scene/roombattle/onlinematchsetup.h"
#include "code/scene/roombattle/vsroomstart.h"
#include "code/scene/matchprep/vsscreen.h"
#include "code/scene_sub/bgselect.h"
#include "code/scene_sub/coloredit.h"
#include "code/sceneproc/battle/battlesetup.h"
#include "code/sceneproc/modes/gamemode.h"
#include "code/sceneproc/loading/nowloading.h"
#include "code/sceneproc/replays/replaysetup.h"
#include "code/scene/talkscene/talkscene.h"
#include "code/sceneproc/sound/systemvoice.h"
#include "code/sceneproc/sound/volumes.h"
#include "code/talk/talkplayer.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "platform/devices/launchersettings.h"
#include "librariesandsdks/gamelibrary/soundproc.h"
#include "network/match/matchlayercontrol.h"
#include "network/match/matchseries.h"
#include "network/match/matchsession.h"
#include "network/match/netmatchwords.h"
#include "network/match/matchstream.h"
#include "network/match/peerhandshake.h"
#include "network/rollback/rollbackglue.h"

namespace {
VS_SCREEN_CONTROL g_control;
VS_LOAD_JOBS g_jobs;
MATCH_CHARA_LIST g_vsLoadList;
bool g_jobsSet = false;

PLAYER_PLATE g_vsPlates[2];

CVSSResourceThread g_resourceThread;
CVSSLoadThread g_loadThread;
CVSSEndResourceThread g_endThread;

// The first loader: the fighters, their temporary sound lists, the status the script reads and
// the script itself.
int32_t RunResourceJob()
{
    BuildMatchCharaList(g_vsLoadList);
    MakeTempPlayerSeLists(g_vsLoadList);
    ApplySystemVoiceSetting(0);
    LoadVsPlayerPlates();
    BuildVsScreenStatusFromList(g_vsLoadList, OnlineBattleStage(GetBattleStageIndex()));
    if (g_control.quickLoad == 0) {
        g_control.timeOut = 0;
        g_control.updateCounter = g_control.renderCounter = 0;
        StopBgm();
        LoadVsScreenScript();
        OpenBgmStream(kVersusScreenBgm);
    }
    return 1;
}

// The battle loader: the stage's model and the fighters' data sets (one thread per fighter).
int32_t RunLoadJob()
{
    LoadStageFbxScene(OnlineBattleStage(GetBattleStageIndex()));
    BuildMatchCharaList(g_vsLoadList);
    return LoadMatchCharacterData(g_vsLoadList) == 1 ? 1 : 0;
}

// The end loader: the stage's battle objects, the per-character files and the per-battle resets.
int32_t RunEndResourceJob()
{
    LoadBattleStageResources();
    if (g_control.keepLoaded == 0) {
        BuildMatchCharaList(g_vsLoadList);
        PrepareMatchCharacters(g_vsLoadList);
        MarkRoomBattleLoaded();
    }
    CBattleWorld& w = Battle();
    w.roundWins.Reset(w.status.rules.roundsToWin);
    // A new battle judges the round-state gauges normally: a judge mode the training settings set
    // for the last battle does not carry over.
    ResetRoundStateGaugesAndMode();
    GetMatchLayerControl().battleCounter = 0;
    if (GetBattleBgmNumber() > 0) OpenBgmStream(GetBattleBgmNumber());
    if (g_control.endDelay > 0) std::this_thread::sleep_for(std::chrono::seconds(g_control.endDelay));
    return 1;
}

// 1 when the job ran and reported success, else 0: the loader's result word.
int32_t RunJob(int32_t (*job)())
{
    return job != nullptr && job() == 1 ? 1 : 0;
}

// A loader that ended (or never ran) without reporting success.
bool EndedWithoutSuccess(const CSceneResourceThread& thread)
{
    return thread.IsRunning() == 0 && thread.GetResult() != 1;
}

void FailLoad()
{
    CSoundEffect_Manager::ResumeFades();
    g_control.loadFailed = 1;
    g_control.abort = 1;
    SetVsLoadState(6);
}

void AdvanceFade()
{
    if (g_control.fadeMode == 2) {
        if (g_control.fadeCounter < g_control.fadeLength) ++g_control.fadeCounter;
    } else {
        g_control.fadeMode = g_control.fadeCounter = 0;
    }
}

// The rematch reset: every fighter keeps its identity and loaded data; its gauges and per-battle
// state start again.
void ResetFightersForRematch()
{
    CBattleWorld& w = Battle();
    for (int slot = 0; slot < kFighterSlots; ++slot) {
        PLAYER_DATA& p = w.Player(slot);
        if (p.inUse == 0) continue;
        p.gauge.Reset();
    }
    w.roundWins.Reset(w.status.rules.roundsToWin);
    ResetRoundStateGaugesAndMode();
}

int32_t OtherSide(int32_t side) { return side == 0 ? 1 : 0; }
}  // namespace

int CVSSResourceThread::Run()
{
    SetResult(RunJob(GetVsLoadJobs().resource));
    return 1;
}
int CVSSLoadThread::Run()
{
    const BattleLoadSearchRoots roots;
    SetResult(RunJob(GetVsLoadJobs().load));
    return 1;
}
int CVSSEndResourceThread::Run()
{
    SetResult(RunJob(GetVsLoadJobs().endResource));
    return 1;
}

CVSSLoadThread& GetVsLoadThread() { return g_loadThread; }

void JoinVsLoaders()
{
    // A loader between its steps sees the request and stops early; only then is it waited for.
    SetMatchLoadAbort();
    g_resourceThread.Join();
    g_loadThread.Join();
    g_endThread.Join();
}

PLAYER_PLATE& GetVsSidePlate(int32_t side) { return g_vsPlates[side == 1 ? 1 : 0]; }

void LoadVsPlayerPlates()
{
    // Only an online match shows the plates here; their parts come from the sides' online profiles.
    if (!IsOnlineBattle()) return;
    for (int32_t side = 0; side < 2; ++side) {
        PLAYER_PLATE& plate = g_vsPlates[side];
        plate.side = side;
        plate.owner = side;
        plate.network = 1;
        plate.LoadLayers(g_vsLoadList.slots[size_t(side)].chara);
    }
}

void ReleaseVsPlayerPlates()
{
    for (PLAYER_PLATE& plate : g_vsPlates) {
        plate.ReleaseLayers();
        plate.owner = -1;
        plate.network = 0;
    }
}

VS_SCREEN_CONTROL& GetVsScreenControl() { return g_control; }

VS_LOAD_JOBS& GetVsLoadJobs()
{
    if (!g_jobsSet) ResetVsLoadJobs();
    return g_jobs;
}

void ResetVsLoadJobs()
{
    g_jobs = VS_LOAD_JOBS{&RunResourceJob, &RunLoadJob, &RunEndResourceJob};
    g_jobsSet = true;
}

void SetVsLoadState(int32_t state)
{
    if (g_control.loadState != state) g_control.stateFrames = 0;
    g_control.loadState = state;
}

void BuildMatchCharaList(MATCH_CHARA_LIST& list)
{
    FillMatchSetup(list, false);
    if (g_control.demoMark == 0) return;
    list.slots[0].control = list.slots[1].control = 1;
    for (int32_t i = 0; i < 6; ++i) list.slots[size_t(i)].ownerSide = i & 1;
}

namespace {

struct VS_ONLINE_START {
    int32_t state = 0;  // 0 signals, 2 connection wait, 3 ready handshake
};
VS_ONLINE_START g_onlineStart;

}  // namespace

void ResetVsOnlineStart()
{
    g_onlineStart = VS_ONLINE_START{};
    ResetRoomVsStart();
    GetMatchLayerControl().syncStartState = MatchLayerControl::kSyncNone;
    std::lock_guard lock(MatchMutex());
    MatchReadyHandshake().Start();
}

int32_t VsOnlineStartAnswer()
{
    if (GetMatchStream().networkBattle == 0) return 1;
    // A player match agrees through its room, which takes the room mutex. The room starts its
    // matches while it holds that mutex, so the room mutex comes before the match mutex: the
    // room's answer runs without the match mutex.
    if (IsRoomBattle()) return RoomVsStartAnswer();
    std::lock_guard lock(MatchMutex());
    MatchSession& s = GetMatchSession();
    // Outside a room a player match starts at once.
    if (s.onlineMode != 1) return 1;
    if (!SendMatchSignalOnce(1)) return 0;
    if (!StepVersusConnectionWait(g_onlineStart.state)) return 0;
    // Connected: both players mark themselves ready and wait for each other (a side outside the
    // battle has nothing to agree).
    CMatchReadyHandshake& handshake = MatchReadyHandshake();
    handshake.StepSend(s.stream.localSide);
    if (handshake.StepWait(s.stream.localSide)) return 0;
    return ReachSyncStart() ? 1 : 0;
}

namespace {

// The handshake the visit runs: 0 none (offline), 1 the match handshake, 2 the room handshake.
int32_t g_readyHandshake = 0;

// The battle loader has ended with success (or the battle was kept loaded).
bool VsBattleLoaded()
{
    const int32_t state = g_control.loadState;
    if (state >= 3) return true;
    return state == 2 && !g_loadThread.IsRunning() && g_loadThread.GetResult() == 1;
}

}  // namespace

void StartVsReadyHandshake()
{
    std::lock_guard lock(MatchMutex());
    const MatchSession& s = GetMatchSession();
    g_readyHandshake = 0;
    if (GetMatchStream().networkBattle == 0) return;
    if (s.onlineMode == 1) {
        g_readyHandshake = 1;
        StartMatchHandshake();
    } else if (s.onlineMode == 2) {
        g_readyHandshake = 2;
        StartRoomHandshake();
    }
}

void StepVsReadyHandshake()
{
    if (g_readyHandshake == 0) return;
    std::lock_guard lock(MatchMutex());
    const bool loaded = VsBattleLoaded();
    // The presentation is over once the end of loading has begun (states 3 to 6 and 8).
    const bool presented = g_control.loadState >= 3 && g_control.loadState != 7;
    if (g_readyHandshake == 1) {
        CMemberHandshake& handshake = GetMatchHandshake();
        if (loaded) handshake.start1 = 1;
        if (presented) handshake.start2 = 1;
        handshake.Step();
        return;
    }
    if (loaded) SetRoomPhase1Ready();
    if (presented) SetRoomPhase2Ready();
    StepRoomHandshake();
}

bool IsVsReadyHandshakeDone()
{
    std::lock_guard lock(MatchMutex());
    switch (g_readyHandshake) {
    case 1: return GetMatchHandshake().done != 0;
    case 2: return IsRoomHandshakeDone();
    default: return true;
    }
}

int VsLoadStepStart()
{
    CNowLoading& loading = GetNowLoading();
    switch (g_control.loadState) {
    case 0:
        if (g_control.quickLoad == 0) {
            loading.Update();
            loading.Restart(loading.animationLayer, 1);
        }
        g_control.hudPrepared = 0;
        if (g_resourceThread.Start() == 0) {
            // Nothing would ever end the wait for this loader: the load has failed.
            FailLoad();
            return 1;
        }
        SetVsLoadState(1);
        return 1;
    case 1:
        if (g_control.quickLoad == 0) loading.Update();
        if (g_resourceThread.IsRunning()) return 1;
        if (g_resourceThread.GetResult() != 1) {
            g_resourceThread.Join();
            FailLoad();
            return 1;
        }
        g_resourceThread.Join();
        // A screen entered from a talk starts the talk its follow-up code names (talk 40 or 60);
        // the battle's intro plays it.
        if (TalkPending() != 0) StartTalkForFollowUp();
        if (g_control.hudPrepared == 0) {
            PrepareBattleHud();
            // The battle's rules record the set the loader applied.
            SelectSystemVoiceEntry();
            g_control.hudPrepared = 1;
            if (g_control.quickLoad == 0) StartBgm();
        }
        if (g_control.abort == 0) {
            ClearMatchLoadAbort();
            if (g_loadThread.Start() == 0) return 1;  // tried again next frame
        }
        CSoundEffect_Manager::ResumeFades();
        SetVsLoadState(2);
        return 1;
    case 7:
        // A kept battle never passes state 1, which would release the fade hold of the entry.
        CSoundEffect_Manager::ResumeFades();
        SetVsLoadState(3);
        return 1;
    default:
        return 0;
    }
}

int VsLoadStepEnd()
{
    const int32_t state = g_control.loadState;
    if (state != 3 && state != 4 && state != 5 && state != 8) return 0;
    if (state != 8) AdvanceFade();
    switch (state) {
    case 3:
        if (IsBgmLocked() == 0) {
            StopBgm();
            DeleteBgmStream();
        }
        {
            // The round's script sees the stage the online match agreed on.
            const int32_t stage = GetBattleStageIndex();
            SetBattleStageIndex(OnlineBattleStage(stage));
            CallInitRoundScript();
            SetBattleStageIndex(stage);
        }
        SetBattleBgmNumber(g_control.battleBgm);
        if (g_endThread.Start() == 0) {
            FailLoad();
            return 1;
        }
        g_control.fadeMode = 2;
        g_control.fadeCounter = 0;
        g_control.fadeLength = 30;
        SetVsLoadState(4);
        return 1;
    case 4:
        if (g_control.fadeCounter >= g_control.fadeLength) {
            if (g_control.quickLoad == 0) GetNowLoading().Restart(GetNowLoading().animationLayer, 1);
            SetVsLoadState(5);
        }
        return 1;
    case 5:
        if (g_endThread.IsRunning()) return 1;
        if (EndedWithoutSuccess(g_endThread)) {
            g_endThread.Join();
            FailLoad();
            return 1;
        }
        g_endThread.Join();
        EnsureStageRenderTargets();
        // The battle's stage is in: its floor reflects the fighters.
        SetTalkWordC(1);
        SetVsLoadState(g_control.keepLoaded ? 8 : 6);
        return 1;
    case 8:
        ResetFightersForRematch();
        SetVsLoadState(6);
        return 1;
    default:
        return 0;
    }
}

int VsLoadStep()
{
    ++g_control.stateFrames;
    int answer = VsLoadStepStart();
    if (answer == 0) answer = VsLoadStepEnd();
    if (g_control.loadState == 6) {
        if (g_control.quickLoad == 0) GetNowLoading().Update();
        return 1;
    }
    return answer != 0 ? 1 : 0;
}

void ReleaseBeforeVsLoad()
{
    ReleaseBattle(1, 0);
    ReleaseMatchSlots();
    PlayerSE_ClearListTmp();
    if (g_control.quickLoad) GetNowLoading().Restart(GetNowLoading().animationLayer, 1);
    StopBgm();
    g_control.fadeMode = g_control.fadeCounter = 0;
}

void PrepareBattleHud()
{
    CreateBattleCockpit();
    BuildMatchSoundLists(g_vsLoadList);
}

void ReleaseStageIfChanged(int32_t stage)
{
    if (GetCurrentStageIndex() >= 0 && GetCurrentStageIndex() != stage) ReleaseStage();
}

void ApplyRulesToBattle()
{
    CBattleWorld& w = Battle();
    int32_t timeSetting = 0;
    FillRulesForMatch(w.status.rules.roundsToWin, w.status.rules.damageLevel, timeSetting);
    w.roundTimer.SetIndex(RoundTimeIndex(w.status.battleMode, w.status.playKind, timeSetting));
}

int32_t SetupArcadeMatch()
{
    CBattleWorld& w = Battle();
    const int32_t local = w.status.localSide;
    const int32_t opponentSide = OtherSide(local);
    const int32_t kind = w.status.playKind;
    const STAGE_TABLE_ENTRY* entry = GetArcadeStageEntry();
    PLAYER_SELECT& player = GetPlayerSelect(local);
    PLAYER_SELECT& opponent = GetPlayerSelect(opponentSide);
    int32_t opponentChara = opponent.chara;
    int32_t colour = 0;
    int32_t stage = 0;
    if (kind == 1) {
        // Arcade training fights the pairing the player's clock words keep: the player's character
        // and colour (a colour the character may not wear falls back to the saved one), the
        // opponent and the stage; the opponent wears colour 0.
        const auto& pairing = GetPcInfo(local).acTraining.words;
        player.chara = pairing[2];
        GetPcInfo(local).chara = pairing[2];
        GetCharaSelectSide(local).chara = pairing[2];
        SetPlayerColor(local, pairing[3], 0, 1);
        opponentChara = pairing[4];
        stage = pairing[5] != 0 ? pairing[5] : GetBattleStageIndex();
    } else {
        if (kind == 4) {
            PickRandomStageOfKind(0);
            colour = -1;
        }
        if (entry != nullptr) {
            opponentChara = entry->enemy;
            stage = entry->stageNo;
            if (entry->color != -1) colour = entry->color;
        } else {
            opponentChara = 0;
            stage = kind == 4 ? 0 : 1;
        }
    }
    opponent.control = 1;
    opponent.chara = opponentChara;
    opponent.ownerSide = opponentSide;
    // A random colour (survival's opponents): one the opponent may wear, drawn as the character
    // select draws one for the side; then away from the player's when both fight with one character.
    if (colour < 0) {
        CSelSideState& drawn = GetCharaSelectSide(opponentSide);
        const int32_t keptChara = drawn.chara;
        drawn.chara = opponentChara;
        colour = PickRandomColor(opponentSide);
        drawn.chara = keptChara;
    }
    if (opponentChara == player.chara && colour == player.color) colour = player.color == 0 ? 1 : 0;
    opponent.color = colour;
    GetPcInfo(opponentSide).chara = opponentChara;
    GetPcInfo(opponentSide).color = colour;
    if (stage != 0) SetBattleStageIndex(stage);
    SetBattleStageIndex(ApplyStageSubstitute(GetBattleStageIndex(), player.chara, opponentChara));
    return GetArcadeMatchBgm(kind, entry, opponentChara, false);
}

void PrepareVsMatch()
{
    CBattleWorld& w = Battle();
    ApplyVoiceSeVolume();
    ReapplyBgmVolume();
    SelectCreditTextKind();
    ReleaseBeforeVsLoad();
    ApplyRulesToBattle();
    // Versus play fights on the stage the character select's stage panel decided (0: random).
    const int32_t mode = w.status.battleMode;
    if (mode >= 1 && mode <= 3) SetBattleStageIndex(CharaSelectChosenStage());
    if (GetBattleStageIndex() == 0) PickRandomStageOfKind(0);
    const int32_t a = GetPlayerSelect(0).chara, b = GetPlayerSelect(1).chara;
    SetBattleStageIndex(ApplyStageSubstitute(GetBattleStageIndex(), a, b));
    int32_t current = 0;
    BATTLE_BGM_CHOICE choice;
    if (mode == 0) {
        current = SetupArcadeMatch();
    } else if (mode >= 1 && mode <= 3) {
        current = CurrentBgmSelection() > 0 ? CurrentBgmSelection() : 0;
        choice.bgmChosen = current > 0;
        choice.bgmWord = current;
        if (current == 0) current = GetCharaStageBgm(GetPlayerSelect(w.status.localSide).chara);
    } else if (IsLessonBattleMode(mode)) {
        PrepareLessonMatch();
        // Lessons play the music chosen in the lesson menu (none for mute).
        current = std::max(GetTutorialManager().bgmNumber, 0);
    }
    FillOnlineBgmChoice(choice);
    g_control.battleBgm = GetBattleBgm(choice);
    if (g_control.battleBgm < 0) g_control.battleBgm = current;
    // The replay keeps this set-up; a played replay names its own stage and music.
    int32_t stage = GetBattleStageIndex();
    // A side in an edited colour keeps its definition in the replay, so the replay shows it on any
    // machine.
    std::array<std::array<uint32_t, 8>, 2> colours{};
    for (int32_t side = 0; side < 2; ++side) {
        const PLAYER_SELECT& select = GetPlayerSelect(side);
        ColorRecord record{};
        if (LoadSideColourSlot(side, select.chara, select.color, record)) {
            for (size_t i = 0; i < 8; ++i) colours[size_t(side)][i] = uint32_t(record[i]);
        }
    }
    SyncReplayMatchSetup(stage, g_control.battleBgm, &colours);
    SetBattleStageIndex(stage);
    ReleaseStageIfChanged(stage);
    g_control.abort = g_control.interrupt = 0;
}

BattleLoadSearchRoots::BattleLoadSearchRoots()
{
    if (GetLauncherSettings().item1084 != 0) EnableSearchRoots();
    else DisableSearchRoots();
}

BattleLoadSearchRoots::~BattleLoadSearchRoots()
{
    EnableSearchRoots();
}
