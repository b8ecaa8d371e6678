// The online menus' background matching as the match notice reads it: whether the background
// search has found a match or ended, the network dialog for its error, the menu's screen and
// matching result, and the matching dialog's state word. The online menu's matching process writes
// these words and installs hooks through which the notice steps its search, lets it continue and
// asks about its matching dialog; without hooks the words stay as set and polling only counts.
#pragma once

#include <cstdint>

struct NetworkMatchingState {
    int32_t screen = 0;            // the online menu's screen (13, 18, 22, 23)
    int32_t result = 0;            // 1 found, 2 ended, 3 ended with a notice
    int32_t steps = 0;             // search steps still to run; 0 once the search has finished
    int32_t backgroundReport = 0;  // 0 off or busy, 1 found a match, -1 ended without one
    int32_t errorDialog = 0;       // the network dialog number for the current error
    int32_t dialogState = 0;       // the matching dialog: 0 or 9 idle
    int32_t polls = 0;             // times the search was polled
    int32_t resumes = 0;           // times the menu was let continue
};
NetworkMatchingState& GetNetworkMatching();

// Installed by the online menu's matching process.
struct NetworkMatchingHooks {
    void (*stepSearch)() = nullptr;        // one frame of the background search
    bool (*resume)() = nullptr;            // the paused search goes on; true when it did
    bool (*dialogBusy)() = nullptr;        // the matching dialog is open
    void (*resetDialog)() = nullptr;       // the matching dialog back to closed
    void (*handOver)() = nullptr;          // the matching winds down to its hand-over step (screen 18)
    void (*drawDialog)(int32_t layer) = nullptr;  // the matching dialog over the current scene
};
void SetNetworkMatchingHooks(const NetworkMatchingHooks& hooks);

// Steps the background matching one frame, then answers 0 while it is off or busy, 1 when it has
// found a match, -1 when it has ended without one.
int32_t PollBackgroundMatching();
int32_t GetMatchingErrorDialog();
// Lets the menu's matching continue after a pause (screen 22).
void ResumeMatching();
// One poll of the matching search.
void PollMatchingSearch();
[[nodiscard]] bool IsMatchingDialogBusy();
// The search stopped with result 2 and has no steps left.
[[nodiscard]] bool IsMatchingSearchFinished();
// The matching dialog back to idle.
void ResetMatchingDialogState();
// The online session behind a waiting battle was wound down: the menu's matching goes to its
// hand-over step (screen 18), from which it stops with result 2 and can be resumed.
void HandOverMatching();
// Draws the matching dialog over the scene while it is open.
void DrawMatchingDialog(int32_t layer);
