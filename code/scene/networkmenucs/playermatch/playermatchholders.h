// The player match's holders of its two root menus: each gives its menu the starting values,
// runs it a frame at a time, turns its answer into one result word, and makes it finish early
// when the player match must leave (a storefront lobby join request, or the exit request).
#pragma once

#include <cstdint>
#include <string>

#include "code/scene/networkmenucs/playermatch/playermatchcreatemenu.h"
#include "code/scene/networkmenucs/playermatch/playermatchsearchmenu.h"

// Holder states and the result words both holders share the meaning of.
enum : int32_t { kHolderIdle = 0, kHolderRunning = 1, kHolderClosingForJoin = 2, kHolderClosingForExit = 3,
                 kHolderFinished = 4 };

class CPlayerMatchCreateHolder {
public:
    // Results: 2 create, 3 back, 4 ended without an answer, 5 left for a join request, 6 left for
    // the exit request.
    void Start(const std::string& displayName);
    // `joinPending` asks whether a storefront lobby join request waits (it may drop it).
    template <class JoinPending>
    void Update(bool exitRequest, JoinPending&& joinPending)
    {
        if (exitRequest) exitRequest_ = 1;
        if (state == kHolderRunning) {
            if (exitRequest_ != 0) {
                Close(6, kHolderClosingForExit);
            } else if (joinPending()) {
                Close(5, kHolderClosingForJoin);
            } else if (StepRunner()) {
                result = pendingResult = answer_ == 0 ? 2 : answer_ == 1 ? 3 : 4;
                state = kHolderFinished;
            }
        } else if (state == kHolderClosingForJoin || state == kHolderClosingForExit) {
            if (StepRunner()) {
                result = pendingResult;
                state = kHolderFinished;
            }
        }
    }
    void Reset();

    CPlayerMatchRootCreateMenuProcess menu;
    int32_t state = kHolderIdle;
    int32_t result = 0;
    int32_t pendingResult = 0;

private:
    void Close(int32_t pending, int32_t closingState);
    // One frame of the runner: true once it has finished.
    bool StepRunner();

    uint8_t exitRequest_ = 0;
    uint8_t closeRunner_ = 0;
    int32_t runnerState_ = 0;  // 0 menu running, 4 finishing, 5 finished
    int32_t answer_ = -1;      // 0 create, 1 back
};

class CPlayerMatchSearchHolder {
public:
    // Results: 2 search, 3 back, 4 left for a join request, 5 left for the exit request, 6 ended
    // without an answer.
    void Start();
    template <class JoinPending>
    void Update(bool exitRequest, JoinPending&& joinPending)
    {
        if (exitRequest) exitRequest_ = 1;
        if (state == kHolderRunning) {
            if (exitRequest_ != 0) {
                pendingResult = 5;
                runnerExit_ = 1;
                state = kHolderClosingForExit;
            } else if (joinPending()) {
                pendingResult = 4;
                runnerExit_ = 1;
                state = kHolderClosingForJoin;
            }
        }
        if (state >= kHolderRunning && state <= kHolderClosingForExit && StepRunner()) {
            if (state == kHolderRunning) {
                result = pendingResult = runnerResult_ == 0 ? 2 : runnerResult_ == 1 ? 3 : 6;
            } else {
                result = pendingResult;
            }
            state = kHolderFinished;
        }
    }
    void Reset();

    CPlayerMatchRootSearchMenuProcess menu;
    int32_t state = kHolderIdle;
    int32_t result = 0;
    int32_t pendingResult = 0;
    // The conditions and the keyword of the search the menu answered.
    PlayerMatchSearchValues values{};
    std::string keyword;

private:
    bool StepRunner();

    uint8_t exitRequest_ = 0;
    uint8_t runnerExit_ = 0;
    int32_t runnerState_ = 0;  // 0 idle, 1 menu running, 2 finishing, 3 finished
    int32_t runnerResult_ = -1;
    int32_t runnerAnswer_ = -1;  // 0 search, 1 back, 2 left
};
