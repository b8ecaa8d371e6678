// The battle scripts' functions on the HUD's battle state: the round-state gauges and their judge
// timer (KXT_*), the combo record's correction (ComboView_*) and the cockpit's view and priority
// (Cockpit_*). They join the effect table BMvEff.
#pragma once

#include "librariesandsdks/sqrat/sqrat.h"

// Adds the functions to the root table's "BMvEff" (made when it does not exist yet); 0 without a VM.
int RegisterBattleHudScriptFunctions(HSQUIRRELVM vm);
