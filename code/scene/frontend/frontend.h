// The mode front end, the extras and the online menus as the application core reaches them:
// resources re-made after a device reset, cached data released at exit.
#pragma once

#include <cstdint>

#include "code/btlfunc/info/btlstatus.h"
// What the pad layer reads of the front end and the online menus.
#include "code/padinput/padscreenwords.h"
// The online menus' message table, which the application core clears at exit.
#include "code/scene/networkmenucs/resources/tables/netmessagetable.h"

// True when the front end's scene object needs its text texture re-made after a device reset.
bool FrontEndNeedsRefresh();
void RefreshFrontEndText();
void ReleaseFrontEndCache();


