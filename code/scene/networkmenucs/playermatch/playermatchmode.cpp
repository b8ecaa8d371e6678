#include "code/scene/networkmenucs/playermatch/playermatchmode.h"

#include <array>
#include <cstddef>

#include "code/scene/networkmenucs/playermatch/playermatchlink.h"

namespace {

enum : int32_t { kModeIdle = 0, kModeRunning = 1, kModeHandingBack = 3, kModeFinished = 4 };

}  // namespace

int32_t CPlayerMatchMode::StepOfExitCode(int32_t exitCode)
{
    static constexpr std::array<int32_t, 10> kSteps{0, 2, 3, 4, 5, 6, 7, 8, 10, 9};
    return exitCode >= 1 && exitCode <= 9 ? kSteps[std::size_t(exitCode)] : 0;
}

void CPlayerMatchMode::StartPlayerMatch(int32_t entryKind, int32_t rootChoice, CPlayerMatchLink* link)
{
    Reset();
    link_ = link != nullptr ? link : &GamePlayerMatchLink();
    link_->CloseDialog();
    result = pendingStep = 1;
    state = kModeRunning;
    controller_.Start(*link_, entryKind, rootChoice);
}

void CPlayerMatchMode::Open(int32_t rootChoice)
{
    CPlayerMatchLink& link = GamePlayerMatchLink();
    if (rootChoice < 0 || rootChoice > 2) {
        // The online menu's returns from a room's battle or training: no room screen takes them
        // back yet, so they go back to the online menu's top.
        Reset();
        link_ = &link;
        result = pendingStep = CPlayerMatchMode::StepOfExitCode(1);
        state = kModeHandingBack;
        return;
    }
    StartPlayerMatch(link.IsLobbyJoinRequestPending() ? 1 : 0, rootChoice, &link);
}

bool CPlayerMatchMode::Update()
{
    switch (state) {
    case kModeRunning: {
        const int32_t errorStep = link_->ErrorStep();
        if (errorStep != 0) {
            pendingStep = errorStep;
            state = kModeHandingBack;
            return true;
        }
        if (controller_.Update()) return true;
        const int32_t step = StepOfExitCode(controller_.ExitCode());
        if (step == 0) return true;
        pendingStep = step;
        state = kModeHandingBack;
        return true;
    }
    case kModeHandingBack:
        result = pendingStep;
        state = kModeFinished;
        return false;
    default: return false;
    }
}

void CPlayerMatchMode::Reset()
{
    state = kModeIdle;
    result = 0;
    pendingStep = 0;
    controller_.Reset();
}
