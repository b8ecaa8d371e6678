/*
 * Runs the game's frames on their own thread while the main thread pumps window messages.
 * GameThreadMain repeats RunLockedGameFrame until the stop flag is raised or a frame returns 0;
 * RunMessageLoop dispatches messages and, between frames, applies display-mode changes and window
 * captions. Both sides take the frame lock first and the GL context second, and give them back in
 * reverse, so the context has one user at a time. The pending request and caption travel under a
 * separate mutex that is held just for the copy. JoinGameThread ends the arrangement by raising
 * the stop flag before it waits.
 */
#include "code/main/gamethread.h"

#include <cstdlib>

#include "code/main/appconfig.h"
#include "code/main/apprunstate.h"
#include "code/main/devicebridge.h"
#include "code/main/framepace.h"
#include "code/main/mainwindow.h"
#include "code/main/padscript.h"
#include "host/events.h"
#include "host/timer.h"
#include "host/window_glcontext.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"
#include "librariesandsdks/gamelibrary/sound.h"

namespace {

CGameThread g_gameThread;
// The frame the game thread runs (the program's GameFrame).
int32_t (*g_frame)() = nullptr;
FrameControl g_frameControl;
std::atomic<int32_t> g_displayChange{0};
int32_t g_frameSleep = 1;
std::atomic<int32_t> g_exitAfterFrames{-1};  // -1: not read from the environment yet

constexpr uint32_t kMovieFrameSleepMs = 16;
constexpr uint32_t kMessageWaitMs = 4;

// After the frame that reaches the configured count, the program closes its window the way the
// user would, so the whole shut-down runs.
void CloseWindowAfterConfiguredFrames()
{
    const int32_t limit = GetExitAfterFrames();
    // The test is for equality, so with a limit of 3 the close is posted while the counter reads 3
    // and not again once it reads 4.
    if (limit > 0 && g_frameControl.frameCounter == limit) {
        host::PostMessage(GetMainWindowHandle(), host::WM_CLOSE, 0, 0);
    }
}

}  // namespace

DisplayModeRequest CGameThread::GetPendingRequest()
{
    std::lock_guard<std::mutex> lock(handoverLock_);
    return pendingRequest_;
}

void CGameThread::SetPendingRequest(const DisplayModeRequest& request)
{
    std::lock_guard<std::mutex> lock(handoverLock_);
    pendingRequest_ = request;
}

void CGameThread::ClearPendingRequest()
{
    std::lock_guard<std::mutex> lock(handoverLock_);
    pendingRequest_ = DisplayModeRequest{};
}

std::string CGameThread::TakePendingCaption()
{
    std::lock_guard<std::mutex> lock(handoverLock_);
    std::string caption;
    // The swap reads and empties the text under one lock, so a caption set by the other thread
    // cannot slip in between and be lost.
    caption.swap(pendingCaption_);
    return caption;
}

void CGameThread::SetPendingCaption(const std::string& caption)
{
    std::lock_guard<std::mutex> lock(handoverLock_);
    pendingCaption_ = caption;
}

std::string CGameThread::PeekPendingCaption()
{
    std::lock_guard<std::mutex> lock(handoverLock_);
    return pendingCaption_;
}

void CGameThread::Reset()
{
    // The handle is closed without waiting for the thread, so the thread must have ended before.
    // After JoinGameThread the handle is already null.
    if (handle != nullptr) {
        host::CloseThread(handle);
        handle = nullptr;
    }
    stop = 0;
    ended = 0;
    focus = 0;
    ClearPendingRequest();
    TakePendingCaption();
}

CGameThread& GetGameThread()
{
    return g_gameThread;
}

bool CGameThread::Initialize(int32_t (*frame)())
{
    CGameThread& thread = g_gameThread;
    // Stored before the thread is created, because the new thread may call it at once.
    g_frame = frame;
    thread.handle = host::CreateThread(GameThreadMain, nullptr, nullptr);
    if (thread.handle == nullptr) {
        GetEventLog().Write("CGameThread::Initialize", 34, "can not maked game thread");
    }
    return thread.handle != nullptr;
}

FrameControl& GetFrameControl()
{
    return g_frameControl;
}

void ResetFrameControl()
{
    // Unlike InitFrameControl, this also puts pacingMode back to 0.
    g_frameControl = FrameControl{};
}

void InitFrameControl()
{
    FrameControl& frame = g_frameControl;
    frame.frameCounter = 0;
    frame.keepRunning = 1;
    frame.presentResult = 1;
    frame.framePeriod = 1.0f / 60.0f;
    frame.holdSampleBefore = 0;
    frame.holdSampleAfter = 0;
    frame.stepCountdown = 0;
}

void SetFrameStepCountdown(int32_t frames)
{
    g_frameControl.stepCountdown = frames;
}

int32_t RunLockedGameFrame(int32_t (*frame)())
{
    EnterFrameLock();
    // The device's GL context is the game thread's for the frame; between frames the main thread
    // may take it to apply a display-mode change.
    host::AcquireGlContext();
    StepPadScript();
    const int32_t keepRunning = frame();
    host::ReleaseGlContext();
    LeaveFrameLock();
    CloseWindowAfterConfiguredFrames();
    return keepRunning;
}

uint32_t GameThreadMain(void*)
{
    CGameThread& thread = g_gameThread;
    bool endedByFrame = false;
    while (thread.stop.load() == 0) {
        // The send waits for the main thread to take the snapshot, so it must stay outside the
        // frame lock: the main thread may itself be waiting for that lock to change the display
        // mode, and each would then wait for the other.
        host::SendMessage(GetMainWindowHandle(), kMessageKeyboardSnapshot, 0, 0);
        const int32_t keepRunning = RunLockedGameFrame(g_frame);
        host::Sleep(1);
        if (keepRunning == 0) {
            endedByFrame = true;
            break;
        }
    }
    // A run ended by the stop flag skips the save. The ended flag is set last, so the message loop
    // does not leave before the position is saved.
    if (endedByFrame) {
        SaveWindowPosition();
    }
    thread.ended = 1;
    return 0;
}

uintptr_t RunMessageLoop()
{
    CGameThread& thread = g_gameThread;
    host::Message message;
    for (;;) {
        // The last per-purpose generator moves with the timing of the message loop.
        PurposeRandNext(kPurposeRandomCount - 1);
        const bool handled = host::PeekMessage(&message);
        if (handled) {
            host::DispatchMessage(message);
        }
        if (thread.ended.load() != 0 || message.message == host::WM_QUIT) {
            host::Sleep(1);
            break;
        }
        // One job is done per pass, in this order: request, lost device, caption. A caption
        // therefore waits for as long as a request stays pending.
        if (thread.GetPendingRequest().IsPending()) {
            ApplyPendingDisplayRequest();
        } else if (GfxDeviceExists() && GfxIsDeviceLost()) {
            EnterFrameLock();
            host::AcquireGlContext();
            ApplyDisplayMode(MakeConfiguredRequest());
            host::ReleaseGlContext();
            LeaveFrameLock();
        } else {
            CopyPendingCaption();
        }
        // Idle until the game thread sends or the desktop has an event; the time-out bounds how
        // late a pending display request or caption is picked up.
        if (!handled) {
            host::WaitMessage(kMessageWaitMs);
        }
    }
    return message.wParam;
}

void JoinGameThread()
{
    CGameThread& thread = g_gameThread;
    // Raised before the sends are cancelled: a game thread released from its wait runs the frame
    // it was about to start and then finds the flag set.
    thread.stop = 1;
    // A game thread waiting for the keyboard snapshot would wait for a pump that has stopped.
    host::CancelSentMessages();
    if (thread.handle != nullptr) {
        host::WaitForThread(thread.handle, host::INFINITE);
        host::CloseThread(thread.handle);
        thread.handle = nullptr;
    }
}

void EnterFrameLock()
{
    g_gameThread.frameLock.Enter();
}

void LeaveFrameLock()
{
    g_gameThread.frameLock.Leave();
}

int32_t ApplyPendingDisplayRequest()
{
    EnterFrameLock();
    host::AcquireGlContext();
    g_displayChange = 1;
    const int32_t result = ApplyDisplayMode(g_gameThread.GetPendingRequest());
    // A request that returns 0 stays pending and is tried again on the next pass of
    // RunMessageLoop.
    if (result != 0) {
        g_gameThread.ClearPendingRequest();
    }
    host::ReleaseGlContext();
    LeaveFrameLock();
    return result;
}

void CopyPendingCaption()
{
    const std::string caption = g_gameThread.TakePendingCaption();
    if (!caption.empty()) {
        host::SetWindowText(GetMainWindowHandle(), caption.c_str());
    }
}

void ResetCaptionText()
{
    g_gameThread.SetPendingCaption(kProductTitle);
}

std::atomic<int32_t>& DisplayChangeFlag()
{
    return g_displayChange;
}

bool IsDisplayChangeIdle()
{
    return g_displayChange.load() == 0;
}

int32_t SleepAfterFrame()
{
    // Unpaced frames skip the sleep altogether, during movies too.
    if (AreFramesUnpaced()) {
        return 1;
    }
    host::Sleep(IsMoviePlaying() ? kMovieFrameSleepMs : static_cast<uint32_t>(g_frameSleep));
    return 1;
}

void SetFrameSleep(int32_t milliseconds)
{
    g_frameSleep = milliseconds;
}

int32_t GetFrameSleep()
{
    return g_frameSleep;
}

void SampleHoldBeforeScene()
{
    g_frameControl.holdSampleBefore = IsAppHold() ? 1 : 0;
}

void SampleHoldAfterScene()
{
    g_frameControl.holdSampleAfter = IsAppHold() ? 1 : 0;
}

bool WasHoldClearThroughout()
{
    // A hold seen in either sample makes the result false.
    return g_frameControl.holdSampleBefore == 0 && g_frameControl.holdSampleAfter == 0;
}

int32_t GetExitAfterFrames()
{
    int32_t frames = g_exitAfterFrames.load();
    // The environment is read while the stored value is -1; the result is 0 or more, so later
    // calls reuse it. "250" gives 250, while a missing, non-numeric, negative or too large value
    // gives 0, which turns the automatic close off.
    if (frames < 0) {
        const char* text = std::getenv("ZV_EXIT_AFTER_FRAMES");
        const long value = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
        frames = value > 0 && value < 0x7FFFFFFF ? static_cast<int32_t>(value) : 0;
        g_exitAfterFrames = frames;
    }
    return frames;
}
