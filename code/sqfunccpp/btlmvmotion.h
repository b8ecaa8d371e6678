// Move-script functions for facing, position, motion vectors, rotation, scale and drawing
// priority of the object whose script is running, with their constants.
#pragma once

#include "librariesandsdks/sqrat/sqrat.h"

void RegisterMoveMotionFunctions(HSQUIRRELVM vm, Sqrat::Table& table);
