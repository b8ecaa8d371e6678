// The screens the training menu opens over itself: the sound page (whose volumes reach the sound
// system every frame while it is open), the pad button page for both players' pads, the keyboard
// page prepared for both sides, and the mission entry's load of the player's mission course. Also
// the switch from training into that mission.
#pragma once

#include <cstdint>
#include <memory>

#include "code/scene/trainingmenu/trainingmenu.h"

// The screen of a row (5 sound, 6 pads, 7 keyboard, 9 the mission course load) at `layer`; null
// for any other row.
std::unique_ptr<CTrainingMenuSubScreen> OpenTrainingMenuScreen(int32_t row, int32_t layer, int32_t side);
