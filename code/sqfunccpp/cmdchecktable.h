// The command-check table BCMDTbl (with its CmdInfo class), the BCMDConst constants and the
// debugging tables debuglog, debugfont and debugfontL of the battle VM.
#pragma once

#include "librariesandsdks/sqrat/sqrat.h"

// 1, or 0 without a VM.
int RegisterCommandCheckTables(HSQUIRRELVM vm);
