// The in-room windows' use of the shared network dialog: open a numbered row, run it to its end,
// read the choice the player made and close it.
#pragma once

#include <cstdint>

// One frame of the shared dialog: -1 while it runs, else the answer (1 the second choice or a
// cancel, 2 the first choice, 0 none) once the window has ended.
int32_t StepInRoomDialog();
// The answer of a dialog that has ended; 0 when there is none.
[[nodiscard]] int32_t InRoomDialogAnswer();
