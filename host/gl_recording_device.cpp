/*
 * Stands in for a real device by keeping a text log of the calls made on it and a copied record of
 * what was drawn, without rendering pixels. The setters store render states, sampler states, the
 * vertex format, bound textures, targets and the effect pass; a draw then snapshots part of that
 * state together with its vertices and indices. Bound surfaces and textures are held by counted
 * references until they are replaced or the device is destroyed. Result fields let a caller make
 * some calls report failure.
 */
#include "host/gl_recording_device.h"

#include <algorithm>
#include <cstring>

namespace plx {

namespace {
// Only the first n of the three numbers are written, so zeros that carry no meaning stay out of
// the log: Text("SetRenderTarget", 1, 0, 0, 2) gives "SetRenderTarget 1 0". n must not exceed 3.
std::string Text(const char* name, uint64_t a = 0, uint64_t b = 0, uint64_t c = 0, int n = 0)
{
    std::string s = name;
    const uint64_t v[3] = {a, b, c};
    for (int i = 0; i < n; ++i) s += " " + std::to_string(v[i]);
    return s;
}
void Assign(GfxSurface*& slot, GfxSurface* s)
{
    // The new surface is counted before the old one is released. If both are the same object and
    // the slot holds its last reference, the reverse order would delete it while it is being
    // stored.
    if (s) s->AddRef();
    if (slot) slot->Release();
    slot = s;
}
}  // namespace

GfxRecordingDevice::GfxRecordingDevice(uint32_t width, uint32_t height)
{
    params_.BackBufferWidth = width;
    params_.BackBufferHeight = height;
    backBuffer_ = GfxSurface::CreateStandalone(GfxSurface::Kind::BackBuffer, width, height, D3DFMT_X8R8G8B8, 0);
    // The back buffer now has two references, one from its creation, kept by backBuffer_, and one
    // for slot 0. Binding another target gives up only the second.
    Assign(targets_[0], backBuffer_);
}

GfxRecordingDevice::~GfxRecordingDevice()
{
    for (auto*& s : targets_) Assign(s, nullptr);
    Assign(depth_, nullptr);
    for (auto*& t : textures_) {
        if (t) t->Release();
        t = nullptr;
    }
    // This gives back the reference from creation; the one slot 0 may have held went in the loop
    // above.
    if (backBuffer_) backBuffer_->Release();
}

// A plain prefix match: "Clear" also counts "ClearShaders", and "SetFVF 6" also counts "SetFVF
// 68".
size_t GfxRecordingDevice::CountCalls(const std::string& prefix) const
{
    return size_t(std::count_if(calls.begin(), calls.end(),
                                [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

HRESULT GfxRecordingDevice::Reset(const D3DPRESENT_PARAMETERS& params)
{
    Log("Reset");
    ++resetCount;
    // A refused reset is still logged and counted, but the old parameters, back buffer and
    // bindings stay.
    if (!Succeeded(resetResult)) return resetResult;
    params_ = params;
    if (backBuffer_) backBuffer_->Release();
    // A zero size becomes 1 for the surface only; params_ keeps the zero as passed.
    backBuffer_ = GfxSurface::CreateStandalone(GfxSurface::Kind::BackBuffer, std::max(1u, params.BackBufferWidth),
                                               std::max(1u, params.BackBufferHeight), D3DFMT_X8R8G8B8, 0);
    // Slots that still refer to the old back buffer let go of it here, so it is deleted once no
    // outside holder remains. Textures and render states survive the reset.
    for (auto*& s : targets_) Assign(s, nullptr);
    Assign(targets_[0], backBuffer_);
    Assign(depth_, nullptr);
    return D3D_OK;
}

HRESULT GfxRecordingDevice::Present()
{
    Log("Present");
    ++presentCount;
    return presentResult;
}

HRESULT GfxRecordingDevice::BeginScene() { Log("BeginScene"); return beginSceneResult; }
HRESULT GfxRecordingDevice::EndScene() { Log("EndScene"); return D3D_OK; }

HRESULT GfxRecordingDevice::Clear(uint32_t flags, D3DCOLOR color, float, uint32_t stencil)
{
    Log(Text("Clear", flags, color, stencil, 3));
    return D3D_OK;
}

GfxSurface* GfxRecordingDevice::GetBackBuffer()
{
    // The caller receives its own reference and must Release it.
    backBuffer_->AddRef();
    return backBuffer_;
}

HRESULT GfxRecordingDevice::SetRenderTarget(uint32_t index, GfxSurface* surface)
{
    // Logged before the check, so refused calls appear in the log too. The second number tells
    // only whether a surface was given.
    Log(Text("SetRenderTarget", index, surface ? 1 : 0, 0, 2));
    if (index >= 4 || (index == 0 && !surface)) return D3DERR_INVALIDCALL;
    Assign(targets_[index], surface);
    return D3D_OK;
}

GfxSurface* GfxRecordingDevice::GetRenderTarget(uint32_t index)
{
    if (index >= 4 || !targets_[index]) return nullptr;
    targets_[index]->AddRef();
    return targets_[index];
}

HRESULT GfxRecordingDevice::SetDepthStencilSurface(GfxSurface* surface)
{
    Log(Text("SetDepthStencilSurface", surface ? 1 : 0, 0, 0, 1));
    Assign(depth_, surface);
    return D3D_OK;
}

GfxSurface* GfxRecordingDevice::GetDepthStencilSurface()
{
    if (!depth_) return nullptr;
    depth_->AddRef();
    return depth_;
}

HRESULT GfxRecordingDevice::GetRenderTargetData(GfxSurface* renderTarget, GfxTexture* destination)
{
    Log("GetRenderTargetData");
    // Only the pointers are checked; the destination's pixels are left untouched.
    return renderTarget && destination ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT GfxRecordingDevice::StretchRect(GfxSurface* source, GfxSurface* destination)
{
    Log("StretchRect");
    return source && destination ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT GfxRecordingDevice::CopyTexture(GfxTexture* source, GfxTexture* destination)
{
    Log("CopyTexture");
    return source && destination ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT GfxRecordingDevice::SetRenderState(uint32_t state, uint32_t value)
{
    Log(Text("SetRenderState", state, value, 0, 2));
    if (state >= kRenderStateCount) return D3DERR_INVALIDCALL;
    rs_[state] = value;
    return D3D_OK;
}

uint32_t GfxRecordingDevice::GetRenderState(uint32_t state) const
{
    return state < kRenderStateCount ? rs_[state] : 0;
}

HRESULT GfxRecordingDevice::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value)
{
    Log(Text("SetSamplerState", sampler, type, value, 3));
    // Out-of-range values are dropped yet still reported as D3D_OK, unlike SetRenderState, which
    // refuses them.
    if (sampler < 8 && type < 16) samp_[sampler][type] = value;
    return D3D_OK;
}

uint32_t GfxRecordingDevice::SamplerState(uint32_t sampler, uint32_t type) const
{
    return sampler < 8 && type < 16 ? samp_[sampler][type] : 0;
}

HRESULT GfxRecordingDevice::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value)
{
    Log(Text("SetTextureStageState", stage, type, value, 3));
    return D3D_OK;
}

HRESULT GfxRecordingDevice::SetViewport(const D3DVIEWPORT9& v)
{
    // Text takes three numbers, so the height is appended as the fourth.
    Log(Text("SetViewport", v.X, v.Y, v.Width, 3) + " " + std::to_string(v.Height));
    viewport = v;
    return D3D_OK;
}

HRESULT GfxRecordingDevice::SetTransform(uint32_t type, const D3DXMATRIX&)
{
    Log(Text("SetTransform", type, 0, 0, 1));
    return D3D_OK;
}

HRESULT GfxRecordingDevice::SetTexture(uint32_t stage, GfxTexture* texture)
{
    Log(Text("SetTexture", stage, texture ? 1 : 0, 0, 2));
    if (stage >= 8) return D3DERR_INVALIDCALL;
    // Same order as in Assign: count the new texture first, so that setting the bound one again
    // cannot delete it.
    if (texture) texture->AddRef();
    if (textures_[stage]) textures_[stage]->Release();
    textures_[stage] = texture;
    return D3D_OK;
}

HRESULT GfxRecordingDevice::SetFVF(uint32_t fvf)
{
    Log(Text("SetFVF", fvf, 0, 0, 1));
    fvf_ = fvf;
    return D3D_OK;
}

HRESULT GfxRecordingDevice::ClearShaders()
{
    Log("ClearShaders");
    return D3D_OK;
}

void GfxRecordingDevice::SetEffectPass(GfxEffect* effect, uint32_t technique, uint32_t pass)
{
    Log(Text("SetEffectPass", effect ? 1 : 0, technique, pass, 3));
    // No reference is taken, unlike for textures and surfaces, so this pointer does not keep the
    // effect alive.
    effect_ = effect;
    technique_ = technique;
    pass_ = pass;
}

HRESULT GfxRecordingDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t vertexCount,
                                                   uint32_t primCount, const uint16_t* indices,
                                                   const void* vertices, uint32_t stride)
{
    Log(Text("DrawIndexedPrimitive", uint64_t(type), primCount, 0, 2));
    // The values are positional and must follow the field order of RecordedDraw; primCount comes
    // before vertexCount here, the reverse of the parameters. Later state changes do not alter a
    // stored draw.
    RecordedDraw d{type, primCount, vertexCount, stride, fvf_, textures_[0], targets_[0], effect_,
                   technique_, pass_, rs_[D3DRS_SRCBLEND], rs_[D3DRS_DESTBLEND], rs_[D3DRS_BLENDOP],
                   rs_[D3DRS_ALPHABLENDENABLE], samp_[0][D3DSAMP_MAGFILTER], samp_[0][D3DSAMP_MINFILTER],
                   {}, {}};
    if (vertices) {
        const auto* v = static_cast<const uint8_t*>(vertices);
        // The bytes are copied because the caller's memory need only last for the call. Widening
        // to size_t before multiplying avoids 32-bit overflow.
        d.vertices.assign(v, v + size_t(vertexCount) * stride);
    }
    // A list of 5 lines copies 10 indices, a list of 5 triangles 15.
    const uint32_t indexCount = type == D3DPT_LINELIST ? primCount * 2 : primCount * 3;
    if (indices) d.indices.assign(indices, indices + indexCount);
    draws.push_back(std::move(d));
    return D3D_OK;
}

HRESULT GfxRecordingDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primCount,
                                            const void* vertices, uint32_t stride)
{
    const uint32_t count = type == D3DPT_LINELIST ? primCount * 2 : primCount * 3;
    std::vector<uint16_t> indices(count);
    // Indices 0, 1, 2 and so on name the vertices in their given order, so the draw goes through
    // the indexed path and is logged as "DrawIndexedPrimitive".
    for (uint32_t i = 0; i < count; ++i) indices[i] = uint16_t(i);
    return DrawIndexedPrimitiveUP(type, count, primCount, indices.data(), vertices, stride);
}

}  // namespace plx
