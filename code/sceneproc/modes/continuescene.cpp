/*
 * Hosts the continue screen around a script in the battle VM, with all state in the one record
 * g_continue. Setup loads the script and voices, Initialize starts counting and the music, Update
 * and Render are the per-frame calls, and Finalize unloads everything except the continue voice.
 * Update hands the credit side's remaining time to the script, reads the script's own count back
 * for the sounds, and moves doneState to timed out; SetDoContinue moves it to continued. The scene
 * procedure at the end strings these calls together.
 */
#include "code/sceneproc/modes/continuescene.h"

#include <cstdio>

#include "code/btlfunc/world/btlframe.h"
#include "code/btlfunc/info/btlstatus.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/sceneproc/modes/gamemode.h"
#include "code/sceneproc/interrupt/sceneinterrupt.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/framework/screentables.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {

constexpr const char* kTable = "SceneContinueFunc";
constexpr const char* kScriptName = "CScene_Continue";
constexpr int32_t kVoiceCategory = 1;
constexpr int32_t kCountFrames = 600;

CScene_Continue g_continue;

// The short name goes into the path twice: "abc" with 4100 gives
// "./se/continue_se/abc/abc_00_4100". The element is returned whatever LoadFile gave, so it is
// never null.
std::unique_ptr<CSoundEffect_Element> LoadVoice(const char* shortName, int32_t suffix)
{
    char path[256];
    std::snprintf(path, sizeof(path), "./se/continue_se/%s/%s_00_%d", shortName, shortName, int(suffix));
    auto element = std::make_unique<CSoundEffect_Element>();
    element->LoadFile(path);
    return element;
}

// The voices play as category 1 at that category's volume (0 while muted).
void PrepareVoice(CSoundEffect_Element& voice)
{
    voice.category = kVoiceCategory;
    voice.volumeType = kVoiceCategory;
    voice.ApplyCategoryVolume();
}

void PlayVoice(CSoundEffect_Element* voice)
{
    if (voice == nullptr) return;
    PrepareVoice(*voice);
    voice->Play();
}

int32_t Query(const char* function)
{
    return g_continue.script.CallTableFunctionInt(kTable, function);
}

}  // namespace

CScene_Continue& GetContinueScene()
{
    return g_continue;
}

void ReleaseContinueVoice()
{
    if (g_continue.continueVoice) {
        g_continue.continueVoice->category = kVoiceCategory;
        g_continue.continueVoice->StopNow();
    }
    g_continue.continueVoice.reset();
}

int32_t ContinueScene_Setup()
{
    g_continue.script.Unload();
    if (g_continue.script.Load(GetBattleScriptVM(), "./grpdat/Continue/continue.txt", kScriptName) == 0) return 0;
    const char* shortName = g_continue.character >= 0 ? GetCharaShortName(uint32_t(g_continue.character)) : nullptr;
    if (shortName != nullptr && *shortName != '\0') {
        g_continue.startVoice = LoadVoice(shortName, 4100);
        // Finalize leaves the continue voice loaded, so one from an earlier visit may still be
        // playing; it is stopped before its replacement takes the pointer.
        ReleaseContinueVoice();
        g_continue.continueVoice = LoadVoice(shortName, 4101);
        g_continue.timeOutVoice = LoadVoice(shortName, 4102);
    }
    g_continue.loaded = 1;
    return 1;
}

// Without a loaded script only the side's notice is started. A lastCount of -1 matches no count
// from 0 to 9, so the first one the script reports will sound.
int32_t ContinueScene_Initialize(int32_t side)
{
    if (g_continue.loaded != 0) {
        g_continue.script.CallTableFunction(kTable, "Initialize");
        g_continue.lastCount = -1;
        g_continue.doneState = CScene_Continue::kCounting;
        StopBgm();
        OpenBgmStream(kContinueBgm);
        StartBgm();
        CSoundEffect_Manager::Play(CSoundEffect_Manager::kSystemList, kContinueOpenSe);
        if (g_continue.startVoice) {
            PrepareVoice(*g_continue.startVoice);
            g_continue.startVoice->StopNow();
        }
    }
    GetAppCredit().StartSideNotice(side);
    return 1;
}

int32_t ContinueScene_Update(int32_t side)
{
    CREDIT_SIDE_RECORD& record = GetAppCredit().Side(side);
    if (record.state == CAppCredit::kContinueState) {
        // Until the script reports that its count has started, limit and timer are put back to 600
        // every frame, so the wait uses up none of the countdown.
        if (ContinueScene_IsCountStart() == 0) {
            record.limit = kCountFrames;
            record.timer = kCountFrames;
            record.words[0] = record.words[1] = 0;
            g_continue.lastCount = -1;
            record.resetRequest = 0;
        } else if (record.resetRequest != 0) {
            g_continue.lastCount = -1;
            record.resetRequest = 0;
        }
        if (g_continue.doneState == CScene_Continue::kCounting) {
            // Whole units of 60 frames, rounded down: 600 gives 10, 599 gives 9, 59 gives 0, and
            // so does a spent timer.
            int32_t count = record.timer <= 0 ? 0 : record.timer / 60;
            if (count >= record.limit) count = record.limit - 1;
            ContinueScene_SetCount(count);
        } else {
            record.words[1] = 1;
        }
    } else {
        ContinueScene_SetCount(0);
        ContinueScene_SetCountEnd();
    }
    if (g_continue.loaded != 0) {
        g_continue.script.CallTableFunction(kTable, "Update");
        const int32_t count = Query("GetCount");
        if (g_continue.doneState != CScene_Continue::kCounting) {
            g_continue.lastCount = count;
        } else {
            // A sound plays only when the script's count changes to a value from 0 to 9: 9 plays
            // sound 251, 0 plays 260, and a 10 stays silent.
            if (count >= 0 && count <= 9 && count != g_continue.lastCount) {
                CSoundEffect_Manager::PlaySystemSe(kContinueCountSeBase - count);
                g_continue.lastCount = count;
            }
            // Leaving kCounting here keeps the time-out voice to one play, as this branch is not
            // reached again until Initialize restores that state.
            if (ContinueScene_GetCountEnd() != 0) {
                PlayVoice(g_continue.timeOutVoice.get());
                g_continue.doneState = CScene_Continue::kTimedOut;
            }
        }
    }
    // While counting, the screen cannot end whatever the script says. After a continue the
    // script's answer stands. After a time-out that answer is held back as long as GetCountEnd
    // stays above 0 or the time-out voice is still playing.
    int32_t result = Query("GetSceneEnd");
    if (g_continue.doneState == CScene_Continue::kCounting) return 0;
    if (g_continue.doneState != CScene_Continue::kTimedOut) return result;
    if (ContinueScene_GetCountEnd() > 0) result = 0;
    if (g_continue.timeOutVoice && g_continue.timeOutVoice->IsPlaying()) return 0;
    return result;
}

// Returns 0 and does nothing when no screen is loaded, so shut-down calls it without a check. The
// script's Finalize has to run before Unload takes its table away.
int32_t ContinueScene_Finalize()
{
    if (g_continue.loaded == 0) return 0;
    g_continue.script.CallTableFunction(kTable, "Finalize");
    g_continue.script.Unload();
    StopBgm();
    g_continue.startVoice.reset();
    g_continue.timeOutVoice.reset();
    g_continue.loaded = 0;
    return 1;
}

// Accepts a continue while counting and also after a time-out. The state blocks a second call, so
// the voice plays at most once per Initialize.
int32_t ContinueScene_SetDoContinue()
{
    if (g_continue.loaded == 0 || g_continue.doneState == CScene_Continue::kContinued) return 0;
    g_continue.doneState = CScene_Continue::kContinued;
    if (!IsNormalBattleSpecial()) PlayVoice(g_continue.continueVoice.get());
    g_continue.script.CallTableFunction(kTable, "SetDoContinue");
    return 1;
}

int32_t ContinueScene_Render()
{
    if (g_continue.loaded == 0) return 0;
    return g_continue.script.CallTableFunction(kTable, "Render");
}

void ContinueScene_SetCount(int32_t count)
{
    g_continue.script.CallTableFunctionWith(kTable, "SetCount", count);
}

void ContinueScene_SetCharacter(int32_t character)
{
    g_continue.character = character;
}

int32_t ContinueScene_GetDoneState()
{
    return g_continue.doneState;
}

void ContinueScene_ResetCount()
{
    g_continue.lastCount = -1;
}

int32_t ContinueScene_GetCountEnd()
{
    return Query("GetCountEnd");
}

int32_t ContinueScene_IsCountStart()
{
    return Query("IsCountStart");
}

int32_t ContinueScene_InitDecisionWind()
{
    return Query("InitDecisionWind");
}

int32_t ContinueScene_GetConDecisionCnt()
{
    return Query("GetConDecisionCnt");
}

int32_t ContinueScene_DecisionCount()
{
    constexpr int32_t kWindowDone = 32;
    if (g_continue.script.IsLoaded() == 0) return kWindowDone;
    int32_t count = 0;
    if (!g_continue.script.TryCallTableFunctionInt(kTable, "GetConDecisionCnt", count)) {
        ContinueScene_InitDecisionWind();
        return 0;
    }
    return count;
}

int32_t ContinueScene_SetCountEnd()
{
    g_continue.script.CallTableFunction(kTable, "SetCountEnd");
    return 1;
}

int32_t ContinueSceneProc()
{
    SceneState& scene = GetSceneState();
    const int32_t side = GetBtlStatus().localSide;
    if (scene.entryParameter != 0) {
        ContinueScene_SetCharacter(0);
        ContinueScene_Setup();
        ContinueScene_Initialize(side);
        scene.entryParameter = 0;
    }
    int32_t result = ContinueScene_Update(side);
    // Without its script the screen has nothing that could end it: it goes on to the game over.
    if (g_continue.loaded == 0) result = 1;
    ContinueScene_Render();
    ScreenInterruptibleFlag() = 1;
    bool interrupted = false;
    if (CheckSceneInterrupt()) {
        LeaveSceneForInterrupt();
        interrupted = true;
    }
    if (result == 0 && !interrupted) return 1;
    ContinueScene_Finalize();
    // After an interruption the scene has been left already, so no game over is requested.
    if (!interrupted) CSceneControl::RequestGameOver(0);
    return 1;
}
