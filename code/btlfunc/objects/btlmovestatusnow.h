// The move status of an object as it stands now in the running battle: whether the update pass
// updates it this frame comes from the battle's stop list and the object's parent chain.
#pragma once

#include "code/btlfunc/objects/btlmovestatus.h"

// The object's status now.
MOVE_STATUS ReadMoveStatus(const CHARA_DATA& o);
