// The new-challenger interruption: the screen goes black for 2.5 seconds with a sound before the
// versus screen starts. Its shared timer state, and the streamed sound request that several screens
// use to play one long sound file through the system sound loader.
#pragma once

#include <cstdint>
#include <vector>

class CAsyncSoundLoader;

struct ChallengerState {
    int32_t phase = 0;        // 0 idle, 1 running, 2 ended
    int32_t phaseFrames = 0;  // frames counted while the phase is 1
    int32_t frames = 0;       // frames since ResetChallengerScene
    float seconds = 0.0f;     // frames / 60
    int32_t soundChoice = 0;  // the argument of the last ResetChallengerScene
};
ChallengerState& GetChallengerState();

// The streamed sound request: state 0 none, 2 asked for by a screen, 3 handed to the loader.
struct StreamedSoundRequest {
    static constexpr std::size_t kBufferSize = 616448;
    int32_t state = 0;
    std::vector<uint8_t> buffer;  // the loader's target buffer, grown to a larger file's size
};
StreamedSoundRequest& GetStreamedSoundRequest();
// The request's loader (the system sound loader).
CAsyncSoundLoader& GetStreamedSoundLoader();

// Program start: the buffer reserved, request state 0, the loader cancelled, reset and pointed at
// the buffer. Program end: the loader cancelled and the buffer freed.
void InitStreamedSoundRequest();
void ReleaseStreamedSoundRequest();

// Starts an interruption: the sound choice stored, the counters zeroed, the BGM stopped, the
// streamed request reset, element 155 (choice non-zero) or 153 of "normal_se" played, and the phase
// restarted at 1.
void ResetChallengerScene(int32_t choice);
// Phase frames + 1 while running; frames + 1; seconds = frames / 60.
void ChallengerSceneTick();
// More than 2.5 seconds since the reset.
[[nodiscard]] bool IsChallengerTimeUp();
// An opaque black rectangle over the whole screen (layer 0).
void DrawChallengerBlackout();

// Phase helpers: start (phase 1, frames 0), stop (phase 0, frames 0), count (frames + 1), and the
// query (phase 1: count and true; phase 2: false; otherwise true).
void StartChallengerPhase();
void StopChallengerPhase();
void CountChallengerPhase();
[[nodiscard]] bool QueryChallengerPhase();

// A request asked for (state 2) is handed to the loader once the loader can take it: an idle loader
// has nothing to play (it ends, state 5); a loader whose file is ready (closed, or its read failed)
// is started (state 1). The loader is polled either way.
void StepStreamedSoundRequest();
// The loader is reading, building, starting, playing or holding a read file.
[[nodiscard]] bool IsStreamedSoundBusy();
void CancelStreamedSound();
// Releases the interruption's animations and cancels the loader.
void ReleaseChallengerScene();
