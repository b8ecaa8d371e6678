// The training menu's character, stage and music choices applied to the coming battle: the
// versus screen then loads the battle again with them.
#pragma once

// In side order from the local side: a changed character choice goes into the side's selection and
// player record (the dummy's recovery moves name its old character's commands and are cleared);
// the stage and music choices become the character select's stage and music; the versus screen
// loads everything again.
void ApplyTrainingCharaSettings();
