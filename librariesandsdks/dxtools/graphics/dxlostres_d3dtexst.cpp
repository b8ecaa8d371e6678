/*
 * Connects the device-loss list to texture handles by reading the handle's CDxTex and forwarding
 * loss and reset to the texture functions.
 */
#include "librariesandsdks/dxtools/graphics/dxlostres_d3dtexst.h"

#include "librariesandsdks/dxtools/graphics/dxtex.h"

namespace {
D3DTEX_ST* Handle(const DxLostRes_Element& e) { return static_cast<D3DTEX_ST*>(e.GetHandle()); }
}  // namespace

int DxLostResEle_D3DTEX_ST::NeedsRestore() const
{
    const D3DTEX_ST* h = Handle(*this);
    // ReleaseD3D leaves desc in place, so the answer stays the same between loss and reset.
    return h && h->tex && h->tex->desc.Pool == D3DPOOL_DEFAULT ? 1 : 0;
}

void DxLostResEle_D3DTEX_ST::OnDeviceLost() { ReleaseTextureObjects(Handle(*this)); }

void DxLostResEle_D3DTEX_ST::OnDeviceReset() { RecreateRenderTargetTexture(Handle(*this)); }
