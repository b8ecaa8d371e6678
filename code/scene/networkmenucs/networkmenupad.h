// The pad the online menu's own screens read: the controlling pad, or every pad merged while the
// player has not chosen one yet (the first screens take input from whichever pad is used).
#pragma once

class CPadState;

void ReadOnlineMenuPad(CPadState& pad);
