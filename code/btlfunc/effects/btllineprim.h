// A battle object's ribbon: a strip drawn through a ring of the object's recent positions. Kind 0
// trails behind the object; kind 1 jitters around it and springs back, kind 2 drifts, kind 3 is a
// jagged bolt and kind 4 scattered points easing onto a line (both built once). Ribbons are
// drawing only: they are not part of the battle's state image, and their random numbers come from
// the battle's visual generator.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "code/btlfunc/effects/btllineprimstate.h"

class CHARA_DATA;

// The script request: replaces the object's ribbon with a new one at its position. A ring size
// outside 1..256 is held there and logged.
void SetLinePrim(CHARA_DATA& o, const LINE_PRIM_SETTINGS& s);
// Kind (when >= 0) and the parameters given (up to five; the others stay). 0 without a ribbon.
int SetLinePrimTypeParam(CHARA_DATA& o, int32_t type, const std::vector<int32_t>& params);
// The per-frame feed of an object that is not frozen: the head at its world position, one step.
void StepLinePrim(CHARA_DATA& o);
