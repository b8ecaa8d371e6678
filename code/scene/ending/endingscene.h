// The ending (scene 11): on entry a cleared single-player arcade run is booked (clear counter,
// clear record, released secret characters, clear-count achievements), what is left of the battle
// is freed and the ending talk is started (talk 80 in the special arcade variants, else 90, with
// its staff roll, last pictures or follow-up talk); the scene runs until the talk has finished,
// then goes on to the game over screen (leave code 19) or to the title. Without an ending talk a
// placeholder is shown for 181 frames.
#pragma once

#include <cstdint>

constexpr int32_t kSceneEndingId = 11;
// The leave code the callers set before entering (the game over screen next); an online
// interruption sets 53.
constexpr int32_t kEndingToGameOver = 19, kEndingInterrupted = 53;
constexpr int32_t kEndingPlaceholderFrames = 180;

struct CScene_Ending {
    virtual ~CScene_Ending() = default;
    uint32_t frameCounter = 0;
    int32_t finished = 0;
    int32_t talkRunning = 0;
};

// The frame function of scene 11. Returns 1.
int32_t EndingSceneProc();
