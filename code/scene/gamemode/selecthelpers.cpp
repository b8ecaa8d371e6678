/*
 * Checks a pad snapshot or a controller record for a decide press, and stores a window colour
 * together with its changed flag.
 */
#include "code/scene/gamemode/selecthelpers.h"

#include "code/padinput/padstate.h"
#include "code/scene/charaselect/charaselect.h"
#include "code/scene/charaselect/cselanim.h"

bool IsDecideOrListedPressed(const CPadState& state)
{
    if (state.IsConfirm(1)) return true;
    // The empty test comes first because the button mask is read through the snapshot's source.
    return !state.IsEmpty() && state.Test(state.Source()->GetConfirmButtonMask(), 1);
}

void SetElementValue(CSelSideAnimState& element, int32_t value)
{
    element.colorIndex = value;
    element.windowFlag = 1;
}

bool HasAnyStatusBit(const CSelPadInput& record)
{
    return (record.buttons & kCSelDecideMask) != 0;
}
