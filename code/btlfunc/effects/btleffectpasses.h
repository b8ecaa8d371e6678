// The three per-frame passes over the effect list, which the battle's frame step runs at fixed
// points: the collision pass (pattern commands, catch and clash tests, then hit detection), the
// pattern-command pass and the frame-command pass; and one object's frame commands, run when its
// frame changes.
#pragma once

#include "code/btlfunc/objects/btlpatterncalls.h"

void RunEffectCollisionPass();
void RunEffectPatternCommands();
void RunEffectFrameCommands();
