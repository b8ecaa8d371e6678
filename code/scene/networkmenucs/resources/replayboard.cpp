/*
 * Runs the board as a small state machine: opening puts it on the list, where a cancel press
 * closes it again, and in other states the update reads no pad.
 */
#include "code/scene/networkmenucs/resources/replayboard.h"

#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"

void CReplayBoard::Reset()
{
    *this = CReplayBoard{};
}

void CReplayBoard::Open()
{
    OpenAt(kList);
}

void CReplayBoard::OpenAt(int32_t boardState)
{
    state = boardState;
    // Whatever state is not the closed one counts as active.
    active = boardState == kClosed ? 0 : 1;
    watchRequested = 0;
    pageByte = 0;
}

void CReplayBoard::Update()
{
    if (state != kList) return;
    CPadState pad;
    ReadOnlineMenuPad(pad);
    if (!pad.IsCancelPressed()) return;
    PlayCancelSe();
    Close();
}

void CReplayBoard::Draw(int32_t priority) const
{
    (void)priority;  // the empty list draws nothing over the menu
}

void CReplayBoard::Close()
{
    state = kClosed;
    active = 0;
}
