// The battle's script tables: BMvTbl (the current object's move, pattern and frame), BMvIf,
// BMvCore (records naming battle objects, pushing them as the current object), tKVB and the
// constants. Every function acts on the current object (the top of the battle status stack) and
// returns its no-object value without one.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "code/sqfunccpp/sqcharadata.h"
#include "code/sqfunccpp/sqconstants.h"
#include "librariesandsdks/squirrel/squirrel.h"

class CHARA_DATA;

// Asks for o's next move by name, as a move script's SetNextMoveTable does.
void RequestNextMoveTable(CHARA_DATA& o, std::string name);

// 1 when a position state (0 standing, 1 in the air, 2 crouching) is of the kind a script's
// CheckPosState names (the _PosState_ constants: 1 stand, 2 air, 4 crouch, 5 ground, 7 always).
int PositionStateMatches(int state, int kind);

// The registration passes of the battle VM, in the order the battle script host runs them.
int RegisterMoveTableScriptApi(HSQUIRRELVM vm);
void RegisterBMvCoreTable(HSQUIRRELVM vm);
void RegisterBMvConstFunctions(HSQUIRRELVM vm);
// The constants `vConst` (after the battle scripts were compiled).
void RegisterVConstTable(HSQUIRRELVM vm);
// The animation constants, bound as `tPAniConst`.
void RegisterPAniConstants(HSQUIRRELVM vm);
