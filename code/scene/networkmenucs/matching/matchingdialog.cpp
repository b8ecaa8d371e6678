#include "code/scene/networkmenucs/matching/matchingdialog.h"

#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"

void CNetworkMatchingDialog::Reset()
{
    state = kClosed;
    answer = 0;
    shownClass = 0;
    for (int32_t& ping : pings) ping = -1;
    ready[0] = ready[1] = 0;
    localIndex = 0;
    shown = 0;
}

void CNetworkMatchingDialog::Open()
{
    state = kOpen;
    answer = 0;
    shown = 1;
}

void CNetworkMatchingDialog::Step()
{
    if (state != kOpen) return;
    CPadState pad;
    ReadOnlineMenuPad(pad);
    if (pad.IsConfirm(1)) {
        PlayDecideSe();
        answer = 1;
        state = kAnswered;
    } else if (pad.IsCancelPressed()) {
        PlayCancelSe();
        answer = 2;
        state = kAnswered;
    }
}

CNetworkMatchingDialog& GetMatchingDialog()
{
    static CNetworkMatchingDialog dialog;
    return dialog;
}
