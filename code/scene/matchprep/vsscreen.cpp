/*
 * Runs the versus screen one frame at a time, for a real battle and for the attract demonstration.
 * The entry functions reset the shared control record and choose the first load state. Each frame
 * then steps the loading, and only while that step answers 0 is the presentation drawn and
 * VsScreenDecide asked whether to go on. A yes sets load state 3 and asks for a capture of the
 * picture, behind which the last loading steps run until state 6. A result of 1 or -1 leads to
 * FinishVsScreen, and a changed scene id leads to TeardownVsScreen; both wait for the loader
 * threads before they release anything.
 */
#include "code/scene/matchprep/vsscreen.h"

#include <algorithm>

#include <cstring>

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/btlfunc/info/playerselect.h"
#include "code/btlfunc/info/btlplaymode.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/playerresult/playerunlocks.h"
#include "code/btlbg/stagelist.h"
#include "code/scene/frontend/frontend.h"
#include "code/sceneproc/battle/battleonline.h"
#include "code/sceneproc/battle/onlinehooks.h"
#include "code/sceneproc/interrupt/challenger.h"
#include "code/sceneproc/modes/continuescene.h"
#include "code/sceneproc/modes/endscenes.h"
#include "code/sceneproc/modes/gamemode.h"
#include "code/scene/charaselect/playerplate.h"
#include "code/scene/matchprep/matchloading.h"
#include "code/scene/networkmenucs/networkconnectdialog.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"
#include "code/sceneproc/loading/nowloading.h"
#include "code/sceneproc/modes/playrecords.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/interrupt/sceneinterrupt.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/framework/screentables.h"
#include "code/sceneproc/sound/volumes.h"
#include "code/btlfunc/objects/battleplayerse.h"
#include "code/savedata/recordblocks.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/networkmenucs/inroom/inroomwindows.h"
#include "code/scene/roombattle/roomextramenustep.h"
#include "code/scene/roombattle/vsroomstart.h"
#include "code/scene/watch/watchmode.h"
#include "code/scene_sub/matchoverlays.h"
#include "code/scene_sub/netwidgets/netsearchbanner.h"
#include "code/sqfunccpp/scenestatus.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/graphics.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"
#include "network/match/networklog.h"
#include "network/match/netmatchwords.h"
#include "platform/devices/input.h"

namespace {
VS_SCREEN_STATUS g_status;
VS_FRAME_SLEEP_HOOKS g_sleepHooks;
// True while the saved sleep value in the control record is waiting to be put back.
bool g_sleepRaised = false;
constexpr int32_t kVersusFrameSleepMs = 4;
constexpr int32_t kVsScreenFadeLayer = 500;
constexpr const char* kVsScreenScriptTable = "Scene_VsScreenFunc";

// Called in each presentation frame, but only the first call saves the old value. Without the flag
// a second call would save the 4 ms set here as the old value, and the restore would then keep 4.
void RaiseFrameSleep()
{
    if (g_sleepRaised || g_sleepHooks.get == nullptr || g_sleepHooks.set == nullptr) return;
    GetVsScreenControl().savedFrameSleep = g_sleepHooks.get();
    g_sleepHooks.set(kVersusFrameSleepMs);
    g_sleepRaised = true;
}

// Called by both FinishVsScreen and TeardownVsScreen; the flag turns the second call into a no-op,
// so an already restored value is not written again.
void RestoreFrameSleep()
{
    if (!g_sleepRaised) return;
    if (g_sleepHooks.set) g_sleepHooks.set(GetVsScreenControl().savedFrameSleep);
    g_sleepRaised = false;
}

void EnterVsScreen()
{
    VS_SCREEN_CONTROL& c = GetVsScreenControl();
    const VsScreenEntryWords words = GetVsScreenEntryWords();
    c.quickLoad = words.quickLoad;
    c.keepLoaded = words.keepLoaded;
    // These marks outlive a visit. An interrupt mark left set would make TakeInterruption answer
    // true in the first frame, and an old loadFailed would end the screen at once.
    c.abort = c.interrupt = c.loadFailed = 0;
    c.timeOut = 0;
    // Takes back the request that TakeInterruption raises, so that it does not reach the loaders
    // of this visit.
    ClearMatchLoadAbort();
    c.fadeMode = c.fadeCounter = 0;
    // A continue voice of the last play does not sound into this match.
    ReleaseContinueVoice();
    if (IsBgmLocked() == 0) {
        StopBgm();
        DeleteBgmStream();
    }
    // Sound-effect fades wait until the screen's resources are in.
    CSoundEffect_Manager::HoldFades();
    if (CSquirrel* vm = GetBattleScriptVM()) sq_collectgarbage(vm->GetVM());
    // The frame functions enter again whenever the entry parameter is non-zero, and VsScreenDecide
    // answers -1 while it is, so it has to be cleared on entry.
    ClearSceneEntryParam();
    c.demoMark = 0;
    // Must come before the counting loop below, because CountCharacterUse does nothing while the
    // demo mark is set.
    Battle().status.demo = 0;
    // A kept battle is not prepared again. Its path from state 7 goes round state 2, so neither
    // the presentation nor VsScreenDecide runs.
    if (c.keepLoaded) {
        SetVsLoadState(7);
    } else {
        PrepareVsMatch();
        SetVsLoadState(0);
    }
    c.stateFrames = 0;
    for (int32_t side = 0; side < 2; ++side) {
        const PLAYER_SELECT& select = GetPlayerSelect(side);
        // Only sides with control 0 count towards the play records; the computer's sides are
        // passed over.
        if (select.control != 0) continue;
        CountCharacterUse(side, select.chara);
        CountCharacterPlay(side, select.chara, 1);
        CheckBattleStartAchievements(side, select.chara, 1);
    }
    ResetVsOnlineStart();
    PrepareRoomVersus();
    StartVsReadyHandshake();
}

// The attract demonstration: two random fighters that the computer plays on a random stage.
void EnterVsDemo()
{
    VS_SCREEN_CONTROL& c = GetVsScreenControl();
    if (IsBgmLocked() == 0) {
        StopBgm();
        DeleteBgmStream();
    }
    if (CSquirrel* vm = GetBattleScriptVM()) sq_collectgarbage(vm->GetVM());
    c.demoMark = 1;
    c.quickLoad = c.keepLoaded = 0;
    c.loadFailed = c.timeOut = 0;
    ClearMatchLoadAbort();
    c.fadeMode = c.fadeCounter = 0;
    ClearSceneEntryParam();
    ReapplyBgmVolume();
    ApplyVoiceSeVolume();
    ReleaseBeforeVsLoad();
    // Battle mode and local side exist in two status records, and both are written here so that
    // readers of either see the same battle.
    GetBtlStatus().battleMode = 1;
    GetBtlStatus().localSide = 0;
    BTL_STATUS& s = Battle().status;
    s.battleMode = 1;
    s.playKind = 0;
    s.localSide = 0;
    s.demo = 1;
    s.demoCancelled = 0;
    // Holds the ids from 0 to 98 that have a valid table entry marked alive.
    std::vector<int32_t> candidates;
    const CBtlCharaTable& table = GetBtlCharaTable();
    for (uint32_t i = 0; i < 99; ++i) {
        if (const BTL_CHARA_ENTRY* e = table.GetValid(i); e != nullptr && e->isAlive) candidates.push_back(int32_t(i));
    }
    for (int32_t side = 0; side < 2; ++side) {
        PLAYER_SELECT& select = GetPlayerSelect(side);
        select = PLAYER_SELECT{};
        select.control = 1;
        select.ownerSide = side;
        // The remainder of the unsigned draw always falls inside the list: with candidates 0, 4
        // and 7, a draw of 11 gives index 2 and so character 7. Both sides may draw the same
        // character. An empty list falls back to character 0.
        select.chara = candidates.empty() ? 0 : candidates[size_t(MasterRandNext()) % candidates.size()];
        // Colour 0 unless the other side already wears it on the same character.
        select.color = side == 1 && GetPlayerSelect(0).chara == select.chara ? 1 : 0;
    }
    ApplyRulesToBattle();
    PickRandomStageOfKind(1);
    // Has to follow the random pick, since it compares the newly chosen stage with the loaded one.
    ReleaseStageIfChanged(GetBattleStageIndex());
    const int32_t stageBgm = GetCharaStageBgm(GetPlayerSelect(0).chara);
    c.battleBgm = GetBattleBgm(BATTLE_BGM_CHOICE{});
    // A negative answer means no music was chosen; the stage music of side 0's character takes its
    // place.
    if (c.battleBgm < 0) c.battleBgm = stageBgm;
    if (GetNetworkLog().IsOpen()) {
        // One buffer for each side, because both formatted names are arguments of the same Write
        // call.
        std::string names[2];
        GetNetworkLog().Write(" %s [%d] vs %s [%d]", FormatCharaLongName(names[0], uint32_t(GetPlayerSelect(0).chara)),
                              GetPlayerSelect(0).color, FormatCharaLongName(names[1], uint32_t(GetPlayerSelect(1).chara)),
                              GetPlayerSelect(1).color);
    }
    c.abort = c.interrupt = 0;
    SetVsLoadState(0);
}

// Confirm or a button of `mask` on either side's pad, this frame.
bool SidePadPressed(uint32_t mask)
{
    for (int32_t side = 0; side < 2; ++side) {
        const int pad = GetPlayerPad(side);
        // A negative number means that the side has no pad to read.
        if (pad < 0) continue;
        CPadState state;
        state.ReadPad(pad, 0);
        if (state.IsConfirm(1) || state.Test(mask, 1)) return true;
    }
    return false;
}

// The skip wish of the presentation: the System page's skip switch forces it (byte 2 offline, byte 3
// online); else a confirm on a side's pad or the key in slot 5 of player 1's keyboard battle
// bindings, or else start on a side's pad, this frame.
int32_t ReadSkipWish()
{
    const CSystemSettingData& settings = GetSystemSettingData();
    // Asked before the extra menu, so a forced skip holds even while that menu is open.
    if (IsOnlineBattle() ? settings.GetSwitch3() : settings.GetSwitch2()) return 1;
    // The room's extra menu over the screen takes the keys.
    if (IsRoomExtraMenuOpen()) return 0;
    const uint8_t key = GetKeyboardBindingByte(0, 5);
    // A binding of 0 means no key is set.
    if (key != 0 && plx::IsKeyboardKeyPressed(key)) return 1;
    return SidePadPressed(kPadMaskStart) ? 1 : 0;
}

// Counts the frame before drawing it and raises timeOut once the presentation has run its full
// length; the mark then stays up for VsScreenDecide. With quickLoad this is not called, so timeOut
// stays 0 and VsScreenDecide goes by quickLoad instead.
void PresentFrame()
{
    VS_SCREEN_CONTROL& c = GetVsScreenControl();
    CScene_VsScreen& screen = GetVsScreen();
    ++screen.frameCounter;
    screen.script.CallTableFunction(kVsScreenScriptTable, "Update");
    ++c.updateCounter;
    ++c.renderCounter;
    if (screen.frameCounter >= uint32_t(kVersusScreenFrames)) c.timeOut = 1;
    screen.Render();
}

// Black whose alpha grows with the fade counter: with a length of 30, count 15 gives 127 and count
// 30 gives 255. The product comes before the division, as whole-number division would otherwise
// give 0 until the last count. The length test keeps the divisor above zero.
void DrawEndFade()
{
    const VS_SCREEN_CONTROL& c = GetVsScreenControl();
    if (c.fadeMode == 0 || c.fadeLength <= 0) return;
    const int32_t alpha = c.fadeCounter * 255 / c.fadeLength;
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, uint32_t(alpha) << 24, kVsScreenFadeLayer, true);
}

// Once the presentation is over the captured frame stands behind the last loading steps.
void DrawCapturedBackground()
{
    const int32_t state = GetVsScreenControl().loadState;
    // State 7 is a start state despite its high number, so it is left out, while state 8 belongs
    // to the end steps and keeps the picture.
    if (state >= 3 && state != 7) GetScreenTargetSet().DrawCapture(0xFFFFFFFFu, 1);
}

// An online event pulls the screen away: the loaders are asked to stop and the interruption
// writes the next scene. A pending interruption of an earlier frame counts again.
bool TakeInterruption()
{
    VS_SCREEN_CONTROL& c = GetVsScreenControl();
    // An interruption already taken is only reported again; its next scene is not written twice.
    // An abort raised without one, by a button in the demonstration, stops the search for
    // interruptions.
    if (c.interrupt) return true;
    if (c.abort) return false;
    ScreenInterruptibleFlag() = 1;
    if (!CheckSceneInterrupt()) return false;
    c.abort = c.interrupt = 1;
    SetMatchLoadAbort();
    LeaveSceneForInterrupt();
    return true;
}

// The demo marks are cleared here so that they do not carry over into what follows the title.
void LeaveToTitle()
{
    BTL_STATUS& s = Battle().status;
    s.demo = 0;
    s.demoCancelled = 0;
    GetSceneState().titleEntryMode = 0;
    ChangeScene(kSceneTitle);
}
}  // namespace

CScene_VsScreen::~CScene_VsScreen()
{
    script.Unload();
}

// Passes on the character's saved use count. Demonstrations, negative ids and characters without a
// counter are left out.
void CountCharacterUse(int32_t side, int32_t chara)
{
    if (Battle().status.demo != 0 || chara < 0) return;
    if (uint32_t* uses = GetSaveDataCharaResult().record.UseCount(uint32_t(chara))) {
        CountPlayStat(CurrentPlayCountContext(), side, *uses);
    }
}

// The plates come after the script's own drawing. Their alpha is 80 at frame 130 and reaches the
// cap of 255 at frame 152. The test for frames below 120 also guards the unsigned subtraction,
// which would wrap round and give full alpha at once.
void CScene_VsScreen::Render()
{
    script.CallTableFunction(kVsScreenScriptTable, "Render");
    // An online match shows both players' plates, fading in from the 120th frame.
    const int32_t alpha = frameCounter < 120 ? 0 : int32_t(std::min<uint32_t>(255, 8 * (frameCounter - 120)));
    for (int32_t side = 0; side < 2; ++side) GetVsSidePlate(side).DrawOnlinePlate(side == 0 ? 44 : 724, alpha);
}

CScene_VsScreen& GetVsScreen()
{
    static CScene_VsScreen screen;
    return screen;
}

// Places the first two list entries by owner: a team's first fighter goes to slot 0 or 1, its
// second to slot 2 or 3. Two entries both owned by side 1 therefore land in slots 1 and 3.
void BuildVsScreenStatusFromList(const MATCH_CHARA_LIST& list, int32_t stage)
{
    VS_SCREEN_STATUS status;
    int32_t placed[2] = {0, 0};
    for (int32_t side = 0; side < 2; ++side) {
        const PLAYER_SELECT& entry = list.slots[size_t(side)];
        // Masking keeps the index inside the two-element count, whatever the owner value is.
        const int32_t team = entry.ownerSide & 1;
        const int32_t slot = team + 2 * placed[team]++;
        if (slot >= 4) continue;
        VS_SCREEN_PLAYER& p = status.players[slot];
        p.chara = entry.chara;
        p.computer = entry.control;
        p.side = side;
        p.color = entry.color;
        const BTL_CHARA_ENTRY* e = entry.chara >= 0 ? GetBtlCharaTable().GetValid(uint32_t(entry.chara)) : nullptr;
        // snprintf cuts a long name to the field and always ends it with a zero; without a table
        // entry the name keeps its initial value.
        if (e != nullptr) std::snprintf(p.name, sizeof p.name, "%s", e->name_short.c_str());
    }
    status.stage = stage;
    SetVsScreenStatus(status);
}

// Keeps the whole status and passes on the part the scene status holds: the names from slots 0 and
// 1, the stage and slot 0's character. The second members' names are not passed on there.
void SetVsScreenStatus(const VS_SCREEN_STATUS& status)
{
    g_status = status;
    CSceneVS_PlayerSt& st = GetSceneVsPlayerStatus();
    st.Player1 = status.players[0].name;
    st.Player2 = status.players[1].name;
    st.Stage = status.stage;
    GetSceneVsCharaNo() = status.players[0].chara;
}

// Setting the frame counter to 0 restarts both the presentation's time limit and the fade-in of
// the plates. Initialize runs only after a successful load.
void LoadVsScreenScript()
{
    CScene_VsScreen& screen = GetVsScreen();
    screen.frameCounter = 0;
    screen.script.Unload();
    if (screen.script.Load(GetBattleScriptVM(), kVersusScreenScript, "Scene_VsScreen") == 1) {
        screen.script.CallTableFunction(kVsScreenScriptTable, "Initialize");
    }
}

// Answers 1 to start the battle, 0 to stay and -1 to leave.
int32_t VsScreenDecide(int32_t scene, int32_t& skip, int32_t demo)
{
    VS_SCREEN_CONTROL& c = GetVsScreenControl();
    const SceneState& s = GetSceneState();
    if (s.sceneId != scene || s.entryParameter != 0) return -1;
    const bool pressed = !IsRoomExtraMenuOpen() && (demo ? IsDecideOrSkipPressed() : SidePadPressed(0x0F));
    if (pressed) {
        // In the demonstration a press means leaving, and the abort mark keeps it until the loader
        // has ended. In a real match it only sets the caller's skip, which is read afresh each
        // frame, so a press while the loader still runs is not remembered.
        if (demo) c.abort = 1;
        else skip = 1;
    }
    const CVSSLoadThread& loader = GetVsLoadThread();
    // The result is looked at only after the thread has ended; until then neither a skip nor an
    // abort gets past this line.
    if (loader.IsRunning()) return 0;
    if (loader.GetResult() != 1 || c.loadFailed) return -1;
    if (c.abort) return -1;
    if (c.quickLoad == 0 && c.timeOut == 0 && skip == 0) return 0;
    // The battle is about to start: the room's extra menu closes.
    if (IsRoomBattle()) CloseRoomExtraMenu();
    return 1;
}

// Always answers 0; the next scene is set through the scene functions, not through the return
// value.
int32_t VsScreenFrame()
{
    SceneState& scene = GetSceneState();
    if (scene.entryParameter != 0) EnterVsScreen();
    StepRoomExtraMenuOverScreen(false);
    WatchOnlineDisconnectDuringReplay();
    VS_SCREEN_CONTROL& c = GetVsScreenControl();
    int32_t result = 0;
    bool endStarted = false;
    if (VsLoadStep() == 0) {
        if (c.quickLoad == 0) RaiseFrameSleep();
        int32_t skip = ReadSkipWish();
        if (c.quickLoad == 0) PresentFrame();
        const int32_t decision = VsScreenDecide(kSceneVersusLoad, skip, 0);
        if (decision == 1) {
            SetVsLoadState(3);
            GetScreenTargetSet().captureRequested = true;
            endStarted = true;
        } else if (decision == -1) {
            result = -1;
        }
    } else {
        DrawCapturedBackground();
    }
    // Quick loading moves the animation on even in state 2. In the frame that decides the start
    // the state is already 3, so the second branch draws it without advancing it.
    if (c.quickLoad && !endStarted) {
        GetNowLoading().Update();
        GetNowLoading().Draw();
    } else if (c.loadState != 2) {
        GetNowLoading().Draw();
    }
    StepVsReadyHandshake();
    // A failed load outranks a start. The order of the tests matters: VsOnlineStartAnswer carries
    // on an exchange with the peer, so it is asked only once loading is complete and the handshake
    // is done.
    if (c.loadFailed) result = -1;
    else if (result == 0 && c.loadState == 6 && IsVsReadyHandshakeDone() && VsOnlineStartAnswer() != 0) result = 1;
    // Checked last, so an interruption overrides even a start decided in this same frame.
    if (TakeInterruption()) result = -1;
    // A match search going on in the background shows its banner and its notice over the screen.
    UpdateSearchingBanner();
    DrawSearchingBanner();
    DrawMatchNotice();
    DrawEndFade();
    if (result == 1) {
        PrepareWatchModeForBattle();
        CSceneControl::RequestBattleScene();
        FinishVsScreen(0, 0, 1);
    } else if (result == -1 && c.interrupt) {
        // The interruption chose the next scene.
        FinishVsScreen(1, 0, 1);
    } else if (result == -1) {
        LeaveToTitle();
        FinishVsScreen(1, 1, 1);
    }
    // Also catches a scene change made elsewhere, where FinishVsScreen was not called.
    if (scene.sceneId != kSceneVersusLoad) TeardownVsScreen();
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF000000u, 0, true);
    return 0;
}

// Like VsScreenFrame but without the online handshake or the start exchange, and the result goes
// back to the caller, which learns of a start by 1.
int32_t VsDemoFrame()
{
    SceneState& scene = GetSceneState();
    if (scene.entryParameter != 0) EnterVsDemo();
    VS_SCREEN_CONTROL& c = GetVsScreenControl();
    int32_t result = 0;
    if (VsLoadStep() != 0) {
        DrawCapturedBackground();
        GetNowLoading().Draw();
        if (c.loadState == 6) result = 1;
        if (c.loadFailed) result = -1;
    } else {
        RaiseFrameSleep();
        PresentFrame();
        int32_t skip = 0;
        const int32_t decision = VsScreenDecide(kSceneVersusVariant, skip, 1);
        if (decision == 1) {
            SetVsLoadState(3);
            GetScreenTargetSet().captureRequested = true;
        } else {
            result = decision;
        }
    }
    if (TakeInterruption()) result = -1;
    DrawEndFade();
    if (result != 0) {
        // After an interruption the next scene is already chosen, and going to the title would
        // overwrite it.
        if (result != 1 && c.interrupt == 0) LeaveToTitle();
        // A start keeps the loaded battle for scene 1.
        FinishVsScreen(result != 1 || c.interrupt ? 1 : 0, 0, 0);
    }
    if (scene.sceneId != kSceneVersusVariant) TeardownVsScreen();
    return result;
}

void FinishVsScreen(int32_t release, int32_t capture, int32_t stopSound)
{
    StopBgm();
    if (stopSound) GetStreamedSoundLoader().Cancel();
    // The loader threads must have ended before the script is unloaded and the battle's resources
    // are released.
    JoinVsLoaders();
    CScene_VsScreen& screen = GetVsScreen();
    screen.script.CallTableFunction(kVsScreenScriptTable, "Finalize");
    screen.script.Unload();
    // Catches music begun after the first stop, while the loaders were still ending.
    StopBgm();
    RestoreFrameSleep();
    PlayerSE_ClearListTmp();
    if (release) CloseBattlePauseMenuAndRelease(1);
    if (capture) GetScreenTargetSet().captureRequested = true;
}

// May follow FinishVsScreen: the script is then already unloaded, so Finalize does not run a
// second time.
void TeardownVsScreen()
{
    CloseRoomExtraMenu();
    JoinVsLoaders();
    // Only after the join, as the resource job running on a loader thread fills these plates.
    ReleaseVsPlayerPlates();
    CScene_VsScreen& screen = GetVsScreen();
    if (screen.script.IsLoaded()) screen.script.CallTableFunction(kVsScreenScriptTable, "Finalize");
    // Also a handle whose load failed lets go of the VM, which may go before this screen does.
    screen.script.Unload();
    RestoreFrameSleep();
}

// Raising does nothing until both hooks are set. The restore uses the hooks installed at that
// moment, so changing them while the sleep is raised sends the saved value to the new ones.
void SetVsFrameSleepHooks(VS_FRAME_SLEEP_HOOKS hooks)
{
    g_sleepHooks = hooks;
}
