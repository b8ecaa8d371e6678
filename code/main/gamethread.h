// The two threads around every frame: the main thread pumps window messages one at a time and
// applies display-mode changes between frames; the game thread runs the frames, each inside the
// frame lock. Their shared state: the stop and ended flags, the pending display-mode request and
// the pending caption text.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "host/sync.h"
#include "host/thread.h"

// Full-screen mode, resolution type, vsync flag and antialias level; all -1 = no request.
struct DisplayModeRequest {
    int32_t fullScreen = -1;
    int32_t resolutionType = -1;
    int32_t vsync = -1;
    int32_t antialias = -1;

    // Pending when any of the first three fields is not -1 (the fourth is not looked at).
    [[nodiscard]] bool IsPending() const { return fullScreen != -1 || resolutionType != -1 || vsync != -1; }
    bool operator==(const DisplayModeRequest&) const = default;
};

class CGameThread {
public:
    // Creates the game thread, which runs `frame` once a frame until it returns 0 (the program's
    // frame, handed in by start-up so the thread knows no scene); returns whether its handle exists.
    static bool Initialize(int32_t (*frame)());

    host::Thread* handle = nullptr;
    host::CriticalSection frameLock;
    std::atomic<uint8_t> stop{0};
    std::atomic<uint8_t> ended{0};
    std::atomic<uint8_t> focus{0};

    // The pending request and caption are handed between the threads under this lock.
    DisplayModeRequest GetPendingRequest();
    void SetPendingRequest(const DisplayModeRequest& request);
    void ClearPendingRequest();
    std::string TakePendingCaption();
    void SetPendingCaption(const std::string& caption);
    [[nodiscard]] std::string PeekPendingCaption();

    // Back to the state before start-up (a new run in the same process, tests).
    void Reset();

private:
    std::mutex handoverLock_;
    DisplayModeRequest pendingRequest_;
    std::string pendingCaption_;
};
CGameThread& GetGameThread();

struct FrameControl {
    int32_t frameCounter = 0;
    int32_t keepRunning = 1;
    int32_t presentResult = 1;
    int32_t pacingMode = 0;   // 0 normal; 1 and 2 skip drawing; 2 also pacing, present and sleep
    float framePeriod = 1.0f / 60.0f;
    int32_t holdSampleBefore = 0;
    int32_t holdSampleAfter = 0;
    int32_t stepCountdown = 0;
};
FrameControl& GetFrameControl();
void ResetFrameControl();
// Puts the counters back to their start values: frame counter 0, keep-running 1, present result 1,
// period 1/60 s, no hold samples, no step countdown. The pacing mode is left as it is.
void InitFrameControl();
// The scene step is skipped while the countdown runs down.
void SetFrameStepCountdown(int32_t frames);

// One frame of the game thread after the keyboard snapshot: inside the frame lock and holding the
// device's GL context, the pad script's buttons and the given frame (the program's GameFrame);
// then the close after the configured frame count. Returns the keep-running flag. Tests that play
// the program step frames with it.
int32_t RunLockedGameFrame(int32_t (*frame)());
// The game thread's routine; returns 0.
uint32_t GameThreadMain(void* parameter);

// Main thread: pumps messages until the game thread has ended or WM_QUIT was seen; returns the
// last message's wParam.
uintptr_t RunMessageLoop();

// Raises the stop flag, releases a send the game thread may wait in, waits for the thread without
// time-out, closes and clears its handle.
void JoinGameThread();
// JoinGameThread, then ShutdownApplication.
void StopGameThread();

void EnterFrameLock();
void LeaveFrameLock();

// ApplyDisplayMode on the pending request; clears it when that returns non-zero.
int32_t ApplyPendingDisplayRequest();
// When a caption text is pending, sets it as the window text and empties it.
void CopyPendingCaption();
// Sets the pending caption text to the title.
void ResetCaptionText();

// Set by the main thread while it applies a request; the game thread does not draw meanwhile.
std::atomic<int32_t>& DisplayChangeFlag();
bool IsDisplayChangeIdle();

// Sleeps 16 ms while a movie plays, else the frame sleep; returns 1.
int32_t SleepAfterFrame();
void SetFrameSleep(int32_t milliseconds);
int32_t GetFrameSleep();

// Hold samples around the scene step.
void SampleHoldBeforeScene();
void SampleHoldAfterScene();
bool WasHoldClearThroughout();

// The frame after which the program closes its window by itself (ZV_EXIT_AFTER_FRAMES), 0 = never.
int32_t GetExitAfterFrames();
