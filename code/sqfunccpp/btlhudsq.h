// The battle scripts' functions on the HUD's battle state: the round-state gauges and their judge
// timer (KXT_*), the combo record's correction (ComboView_*) and the cockpit's view and priority
// (Cockpit_*). They join the effect table BMvEff.
#pragma once

#include "librariesandsdks/sqrat/sqrat.h"

// Binds the functions into the effect table while RegisterBMvEffTable fills it.
void RegisterEffHudFunctions(HSQUIRRELVM vm, Sqrat::Table& table);
