// Every way into play goes through StartGameMode: it fixes the battle mode and the requested play
// kind and, when asked, enters the next scene (character select, story route select or the
// tutorial). The developer mode list's entry names and the debug menu's results lead there too.
#pragma once

#include <cstdint>
#include <string_view>

#include "code/btlfunc/info/btlplaymode.h"

// During replay playback, the two side records whose names are storefront names (or all of them
// in an online battle) take their names from the storefront again. 1 when both records then have a
// name; 0 otherwise and outside playback.
int32_t RefreshReplayPlayerNames();

// Returns 1. With enterScene false no scene id or entry parameter changes. Any non-zero side is
// side 1; a battle mode outside 0..6 only stores the side.
int32_t StartGameMode(int32_t side, int32_t battleMode, int32_t value, int32_t requestedKind, bool enterScene,
                      int32_t extraKind);

// What the developer mode list does with the chosen entry name (exact, case-sensitive) for a side;
// an unknown name enters the list again.
void DevModeListChoice(std::string_view name, int32_t side);
