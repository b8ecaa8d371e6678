// System library: environment, clocks, dates, and (in the full set) commands and file removal.
#pragma once

#include "librariesandsdks/squirrel/squirrel.h"

extern "C" {
// getenv, system, clock, time, date, remove, rename.
SQRESULT sqstd_register_systemlib(HSQUIRRELVM v);
// getenv, clock, time and date only: for VMs whose scripts are data and must not run commands,
// delete or rename files.
SQRESULT sqstd_register_systemlib_restricted(HSQUIRRELVM v);
}
