// The combo scaling of a hit's damage: chip damage of a guarded hit, the guard-break rate, or the
// combo correction of the attacking side with the target's posture rate.
#pragma once

#include <cstdint>

#include "code/btlfunc/hits/btlcombosummary.h"
#include "code/btlfunc/hits/btldamage.h"

// Scales `value` for the record's target and attacker and returns it. The committing call also
// updates the attacking side's correction state (start correction); the second call of a damage
// pass, on the same value, leaves it as it is.
int32_t ScaleHitValue(BATTLE_VALUE_RECORD& rec, int32_t& value, bool commit);
