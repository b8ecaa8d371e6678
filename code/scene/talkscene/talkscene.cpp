#include "code/scene/talkscene/talkscene.h"

#include "code/btlbg/stageload.h"
#include "code/btlfunc/world/btlframe.h"
#include "code/btlfunc/world/creditline.h"
#include "code/scene/story/storyprogress.h"
#include "code/sceneproc/interrupt/challenger.h"
#include "code/sceneproc/interrupt/sceneinterrupt.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/framework/screentables.h"
#include "code/talk/talkplayer.h"
#include "host/clock.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

namespace {

constexpr uint32_t kTalkBackground = 0xff008c40u;
constexpr double kDoneHoldSeconds = 2.5;

TalkFollowUpState g_talk;

void ToVersusLoad(int32_t wordA, int32_t wordB)
{
    CSceneControl::RequestVersusLoad(wordA, wordB);
}

void ToEnding()
{
    CSceneControl::RequestEnding(1);
}

int32_t StartTalkForScene(int32_t sceneId)
{
    const int32_t mode = TalkModeFromScene(sceneId);
    switch (sceneId) {
    case kSceneTalkOpening: return StartTalk00(mode);
    case kSceneTalkAfterBattle: return StartTalk40(mode);
    case kSceneTalkBeforeBattle: return StartTalk60(mode, 0);
    case kSceneTalkBeforeNextBattle: return StartTalk60(mode, 1);
    default: return 0;
    }
}

// The follow-up once the talk has ended (or never started).
void FollowUp()
{
    StoryProgress& story = GetStoryProgress();
    switch (TalkFollowUpCode()) {
    case kTalkFollowNone:
        ApplyTalkExitRequest();
        break;
    case kTalkFollowKeep:
        g_talk.ended = false;
        break;
    case kTalkFollowNothing:
        break;
    case kTalkFollowVersus:
    case kTalkFollowVersusQuick: {
        const int32_t exit = ApplyTalkExitRequest();
        if (exit != 0) break;
        ToVersusLoad(exit != story.continueWord ? 1 : 0, 0);
        story.talkFlag = 1;
        break;
    }
    case kTalkFollowVersusOrEnding: {
        const int32_t exit = ApplyTalkExitRequest();
        if (exit != 0) break;
        if (exit != story.continueWord && story.specialStage == StoryProgress::kSpecialStageEnding) {
            ToEnding();
        } else if (exit != story.continueWord && story.storyState == StoryProgress::kStateRepeatAfterBattleTalk) {
            // The after-battle talk plays again over a quick versus load, which marks the talk
            // done; a talk that does not start leaves the scene where it is.
            if (StartTalk40(TalkModeFromScene(GetSceneState().sceneId)) != 0) EnterVersusFromTalk256();
        } else {
            ToVersusLoad(0, 0);
        }
        break;
    }
    default:
        CSceneControl::ReturnToTitle(1);
        GetSceneState().titleEntryMode = 1;
        break;
    }
}

}  // namespace

void SetTalkWordA(int32_t value) { g_talk.wordA = value; }
int32_t GetTalkWordA() { return g_talk.wordA; }
void SetTalkWordB(int32_t value) { g_talk.wordB = value; }
int32_t GetTalkWordB() { return g_talk.wordB; }
void SetTalkWordC(int32_t value) { g_talk.wordC = value; }
int32_t GetTalkWordC() { return g_talk.wordC; }
bool IsStageTalkReady(int32_t selectedStage) { return g_talk.wordC != 0 && selectedStage >= 0; }

int32_t GotoAfterTalk()
{
    g_talk.wordA = 0;
    switch (TalkFollowUpCode()) {
    case kTalkFollowEnding: ToEnding(); break;
    case kTalkFollowVersusQuick: ToVersusLoad(1, 0); break;
    case kTalkFollowVersus:
    case kTalkFollowVersusOrEnding: ToVersusLoad(0, 0); break;
    default: break;
    }
    return 0;
}

int32_t StartTalkForFollowUp()
{
    const int32_t mode = TalkModeFromScene(GetSceneState().sceneId);
    switch (TalkFollowUpCode()) {
    case kTalkFollowNone:
    case kTalkFollowVersus: return 1;
    case kTalkFollowVersusQuick: return StartTalk40(mode);
    case kTalkFollowVersusOrEnding: return StartTalk60(mode, 0);
    case kTalkFollowEnding: return StartTalk60(mode, 1);
    default: return 0;
    }
}

void EndTalkScene(int32_t releaseBattle)
{
    if (CTalkManager* talk = GetTalkManager()) talk->StopAllSounds(0);
    // A talk with a follow-up was played over the battle's stage and objects; leaving it with the
    // battle released frees them (the next versus load brings them anew).
    if (releaseBattle != 0 && TalkFollowUpCode() != kTalkFollowNone) ReleaseStage();
    EndTalk();
}

int32_t TalkSceneProc()
{
    SceneState& scene = GetSceneState();
    const int32_t sceneAtStart = scene.sceneId;
    if (scene.entryParameter != 0) {
        ClearCreditSideTexts();
        scene.entryParameter = 0;
        g_talk.endLevel = 0;
        g_talk.ended = false;
        g_talk.doneSince = -1;
        if (StartTalkForScene(scene.sceneId) == 0) {
            // No talk to play: straight on to the versus load.
            ToVersusLoad(0, 0);
            g_talk.ended = true;
        }
    }
    CTalkManager* talk = GetTalkManager();
    if (TalkPending() == 0 && talk != nullptr) {
        talk->Update();
        if (talk->flow.state == CTalkManager::kEnded) g_talk.endLevel = 255;
        if (talk->flow.state == CTalkManager::kFailed) {
            EndTalkScene(1);
            return 0;
        }
    }
    DrawTalkScene();
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, kTalkBackground, 0, true);
    if ((g_talk.endLevel > 253 || g_talk.ended) && scene.sceneId != kSceneBattle && scene.sceneId != kSceneWinDemo) FollowUp();
    // A talk that keeps its scene, or one that is over, shows the status line; a running talk
    // shows the line its mode chooses.
    if (TalkFollowUpCode() == kTalkFollowKeep || g_talk.ended) GetAppCredit().ShowStatusLine();
    else SelectCreditTextKind();
    StepStreamedSoundRequest();
    ScreenInterruptibleFlag() = 1;
    if (CheckSceneInterrupt()) {
        LeaveSceneForInterrupt();
        EndTalkScene(1);
        return 1;
    }
    if (g_talk.ended) EndTalkScene(1);
    if (TalkPending() != 0) {
        // The follow-up may have ended the talk this frame or started the next one: the talk
        // player is looked up again.
        talk = GetTalkManager();
        if (talk != nullptr) talk->StopAllSounds(0);
        ChallengerSceneTick();
        DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF000000u, 0, true);
        const int64_t now = host::QueryPerformanceCounter();
        if (g_talk.doneSince < 0) g_talk.doneSince = now;
        const int64_t frequency = host::QueryPerformanceFrequency();
        const double elapsed = frequency > 0 ? double(now - g_talk.doneSince) / double(frequency) : 0.0;
        // The talk ends here; the scene the talk asked for (the versus load) stands. Turning the
        // play into a versus match at this point would take a story player to character select.
        if (elapsed > kDoneHoldSeconds || scene.sceneId != sceneAtStart) {
            if (CTalkManager* current = GetTalkManager()) current->StopAllSounds(0);
            EndTalk();
        }
    }
    return 1;
}

void RegisterTalkScenes()
{
    for (int32_t scene = kSceneTalkOpening; scene <= kSceneTalkPlain; ++scene) SetSceneFrameFunction(scene, &TalkSceneProc);
}
