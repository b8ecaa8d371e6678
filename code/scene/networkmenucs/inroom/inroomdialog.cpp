/*
 * Advances the shared network dialog and reads its window's result.
 */
#include "code/scene/networkmenucs/inroom/inroomdialog.h"

#include "code/scene_sub/scenedlgbase.h"
#include "code/scene_sub/netcommondialog.h"

int32_t InRoomDialogAnswer()
{
    const CSceneMessageDlg* window = GetNetworkCommonDialog().wrapper.window.get();
    return window != nullptr ? window->result : 0;
}

int32_t StepInRoomDialog()
{
    // While the update returns true, the window's result is left unread.
    if (UpdateNetworkDialog()) return -1;
    return InRoomDialogAnswer();
}
