// Move-script functions that tell a script whose object is running, what kind of battle it is, the
// state of the round, stage and network match, and that mark round start and end; with the class
// CBtlInfo (characters alive in the battle) and their constants.
#pragma once

#include "librariesandsdks/sqrat/sqrat.h"

void RegisterMoveInfoFunctions(HSQUIRRELVM vm, Sqrat::Table& table);
// The class CBtlInfo, bound into the table after its data classes.
void RegisterBtlInfoClass(HSQUIRRELVM vm, Sqrat::Table& table);
