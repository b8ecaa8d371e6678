/*
 * Creates, binds and releases depth-stencil and render-target surfaces through records that keep
 * size, format and kind while the surface itself is gone. Registration puts an element holding the
 * record's address on the device-loss list; that element releases the surface on loss and builds
 * it again on reset. A registered record must therefore stay at its address until ReleaseSurface
 * takes it off the list.
 */
#include "librariesandsdks/gamelibrary/dxlostres_d3dsurface.h"

#include "librariesandsdks/dxtools/graphics/d3d_tools_util.h"

namespace {
DxSurfaceRecord* Record(const DxLostRes_Element& e) { return static_cast<DxSurfaceRecord*>(e.GetHandle()); }
}  // namespace

int DxLostResEle_d3dSurface::NeedsRestore() const
{
    const DxSurfaceRecord* r = Record(*this);
    return r && (r->kind == 1 || r->kind == 2) ? 1 : 0;
}

void DxLostResEle_d3dSurface::OnDeviceLost() { ReleaseSurfaceRef(Record(*this) ? &Record(*this)->surface : nullptr); }

void DxLostResEle_d3dSurface::OnDeviceReset() { RecreateSurface(Record(*this)); }

void ReadSurfaceRecord(DxSurfaceRecord* record, bool noRegister)
{
    if (!record || !record->surface) return;
    const D3DSURFACE_DESC& d = record->surface->Desc();
    record->width = int32_t(d.Width);
    record->height = int32_t(d.Height);
    record->format = d.Format;
    // The later tests win: a system-memory surface becomes kind 0 whatever its usage, and
    // depth-stencil usage beats render-target usage. Kinds 0 and 3 are not built again after a
    // reset.
    record->kind = 3;
    if (d.Usage & D3DUSAGE_RENDERTARGET) record->kind = 2;
    if (d.Usage & D3DUSAGE_DEPTHSTENCIL) record->kind = 1;
    if (d.Pool == D3DPOOL_SYSTEMMEM) record->kind = 0;
    if (!noRegister) {
        DxLostResEle_d3dSurface element(record);
        // One element per record: a second registration would be released twice.
        if (DxLostResList::Instance().CountSame(element) == 0) DxLostResList::Instance().Add(element);
    }
}

int CreateDepthStencil(DxSurfaceRecord* record, bool noRegister)
{
    if (!record) return 0;
    record->surface = CreateDepthSurfaceMS(record->width, record->height,
                                           record->format ? record->format : D3DFMT_D24S8, record->multisample);
    if (!record->surface) return 0;
    // Writes the surface's actual size and format back, so a format that was defaulted above is
    // stored for the next rebuild.
    ReadSurfaceRecord(record, noRegister);
    return 1;
}

int CreateRecordRenderTarget(DxSurfaceRecord* record, bool noRegister)
{
    if (!record) return 0;
    record->surface = CreateRenderTargetSurfaceMS(record->width, record->height,
                                                  record->format ? record->format : D3DFMT_X8R8G8B8,
                                                  record->multisample);
    if (!record->surface) return 0;
    ReadSurfaceRecord(record, noRegister);
    return 1;
}

void RecreateSurface(DxSurfaceRecord* record)
{
    // Creation overwrites the pointer, so a record that still holds a surface is left alone. The
    // calls below pass noRegister because a record restored through its element is already on the
    // list.
    if (!record || record->surface) return;
    if (record->kind == 1) CreateDepthStencil(record, true);
    else if (record->kind == 2) CreateRecordRenderTarget(record, true);
}

void ReleaseSurface(DxSurfaceRecord* record)
{
    if (!record) return;
    ReleaseSurfaceRef(&record->surface);
    DxLostResList::Instance().Remove(DxLostResEle_d3dSurface(record));
}

void ReleaseSurfaceRef(IDirect3DSurface9** holder)
{
    if (!holder || !*holder) return;
    (*holder)->Release();
    *holder = nullptr;
}

int SetRenderTargetRecord(const DxSurfaceRecord* record)
{
    if (!record) return 0;
    SetDeviceRenderTarget(0, record->surface);
    return 1;
}

int SetDepthStencilRecord(const DxSurfaceRecord* record)
{
    // A null record unbinds the depth buffer, whereas SetRenderTargetRecord refuses one and
    // changes nothing.
    SetDeviceDepthStencil(record ? record->surface : nullptr);
    return 1;
}
