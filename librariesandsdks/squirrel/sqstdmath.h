// Math library: the C runtime's routines on script numbers, PI, and a deterministic rand/srand
// with RAND_MAX 32767.
#pragma once

#include "librariesandsdks/squirrel/squirrel.h"

extern "C" {
SQRESULT sqstd_register_mathlib(HSQUIRRELVM v);
}
