#include "network/match/onlinematching.h"

namespace {
NetworkMatchingState g_matching;
NetworkMatchingHooks g_matchingHooks;
}  // namespace

void SetNetworkMatchingHooks(const NetworkMatchingHooks& hooks) { g_matchingHooks = hooks; }

NetworkMatchingState& GetNetworkMatching() { return g_matching; }

int32_t PollBackgroundMatching() { return g_matching.backgroundReport; }

int32_t GetMatchingErrorDialog() { return g_matching.errorDialog; }

void ResumeMatching()
{
    ++g_matching.resumes;
    g_matching.backgroundReport = 0;
    if (g_matchingHooks.resume) g_matchingHooks.resume();
}

void PollMatchingSearch()
{
    ++g_matching.polls;
    if (g_matchingHooks.stepSearch) g_matchingHooks.stepSearch();
}

bool IsMatchingDialogBusy()
{
    if (g_matchingHooks.dialogBusy) return g_matchingHooks.dialogBusy();
    return g_matching.dialogState != 0 && g_matching.dialogState != 9;
}

bool IsMatchingSearchFinished() { return g_matching.result == 2 && g_matching.steps == 0; }

void ResetMatchingDialogState()
{
    g_matching.dialogState = 0;
    g_matching.backgroundReport = 0;
    if (g_matchingHooks.resetDialog) g_matchingHooks.resetDialog();
}
