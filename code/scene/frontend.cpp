/*
 * Answers the front end's refresh and release calls with nothing to do.
 */
#include "code/scene/frontend.h"

bool FrontEndNeedsRefresh()
{
    return false;
}

void RefreshFrontEndText() {}
void ReleaseFrontEndCache() {}
