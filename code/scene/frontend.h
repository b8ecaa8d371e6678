// The mode front end, the extras and the online menus as the application core reaches them:
// resources re-made after a device reset, cached data released at exit.
#pragma once

#include <cstdint>

#include "code/btlfunc/info/btlstatus.h"

// True when the front end's scene object needs its text texture re-made after a device reset.
bool FrontEndNeedsRefresh();
void RefreshFrontEndText();
void ReleaseFrontEndCache();

// Frees the online menus' message table.
void ClearNetworkMessageTable();

// What the pad layer reads of the front end and the online menus. The battle mode and the local
// player's side are those of the battle status (GetBtlStatus).
// First word of a side's character-select record: 1 leaves that side out of the button checks.
int32_t& CharaSelectSideWord(int side);
// Non-null while character select shows a message dialog.
const void*& CharaSelectMessageDialog();
// Non-zero while the extra menu of an online room is shown.
int32_t& RoomExtraMenuShown();
// Non-zero (1 or 2) while the online menus run: the pad check then looks at pad 0 for each player.
int32_t& OnlineMenuPadZeroWord();
