/*
 * Selects the pad input for the menu screens and ties a chosen pad to player slot 0.
 */
#include "code/scene/networkmenucs/networkmenupad.h"

#include "code/padinput/controllingpad.h"
#include "code/padinput/padstate.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"

void ReadOnlineMenuPad(CPadState& pad)
{
    // Pad 0 counts as chosen; only a negative number merges all pads.
    if (GetControllingPad() >= 0) {
        ReadMenuPad(pad);
    } else {
        pad.ReadAll();
    }
}

void ApplyControllingPad(int32_t pad)
{
    OnlineMenuControllingPad() = pad;
    AssignPlayerPad(0, pad, 1);
    AssignPlayerPad(1, -1, 1);
    SetPlayerPadExemption(1, 1);
}
