// Movers drive the sliding panels, fading windows, flying icons and growing bars of the online
// menus: the owning widget steps one once per frame and reads its value as a coordinate, a width
// or an alpha.
//  - CPosMoverBase and its four rule sets: a 1-D move from a start to a target over N frames whose
//    speed profile comes from virtual rules; the initial speed is found by simulation and
//    bisection so that the move ends on the target. The move can be played back (return) or
//    mirrored past the target (exit).
//  - CDestinationMover: an integer linear move over N frames with an alpha running 0..255 beside it.
//  - CPointMover: a 2-D eased move toward a point (a tenth of the distance first, then 0.9 of the
//    previous step a frame, never slower than 5 pixels a frame).
//  - CNetworkFadePanel: a fade-in/fade-out panel whose alpha is a CPowPosMover.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "code/panimanager/pani_frame.h"
#include "code/scene_sub/netwidgets/netpanelphase.h"

// What a CPosMoverBase is doing. Exiting: moving back past the target, as far beyond it as the
// start lies before it. Idle: a return or exit finished, stopped, or a move set up already
// finished when not animated.
enum class PosMoverState : int32_t { kNotStarted = 0, kForward = 1, kArrived = 2, kReturning = 3, kExiting = 4, kIdle = 5 };
std::ostream& operator<<(std::ostream& out, PosMoverState state);

class CPosMoverBase {
public:
    PosMoverState state = PosMoverState::kNotStarted;
    float position = 0.0f;
    float start = 0.0f;
    float target = 0.0f;
    float speed = 0.0f;
    float initialSpeed = 0.0f;
    float finalSpeed = 0.0f;
    int32_t frameCounter = 0;
    int32_t frameCount = 0;
    float factor = 0.0f;
    float initialFactor = 0.0f;
    float finalFactor = 0.0f;
    // False: every move is set up already finished (idle).
    bool animate = true;

    CPosMoverBase() = default;
    virtual ~CPosMoverBase() = default;

    void Clear();
    // The state the move starts in: forward, or idle when not animated.
    PosMoverState Start(float from, float to, int32_t frames, float startFactor);
    PosMoverState StartInt(int32_t from, int32_t to, int32_t frames, float startFactor);
    bool Update();
    void StepForward();
    bool Step(bool forward, bool outward);
    void StepReturn();
    void StepExit();
    void Restart();
    void RestartFrom(float from);
    void StartReturn();
    void StartReturnFrom(float from);
    void StartExit();
    void StartExitFrom(float from);
    void RestartFromCurrent(bool keepForward, bool exit);
    void JumpToEnd();
    void Stop();
    void SetState(PosMoverState value) { state = value; }
    [[nodiscard]] bool IsDone() const { return state == PosMoverState::kArrived || state == PosMoverState::kIdle; }
    // Not moving: never started, arrived or idle.
    [[nodiscard]] bool IsSettled() const { return state == PosMoverState::kNotStarted || IsDone(); }
    [[nodiscard]] bool IsMoving() const { return !IsSettled(); }
    [[nodiscard]] bool HasReached(float at) const;
    float ComputeFinalSpeed(float* outFactor);
    [[nodiscard]] bool ReachesTarget(float firstSpeed);
    float FindInitialSpeed(float direction);

    float ApplyDecaySigned(float signedSpeed, float f) { return Sign(signedSpeed) * ApplyDecay(Magnitude(signedSpeed), f); }
    float UndoDecaySigned(float signedSpeed, float f) { return Sign(signedSpeed) * UndoDecay(Magnitude(signedSpeed), f); }

protected:
    // Called at the start of every frame of motion.
    virtual void OnStep(bool forward, bool outward) = 0;
    // The factor of the next forward frame, of the next backward frame.
    virtual float AdvanceFactor(float f) = 0;
    virtual float RetreatFactor(float f) = 0;
    // The speed magnitude after one forward frame, and before it (the inverse).
    virtual float ApplyDecay(float s, float f) = 0;
    virtual float UndoDecay(float s, float f) = 0;

private:
    static float Sign(float v) { return v > 0.0f ? 1.0f : -1.0f; }
    static float Magnitude(float v) { return v < 0.0f ? -v : v; }
    // Position, speed, factor and counter of a move that starts now, in the given state (idle
    // with speed 0 when not animated).
    void BeginMove(float from, float moveSpeed, float moveFactor, PosMoverState moveState);
    // The frame count, at least 1: a move of 0 frames would never report its end.
    [[nodiscard]] int32_t Frames() const { return frameCount < 1 ? 1 : frameCount; }
};

// Constant speed: linear motion.
class CPosMover : public CPosMoverBase {
public:
    CPosMover() = default;
    CPosMover(const CPosMover&) = default;
    CPosMover& operator=(const CPosMover&) = default;

protected:
    void OnStep(bool, bool) override {}
    float AdvanceFactor(float f) override { return f; }
    float RetreatFactor(float f) override { return f; }
    float ApplyDecay(float s, float) override { return s; }
    float UndoDecay(float s, float) override { return s; }
};

// The speed raised to the factor each frame: with a factor below 1 it falls toward 1 (ease-out).
class CPowPosMover : public CPosMoverBase {
protected:
    void OnStep(bool, bool) override {}
    float AdvanceFactor(float f) override { return f; }
    float RetreatFactor(float f) override { return f; }
    float ApplyDecay(float s, float f) override;
    float UndoDecay(float s, float f) override;
};

// As CPowPosMover, with the factor itself raised to 1.2 each forward frame (a sharper ease-out).
class CNetworkMenuCommonMover : public CPowPosMover {
protected:
    float AdvanceFactor(float f) override;
    float RetreatFactor(float f) override;
};

// As CPowPosMover, with the factor raised to 1.5 each forward frame.
class CNetworkMenuMatchingDialogMover : public CPowPosMover {
protected:
    float AdvanceFactor(float f) override;
    float RetreatFactor(float f) override;
};

// An integer move from start to end over N frames with an alpha 0..255 beside it; the move back
// runs both in reverse.
class CDestinationMover {
public:
    enum class State : int32_t { kIdle = 0, kMovingToEnd = 1, kAtEnd = 2, kMovingBack = 3, kBackAtStart = 4 };
    State state = State::kIdle;
    int32_t position = 0;
    int32_t alpha = 0;
    int32_t frameCounter = 0;
    int32_t start = 0;
    int32_t end = 0;
    int32_t frameCount = 0;
    int32_t step = 0;
    int32_t savedStep = 0;
    int32_t extraUnits = 0;
    int32_t savedExtraUnits = 0;

    CDestinationMover() = default;
    virtual ~CDestinationMover() = default;

    void Clear() { *this = CDestinationMover(); }
    void Reset(int32_t at);
    void Start(int32_t from, int32_t to, int32_t frames);
    void StartReturn();
    void Update();
    void StepForward() { Step(false); }
    void StepBack() { Step(true); }
    void Step(bool back);
};

// A 2-D eased move toward a point.
class CPointMover {
public:
    enum class State : int32_t { kIdle = 0, kArrived = 1, kMoving = 2 };
    State state = State::kIdle;
    float x = 0.0f, y = 0.0f;
    float targetX = 0.0f, targetY = 0.0f;
    float velocityX = 0.0f, velocityY = 0.0f;
    float angle = 0.0f;
    float decay = 0.9f;

    void Reset();
    void SetPosition(int32_t atX, int32_t atY);
    void MoveTo(int32_t toX, int32_t toY);
    void Aim(int32_t toX, int32_t toY);
    void Update();
    void Step();
};

// A panel that fades in over 7 frames, stays shown until asked to close and fades out again; its
// alpha (0..255) is the mover's position.
class CNetworkFadePanel {
public:
    NetworkPanelPhase state = NetworkPanelPhase::kInactive;
    bool visible = false;
    bool closeRequested = false;
    CPowPosMover alpha;
    CPaniData_AnimeManager anime;
    bool animeLoaded = false;

    CNetworkFadePanel() = default;
    ~CNetworkFadePanel() { Release(); }
    CNetworkFadePanel(const CNetworkFadePanel&) = delete;
    CNetworkFadePanel& operator=(const CNetworkFadePanel&) = delete;

    void Reset();
    void Open();
    void ResetAndOpen();
    void RequestClose() { closeRequested = true; }
    void Close();
    void CloseIfRequested();
    void Hide();
    void Update();
    void UpdateOpening();
    void UpdateClosing();
    void Release();
};
