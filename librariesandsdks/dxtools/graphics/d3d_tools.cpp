/*
 * Keeps one heap-allocated holder in g_holder and routes the device calls through it, from reading
 * the adapter to presenting frames. CreateDeviceHolder has to run first; then CreateD3DDevice or
 * AttachDeviceOnly fills in the device, and both end in FinishDeviceCreation, which takes the back
 * buffer and applies the start states. The setters for size, samples, vsync and windowed mode only
 * edit the stored presentation parameters, which ResetDeviceOnly later passes to the device.
 * Present raises the lost flag and a successful ResetDeviceOnly clears it. The blend and filter
 * presets work on the device they are given and keep no record of the current mode.
 */
#include "librariesandsdks/dxtools/graphics/d3d_tools.h"

#include <chrono>
#include <cstdlib>

// Starting values shift the left and top edges only; ReadAdapterInfo replaces the whole set when
// the adapter's vendor id is 0x1002.
SpriteUvNudgeSet SpriteUvNudges = {0.0002f, 0.000195f, 0.0f, 0.0f};

namespace {

// Owned here: made by CreateDeviceHolder and deleted by ReleaseDeviceHolder. It is null outside
// that span, so the functions below test it before use.
CDxGraphicsDevice* g_holder = nullptr;
// Owned by the device's lifecycle (d3d_lifecycle), which makes it with the device.
CPrimList* g_primList = nullptr;

double NowSeconds()
{
    using namespace std::chrono;
    // A steady clock keeps frame pacing unaffected by changes to the system time. Its zero point
    // is arbitrary, so only differences between two readings mean anything.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// One row of states for BlendModePreset. There is no alpha operation here because the alpha
// channel is combined with ADD in all modes.
struct BlendPreset {
    uint32_t op, src, dest, srcAlpha, destAlpha;
};
// Blend modes 1 to 8.
constexpr BlendPreset kBlendPresets[8] = {
    {D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA, D3DBLEND_ONE},
    {D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLEND_SRCALPHA, D3DBLEND_ONE},
    {D3DBLENDOP_REVSUBTRACT, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLEND_SRCALPHA, D3DBLEND_ONE},
    {D3DBLENDOP_ADD, D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO, D3DBLEND_SRCALPHA, D3DBLEND_ONE},
    {D3DBLENDOP_ADD, D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLEND_ONE, D3DBLEND_ZERO},
    {D3DBLENDOP_ADD, D3DBLEND_ZERO, D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLEND_INVSRCALPHA},
    {D3DBLENDOP_ADD, D3DBLEND_ZERO, D3DBLEND_ONE, D3DBLEND_ONE, D3DBLEND_ZERO},
    {D3DBLENDOP_ADD, D3DBLEND_ZERO, D3DBLEND_ZERO, D3DBLEND_ZERO, D3DBLEND_ZERO},
};
// Filter modes 1 to 5.
constexpr uint32_t kFilterPresets[5] = {D3DTEXF_POINT, D3DTEXF_LINEAR, D3DTEXF_ANISOTROPIC,
                                        D3DTEXF_PYRAMIDALQUAD, D3DTEXF_GAUSSIANQUAD};

bool HasDevice() { return g_holder && g_holder->device; }

// Gives back the counted reference and clears the pointer, so a second call does nothing. It has
// to run before the device is reset or destroyed.
void ReleaseBackBuffer()
{
    if (g_holder && g_holder->backBuffer) {
        g_holder->backBuffer->Release();
        g_holder->backBuffer = nullptr;
    }
}

// Steps after a device exists: back buffer, start states, stored parameters.
int FinishDeviceCreation(const GraphicsDeviceSettings& settings, const D3DPRESENT_PARAMETERS& params)
{
    ReleaseBackBuffer();
    g_holder->backBuffer = g_holder->device->GetBackBuffer();
    if (!g_holder->backBuffer) {
        // A device without a back buffer is dropped again, so HasDevice turns false and a later
        // creation attempt can start over.
        g_holder->device.reset();
        return 0;
    }
    ApplyDefaultRenderStates(g_holder->device.get());
    // Must be stored before ApplyMultiSampleStates, which reads the sample type from the holder
    // and not from the local parameters.
    g_holder->presentParams = params;
    g_holder->deviceWindow = settings.window;
    ApplyMultiSampleStates();
    return 1;
}

}  // namespace

CDxGraphicsDevice* GetGraphicsDevice() { return g_holder; }
IDirect3DDevice9* GetD3DDevice() { return g_holder ? g_holder->device.get() : nullptr; }
IDirect3DSurface9* GetBackBufferSurface() { return g_holder ? g_holder->backBuffer : nullptr; }
void* GetDeviceWindow() { return g_holder ? g_holder->deviceWindow : nullptr; }
DisplayModeInfo* GetDisplayModeInfo() { return g_holder ? &g_holder->displayModes : nullptr; }
CPrimList* GetPrimList() { return g_primList; }
void SetPrimList(CPrimList* primList) { g_primList = primList; }

void SetAmdSpriteUvNudges() { SpriteUvNudges = {0.0f, 0.000195f, -0.0002f, 0.0f}; }

int ReadAdapterInfo(CDxGraphicsDevice* holder)
{
    if (!holder) return 0;
    const plx::GfxAdapterInfo info = plx::QueryGfxAdapter();
    holder->displayModes.current = info.currentMode;
    holder->vendorId = info.vendorId;
    holder->adapterDescription = info.description;
    // This only switches to the other set; no branch restores the starting values for a different
    // vendor.
    if (info.vendorId == 0x1002) SetAmdSpriteUvNudges();
    // Upper limit that GetMultiSampleQuality checks a requested sample count against.
    holder->maxSamples = info.maxSamples;
    // The GL device renders every format it is asked for into 32-bit targets.
    holder->windowedFormat = info.currentMode.Format;
    holder->format32 = D3DFMT_X8R8G8B8;
    holder->format16 = D3DFMT_X1R5G5B5;
    holder->alphaTextureFormat = D3DFMT_A8R8G8B8;
    // CreateDeviceHolder reads the adapter again even when the holder already exists, so the old
    // list is emptied to avoid duplicate modes.
    holder->displayModes.modes.clear();
    for (const D3DDISPLAYMODE& m : info.modes)
        if (m.Format != D3DFMT_UNKNOWN) holder->displayModes.modes.push_back(m);
    return 1;
}

int InitDirect3DObject()
{
    if (!g_holder) return 0;
    g_holder->hasDirect3D = true;
    const int ok = ReadAdapterInfo(g_holder);
    // Starts the present stopwatch, so the first paced present is measured from here and not from
    // zero.
    g_holder->lastPresentSeconds = NowSeconds();
    return ok;
}

void CreateDeviceHolder()
{
    if (!g_holder) g_holder = new CDxGraphicsDevice();
    InitDirect3DObject();
}

bool HasDeviceHolder() { return g_holder != nullptr; }

D3DPRESENT_PARAMETERS BuildPresentParameters(const GraphicsDeviceSettings& settings)
{
    D3DPRESENT_PARAMETERS p{};
    // Negative sizes become 0 before the unsigned conversion, which would otherwise turn -1 into a
    // huge width.
    p.BackBufferWidth = uint32_t(settings.width > 0 ? settings.width : 0);
    p.BackBufferHeight = uint32_t(settings.height > 0 ? settings.height : 0);
    p.hDeviceWindow = settings.window;
    p.Windowed = settings.windowed;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Flags = 0;
    if (settings.depthStencil) {
        p.EnableAutoDepthStencil = 1;
        p.AutoDepthStencilFormat = D3DFMT_D24X8;
    }
    if (g_holder) p.BackBufferFormat = settings.colorBits == 16 ? g_holder->format16 : g_holder->format32;
    if (settings.windowed) {
        // Overrides the format chosen from the colour depth just above, so colorBits matters only
        // in full screen.
        p.BackBufferFormat = D3DFMT_UNKNOWN;
        p.BackBufferCount = 0;
        p.FullScreen_RefreshRateInHz = 0;
    } else {
        p.BackBufferCount = 1;
        p.FullScreen_RefreshRateInHz = settings.vsync ? 60 : 0;
    }
    p.PresentationInterval = settings.vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
    const int samples = settings.antialias == 1 ? 2 : settings.antialias == 2 ? 4 : 0;
    p.MultiSampleType = ToMultiSampleType(samples);
    // Levels are a count while the parameter is a zero-based index. With antialias 2 and an
    // adapter limit of 4, samples is 4, levels is 1 and the stored quality is 0.
    const uint32_t levels = samples ? GetMultiSampleQuality(GetDisplayFormat(), samples) : 0;
    p.MultiSampleQuality = levels ? levels - 1 : 0;
    return p;
}

int CreateD3DDevice(const GraphicsDeviceSettings& settings)
{
    if (!g_holder) return 0;
    // An existing device counts as success and the new settings are ignored; changes to a live
    // device go through the setters and a reset.
    if (g_holder->device) return 1;
    const D3DPRESENT_PARAMETERS params = BuildPresentParameters(settings);
    // Kept apart from the parameters because SetWindowedSetting needs it to choose the refresh
    // rate when returning to full screen.
    g_holder->vsync = settings.vsync;
    g_holder->device = plx::CreateGlDevice(settings.window, params);
    if (!g_holder->device) return 0;
    return FinishDeviceCreation(settings, params);
}

int AttachDeviceOnly(std::unique_ptr<plx::GfxDevice> device, const GraphicsDeviceSettings& settings)
{
    // The device arrives by value, so a refused one is destroyed when this function returns; the
    // caller does not get it back.
    if (!g_holder || g_holder->device || !device) return 0;
    const D3DPRESENT_PARAMETERS params = BuildPresentParameters(settings);
    g_holder->vsync = settings.vsync;
    g_holder->device = std::move(device);
    return FinishDeviceCreation(settings, params);
}

void ReleaseDeviceHolder()
{
    if (g_holder) {
        // Order matters: the back buffer reference goes first, then the device it came from, then
        // the holder that stores both.
        ReleaseBackBuffer();
        g_holder->device.reset();
        delete g_holder;
        g_holder = nullptr;
    }
}

void ApplyDefaultRenderStates(IDirect3DDevice9* device)
{
    if (!device) return;
    device->SetDepthStencilSurface(nullptr);
    // Stage 0 multiplies texture by vertex colour, for colour and alpha alike. Stage 1 has its
    // colour operation disabled, which ends the texture cascade there.
    const uint32_t stageStates[2][7][2] = {
        {{D3DTSS_TEXCOORDINDEX, 0}, {D3DTSS_COLOROP, D3DTOP_MODULATE}, {D3DTSS_COLORARG1, D3DTA_TEXTURE},
         {D3DTSS_COLORARG2, D3DTA_DIFFUSE}, {D3DTSS_ALPHAOP, D3DTOP_MODULATE},
         {D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {D3DTSS_ALPHAARG2, D3DTA_DIFFUSE}},
        {{D3DTSS_TEXCOORDINDEX, 1}, {D3DTSS_COLOROP, D3DTOP_DISABLE}, {D3DTSS_COLORARG1, D3DTA_TEXTURE},
         {D3DTSS_COLORARG2, D3DTA_CURRENT}, {D3DTSS_ALPHAOP, D3DTOP_MODULATE},
         {D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {D3DTSS_ALPHAARG2, D3DTA_DIFFUSE}},
    };
    for (uint32_t stage = 0; stage < 2; ++stage) {
        for (const auto& s : stageStates[stage]) device->SetTextureStageState(stage, s[0], s[1]);
        device->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device->SetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        device->SetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    }
    // Applied in order, so the later of two entries for the same state wins. The alpha test passes
    // only values greater than 0: alpha 0 is discarded, alpha 1 is drawn.
    const uint32_t renderStates[][2] = {
        {D3DRS_ALPHATESTENABLE, 1}, {D3DRS_ALPHAREF, 0}, {D3DRS_ALPHAFUNC, D3DCMP_GREATER},
        {D3DRS_MULTISAMPLEANTIALIAS, 0}, {D3DRS_MULTISAMPLEANTIALIAS, 1}, {D3DRS_ALPHABLENDENABLE, 1},
        {D3DRS_SEPARATEALPHABLENDENABLE, 1}, {D3DRS_CLIPPING, 1}, {D3DRS_FOGENABLE, 0},
        {D3DRS_FILLMODE, D3DFILL_SOLID}, {D3DRS_SHADEMODE, D3DSHADE_GOURAUD}, {D3DRS_DITHERENABLE, 0},
        {D3DRS_SPECULARENABLE, 1}, {D3DRS_CULLMODE, D3DCULL_NONE}, {D3DRS_LASTPIXEL, 1},
        {D3DRS_LIGHTING, 0}, {D3DRS_NORMALIZENORMALS, 1},
    };
    for (const auto& s : renderStates) device->SetRenderState(s[0], s[1]);
}

// Overrides the multisample state left by ApplyDefaultRenderStates, so it has to run after that
// function, and after presentParams holds the sample type in use.
void ApplyMultiSampleStates()
{
    IDirect3DDevice9* d = GetD3DDevice();
    if (!d) return;
    if (g_holder->presentParams.MultiSampleType != D3DMULTISAMPLE_NONE) {
        d->SetRenderState(D3DRS_ANTIALIASEDLINEENABLE, 1);
        d->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, 1);
        d->SetRenderState(D3DRS_MULTISAMPLEMASK, 0x7FFFFFFF);
    } else {
        d->SetRenderState(D3DRS_ANTIALIASEDLINEENABLE, 0);
        d->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, 0);
    }
}

int CDxGraphicsDevice::Present(const void*, const void*, void*, double minInterval)
{
    if (!device) return 0;
    if (minInterval > 0.0) {
        // Spins without sleeping, which keeps one core busy. With minInterval 0.016 and 0.010
        // seconds gone since the last present, it loops for about another 0.006.
        while (NowSeconds() - lastPresentSeconds < minInterval) {
        }
    }
    if (deviceLost) return 0;
    const HRESULT hr = device->Present();
    // The call that discovers the loss still returns 1; the following calls return 0 until
    // ResetDeviceOnly clears the flag.
    if (hr == D3DERR_DEVICELOST || hr == D3DERR_DRIVERINTERNALERROR) deviceLost = 1;
    // Taken after the device call, so the interval runs from the end of one present to the start
    // of the next.
    lastPresentSeconds = NowSeconds();
    return 1;
}

int PresentFrame(double minInterval) { return g_holder ? g_holder->Present(nullptr, nullptr, nullptr, minInterval) : 0; }

int BeginDeviceScene() { return HasDevice() && Succeeded(g_holder->device->BeginScene()) ? 1 : 0; }
int EndDeviceScene() { return HasDevice() && Succeeded(g_holder->device->EndScene()) ? 1 : 0; }

int ClearTarget(uint32_t flags, D3DCOLOR color)
{
    // Depth is cleared to 1.0, the far end of the range, and stencil to 0; the flags choose which
    // buffers are touched.
    return HasDevice() && Succeeded(g_holder->device->Clear(flags, color, 1.0f, 0)) ? 1 : 0;
}

int SetDeviceRenderState(uint32_t state, uint32_t value)
{
    return HasDevice() && Succeeded(g_holder->device->SetRenderState(state, value)) ? 1 : 0;
}

// The per-frame temporary list is never enabled by the system; both calls have nothing to do.
void FreeFrameTempAllocs() {}
void FreeFrameTempList() {}

int IsDeviceLost() { return HasDevice() ? g_holder->deviceLost : 0; }

// Needs both the flag raised by Present and the device's own report that it is ready for a reset.
// A loss that Present has not yet seen gives 0.
int IsDeviceResettable()
{
    return HasDevice() && g_holder->deviceLost &&
                   g_holder->device->TestCooperativeLevel() == D3DERR_DEVICENOTRESET
               ? 1
               : 0;
}

int ResetDeviceOnly()
{
    if (!HasDevice()) return 0;
    // Direct3D 9 refuses a reset while back buffer references are held, so this one is given up
    // first. If the reset fails, the pointer stays null and deviceLost keeps its value, so the
    // call can be repeated.
    ReleaseBackBuffer();
    if (!Succeeded(g_holder->device->Reset(g_holder->presentParams))) return 0;
    g_holder->backBuffer = g_holder->device->GetBackBuffer();
    // A reset puts device states back to their defaults, so the start states are applied again,
    // then the multisample states that override part of them.
    ApplyDefaultRenderStates(g_holder->device.get());
    ApplyMultiSampleStates();
    g_holder->deviceLost = 0;
    return 1;
}

// Changes the stored parameters only; the device keeps its present size until the next reset.
void SetBackBufferSize(int32_t width, int32_t height)
{
    if (!g_holder) return;
    g_holder->presentParams.BackBufferWidth = uint32_t(width > 0 ? width : 0);
    g_holder->presentParams.BackBufferHeight = uint32_t(height > 0 ? height : 0);
}

void SetMultiSampleSetting(uint32_t type, uint32_t qualityLevels)
{
    if (!g_holder) return;
    g_holder->presentParams.MultiSampleType = D3DMULTISAMPLE_TYPE(type);
    // Turns a count of levels into the highest index: 3 levels give 2, and both 1 and 0 give 0.
    g_holder->presentParams.MultiSampleQuality = qualityLevels ? qualityLevels - 1 : 0;
}

void SetVSyncSetting(int32_t on)
{
    if (!g_holder) return;
    D3DPRESENT_PARAMETERS& p = g_holder->presentParams;
    g_holder->vsync = on;
    // A refresh rate is set only for full screen; a windowed device keeps 0.
    if (!p.Windowed) p.FullScreen_RefreshRateInHz = on ? 60 : 0;
    p.PresentationInterval = on ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
}

void SetWindowedSetting(int32_t windowed)
{
    if (!g_holder) return;
    D3DPRESENT_PARAMETERS& p = g_holder->presentParams;
    p.Windowed = windowed;
    if (windowed) {
        p.BackBufferCount = 0;
        p.BackBufferFormat = D3DFMT_UNKNOWN;
        p.FullScreen_RefreshRateInHz = 0;
    } else {
        p.BackBufferCount = 1;
        // Uses the remembered vsync choice, because the rate was zeroed while the device was
        // windowed.
        p.FullScreen_RefreshRateInHz = g_holder->vsync ? 60 : 0;
    }
}

// These getters read the stored parameters, not the surface, so a size set for the next reset
// shows up before that reset happens.
int32_t GetBackBufferWidth() { return g_holder ? int32_t(g_holder->presentParams.BackBufferWidth) : 0; }
int32_t GetBackBufferHeight() { return g_holder ? int32_t(g_holder->presentParams.BackBufferHeight) : 0; }
// Gives D3DFMT_UNKNOWN for a windowed device, since windowed parameters are stored that way;
// GetDisplayFormat holds the desktop's format.
D3DFORMAT GetBackBufferFormat() { return g_holder ? g_holder->presentParams.BackBufferFormat : D3DFMT_UNKNOWN; }

D3DFORMAT GetDisplayFormat() { return g_holder ? g_holder->displayModes.current.Format : D3DFMT_UNKNOWN; }

int GetFormatBits(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_R8G8B8: return 24;
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_D32: return 32;
    case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4:
    case D3DFMT_D16: return 16;
    case D3DFMT_A8: case D3DFMT_P8: return 8;
    // 0 means the format is not in this table, so callers should not use the result as a divisor
    // unchecked.
    default: return 0;
    }
}

namespace {
bool SampleableFormat(D3DFORMAT f)
{
    return plx::GfxFormatBytes(f) != 0 || plx::GfxFormatIsCompressed(f);
}
bool DepthFormat(D3DFORMAT f)
{
    return f == D3DFMT_D16 || f == D3DFMT_D24S8 || f == D3DFMT_D24X8 || f == D3DFMT_D32;
}
bool TargetFormat(D3DFORMAT f)
{
    return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8 || f == D3DFMT_R5G6B5 || f == D3DFMT_A1R5G5B5 ||
           f == D3DFMT_X1R5G5B5 || f == D3DFMT_A4R4G4B4;
}
}  // namespace

// Answers from the fixed lists above without asking the device; the adapter format and resource
// type are ignored. Depth-stencil usage is tested first, so a request with both usage bits is
// judged as a depth format only.
int CheckDeviceFormatAny(D3DFORMAT, uint32_t usage, D3DRESOURCETYPE, D3DFORMAT format)
{
    if (!g_holder) return 0;
    if (usage & D3DUSAGE_DEPTHSTENCIL) return DepthFormat(format) ? 1 : 0;
    if (usage & D3DUSAGE_RENDERTARGET) return TargetFormat(format) ? 1 : 0;
    return SampleableFormat(format) ? 1 : 0;
}
int CheckDepthStencilFormat(D3DFORMAT a, D3DFORMAT f) { return CheckDeviceFormatAny(a, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, f); }
int CheckRenderTargetTextureFormat(D3DFORMAT a, D3DFORMAT f) { return CheckDeviceFormatAny(a, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, f); }
int CheckTextureFormat(D3DFORMAT a, D3DFORMAT f) { return CheckDeviceFormatAny(a, 0, D3DRTYPE_TEXTURE, f); }
int CheckFullScreenFormat(D3DFORMAT format) { return g_holder && TargetFormat(format) ? 1 : 0; }

uint32_t GetMultiSampleQuality(D3DFORMAT, int samples)
{
    if (!g_holder) return 0;
    const D3DMULTISAMPLE_TYPE type = ToMultiSampleType(samples);
    // With an adapter limit of 4, asking for 4 samples returns 1 level and asking for 8 returns 0.
    if (type == D3DMULTISAMPLE_NONE || uint32_t(type) > g_holder->maxSamples) return 0;
    return 1;
}

D3DMULTISAMPLE_TYPE ToMultiSampleType(int samples)
{
    // The cast relies on the enumeration's values matching the sample counts, so 4 becomes the
    // four-sample type. Counts outside 1 to 16 mean no multisampling.
    return samples >= 1 && samples <= 16 ? D3DMULTISAMPLE_TYPE(samples) : D3DMULTISAMPLE_NONE;
}

D3DDISPLAYMODE FindNearestDisplayMode(int32_t width, int32_t height)
{
    D3DDISPLAYMODE result{};
    // Without a mode list the requested size is returned as it came, with the other fields zero.
    if (!g_holder || g_holder->displayModes.modes.empty()) {
        result.Width = uint32_t(width);
        result.Height = uint32_t(height);
        return result;
    }
    const auto& modes = g_holder->displayModes.modes;
    // Format and the remaining fields come from the first mode; the loop replaces only width and
    // height.
    result = modes.front();
    result.Width = uint32_t(width);
    result.Height = uint32_t(height);
    // A mode scoring this much or more is never taken, which leaves the requested size in the
    // result.
    int64_t best = 1000000;
    for (const D3DDISPLAYMODE& m : modes) {
        // Signed 64-bit copies let the differences below go negative without wrapping.
        const int64_t w = m.Width, h = m.Height;
        // Adds the distance from a 16:9 shape to the distance from the requested width; the
        // requested height plays no part. For width 1300, 1280x720 scores 0 + 20, 1280x1024 scores
        // 304 + 20 and 1920x1080 scores 0 + 620, so 1280x720 wins. The division drops remainders:
        // 1366x768 is compared with 85 * 9 = 765. On a tie the earlier mode stays.
        const int64_t score = std::llabs((w / 16) * 9 - h) + std::llabs(int64_t(width) - w);
        if (score < best) {
            best = score;
            result.Width = m.Width;
            result.Height = m.Height;
        }
    }
    return result;
}

int EvictManagedTextures() { return HasDevice() ? 1 : 0; }

IDirect3DSurface9* GetDeviceRenderTarget(uint32_t index)
{
    return HasDevice() ? g_holder->device->GetRenderTarget(index) : nullptr;
}

IDirect3DSurface9* GetDeviceDepthStencil()
{
    return HasDevice() ? g_holder->device->GetDepthStencilSurface() : nullptr;
}

int SetDeviceRenderTarget(uint32_t index, IDirect3DSurface9* surface)
{
    if (!HasDevice()) return 0;
    // Null for target 0 means a return to the back buffer; for other indexes null is passed on to
    // the device.
    if (!surface && index == 0) surface = g_holder->backBuffer;
    return Succeeded(g_holder->device->SetRenderTarget(index, surface)) ? 1 : 0;
}

int SetDeviceDepthStencil(IDirect3DSurface9* surface)
{
    return HasDevice() && Succeeded(g_holder->device->SetDepthStencilSurface(surface)) ? 1 : 0;
}

// Both functions make the same ClearShaders call, which takes no shader kind, so their effect is
// identical.
int ClearVertexShader() { return HasDevice() && Succeeded(g_holder->device->ClearShaders()) ? 1 : 0; }
int ClearPixelShader() { return HasDevice() && Succeeded(g_holder->device->ClearShaders()) ? 1 : 0; }

void BlendModePreset(IDirect3DDevice9* device, int mode)
{
    // An unknown mode leaves the current blending as it was; ApplyBlendModeOrDefault is the
    // variant that falls back to mode 1.
    if (!device || mode < 1 || mode > 8) return;
    // Mode 1 is ordinary alpha blending, mode 2 adds and mode 3 subtracts the source from the
    // target: a target of 1.0 with source 0.6 at alpha 0.5 gives 0.7. Mode 5 overwrites, modes 6
    // and 7 leave the colour alone and change only alpha, and mode 8 writes zeros.
    const BlendPreset& p = kBlendPresets[mode - 1];
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_BLENDOP, p.op);
    device->SetRenderState(D3DRS_SRCBLEND, p.src);
    device->SetRenderState(D3DRS_DESTBLEND, p.dest);
    // Fixed to ADD so that mode 3's reversed subtraction touches colour only.
    device->SetRenderState(D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD);
    device->SetRenderState(D3DRS_SRCBLENDALPHA, p.srcAlpha);
    device->SetRenderState(D3DRS_DESTBLENDALPHA, p.destAlpha);
}

void FilterModePreset(IDirect3DDevice9* device, int mode)
{
    if (!device) return;
    // Unlike the blend presets, an out-of-range mode still sets something: point filtering. Only
    // sampler 0 is changed.
    const uint32_t filter = mode >= 1 && mode <= 5 ? kFilterPresets[mode - 1] : D3DTEXF_POINT;
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
}

void ApplyBlendModeOrDefault(int mode) { BlendModePreset(GetD3DDevice(), mode >= 1 && mode <= 8 ? mode : 1); }
// Mode 2 is linear, which differs from the point filtering that ApplyDefaultRenderStates sets at
// start.
void ApplyDefaultFilter() { FilterModePreset(GetD3DDevice(), 2); }
