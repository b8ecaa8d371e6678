// Move-script functions for the timed battle flags and the two hit-check flag records of the
// object whose script is running, with their constants.
#pragma once

#include "librariesandsdks/sqrat/sqrat.h"

void RegisterMoveFlagFunctions(HSQUIRRELVM vm, Sqrat::Table& table);
