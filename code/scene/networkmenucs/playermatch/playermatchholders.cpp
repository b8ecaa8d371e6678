#include "code/scene/networkmenucs/playermatch/playermatchholders.h"

void CPlayerMatchCreateHolder::Start(const std::string& displayName)
{
    result = pendingResult = 1;
    exitRequest_ = closeRunner_ = 0;
    answer_ = -1;
    runnerState_ = 0;
    menu.Open(0, 0, false, displayName);
    menu.Show();
    state = kHolderRunning;
}

void CPlayerMatchCreateHolder::Reset()
{
    menu.Reset();
    state = result = pendingResult = 0;
    exitRequest_ = closeRunner_ = 0;
    runnerState_ = 0;
    answer_ = -1;
}

void CPlayerMatchCreateHolder::Close(int32_t pending, int32_t closingState)
{
    pendingResult = pending;
    closeRunner_ = 1;
    state = closingState;
}

bool CPlayerMatchCreateHolder::StepRunner()
{
    const bool running = menu.Update();
    switch (runnerState_) {
    case 0:
        if (closeRunner_ != 0) {
            menu.confirmedByStart = 1;
            menu.abortFlag = 1;
            runnerState_ = 4;
            return false;
        }
        if (answer_ == -1) {
            const int32_t answer = menu.GetResult();
            if (answer == 1) answer_ = 0;
            if (answer == 2) answer_ = 1;
        }
        // A menu that finished without an answer (aborted from outside) ends the holder too.
        return answer_ != -1 || !running;
    case 4:
        if (!menu.Update()) runnerState_ = 5;
        return false;
    default: return true;
    }
}

void CPlayerMatchSearchHolder::Start()
{
    result = pendingResult = 1;
    exitRequest_ = runnerExit_ = 0;
    runnerResult_ = runnerAnswer_ = -1;
    menu.Reset();
    menu.Open(0, 0, false);
    menu.Show();
    runnerState_ = 1;
    state = kHolderRunning;
}

void CPlayerMatchSearchHolder::Reset()
{
    menu.Reset();
    state = result = pendingResult = 0;
    exitRequest_ = runnerExit_ = 0;
    runnerState_ = 0;
    runnerResult_ = runnerAnswer_ = -1;
    values = {};
    keyword.clear();
}

bool CPlayerMatchSearchHolder::StepRunner()
{
    switch (runnerState_) {
    case 1:
        if (runnerExit_ != 0) {
            runnerAnswer_ = 2;
            menu.abortFlag = 1;
        } else {
            menu.Update();
            const CPlayerMatchSearchMenuResult& answer = GetPlayerMatchSearchMenuResult();
            if (answer.state == 2) {
                runnerAnswer_ = 0;
                values = answer.values;
                keyword = menu.Keyword();
            } else if (answer.state == 3) {
                runnerAnswer_ = 1;
            } else {
                return false;
            }
        }
        runnerState_ = 2;
        return false;
    case 2:
        menu.Update();
        if (menu.IsFinished()) {
            runnerResult_ = runnerAnswer_;
            runnerState_ = 3;
        }
        return false;
    case 3: return true;
    default: return false;
    }
}
