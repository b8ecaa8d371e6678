// Move-script functions for what the last hits did to the object whose script is running: its
// hit status and hit stop, the virtual guard, invincibility, the hit value, the versus value by
// health, repeated patterns and skills, the damage-flag word and the burst exclusion checks.
#pragma once

#include "librariesandsdks/sqrat/sqrat.h"

void RegisterMoveHitFunctions(Sqrat::Table& table);
