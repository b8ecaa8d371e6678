// Self-restoring surfaces: a DxSurfaceRecord remembers how its depth-stencil or render-target
// surface was made, and its device-loss element (kind 2) makes it again after a reset.
#pragma once

#include "librariesandsdks/dxtools/graphics/d3d_tools.h"
#include "librariesandsdks/dxtools/graphics/dxlostres.h"

struct DxSurfaceRecord {
    IDirect3DSurface9* surface = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    int32_t kind = 3;          // 0 system memory, 1 depth-stencil, 2 render target, 3 other
    int32_t multisample = 0;   // sample count 1-16, anything else none
    void Init() { *this = DxSurfaceRecord{}; }
};

class DxLostResEle_d3dSurface : public DxLostResEle_Base<DxLostResEle_d3dSurface, 2> {
public:
    DxLostResEle_d3dSurface() = default;
    explicit DxLostResEle_d3dSurface(DxSurfaceRecord* record) : DxLostResEle_Base(record) {}
    int NeedsRestore() const override;
    void OnDeviceLost() override;
    void OnDeviceReset() override;
};

// 1 on success, 0 on failure (surface none). Unless `noRegister`, the record joins the
// device-loss list.
int CreateDepthStencil(DxSurfaceRecord* record, bool noRegister);
int CreateRecordRenderTarget(DxSurfaceRecord* record, bool noRegister);
void ReadSurfaceRecord(DxSurfaceRecord* record, bool noRegister);
void RecreateSurface(DxSurfaceRecord* record);
void ReleaseSurface(DxSurfaceRecord* record);
// Releases a surface held by pointer and clears the holder.
void ReleaseSurfaceRef(IDirect3DSurface9** holder);
int SetRenderTargetRecord(const DxSurfaceRecord* record);
int SetDepthStencilRecord(const DxSurfaceRecord* record);
