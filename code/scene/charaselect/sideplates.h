// The battle screen's name plates: per side the player's name with the rank emblem, in online play
// the first info line of the side's card, and in versus play the player's comment; drawn by the
// battle HUD's draw step every frame.
#pragma once

#include <cstdint>

// Whether the battle name plate of the side is shown: never in a demo battle; in versus play (with
// a player or the computer) for both sides, otherwise only for the active player's side. `hideName`
// is the side record's guest flag (always set in the attract demo); `versus` says versus play.
bool GetSidePlateMode(int32_t side, bool& hideName, bool& versus);

struct BattleNamePlate {
    int32_t side = 0;
};
// The side's plate on the cockpit's layer + 10 with the cockpit's fade; false when it is not shown.
bool DrawBattleNamePlate(const BattleNamePlate& plate);

// Connects the name plates to the battle HUD's draw step.
void InstallBattleNamePlates();
