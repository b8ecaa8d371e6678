#include "librariesandsdks/dxtools/graphics/d3d_lifecycle.h"

#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxeffect.h"
#include "librariesandsdks/dxtools/graphics/dxlostres.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/graphics/primlist.h"

namespace {

// The draw list's blend and filter modes start at the device's start states (mode 1).
void ResetDrawModes()
{
    SetDrawBlendMode(1);
    SetDrawFilterMode(1);
}

// The batcher made with the device; the device holder hands it to the drawing parts.
std::unique_ptr<CPrimList> g_deviceBatcher;

// Creation of the globals around a new device: debug font and the batcher.
int FinishGraphicsInit()
{
    ResetDrawModes();
    BuildDebugFontTexture();
    SetPrimList(nullptr);
    g_deviceBatcher = std::make_unique<CPrimList>(GetGraphicsDevice());
    g_deviceBatcher->CreatePrimBatchBuffers();
    SetPrimList(g_deviceBatcher.get());
    return 1;
}

}  // namespace

int CreateDirect3D()
{
    CreateDeviceHolder();
    InitEffectTechniqueTable();
    return 1;
}

int InitGraphicsDevice(const GraphicsDeviceSettings& settings)
{
    if (!HasDeviceHolder() || GetD3DDevice() != nullptr) return 0;
    if (!CreateD3DDevice(settings)) return 0;
    return FinishGraphicsInit();
}

int AttachD3DDevice(std::unique_ptr<plx::GfxDevice> device, const GraphicsDeviceSettings& settings)
{
    if (!HasDeviceHolder()) CreateDirect3D();
    if (!AttachDeviceOnly(std::move(device), settings)) return 0;
    return FinishGraphicsInit();
}

void ShutdownDirect3D()
{
    ReleaseDebugFontTexture();
    FreeFrameTempList();
    FreeEffectTechniques();
    SetPrimList(nullptr);
    g_deviceBatcher.reset();
    ReleaseDeviceHolder();
}

int ResetDirect3DDevice()
{
    DxLostResList::Instance().ReleaseAll();
    if (g_deviceBatcher) g_deviceBatcher->ReleasePrimBatchBuffers();
    if (GetD3DDevice() == nullptr) return 0;
    if (!ResetDeviceOnly()) return 0;
    ResetDrawModes();
    ResetLiveEffectTags();
    EffectsOnResetDevice();
    DxLostResList::Instance().RestoreAll();
    if (g_deviceBatcher) g_deviceBatcher->CreatePrimBatchBuffers();
    return 1;
}
