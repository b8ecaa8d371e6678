// The select voices of the single-player menu: with the cursor resting on a character, its first
// voice after 300 frames and its second 300 frames after the first has ended; deciding plays its
// third voice at once. A worker thread loads one character's three voices at a time; the game
// thread asks for a load by freeing the old voices and raising the load state, the worker fills the
// voices and lowers it. Every word the two threads share is atomic.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

class CSoundEffect_Element;

class CSingleCharaVoice {
public:
    CSingleCharaVoice();
    ~CSingleCharaVoice();
    CSingleCharaVoice(const CSingleCharaVoice&) = delete;
    CSingleCharaVoice& operator=(const CSingleCharaVoice&) = delete;

    void StartWorker();
    // Ends and joins the worker and frees the voices.
    void StopWorker();
    // The cursor rests on a character (ignored while a decide voice is pending).
    void Cue(int32_t chara);
    void Decide(int32_t chara);
    // Ends the worker's loop and silences the voices.
    void Stop();
    // One frame.
    void Step();

    // -1 idle, 0 decided, 1 on the cursor, 2 second voice pending.
    std::atomic<int32_t> mode{-1};
    int32_t frames = 0;
    std::atomic<uint8_t> stop{0};
    // 0 idle, 1 load requested, 2 worker ended.
    std::atomic<int32_t> loadState{0};
    std::atomic<int32_t> loadedChara{-1};
    std::atomic<int32_t> wantedChara{-1};
    // The voice that played last (0..2), -1 none: what a test or the drawing may look at.
    int32_t lastPlayed = -1;

private:
    bool IsReady();
    void PlayVoice(int32_t n);
    void StopSounds();
    void FreeVoices();
    void WorkerLoop();

    std::array<std::unique_ptr<CSoundEffect_Element>, 3> voices_;
    std::thread worker_;
};
