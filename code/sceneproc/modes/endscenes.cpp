/*
 * Runs the screens that close a single-player run, each as a procedure called once per frame. On
 * entry a screen resets its load record; a worker thread then loads while the now-loading
 * animation is drawn, and once it is joined the screen is started on the game thread and runs
 * until a script, a press or an interruption ends it. Game over leads to the title; game clear
 * leads to the unlock screen when new hidden characters exist, and that screen requests itself
 * again until none is pending. Scripts, voice and unlock record are shared between worker and game
 * thread, so a loader must be joined before they are released.
 */
#include "code/sceneproc/modes/endscenes.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "code/btlfunc/world/btlframe.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/savedata/systemsavedata.h"
#include "code/sceneproc/modes/continuescene.h"
#include "code/sceneproc/loading/nowloading.h"
#include "code/sceneproc/replays/replayvsmenu.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/interrupt/sceneinterrupt.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/framework/screentables.h"
#include "code/sceneproc/battle/winmessage.h"
#include "code/sqfunccpp/scenestatus.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {

constexpr const char* kGameOverTable = "SceneGameOverFunc";
constexpr const char* kGameClearTable = "SceneGameClearFunc";
constexpr int32_t kClearVoiceFrame = 20;
constexpr int32_t kNowLoadingLayer = 999;
constexpr int32_t kScreenWidth = 1280, kScreenHeight = 720;

EndSceneLoad g_loads[3];
std::array<int32_t, 4> g_rankingEntry = {-1, -1, -1, -1};
CScene_OpenSecChar g_openSecChar;
CSqScriptHandle g_gameOverScript;
CSqScriptHandle g_gameClearScript;
std::unique_ptr<CSoundEffect_Element> g_clearVoice;
int32_t g_clearVoiceCounter = 0;
int32_t g_clearVoicePlayed = 0;

CGameOverResourceThread& GameOverLoader()
{
    static CGameOverResourceThread thread;
    return thread;
}
CGameClearResourceThread& GameClearLoader()
{
    static CGameClearResourceThread thread;
    return thread;
}
COpenSecCharResourceThread& OpenSecCharLoader()
{
    static COpenSecCharResourceThread thread;
    return thread;
}

// The curve index is kind minus 1; a kind outside 1 to 5 gives the value 1.0 at once. With 30
// frames the record starts at 0/30, not done; with 0 frames length becomes 1 and done 1, so the
// curve is read at its end, 1/1, and nothing divides by zero.
int32_t StartEase(EaseRecord& record, int32_t kind, int32_t frames)
{
    record.kind = kind;
    record.done = frames < 1 ? 1 : 0;
    record.length = std::max(frames, 1);
    const int32_t curve = kind - 1;
    record.value = curve >= 0 && curve <= 4 ? EaseValue(curve, float(record.done) / float(record.length)) : 1.0f;
    return record.done;
}

// Common entry of the three screens.
void EnterEndScene(EndSceneLoad& load)
{
    GetPadConnectionCheck().assignmentMode = 0;
    // Back to state 0, which makes this same frame start the loader. Clearing the entry parameter
    // below keeps the reset to the first frame of the visit.
    load = EndSceneLoad{};
    CloseBgm();
    GetSceneState().entryParameter = 0;
}

void ReturnToTitleAfterRun()
{
    CSceneControl::ReturnToTitle(kEntryRunEnded);
    GetSceneState().titleEntryMode = 1;
}

// The loading step shared by the three screens. A loader that cannot be started counts as a
// finished load with nothing loaded, so the screen does not wait for ever.
void StepEndSceneLoading(EndSceneLoad& load, CSceneResourceThread& loader, void (*start)())
{
    CNowLoading& loading = GetNowLoading();
    loading.Update();
    if (load.state == 0) {
        loading.Restart(kNowLoadingLayer, 1);
        load.state = 1;
        load.frames = 0;
        if (loader.Start() == 0) {
            loader.Join();
            start();
            load.state = 2;
        }
    } else if (load.state == 1 && !loader.IsRunning()) {
        // Only a result of 1 moves the screen on to state 2. The Run methods below therefore store
        // 1 even when their load failed; any other value would keep the screen in the loading
        // state.
        const bool finished = loader.GetResult() == 1;
        loader.Join();
        if (finished) {
            // Runs on the game thread after the join, so the script's Initialize cannot overlap
            // with the worker's use of the same script handle.
            start();
            load.state = 2;
            load.frames = 0;
        }
    }
    loading.Draw();
}

// Every frame: the black background, then the online interruption. True when the screen was
// pulled away.
bool BlackAndInterrupt(const EndSceneLoad& load)
{
    DrawColorRectSolid(nullptr, 0, 0, kScreenWidth, kScreenHeight, 0xFF000000u, 0, true);
    // The flag is set before the check below, and is 1 only for a running screen, not while its
    // loader works.
    ScreenInterruptibleFlag() = load.state == 2 ? 1 : 0;
    if (!CheckSceneInterrupt()) return false;
    LeaveSceneForInterrupt();
    return true;
}

bool ScriptEndsScene(CSqScriptHandle& script, const char* table)
{
    // While any credit side is active even the script's own end is held back, as is a decide
    // press.
    if (GetAppCredit().IsAnySideActive()) return false;
    return script.CallTableFunctionInt(table, "GetSceneEnd") != 0 || IsDecideOrSkipPressed();
}

void GameOverStartOp()
{
    GameOverScene_Start();
}
void GameClearStartOp()
{
    GameClearScene_Start();
}
void OpenSecCharStartOp()
{
    OpenSecCharBegin();
}

// Runs one frame of the game over or game clear screen; true when the screen ended (by its
// script, a press or an interruption) and `interrupted` tells which.
bool StepScriptedEndScene(EndSceneLoad& load, CSceneResourceThread& loader, void (*start)(), void (*update)(),
                          CSqScriptHandle& script, const char* table, bool& interrupted)
{
    interrupted = BlackAndInterrupt(load);
    ++load.frames;
    if (load.state == 2) {
        update();
        script.CallTableFunction(table, "Render");
    } else {
        StepEndSceneLoading(load, loader, start);
    }
    if (interrupted) {
        // The callers finalize and unload the script as soon as this returns true, so a worker
        // that may still be loading into that handle has to end first.
        loader.Join();
        return true;
    }
    return load.state == 2 && ScriptEndsScene(script, table);
}

void GameOverUpdateOp()
{
    g_gameOverScript.CallTableFunction(kGameOverTable, "Update");
}

void GameClearUpdateOp()
{
    GameClearScene_Update();
}

}  // namespace

// ---- easing ---------------------------------------------------------------------------------------

int32_t EaseRecord::StartKind2(EaseRecord& record, int32_t frames)
{
    return StartEase(record, 2, frames);
}

int32_t EaseRecord::StartKind3(EaseRecord& record, int32_t frames)
{
    return StartEase(record, 3, frames);
}

EaseRecord& EaseRecord::Init(EaseRecord& record)
{
    record = EaseRecord{};
    return record;
}

bool IsDecideOrSkipPressed()
{
    const CAppCredit& credit = GetAppCredit();
    if (credit.IsTakingSideInput() != 0 || credit.IsTakingMenuInput() != 0) return true;
    CPadState pads;
    pads.ReadAll();
    return pads.TestStart(1) || pads.IsConfirm(1);
}

// ---- records --------------------------------------------------------------------------------------

EndSceneLoad& GetEndSceneLoad(int32_t sceneId)
{
    // Scenes 18, 19 and 20 map to records 0, 1 and 2; any other id falls back to the game over's
    // record.
    const int32_t index = sceneId - kSceneGameOver;
    return g_loads[index >= 0 && index < 3 ? index : 0];
}

std::array<int32_t, 4>& RankingEntryWords()
{
    return g_rankingEntry;
}

CScene_OpenSecChar& GetOpenSecCharRecord()
{
    return g_openSecChar;
}

void OpenSecCharBegin()
{
    CScene_OpenSecChar& record = g_openSecChar;
    record.revealWord = 0;
    record.showAll = 0;
    record.keptCount = 0;
    int32_t chara = record.character;
    // Picks the lowest pending slot: with pending {0, 1, 1, 0} showing becomes 1, and the
    // character is the first table entry whose hide value is 1. When nonePending is set the search
    // is skipped and the character kept from before is shown again.
    if (record.nonePending == 0) {
        record.showing = -1;
        for (int k = 0; k < 4; ++k) {
            if (record.pending[k] == 1) {
                record.showing = k;
                break;
            }
        }
        // The character announced: the first of the first 28 table entries hiding behind that id
        // (the walk stops at the table's end or at an invalid entry; -1 when none).
        chara = -1;
        const CBtlCharaTable& table = GetBtlCharaTable();
        for (uint32_t n = 0; n < table.GetEntryCount() && n < 28 && record.showing >= 0; ++n) {
            const BTL_CHARA_ENTRY* entry = table.GetValid(n);
            if (entry == nullptr) break;
            if (entry->hide == record.showing) {
                chara = int32_t(n);
                break;
            }
        }
        record.character = chara;
    }
    GetSceneOpenSecCharStatus().OpenChar = chara;
    // The layout defaults and the picture-glyph height come from the current talk configuration,
    // as for the win quotes.
    LoadWinDemoLayout();
    // Its unlock message ("UnlockMes00") from the character's message file; a missing file or key
    // leaves no lines, and the empty message is shown as usual.
    char path[64];
    // Character 7 reads from "chr007"; the -1 of a failed search gives "chr-01". Even the longest
    // int fits into the 64 characters.
    std::snprintf(path, sizeof path, "./BattleRes/win_mes/script/chr%03d/winmes.txt", chara);
    int32_t result = 0, found = 0;
    ReadUnlockMessage(record.text, path, result, found);
    record.message.Reset();
    record.message.LoadCgImageFont(WinDemoLayout().cgFontHeight);
    record.message.LoadLineCg();
    // Makes the scene procedure render the new text on its next running frame; the worker thread
    // takes no part in it.
    record.built = 0;
    // Nothing reveals the message cell by cell: it is shown whole.
    record.showAll = 1;
}

// ---- scripts and sounds -----------------------------------------------------------------------------

CSqScriptHandle& GameOverScript()
{
    return g_gameOverScript;
}

int32_t GameClearVoicePlayed()
{
    return g_clearVoicePlayed;
}

int32_t GameOverScene_Load()
{
    // A script that does not load leaves the screen without its music as well.
    if (g_gameOverScript.Load(GetBattleScriptVM(), "./grpdat/Continue/gameover.txt", "CScene_GameOver") == 0) return 0;
    // The stream is only opened here, on the worker when one could be started; GameOverScene_Start
    // sets it playing once loading is over.
    OpenBgmStream(kEndScreenBgm);
    return 1;
}

void GameOverScene_Start()
{
    g_gameOverScript.CallTableFunction(kGameOverTable, "Initialize");
    StartBgm();
}

int32_t GameClearScene_Load()
{
    // Dropped before the script is loaded, so an early return cannot leave the voice of an earlier
    // visit to be played.
    g_clearVoice.reset();
    // A script that does not load leaves the screen without its voice and music.
    if (g_gameClearScript.Load(GetBattleScriptVM(), "./grpdat/Continue/gameclear.txt", "CScene_GameClear") == 0) return 0;
    const char* shortName = GetCharaShortName(uint32_t(GetSceneRequestWords().gameClearCharacter));
    if (GetSceneRequestWords().gameClearCharacter >= 0 && shortName != nullptr && *shortName != '\0') {
        char path[256];
        std::snprintf(path, sizeof(path), "./se/ending_se/%s/%s_00_4200", shortName, shortName);
        g_clearVoice = std::make_unique<CSoundEffect_Element>();
        g_clearVoice->category = 1;
        g_clearVoice->LoadFile(path);
    }
    OpenBgmStream(kEndScreenBgm);
    return 1;
}

void GameClearScene_Start()
{
    g_gameClearScript.CallTableFunction(kGameClearTable, "Initialize");
    StartBgm();
    g_clearVoiceCounter = 0;
    g_clearVoicePlayed = 0;
}

void GameClearScene_Update()
{
    g_gameClearScript.CallTableFunction(kGameClearTable, "Update");
    if (g_clearVoiceCounter == kClearVoiceFrame) {
        if (g_clearVoice) {
            g_clearVoice->ApplyCategoryVolume();
            g_clearVoice->Play();
        }
        // Set when the voice's frame is reached, even if no voice was loaded, so the flag tells
        // that the moment has passed rather than that something was heard.
        g_clearVoicePlayed = 1;
    }
    // The counter stops at 21, one past the voice's frame, so the equality test above matches once
    // per visit however long the screen stays.
    if (g_clearVoiceCounter <= kClearVoiceFrame) ++g_clearVoiceCounter;
}

void GameClearScene_Finalize()
{
    g_gameClearScript.CallTableFunction(kGameClearTable, "Finalize");
    g_gameClearScript.Unload();
    g_clearVoice.reset();
    StopBgm();
}

int CGameOverResourceThread::Run()
{
    GameOverScene_Load();
    SetResult(1);
    return 1;
}

int CGameClearResourceThread::Run()
{
    GameClearScene_Load();
    SetResult(1);
    return 1;
}

// There is nothing to load on the worker: OpenSecCharBegin reads the message and fonts on the game
// thread once this run is joined. The thread only carries the screen through the shared loading
// step.
int COpenSecCharResourceThread::Run()
{
    SetResult(1);
    return 1;
}

// ---- scene procedures -----------------------------------------------------------------------------

int32_t GameOverSceneProc()
{
    EndSceneLoad& load = GetEndSceneLoad(kSceneGameOver);
    if (GetSceneState().entryParameter != 0) {
        EnterEndScene(load);
        g_rankingEntry.fill(-1);
    }
    bool interrupted = false;
    if (!StepScriptedEndScene(load, GameOverLoader(), &GameOverStartOp, &GameOverUpdateOp, g_gameOverScript,
                              kGameOverTable, interrupted))
        return 1;
    g_gameOverScript.CallTableFunction(kGameOverTable, "Finalize");
    g_gameOverScript.Unload();
    StopBgm();
    if (!interrupted) ReturnToTitleAfterRun();
    return 1;
}

int32_t GameClearSceneProc()
{
    EndSceneLoad& load = GetEndSceneLoad(kSceneGameClear);
    if (GetSceneState().entryParameter != 0) {
        EnterEndScene(load);
        g_rankingEntry.fill(-1);
    }
    bool interrupted = false;
    if (!StepScriptedEndScene(load, GameClearLoader(), &GameClearStartOp, &GameClearUpdateOp, g_gameClearScript,
                              kGameClearTable, interrupted))
        return 1;
    GameClearScene_Finalize();
    if (interrupted) return 1;
    const CSystemSaveData& save = GetSystemSaveData();
    if (save.AnyHiddenNew()) {
        // Hands the new characters to the unlock screen. If ids 0 and 2 are new, pending becomes
        // {1, 0, 1, 0}: the first visit shows 0, the second shows 2, and then the title follows.
        // nonePending has to be 0, or OpenSecCharBegin would ignore these slots.
        for (int k = 0; k < 4; ++k) g_openSecChar.pending[k] = save.IsHiddenNew(k) ? 1 : 0;
        g_openSecChar.nonePending = 0;
        CSceneControl::RequestSecretCharUnlock();
    } else {
        g_openSecChar.nonePending = 1;
        ReturnToTitleAfterRun();
    }
    return 1;
}

int32_t SecretCharUnlockSceneProc()
{
    EndSceneLoad& load = GetEndSceneLoad(kSceneSecretCharUnlock);
    if (GetSceneState().entryParameter != 0) EnterEndScene(load);
    const bool interrupted = BlackAndInterrupt(load);
    ++load.frames;
    CScene_OpenSecChar& record = g_openSecChar;
    if (load.state != 2) {
        StepEndSceneLoading(load, OpenSecCharLoader(), &OpenSecCharStartOp);
    } else {
        if (record.built == 0) {
            record.message.RenderWinMessage(record.text);
            record.built = 1;
        }
        // showAll wins over the other two words, and OpenSecCharBegin sets it, so the whole
        // message is drawn. With showAll at 0 the count would be one cell, or keptCount once
        // revealWord is set.
        const int cells = record.showAll != 0  ? record.message.texture().GetCharCellCount()
                          : record.revealWord == 0 ? 1
                                                   : record.keptCount;
        record.message.Draw(cells);
    }
    // The message stays whole on screen until a decide or skip press once no credit side is busy.
    const bool ended = interrupted || (load.state == 2 && record.built != 0 && !GetAppCredit().IsAnySideActive() &&
                                       IsDecideOrSkipPressed());
    if (!ended) return 1;
    if (interrupted) OpenSecCharLoader().Join();
    record.script.Unload();
    record.text.lines.clear();
    record.message.Reset();
    record.built = 0;
    // Uses up one announcement by clearing the first pending slot, the same one OpenSecCharBegin
    // picked, since both search from 0 upwards. An interruption clears it too, so that character
    // is not announced again from this list.
    for (uint8_t& pending : record.pending) {
        if (pending == 1) {
            pending = 0;
            break;
        }
    }
    if (interrupted) return 1;
    if (std::find(std::begin(record.pending), std::end(record.pending), uint8_t(1)) != std::end(record.pending)) {
        CSceneControl::RequestSecretCharUnlock();
    } else {
        ReturnToTitleAfterRun();
    }
    return 1;
}

void ReleaseEndScenes()
{
    // The joins come first because the workers write to the script handles and the clear voice
    // that are released below.
    GameOverLoader().Join();
    GameClearLoader().Join();
    OpenSecCharLoader().Join();
    g_gameOverScript.CallTableFunction(kGameOverTable, "Finalize");
    g_gameOverScript.Unload();
    if (g_gameClearScript.IsLoaded()) GameClearScene_Finalize();
    g_clearVoice.reset();
    g_openSecChar.message.Reset();
    g_openSecChar.built = 0;
    // The continue screen's script and voices go before the script VM and the sound device do.
    ContinueScene_Finalize();
    ReleaseContinueVoice();
    // ContinueScene_Finalize returns early when the loaded flag is 0, so the handle is unloaded
    // here whatever that flag says.
    GetContinueScene().script.Unload();
}

void RegisterEndOfRunScenes()
{
    SetSceneFrameFunction(kSceneContinue, &ContinueSceneProc);
    SetSceneFrameFunction(kSceneGameOver, &GameOverSceneProc);
    SetSceneFrameFunction(kSceneGameClear, &GameClearSceneProc);
    SetSceneFrameFunction(kSceneSecretCharUnlock, &SecretCharUnlockSceneProc);
    SetSceneFrameFunction(kSceneReplayVsMenu, &ReplayVsMenuSceneProc);
    GetSceneProcHooks().releaseEndScenes = &ReleaseEndScenes;
}
