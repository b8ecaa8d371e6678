// The credit overlay's display modes (CAppCredit::SetDisplayMode): where its lines stand, set by
// the start-up screens and the title.
#pragma once

#include <cstdint>

// Lines at the top of the screen: the mode everywhere else.
constexpr int32_t kCreditLinesTop = 0;
// No lines: the wake-up and the boot screens before the logos.
constexpr int32_t kCreditLinesHidden = 1;
// Lines low on the screen (y 440): the title.
constexpr int32_t kCreditLinesLow = 2;
// Leaving the title for the attract demonstration.
constexpr int32_t kCreditLinesAttract = 3;
