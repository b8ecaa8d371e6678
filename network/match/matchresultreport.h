// The result of one online battle as the profiles see it: which statistics change for the kind of
// match, the rating exchange of a rank match, the series wins, the two records the result uploads
// send, and the frame-rate grade. Runs once per battle on the game thread.
#pragma once

#include <cstdint>

// winner: 0, 1 or -1 (no winner); c0, c1: the characters of sides 0 and 1 (28: the random pick).
void ReportMatchResult(int32_t winner, int32_t c0, int32_t c1);
