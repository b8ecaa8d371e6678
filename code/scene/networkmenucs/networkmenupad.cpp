#include "code/scene/networkmenucs/networkmenupad.h"

#include "code/padinput/padstate.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"

void ReadOnlineMenuPad(CPadState& pad)
{
    if (GetControllingPad() >= 0) {
        ReadMenuPad(pad);
    } else {
        pad.ReadAll();
    }
}
