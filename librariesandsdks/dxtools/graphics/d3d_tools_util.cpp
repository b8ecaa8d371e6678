/*
 * Works on colours, matrices and vertices in memory, and manages the render targets and
 * depth-stencil surfaces used for off-screen drawing. The arithmetic helpers keep no state and
 * touch no device. The surface helpers fetch the current device on each call and give up quietly
 * when there is none. Surfaces are reference counted: CDxTargetArray collects references in
 * SaveTargets, binds them again in RestoreTargets and gives them up only in ReleaseAll, so the
 * three are called in that order.
 */
#include "librariesandsdks/dxtools/graphics/d3d_tools_util.h"

#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/graphics/panimath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

struct FormatName {
    D3DFORMAT format;
    const char* name;
};
// Stringizes the enumerator itself, so D3DFMT_DXT5 is paired with the text of its own name and the
// two cannot drift apart. Undefined again right after the table.
#define ZV_FMT(x) {x, #x}
constexpr FormatName kFormatNames[] = {
    ZV_FMT(D3DFMT_R8G8B8), ZV_FMT(D3DFMT_A8R8G8B8), ZV_FMT(D3DFMT_X8R8G8B8), ZV_FMT(D3DFMT_R5G6B5),
    ZV_FMT(D3DFMT_X1R5G5B5), ZV_FMT(D3DFMT_A1R5G5B5), ZV_FMT(D3DFMT_A4R4G4B4), ZV_FMT(D3DFMT_R3G3B2),
    ZV_FMT(D3DFMT_A8), ZV_FMT(D3DFMT_A8R3G3B2), ZV_FMT(D3DFMT_X4R4G4B4), ZV_FMT(D3DFMT_A2B10G10R10),
    ZV_FMT(D3DFMT_G16R16), ZV_FMT(D3DFMT_A8P8), ZV_FMT(D3DFMT_P8), ZV_FMT(D3DFMT_L8), ZV_FMT(D3DFMT_A8L8),
    ZV_FMT(D3DFMT_A4L4), ZV_FMT(D3DFMT_V8U8), ZV_FMT(D3DFMT_L6V5U5), ZV_FMT(D3DFMT_X8L8V8U8),
    ZV_FMT(D3DFMT_Q8W8V8U8), ZV_FMT(D3DFMT_V16U16), ZV_FMT(D3DFMT_A2W10V10U10), ZV_FMT(D3DFMT_D16_LOCKABLE),
    ZV_FMT(D3DFMT_D32), ZV_FMT(D3DFMT_D15S1), ZV_FMT(D3DFMT_D24S8), ZV_FMT(D3DFMT_D24X8),
    ZV_FMT(D3DFMT_D24X4S4), ZV_FMT(D3DFMT_D16), ZV_FMT(D3DFMT_L16), ZV_FMT(D3DFMT_D32F_LOCKABLE),
    ZV_FMT(D3DFMT_D24FS8), ZV_FMT(D3DFMT_VERTEXDATA), ZV_FMT(D3DFMT_INDEX16), ZV_FMT(D3DFMT_INDEX32),
    ZV_FMT(D3DFMT_Q16W16V16U16), ZV_FMT(D3DFMT_R16F), ZV_FMT(D3DFMT_G16R16F), ZV_FMT(D3DFMT_A16B16G16R16F),
    ZV_FMT(D3DFMT_R32F), ZV_FMT(D3DFMT_G32R32F), ZV_FMT(D3DFMT_A32B32G32R32F), ZV_FMT(D3DFMT_CxV8U8),
    ZV_FMT(D3DFMT_MULTI2_ARGB8), ZV_FMT(D3DFMT_DXT1), ZV_FMT(D3DFMT_DXT2), ZV_FMT(D3DFMT_YUY2),
    ZV_FMT(D3DFMT_DXT3), ZV_FMT(D3DFMT_DXT4), ZV_FMT(D3DFMT_DXT5), ZV_FMT(D3DFMT_G8R8_G8B8),
    ZV_FMT(D3DFMT_R8G8_B8G8), ZV_FMT(D3DFMT_UYVY),
};
#undef ZV_FMT
// Guards against a row lost or added by accident; a deliberate change to the table must change
// this number too.
static_assert(std::size(kFormatNames) == 55);

uint8_t Channel(uint32_t c, int shift) { return uint8_t((c >> shift) & 0xFF); }

// Applies the 2 x 2 rotation (c, s) to columns a and b of every row: (c a - s b, s a + c b).
void RotateColumns(D3DXMATRIX& m, int a, int b, float turns, bool yAxis)
{
    // One turn is a full circle, so 0.25 becomes pi / 2. The angle is worked out in double and
    // only the sine and cosine are narrowed to float.
    const double angle = double(turns) * 2.0 * std::numbers::pi;
    const float c = float(std::cos(angle)), s = float(std::sin(angle));
    for (auto& row : m.m) {
        // Both results need both old values, so they are copied before either column is
        // overwritten.
        const float ma = row[a], mb = row[b];
        // The Y rotation is passed columns 0 and 2 in rising order, which is the reverse of its
        // cyclic order z, x; the sine changes sign to make up for that. A quarter turn takes the
        // row (1, 0, 0) to (0, 0, -1).
        if (yAxis) {
            row[a] = c * ma + s * mb;
            row[b] = c * mb - s * ma;
        } else {
            row[a] = c * ma - s * mb;
            row[b] = s * ma + c * mb;
        }
    }
}

}  // namespace

const char* GetFormatName(D3DFORMAT format)
{
    // A linear search; values without a row, such as D3DFMT_A8B8G8R8, fall through to the unknown
    // name.
    for (const FormatName& f : kFormatNames)
        if (f.format == format) return f.name;
    return "D3DFMT_UNKNOWN";
}

// Blends from 0xFFFFE800 at 0 to white at 1, with t limited by the two early returns. The two
// shares of a channel are truncated separately: t = 0.25 gives red 63 + 191 = 254, green 63 + 174
// = 237 and blue 63, so 0xFFFEED3F.
uint32_t GoldToWhiteColor(float t)
{
    if (t <= 0.0f) return 0xFFFFE800u;
    if (t >= 1.0f) return 0xFFFFFFFFu;
    const uint32_t r = uint32_t(int(255.0f * t) + int(255.0f * (1.0f - t)));
    const uint32_t g = uint32_t(int(255.0f * t) + int(232.0f * (1.0f - t)));
    const uint32_t b = uint32_t(int(255.0f * t));
    return 0xFF000000u | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
}

// Alpha passes through unchanged. Factors from 0 to 1 keep each channel within its byte, and
// fractions are cut off: 255 x 0.5 gives 127.
uint32_t ScaleColorRgb(uint32_t color, float factor)
{
    if (factor == 1.0f) return color;
    const uint32_t r = uint32_t(int(float(Channel(color, 16)) * factor)) & 0xFF;
    const uint32_t g = uint32_t(int(float(Channel(color, 8)) * factor)) & 0xFF;
    const uint32_t b = uint32_t(int(float(Channel(color, 0)) * factor)) & 0xFF;
    return (color & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

uint32_t ModulateColor(uint32_t a, uint32_t b)
{
    // White is the neutral factor, since v x 255 / 255 is v; the early return only saves the loop.
    if (b == 0xFFFFFFFFu) return a;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // Integer division rounds down: 0x80 x 0x80 / 255 = 64, which is 0x40. Alpha is multiplied
        // like the other channels.
        const uint32_t v = std::min<uint32_t>(uint32_t(Channel(a, shift)) * Channel(b, shift) / 255, 255);
        out |= v << shift;
    }
    return out;
}

// Sums red, green and blue (each limited to 255) and takes b's alpha; equal colours are added
// like any others.
uint32_t AddColorSaturate(uint32_t a, uint32_t b)
{
    uint32_t out = b & 0xFF000000u;
    // Stops before bit 24, so the alphas are not summed. A channel of 0x80 + 0xA0 = 0x120 is held
    // at 0xFF.
    for (int shift = 0; shift < 24; shift += 8)
        out |= std::min<uint32_t>(uint32_t(Channel(a, shift)) + Channel(b, shift), 255) << shift;
    return out;
}

void RotateMatrixX(D3DXMATRIX& m, float turns) { RotateColumns(m, 1, 2, turns, false); }
void RotateMatrixY(D3DXMATRIX& m, float turns) { RotateColumns(m, 0, 2, turns, true); }
void RotateMatrixZ(D3DXMATRIX& m, float turns) { RotateColumns(m, 0, 1, turns, false); }

D3DXMATRIX IdentityMatrix()
{
    return pani::Identity();
}

D3DXMATRIX MultiplyMatrix(const D3DXMATRIX& a, const D3DXMATRIX& b)
{
    return pani::Mul(a, b);
}

// Rewrites the first 16 bytes of each record and leaves the other 16 as they are. The fourth float
// arrives as w and leaves as 1 / w: (2, 4, 6, 2) becomes (1, 2, 3, 0.5).
void ProjectQuadPoints(void* quad)
{
    if (!quad) return;
    auto* bytes = static_cast<uint8_t*>(quad);
    for (int i = 0; i < 4; ++i) {
        float p[4];
        // Copying through a local array avoids any demand on the alignment or type of the caller's
        // memory.
        std::memcpy(p, bytes + i * 32, sizeof p);
        const float w = p[3];
        if (w == 0.0f) {
            p[3] = 1.0f;
        } else if (w != 1.0f) {
            p[0] /= w;
            p[1] /= w;
            p[2] /= w;
            p[3] = 1.0f / w;
        }
        std::memcpy(bytes + i * 32, p, sizeof p);
    }
}

// The type picks the byte ranges that start a two-byte character. Type 2 has a gap, so 0xC6 and
// 0xC9 are lead bytes but 0xC7 is not; types outside 0 to 4 have no lead bytes.
int IsLeadByte(uint8_t b, int type)
{
    switch (type) {
    case 0: case 1: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFE) ? 1 : 0;
    case 2: return (b >= 0xA1 && b <= 0xC6) || (b >= 0xC9 && b <= 0xF9) ? 1 : 0;
    case 3: case 4: return b >= 0x81 && b <= 0xFE ? 1 : 0;
    default: return 0;
    }
}

// Makes n empty slots bound to indexes 0 to n - 1; a negative n counts as 0.
CDxTargetArray::CDxTargetArray(int n) : targets(size_t(n > 0 ? n : 0), nullptr)
{
    for (size_t i = 0; i < targets.size(); ++i) indices.push_back(uint32_t(i));
}

// Appends to what is already held: an array made with one slot that then saves two targets holds
// the indexes 0, 0, 1. The references obtained here stay with the array until ReleaseAll.
void CDxTargetArray::SaveTargets(int count, bool withDepth)
{
    for (int i = 0; i < count; ++i) {
        targets.push_back(GetDeviceRenderTarget(uint32_t(i)));
        indices.push_back(uint32_t(i));
    }
    if (withDepth) {
        // There is room for one depth surface only, so the earlier reference is given up before
        // the new one is stored.
        if (depth) depth->Release();
        depth = GetDeviceDepthStencil();
    }
}

// Binds in the order of saving, so for an index saved twice the later entry wins. The references
// are kept, and the call can be repeated. With withDepth set, a null depth is passed on too and
// leaves the device without a depth surface.
void CDxTargetArray::RestoreTargets(bool withDepth)
{
    IDirect3DDevice9* d = GetD3DDevice();
    if (!d) return;
    for (size_t i = 0; i < targets.size(); ++i)
        SetDeviceRenderTarget(i < indices.size() ? indices[i] : uint32_t(i), targets[i]);
    if (withDepth) d->SetDepthStencilSurface(depth);
}

// The destructor does not release anything, so this call must come before the array goes away.
// Targets and indexes are emptied together because they are matched by position.
void CDxTargetArray::ReleaseAll()
{
    for (IDirect3DSurface9* s : targets)
        if (s) s->Release();
    targets.clear();
    indices.clear();
    if (depth) depth->Release();
    depth = nullptr;
}

// Replaces the bound depth-stencil surface when it is too small in either direction. From 1280 x
// 720, a request for 1024 x 1024 gives 1280 x 1024, and a later one for 2048 x 256 gives 2048 x
// 1024. With no surface bound nothing is created, and if creation fails the old one stays bound.
void EnsureDepthStencilSize(int32_t width, int32_t height)
{
    IDirect3DDevice9* d = GetD3DDevice();
    if (!d) return;
    IDirect3DSurface9* current = d->GetDepthStencilSurface();
    if (!current) return;
    // The description is copied out before the reference is released, as it is still needed below.
    const D3DSURFACE_DESC desc = current->Desc();
    current->Release();
    if (int32_t(desc.Width) >= width && int32_t(desc.Height) >= height) return;
    // The new surface covers both the old size and the request, so a target that fitted the
    // old surface still fits.
    const uint32_t w = std::max<uint32_t>(desc.Width, uint32_t(width));
    const uint32_t h = std::max<uint32_t>(desc.Height, uint32_t(height));
    IDirect3DSurface9* fresh =
        plx::GfxSurface::CreateStandalone(plx::GfxSurface::Kind::DepthStencil, w, h, desc.Format, 0);
    if (!fresh) return;
    d->SetDepthStencilSurface(fresh);
    // The device holds its own reference to a bound surface, so the one from creation is dropped
    // here.
    fresh->Release();
}

IDirect3DSurface9* GetTextureTopSurface(IDirect3DTexture9* texture)
{
    return texture ? texture->GetSurfaceLevel0() : nullptr;
}

int GetTextureTopDesc(IDirect3DTexture9* texture, D3DSURFACE_DESC* out)
{
    // The output is cleared before the texture is checked, so a null texture leaves an empty
    // description and not old contents.
    if (!out) return 0;
    *out = {};
    if (!texture) return 0;
    *out = texture->Desc();
    return 1;
}

int SetRenderTargetTexture(D3DTEX_ST* handle)
{
    if (!GetD3DDevice()) return 0;
    return SetDeviceRenderTarget(0, GetTextureSurface(handle));
}

IDirect3DSurface9* CreateRenderTargetSurface(int32_t width, int32_t height, D3DFORMAT format,
                                             D3DMULTISAMPLE_TYPE multisample)
{
    // Sizes are checked while still signed; a negative one would turn into a huge unsigned size in
    // the casts below. Format 0, D3DFMT_UNKNOWN, selects the default.
    if (!GetD3DDevice() || width <= 0 || height <= 0) return nullptr;
    return plx::GfxSurface::CreateStandalone(plx::GfxSurface::Kind::RenderTarget, uint32_t(width),
                                             uint32_t(height), format ? format : D3DFMT_X8R8G8B8,
                                             uint32_t(multisample));
}

IDirect3DSurface9* CreateRenderTargetSurfaceMS(int32_t width, int32_t height, D3DFORMAT format, int samples)
{
    return CreateRenderTargetSurface(width, height, format, ToMultiSampleType(samples));
}

IDirect3DSurface9* CreateDepthSurface(int32_t width, int32_t height, D3DFORMAT format,
                                      D3DMULTISAMPLE_TYPE multisample)
{
    // The same checks as for render targets, but an unknown format here means D3DFMT_D24S8. The
    // caller owns the returned reference.
    if (!GetD3DDevice() || width <= 0 || height <= 0) return nullptr;
    return plx::GfxSurface::CreateStandalone(plx::GfxSurface::Kind::DepthStencil, uint32_t(width),
                                             uint32_t(height), format ? format : D3DFMT_D24S8,
                                             uint32_t(multisample));
}

IDirect3DSurface9* CreateDepthSurfaceMS(int32_t width, int32_t height, D3DFORMAT format, int samples)
{
    return CreateDepthSurface(width, height, format, ToMultiSampleType(samples));
}

int SetSampler0State(uint32_t state, uint32_t value)
{
    IDirect3DDevice9* d = GetD3DDevice();
    if (!d) return 0;
    d->SetSamplerState(0, state, value);
    return 1;
}
