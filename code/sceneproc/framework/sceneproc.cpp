/*
 * Runs the game's scenes as a state machine. Request functions write the next scene id and a
 * non-zero entry parameter into the shared scene state; SceneProc, called once per frame, compares
 * the id with that of the last frame, releases the battle if it was left, and runs the current
 * scene. Many scenes do their work in a frame function registered by id, and optional hooks supply
 * saving, loading and releasing. The frame that takes an entry clears the parameter. The key
 * guide's icon state and the teardown that joins the loaders before freeing data are kept here
 * too.
 */
#include "code/sceneproc/framework/sceneproc.h"

#include <cstdio>

#include "code/btlbg/stagelist.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/btlfunc/world/btlframe.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/btlfunc/world/btlservices.h"
#include "code/btlfunc/gauge/cockpit.h"
#include "code/btlfunc/info/btlstatus.h"
#include "code/btlfunc/info/matchwaitpanel.h"
#include "code/btlfunc/rounds/btlroundflow.h"
#include "code/btlfunc/training/btltrainingmode.h"
#include "code/btlfunc/effects/btleffect.h"
#include "code/btlfunc/motion/btlvectortable.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/padinput/padscreenwords.h"
#include "code/savedata/savedata.h"
#include "code/sceneproc/interrupt/challenger.h"
#include "code/sceneproc/system/debugmenu.h"
#include "code/sceneproc/loading/nowloading.h"
#include "code/sceneproc/modes/gamemode.h"
#include "code/talk/talkplayer.h"
#include "code/sceneproc/framework/screentables.h"
#include "host/clock.h"
#include "librariesandsdks/dxtools/graphics/spritetexcache.h"
#include "network/rollback/objnum.h"
#include "librariesandsdks/gamelibrary/sound.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {
int32_t g_keyGuideKind = 0;
// Follows the device kind: kind 1 sets it to 0, kind 2 raises it to 1, or to 2 when the keys of
// side 1 are wanted.
int32_t g_keyGuidePhase = 0;
int64_t g_keyGuideLastChange = 0;
int32_t g_keyGuideSecond = 0;
int32_t g_keyGuidePadType = 0;
SceneFrameFunction g_sceneFrames[kSceneIdCount] = {};
SceneRequestWords g_requestWords;
VsScreenEntryWords g_vsScreenEntryWords;
// The scene of the last frame. The special value means that no frame has been seen yet, so the
// first one adopts the current scene without a release.
int32_t g_previousScene = kNoPreviousScene;
CpuVsCpuMode g_cpuVsCpu;
int32_t g_mainMenuIdle = 0;
LanguageReloadRecord g_reload;
SceneProcHooks g_sceneProcHooks;

// Gives ReleaseBattle, which takes two arguments, the argument-free form the hook needs.
void ReleaseWholeBattle()
{
    ReleaseBattle(1, 0);
}

// Job used when no reload hook is set. Its 1 counts as success, so the scene runs through its
// normal steps and leaves.
int32_t NothingToReload()
{
    return 1;
}

// One thread object, built on first use and shared by the reload frame, its finish and the
// teardown, so that they all join the same thread.
CSceneJobThread& LanguageReloadThread()
{
    static CSceneJobThread thread;
    return thread;
}

// The entry parameter of 1 is what tells the target scene that it is being entered; 0 would look
// like a scene already running.
void Request(int32_t sceneId, int32_t entry = 1)
{
    GetSceneState().sceneId = sceneId;
    GetSceneState().entryParameter = entry;
}

void ToTitle(int32_t entry, int32_t titleEntryMode)
{
    // A demo battle requested earlier must not survive the return to the title, since the battle's
    // hook reads the first of these words.
    g_requestWords.demoBattle[0] = g_requestWords.demoBattle[1] = 0;
    Request(kSceneTitle, entry);
    GetSceneState().titleEntryMode = titleEntryMode;
}

int32_t RunFrameFunction(int32_t id)
{
    // An id outside the table is treated like an empty slot and does not index the array.
    const SceneFrameFunction frame = (id >= 0 && id < kSceneIdCount) ? g_sceneFrames[id] : nullptr;
    if (frame == nullptr) {
        // The scene's own frame is not there: it only takes its entry.
        GetSceneState().entryParameter = 0;
        return 1;
    }
    return frame();
}

// A scene that was requested again counts as left as well, because the request makes the entry
// parameter non-zero.
bool StillInScene(int32_t id)
{
    return GetSceneState().sceneId == id && GetSceneState().entryParameter == 0;
}

// Main menu: the frame function, and a reminder sound while the menu stays idle.
void MainMenuFrame()
{
    if (GetSceneState().entryParameter != 0) {
        // Passes the animation's present layer and black-screen setting back in, so both stay as
        // they are while it restarts.
        GetNowLoading().Restart(GetNowLoading().animationLayer, GetNowLoading().blackScreen);
        if (GetSceneState().menuRequest == 1) GetSceneState().menuRequest = 0;
        RunFrameFunction(kSceneMainMenu);
        GetSceneState().entryParameter = 0;
        // Starts at 1 but goes back to 0 after a sound, so the first wait is one frame shorter
        // than the later ones.
        g_mainMenuIdle = 1;
        return;
    }
    if (g_mainMenuIdle > 600) {
        CSoundEffect_Manager::PlaySystemSe(kMainMenuIdleSe);
        g_mainMenuIdle = 0;
    } else {
        ++g_mainMenuIdle;
    }
    RunFrameFunction(kSceneMainMenu);
}

// Options: the frame function; leaving the scene by any way writes the settings.
void OptionsFrame()
{
    RunFrameFunction(kSceneOptions);
    // Tested after the frame function, so a request made during this frame still gets the settings
    // written before the next scene runs.
    if (!StillInScene(kSceneOptions) && g_sceneProcHooks.saveSettings) g_sceneProcHooks.saveSettings();
}

void FinishLanguageReload()
{
    LanguageReloadThread().Join();
    g_reload.joined = 1;
    // The choice was stored on entry, because the entry parameter that carried it has been cleared
    // since.
    if (g_reload.thenBoot) {
        CSceneControl::RequestBoot();
    } else {
        // The options may have been opened over a paused battle: no pause follows to the menus.
        Battle().g.PauseRequest = 0;
        Battle().g.PauseFlag = 0;
        ToTitle(1, 1);
    }
}

// Language reload: the reload runs on a loader while the now-loading animation shows; then the
// boot screens (entry with bit 16) or the title, also after a failed reload.
void LanguageReloadFrame()
{
    if (GetSceneState().entryParameter != 0) {
        g_reload = LanguageReloadRecord{};
        // State 1 means start the thread, 2 wait for it, and 0 finished. Success and failure both
        // end in 0, and the result word tells them apart.
        g_reload.state = 1;
        // Must be read before the next statement clears the parameter.
        if (GetSceneState().entryParameter & 0x10000) g_reload.thenBoot = 1;
        GetSceneState().entryParameter = 0;
        // Waits for an earlier reload to end before the same thread object is given a new job.
        LanguageReloadThread().Join();
        if (g_sceneProcHooks.languageReloadEnter) g_sceneProcHooks.languageReloadEnter();
    }
    ++g_reload.frames;
    CNowLoading& loading = GetNowLoading();
    loading.Update();
    CSceneJobThread& thread = LanguageReloadThread();
    if (g_reload.state == 1) {
        g_reload.success = 0;
        thread.SetJob(g_sceneProcHooks.languageReloadJob ? g_sceneProcHooks.languageReloadJob : &NothingToReload);
        // Without a thread there is nothing to wait for: the state goes straight to finished and
        // the end of this same call leaves the scene.
        if (thread.Start() == 0) {
            thread.Join();
            g_reload.result = -1;
            g_reload.state = 0;
        } else {
            g_reload.state = 2;
        }
        g_reload.frames = 0;
    } else if (g_reload.state == 2 && g_reload.success == 0 && !thread.IsRunning()) {
        // A job that ran but returned something other than 1 counts as failed.
        const bool ok = thread.GetResult() == 1;
        thread.Join();
        g_reload.joined = 1;
        if (ok) {
            g_reload.success = 1;
            // Runs here on the frame's own thread, after the job has been joined and before the
            // done hook.
            ReloadCommandLists();
            if (g_sceneProcHooks.languageReloadDone) g_sceneProcHooks.languageReloadDone();
            g_reload.result = 1;
        } else {
            g_reload.result = -1;
        }
        g_reload.state = 0;
        g_reload.frames = 0;
    }
    loading.Draw();
    // Comes after the drawing, so the last frame still shows the animation. The request made here
    // changes the scene id, and the next frame runs another scene.
    if (g_reload.state == 0) FinishLanguageReload();
}

// Runs one frame of a scene and reduces its outcome to what SceneProc returns: 0 to end the
// program, 1 to go on.
int32_t RunScene(int32_t id)
{
    switch (id) {
    case kSceneBattle:
    case kSceneTitle:
    case 26: case 27: case 28: case 29: case 30:
        // These scenes end the program with a 0; other results, negative ones included, become 1.
        return RunFrameFunction(id) == 0 ? 0 : 1;
    case kSceneMainMenu: MainMenuFrame(); return 1;
    case kSceneChallenger: BlackWaitSceneFrame(); return 1;
    case kSceneOptions: OptionsFrame(); return 1;
    case kSceneVersusVariant:
        if (RunFrameFunction(id) == 1) CSceneControl::RequestBattleScene();
        return 1;
    case kSceneSplash:
        // -1 moves on to the title with sceneFlag set; other results stay in the scene.
        if (RunFrameFunction(id) == -1) {
            ToTitle(1, 1);
            GetSceneState().sceneFlag = 1;
        }
        return 1;
    case kSceneQuit: return 0;
    case kSceneLanguageReload: LanguageReloadFrame(); return 1;
    case kSceneOnlineMenu: return RunFrameFunction(id) == -1 ? 0 : 1;
    // These ids run nothing and keep their entry parameter, unlike a scene that merely has no
    // registered function, whose entry RunFrameFunction clears.
    case 14: case 33: case 35: case 36: case 37: case 39: case 43: case 50: case 51: case 52:
        return 1;
    default:
        if (id < 1 || id > 53) return 1;
        RunFrameFunction(id);
        return 1;
    }
}
}  // namespace

// A null function is accepted and empties the slot. An id outside the table returns false and
// changes nothing.
bool SetSceneFrameFunction(int32_t sceneId, SceneFrameFunction frame)
{
    if (sceneId < 0 || sceneId >= kSceneIdCount) {
        return false;
    }
    g_sceneFrames[sceneId] = frame;
    return true;
}

void ClearSceneFrameFunctions()
{
    for (SceneFrameFunction& frame : g_sceneFrames) {
        frame = nullptr;
    }
}

void ChangeScene(int32_t sceneId)
{
    Request(sceneId);
}

SceneRequestWords& GetSceneRequestWords()
{
    return g_requestWords;
}

VsScreenEntryWords& GetVsScreenEntryWords()
{
    return g_vsScreenEntryWords;
}

namespace {
// The pad layer and the battle read the scene id and the demo-battle request through these hooks;
// installing them with the records they read means every program that has the records has them.
const bool g_sceneReadersInstalled = [] {
    // The lambda fetches the scene state when it is called, so installing it during static
    // initialisation reads no record yet.
    GetPadScreenReaders().sceneId = [] { return GetSceneState().sceneId; };
    GetBattleSceneHooks().sceneId = [] { return GetSceneState().sceneId; };
    GetBattleSceneHooks().demoBattleRequested = [] { return GetSceneRequestWords().demoBattle[0] != 0; };
    return true;
}();
}  // namespace

SceneProcHooks& GetSceneProcHooks()
{
    // Installs the defaults on the first access and not again, so hooks set through the returned
    // reference stay. SceneProc comes through here before it runs a scene, which lets the frame
    // code read the variable directly.
    static const bool installed = [] {
        ResetSceneProcHooks();
        return true;
    }();
    (void)installed;
    return g_sceneProcHooks;
}

void ResetSceneProcHooks()
{
    // Writes the variable directly: going through GetSceneProcHooks would re-enter the
    // initialisation of its static, which calls this function.
    g_sceneProcHooks = SceneProcHooks{};
    g_sceneProcHooks.releaseBattle = &ReleaseWholeBattle;
    g_sceneProcHooks.saveSettings = &SaveAllSettingBlocks;
}

// Compares the current scene with that of the last frame, so of several requests made between two
// frames the last one counts. The stored scene is updated after the release, which therefore
// happens once per change.
int32_t DetectSceneChange()
{
    const int32_t current = GetSceneState().sceneId;
    if (g_previousScene == kNoPreviousScene) g_previousScene = current;
    if (current != g_previousScene) {
        // From the battle to the title releases it; from the battle to the after-battle scene
        // keeps its data for that scene to use.
        if (g_previousScene == kSceneBattle && current != kSceneWinDemo) {
            if (SceneProcHooks& hooks = GetSceneProcHooks(); hooks.releaseBattle) hooks.releaseBattle();
        }
        g_previousScene = current;
    }
    return current;
}

void ResetPreviousScene()
{
    g_previousScene = kNoPreviousScene;
}

int32_t SceneProc(int32_t keepRunning)
{
    SceneProcHooks& hooks = GetSceneProcHooks();
    if (keepRunning == 0) {
        // Has to come before the request below, which overwrites the scene id tested here.
        if (GetSceneState().sceneId == kSceneWakeup && hooks.joinWakeupLoader) hooks.joinWakeupLoader();
        Request(kSceneQuit, kEntryQuit);
    }
    // Runs before the scene, so the old battle is gone by the time the new scene has its first
    // frame.
    DetectSceneChange();
    UpdateAcTrainingClock();
    // The developer tools' one-shot request to refresh the battle's halt flags, in any scene.
    RefreshBattleHalt();
    // A request made inside the scene's frame is stored now but takes effect on the next call,
    // since the id is read once here.
    const int32_t result = RunScene(GetSceneState().sceneId);
    StepSoundFrame();
    // Counts down after the scene has run and stops at 0; while the mode is off, a leftover count
    // is dropped.
    if (g_cpuVsCpu.active == 0) {
        g_cpuVsCpu.countdown = 0;
    } else if (g_cpuVsCpu.countdown > 0) {
        --g_cpuVsCpu.countdown;
    }
    return result;
}

int32_t IsAttractScene()
{
    const int32_t id = GetSceneState().sceneId;
    // For these ids sceneFlag decides. RequestBattle clears that flag, so a battle started through
    // it is not attract play.
    if (id == 1 || (id >= 10 && id <= 18) || (id >= 24 && id <= 30)) return GetSceneState().sceneFlag != 0 ? 1 : 0;
    // The title is attract play while both sides of the credit overlay are idle: a side that
    // joins, shows a notice or enters its name holds it.
    if (id == kSceneTitle) return GetAppCredit().IsAnySideActive() ? 0 : 1;
    return 0;
}

CpuVsCpuMode& GetCpuVsCpuMode()
{
    return g_cpuVsCpu;
}

int32_t GetMainMenuIdleCounter()
{
    return g_mainMenuIdle;
}

LanguageReloadRecord& GetLanguageReloadRecord()
{
    return g_reload;
}

void SaveAllSettingBlocks()
{
    CSaveDataSet& set = GetSaveDataSet();
    set.WriteRecordBlocks();
    set.WriteSettingBlocks();
    set.WriteSoundBlock();
}

// ---- entry parameter ----------------------------------------------------------------------------

int32_t GetSceneEntryParam()
{
    return GetSceneState().entryParameter;
}

void SetSceneEntryParam(int32_t value)
{
    GetSceneState().entryParameter = value;
}

void ClearSceneEntryParam()
{
    GetSceneState().entryParameter = 0;
}

std::size_t SaveSceneEntryParam(std::span<uint8_t> out)
{
    if (out.size() < 4) return 0;
    const uint32_t v = uint32_t(GetSceneState().entryParameter);
    // Shifts of 24, 16, 8 and 0 write the most significant byte first on any machine.
    for (int i = 0; i < 4; ++i) out[std::size_t(i)] = uint8_t(v >> (24 - 8 * i));
    return 4;
}

std::size_t LoadSceneEntryParam(std::span<const uint8_t> in)
{
    // A record that is too short returns 0 and leaves the current parameter as it was.
    if (in.size() < 4) return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | in[std::size_t(i)];
    GetSceneState().entryParameter = int32_t(v);
    return 4;
}

// ---- requests -----------------------------------------------------------------------------------

SceneState* CSceneControl::Get() { return &GetSceneState(); }
// Does not go through Request, so the entry parameter keeps what it held while the flag, the menu
// request and the title mode are cleared. RequestBattleScene does the opposite: it sets the entry
// to 1 and leaves those three.
SceneState* CSceneControl::RequestBattle()
{
    GetSceneState().sceneId = kSceneBattle;
    GetSceneState().sceneFlag = 0;
    GetSceneState().menuRequest = 0;
    GetSceneState().titleEntryMode = 0;
    return &GetSceneState();
}
void CSceneControl::RequestBattleScene() { Request(kSceneBattle); }
void CSceneControl::RequestWakeup() { Request(kSceneWakeup); }
// Passes title entry mode 0, where the reload, the splash scene and the ranking request pass 1.
void CSceneControl::ReturnToTitle(int32_t entry) { ToTitle(entry, 0); }
void CSceneControl::RequestDevModeList() { Request(4); }
void CSceneControl::RequestMainMenu() { Request(kSceneMainMenu); }
void CSceneControl::RequestArcadeMap() { Request(6); }
void CSceneControl::RequestArcadeResult1() { Request(7); }
void CSceneControl::RequestArcadeResult0() { Request(8); }
void CSceneControl::RequestArcadeResult2() { Request(9); }
void CSceneControl::RequestBoot()
{
    Request(kSceneBoot);
    g_requestWords.bootRestart = 1;
}
void CSceneControl::RequestBootFromCredit()
{
    Request(kSceneBoot, kEntryBootFromCredit);
    g_requestWords.bootRestart = 1;
}
void CSceneControl::RequestEnding(uint8_t gameClear)
{
    Request(11);
    // Written for a cleared game alone; a 0 leaves the word as it was.
    if (gameClear != 0) g_requestWords.endingNextScene = 19;
}
void CSceneControl::RequestWinDemo()
{
    Request(kSceneWinDemo);
    if (g_requestWords.onlinePlay != 0) g_requestWords.winDemoOnline = 1;
}
void CSceneControl::RequestVersusLoad(int32_t quickLoad, int32_t keepLoaded)
{
    Request(kSceneVersusLoad);
    // Replaces both words together, so nothing from an earlier request for a versus screen
    // remains.
    GetVsScreenEntryWords() = VsScreenEntryWords{quickLoad, keepLoaded};
}
void CSceneControl::RequestChallengerScene() { Request(kSceneChallenger); }
void CSceneControl::RequestRankingView(int32_t kind)
{
    if (kind == 1) {
        Request(17);
        g_requestWords.rankingEntry = 1;
    } else {
        // Kinds other than 1 open no ranking scene and go back to the title as an ended run.
        ToTitle(kEntryRunEnded, 1);
    }
}
void CSceneControl::RequestGameOver(int32_t) { Request(18); }
void CSceneControl::RequestGameClear(int32_t character, int32_t)
{
    Request(19);
    g_requestWords.gameClearOrigin = 0;
    g_requestWords.gameClearCharacter = character;
}
void CSceneControl::RequestSecretCharUnlock() { Request(20); }
void CSceneControl::RequestArcadeOption() { Request(21); }
void CSceneControl::RequestOptions() { Request(kSceneOptions); }
void CSceneControl::RequestReplayVsMenu()
{
    Request(23);
    g_requestWords.replayVsStart = 1;
}
void CSceneControl::RequestCharacterSelect()
{
    Request(24);
    g_requestWords.charaSelectJoinEntry = 0;
}
void CSceneControl::RequestStoryRouteSelect(int32_t a, bool flag, int32_t c)
{
    Request(25);
    g_requestWords.storySelect[0] = a;
    g_requestWords.storySelect[1] = flag ? 1 : 0;
    g_requestWords.storySelect[2] = c;
}
int32_t CSceneControl::RequestDebugMenu(int32_t value)
{
    // The set lowest bit keeps the entry parameter non-zero: 4 becomes 5 and 0 becomes 1. The
    // caller gets back the value actually stored.
    Request(31, value | 1);
    return value | 1;
}
void CSceneControl::RequestVersusVariant()
{
    Request(kSceneVersusVariant);
    GetVsScreenEntryWords() = VsScreenEntryWords{};
}
void CSceneControl::RequestQuit() { Request(kSceneQuit, kEntryQuit); }
void CSceneControl::RequestTutorial() { Request(40); }
void CSceneControl::RequestLanguageReload(int32_t kind) { Request(kSceneLanguageReload, kind == 1 ? kEntryReloadThenBoot : 1); }
void CSceneControl::RequestSingleBattleSetup() { Request(42); }
void CSceneControl::RequestGallery() { Request(44); }
void CSceneControl::RequestCustomize(int32_t value)
{
    Request(45);
    g_requestWords.customizeEntry = value;
}
void CSceneControl::RequestReplayViewer() { Request(46); }
int32_t CSceneControl::RequestSingleMenu(int32_t value)
{
    Request(47, value | 1);
    return value | 1;
}
void CSceneControl::RequestSingleReturn() { Request(48); }
void CSceneControl::RequestOnlineMenu(int32_t mode)
{
    Request(kSceneOnlineMenu);
    // -1 means no particular mode and keeps the one stored before.
    if (mode != -1) g_requestWords.onlineStartMode = mode;
}
void CSceneControl::RequestCreditReset() { Request(53); }

// ---- key guide ----------------------------------------------------------------------------------

void SetInputDeviceKind(int32_t kind)
{
    // A repeated report of the same device returns here, so the time below marks the last real
    // change.
    if (kind == g_keyGuideKind) {
        return;
    }
    g_keyGuideKind = kind;
    g_keyGuideLastChange = KeyGuideStopwatchNow();
    UpdateKeyGuideIconStyle();
}

// Works out the icon phase from the device kind, the scene and the side. Kinds other than 1 and 2
// leave the phase as it is.
void UpdateKeyGuideIconStyle()
{
    if (g_keyGuideKind == 1) {
        g_keyGuidePhase = 0;
        return;
    }
    if (g_keyGuideKind != 2) {
        return;
    }
    if (g_keyGuidePhase == 0) {
        g_keyGuidePhase = 1;
    }
    // The menus outside a match show player 1's keys; in a match, the keys of the player concerned.
    switch (GetSceneState().sceneId) {
    case 3: case 5: case 22: case 44: case 45: case 46:
        return;
    default:
        break;
    }
    const BTL_STATUS& play = GetBtlStatus();
    // In battle mode 1 the player who paused decides whose keys are shown; in the other modes it
    // is the local side.
    if (play.battleMode == 1) {
        if (Battle().pause.pausePlayer == 1) {
            g_keyGuidePhase = 2;
        }
    } else if (play.localSide == 1) {
        g_keyGuidePhase = 2;
    }
}

void ResetKeyGuideIconStyle()
{
    g_keyGuidePhase = 0;
}

int32_t& KeyGuidePhase()
{
    return g_keyGuidePhase;
}

int64_t& KeyGuideLastChange()
{
    return g_keyGuideLastChange;
}

void SetKeyGuideSecondValue(int32_t value)
{
    g_keyGuideSecond = value;
}

int32_t GetKeyGuidePadType()
{
    return g_keyGuidePadType;
}

void SetKeyGuidePadType(int32_t padType)
{
    g_keyGuidePadType = padType;
}

// Raw counter ticks; a difference of two readings divided by KeyGuideStopwatchFrequency gives
// seconds.
int64_t KeyGuideStopwatchNow()
{
    return host::QueryPerformanceCounter();
}

int64_t KeyGuideStopwatchFrequency()
{
    return host::QueryPerformanceFrequency();
}

// Frees what a battle loaded for its fighters, then the match slots, the cockpit and the training
// mode. The slots hook and the cockpit may be absent and are skipped then.
int32_t ReleaseBattleCharacters()
{
    CBattleWorld& w = Battle();
    for (int32_t slot = 0; slot < kFighterSlots; ++slot) w.Player(slot).ReleaseData();
    if (SceneProcHooks& hooks = GetSceneProcHooks(); hooks.releaseMatchSlots) hooks.releaseMatchSlots();
    if (CBattleCockpit* cockpit = GetBattleCockpit()) cockpit->Release();
    TrainingMode().Release();
    return 1;
}

void SetupNowLoading()
{
    GetNowLoading().Start();
}

void ReleaseSceneResourceObject() {}

// Puts back the data battles share: sprite textures, effects, both sides' info, object numbers,
// the match setup and the two talk words, which are written through the references their accessors
// return.
void ReleaseSharedBattleData()
{
    ClearSpriteTextureCache();
    ResetBattleEffects();
    for (int32_t side : {0, 1}) GetPcInfo(side).Clear();
    ReleaseAllObjectNumbers();
    ClearMatchSetup();
    TalkFollowUpCode() = 0;
    TalkPending() = 0;
}

void ReleaseAllScenes()
{
    // The steps run through their owners; each one tolerates what was never created, so a run
    // that never left the title releases nothing twice.
    StopBgm();
    // Set before the joins, so code that asks about the teardown while loaders are still finishing
    // already gets a yes.
    MarkSceneTeardown();
    // Every loader still alive, not only the last one started: nothing below may be freed under a
    // thread still filling it.
    JoinAllSceneLoaders();
    LanguageReloadThread().Join();
    // The release hooks are optional and are tested one by one, so a program that never installed
    // a scene's hook skips that step.
    if (g_sceneProcHooks.releaseEndScenes) g_sceneProcHooks.releaseEndScenes();
    if (g_sceneProcHooks.releaseCharaSelect) g_sceneProcHooks.releaseCharaSelect();
    if (g_sceneProcHooks.releaseAfterBattle) g_sceneProcHooks.releaseAfterBattle();
    if (g_sceneProcHooks.releaseSingleMenu) g_sceneProcHooks.releaseSingleMenu();
    CloseBattlePauseMenuAndRelease(1);
    CloseAppMovie();
    EndTalk();
    ReleaseSharedBattleData();
    CancelStreamedSound();
    if (g_sceneProcHooks.resetNameEntries) g_sceneProcHooks.resetNameEntries();
    StopBgm();
    if (g_sceneProcHooks.releaseBattleScript) g_sceneProcHooks.releaseBattleScript();
    GetNowLoading().Release();
    ReleaseChallengerScene();
    FreeStageList();
    ReleaseBattleCharacters();
    GetScreenFade() = ScreenFade{};
    // With the previous scene forgotten, a later SceneProc cannot take its first scene for a
    // change out of the battle and release the battle again.
    ResetPreviousScene();
    // The battle tables the game data loaded go with the scenes that used them.
    GetBtlCharaTable().Release();
    ReleaseVectorTable();
}
