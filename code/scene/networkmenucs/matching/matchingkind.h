// The online matching's kind: a casual match (its result does not count) or a rank match.
#pragma once

#include <cstdint>

enum class MatchingKind : int32_t { kNone = -1, kCasual = 0, kRank = 1 };
