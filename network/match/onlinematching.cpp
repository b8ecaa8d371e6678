#include "network/match/onlinematching.h"

// The search's state is the match session context's (GetNetworkMatching, matchcontextrecords.cpp).
namespace {
// The online menu's matching process installs its steps once for the program.
NetworkMatchingHooks g_matchingHooks;
}  // namespace

void SetNetworkMatchingHooks(const NetworkMatchingHooks& hooks) { g_matchingHooks = hooks; }

int32_t PollBackgroundMatching()
{
    if (g_matchingHooks.stepSearch) g_matchingHooks.stepSearch();
    return GetNetworkMatching().backgroundReport;
}

int32_t GetMatchingErrorDialog() { return GetNetworkMatching().errorDialog; }

void ResumeMatching()
{
    NetworkMatchingState& matching = GetNetworkMatching();
    ++matching.resumes;
    matching.backgroundReport = 0;
    if (g_matchingHooks.resume) g_matchingHooks.resume();
}

void PollMatchingSearch()
{
    ++GetNetworkMatching().polls;
    if (g_matchingHooks.stepSearch) g_matchingHooks.stepSearch();
}

bool IsMatchingDialogBusy()
{
    if (g_matchingHooks.dialogBusy) return g_matchingHooks.dialogBusy();
    const int32_t dialog = GetNetworkMatching().dialogState;
    return dialog != 0 && dialog != 9;
}

bool IsMatchingSearchFinished()
{
    const NetworkMatchingState& matching = GetNetworkMatching();
    return matching.result == 2 && matching.steps == 0;
}

void ResetMatchingDialogState()
{
    NetworkMatchingState& matching = GetNetworkMatching();
    matching.dialogState = 0;
    matching.backgroundReport = 0;
    if (g_matchingHooks.resetDialog) g_matchingHooks.resetDialog();
}

void HandOverMatching()
{
    // The matching's own step publishes its screen; without it the word is set here.
    if (g_matchingHooks.handOver) g_matchingHooks.handOver();
    else GetNetworkMatching().screen = 18;
}

void DrawMatchingDialog(int32_t layer)
{
    if (g_matchingHooks.drawDialog && IsMatchingDialogBusy()) g_matchingHooks.drawDialog(layer);
}
