// The seizing of a touching object by a catch command (the hit application's catch).
#pragma once

#include "code/btlfunc/btlobject.h"

// True when `holder` seized `target`. Until the hit application provides it, a least form that
// seizes nothing stands in (a weak definition, replaced by the real one when it is linked).
bool TryCatchObject(CHARA_DATA& holder, CHARA_DATA& target);
