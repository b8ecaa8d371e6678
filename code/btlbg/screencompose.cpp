#include "code/btlbg/screencompose.h"

#include "code/fbxex/fbxexrender.h"

#include "librariesandsdks/dxtools/d3d_tools.h"
#include "librariesandsdks/dxtools/d3d_tools_util.h"
#include "librariesandsdks/dxtools/drawlist.h"
#include "librariesandsdks/dxtools/dxtex.h"
#include "librariesandsdks/gamelibrary/graphics.h"

namespace {
// The composition's own list: one quad a frame.
CDrawList& ComposeList()
{
    static CDrawList list;
    InitDrawList(&list, 2, 10);
    return list;
}
}  // namespace

void SetScreenRenderTarget()
{
    SetRenderTargetTexture(GetScreenTargetSet().Current());
}

// Draws the current screen texture into the back buffer: the source rectangle (the whole
// screen when empty) onto the destination rectangle (the whole back buffer when empty),
// filtered when scaled.
void ComposeScreen(const ScreenCompositionRequest& request)
{
    SCREEN_TARGET_SET& screens = GetScreenTargetSet();
    D3DTEX_ST* screen = screens.Current();
    SetDeviceRenderTarget(0, nullptr);
    ClearTarget(D3DCLEAR_TARGET, 0xFF000000u);
    if (!screen) return;
    const int32_t sw = request.srcWidth > 0 ? request.srcWidth : screens.width;
    const int32_t sh = request.srcHeight > 0 ? request.srcHeight : screens.height;
    const int32_t dw = request.dstWidth > 0 ? request.dstWidth : GetBackBufferWidth();
    const int32_t dh = request.dstHeight > 0 ? request.dstHeight : GetBackBufferHeight();
    CDrawList& list = ComposeList();
    ResetDrawList(&list);
    const uint8_t blend = SetDrawBlendMode(5);
    const uint8_t filter = SetDrawFilterMode(request.scaled || dw != sw || dh != sh ? 2 : 1);
    DrawTextureRect(&list, screen, request.dstX, request.dstY, dw, dh, request.srcX, request.srcY, sw, sh,
                    0xFFFFFFFFu, 0, 0, false);
    SetDrawBlendMode(blend);
    SetDrawFilterMode(filter);
    FlushDrawList(&list);
    ResetDrawList(&list);
}

void GetDisplayAspect(int32_t* width, int32_t* height)
{
    if (width != nullptr) *width = 16;
    if (height != nullptr) *height = 9;
}

void SetupModelShader()
{
    LoadFbxShader();
}

void ReleaseModelShader()
{
    ReleaseFbxShader();
}

int32_t& ModelReleaseCountdown()
{
    return ModelReleaseDelay();
}

void ReleasePendingModelScene()
{
    ReleaseModelScene();
}
