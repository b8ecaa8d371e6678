// The graphics device the game draws through: an interface shaped after the calls the graphics
// layer makes (render targets, render-state presets, pre-transformed 2-D vertices, matrices),
// with two implementations: the OpenGL device of the running game and a recording device that
// tests use to see what was sent, without GL.
//
// Textures and surfaces are plain CPU-side objects with a reference count. They may be made and
// filled on any thread (loader threads decode into them); the GL device creates and uploads the
// GL objects on its own thread when a texture is first used, and deletes GL objects of released
// resources on its next frame.
#pragma once

#include "host/gl_d3dtypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plx {

class GfxDevice;
class GfxEffect;

// Reference-counted base of textures, surfaces and effects: AddRef / Release as the drawing code
// expects; the last Release deletes.
class GfxObject {
public:
    GfxObject() = default;
    GfxObject(const GfxObject&) = delete;
    GfxObject& operator=(const GfxObject&) = delete;
    uint32_t AddRef() { return refs_.fetch_add(1) + 1; }
    uint32_t Release()
    {
        const uint32_t left = refs_.fetch_sub(1) - 1;
        if (left == 0) delete this;
        return left;
    }
    uint32_t RefCount() const { return refs_.load(); }

protected:
    virtual ~GfxObject() = default;

private:
    std::atomic<uint32_t> refs_{1};
};

// Bytes per texel of an uncompressed format (0 for block-compressed and unknown formats).
uint32_t GfxFormatBytes(D3DFORMAT format);
bool GfxFormatIsCompressed(D3DFORMAT format);
// Pitch of one row (or one row of 4 x 4 blocks) of a level of the given width.
uint32_t GfxRowPitch(D3DFORMAT format, uint32_t width);
// Number of rows (block rows for compressed formats).
uint32_t GfxRowCount(D3DFORMAT format, uint32_t height);

class GfxSurface;

// A texture with one level. CPU-side pixels (in the format's own memory layout, rows top-down)
// exist for every pool except render targets, whose content lives on the device.
class GfxTexture : public GfxObject {
public:
    static GfxTexture* Create(uint32_t width, uint32_t height, uint32_t usage, D3DFORMAT format,
                              D3DPOOL pool);

    const D3DSURFACE_DESC& Desc() const { return desc_; }
    bool IsRenderTarget() const { return (desc_.Usage & D3DUSAGE_RENDERTARGET) != 0; }
    uint32_t Pitch() const { return pitch_; }
    uint8_t* Pixels() { return pixels_.empty() ? nullptr : pixels_.data(); }
    const std::vector<uint8_t>& PixelVector() const { return pixels_; }

    // Lock of level 0: the pixel memory (null for a render target). Unlock marks the pixels for
    // upload before the next use.
    HRESULT LockRect(D3DLOCKED_RECT* out, uint32_t flags);
    HRESULT UnlockRect();
    void MarkDirty() { dirty_.store(true); }
    bool TakeDirty() { return dirty_.exchange(false); }

    // The level-0 surface, with a counted reference.
    GfxSurface* GetSurfaceLevel0();

    // Device-side names (GL texture, framebuffer helper); owned by the GL device.
    uint32_t deviceName = 0;
    uint32_t deviceGeneration = 0;

private:
    GfxTexture() = default;
    ~GfxTexture() override;
    D3DSURFACE_DESC desc_{};
    uint32_t pitch_ = 0;
    std::vector<uint8_t> pixels_;
    std::atomic<bool> dirty_{true};
    bool locked_ = false;
};

// A surface: level 0 of a texture (holding a reference on it), a stand-alone render target or
// depth-stencil surface, or the device's back buffer.
class GfxSurface : public GfxObject {
public:
    enum class Kind { TextureLevel, RenderTarget, DepthStencil, BackBuffer };
    static GfxSurface* CreateStandalone(Kind kind, uint32_t width, uint32_t height, D3DFORMAT format,
                                        uint32_t samples);
    static GfxSurface* CreateForTexture(GfxTexture* texture);

    Kind kind() const { return kind_; }
    const D3DSURFACE_DESC& Desc() const { return desc_; }
    GfxTexture* Texture() const { return texture_; }
    uint32_t deviceName = 0;
    uint32_t deviceGeneration = 0;

private:
    GfxSurface() = default;
    ~GfxSurface() override;
    Kind kind_ = Kind::RenderTarget;
    D3DSURFACE_DESC desc_{};
    GfxTexture* texture_ = nullptr;
};

// One shader pass of a technique: GLSL 3.30 sources of our own. The vertex stage receives the
// vertex of the draw call (attributes a_pos, a_diffuse, a_specular, a_uv) and the uniforms
// u_screen (1 for pre-transformed screen vertices), u_viewport (width, height) and u_wvp; an
// empty vertex source uses the standard vertex stage, which passes v_diffuse, v_specular (vec4,
// RGBA 0..1) and v_uv on. The fragment stage has `uniform sampler2D u_tex` (the stage-0
// texture) and the effect's parameters as uniforms of the same names: floats as float / vec2 /
// vec3 / vec4 (arrays of vec4 beyond four floats), 16 floats as a mat4 uploaded so that
// `M * v` is the row-vector product the drawing code computes, textures as sampler2D.
struct GfxPassDesc {
    std::string vertexSource;
    std::string fragmentSource;
};
struct GfxTechniqueDesc {
    std::string name;
    std::vector<GfxPassDesc> passes;
};
// A named parameter of an effect: floats (count) or a texture bound to the sampler uniform of
// the same name.
struct GfxParameterDesc {
    std::string name;
    bool texture = false;
    uint32_t floatCount = 0;
};
struct GfxEffectDesc {
    std::vector<GfxTechniqueDesc> techniques;
    std::vector<GfxParameterDesc> parameters;
};

// Registers the programs that stand for an effect file; `fileName` is the name the technique
// table loads ("Shader/..."), compared case-insensitively with "\" and "/" alike.
void RegisterEffectSource(const std::string& fileName, GfxEffectDesc desc);
const GfxEffectDesc* FindEffectSource(const std::string& fileName);

// Handles are 1-based indexes; 0 is "none".
using GfxHandle = uint32_t;

class GfxEffect : public GfxObject {
public:
    static GfxEffect* Create(GfxDevice* device, const GfxEffectDesc& desc);

    GfxHandle GetTechniqueByName(const char* name) const;
    GfxHandle GetParameterByName(const char* name) const;
    HRESULT SetTechnique(GfxHandle technique);
    HRESULT SetValue(GfxHandle parameter, const void* data, uint32_t bytes);
    HRESULT SetMatrix(GfxHandle parameter, const D3DXMATRIX& matrix);
    HRESULT SetTexture(GfxHandle parameter, GfxTexture* texture);
    HRESULT Begin(uint32_t* passes, uint32_t flags);
    HRESULT BeginPass(uint32_t pass);
    HRESULT CommitChanges();
    HRESULT EndPass();
    HRESULT End();
    HRESULT OnLostDevice() { return D3D_OK; }
    HRESULT OnResetDevice() { return D3D_OK; }

    const GfxEffectDesc& Desc() const { return desc_; }
    GfxHandle CurrentTechnique() const { return technique_; }
    // Parameter values as last set: floats, or the texture (not counted while the effect lives
    // only through the caller's reference; the effect keeps its own counted reference).
    const std::vector<float>& ParameterFloats(GfxHandle h) const { return params_[h - 1].floats; }
    GfxTexture* ParameterTexture(GfxHandle h) const { return params_[h - 1].texture; }
    // Device-side program names per technique pass, and the device generation they belong to.
    std::vector<std::vector<uint32_t>> programs;
    uint32_t programGeneration = 0;

private:
    GfxEffect() = default;
    ~GfxEffect() override;
    struct Param {
        std::vector<float> floats;
        GfxTexture* texture = nullptr;
    };
    GfxDevice* device_ = nullptr;
    GfxEffectDesc desc_;
    std::vector<Param> params_;
    GfxHandle technique_ = 0;
    bool begun_ = false;
};

// What the device reports about its adapter.
struct GfxAdapterInfo {
    uint32_t vendorId = 0;
    std::string description;
    D3DDISPLAYMODE currentMode{};
    std::vector<D3DDISPLAYMODE> modes;
    uint32_t maxSamples = 1;
};

// The start of every vertex stage the device runs: the vertex attributes, the screen-vertex switch
// and viewport uniforms, the outputs the fragment stages read, and DeviceVertexOut(wvp), which
// writes them for a pre-transformed or a transformed vertex.
extern const char* const kDeviceVertexPrelude;

// What the GL driver reports of itself, read when the last device was made; empty before that.
struct GlDriverStrings {
    std::string vendor, renderer, version, shadingLanguage;
    int32_t majorVersion = 0, minorVersion = 0;
    int32_t maxTextureSize = 0;
    int32_t textureUnits = 0;   // textures one fragment stage can sample
    int32_t maxPointSize = 0;
    int32_t videoMemoryMegabytes = 0;  // 0 when the driver offers no memory query
};
GlDriverStrings GetGlDriverStrings();

// The device. Every call is made on the thread that created it (the game thread), except
// Reset, which the frame lock serialises with drawing.
class GfxDevice {
public:
    virtual ~GfxDevice() = default;

    virtual HRESULT TestCooperativeLevel() = 0;
    virtual HRESULT Reset(const D3DPRESENT_PARAMETERS& params) = 0;
    virtual HRESULT Present() = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    virtual HRESULT Clear(uint32_t flags, D3DCOLOR color, float z, uint32_t stencil) = 0;

    // Surfaces returned by the getters carry a counted reference. Slot 0 with a null surface
    // is refused (the caller substitutes the back buffer).
    virtual GfxSurface* GetBackBuffer() = 0;
    virtual HRESULT SetRenderTarget(uint32_t index, GfxSurface* surface) = 0;
    virtual GfxSurface* GetRenderTarget(uint32_t index) = 0;
    virtual HRESULT SetDepthStencilSurface(GfxSurface* surface) = 0;
    virtual GfxSurface* GetDepthStencilSurface() = 0;
    // Copies a render target's pixels into a texture's CPU memory (same size and format).
    virtual HRESULT GetRenderTargetData(GfxSurface* renderTarget, GfxTexture* destination) = 0;
    // Copies level 0 of one texture into another (sizes may differ: the common rectangle).
    virtual HRESULT CopyTexture(GfxTexture* source, GfxTexture* destination) = 0;
    // Copies one colour surface onto another of the same size on the device, without filtering;
    // a multisampled source is resolved by the copy.
    virtual HRESULT StretchRect(GfxSurface* source, GfxSurface* destination) = 0;

    virtual HRESULT SetRenderState(uint32_t state, uint32_t value) = 0;
    virtual uint32_t GetRenderState(uint32_t state) const = 0;
    virtual HRESULT SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) = 0;
    virtual HRESULT SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) = 0;
    virtual HRESULT SetTransform(uint32_t type, const D3DXMATRIX& matrix) = 0;
    // The viewport of the following draws, kept inside render target 0; setting render target 0
    // puts it back to the whole target.
    virtual HRESULT SetViewport(const D3DVIEWPORT9& viewport) = 0;
    virtual HRESULT SetTexture(uint32_t stage, GfxTexture* texture) = 0;
    virtual HRESULT SetFVF(uint32_t fvf) = 0;
    virtual HRESULT ClearShaders() = 0;
    // The effect pass that the following draws use (null: the fixed pipeline).
    virtual void SetEffectPass(GfxEffect* effect, uint32_t technique, uint32_t pass) = 0;
    virtual void CompileEffect(GfxEffect* effect) = 0;

    // Draws primCount primitives from user memory: 16-bit indices relative to `vertices`.
    virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t vertexCount,
                                           uint32_t primCount, const uint16_t* indices,
                                           const void* vertices, uint32_t stride) = 0;
    virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primCount,
                                    const void* vertices, uint32_t stride) = 0;

    virtual const D3DPRESENT_PARAMETERS& PresentParameters() const = 0;
    // Number of draw calls made since the counter was last cleared.
    virtual uint32_t DrawCallCount() const = 0;
    virtual void ClearDrawCallCount() = 0;
};

// The adapter of this machine (display modes from SDL, or one 1280 x 720 mode headless).
GfxAdapterInfo QueryGfxAdapter();

// Creates the GL device on `window` (an SDL window; null makes a hidden window of the
// back-buffer size, as tests and headless runs do). The context is made current on the calling
// thread. Null on failure.
std::unique_ptr<GfxDevice> CreateGlDevice(void* window, const D3DPRESENT_PARAMETERS& params);

// Reads the back buffer (resolved) of a GL device; rows top-down, BGRA bytes. False for
// another kind of device.
bool ReadGlBackBuffer(GfxDevice* device, std::vector<uint8_t>& pixels, uint32_t& width,
                      uint32_t& height);

}  // namespace plx
