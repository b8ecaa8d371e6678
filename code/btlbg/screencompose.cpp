#include "code/btlbg/screencompose.h"

namespace {
int32_t g_modelReleaseCountdown = 0;
}

void SetScreenRenderTarget() {}
void ComposeScreen(const ScreenCompositionRequest&) {}

void GetDisplayAspect(int32_t* width, int32_t* height)
{
    if (width != nullptr) *width = 16;
    if (height != nullptr) *height = 9;
}

void SetupModelShader() {}
void ReleaseModelShader() {}

int32_t& ModelReleaseCountdown()
{
    return g_modelReleaseCountdown;
}

void ReleasePendingModelScene() {}
