// Move-script functions for the scripts' own number stores (per object and per player) and the
// correction and wall counters of the object whose script is running.
#pragma once

#include "librariesandsdks/sqrat/sqrat.h"

class CHARA_DATA;

void RegisterMoveValueFunctions(Sqrat::Table& table);
// The object a move script's stores and counters belong to: the parent, else the object itself
// (null for null).
CHARA_DATA* MoveScriptRoot(CHARA_DATA* o);
