// The player match's holders of its two root menus: each gives its menu the starting values,
// runs it a frame at a time, turns its answer into one result word, and makes it finish early
// when the player match must leave (a storefront lobby join request, or the exit request).
#pragma once

#include <cstdint>
#include <string>

#include "code/scene/networkmenucs/playermatch/playermatchcreatemenu.h"
#include "code/scene/networkmenucs/playermatch/playermatchrootmenu.h"
#include "code/scene/networkmenucs/playermatch/playermatchsearchmenu.h"

// The states both holders pass through.
enum class PlayerMatchHolderState : int32_t { kIdle, kRunning, kClosingForJoin, kClosingForExit, kFinished };

class CPlayerMatchCreateHolder {
public:
    using Answer = PlayerMatchMenuAnswer;
    using State = PlayerMatchHolderState;

    void Start(const std::string& displayName);
    // `joinPending` asks whether a storefront lobby join request waits (it may drop it).
    template <class JoinPending>
    void Update(bool exitRequest, JoinPending&& joinPending)
    {
        if (exitRequest) exitRequest_ = 1;
        if (state == State::kRunning) {
            if (exitRequest_ != 0) {
                Close(Answer::kLeftForExit, State::kClosingForExit);
            } else if (joinPending()) {
                Close(Answer::kLeftForJoin, State::kClosingForJoin);
            } else if (StepRunner()) {
                result = pendingResult = answer_ == MenuAnswer::kCreate ? Answer::kConfirmed
                                         : answer_ == MenuAnswer::kBack ? Answer::kBack
                                                                        : Answer::kNoAnswer;
                state = State::kFinished;
            }
        } else if (state == State::kClosingForJoin || state == State::kClosingForExit) {
            if (StepRunner()) {
                result = pendingResult;
                state = State::kFinished;
            }
        }
    }
    void Reset();

    CPlayerMatchRootCreateMenuProcess menu;
    State state = State::kIdle;
    Answer result = Answer::kNone;
    Answer pendingResult = Answer::kNone;

private:
    // The runner: the menu runs, then (closed from here) finishes its closing.
    enum class RunnerState : int32_t { kMenuRunning, kFinishing, kFinished };
    // What the menu answered.
    enum class MenuAnswer : int32_t { kNone, kCreate, kBack };

    void Close(Answer pending, State closingState);
    // One frame of the runner: true once it has finished.
    bool StepRunner();

    uint8_t exitRequest_ = 0;
    uint8_t closeRunner_ = 0;
    RunnerState runnerState_ = RunnerState::kMenuRunning;
    MenuAnswer answer_ = MenuAnswer::kNone;
};

class CPlayerMatchSearchHolder {
public:
    using Answer = PlayerMatchMenuAnswer;
    using State = PlayerMatchHolderState;

    void Start();
    template <class JoinPending>
    void Update(bool exitRequest, JoinPending&& joinPending)
    {
        if (exitRequest) exitRequest_ = 1;
        if (state == State::kRunning) {
            if (exitRequest_ != 0) {
                pendingResult = Answer::kLeftForExit;
                runnerExit_ = 1;
                state = State::kClosingForExit;
            } else if (joinPending()) {
                pendingResult = Answer::kLeftForJoin;
                runnerExit_ = 1;
                state = State::kClosingForJoin;
            }
        }
        const bool stepping = state == State::kRunning || state == State::kClosingForJoin || state == State::kClosingForExit;
        if (stepping && StepRunner()) {
            if (state == State::kRunning) {
                result = pendingResult = runnerResult_ == MenuAnswer::kSearch ? Answer::kConfirmed
                                         : runnerResult_ == MenuAnswer::kBack ? Answer::kBack
                                                                              : Answer::kNoAnswer;
            } else {
                result = pendingResult;
            }
            state = State::kFinished;
        }
    }
    void Reset();

    CPlayerMatchRootSearchMenuProcess menu;
    State state = State::kIdle;
    Answer result = Answer::kNone;
    Answer pendingResult = Answer::kNone;
    // The conditions and the keyword of the search the menu answered.
    PlayerMatchSearchValues values{};
    std::string keyword;

private:
    // The runner: idle, the menu runs, its closing finishes, finished.
    enum class RunnerState : int32_t { kIdle, kMenuRunning, kFinishing, kFinished };
    // What the menu answered, or that the holder made it leave.
    enum class MenuAnswer : int32_t { kNone, kSearch, kBack, kLeft };

    bool StepRunner();

    uint8_t exitRequest_ = 0;
    uint8_t runnerExit_ = 0;
    RunnerState runnerState_ = RunnerState::kIdle;
    MenuAnswer runnerResult_ = MenuAnswer::kNone;
    MenuAnswer runnerAnswer_ = MenuAnswer::kNone;
};
