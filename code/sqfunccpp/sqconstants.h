// The battle VM's one constant table, which every script table's group fills with its names.
#pragma once

#include <cstdint>
#include <span>

#include "librariesandsdks/squirrel/squirrel.h"

// A named integer of the VM's one constant table.
struct NamedConstant {
    const char* name;
    int32_t value;
};
// Writes the constants into the VM's constant table.
void RegisterConstants(HSQUIRRELVM vm, std::span<const NamedConstant> constants);
