// The win demo's end test and the end menu's decision as the after-battle scene asks for them,
// in their least forms: no win-demo script runs, so the demo ends by its result counter; no end
// menu is shown, so the decision is the one a missing menu gives.
#pragma once

#include <cstdint>

// Whether the win demo is over this frame. `ended` is set when nothing is to be shown (a draw),
// `resultCounter` counts the frames after the demo's opening.
bool AfterBattleWinDemoEnded(bool ended, bool skipAllowed, int32_t resultCounter);
// The end menu's decision: -1 while undecided, 1 rematch, 2 character select, 3 main menu.
int32_t AfterBattleEndMenuDecision();
