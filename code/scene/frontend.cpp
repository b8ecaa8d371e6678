#include "code/scene/frontend.h"

bool FrontEndNeedsRefresh()
{
    return false;
}

void RefreshFrontEndText() {}
void ReleaseFrontEndCache() {}
void ReleaseReplayViewerList() {}
void UpdateRoom() {}
void ClearNetworkMessageTable() {}
