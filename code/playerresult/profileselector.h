// The per-side profile selectors of the character select. They stand where a cabinet would
// identify each player by an IC card; the card service is never available here, so every enabled
// selector finishes on its first update and prepares its side record as a guest.
#pragma once

#include <cstdint>

struct CCardProfileSelector {
    int32_t side = 0;
    int32_t active = 0;
    int32_t finished = 0;
    int32_t applied = 0;
    int32_t enabled = 0;
    int32_t state = 0;  // 0 start, 11 finishing without a record, 17 finished
    int32_t chosen = -1;
    int32_t result = 1;  // 1 running, 100 finished
    int32_t cancelRequest = 0;
    int32_t padIndex = 0;
};

CCardProfileSelector& GetProfileSelector(int32_t side);
// Whether either selector shows a prompt (never, here).
int32_t AnyProfilePromptActive();

void InitProfileSelectors();
void ResetProfileSelector(CCardProfileSelector& selector);
// Resets the side's selector and enables it with the cancel request set (the side takes part).
void EnableProfileSelector(int32_t side);
void UpdateProfileSelectors();
int32_t SelectLocalProfile(CCardProfileSelector& selector);
int32_t ApplySelectedProfile(CCardProfileSelector& selector);
// A finished selector draws nothing; no prompt is ever shown.
void DrawProfileListDialog(const CCardProfileSelector& selector);
