// The battle as a scene of the scene switch (scene 1): the program's battle with the front end as
// its sequencer and the stage as its stage neighbour; the scene's entry asks for a round.
#pragma once

#include <cstdint>

// Connects the program's battle to its neighbours and makes it the current battle (once, at
// start-up).
void ConnectProgramBattle();
// The frame function of scene 1: 0 ends the program (a network battle that cannot go on), 1 else.
int32_t BattleSceneProc();
