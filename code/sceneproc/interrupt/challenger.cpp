/*
 * Times a black interruption screen and hands streamed sound requests to the shared system loader.
 * ResetChallengerScene stops the music, clears the request, plays one effect and restarts the
 * phase; ChallengerSceneTick then advances the counters that IsChallengerTimeUp compares with the
 * limit. Independently of that timer, StepStreamedSoundRequest moves a request from asked to
 * handed when the loader's state allows it. Both parts keep their state in file-level objects, and
 * InitStreamedSoundRequest reserves the buffer that the loader is pointed at.
 */
#include "code/sceneproc/interrupt/challenger.h"

#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/sound.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

ChallengerState g_challenger;
StreamedSoundRequest g_request;

constexpr int32_t kChallengerSound = 155;
constexpr int32_t kPlainSound = 153;
constexpr float kChallengerSeconds = 2.5f;

// The request asked for by a screen and not yet handed to the loader.
constexpr int32_t kRequestAsked = 2;
constexpr int32_t kRequestHanded = 3;

void ResetStreamedSoundRequest()
{
    CAsyncSoundLoader& loader = GetStreamedSoundLoader();
    loader.Cancel();
    g_request.state = 0;
    loader.Cancel();
    loader.Reset();
    // The target is the vector object, not its data pointer, so it stays valid when the buffer
    // reallocates for a larger file.
    loader.SetTarget(&g_request.buffer);
}

// The interruption's animations are only ever released; nothing fills them.
void ReleaseChallengerAnimations() {}

}  // namespace

ChallengerState& GetChallengerState()
{
    return g_challenger;
}

StreamedSoundRequest& GetStreamedSoundRequest()
{
    return g_request;
}

CAsyncSoundLoader& GetStreamedSoundLoader()
{
    return GetSystemSoundLoader();
}

void InitStreamedSoundRequest()
{
    g_request.buffer.clear();
    g_request.buffer.reserve(StreamedSoundRequest::kBufferSize);
    ResetStreamedSoundRequest();
}

void ReleaseStreamedSoundRequest()
{
    // The loader is cancelled and loses its target before the buffer is freed, so it keeps no
    // pointer to storage that is going away.
    GetStreamedSoundLoader().Cancel();
    GetStreamedSoundLoader().SetTarget(nullptr);
    g_request.state = 0;
    // Swapping with a temporary gives the memory back; clear() would keep the reserved capacity.
    std::vector<uint8_t>().swap(g_request.buffer);
}

void ResetChallengerScene(int32_t choice)
{
    g_challenger.soundChoice = choice;
    g_challenger.frames = 0;
    g_challenger.seconds = 0.0f;
    StopBgm();
    ResetStreamedSoundRequest();
    CSoundEffect_Manager::Play("normal_se", choice != 0 ? kChallengerSound : kPlainSound);
    StopChallengerPhase();
    StartChallengerPhase();
}

void ChallengerSceneTick()
{
    if (g_challenger.phase == 1) {
        ++g_challenger.phaseFrames;
    }
    ++g_challenger.frames;
    // Derived from the whole frame count instead of summed, so rounding errors do not build up:
    // frame 150 gives exactly 2.5.
    g_challenger.seconds = static_cast<float>(g_challenger.frames) / 60.0f;
}

bool IsChallengerTimeUp()
{
    // The comparison is strict: 150 frames (2.5) is not yet over, 151 frames (about 2.517) is.
    return g_challenger.seconds > kChallengerSeconds;
}

void DrawChallengerBlackout()
{
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF000000u, 0, true);
}

void StartChallengerPhase()
{
    g_challenger.phase = 1;
    g_challenger.phaseFrames = 0;
}

void StopChallengerPhase()
{
    g_challenger.phase = 0;
    g_challenger.phaseFrames = 0;
    ReleaseChallengerAnimations();
}

void CountChallengerPhase()
{
    ++g_challenger.phaseFrames;
}

bool QueryChallengerPhase()
{
    switch (g_challenger.phase) {
    // The query itself counts, so a tick and a query in the same frame raise phaseFrames by two.
    case 1: CountChallengerPhase(); return true;
    case 2: return false;
    default: return true;
    }
}

void StepStreamedSoundRequest()
{
    CAsyncSoundLoader& loader = GetStreamedSoundLoader();
    // With the loader in any state other than the two below, the request stays at 2 and is tried
    // again on the next call.
    if (g_request.state == kRequestAsked) {
        if (loader.state == CAsyncSoundLoader::kIdle) {
            loader.state = CAsyncSoundLoader::kEnded;
            g_request.state = kRequestHanded;
        } else if (loader.state == CAsyncSoundLoader::kReady && (loader.IsReadDone() || loader.HasReadError())) {
            // A read that failed is handed on as well: the loader then ends without sound instead of
            // holding the request for ever.
            loader.state = CAsyncSoundLoader::kReading;
            g_request.state = kRequestHanded;
        }
    }
    loader.Poll();
}

bool IsStreamedSoundBusy()
{
    return GetStreamedSoundLoader().IsActive();
}

void CancelStreamedSound()
{
    GetStreamedSoundLoader().Cancel();
}

void ReleaseChallengerScene()
{
    ReleaseChallengerAnimations();
    GetStreamedSoundLoader().Cancel();
}
