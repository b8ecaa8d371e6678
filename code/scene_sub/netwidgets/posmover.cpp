/*
 * Advances positions and alphas one frame per Update call and puts them exactly on their end value
 * in the last frame. For CPosMoverBase, Start simulates the whole move with the virtual speed
 * rules to find a first speed and the speed left at the end; Step then plays those rules forward,
 * or undoes them for a return or exit. Simulation and Step must therefore keep the same order of
 * operations. CDestinationMover and CPointMover work out their step directly, and
 * CNetworkFadePanel turns its mover's end states into phases of its own.
 */
#include "code/scene_sub/netwidgets/posmover.h"

#include <cmath>
#include <ostream>

std::ostream& operator<<(std::ostream& out, PosMoverState state) { return out << int32_t(state); }

// ---- CPosMoverBase ------------------------------------------------------------------------------

void CPosMoverBase::Clear()
{
    // animate survives a clear, so a mover with animation off stays off through Start, which
    // begins with this call.
    const bool keepAnimate = animate;
    state = PosMoverState::kNotStarted;
    position = start = target = speed = initialSpeed = finalSpeed = 0.0f;
    frameCounter = frameCount = 0;
    factor = initialFactor = finalFactor = 0.0f;
    animate = keepAnimate;
}

bool CPosMoverBase::HasReached(float at) const
{
    // The comparison follows the direction of travel. A length of 0 counts as a downward move, the
    // same choice Start makes for its direction.
    return target - start > 0.0f ? at >= target : at <= target;
}

float CPosMoverBase::ComputeFinalSpeed(float* outFactor)
{
    // Works on copies, so the mover's own speed and factor stay put. The result is the speed after
    // the last frame's decay; a return begins by undoing that decay, which gives back the speed of
    // the last forward frame.
    float s = initialSpeed;
    float f = initialFactor;
    for (int32_t i = 0; i < Frames(); ++i) {
        f = AdvanceFactor(f);
        s = ApplyDecaySigned(s, f);
    }
    if (outFactor != nullptr) *outFactor = f;
    return s;
}

bool CPosMoverBase::ReachesTarget(float firstSpeed)
{
    // Mirrors the forward branch of Step: move, then factor, then speed. If the two differed, the
    // speed found here would miss the target.
    float p = start;
    float s = firstSpeed;
    float f = initialFactor;
    for (int32_t i = 0; i < Frames(); ++i) {
        p += s;
        f = AdvanceFactor(f);
        s = ApplyDecaySigned(s, f);
    }
    return HasReached(p);
}

float CPosMoverBase::FindInitialSpeed(float direction)
{
    // Bisection over the speed magnitude; the last midpoint is taken untested, so the result lies
    // within about 0.08 of the boundary after 16 rounds.
    float lo = 0.0f;
    float hi = 10000.0f;
    float guess = 5000.0f;
    for (;;) {
        // For 0 to 100 in 4 frames at constant speed the boundary is 25; the search ends near
        // 24.948, which covers 99.79, and the snap in Step adds the rest. A target out of reach
        // only raises lo, so the result ends just below 10000.
        if (ReachesTarget(direction * guess))
            hi = guess;
        else
            lo = guess;
        const float next = lo + (hi - lo) * 0.5f;
        if (std::fabs(guess - next) < 0.1f) return direction * next;
        guess = next;
    }
}

PosMoverState CPosMoverBase::Start(float from, float to, int32_t frames, float startFactor)
{
    Clear();
    // Target, frame count and initial factor must be set before the search, because ReachesTarget
    // reads them.
    target = to;
    frameCount = frames < 1 ? 1 : frames;
    factor = initialFactor = startFactor;
    if (!animate) {
        // With start on the target too, a later Restart or StartReturn also stands there.
        start = position = to;
        finalFactor = 0.0f;
        state = PosMoverState::kIdle;
        return state;
    }
    start = from;
    const float direction = to - from > 0.0f ? 1.0f : -1.0f;
    initialSpeed = FindInitialSpeed(direction);
    finalSpeed = ComputeFinalSpeed(&finalFactor);
    position = start;
    speed = initialSpeed;
    factor = initialFactor;
    frameCounter = 0;
    state = PosMoverState::kForward;
    return state;
}

PosMoverState CPosMoverBase::StartInt(int32_t from, int32_t to, int32_t frames, float startFactor)
{
    return Start(float(from), float(to), frames, startFactor);
}

bool CPosMoverBase::Step(bool forward, bool outward)
{
    OnStep(forward, outward);
    // Backward runs the inverse in reverse order: it undoes the decay with the factor that made
    // it, and only then steps that factor back. An exit takes the same branch with a negated
    // speed, so the subtraction carries the position beyond the target.
    if (forward) {
        position += speed;
        factor = AdvanceFactor(factor);
        speed = ApplyDecaySigned(speed, factor);
    } else {
        speed = UndoDecaySigned(speed, factor);
        factor = RetreatFactor(factor);
        position -= speed;
    }
    ++frameCounter;
    if (frameCounter < Frames()) return true;
    // The exact end replaces the computed position, which hides the tolerance of the search. An
    // exit of a move from 0 to 200 ends at 2 * 200 - 0 = 400.
    if (forward)
        position = target;
    else
        position = outward ? 2.0f * target - start : start;
    return false;
}

void CPosMoverBase::StepForward()
{
    if (!Step(true, false)) state = PosMoverState::kArrived;
}

void CPosMoverBase::StepReturn()
{
    if (!Step(false, false)) state = PosMoverState::kIdle;
}

void CPosMoverBase::StepExit()
{
    if (!Step(false, true)) state = PosMoverState::kIdle;
}

bool CPosMoverBase::Update()
{
    // The frame that finishes a move still returns true, so a caller looping on the result sees
    // the snapped end position.
    switch (state) {
    case PosMoverState::kForward: StepForward(); return true;
    case PosMoverState::kReturning: StepReturn(); return true;
    case PosMoverState::kExiting: StepExit(); return true;
    default: return false;
    }
}

void CPosMoverBase::BeginMove(float from, float moveSpeed, float moveFactor, PosMoverState moveState)
{
    position = from;
    factor = moveFactor;
    frameCounter = 0;
    if (animate) {
        speed = moveSpeed;
        state = moveState;
    } else {
        speed = 0.0f;
        state = PosMoverState::kIdle;
    }
}

void CPosMoverBase::Restart() { RestartFrom(start); }
void CPosMoverBase::RestartFrom(float from) { BeginMove(from, initialSpeed, initialFactor, PosMoverState::kForward); }
void CPosMoverBase::StartReturn() { StartReturnFrom(target); }
void CPosMoverBase::StartReturnFrom(float from) { BeginMove(from, finalSpeed, finalFactor, PosMoverState::kReturning); }
void CPosMoverBase::StartExit() { StartExitFrom(target); }
void CPosMoverBase::StartExitFrom(float from) { BeginMove(from, -finalSpeed, finalFactor, PosMoverState::kExiting); }

void CPosMoverBase::RestartFromCurrent(bool keepForward, bool exit)
{
    // Saved because Start clears it. It also becomes the new start, so a return from here runs
    // from the target back to p.
    const float p = position;
    Start(p, target, frameCount, initialFactor);
    if (!keepForward) {
        if (exit)
            StartExit();
        else
            StartReturn();
    }
    // Within one unit of the target the counter is put one short of the end, so the next step
    // finishes the move.
    if (std::fabs(p - target) < 1.0f) frameCounter = Frames() - 1;
}

void CPosMoverBase::JumpToEnd()
{
    // The final speed and factor are left alone, so StartReturn can still play the move back after
    // a jump.
    position = target;
    frameCounter = frameCount;
    state = PosMoverState::kArrived;
}

void CPosMoverBase::Stop()
{
    position = 0.0f;
    frameCounter = 0;
    state = PosMoverState::kIdle;
}

// ---- rule sets ----------------------------------------------------------------------------------

float CPowPosMover::ApplyDecay(float s, float f) { return float(std::pow(double(s), double(f))); }
// Raising to 1 / f undoes raising to f: with f = 0.9 a speed of 100 decays to about 63.1 and comes
// back to 100.
float CPowPosMover::UndoDecay(float s, float f) { return float(std::pow(double(s), double(1.0f / f))); }

float CNetworkMenuCommonMover::AdvanceFactor(float f) { return float(std::pow(double(f), double(1.2f))); }
// 0.8333333 is 1 / 1.2, so 0.9 goes to about 0.881 and back. The two exponents must stay inverse,
// or a return leaves the forward path.
float CNetworkMenuCommonMover::RetreatFactor(float f) { return float(std::pow(double(f), double(0.8333333f))); }

float CNetworkMenuMatchingDialogMover::AdvanceFactor(float f) { return float(std::pow(double(f), 1.5)); }
float CNetworkMenuMatchingDialogMover::RetreatFactor(float f) { return float(std::pow(double(f), double(0.6666667f))); }

// ---- CDestinationMover --------------------------------------------------------------------------

void CDestinationMover::Reset(int32_t at)
{
    Clear();
    position = at;
}

void CDestinationMover::Start(int32_t from, int32_t to, int32_t frames)
{
    Clear();
    start = from;
    end = to;
    // A move of 0 frames would never reach its end state: it takes one frame.
    frameCount = frames < 1 ? 1 : frames;
    const int32_t diff = end - start;
    // The remainder has the sign of the distance, as division truncates toward zero. From 0 to 10
    // in 4 frames, step and remainder are both 2; the extra units go to the first frames, giving
    // 3, 6, 8, 10.
    const int32_t rem = diff % frameCount;
    extraUnits = rem < 0 ? -rem : rem;
    step = (diff - rem) / frameCount;
    position = start;
    savedStep = step;
    savedExtraUnits = extraUnits;
    alpha = 0;
    state = State::kMovingToEnd;
}

void CDestinationMover::StartReturn()
{
    position = end;
    step = savedStep;
    // Step used up the extra units on the way out. Refilled, they lengthen the first frames again,
    // so the way back from 10 is 7, 4, 2, 0.
    extraUnits = savedExtraUnits;
    alpha = 255;
    frameCounter = 0;
    state = State::kMovingBack;
}

void CDestinationMover::Step(bool back)
{
    int32_t d = back ? -step : step;
    // A step of 0 takes no extra unit: from 0 to 3 in 4 frames the position stays at 0 until the
    // last frame sets 3.
    if (extraUnits > 0) {
        if (d > 0) ++d;
        if (d < 0) --d;
        --extraUnits;
    }
    position += d;
    ++frameCounter;
    const int32_t frames = frameCount < 1 ? 1 : frameCount;
    // The cast drops the fraction: 255 / 4 = 63.75 adds 63 a frame, giving 63, 126, 189, and the
    // last frame sets 255 outright.
    alpha += int32_t((back ? -255.0 : 255.0) / frames);
    if (frameCounter != frames) return;
    if (back) {
        position = start;
        alpha = 0;
        state = State::kBackAtStart;
    } else {
        position = end;
        alpha = 255;
        state = State::kAtEnd;
    }
}

void CDestinationMover::Update()
{
    if (state == State::kMovingToEnd) StepForward();
    else if (state == State::kMovingBack) StepBack();
}

// ---- CPointMover --------------------------------------------------------------------------------

void CPointMover::Reset()
{
    state = State::kIdle;
    decay = 0.9f;
    angle = 0.0f;
}

void CPointMover::SetPosition(int32_t atX, int32_t atY)
{
    state = State::kArrived;
    decay = 0.9f;
    angle = 0.0f;
    x = float(atX);
    y = float(atY);
}

void CPointMover::Aim(int32_t toX, int32_t toY)
{
    targetX = float(toX);
    targetY = float(toY);
    const float dx = targetX - x;
    const float dy = targetY - y;
    // Kept because Step needs the direction again when it raises the speed to its minimum.
    angle = std::atan2(dy, dx);
    const float moveSpeed = 0.1f * std::sqrt(dx * dx + dy * dy);
    velocityX = std::cos(angle) * moveSpeed;
    velocityY = std::sin(angle) * moveSpeed;
}

void CPointMover::MoveTo(int32_t toX, int32_t toY)
{
    Aim(toX, toY);
    state = State::kMoving;
}

void CPointMover::Step()
{
    // Moving comes before the speed is adjusted, so the minimum does not apply to the first step:
    // over a distance of 20 the steps begin 2, 5, 5.
    x += velocityX;
    y += velocityY;
    velocityX *= decay;
    velocityY *= decay;
    if (std::sqrt(velocityX * velocityX + velocityY * velocityY) < 5.0f) {
        velocityX = 5.0f * std::cos(angle);
        velocityY = 5.0f * std::sin(angle);
    }
    // Each axis is pinned once it is there while the other goes on. Its velocity is not zeroed, so
    // it overshoots and is pinned again each frame until both have arrived.
    const bool xArrived = velocityX > 0.0f ? x >= targetX : x <= targetX;
    if (xArrived) x = targetX;
    const bool yArrived = velocityY > 0.0f ? y >= targetY : y <= targetY;
    if (yArrived) y = targetY;
    if (xArrived && yArrived) state = State::kArrived;
}

void CPointMover::Update()
{
    if (state == State::kMoving) Step();
}

// ---- CNetworkFadePanel --------------------------------------------------------------------------

void CNetworkFadePanel::Reset()
{
    state = NetworkPanelPhase::kInactive;
    visible = false;
    alpha.Clear();
    animeLoaded = false;
}

void CNetworkFadePanel::Open()
{
    // A factor of 1 leaves the speed unchanged under the power rule, so this fade is linear, about
    // 36.4 a frame.
    alpha.Start(0.0f, 255.0f, 7, 1.0f);
    visible = true;
    state = NetworkPanelPhase::kOpening;
}

void CNetworkFadePanel::ResetAndOpen()
{
    Reset();
    Open();
}

void CNetworkFadePanel::Close()
{
    alpha.StartReturn();
    state = NetworkPanelPhase::kClosing;
}

void CNetworkFadePanel::CloseIfRequested()
{
    if (closeRequested) Close();
}

void CNetworkFadePanel::Hide()
{
    visible = false;
    state = NetworkPanelPhase::kClosed;
}

void CNetworkFadePanel::UpdateOpening()
{
    alpha.Update();
    if (alpha.IsDone()) state = NetworkPanelPhase::kShown;
}

void CNetworkFadePanel::UpdateClosing()
{
    alpha.Update();
    if (alpha.IsDone()) {
        visible = false;
        state = NetworkPanelPhase::kClosed;
    }
}

void CNetworkFadePanel::Update()
{
    if (!visible) return;
    // A close request is read only in the shown phase, so one made during the fade-in waits for
    // its end.
    switch (state) {
    case NetworkPanelPhase::kOpening: UpdateOpening(); break;
    case NetworkPanelPhase::kShown: CloseIfRequested(); break;
    case NetworkPanelPhase::kClosing: UpdateClosing(); break;
    default: break;
    }
}

void CNetworkFadePanel::Release()
{
    alpha.Clear();
    if (animeLoaded) {
        anime.Finalize();
        // Keeps a second call, such as the destructor's after an explicit Release, from finalizing
        // the animation twice.
        animeLoaded = false;
    }
}
