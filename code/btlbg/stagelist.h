// The stage list "./bg/BgList.txt" as game-data initialisation reloads it.
#pragma once

// Frees the 100 stage list entries.
void FreeStageList();
// Reads "./bg/BgList.txt"; false when it cannot be read.
bool LoadStageList();
