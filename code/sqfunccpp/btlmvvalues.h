// Move-script functions for the scripts' own number stores (per object and per player) and the
// correction and wall counters of the object whose script is running.
#pragma once

#include "librariesandsdks/sqrat/sqrat.h"

void RegisterMoveValueFunctions(Sqrat::Table& table);
