// The battle script VM as game-data initialisation builds it: one VM with the battle's common
// scripts, the battle constants, and named tables of native functions in its root table.
#pragma once

#include <cstdint>

#include "librariesandsdks/squirrel/squirrel.h"

class CSquirrel {
public:
    // A VM with the given stack size in slots (1,024 for the table readers).
    explicit CSquirrel(int32_t stackSlots);
    ~CSquirrel();
    CSquirrel(const CSquirrel&) = delete;
    CSquirrel& operator=(const CSquirrel&) = delete;

    [[nodiscard]] HSQUIRRELVM GetVM() const { return vm_; }
    // Compiles a script file read through the file layer and runs it in the root table; false
    // when the file is missing or does not compile or run.
    bool RunScriptFile(const char* path);
    // Puts a table `table` holding the native function `function` into the root table.
    bool RegisterNativeTable(const char* table, const char* function, SQFUNCTION native);
    // True when the root table has a slot of that name.
    [[nodiscard]] bool HasRootSlot(const char* name) const;

private:
    HSQUIRRELVM vm_ = nullptr;
};

// Releases the battle script VM and its scripts.
void ReleaseBattleScript();
// Builds the battle script VM again with "./script/Battle_Init.txt", "./script/Battle_Std.txt"
// and "./data/_combase.txt"; the VM stays null when one of them does not load.
bool LoadBattleScript();
// Registers the battle script constants in the VM (nothing without a VM).
void RegisterBattleConstants();
// The battle script VM, or null.
CSquirrel* GetBattleScriptVM();
