// The graphics device holder: one process-wide device, its presentation parameters and
// formats, the render-state presets (blend modes 1-8, filter modes 1-5) every draw command
// names by number, paced presentation, device loss and reset, and thin device helpers.
// Every helper does nothing and returns 0 (or null) without a device.
#pragma once

#include "host/gl_d3dtypes.h"
#include "host/gl_device.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CPrimList;
struct D3DTEX_ST;

using IDirect3DDevice9 = plx::GfxDevice;
using IDirect3DTexture9 = plx::GfxTexture;
using IDirect3DSurface9 = plx::GfxSurface;
using ID3DXEffect = plx::GfxEffect;

// The current display mode followed by the full-screen modes of the 32-bit format.
struct DisplayModeInfo {
    D3DDISPLAYMODE current{};
    std::vector<D3DDISPLAYMODE> modes;
};

// Input of device creation, filled by start-up from the configuration.
struct GraphicsDeviceSettings {
    void* window = nullptr;      // SDL window; null: a hidden window of the back-buffer size
    int32_t windowed = 1;
    int32_t unused = 0;
    int32_t width = 1280;
    int32_t height = 720;
    int32_t colorBits = 32;
    int32_t depthStencil = 1;
    int32_t vsync = 0;
    int32_t antialias = 0;       // 1: 2 samples, 2: 4 samples, other: none
};

class CDxGraphicsDevice {
public:
    bool hasDirect3D = false;                 // the adapter could be queried
    std::unique_ptr<plx::GfxDevice> device;
    plx::GfxSurface* backBuffer = nullptr;    // counted reference, re-taken after every reset
    void* deviceWindow = nullptr;
    uint32_t adapter = 0;
    DisplayModeInfo displayModes;
    uint32_t vendorId = 0;
    std::string adapterDescription;
    D3DFORMAT windowedFormat = D3DFMT_UNKNOWN;
    D3DFORMAT format16 = D3DFMT_UNKNOWN;
    D3DFORMAT format32 = D3DFMT_UNKNOWN;
    D3DFORMAT alphaTextureFormat = D3DFMT_UNKNOWN;
    D3DPRESENT_PARAMETERS presentParams{};
    double lastPresentSeconds = 0.0;          // present stopwatch: time of the last present
    std::string errorText;
    int32_t vsync = 0;
    int32_t deviceLost = 0;
    uint32_t maxSamples = 1;

    // Presents the back buffer no sooner than `minInterval` seconds after the previous present
    // (busy wait). 0 without a device or while lost, else 1.
    int Present(const void* sourceRect, const void* destRect, void* window, double minInterval);
};

// Four floats the pattern-layer drawing adds to the left u, top v, right u and bottom v.
struct SpriteUvNudgeSet {
    float left, top, right, bottom;
};
extern SpriteUvNudgeSet SpriteUvNudges;
void SetAmdSpriteUvNudges();

// Graphics globals.
CDxGraphicsDevice* GetGraphicsDevice();
IDirect3DDevice9* GetD3DDevice();
IDirect3DSurface9* GetBackBufferSurface();
void* GetDeviceWindow();
DisplayModeInfo* GetDisplayModeInfo();
CPrimList* GetPrimList();
// The device's lifecycle hands the batcher it made with the device (null when it frees it).
void SetPrimList(CPrimList* primList);

// The holder and its device alone; d3d_lifecycle.h starts and ends them together with what the
// drawing parts make around a device.
void CreateDeviceHolder();
bool HasDeviceHolder();
void ReleaseDeviceHolder();
int InitDirect3DObject();
int ReadAdapterInfo(CDxGraphicsDevice* holder);
D3DPRESENT_PARAMETERS BuildPresentParameters(const GraphicsDeviceSettings& settings);
int CreateD3DDevice(const GraphicsDeviceSettings& settings);
// Stores a device made elsewhere as the holder's device, with the creation's own steps. Takes
// ownership; 0 without a holder or when it already has a device.
int AttachDeviceOnly(std::unique_ptr<plx::GfxDevice> device, const GraphicsDeviceSettings& settings);
// The device's start states; the draw list's own blend and filter modes are the lifecycle's.
void ApplyDefaultRenderStates(IDirect3DDevice9* device);
void ApplyMultiSampleStates();

// Per frame.
int PresentFrame(double minInterval);
int BeginDeviceScene();
int EndDeviceScene();
int ClearTarget(uint32_t flags, D3DCOLOR color);
int SetDeviceRenderState(uint32_t state, uint32_t value);
void FreeFrameTempAllocs();
void FreeFrameTempList();

// Loss and reset (main thread, under the frame lock).
int IsDeviceLost();
int IsDeviceResettable();
int ResetDeviceOnly();

// Settings for the next reset.
void SetBackBufferSize(int32_t width, int32_t height);
void SetMultiSampleSetting(uint32_t type, uint32_t qualityLevels);
void SetVSyncSetting(int32_t on);
void SetWindowedSetting(int32_t windowed);
int32_t GetBackBufferWidth();
int32_t GetBackBufferHeight();
D3DFORMAT GetBackBufferFormat();

// Queries and helpers.
D3DFORMAT GetDisplayFormat();
int GetFormatBits(D3DFORMAT format);
int CheckDepthStencilFormat(D3DFORMAT adapterFormat, D3DFORMAT format);
int CheckRenderTargetTextureFormat(D3DFORMAT adapterFormat, D3DFORMAT format);
int CheckTextureFormat(D3DFORMAT adapterFormat, D3DFORMAT format);
int CheckDeviceFormatAny(D3DFORMAT adapterFormat, uint32_t usage, D3DRESOURCETYPE type,
                         D3DFORMAT format);
int CheckFullScreenFormat(D3DFORMAT format);
uint32_t GetMultiSampleQuality(D3DFORMAT format, int samples);
D3DMULTISAMPLE_TYPE ToMultiSampleType(int samples);
D3DDISPLAYMODE FindNearestDisplayMode(int32_t width, int32_t height);
int EvictManagedTextures();
IDirect3DSurface9* GetDeviceRenderTarget(uint32_t index);
IDirect3DSurface9* GetDeviceDepthStencil();
int SetDeviceRenderTarget(uint32_t index, IDirect3DSurface9* surface);
int SetDeviceDepthStencil(IDirect3DSurface9* surface);
int ClearVertexShader();
int ClearPixelShader();

// Render-state presets.
void BlendModePreset(IDirect3DDevice9* device, int mode);
void FilterModePreset(IDirect3DDevice9* device, int mode);
void ApplyBlendModeOrDefault(int mode);
void ApplyDefaultFilter();
