// The pads as the input of the modal message windows: directions with key repeat, confirm and
// cancel (with the swap and the mouse buttons), from all pads merged.
#pragma once

#include <cstdint>

uint32_t ReadSceneDialogPadInput();
// Makes the pads the message windows' input source.
void InstallSceneDialogPadInput();
