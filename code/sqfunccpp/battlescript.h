// The battle script VM as game-data initialisation builds it: one CSquirrel with the battle's
// common scripts, the battle constants, and named tables of native functions in its root table.
#pragma once

#include "code/squirrelfunc/sqsquirrel.h"

// Releases the battle script VM and its scripts.
void ReleaseBattleScript();
// Builds the battle script VM again with "./script/Battle_Init.txt", "./script/Battle_Std.txt"
// and "./data/_combase.txt"; the VM stays null when one of them does not load.
bool LoadBattleScript();
// Registers the battle script constants in the VM (nothing without a VM).
void RegisterBattleConstants();
// The battle script VM, or null.
CSquirrel* GetBattleScriptVM();
