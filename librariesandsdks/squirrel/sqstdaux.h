// Default error handlers: compiler and runtime errors, with the call stack and its locals, go to
// the VM's print function.
#pragma once

#include "librariesandsdks/squirrel/squirrel.h"

extern "C" {
void sqstd_seterrorhandlers(HSQUIRRELVM v);
void sqstd_printcallstack(HSQUIRRELVM v);
}
