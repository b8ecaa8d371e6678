/*
 * Holds one process-wide array of match slots and hands out references into it.
 */
#include "code/sceneproc/battle/matchslots.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {
std::array<MATCH_SLOT, kMatchSlots> g_matchSlots;
}  // namespace

MATCH_SLOT& GetMatchSlot(int32_t slot) { return g_matchSlots[size_t(std::clamp(slot, 0, kMatchSlots - 1))]; }
