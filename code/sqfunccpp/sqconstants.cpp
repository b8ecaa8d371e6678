/*
 * Copies a list of named integers into the constant table of the given VM.
 */
#include "code/sqfunccpp/sqconstants.h"

#include "librariesandsdks/sqrat/sqrat.h"

void RegisterConstants(HSQUIRRELVM vm, std::span<const NamedConstant> constants)
{
    Sqrat::ConstTable consts(vm);
    for (const NamedConstant& c : constants) consts.Const(c.name, c.value);
}
