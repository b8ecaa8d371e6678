// The shared screen parts' tables as game-data initialisation loads them (window resources,
// command definitions, the point-gain
// notice text, the name-entry characters), and the few scene-framework steps the debug menu and
// the black waiting screen take.
#pragma once

#include <cstdint>

#include "code/sceneproc/interrupt/sceneinterrupt.h"

bool LoadCommandDefinitions();
// Reads every character's command list again (after a language change).
bool ReloadCommandLists();
// The name-entry characters "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._& @".
void SetupNameEntryChars();

// Two pad slots (-1 = none), two companion words and the second-side flag the game-mode start reads.
struct PlayerPadAssignment {
    int32_t padSlot[2] = {-1, -1};
    int32_t companion[2] = {0, 0};
    int32_t secondSide = 0;
};
PlayerPadAssignment& GetPlayerPadAssignment();

// The debug menu's result as a scene change or a game-mode start.
void DebugMenuResultToScene(int32_t result);

// Set by every frame of a screen that an online event may pull back (the black waiting screen).
int32_t& ScreenInterruptibleFlag();

// The waiting screens' timers and sound are those of the new-challenger interruption: the flag
// chooses the sound (ResetChallengerScene).
void ResetScreenTimers(int32_t flag);
