/*
 * Starts, steps and resets the holders that run the player match's create and search menus. Each
 * holder keeps a small runner state beside its menu, and the Update templates in the header call
 * StepRunner once a frame until it returns true, then turn the stored answer into the result. The
 * create runner reports an answer in the frame it arrives, while the search runner holds its
 * answer back until the menu has closed. An early leave is only flagged at first, and the runner
 * then aborts the menu and waits for it to finish.
 */
#include "code/scene/networkmenucs/playermatch/playermatchholders.h"

void CPlayerMatchCreateHolder::Start(const std::string& displayName)
{
    result = pendingResult = Answer::kRunning;
    exitRequest_ = closeRunner_ = 0;
    // StepRunner asks the menu for its result only while this is kNone; an answer kept from the
    // last run would end the new one in its first frame.
    answer_ = MenuAnswer::kNone;
    runnerState_ = RunnerState::kMenuRunning;
    menu.Open(PlayerMatchMenuOpen::kShown, false, displayName);
    menu.Show();
    state = State::kRunning;
}

void CPlayerMatchCreateHolder::Reset()
{
    menu.Reset();
    state = State::kIdle;
    result = pendingResult = Answer::kNone;
    exitRequest_ = closeRunner_ = 0;
    runnerState_ = RunnerState::kMenuRunning;
    answer_ = MenuAnswer::kNone;
}

void CPlayerMatchCreateHolder::Close(Answer pending, State closingState)
{
    // `result` stays kRunning for now; Update copies pendingResult into it once the runner has
    // finished closing.
    pendingResult = pending;
    closeRunner_ = 1;
    state = closingState;
}

bool CPlayerMatchCreateHolder::StepRunner()
{
    const bool running = menu.Update();
    switch (runnerState_) {
    case RunnerState::kMenuRunning:
        // Checked before the answer, so a menu result arriving in the same frame is dropped in
        // favour of the leave.
        if (closeRunner_ != 0) {
            menu.confirmedByStart = 1;
            menu.abortFlag = 1;
            runnerState_ = RunnerState::kFinishing;
            return false;
        }
        if (answer_ == MenuAnswer::kNone) {
            const int32_t answer = menu.GetResult();
            if (answer == CPlayerMatchRootConfigMenuProcessBase::kResultConfirmed) answer_ = MenuAnswer::kCreate;
            if (answer == CPlayerMatchRootConfigMenuProcessBase::kResultBack) answer_ = MenuAnswer::kBack;
        }
        // A menu that finished without an answer (aborted from outside) ends the holder too.
        return answer_ != MenuAnswer::kNone || !running;
    case RunnerState::kFinishing:
        if (!menu.Update()) runnerState_ = RunnerState::kFinished;
        return false;
    case RunnerState::kFinished: return true;
    }
    return true;
}

void CPlayerMatchSearchHolder::Start()
{
    result = pendingResult = Answer::kRunning;
    exitRequest_ = runnerExit_ = 0;
    runnerResult_ = runnerAnswer_ = MenuAnswer::kNone;
    menu.Reset();
    menu.Open(PlayerMatchMenuOpen::kShown, false);
    menu.Show();
    runnerState_ = RunnerState::kMenuRunning;
    state = State::kRunning;
}

void CPlayerMatchSearchHolder::Reset()
{
    menu.Reset();
    state = State::kIdle;
    result = pendingResult = Answer::kNone;
    exitRequest_ = runnerExit_ = 0;
    runnerState_ = RunnerState::kIdle;
    runnerResult_ = runnerAnswer_ = MenuAnswer::kNone;
    values = {};
    keyword.clear();
}

bool CPlayerMatchSearchHolder::StepRunner()
{
    switch (runnerState_) {
    case RunnerState::kIdle: return false;
    case RunnerState::kMenuRunning:
        if (runnerExit_ != 0) {
            runnerAnswer_ = MenuAnswer::kLeft;
            menu.abortFlag = 1;
        } else {
            menu.Update();
            const CPlayerMatchSearchMenuResult& answer = GetPlayerMatchSearchMenuResult();
            if (answer.state == CPlayerMatchSearchMenuResult::kSearch) {
                runnerAnswer_ = MenuAnswer::kSearch;
                // Copied in the frame of the answer, so the search conditions no longer depend on
                // the menu while it closes.
                values = answer.values;
                keyword = menu.Keyword();
            } else if (answer.state == CPlayerMatchSearchMenuResult::kBack) {
                runnerAnswer_ = MenuAnswer::kBack;
            } else {
                return false;
            }
        }
        runnerState_ = RunnerState::kFinishing;
        return false;
    case RunnerState::kFinishing:
        menu.Update();
        if (menu.IsFinished()) {
            // The answer is published once the menu is done, and true follows one call later: an
            // answer in frame 1 is reported in frame 3 at the earliest.
            runnerResult_ = runnerAnswer_;
            runnerState_ = RunnerState::kFinished;
        }
        return false;
    case RunnerState::kFinished: return true;
    }
    return false;
}
