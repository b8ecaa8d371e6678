/*
 * Plays a character's select voices from a small state machine stepped once a frame, while a
 * worker thread does the file loading. Cue and Decide only note the wanted character and restart
 * the frame count; Step requests the load through IsReady once the wait is over and plays when the
 * worker has finished. The load state says who owns the voices: while it is 1 they are the
 * worker's, and the game thread keeps its hands off.
 */
#include "code/scene/single/singlecharavoice.h"

#include <chrono>
#include <cstdio>

#include "code/loadcharaset/btlcharatbl.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {
constexpr int32_t kVoiceDelay = 300;
}  // namespace

CSingleCharaVoice::CSingleCharaVoice() = default;

CSingleCharaVoice::~CSingleCharaVoice()
{
    StopWorker();
}

void CSingleCharaVoice::StartWorker()
{
    if (worker_.joinable()) return;
    stop = 0;
    loadState = 0;
    worker_ = std::thread([this] { WorkerLoop(); });
}

void CSingleCharaVoice::StopWorker()
{
    stop = 1;
    // The worker looks at stop only between loads, so the join waits for a running load. It leaves
    // load state 2 behind, which lets the two calls below touch the voices.
    if (worker_.joinable()) worker_.join();
    StopSounds();
    FreeVoices();
}

void CSingleCharaVoice::WorkerLoop()
{
    while (stop == 0) {
        if (loadState == 1) {
            const int32_t chara = loadedChara;
            const char* name = chara >= 0 ? GetCharaShortName(uint32_t(chara)) : nullptr;
            for (int32_t n = 0; n < 3; ++n) {
                auto voice = std::make_unique<CSoundEffect_Element>();
                voice->volumeType = 1;
                // Without a short name the three elements are still created, just not loaded, so
                // the request completes.
                if (name != nullptr && name[0] != '\0') {
                    char path[256];
                    std::snprintf(path, sizeof path, "./se/charaselect_se/%s/%s_00_400%d", name, name, n);
                    if (voice->LoadFile(path) != 0) voice->ApplyCategoryVolume();
                }
                voices_[size_t(n)] = std::move(voice);
            }
            // Lowered only after all three voices are stored: this write hands them back to the
            // game thread.
            loadState = 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    loadState = 2;
}

void CSingleCharaVoice::StopSounds()
{
    // The voices belong to the worker while a load runs.
    if (loadState == 1) return;
    for (auto& voice : voices_)
        if (voice != nullptr) voice->StopNow();
}

void CSingleCharaVoice::FreeVoices()
{
    if (loadState == 1 && worker_.joinable()) return;
    for (auto& voice : voices_) voice.reset();
}

// Doubles as the load request: a false answer for a new character frees the old voices and raises
// the load state, and the caller asks again next frame.
bool CSingleCharaVoice::IsReady()
{
    if (loadState != 0) return false;
    if (loadedChara == wantedChara) return true;
    if (stop == 0) {
        FreeVoices();
        loadedChara = wantedChara.load();
        loadState = 1;
    }
    return false;
}

void CSingleCharaVoice::PlayVoice(int32_t n)
{
    StopSounds();
    if (voices_[size_t(n)] != nullptr) voices_[size_t(n)]->Play();
    lastPlayed = n;
}

void CSingleCharaVoice::Cue(int32_t chara)
{
    if (mode == 0) return;
    StopSounds();
    mode = 1;
    wantedChara = chara;
    frames = 0;
}

void CSingleCharaVoice::Decide(int32_t chara)
{
    StopSounds();
    mode = 0;
    wantedChara = chara;
    frames = 0;
}

void CSingleCharaVoice::Stop()
{
    stop = 1;
    mode = -1;
    StopSounds();
}

void CSingleCharaVoice::Step()
{
    switch (mode) {
    case 0:
        if (frames >= 1 && IsReady()) {
            PlayVoice(2);
            mode = -1;
        }
        break;
    case 1:
        // IsReady is not reached before the wait is over, so passing quickly over characters loads
        // nothing.
        if (frames >= kVoiceDelay && IsReady()) {
            PlayVoice(0);
            mode = 2;
            frames = 0;
        }
        break;
    case 2: {
        // The wait for the second voice counts only once the first has ended.
        const bool firstPlaying = loadState == 0 && voices_[0] != nullptr && voices_[0]->IsPlaying();
        if (firstPlaying) return;
        if (frames >= kVoiceDelay && IsReady()) {
            PlayVoice(1);
            mode = -1;
        }
        break;
    }
    default: break;
    }
    if (frames != -1) ++frames;
}
