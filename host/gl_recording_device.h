// A device that draws nothing and records what it is sent: the calls in order as text, and each
// draw with its vertices and the state it was made under. Tests of the drawing code use it to
// check order, batching and state changes without GL.
#pragma once

#include "host/gl_device.h"

#include <string>
#include <vector>

namespace plx {

struct RecordedDraw {
    D3DPRIMITIVETYPE type;
    uint32_t primCount;
    uint32_t vertexCount;
    uint32_t stride;
    uint32_t fvf;
    GfxTexture* texture;         // stage-0 texture (not counted)
    GfxSurface* renderTarget;    // render target 0 (not counted)
    GfxEffect* effect;           // effect pass in force, or null
    uint32_t technique, pass;
    uint32_t srcBlend, destBlend, blendOp, alphaBlend;
    uint32_t magFilter, minFilter;
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
};

class GfxRecordingDevice final : public GfxDevice {
public:
    GfxRecordingDevice(uint32_t width = 1280, uint32_t height = 720);
    ~GfxRecordingDevice() override;

    std::vector<std::string> calls;
    std::vector<RecordedDraw> draws;
    // Results the next calls give (tests of loss and failure paths).
    HRESULT presentResult = D3D_OK;
    HRESULT cooperativeLevel = D3D_OK;
    HRESULT resetResult = D3D_OK;
    HRESULT beginSceneResult = D3D_OK;
    int resetCount = 0;
    int presentCount = 0;
    // The last viewport set.
    D3DVIEWPORT9 viewport{};

    // Calls whose text starts with `prefix`.
    size_t CountCalls(const std::string& prefix) const;
    void ClearLog() { calls.clear(); draws.clear(); }

    HRESULT TestCooperativeLevel() override { return cooperativeLevel; }
    HRESULT Reset(const D3DPRESENT_PARAMETERS& params) override;
    HRESULT Present() override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(uint32_t flags, D3DCOLOR color, float z, uint32_t stencil) override;
    GfxSurface* GetBackBuffer() override;
    HRESULT SetRenderTarget(uint32_t index, GfxSurface* surface) override;
    GfxSurface* GetRenderTarget(uint32_t index) override;
    HRESULT SetDepthStencilSurface(GfxSurface* surface) override;
    GfxSurface* GetDepthStencilSurface() override;
    HRESULT GetRenderTargetData(GfxSurface* renderTarget, GfxTexture* destination) override;
    HRESULT CopyTexture(GfxTexture* source, GfxTexture* destination) override;
    HRESULT StretchRect(GfxSurface* source, GfxSurface* destination) override;
    HRESULT SetRenderState(uint32_t state, uint32_t value) override;
    uint32_t GetRenderState(uint32_t state) const override;
    HRESULT SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) override;
    HRESULT SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override;
    HRESULT SetTransform(uint32_t type, const D3DXMATRIX& matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9& viewport) override;
    HRESULT SetTexture(uint32_t stage, GfxTexture* texture) override;
    HRESULT SetFVF(uint32_t fvf) override;
    HRESULT ClearShaders() override;
    void SetEffectPass(GfxEffect* effect, uint32_t technique, uint32_t pass) override;
    void CompileEffect(GfxEffect*) override {}
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t vertexCount, uint32_t primCount,
                                   const uint16_t* indices, const void* vertices,
                                   uint32_t stride) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primCount, const void* vertices,
                            uint32_t stride) override;
    const D3DPRESENT_PARAMETERS& PresentParameters() const override { return params_; }
    uint32_t DrawCallCount() const override { return uint32_t(draws.size()); }
    void ClearDrawCallCount() override { draws.clear(); }

    GfxTexture* Texture(uint32_t stage) const { return stage < 8 ? textures_[stage] : nullptr; }
    uint32_t SamplerState(uint32_t sampler, uint32_t type) const;

private:
    void Log(const std::string& text) { calls.push_back(text); }
    D3DPRESENT_PARAMETERS params_{};
    GfxSurface* backBuffer_ = nullptr;
    GfxSurface* targets_[4] = {};
    GfxSurface* depth_ = nullptr;
    GfxTexture* textures_[8] = {};
    uint32_t rs_[kRenderStateCount] = {};
    uint32_t samp_[8][16] = {};
    uint32_t fvf_ = 0;
    GfxEffect* effect_ = nullptr;
    uint32_t technique_ = 0, pass_ = 0;
};

}  // namespace plx
