// The training menu's character, stage and music choices applied to the coming battle: the
// versus screen then loads the battle again with them.
#pragma once

#include <cstdint>

// In side order from the local side: a changed character choice goes into the side's selection and
// player record (the dummy's recovery moves name its old character's commands and are cleared);
// the stage and music choices become the character select's stage and music; the versus screen
// loads everything again.
void ApplyTrainingCharaSettings();
// Sets a side's colour in character select, the battle loader and the player record. A negative
// colour takes the side's current colour from character select; with checkUnlock a colour from 10
// to 41 the character has not unlocked becomes the side's saved colour for the character; with
// adjust the colour then moves off a colour the other side's related character already wears.
void SetPlayerColor(int32_t side, int32_t color, int32_t adjust, int32_t checkUnlock);
