// The calls the application core makes on the graphics layer (device, draw lists, screen targets,
// effects, sprite cache), gathered in one place so start-up, the frame and the display-mode change
// read in their own terms and tests can run them without a device.
#pragma once

#include <cstdint>

#include "librariesandsdks/dxtools/graphics/d3d_tools.h"

// Start-up and shut-down.
int32_t GfxCreateDirect3D();
int32_t GfxInitGraphicsDevice(const GraphicsDeviceSettings& settings);
void GfxShutdownDirect3D();
void GfxFreeFrameTempList();
bool GfxDeviceExists();
// The default draw list (1,600 layers, 12,000 commands), once per process, and its release.
void GfxInitDefaultDrawList();
void GfxShutdownDefaultDrawList();
void GfxSetScreenScalingOff();

// Display-mode changes (main thread, under the frame lock).
bool GfxIsDeviceLost();
bool GfxIsDeviceResettable();
int32_t GfxResetDevice();
void GfxSetBackBufferSize(int32_t width, int32_t height);
void GfxSetVSyncSetting(int32_t on);
void GfxSetWindowedSetting(int32_t windowed);
// Multisample type 2 for level 1, 4 for level 2, none otherwise, with the adapter's quality count
// minus one.
void GfxSetAntialiasLevel(int32_t level);
// The adapter's display mode nearest to the size.
void GfxNearestDisplayMode(int32_t* width, int32_t* height);
// The adapter's current display mode; false before the device has read it.
bool GfxCurrentDisplayMode(int32_t* width, int32_t* height);
void GfxBackBufferSize(int32_t* width, int32_t* height);
void GfxEffectsOnLostDevice();
void GfxEffectsOnResetDevice();
void GfxClearSpriteTextureCache();

// Per frame.
void GfxClearColorTarget(uint32_t color);
void GfxDisableDepthTest();
int32_t GfxPresent();
void GfxFreeFrameTempAllocs();
void GfxAgeSpriteTextureCache();
void GfxEndFrameEffectTags();
void GfxResetDrawLists();
// Flushes the default draw list into the current screen texture, render targets 0-2 kept.
void GfxFlushDefaultDrawList();
