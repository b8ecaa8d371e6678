/*
 * Reports that no refresh is needed; refresh and release do nothing.
 */
#include "code/scene/frontend/frontend.h"

bool FrontEndNeedsRefresh()
{
    return false;
}

void RefreshFrontEndText() {}
void ReleaseFrontEndCache() {}
