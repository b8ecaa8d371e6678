// The pad the online menu's own screens read: the controlling pad, or every pad merged while the
// player has not chosen one yet (the first screens take input from whichever pad is used).
#pragma once

#include <cstdint>

class CPadState;

void ReadOnlineMenuPad(CPadState& pad);
// The pad chosen for the online menus becomes player 1's; player 2 is the remote peer.
void ApplyControllingPad(int32_t pad);
