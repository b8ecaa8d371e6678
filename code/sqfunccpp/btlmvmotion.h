// Move-script functions for facing, position, motion vectors, rotation, scale and drawing
// priority of the object whose script is running, with their constants.
#pragma once

#include <cstdint>

#include "librariesandsdks/sqrat/sqrat.h"

class CHARA_DATA;

void RegisterMoveMotionFunctions(HSQUIRRELVM vm, Sqrat::Table& table);

// The start-position routine of match preparation, which `MoveStartPosition` runs on an object:
// it places the object at its side's start x and returns its world x. The scene registers it;
// without one the object stays where it is.
using StartPositionRoutine = int32_t (*)(CHARA_DATA&);
void SetStartPositionRoutine(StartPositionRoutine routine);
