/*
 * Turns one reading of the merged pads into the bit mask a message window polls, and registers
 * that reader as the window's input source.
 */
#include "code/sceneproc/dialoginput.h"

#include "code/scene_sub/scenemessagedlg.h"
#include "code/sceneproc/padstate.h"

uint32_t ReadSceneDialogPadInput()
{
    CPadState pad;
    pad.ReadAll();
    if (pad.IsEmpty()) return kDialogInputNone;
    uint32_t input = kDialogInputNone;
    // Bits 8 to 15 hold the direction: 0x0800 gives up, while a value such as 9 adds no direction
    // bit.
    switch ((pad.Direction() >> 8) & 0xFF) {
    case 8: input |= kDialogInputUp; break;
    case 2: input |= kDialogInputDown; break;
    case 4: input |= kDialogInputLeft; break;
    case 6: input |= kDialogInputRight; break;
    default: break;
    }
    if (pad.IsConfirm(1)) input |= kDialogInputConfirm;
    if (pad.IsCancelPressed()) input |= kDialogInputCancel;
    return input;
}

void InstallSceneDialogPadInput()
{
    SetSceneDialogInputSource(&ReadSceneDialogPadInput);
}
