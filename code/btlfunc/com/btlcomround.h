// The round intro as the computer opponent sees it: the program hands it the battle's round-intro
// word (2 once the round is set up, 1 when the round call is released, 0 once the FIGHT call has
// finished). While the word reads 2 the computer decides nothing and presses nothing.
#pragma once

#include <cstdint>

// Null: no intro word (the phase never reads 2).
void SetComRoundIntroWord(const int32_t* word);
