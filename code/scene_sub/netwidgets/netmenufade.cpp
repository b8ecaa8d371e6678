/*
 * Steps a menu's alpha from 0 to 255 and back through a small state machine: Open starts it, and
 * Update advances it once per call and rests at kShown until closeRequest is set.
 */
#include "code/scene_sub/netwidgets/netmenufade.h"

#include "code/scene_sub/netwidgets/netconfigwindow.h"

void CNetworkMenuFadePart::Reset()
{
    state = kIdle;
    layer = kLayer;
    closeRequest = false;
    alpha.Clear();
}

void CNetworkMenuFadePart::Open()
{
    layer = kLayer;
    closeRequest = false;
    alpha.Start(0.0f, 255.0f, kFrames, 1.0f);
    state = kFadingIn;
}

void CNetworkMenuFadePart::Reopen()
{
    Open();
    alpha.JumpToEnd();
}

void CNetworkMenuFadePart::Update()
{
    if (!AreConfigWindowAnimesReady()) return;
    switch (state) {
    case kFadingIn:
        alpha.Update();
        if (alpha.IsDone()) state = kShown;
        return;
    case kShown:
        // A request made during the fade in waits here until that fade has ended.
        if (!closeRequest) return;
        alpha.StartReturn();
        state = kFadingOut;
        return;
    case kFadingOut:
        alpha.Update();
        if (alpha.IsDone()) state = kGone;
        return;
    default: return;
    }
}
