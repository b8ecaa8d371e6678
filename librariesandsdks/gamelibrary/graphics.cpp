/*
 * Holds one shared screen target set, one depth overlay layer and one view of the stage records,
 * and builds, fills and draws them. Capture copies the current target into the capture texture at
 * once, through the default draw list, and DrawCapture later queues that copy. Render flushes the
 * layer's own list into its texture, then queues the texture on the default list with the opacity
 * taken from the stage records, so it shows only at that list's next flush. Both Capture and
 * Render do nothing until the matching Create has run.
 */
#include "librariesandsdks/gamelibrary/graphics.h"

#include "librariesandsdks/dxtools/graphics/d3d_tools_util.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"

#include <algorithm>

namespace {

SCREEN_TARGET_SET g_screenTargets;
DEPTH_OVERLAY_LAYER g_depthOverlay;
StageRecordTableView g_stageRecords;

D3DTEX_ST* CreateTarget(int32_t w, int32_t h, D3DFORMAT format)
{
    IDirect3DTexture9* t = CreateD3DTexture(w, h, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT);
    if (!t) return nullptr;
    D3DTEX_ST* handle = WrapD3DTexture(t, w, h);
    // If wrapping fails, no handle owns the raw texture, so it must be released here or it leaks.
    if (!handle) t->Release();
    return handle;
}

void ReleaseHandle(D3DTEX_ST*& h)
{
    ReleaseTexture(h);
    h = nullptr;
}

ID3DXEffect* CellEffect(const DxLostRes_Element& e)
{
    // The element stores the address of the cell, not the shader, so a shader swapped or cleared
    // after registration is picked up at the next loss or reset.
    auto** cell = static_cast<FbxShaderEffectHead**>(e.GetHandle());
    return cell && *cell ? (*cell)->effect : nullptr;
}

}  // namespace

SCREEN_TARGET_SET& GetScreenTargetSet() { return g_screenTargets; }
DEPTH_OVERLAY_LAYER& GetDepthOverlayLayer() { return g_depthOverlay; }
StageRecordTableView& StageRecordTable() { return g_stageRecords; }

void SCREEN_TARGET_SET::Create1280x720()
{
    width = 1280;
    height = 720;
    Create();
}

void SCREEN_TARGET_SET::Create()
{
    // A second call would overwrite live handles; a new size therefore takes effect only after
    // Release.
    if (created) return;
    const D3DFORMAT format = GetBackBufferFormat() ? GetBackBufferFormat() : D3DFMT_X8R8G8B8;
    for (D3DTEX_ST*& t : targets) t = CreateTarget(width, height, format);
    captureTexture = CreateTarget(width, height, format);
    currentIndex = 0;
    captureWidth = width;
    captureHeight = height;
    created = true;
}

void SCREEN_TARGET_SET::Release()
{
    for (D3DTEX_ST*& t : targets) ReleaseHandle(t);
    ReleaseHandle(captureTexture);
    currentIndex = 0;
    created = false;
}

void SCREEN_TARGET_SET::Capture()
{
    if (!created || !captureRequested) return;
    IDirect3DSurface9* keptDepth = GetDeviceDepthStencil();
    SetDeviceRenderTarget(0, GetTextureSurface(captureTexture));
    SetDeviceDepthStencil(nullptr);
    // Whatever is still queued on the default list is dropped, so that only the copy reaches the
    // capture texture.
    ResetDrawList(nullptr);
    DrawTextureRect(nullptr, Current(), 0, 0, captureWidth, captureHeight, 0, 0, width, height, 0xFFFFFFFFu, 0,
                    0, false);
    FlushDrawList(nullptr);
    // Null puts the back buffer back as target 0. The depth surface follows, and the reference
    // taken when it was fetched is then given up.
    SetDeviceRenderTarget(0, nullptr);
    SetDeviceDepthStencil(keptDepth);
    if (keptDepth) keptDepth->Release();
    captureRequested = false;
}

int SCREEN_TARGET_SET::DrawCapture(uint32_t color, int32_t layer)
{
    return DrawTextureRect(nullptr, captureTexture, 0, 0, width, height, 0, 0, captureWidth, captureHeight, color,
                           0, layer, false);
}

// A negative stage uses the default record; a missing record or a stage past the table gives 180.
// The product is truncated and capped: 0.5 gives 127.5 and so 127, while 1.5 gives 382 and so 255.
int32_t DepthOverlayOpacity(const StageRecordTableView& table)
{
    float opacity = 0.0f;
    if (table.currentStage < 0) {
        opacity = table.defaultRecord ? table.defaultRecord->layerOpacity * 255.0f : 180.0f;
    } else {
        const StageLayerRecord* r = table.records && table.currentStage < table.recordCount
                                        ? table.records[table.currentStage]
                                        : nullptr;
        opacity = r ? r->layerOpacity * 255.0f : 180.0f;
    }
    if (!(opacity > 0.0f)) return 0;  // negative (and not-a-number) opacities give 0
    return std::min<int32_t>(int32_t(opacity), 255);
}

void DEPTH_OVERLAY_LAYER::Create1280x720()
{
    displayWidth = 1280;
    displayHeight = 720;
    Create();
}

void DEPTH_OVERLAY_LAYER::Create()
{
    if (created) return;
    colorTexture = CreateTarget(1024, 1024, D3DFMT_A8R8G8B8);
    depth.Init();
    depth.width = 1024;
    depth.height = 1024;
    // Set before creation, because a record without a format is created as D3DFMT_D24S8.
    depth.format = D3DFMT_D16;
    CreateDepthStencil(&depth, false);
    InitDrawList(&drawList, 4, 750);
    enabled = true;
    created = true;
}

void DEPTH_OVERLAY_LAYER::Render()
{
    if (!created) return;
    if (!enabled) {
        // The list is emptied even while disabled, otherwise primitives would pile up from frame
        // to frame.
        ResetDrawList(&drawList);
        return;
    }
    CDxTargetArray saved(0);
    saved.SaveTargets(3, true);
    SetDeviceRenderTarget(0, GetTextureSurface(colorTexture));
    SetDepthStencilRecord(&depth);
    if (IDirect3DDevice9* d = GetD3DDevice()) {
        d->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
        d->SetRenderState(D3DRS_ZENABLE, 1);
        d->SetRenderState(D3DRS_ZWRITEENABLE, 0);
        d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        d->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    }
    FlushDrawList(&drawList);
    // The flush has to come before this, while the layer's texture is still bound; the saved
    // surfaces are let go only after they are bound again.
    saved.RestoreTargets(true);
    saved.ReleaseAll();
    ResetDrawList(&drawList);
    const uint32_t opacity = uint32_t(DepthOverlayOpacity(StageRecordTable()));
    // The filter mode is stored in a primitive when it is queued, so it can be set back right
    // after the draw call.
    SetDrawFilterMode(2);
    // Stretches the square texture over the display size. The opacity becomes the alpha byte over
    // white: 180 gives 0xB4FFFFFF.
    DrawTextureRect(nullptr, colorTexture, 0, 0, displayWidth, displayHeight, 0, 0, 1024, 1024,
                    (opacity << 24) + 0xFFFFFFu, 0, 300, false);
    SetDrawBlendMode(1);
    SetDrawFilterMode(1);
}

void DEPTH_OVERLAY_LAYER::Release()
{
    ReleaseHandle(colorTexture);
    ReleaseSurface(&depth);
    ReleaseDrawList(&drawList);
    created = false;
}

// Tries sample counts downwards and returns the first supported one, or 0 if none is or count is
// below 1.
int FindMultisampleLevel(D3DFORMAT format, int count)
{
    for (int n = count; n >= 1; --n)
        if (GetMultiSampleQuality(format, n) >= 1) return n;
    return 0;
}

// These states persist: code that turns depth testing back on must also set ZFUNC, or every pixel
// passes.
void DisableDepthTest()
{
    SetDeviceRenderState(D3DRS_ZENABLE, 0);
    SetDeviceRenderState(D3DRS_ZWRITEENABLE, 0);
    SetDeviceRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
}

// D3DX needs this before the device reset, so the effect lets go of its default-pool resources;
// OnDeviceReset is its counterpart afterwards.
void DxLostResEle_CFbxExpShaderEffect::OnDeviceLost()
{
    if (ID3DXEffect* e = CellEffect(*this)) e->OnLostDevice();
}

void DxLostResEle_CFbxExpShaderEffect::OnDeviceReset()
{
    if (ID3DXEffect* e = CellEffect(*this)) e->OnResetDevice();
}
