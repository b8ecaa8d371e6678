/*
 * Puts the frame on screen in two steps. RenderFrameToScreenTexture draws the default draw list
 * into the current screen texture, then ComposeScreen lays that texture onto the back buffer,
 * scaled, placed and brightened as the request says. Composition queues its quads in a private
 * list, so the default list is left alone. The window size queries at the end answer through
 * callbacks that must be installed first, and fall back to 1280 x 720 without them.
 */
#include "code/btlbg/screencompose.h"

#include "code/fbxex/fbxexrender.h"

#include <algorithm>

#include "librariesandsdks/dxtools/graphics/d3d_tools.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools_util.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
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

ScreenBrightnessColors GetScreenBrightnessColors(int32_t brightness)
{
    const int32_t b = std::clamp(brightness, 0, 9);
    if (b < 4) {
        // Integer arithmetic, rounded down: 0 gives 6 x 255 / 10 = 153 (0x99) and 3 gives 229
        // (0xE5).
        const uint32_t v = static_cast<uint32_t>((b + 6) * 255 / 10);
        return {0xFF000000u | v << 16 | v << 8 | v, 0};
    }
    if (b == 4) return {0xFFFFFFFFu, 0};
    // Starts from nothing at 4: setting 5 adds 9 (0x09) and 9 adds 45 (0x2D).
    const uint32_t t = static_cast<uint32_t>(9 * b - 36);
    return {0xFFFFFFFFu, t << 24 | t << 16 | t << 8 | t};
}

int RenderFrameToScreenTexture()
{
    DisableDepthTest();
    CDxTargetArray saved(0);
    // Saved before the screen texture becomes target 0, since the restore below has to bring back
    // what the caller had bound.
    saved.SaveTargets(3, false);
    SetScreenRenderTarget();
    FlushDrawList(GetDefaultDrawList());
    saved.RestoreTargets(false);
    saved.ReleaseAll();
    return 1;
}

// The source rectangle (the whole screen when empty) onto the destination rectangle (the whole
// back buffer when empty).
void ComposeScreen(const ScreenCompositionRequest& request)
{
    SCREEN_TARGET_SET& screens = GetScreenTargetSet();
    D3DTEX_ST* screen = screens.Current();
    DisableDepthTest();
    SetDeviceRenderTarget(0, nullptr);
    // Without a screen texture nothing is drawn, but target 0 has already been switched to the
    // back buffer.
    if (!screen) return;
    const int32_t sw = request.srcWidth > 0 ? request.srcWidth : screens.width;
    const int32_t sh = request.srcHeight > 0 ? request.srcHeight : screens.height;
    const int32_t dw = request.dstWidth > 0 ? request.dstWidth : GetBackBufferWidth();
    const int32_t dh = request.dstHeight > 0 ? request.dstHeight : GetBackBufferHeight();
    CDrawList& list = ComposeList();
    ResetDrawList(&list);
    SetDrawBlendMode(5);
    SetDrawFilterMode(request.scaled ? 2 : 1);
    if (request.shrink) {
        const uint32_t black[4] = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
        DrawColorRect(&list, 0, 0, GetBackBufferWidth(), GetBackBufferHeight(), black, 0, true);
    }
    const ScreenBrightnessColors colors = GetScreenBrightnessColors(request.brightness);
    DrawTextureRect(&list, screen, request.dstX, request.dstY, dw, dh, request.srcX, request.srcY, sw, sh,
                    colors.multiply, colors.additive, 1, false);
    SetDrawBlendMode(1);
    FlushDrawList(&list);
    ResetDrawList(&list);
    SetDrawFilterMode(1);
}

namespace {
WindowClientSizeSource SizeSource;
}  // namespace

void SetWindowClientSizeSource(const WindowClientSizeSource& source)
{
    SizeSource = source;
}

void GetWindowClientSize(int32_t* width, int32_t* height)
{
    int32_t w = 1280;
    int32_t h = 720;
    const int32_t fullScreen = SizeSource.fullScreen ? SizeSource.fullScreen() : 0;
    const bool fixed = SizeSource.fixedResolution && SizeSource.fixedResolution();
    // A missing fullScreen callback counts as 0, so the client area is asked for. When the
    // callback for the chosen branch is missing, 1280 x 720 stands.
    if (fixed || fullScreen == 0 || fullScreen == 2) {
        if (SizeSource.clientSize) SizeSource.clientSize(&w, &h);
    } else if (SizeSource.configuredSize) {
        SizeSource.configuredSize(&w, &h);
    }
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
}

void GetDisplayAspect(int32_t* width, int32_t* height)
{
    GetWindowClientSize(width, height);
}

void SetupModelShader()
{
    LoadFbxShader();
}

void ReleaseModelShader()
{
    ReleaseFbxShader();
}
