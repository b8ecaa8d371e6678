/*
 * Forwards the application core's graphics calls to the graphics library and keeps no state of its
 * own: the device, its settings and the draw lists are reached through the library's functions.
 * Many calls pass straight through; a few turn results into bool, pick multisample settings or
 * fill in the caller's sizes. A frame clears its target, queues quads, flushes and resets the
 * default draw list, and presents.
 */
#include "code/main/devicebridge.h"

#include "code/btlbg/screencompose.h"
#include "librariesandsdks/dxtools/graphics/d3d_lifecycle.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools_util.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxeffect.h"
#include "librariesandsdks/dxtools/graphics/spritetexcache.h"

int32_t GfxCreateDirect3D()
{
    return CreateDirect3D();
}

int32_t GfxInitGraphicsDevice(const GraphicsDeviceSettings& settings)
{
    return InitGraphicsDevice(settings);
}

void GfxShutdownDirect3D()
{
    ShutdownDirect3D();
}

void GfxFreeFrameTempList()
{
    FreeFrameTempList();
}

bool GfxDeviceExists()
{
    // True says only that the device pointer is set; whether the device is lost is asked
    // separately through GfxIsDeviceLost.
    return GetD3DDevice() != nullptr;
}

bool GfxIsDeviceLost()
{
    return IsDeviceLost() != 0;
}

bool GfxIsDeviceResettable()
{
    return IsDeviceResettable() != 0;
}

int32_t GfxResetDevice()
{
    return ResetDirect3DDevice();
}

void GfxSetBackBufferSize(int32_t width, int32_t height)
{
    SetBackBufferSize(width, height);
}

void GfxSetVSyncSetting(int32_t on)
{
    SetVSyncSetting(on);
}

void GfxSetWindowedSetting(int32_t windowed)
{
    SetWindowedSetting(windowed);
}

void GfxSetAntialiasLevel(int32_t level)
{
    const int samples = level == 1 ? 2 : (level == 2 ? 4 : 0);
    const D3DMULTISAMPLE_TYPE type = samples != 0 ? ToMultiSampleType(samples) : D3DMULTISAMPLE_NONE;
    // With zero samples the quality query is skipped, so level 0 and any unexpected level, such as
    // 3, set type none with quality 0.
    const uint32_t levels = samples != 0 ? GetMultiSampleQuality(GetDisplayFormat(), samples) : 0;
    SetMultiSampleSetting(type, levels);
}

void GfxNearestDisplayMode(int32_t* width, int32_t* height)
{
    // Both arguments carry the wanted size in and the found size out, so neither may be null.
    const D3DDISPLAYMODE mode = FindNearestDisplayMode(*width, *height);
    *width = static_cast<int32_t>(mode.Width);
    *height = static_cast<int32_t>(mode.Height);
}

bool GfxCurrentDisplayMode(int32_t* width, int32_t* height)
{
    const DisplayModeInfo* info = GetDisplayModeInfo();
    // A zero width or height counts as not yet read; the caller's values are then left untouched.
    if (info == nullptr || info->current.Width == 0 || info->current.Height == 0) return false;
    *width = static_cast<int32_t>(info->current.Width);
    *height = static_cast<int32_t>(info->current.Height);
    return true;
}

void GfxBackBufferSize(int32_t* width, int32_t* height)
{
    *width = GetBackBufferWidth();
    *height = GetBackBufferHeight();
}

void GfxEffectsOnLostDevice()
{
    EffectsOnLostDevice();
}

void GfxEffectsOnResetDevice()
{
    EffectsOnResetDevice();
}

void GfxClearSpriteTextureCache()
{
    ClearSpriteTextureCache();
}

void GfxClearColorTarget(uint32_t color)
{
    ClearTarget(D3DCLEAR_TARGET, color);
}

void GfxDisableDepthTest()
{
    SetDeviceRenderState(D3DRS_ZENABLE, 0);
    SetDeviceRenderState(D3DRS_ZWRITEENABLE, 0);
    // With the always-pass comparison set too, turning ZENABLE back on alone still lets pixels
    // through and writes no depth.
    SetDeviceRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
}

int32_t GfxPresent()
{
    return PresentFrame(0.0);
}

void GfxFreeFrameTempAllocs()
{
    FreeFrameTempAllocs();
}

void GfxAgeSpriteTextureCache()
{
    AgeSpriteTextureCache();
}

void GfxEndFrameEffectTags()
{
    EndFrameEffectTags();
}

void GfxInitDefaultDrawList()
{
    InitDefaultDrawList();
}

void GfxShutdownDefaultDrawList()
{
    ShutdownDefaultDrawList();
}

void GfxResetDrawLists()
{
    ResetDrawList(GetDefaultDrawList());
}

void GfxFlushDefaultDrawList()
{
    // Targets 0 to 2 are put back after the flush, whatever the queued commands set.
    RenderFrameToScreenTexture();
}

void GfxSetScreenScalingOff()
{
    SetScreenScaleSwitch(false);
    SetScreenScale(0.0f, 0.0f);
}
