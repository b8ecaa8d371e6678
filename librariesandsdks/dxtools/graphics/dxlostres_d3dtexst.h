// Device-loss element of a texture handle (kind 1): a default-pool texture is released before a
// reset and made again, as a render target of the same used size and format, after it.
#pragma once

#include "librariesandsdks/dxtools/graphics/dxlostres.h"

struct D3DTEX_ST;

class DxLostResEle_D3DTEX_ST : public DxLostResEle_Base<DxLostResEle_D3DTEX_ST, 1> {
public:
    DxLostResEle_D3DTEX_ST() = default;
    explicit DxLostResEle_D3DTEX_ST(D3DTEX_ST* handle) : DxLostResEle_Base(handle) {}
    int NeedsRestore() const override;
    void OnDeviceLost() override;
    void OnDeviceReset() override;
};
