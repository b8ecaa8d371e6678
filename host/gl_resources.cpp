// CPU-side graphics resources: textures, surfaces and effects, the effect-source registry and
// the queue of device objects to delete on the device's thread.
#include "host/gl_device.h"
#include "host/gl_internal.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>

namespace plx {

// Keeps textures and surfaces as CPU objects, sizes their storage from the format, and holds
// effects with their parameter values. Destroying an object only queues its device name;
// TakePendingDeletes hands over the whole queue at once. A surface made from a texture holds a
// reference on it, so the texture outlives the surface. An effect copies its description, gives
// out handles that are an index plus one, and tells the device which pass is in force between
// BeginPass and EndPass. The delete queue and the effect-source map are shared, each under its own
// mutex.
uint32_t GfxFormatBytes(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_A8B8G8R8: case D3DFMT_X8B8G8R8:
    case D3DFMT_D32: case D3DFMT_D24S8: case D3DFMT_D24X8: case D3DFMT_R32F:
        return 4;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: case D3DFMT_A8L8: case D3DFMT_D16: case D3DFMT_L16: case D3DFMT_R16F:
        return 2;
    case D3DFMT_A8: case D3DFMT_L8: case D3DFMT_P8:
        return 1;
    default:
        // Compressed formats land here too, as they are sized by block and not by texel;
        // GfxRowPitch tests for them first.
        return 0;
    }
}

bool GfxFormatIsCompressed(D3DFORMAT format)
{
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 ||
           format == D3DFMT_DXT4 || format == D3DFMT_DXT5;
}

uint32_t GfxRowPitch(D3DFORMAT format, uint32_t width)
{
    // Blocks are 4 by 4 texels, so a width rounds up: DXT1 at width 10 has (10 + 3) / 4 = 3 blocks
    // of 8 bytes, a pitch of 24.
    if (GfxFormatIsCompressed(format))
        return std::max(1u, (width + 3) / 4) * (format == D3DFMT_DXT1 ? 8u : 16u);
    return width * GfxFormatBytes(format);
}

uint32_t GfxRowCount(D3DFORMAT format, uint32_t height)
{
    // A compressed row is a row of blocks, so height 10 gives 3 rows; pitch times this count is
    // the size of the level.
    return GfxFormatIsCompressed(format) ? std::max(1u, (height + 3) / 4) : height;
}

// ---- deferred deletion of device objects ----

namespace {
std::mutex g_deleteMutex;
std::vector<PendingDelete> g_pendingDeletes;
}  // namespace

void QueueDeviceDelete(const PendingDelete& item)
{
    if (item.name == 0) return;
    std::lock_guard<std::mutex> lock(g_deleteMutex);
    g_pendingDeletes.push_back(item);
}

std::vector<PendingDelete> TakePendingDeletes()
{
    std::lock_guard<std::mutex> lock(g_deleteMutex);
    std::vector<PendingDelete> out;
    // The swap empties the queue under the lock, so an item is handed out once and the caller can
    // delete without holding the mutex.
    out.swap(g_pendingDeletes);
    return out;
}

// ---- textures ----

GfxTexture* GfxTexture::Create(uint32_t width, uint32_t height, uint32_t usage, D3DFORMAT format,
                               D3DPOOL pool)
{
    if (width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize)
        return nullptr;
    if (format == D3DFMT_UNKNOWN) format = D3DFMT_A8R8G8B8;
    const bool renderTarget = (usage & D3DUSAGE_RENDERTARGET) != 0;
    // A render target keeps no CPU pixels, so its format may have no known size here; for other
    // textures a zero pitch means the format cannot be stored.
    if (!renderTarget && GfxRowPitch(format, width) == 0) return nullptr;
    auto* t = new GfxTexture();
    t->desc_ = {format, D3DRTYPE_TEXTURE, usage, pool, D3DMULTISAMPLE_NONE, 0, width, height};
    if (!renderTarget) {
        t->pitch_ = GfxRowPitch(format, width);
        t->pixels_.assign(size_t(t->pitch_) * GfxRowCount(format, height), 0);
    }
    return t;
}

GfxTexture::~GfxTexture()
{
    QueueDeviceDelete({PendingDelete::Texture, deviceGeneration, deviceName});
}

HRESULT GfxTexture::LockRect(D3DLOCKED_RECT* out, uint32_t flags)
{
    if (!out) return D3DERR_INVALIDCALL;
    // Render targets have no CPU storage, so locking one fails and leaves a zeroed rect.
    if (pixels_.empty()) {
        *out = {};
        return D3DERR_INVALIDCALL;
    }
    locked_ = true;
    out->Pitch = int32_t(pitch_);
    out->pBits = pixels_.data();
    return D3D_OK;
}

HRESULT GfxTexture::UnlockRect()
{
    if (!locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    // Writes through the locked pointer go unseen, so every successful unlock counts as a change,
    // even after a lock that only read.
    MarkDirty();
    return D3D_OK;
}

GfxSurface* GfxTexture::GetSurfaceLevel0() { return GfxSurface::CreateForTexture(this); }

// ---- surfaces ----

GfxSurface* GfxSurface::CreateStandalone(Kind kind, uint32_t width, uint32_t height,
                                         D3DFORMAT format, uint32_t samples)
{
    if (width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize)
        return nullptr;
    auto* s = new GfxSurface();
    s->kind_ = kind;
    uint32_t usage = kind == Kind::DepthStencil ? D3DUSAGE_DEPTHSTENCIL : D3DUSAGE_RENDERTARGET;
    // A sample count of 0 or 1 is stored as 0, no multisampling; 4 is stored as the type with
    // value 4.
    s->desc_ = {format, D3DRTYPE_SURFACE, usage, D3DPOOL_DEFAULT,
                D3DMULTISAMPLE_TYPE(samples > 1 ? samples : 0), 0, width, height};
    return s;
}

GfxSurface* GfxSurface::CreateForTexture(GfxTexture* texture)
{
    if (!texture) return nullptr;
    auto* s = new GfxSurface();
    s->kind_ = Kind::TextureLevel;
    s->texture_ = texture;
    // Balanced by the Release in the destructor.
    texture->AddRef();
    s->desc_ = texture->Desc();
    s->desc_.Type = D3DRTYPE_SURFACE;
    return s;
}

GfxSurface::~GfxSurface()
{
    if (texture_) texture_->Release();
    QueueDeviceDelete({PendingDelete::Renderbuffer, deviceGeneration, deviceName});
}

// ---- effect sources ----

namespace {
// Makes names match whatever their case, slash direction or single leading "./": .\FX\Blur.fx and
// fx/blur.fx give the same key. Registration and lookup must both go through it.
std::string NormaliseEffectName(const std::string& name)
{
    std::string out;
    size_t start = 0;
    if (name.rfind("./", 0) == 0 || name.rfind(".\\", 0) == 0) start = 2;
    for (size_t i = start; i < name.size(); ++i) {
        const char c = name[i] == '\\' ? '/' : name[i];
        out.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}
std::mutex g_effectMutex;
std::map<std::string, GfxEffectDesc>& EffectSources()
{
    // Built on first use, so a registration made during another file's static initialisation finds
    // a constructed map. Callers hold g_effectMutex.
    static std::map<std::string, GfxEffectDesc> sources;
    return sources;
}
}  // namespace

void RegisterEffectSource(const std::string& fileName, GfxEffectDesc desc)
{
    std::lock_guard<std::mutex> lock(g_effectMutex);
    EffectSources()[NormaliseEffectName(fileName)] = std::move(desc);
}

const GfxEffectDesc* FindEffectSource(const std::string& fileName)
{
    std::lock_guard<std::mutex> lock(g_effectMutex);
    auto it = EffectSources().find(NormaliseEffectName(fileName));
    // Map entries do not move when others are added and nothing here erases them, so the pointer
    // outlasts the lock. Registering the same name again overwrites what it points to.
    return it == EffectSources().end() ? nullptr : &it->second;
}

// ---- effects ----

GfxEffect* GfxEffect::Create(GfxDevice* device, const GfxEffectDesc& desc)
{
    auto* e = new GfxEffect();
    e->device_ = device;
    e->desc_ = desc;
    // params_ runs parallel to desc_.parameters, so one index serves both; float values start at
    // zero.
    e->params_.resize(desc.parameters.size());
    for (size_t i = 0; i < desc.parameters.size(); ++i)
        e->params_[i].floats.assign(desc.parameters[i].floatCount, 0.0f);
    return e;
}

GfxEffect::~GfxEffect()
{
    for (Param& p : params_)
        if (p.texture) p.texture->Release();
    for (auto& passes : programs)
        for (uint32_t name : passes) QueueDeviceDelete({PendingDelete::Program, programGeneration, name});
}

// Handles are the index plus one, which leaves 0 to mean not found: the third technique has handle
// 3. Case matters, and the first match wins.
GfxHandle GfxEffect::GetTechniqueByName(const char* name) const
{
    if (!name) return 0;
    for (size_t i = 0; i < desc_.techniques.size(); ++i)
        if (desc_.techniques[i].name == name) return GfxHandle(i + 1);
    return 0;
}

GfxHandle GfxEffect::GetParameterByName(const char* name) const
{
    if (!name) return 0;
    for (size_t i = 0; i < desc_.parameters.size(); ++i)
        if (desc_.parameters[i].name == name) return GfxHandle(i + 1);
    return 0;
}

HRESULT GfxEffect::SetTechnique(GfxHandle technique)
{
    if (technique == 0 || technique > desc_.techniques.size()) return D3DERR_INVALIDCALL;
    technique_ = technique;
    return D3D_OK;
}

HRESULT GfxEffect::SetValue(GfxHandle parameter, const void* data, uint32_t bytes)
{
    if (parameter == 0 || parameter > params_.size() || !data) return D3DERR_INVALIDCALL;
    Param& p = params_[parameter - 1];
    // For a texture parameter the data is the pointer itself; SetTexture then does the reference
    // counting.
    if (desc_.parameters[parameter - 1].texture) {
        if (bytes < sizeof(GfxTexture*)) return D3DERR_INVALIDCALL;
        GfxTexture* t = nullptr;
        std::memcpy(&t, data, sizeof t);
        return SetTexture(parameter, t);
    }
    // Copies whole floats up to the smaller size: 64 bytes into a parameter of 12 floats fill 12,
    // and 4 bytes into one of 4 floats change only the first.
    const size_t n = std::min<size_t>(p.floats.size(), bytes / sizeof(float));
    std::memcpy(p.floats.data(), data, n * sizeof(float));
    return D3D_OK;
}

HRESULT GfxEffect::SetMatrix(GfxHandle parameter, const D3DXMATRIX& matrix)
{
    return SetValue(parameter, &matrix, sizeof matrix);
}

HRESULT GfxEffect::SetTexture(GfxHandle parameter, GfxTexture* texture)
{
    if (parameter == 0 || parameter > params_.size()) return D3DERR_INVALIDCALL;
    Param& p = params_[parameter - 1];
    // AddRef comes before Release, so setting the texture already held cannot drop its last
    // reference in between.
    if (texture) texture->AddRef();
    if (p.texture) p.texture->Release();
    p.texture = texture;
    return D3D_OK;
}

HRESULT GfxEffect::Begin(uint32_t* passes, uint32_t flags)
{
    if (technique_ == 0) {
        if (passes) *passes = 0;
        return D3DERR_INVALIDCALL;
    }
    begun_ = true;
    if (passes) *passes = uint32_t(desc_.techniques[technique_ - 1].passes.size());
    return D3D_OK;
}

HRESULT GfxEffect::BeginPass(uint32_t pass)
{
    // begun_ is tested first: Begin sets it only with a technique chosen, which keeps technique_ -
    // 1 in range.
    if (!begun_ || pass >= desc_.techniques[technique_ - 1].passes.size()) return D3DERR_INVALIDCALL;
    if (device_) device_->SetEffectPass(this, technique_, pass);
    return D3D_OK;
}

// Values are written straight into params_ and the device is given the effect itself, so nothing
// is left to copy here.
HRESULT GfxEffect::CommitChanges() { return D3D_OK; }

HRESULT GfxEffect::EndPass()
{
    if (device_) device_->SetEffectPass(nullptr, 0, 0);
    return D3D_OK;
}

HRESULT GfxEffect::End()
{
    // Only the flag is cleared: EndPass takes the pass off the device, and the technique and
    // parameters stay for the next Begin.
    begun_ = false;
    return D3D_OK;
}

}  // namespace plx
