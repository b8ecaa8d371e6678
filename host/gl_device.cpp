// The OpenGL 3.3 core device. It keeps the conventions the drawing code was written for:
// row-vector matrices, depth 0..1, pixel centres at integer coordinates, textures and render
// targets stored top-down. Every target, the back buffer included, is a framebuffer object
// whose row 0 is the top row; Present blits the back buffer to the window upside down.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <GL/glext.h>
#include <SDL.h>

#include "host/dds_reader.h"
#include "host/gl_device.h"
#include "host/gl_internal.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

namespace plx {

// Starts with the #version line, which GLSL wants first, so a source built on this has to begin
// with it. Attribute locations 0 to 3 match SetupVertexLayout and the uniform names match
// UniformsOf. A screen vertex at x = 0 in a viewport 640 wide gives 0.5 * 2 / 640 - 1 = -0.9984,
// the centre of GL pixel 0. The position is multiplied by w so that the later division by w
// restores it, and a stored 1/w of 0 counts as 1. In the other branch, adding p.w / u_viewport
// comes to half a pixel after that division.
const char* const kDeviceVertexPrelude = R"(#version 330 core
layout(location = 0) in vec4 a_pos;
layout(location = 1) in vec4 a_diffuse;
layout(location = 2) in vec4 a_specular;
layout(location = 3) in vec2 a_uv;
uniform int u_screen;
uniform vec2 u_viewport;
uniform vec2 u_viewOrigin;
out vec4 v_diffuse;
out vec4 v_specular;
out vec2 v_uv;
// Writes the vertex's outputs: pre-transformed screen vertices (pixel coordinates, z 0..1 and
// 1/w) or, otherwise, the row-vector transform by `wvp`. Clip y points up while rows are stored
// top-down; pixel centres sit half a pixel from the GL ones; depth 0..1 maps onto GL's -1..1.
// u_viewport and u_viewOrigin are the viewport's size and corner: screen vertices keep their
// target pixels inside it.
void DeviceVertexOut(mat4 wvp)
{
    vec4 p;
    if (u_screen != 0) {
        float w = a_pos.w != 0.0 ? 1.0 / a_pos.w : 1.0;
        vec2 ndc = (a_pos.xy - u_viewOrigin + 0.5) * 2.0 / u_viewport - 1.0;
        p = vec4(ndc * w, a_pos.z * w, w);
    } else {
        p = wvp * vec4(a_pos.xyz, 1.0);
        p.y = -p.y;
        p.xy += p.w / u_viewport;
    }
    gl_Position = vec4(p.x, p.y, 2.0 * p.z - p.w, p.w);
    v_diffuse = a_diffuse;
    v_specular = a_specular;
    v_uv = a_uv;
}
)";

namespace {

// Each device takes the next number once its context exists. GL names kept on textures, surfaces
// and effects carry the number of their context, so a later device can tell that a name is not its
// own.
std::atomic<uint32_t> g_nextGeneration{1};

// The system report asks for these from another thread than the device's.
std::mutex g_driverStringsLock;
// Stays default-constructed until a device has been initialised, then holds the strings of the
// latest one. Read and written under g_driverStringsLock.
GlDriverStrings g_driverStrings;

// The video memory of the adapter in megabytes, from the query the driver offers: the renderer
// query of Mesa's GLX drivers, else NVIDIA's memory information; 0 when it offers neither.
int32_t ReadVideoMemoryMegabytes()
{
    using CurrentDisplayQuery = void* (*)();
    using ExtensionsQuery = const char* (*)(void* display, int screen);
    using RendererQuery = int (*)(int attribute, unsigned int* value);
    constexpr int kRendererVideoMemory = 0x8187;
    // The GLX entry points exist only where the context is a GLX one (the X11 driver); elsewhere
    // (EGL) the lookup can answer a stub that must not be called.
    const char* videoDriver = SDL_GetCurrentVideoDriver();
    // With any other video driver both lookups below are skipped and their pointers stay null, so
    // control falls through to the memory query further down.
    const bool glx = videoDriver != nullptr && std::strcmp(videoDriver, "x11") == 0;
    const auto currentDisplay =
        glx ? reinterpret_cast<CurrentDisplayQuery>(SDL_GL_GetProcAddress("glXGetCurrentDisplay")) : nullptr;
    const auto extensions =
        glx ? reinterpret_cast<ExtensionsQuery>(SDL_GL_GetProcAddress("glXQueryExtensionsString")) : nullptr;
    void* display = currentDisplay != nullptr ? currentDisplay() : nullptr;
    const char* glxExtensions = display != nullptr && extensions != nullptr ? extensions(display, 0) : nullptr;
    // The extension string decides, not the pointer: a GLX lookup may return a non-null address
    // for a function the driver does not support.
    if (glxExtensions != nullptr && std::strstr(glxExtensions, "GLX_MESA_query_renderer") != nullptr) {
        const auto query = reinterpret_cast<RendererQuery>(SDL_GL_GetProcAddress("glXQueryCurrentRendererIntegerMESA"));
        unsigned int megabytes = 0;
        // A failed query or an answer of 0 falls through to the next method. The value is
        // unsigned, so it is capped at INT32_MAX before it is returned as signed.
        if (query != nullptr && query(kRendererVideoMemory, &megabytes) && megabytes > 0)
            return static_cast<int32_t>(std::min<unsigned int>(megabytes, INT32_MAX));
    }
    if (SDL_GL_ExtensionSupported("GL_NVX_gpu_memory_info") == SDL_TRUE) {
        constexpr GLenum kDedicatedVideoMemoryKilobytes = 0x9047;
        GLint kilobytes = 0;
        glGetIntegerv(kDedicatedVideoMemoryKilobytes, &kilobytes);
        // The driver answers in kilobytes: 8388608 becomes 8192 megabytes.
        if (kilobytes > 0) return kilobytes / 1024;
    }
    return 0;
}

std::string GlText(GLenum name)
{
    // glGetString returns null on an error, and a std::string must not be built from null, so that
    // case becomes empty text.
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text != nullptr ? text : "";
}

// Called with the new context current.
void NoteDriverStrings()
{
    // Everything is gathered in a local object first. The lock is then held just for the move, not
    // during the driver queries, and a reader on another thread cannot see a half-filled record.
    GlDriverStrings strings;
    strings.vendor = GlText(GL_VENDOR);
    strings.renderer = GlText(GL_RENDERER);
    strings.version = GlText(GL_VERSION);
    strings.shadingLanguage = GlText(GL_SHADING_LANGUAGE_VERSION);
    glGetIntegerv(GL_MAJOR_VERSION, &strings.majorVersion);
    glGetIntegerv(GL_MINOR_VERSION, &strings.minorVersion);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &strings.maxTextureSize);
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &strings.textureUnits);
    // GL returns the smallest and largest size as a pair, of which the second is kept, with its
    // fraction cut off. The zeros stand if the query writes nothing.
    GLfloat pointSizes[2] = {0.0f, 0.0f};
    glGetFloatv(GL_POINT_SIZE_RANGE, pointSizes);
    strings.maxPointSize = static_cast<int32_t>(pointSizes[1]);
    strings.videoMemoryMegabytes = ReadVideoMemoryMegabytes();
    const std::lock_guard<std::mutex> hold(g_driverStringsLock);
    g_driverStrings = std::move(strings);
}

// The vertex stage of the fixed program, also given to effect passes that bring no vertex source.
// The prelude is a constant-initialised pointer, so it is ready when this string is built at
// program start.
const std::string kStandardVertexSource = std::string(kDeviceVertexPrelude) + R"(
uniform mat4 u_wvp;
void main()
{
    DeviceVertexOut(u_wvp);
}
)";

// Without a texture the texel counts as white, so the product with the vertex colour leaves that
// colour unchanged. Op codes 2 and 3 select one input and other codes multiply. Alpha is rounded
// to a whole number from 0 to 255 before the test, so that comparing for equality with the
// reference is exact: 0.5 gives floor(128.0) = 128. An alpha function of 0 turns the test off.
// Specular is added to the colour alone, so it does not affect the test.
const char* kFixedFragmentSource = R"(#version 330 core
in vec4 v_diffuse;
in vec4 v_specular;
in vec2 v_uv;
uniform sampler2D u_tex;
uniform int u_hasTex;
uniform int u_colorOp;
uniform int u_alphaOp;
uniform int u_specularOn;
uniform int u_alphaFunc;
uniform float u_alphaRef;
out vec4 o_color;
bool AlphaPasses(float a)
{
    float v = floor(a * 255.0 + 0.5);
    if (u_alphaFunc == 1) return false;
    if (u_alphaFunc == 2) return v < u_alphaRef;
    if (u_alphaFunc == 3) return v == u_alphaRef;
    if (u_alphaFunc == 4) return v <= u_alphaRef;
    if (u_alphaFunc == 5) return v > u_alphaRef;
    if (u_alphaFunc == 6) return v != u_alphaRef;
    if (u_alphaFunc == 7) return v >= u_alphaRef;
    return true;
}
vec4 Op(int op, vec4 t, vec4 d)
{
    if (op == 2) return t;
    if (op == 3) return d;
    return t * d;
}
void main()
{
    vec4 t = u_hasTex != 0 ? texture(u_tex, v_uv) : vec4(1.0);
    vec4 c = vec4(Op(u_colorOp, t, v_diffuse).rgb, Op(u_alphaOp, t, v_diffuse).a);
    if (u_specularOn != 0) c.rgb = min(c.rgb + v_specular.rgb, vec3(1.0));
    if (u_alphaFunc != 0 && !AlphaPasses(c.a)) discard;
    o_color = c;
}
)";

// A number outside the listed factors, 0 included, becomes GL_ONE, so GL is not handed an invalid
// enum.
GLenum BlendFactor(uint32_t b)
{
    switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ONE;
    }
}

// Addition is the default branch, so it also serves a value that names no operation.
GLenum BlendOp(uint32_t op)
{
    switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

// D3DCMP_ALWAYS is reached through the default, so an unset state of 0 lets everything pass.
GLenum CompareFunc(uint32_t f)
{
    switch (f) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

// Returns the GL mode and sets indexCount to the number of indices that primCount primitives use.
// Two triangles take 6 indices as a list but 4 as a strip or fan, and three joined lines take 4.
// Lists of triangles and unknown types share the default. A count of 0 would still give a strip 2
// indices, so the indexed draw refuses 0 before calling this.
GLenum PrimitiveMode(D3DPRIMITIVETYPE t, uint32_t primCount, uint32_t& indexCount)
{
    switch (t) {
    case D3DPT_POINTLIST: indexCount = primCount; return GL_POINTS;
    case D3DPT_LINELIST: indexCount = primCount * 2; return GL_LINES;
    case D3DPT_LINESTRIP: indexCount = primCount + 1; return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP: indexCount = primCount + 2; return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: indexCount = primCount + 2; return GL_TRIANGLE_FAN;
    default: indexCount = primCount * 3; return GL_TRIANGLES;
    }
}

// GL layout of a texture format: internal format, upload format and type, swizzle.
struct GlFormat {
    // The first three fields go to glTexImage2D. The swizzle names, for each of the sampled r, g,
    // b and a, the stored channel or constant it is read from.
    GLint internal;
    GLenum format;
    GLenum type;
    std::array<GLint, 4> swizzle;
};

// Covers uncompressed formats the device can sample. For others it returns false and leaves `out`
// untouched; callers then use a fallback or refuse the copy.
bool GlFormatOf(D3DFORMAT f, GlFormat& out)
{
    const std::array<GLint, 4> rgba = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    // For formats whose top bits are filler: alpha reads as 1 whatever those bits hold.
    const std::array<GLint, 4> rgb1 = {GL_RED, GL_GREEN, GL_BLUE, GL_ONE};
    switch (f) {
    // The reversed packed type puts the first named component in the lowest bits of the 32-bit
    // word. With GL_BGRA that is blue in bits 0 to 7 and alpha in bits 24 to 31, so 0x80FF0000 is
    // red at about half alpha.
    case D3DFMT_A8R8G8B8: out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rgba}; return true;
    case D3DFMT_X8R8G8B8: out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rgb1}; return true;
    case D3DFMT_A8B8G8R8: out = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV, rgba}; return true;
    case D3DFMT_X8B8G8R8: out = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV, rgb1}; return true;
    // The plain 5_6_5 type has its first component, red, in the top bits, which already matches
    // the format's name. GL samples alpha as 1 from storage without an alpha channel, so the
    // ordinary swizzle serves.
    case D3DFMT_R5G6B5: out = {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, rgba}; return true;
    case D3DFMT_A1R5G5B5: out = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, rgba}; return true;
    case D3DFMT_X1R5G5B5: out = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, rgb1}; return true;
    case D3DFMT_A4R4G4B4: out = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, rgba}; return true;
    case D3DFMT_X4R4G4B4: out = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, rgb1}; return true;
    // The core profile has no alpha-only format, so the byte is stored as red and routed to alpha,
    // with colour reading as 0.
    case D3DFMT_A8: out = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}}; return true;
    // One stored byte is spread over r, g and b to give grey, with alpha fixed at 1.
    case D3DFMT_L8: out = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_ONE}}; return true;
    // The low byte of each texel is luminance and lands in red; the high byte is alpha and lands
    // in green. The swizzle moves them to their places.
    case D3DFMT_A8L8: out = {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_GREEN}}; return true;
    default: return false;
    }
}

// Each pair shares a case because its two formats have the same block layout and differ just in
// whether the colours were multiplied by alpha beforehand, which the upload leaves as it is.
// Returns 0 for anything else.
GLenum CompressedFormat(D3DFORMAT f)
{
    switch (f) {
    case D3DFMT_DXT1: return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    case D3DFMT_DXT2: case D3DFMT_DXT3: return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    case D3DFMT_DXT4: case D3DFMT_DXT5: return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    default: return 0;
    }
}

// Returns 0 after printing the compiler's log when the source does not compile; the failed shader
// object is deleted first.
GLuint CompileShader(GLenum stage, const char* source)
{
    GLuint s = glCreateShader(stage);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log - 1, nullptr, log);
        std::fprintf(stderr, "shader compile failed: %s\n", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Builds a program or returns 0. Both stages are compiled before either result is checked, so one
// run prints the errors of both, and a stage that did compile is deleted if the other did not.
GLuint LinkProgram(const char* vertex, const char* fragment)
{
    GLuint vs = CompileShader(GL_VERTEX_SHADER, vertex);
    GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragment);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    // Attribute bindings take effect at link time, so they have to come before glLinkProgram. They
    // give a vertex source without layout qualifiers the same slots that SetupVertexLayout fills.
    glBindAttribLocation(p, 0, "a_pos");
    glBindAttribLocation(p, 1, "a_diffuse");
    glBindAttribLocation(p, 2, "a_specular");
    glBindAttribLocation(p, 3, "a_uv");
    glLinkProgram(p);
    // The shaders are still attached, so GL just marks them and frees them together with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log - 1, nullptr, log);
        std::fprintf(stderr, "program link failed: %s\n", log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// The device's own copy of a sampler's settings. SetSamplerState changes it and sets `dirty`;
// ApplySamplers writes it to the GL sampler object and clears the flag. It starts dirty so that
// the defaults are written at first use.
struct SamplerState {
    uint32_t mag = D3DTEXF_POINT, min = D3DTEXF_POINT, addressU = D3DTADDRESS_WRAP,
             addressV = D3DTADDRESS_WRAP, maxAnisotropy = 1;
    bool dirty = true;
};

// Setters mostly record state, and the draw calls turn it into GL calls: BindTargets attaches the
// targets, CurrentProgram chooses the shaders, Stream and SetupVertexLayout supply the vertices,
// and ApplyRenderStates and ApplySamplers write the rest. The device holds a reference on each
// bound texture and surface. GL calls need this device's context current on the calling thread;
// Init and Reset make it so.
class GlDevice final : public GfxDevice {
public:
    ~GlDevice() override;
    bool Init(void* window, const D3DPRESENT_PARAMETERS& params);

    HRESULT TestCooperativeLevel() override { return D3D_OK; }
    HRESULT Reset(const D3DPRESENT_PARAMETERS& params) override;
    HRESULT Present() override;
    // Starting a frame is one of the points where queued GL deletions are carried out, Present
    // being another.
    HRESULT BeginScene() override { inScene_ = true; DrainDeletes(); return D3D_OK; }
    HRESULT EndScene() override { inScene_ = false; return D3D_OK; }
    HRESULT Clear(uint32_t flags, D3DCOLOR color, float z, uint32_t stencil) override;

    // The caller receives a reference of its own and has to release it.
    GfxSurface* GetBackBuffer() override { backBuffer_->AddRef(); return backBuffer_; }
    HRESULT SetRenderTarget(uint32_t index, GfxSurface* surface) override;
    GfxSurface* GetRenderTarget(uint32_t index) override;
    HRESULT SetDepthStencilSurface(GfxSurface* surface) override;
    GfxSurface* GetDepthStencilSurface() override;
    HRESULT GetRenderTargetData(GfxSurface* renderTarget, GfxTexture* destination) override;
    HRESULT CopyTexture(GfxTexture* source, GfxTexture* destination) override;
    HRESULT StretchRect(GfxSurface* source, GfxSurface* destination) override;

    HRESULT SetRenderState(uint32_t state, uint32_t value) override;
    uint32_t GetRenderState(uint32_t state) const override
    {
        // A state number past the array reads as 0 rather than as an error.
        return state < kRenderStateCount ? rs_[state] : 0;
    }
    HRESULT SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) override;
    HRESULT SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override;
    HRESULT SetTransform(uint32_t type, const D3DXMATRIX& matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9& viewport) override;
    HRESULT SetTexture(uint32_t stage, GfxTexture* texture) override;
    // Stored without a check; a format with no position bit is refused at the next draw, when
    // SetupVertexLayout reads it.
    HRESULT SetFVF(uint32_t fvf) override { fvf_ = fvf; return D3D_OK; }
    // Nothing to undo here: CurrentProgram picks the program afresh for each draw.
    HRESULT ClearShaders() override { return D3D_OK; }
    void SetEffectPass(GfxEffect* effect, uint32_t technique, uint32_t pass) override;
    void CompileEffect(GfxEffect* effect) override;

    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t vertexCount, uint32_t primCount,
                                   const uint16_t* indices, const void* vertices,
                                   uint32_t stride) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primCount, const void* vertices,
                            uint32_t stride) override;

    const D3DPRESENT_PARAMETERS& PresentParameters() const override { return params_; }
    uint32_t DrawCallCount() const override { return drawCalls_; }
    void ClearDrawCallCount() override { drawCalls_ = 0; }

    bool ReadBackBuffer(std::vector<uint8_t>& pixels, uint32_t& w, uint32_t& h);

private:
    bool CreateBackBuffer();
    void DestroyBackBuffer();
    bool BindTargets();
    GLuint TextureName(GfxTexture* t);
    GLuint RenderbufferName(GfxSurface* s);
    void UploadTexture(GfxTexture* t);
    void ApplyRenderStates();
    void ApplySamplers(GfxTexture* tex, uint32_t unit, uint32_t sampler);
    GLuint CurrentProgram();
    void DrainDeletes();
    // Uses the same threshold of 2 as CreateBackBuffer, so it is true exactly when the resolve
    // framebuffer was made.
    bool Multisampled() const { return params_.MultiSampleType >= 2; }
    void BindBackBufferForRead();
    bool ReadSurface(GfxSurface* s, uint8_t* bgra, uint32_t pitch);
    // The size a target of `size` pixels is drawn at: 1/divisor_, at least one pixel.
    uint32_t Drawn(uint32_t size) const { return std::max(1u, (size + divisor_ - 1) / divisor_); }
    // Reads the bound read framebuffer, drawn at the reduced size, into `bgra` at the full
    // `width` x `height`, each drawn pixel repeated over the pixels it stands for.
    bool ReadFullSize(uint32_t width, uint32_t height, uint8_t* bgra, uint32_t pitch);

    SDL_Window* window_ = nullptr;
    // True when Init created the window itself. The destructor leaves a window handed in by the
    // caller alone.
    bool ownsWindow_ = false;
    SDL_GLContext context_ = nullptr;
    // Number of this device's context. A GL name stored on a texture or surface may be used just
    // when the number stored beside it equals this one.
    uint32_t gen_ = 0;
    D3DPRESENT_PARAMETERS params_{};
    bool s3tc_ = false;
    // Set in Init before the first storage is made. Storage, viewports, blits and read-back all go
    // through it, so it must not change while targets exist. Sizes round up: 1280 at a divisor of
    // 3 is (1280 + 2) / 3 = 427.
    uint32_t divisor_ = 1;  // every target is drawn at 1/divisor_ of its size in each direction

    // Holds one reference of its own. While the back buffer is also bound as target 0, targets_
    // holds a second one, so binding another target does not free it.
    GfxSurface* backBuffer_ = nullptr;
    GfxSurface* autoDepth_ = nullptr;
    GLuint backColor_ = 0;       // renderbuffer of the back buffer (multisampled when asked)
    GLuint resolveFbo_ = 0, resolveColor_ = 0;  // its single-sample copy, made only when multisampled
    // drawFbo_ carries the bound targets and is rebuilt by BindTargets. readFbo_ gets its
    // attachment anew for each read or copy.
    GLuint drawFbo_ = 0, readFbo_ = 0;
    // Index i is attached at GL_COLOR_ATTACHMENT0 + i; a null entry means that output is
    // discarded.
    std::array<GfxSurface*, 4> targets_{};
    GfxSurface* depth_ = nullptr;
    // Set when the bound surfaces change or another operation has altered drawFbo_, so that
    // BindTargets rebuilds the attachments. Code that attaches something else there has to set it.
    bool targetsDirty_ = true;
    // The viewport set since render target 0 was last set (none: the whole target).
    D3DVIEWPORT9 viewport_{};
    bool viewportSet_ = false;
    // Covers a change of viewport alone. After a change of target BindTargets applies the viewport
    // in any case.
    bool viewportDirty_ = true;
    // The viewport in force, kept inside render target 0.
    D3DVIEWPORT9 CurrentViewport() const;
    void ApplyViewport();

    // Raw values indexed by state number, kept as given and translated at each draw.
    uint32_t rs_[kRenderStateCount] = {};
    std::array<SamplerState, 8> samplers_{};
    std::array<GLuint, 8> samplerNames_{};
    std::array<GfxTexture*, 8> textures_{};
    uint32_t colorOp_ = D3DTOP_MODULATE, alphaOp_ = D3DTOP_MODULATE;
    D3DXMATRIX world_{}, view_{}, projection_{};
    uint32_t fvf_ = 0;

    GLuint fixedProgram_ = 0;
    // Uniform locations of a program, looked up the first time it draws.
    struct ProgramUniforms {
        // GL's own value for a uniform the program does not have. glUniform calls ignore it, so
        // the draw code can set these without asking which program is in use.
        GLint viewport = -1, wvp = -1, tex = -1, hasTex = -1, colorOp = -1, alphaOp = -1;
        GLint specularOn = -1, alphaFunc = -1, alphaRef = -1, screen = -1, viewOrigin = -1;
        // Effect parameters by index; filled for the effect the program belongs to.
        std::vector<GLint> parameters;
        bool parametersKnown = false;
    };
    std::unordered_map<GLuint, ProgramUniforms> uniforms_;
    ProgramUniforms& UniformsOf(GLuint program);
    // Attribute pointers for the vertex format, the vertices starting at `base` in the buffer.
    bool SetupVertexLayout(uint32_t stride, size_t base, const ProgramUniforms& uniforms);
    // Streamed vertices and indices: each draw's data goes to the next free part of a buffer
    // that is kept; only when it is full is its storage orphaned and writing starts over.
    struct StreamBuffer {
        // `used` is the first byte after the last write. A capacity of 0 makes the first write
        // allocate the storage.
        GLenum target = 0;
        GLuint name = 0;
        size_t capacity = 0;
        size_t used = 0;
    };
    StreamBuffer vertexStream_, indexStream_;
    // Writes the bytes to the stream (bound); returns their offset in the buffer.
    static size_t Stream(StreamBuffer& stream, const void* data, size_t bytes, size_t alignment);
    // Kept without taking a reference, so the effect has to stay alive until SetEffectPass names
    // another one or null.
    GfxEffect* effect_ = nullptr;
    // Techniques count from 1 and passes from 0. Technique 0 selects the fixed program.
    uint32_t effectTechnique_ = 0, effectPass_ = 0;
    GLuint vao_ = 0, vbo_ = 0, ebo_ = 0;
    uint32_t drawCalls_ = 0;
    bool inScene_ = false;
};

// The test setting ZV_RENDER_DIVISOR (1 when unset or not a number from 1 to 16): every target is
// drawn at 1/N of its size in each direction. A software driver's cost is its pixels; a test
// that runs thousands of frames through the program's drawing sets it, while the program still
// sees every size it asked for and reads back pixels at that size.
uint32_t RenderDivisorSetting()
{
    const char* text = std::getenv("ZV_RENDER_DIVISOR");
    if (!text) return 1;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    // The whole text has to be a number in range: "4" gives 4, while "4x" and "17" give 1.
    return (end != text && *end == '\0' && n >= 1 && n <= 16) ? uint32_t(n) : 1;
}

D3DXMATRIX Identity()
{
    D3DXMATRIX m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
}

// With row vectors the left matrix acts first, so world times view times projection takes a point
// through them in that order.
D3DXMATRIX Multiply(const D3DXMATRIX& a, const D3DXMATRIX& b)
{
    D3DXMATRIX r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

// Also runs for a device whose Init stopped early, so each part checks what exists. References are
// given back first and the GL objects go afterwards, the context last.
GlDevice::~GlDevice()
{
    for (auto*& t : textures_) {
        if (t) t->Release();
        t = nullptr;
    }
    if (effect_) effect_ = nullptr;
    // Releases the bound targets and the depth surface once each.
    DestroyBackBuffer();
    if (context_) {
        // Names can be deleted just while their context is current, so the queue is emptied here,
        // before the context goes. Names still 0 after an early failure do no harm, because the GL
        // delete calls skip 0.
        SDL_GL_MakeCurrent(window_, context_);
        DrainDeletes();
        if (fixedProgram_) glDeleteProgram(fixedProgram_);
        glDeleteSamplers(GLsizei(samplerNames_.size()), samplerNames_.data());
        glDeleteFramebuffers(1, &drawFbo_);
        glDeleteFramebuffers(1, &readFbo_);
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ebo_);
        glDeleteVertexArrays(1, &vao_);
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(context_);
    }
    if (ownsWindow_ && window_) SDL_DestroyWindow(window_);
}

// Stops at the first failure and returns false; the destructor then clears up what was made. The
// order matters: attributes before the window and context, context before any GL call, and the
// divisor before the back buffer's storage.
bool GlDevice::Init(void* window, const D3DPRESENT_PARAMETERS& params)
{
    params_ = params;
    if (params_.BackBufferWidth == 0) params_.BackBufferWidth = 1280;
    if (params_.BackBufferHeight == 0) params_.BackBufferHeight = 720;
    divisor_ = RenderDivisorSetting();
    // Starts SDL's video part if the program has not done so already.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // SDL reads these attributes when it creates the window and the context, so setting them later
    // would have no effect on either.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window_ = static_cast<SDL_Window*>(window);
    // With no window given, a hidden one of the back buffer's size is made, because a GL context
    // needs a window to be created on.
    if (!window_) {
        window_ = SDL_CreateWindow("ZARVENHOLD", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   int(params_.BackBufferWidth), int(params_.BackBufferHeight),
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) return false;
        ownsWindow_ = true;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) return false;
    SDL_GL_MakeCurrent(window_, context_);
    // Applies to the current context, hence after SDL_GL_MakeCurrent. D3DPRESENT_INTERVAL_ONE
    // waits for the display's refresh; other values present without waiting.
    SDL_GL_SetSwapInterval(params_.PresentationInterval == D3DPRESENT_INTERVAL_ONE ? 1 : 0);
    gen_ = g_nextGeneration.fetch_add(1);
    NoteDriverStrings();
    // Decides whether UploadTexture hands compressed blocks to GL or decodes them first.
    s3tc_ = SDL_GL_ExtensionSupported("GL_EXT_texture_compression_s3tc") == SDL_TRUE;

    fixedProgram_ = LinkProgram(kStandardVertexSource.c_str(), kFixedFragmentSource);
    if (!fixedProgram_) return false;
    // The core profile draws nothing without a bound vertex array object, so one is made and used
    // for all draws.
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    // Just names so far: with capacity 0, the first call of Stream allocates the storage.
    vertexStream_ = StreamBuffer{GL_ARRAY_BUFFER, vbo_, 0, 0};
    indexStream_ = StreamBuffer{GL_ELEMENT_ARRAY_BUFFER, ebo_, 0, 0};
    glGenFramebuffers(1, &drawFbo_);
    glGenFramebuffers(1, &readFbo_);
    glGenSamplers(GLsizei(samplerNames_.size()), samplerNames_.data());
    world_ = view_ = projection_ = Identity();
    // Device defaults of the render states the presets and drawing touch.
    rs_[D3DRS_ZENABLE] = 0;
    rs_[D3DRS_ZWRITEENABLE] = 1;
    // Needed although the array starts at zero: 0 would be translated to GL_ALWAYS and the depth
    // test would let everything through.
    rs_[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs_[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs_[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs_[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs_[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    rs_[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    rs_[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
    rs_[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs_[D3DRS_CULLMODE] = D3DCULL_NONE;
    // One bit per channel, all four on. Left at 0, draws would change no colour at all.
    rs_[D3DRS_COLORWRITEENABLE] = 0xF;
    rs_[D3DRS_SPECULARENABLE] = 0;
    return CreateBackBuffer();
}

// Makes the back buffer and its depth surface from params_ and binds both. The old ones have to be
// gone already, since the GL names are overwritten here; Reset calls DestroyBackBuffer first.
bool GlDevice::CreateBackBuffer()
{
    const uint32_t w = params_.BackBufferWidth, h = params_.BackBufferHeight;
    // Types 0 and 1 both give 0, which selects ordinary storage; a type of 4 gives four samples.
    const uint32_t samples = params_.MultiSampleType >= 2 ? uint32_t(params_.MultiSampleType) : 0;
    backBuffer_ = GfxSurface::CreateStandalone(GfxSurface::Kind::BackBuffer, w, h, D3DFMT_X8R8G8B8,
                                               samples);
    if (!backBuffer_) return false;
    // The storage, at the size the back buffer is drawn at; its depth surface is sized by its own
    // storage below.
    const GLsizei dw = GLsizei(Drawn(w)), dh = GLsizei(Drawn(h));
    glGenRenderbuffers(1, &backColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, backColor_);
    if (samples)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, GLsizei(samples), GL_RGBA8, dw, dh);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, dw, dh);
    if (samples) {
        glGenFramebuffers(1, &resolveFbo_);
        glGenRenderbuffers(1, &resolveColor_);
        glBindRenderbuffer(GL_RENDERBUFFER, resolveColor_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, dw, dh);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
        // Attached once and left so for the life of this back buffer, unlike the attachments of
        // drawFbo_ and readFbo_.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_);
    }
    if (params_.EnableAutoDepthStencil) {
        // Takes the same sample count as the colour storage, because a framebuffer with differing
        // sample counts is incomplete. Its GL storage is made later, when RenderbufferName is
        // first asked for it.
        autoDepth_ = GfxSurface::CreateStandalone(GfxSurface::Kind::DepthStencil, w, h,
                                                  params_.AutoDepthStencilFormat
                                                      ? params_.AutoDepthStencilFormat
                                                      : D3DFMT_D24X8,
                                                  samples);
    }
    for (auto*& s : targets_) {
        if (s) s->Release();
        s = nullptr;
    }
    targets_[0] = backBuffer_;
    // The binding gets its own reference, beside the one in backBuffer_, so that SetRenderTarget
    // can release what it replaces.
    backBuffer_->AddRef();
    if (depth_) depth_->Release();
    // Null when no automatic depth surface was asked for, which leaves depth testing off until the
    // program binds one.
    depth_ = autoDepth_;
    if (depth_) depth_->AddRef();
    targetsDirty_ = true;
    viewportSet_ = false;
    return true;
}

// Drops the bound targets as well, including surfaces the program had set. Pointers and names are
// cleared afterwards, so a second call finds nothing left to release.
void GlDevice::DestroyBackBuffer()
{
    for (auto*& s : targets_) {
        if (s) s->Release();
        s = nullptr;
    }
    if (depth_) depth_->Release();
    depth_ = nullptr;
    if (autoDepth_) autoDepth_->Release();
    autoDepth_ = nullptr;
    if (backBuffer_) backBuffer_->Release();
    backBuffer_ = nullptr;
    // Without a context, after an early failure in Init, there are no GL names and no GL call may
    // be made.
    if (context_) {
        glDeleteRenderbuffers(1, &backColor_);
        if (resolveColor_) glDeleteRenderbuffers(1, &resolveColor_);
        if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
    }
    backColor_ = resolveColor_ = resolveFbo_ = 0;
}

// Keeps the context and its number, so texture names, programs and render states stay valid. The
// targets, depth surface and viewport return to the new back buffer's. A width or height of 0 is
// replaced as in Init.
HRESULT GlDevice::Reset(const D3DPRESENT_PARAMETERS& params)
{
    SDL_GL_MakeCurrent(window_, context_);
    DestroyBackBuffer();
    params_ = params;
    if (params_.BackBufferWidth == 0) params_.BackBufferWidth = 1280;
    if (params_.BackBufferHeight == 0) params_.BackBufferHeight = 720;
    SDL_GL_SetSwapInterval(params_.PresentationInterval == D3DPRESENT_INTERVAL_ONE ? 1 : 0);
    if (!CreateBackBuffer()) return D3DERR_NOTAVAILABLE;
    // A reset back buffer starts black, so that nothing the new storage held reaches the window. A
    // new device's back buffer is left to its creator, whose start-up clears it once.
    Clear(D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    return D3D_OK;
}

void GlDevice::DrainDeletes()
{
    // Other code queues the names instead of deleting them, and they are deleted here, where the
    // device's context is current. A name from another context must be skipped: the same number
    // may belong to a live object in this one.
    for (const PendingDelete& d : TakePendingDeletes()) {
        if (d.generation != gen_) continue;  // belongs to a context that no longer exists
        switch (d.kind) {
        case PendingDelete::Texture: glDeleteTextures(1, &d.name); break;
        case PendingDelete::Renderbuffer: glDeleteRenderbuffers(1, &d.name); break;
        case PendingDelete::Program:
            // GL may hand a deleted program's name to a new program, which would then find the old
            // program's uniform locations in this cache.
            uniforms_.erase(d.name);
            glDeleteProgram(d.name);
            break;
        }
    }
}

// Binds the back buffer's colour as the read framebuffer. A single-sample back buffer is read
// where it was drawn; a multisampled one is first resolved into its single-sample copy, since a
// multisampled source can be neither scaled nor flipped by a blit nor read by glReadPixels.
void GlDevice::BindBackBufferForRead()
{
    const GLint w = GLint(Drawn(params_.BackBufferWidth)), h = GLint(Drawn(params_.BackBufferHeight));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, backColor_);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, 0, 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    targetsDirty_ = true;
    if (!Multisampled()) return;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    // An enabled scissor test would clip the blit.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Source and destination rectangles are equal, as GL requires when it resolves a multisampled
    // framebuffer.
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Leaves the resolved copy bound for reading, so callers go on in the same way for either kind
    // of back buffer.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
}

HRESULT GlDevice::Present()
{
    DrainDeletes();
    int dw = 0, dh = 0;
    // The size in pixels, which on a high-density display can be larger than the window's size in
    // SDL units.
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    const GLint w = GLint(Drawn(params_.BackBufferWidth)), h = GLint(Drawn(params_.BackBufferHeight));
    // One full-screen pass: the composed back buffer straight onto the whole window, which the
    // blit covers, so the window needs no clear first. Rows are stored top-down; the window's row
    // 0 is at the bottom.
    BindBackBufferForRead();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The destination runs from dh down to 0, which turns the image over: with both heights 720,
    // source row 0 lands in window row 719, the top one. Equal sizes are copied exactly; otherwise
    // the image is scaled with linear filtering.
    glBlitFramebuffer(0, 0, w, h, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT,
                      (dw == w && dh == h) ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(window_);
    targetsDirty_ = true;
    return D3D_OK;
}

// Returns the full requested size even when less was drawn: four bytes per pixel in the order B,
// G, R, A, with the top row first because that is how targets are stored.
bool GlDevice::ReadBackBuffer(std::vector<uint8_t>& pixels, uint32_t& w, uint32_t& h)
{
    w = params_.BackBufferWidth;
    h = params_.BackBufferHeight;
    pixels.assign(size_t(w) * h * 4, 0);
    BindBackBufferForRead();
    return ReadFullSize(w, h, pixels.data(), w * 4);
}

bool GlDevice::ReadFullSize(uint32_t width, uint32_t height, uint8_t* bgra, uint32_t pitch)
{
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (divisor_ == 1) {
        // GL counts the row length in pixels while the pitch is in bytes: 5120 / 4 = 1280. The
        // pitch therefore has to be a multiple of 4. The setting is put back to 0 afterwards so
        // that later reads are tightly packed.
        glPixelStorei(GL_PACK_ROW_LENGTH, GLint(pitch / 4));
        glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bgra);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        return glGetError() == GL_NO_ERROR;
    }
    const uint32_t dw = Drawn(width), dh = Drawn(height);
    std::vector<uint32_t> drawn(size_t(dw) * dh);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, GLsizei(dw), GLsizei(dh), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, drawn.data());
    // With a divisor of 4, full-size pixel (5, 9) is read from drawn pixel (1, 2). Drawn rounds
    // up, so the last index stays inside: a width of 10 is drawn as 3 pixels, and x = 9 reads
    // index 2.
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t* from = drawn.data() + size_t(y / divisor_) * dw;
        uint8_t* row = bgra + size_t(y) * pitch;
        for (uint32_t x = 0; x < width; ++x) std::memcpy(row + size_t(x) * 4, &from[x / divisor_], 4);
    }
    return glGetError() == GL_NO_ERROR;
}

// Returns the GL name to bind, uploading first if the texture is new to this context or its pixels
// changed. Null gives 0, which unbinds. An upload leaves unit 0 active, so call this before
// choosing a texture unit.
GLuint GlDevice::TextureName(GfxTexture* t)
{
    if (!t) return 0;
    // The stored name came from another context, so it is forgotten rather than deleted, and the
    // pixels are marked for a new upload.
    if (t->deviceGeneration != gen_) {
        t->deviceName = 0;
        t->deviceGeneration = gen_;
        t->MarkDirty();
    }
    if (t->deviceName == 0 || t->TakeDirty()) UploadTexture(t);
    return t->deviceName;
}

// Fills level 0 by one of four routes: empty storage for a render target, compressed blocks, a
// plain format from GlFormatOf, or the fallback for what cannot be sampled.
void GlDevice::UploadTexture(GfxTexture* t)
{
    const D3DSURFACE_DESC& d = t->Desc();
    const bool fresh = t->deviceName == 0;
    if (fresh) glGenTextures(1, &t->deviceName);
    // Works on unit 7, so the texture bound on unit 0 stays in place.
    glActiveTexture(GL_TEXTURE0 + 7);
    glBindTexture(GL_TEXTURE_2D, t->deviceName);
    // No smaller levels are supplied, so the texture declares level 0 as its last.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // Rows are packed without padding. GL's default alignment of 4 would misread, for example, a
    // one-byte format that is 5 texels wide.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    GlFormat f{};
    if (t->IsRenderTarget()) {
        // Storage is made once. When a target is marked dirty later nothing is uploaded, so what
        // was drawn into it stays.
        if (fresh) {
            if (!GlFormatOf(d.Format, f)) f = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                                               {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}};
            // Render targets keep all four channels so that blending can read destination alpha.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(Drawn(d.Width)), GLsizei(Drawn(d.Height)), 0,
                         GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
            // The storage has real alpha, but a format without alpha still samples as 1 through
            // its swizzle.
            glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, f.swizzle.data());
        }
    } else if (GfxFormatIsCompressed(d.Format)) {
        if (s3tc_) {
            // GL checks the byte count against the size and format, so the pixel vector has to
            // hold exactly the blocks of level 0.
            glCompressedTexImage2D(GL_TEXTURE_2D, 0, CompressedFormat(d.Format), GLsizei(d.Width),
                                   GLsizei(d.Height), 0, GLsizei(t->PixelVector().size()),
                                   t->PixelVector().data());
        } else {
            // Without driver support the blocks are decoded to four bytes per pixel, in the order
            // B, G, R, A, and uploaded as an ordinary texture.
            std::vector<uint8_t> bgra(size_t(d.Width) * d.Height * 4);
            DecodeDxt(d.Format, t->PixelVector().data(), t->PixelVector().size(), d.Width, d.Height,
                      bgra.data());
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(d.Width), GLsizei(d.Height), 0, GL_BGRA,
                         GL_UNSIGNED_INT_8_8_8_8_REV, bgra.data());
        }
    } else if (GlFormatOf(d.Format, f)) {
        glTexImage2D(GL_TEXTURE_2D, 0, f.internal, GLsizei(d.Width), GLsizei(d.Height), 0, f.format,
                     f.type, t->PixelVector().data());
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, f.swizzle.data());
    } else {
        // A format the device cannot sample: a transparent texture of the same size.
        std::vector<uint8_t> zero(size_t(d.Width) * d.Height * 4, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(d.Width), GLsizei(d.Height), 0, GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, zero.data());
    }
    glActiveTexture(GL_TEXTURE0);
}

// Makes the GL storage of a standalone surface the first time it is needed in this context. There
// are no pixels to restore, so new storage has undefined contents until it is cleared or drawn.
GLuint GlDevice::RenderbufferName(GfxSurface* s)
{
    if (s->deviceGeneration != gen_) {
        s->deviceName = 0;
        s->deviceGeneration = gen_;
    }
    if (s->deviceName == 0) {
        const D3DSURFACE_DESC& d = s->Desc();
        glGenRenderbuffers(1, &s->deviceName);
        glBindRenderbuffer(GL_RENDERBUFFER, s->deviceName);
        GLenum internal = GL_RGBA8;
        // D16 gets depth alone; other depth formats get 24 bits of depth with 8 of stencil.
        // BindTargets and Clear make the same distinction, so the three have to change together.
        if (s->kind() == GfxSurface::Kind::DepthStencil)
            internal = d.Format == D3DFMT_D16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH24_STENCIL8;
        if (d.MultiSampleType >= 2)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, GLsizei(d.MultiSampleType), internal,
                                             GLsizei(Drawn(d.Width)), GLsizei(Drawn(d.Height)));
        else
            glRenderbufferStorage(GL_RENDERBUFFER, internal, GLsizei(Drawn(d.Width)), GLsizei(Drawn(d.Height)));
    }
    return s->deviceName;
}

D3DVIEWPORT9 GlDevice::CurrentViewport() const
{
    const GfxSurface* rt0 = targets_[0] ? targets_[0] : backBuffer_;
    const uint32_t w = rt0->Desc().Width, h = rt0->Desc().Height;
    if (!viewportSet_) return D3DVIEWPORT9{0, 0, w, h, 0.0f, 1.0f};
    D3DVIEWPORT9 v = viewport_;
    // Limits the corner first, so that at least one pixel remains for the size. On a target 640
    // wide, X = 600 with Width = 100 becomes a width of 40, and X = 700 becomes 639 with a width
    // of 1.
    v.X = std::min(v.X, w - 1);
    v.Y = std::min(v.Y, h - 1);
    v.Width = std::min(v.Width, w - v.X);
    v.Height = std::min(v.Height, h - v.Y);
    return v;
}

void GlDevice::ApplyViewport()
{
    const D3DVIEWPORT9 v = CurrentViewport();
    // The corner rounds down and the size rounds up: at a divisor of 4, X = 10 and Width = 30
    // become 2 and 8. Y needs no flip, because row 0 of each target is its top row.
    glViewport(GLint(v.X / divisor_), GLint(v.Y / divisor_), GLsizei(Drawn(v.Width)), GLsizei(Drawn(v.Height)));
    glDepthRange(v.MinZ, v.MaxZ);
    viewportDirty_ = false;
}

// Binds drawFbo_ and, when targetsDirty_ is set, attaches the current targets and depth surface to
// it. Draws and clears both start here, and a false result after a rebuild means GL calls the
// combination incomplete.
bool GlDevice::BindTargets()
{
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    if (!targetsDirty_) {
        if (viewportDirty_) ApplyViewport();
        return true;
    }
    GLenum buffers[4] = {GL_NONE, GL_NONE, GL_NONE, GL_NONE};
    for (uint32_t i = 0; i < targets_.size(); ++i) {
        GfxSurface* s = targets_[i];
        const GLenum attachment = GL_COLOR_ATTACHMENT0 + i;
        // The slot is emptied first, so an unset target does not keep the surface of an earlier
        // set attached.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
        if (!s) continue;
        if (s->kind() == GfxSurface::Kind::BackBuffer)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, backColor_);
        else if (s->kind() == GfxSurface::Kind::TextureLevel)
            glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, TextureName(s->Texture()), 0);
        else if (s->kind() == GfxSurface::Kind::RenderTarget)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, RenderbufferName(s));
        buffers[i] = attachment;
    }
    // Clears depth and stencil together. A D16 surface fills the depth point alone, so the stencil
    // of an earlier surface would otherwise stay attached.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    if (depth_) {
        const GLenum point = depth_->Desc().Format == D3DFMT_D16 ? GL_DEPTH_ATTACHMENT
                                                                 : GL_DEPTH_STENCIL_ATTACHMENT;
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, RenderbufferName(depth_));
    }
    // The list of draw buffers belongs to the framebuffer object. StretchRect narrows it to one,
    // so it is written again with each rebuild.
    glDrawBuffers(4, buffers);
    targetsDirty_ = false;
    // The new target 0 may differ in size, which changes both the default viewport and the limits
    // of one that was set.
    ApplyViewport();
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Clears the whole of the bound targets, not just the viewport, since glClear does not look at the
// viewport.
HRESULT GlDevice::Clear(uint32_t flags, D3DCOLOR color, float z, uint32_t stencil)
{
    if (!BindTargets()) return D3DERR_INVALIDCALL;
    GLbitfield mask = 0;
    glDisable(GL_SCISSOR_TEST);
    if (flags & D3DCLEAR_TARGET) {
        // GL applies the write masks to clears too, so they are opened here and for depth and
        // stencil below. ApplyRenderStates sets the colour and depth masks again at the next draw.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // The colour is packed as ARGB, from the top byte down: 0xFF000000 gives red, green and
        // blue 0 with alpha 1.
        glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
                     (color & 0xFF) / 255.0f, ((color >> 24) & 0xFF) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (depth_ && (flags & D3DCLEAR_ZBUFFER)) {
        glDepthMask(GL_TRUE);
        glClearDepth(z);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    // D16 has no stencil bits, so the flag is passed over for it. Without any depth surface both
    // the depth and stencil flags have no effect and the call still succeeds.
    if (depth_ && (flags & D3DCLEAR_STENCIL) && depth_->Desc().Format != D3DFMT_D16) {
        glStencilMask(0xFF);
        glClearStencil(GLint(stencil));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (mask) glClear(mask);
    return D3D_OK;
}

HRESULT GlDevice::SetRenderTarget(uint32_t index, GfxSurface* surface)
{
    // Slot 0 may not be emptied, while slots 1 to 3 accept null to unbind.
    if (index >= targets_.size() || (index == 0 && !surface)) return D3DERR_INVALIDCALL;
    // The new reference is taken before the old one is released. In the other order, setting the
    // surface that is already bound could free it in between.
    if (surface) surface->AddRef();
    if (targets_[index]) targets_[index]->Release();
    targets_[index] = surface;
    targetsDirty_ = true;
    // A new target 0 starts with a viewport over its whole area, so a caller wanting a smaller one
    // has to set it after the target.
    if (index == 0) viewportSet_ = false;
    return D3D_OK;
}

HRESULT GlDevice::SetViewport(const D3DVIEWPORT9& viewport)
{
    // An empty viewport is refused and the previous one stays. Other values are stored as given
    // and cut to the target when used, by CurrentViewport.
    if (viewport.Width == 0 || viewport.Height == 0) return D3DERR_INVALIDCALL;
    viewport_ = viewport;
    viewportSet_ = true;
    viewportDirty_ = true;
    return D3D_OK;
}

GfxSurface* GlDevice::GetRenderTarget(uint32_t index)
{
    if (index >= targets_.size() || !targets_[index]) return nullptr;
    // The caller receives its own reference and has to release it. A bad index or an empty slot
    // gives null.
    targets_[index]->AddRef();
    return targets_[index];
}

HRESULT GlDevice::SetDepthStencilSurface(GfxSurface* surface)
{
    // Null is allowed and leaves the device without depth: depth testing stays off and depth
    // clears do nothing. The new reference is taken before the old is released, as for render
    // targets.
    if (surface) surface->AddRef();
    if (depth_) depth_->Release();
    depth_ = surface;
    targetsDirty_ = true;
    return D3D_OK;
}

GfxSurface* GlDevice::GetDepthStencilSurface()
{
    if (!depth_) return nullptr;
    depth_->AddRef();
    return depth_;
}

// Attaches the surface for reading and copies its full size into `bgra`, which needs room for
// `pitch` times the height. Depth surfaces are refused.
bool GlDevice::ReadSurface(GfxSurface* s, uint8_t* bgra, uint32_t pitch)
{
    const D3DSURFACE_DESC& d = s->Desc();
    if (s->kind() == GfxSurface::Kind::BackBuffer) {
        BindBackBufferForRead();
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
        glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
        if (s->kind() == GfxSurface::Kind::TextureLevel)
            glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                   TextureName(s->Texture()), 0);
        else if (s->kind() == GfxSurface::Kind::RenderTarget)
            glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      RenderbufferName(s));
        else
            return false;
    }
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    const bool ok = ReadFullSize(d.Width, d.Height, bgra, pitch);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    targetsDirty_ = true;
    return ok;
}

HRESULT GlDevice::GetRenderTargetData(GfxSurface* renderTarget, GfxTexture* destination)
{
    if (!renderTarget || !destination || !destination->Pixels()) return D3DERR_INVALIDCALL;
    const D3DSURFACE_DESC& s = renderTarget->Desc();
    const D3DSURFACE_DESC& d = destination->Desc();
    // ReadSurface writes four bytes per pixel and does not scale, so the destination has to match
    // in size and use a four-byte format.
    if (s.Width != d.Width || s.Height != d.Height || GfxFormatBytes(d.Format) != 4)
        return D3DERR_INVALIDCALL;
    return ReadSurface(renderTarget, destination->Pixels(), destination->Pitch()) ? D3D_OK
                                                                                  : D3DERR_INVALIDCALL;
}

// Copies one colour surface to another of the same size; differing sizes and the back buffer are
// refused.
HRESULT GlDevice::StretchRect(GfxSurface* source, GfxSurface* destination)
{
    if (!source || !destination) return D3DERR_INVALIDCALL;
    const D3DSURFACE_DESC& s = source->Desc();
    const D3DSURFACE_DESC& d = destination->Desc();
    if (s.Width != d.Width || s.Height != d.Height) return D3DERR_INVALIDCALL;
    // Attaches a surface as the only colour source or destination. Returns false for kinds that
    // cannot take part, such as depth surfaces.
    auto attach = [this](GLenum point, GfxSurface* surface) {
        glFramebufferRenderbuffer(point, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
        glFramebufferTexture2D(point, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        if (surface->kind() == GfxSurface::Kind::TextureLevel)
            glFramebufferTexture2D(point, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, TextureName(surface->Texture()), 0);
        else if (surface->kind() == GfxSurface::Kind::RenderTarget)
            glFramebufferRenderbuffer(point, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, RenderbufferName(surface));
        else
            return false;
        return true;
    };
    if (source->kind() == GfxSurface::Kind::BackBuffer || destination->kind() == GfxSurface::Kind::BackBuffer)
        return D3DERR_INVALIDCALL;
    // Errors left by earlier calls are not this copy's.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
    const bool readOk = attach(GL_READ_FRAMEBUFFER, source);
    // The target framebuffer takes the destination; it is attached anew at the next draw.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFbo_);
    // The draw framebuffer still has the attachments of the last draw. Depth and the other colour
    // slots are removed, since one with a different sample count would make it incomplete for this
    // copy.
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    for (GLenum i = 1; i < 4; ++i) {
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_RENDERBUFFER, 0);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
    }
    const bool drawOk = readOk && attach(GL_DRAW_FRAMEBUFFER, destination);
    bool ok = false;
    if (drawOk) {
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        const GLint w = GLint(Drawn(s.Width)), h = GLint(Drawn(s.Height));
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        ok = glGetError() == GL_NO_ERROR;
    }
    // Takes the source off again, so that readFbo_ does not keep an attachment to it.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // drawFbo_ now holds the destination and a single draw buffer, so the next draw has to rebuild
    // it.
    targetsDirty_ = true;
    return ok ? D3D_OK : D3DERR_INVALIDCALL;
}

// Copies in two directions: from a render target into a texture's CPU pixels, or from CPU pixels
// into a render target. Sizes may differ; the common upper-left part is copied.
HRESULT GlDevice::CopyTexture(GfxTexture* source, GfxTexture* destination)
{
    if (!source || !destination) return D3DERR_INVALIDCALL;
    const D3DSURFACE_DESC& s = source->Desc();
    const D3DSURFACE_DESC& d = destination->Desc();
    if (source->IsRenderTarget()) {
        if (!destination->Pixels() || GfxFormatBytes(d.Format) != 4) return D3DERR_INVALIDCALL;
        // Read into a tightly packed buffer first, because the destination may have another size
        // and pitch.
        std::vector<uint8_t> tmp(size_t(s.Width) * s.Height * 4);
        GfxSurface* surface = source->GetSurfaceLevel0();
        const bool ok = ReadSurface(surface, tmp.data(), s.Width * 4);
        surface->Release();
        if (!ok) return D3DERR_INVALIDCALL;
        const uint32_t rows = std::min(s.Height, d.Height), cols = std::min(s.Width, d.Width);
        for (uint32_t y = 0; y < rows; ++y)
            std::memcpy(destination->Pixels() + size_t(y) * destination->Pitch(), tmp.data() + size_t(y) * s.Width * 4,
                        size_t(cols) * 4);
        // The CPU pixels changed, so TextureName has to upload them before the texture is next
        // drawn with.
        destination->MarkDirty();
        return D3D_OK;
    }
    if (destination->IsRenderTarget()) {
        // Fetched before unit 7 is selected, since a first use creates the storage and ends with
        // unit 0 active.
        const GLuint name = TextureName(destination);
        GlFormat f{};
        // Compressed and other formats without a plain GL layout cannot be written this way.
        if (!GlFormatOf(s.Format, f)) return D3DERR_INVALIDCALL;
        glActiveTexture(GL_TEXTURE0 + 7);
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const uint32_t texel = std::max(1u, GfxFormatBytes(s.Format));
        const uint32_t cols = std::min(s.Width, d.Width), rows = std::min(s.Height, d.Height);
        if (divisor_ == 1) {
            // The row length is in texels, so the pitch is divided by the bytes per texel. This
            // skips whatever follows the copied columns in each source row.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(source->Pitch() / texel));
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(cols), GLsizei(rows), f.format, f.type, source->Pixels());
        } else {
            // The target is drawn at the reduced size: every divisor_-th texel of the source.
            const uint32_t dw = std::min(Drawn(cols), Drawn(d.Width)), dh = std::min(Drawn(rows), Drawn(d.Height));
            // At a divisor of 4, a source 10 texels wide gives 3 columns, taken from texels 0, 4
            // and 8. Because the count rounds up, the last one picked still lies inside the
            // source.
            std::vector<uint8_t> reduced(size_t(dw) * dh * texel);
            for (uint32_t y = 0; y < dh; ++y)
                for (uint32_t x = 0; x < dw; ++x)
                    std::memcpy(&reduced[(size_t(y) * dw + x) * texel],
                                source->Pixels() + size_t(y * divisor_) * source->Pitch() + size_t(x * divisor_) * texel, texel);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(dw), GLsizei(dh), f.format, f.type, reduced.data());
        }
        // Put back to the default for uploads elsewhere that expect tightly packed rows.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glActiveTexture(GL_TEXTURE0);
        return D3D_OK;
    }
    return D3DERR_INVALIDCALL;  // CPU to CPU copies are made by the caller
}

HRESULT GlDevice::SetRenderState(uint32_t state, uint32_t value)
{
    if (state >= kRenderStateCount) return D3DERR_INVALIDCALL;
    // Values are not checked here; the translation functions give unknown ones a default at the
    // next draw.
    rs_[state] = value;
    return D3D_OK;
}

HRESULT GlDevice::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value)
{
    if (sampler >= samplers_.size()) return D3DERR_INVALIDCALL;
    SamplerState& s = samplers_[sampler];
    switch (type) {
    case D3DSAMP_MAGFILTER: s.mag = value; break;
    case D3DSAMP_MINFILTER: s.min = value; break;
    case D3DSAMP_ADDRESSU: s.addressU = value; break;
    case D3DSAMP_ADDRESSV: s.addressV = value; break;
    case D3DSAMP_MAXANISOTROPY: s.maxAnisotropy = value; break;
    // Other sampler states are accepted without effect, and returning here avoids marking the
    // sampler for a rewrite.
    default: return D3D_OK;
    }
    s.dirty = true;
    return D3D_OK;
}

HRESULT GlDevice::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value)
{
    // The fixed program has one texture stage, so settings for later stages are accepted and
    // dropped.
    if (stage != 0) return D3D_OK;
    if (type == D3DTSS_COLOROP) colorOp_ = value;
    if (type == D3DTSS_ALPHAOP) alphaOp_ = value;
    return D3D_OK;
}

HRESULT GlDevice::SetTransform(uint32_t type, const D3DXMATRIX& matrix)
{
    // Other transform types are accepted and ignored. The three kept here are multiplied together
    // at each draw.
    if (type == D3DTS_WORLD) world_ = matrix;
    else if (type == D3DTS_VIEW) view_ = matrix;
    else if (type == D3DTS_PROJECTION) projection_ = matrix;
    return D3D_OK;
}

HRESULT GlDevice::SetTexture(uint32_t stage, GfxTexture* texture)
{
    if (stage >= textures_.size()) return D3DERR_INVALIDCALL;
    // Taken before the release below, so that setting the texture already in this slot cannot free
    // it. The GL binding waits until the draw.
    if (texture) texture->AddRef();
    if (textures_[stage]) textures_[stage]->Release();
    textures_[stage] = texture;
    return D3D_OK;
}

void GlDevice::SetEffectPass(GfxEffect* effect, uint32_t technique, uint32_t pass)
{
    effect_ = effect;
    effectTechnique_ = technique;
    effectPass_ = pass;
    // Programs are built at the first use of an effect unless CompileEffect was called earlier; a
    // null effect returns drawing to the fixed program.
    if (effect_) CompileEffect(effect_);
}

void GlDevice::CompileEffect(GfxEffect* effect)
{
    // Programs belong to one context, so they are built once per context number and again after
    // the device has been replaced.
    if (!effect || (effect->programGeneration == gen_ && !effect->programs.empty())) return;
    effect->programs.clear();
    effect->programGeneration = gen_;
    for (const GfxTechniqueDesc& t : effect->Desc().techniques) {
        std::vector<uint32_t> passes;
        for (const GfxPassDesc& p : t.passes) {
            const char* vs = p.vertexSource.empty() ? kStandardVertexSource.c_str() : p.vertexSource.c_str();
            // A pass that fails to build is stored as 0, which keeps the indices of later passes
            // right; CurrentProgram then uses the fixed program for it.
            passes.push_back(LinkProgram(vs, p.fragmentSource.c_str()));
        }
        effect->programs.push_back(std::move(passes));
    }
}

GLuint GlDevice::CurrentProgram()
{
    // Technique 1 with pass 0 reads programs[0][0]. A technique or pass out of range, or a program
    // that did not build, falls through to the fixed program.
    if (effect_ && effectTechnique_ >= 1 && effectTechnique_ <= effect_->programs.size()) {
        const auto& passes = effect_->programs[effectTechnique_ - 1];
        if (effectPass_ < passes.size() && passes[effectPass_]) return passes[effectPass_];
    }
    return fixedProgram_;
}

// Binds a texture and a sampler object to the same unit, writing the sampler's settings first if
// they changed since the last use.
void GlDevice::ApplySamplers(GfxTexture* tex, uint32_t unit, uint32_t sampler)
{
    SamplerState& s = samplers_[sampler];
    const GLuint name = samplerNames_[sampler];
    if (s.dirty) {
        // Point and none become nearest and the other filters linear. No mipmap filter is used,
        // since textures carry level 0 alone.
        auto filter = [](uint32_t f) { return f == D3DTEXF_POINT || f == D3DTEXF_NONE ? GL_NEAREST : GL_LINEAR; };
        auto wrap = [](uint32_t a) {
            switch (a) {
            case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
            case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
            case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
            default: return GL_REPEAT;
            }
        };
        glSamplerParameteri(name, GL_TEXTURE_MAG_FILTER, filter(s.mag));
        glSamplerParameteri(name, GL_TEXTURE_MIN_FILTER, filter(s.min));
        glSamplerParameteri(name, GL_TEXTURE_WRAP_S, wrap(s.addressU));
        glSamplerParameteri(name, GL_TEXTURE_WRAP_T, wrap(s.addressV));
        s.dirty = false;
    }
    // The upload of a fresh texture switches the active unit: name it before choosing the unit.
    const GLuint texture = TextureName(tex);
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    // A bound sampler object takes the place of the texture's own filter and wrap settings, so one
    // texture can be drawn with different settings in turn.
    glBindSampler(unit, name);
}

// Writes the GL states in full for each draw. Clears and blits elsewhere can therefore change
// masks without restoring them.
void GlDevice::ApplyRenderStates()
{
    if (rs_[D3DRS_ALPHABLENDENABLE]) {
        glEnable(GL_BLEND);
        if (rs_[D3DRS_SEPARATEALPHABLENDENABLE]) {
            glBlendEquationSeparate(BlendOp(rs_[D3DRS_BLENDOP]), BlendOp(rs_[D3DRS_BLENDOPALPHA]));
            glBlendFuncSeparate(BlendFactor(rs_[D3DRS_SRCBLEND]), BlendFactor(rs_[D3DRS_DESTBLEND]),
                                BlendFactor(rs_[D3DRS_SRCBLENDALPHA]), BlendFactor(rs_[D3DRS_DESTBLENDALPHA]));
        } else {
            glBlendEquation(BlendOp(rs_[D3DRS_BLENDOP]));
            glBlendFunc(BlendFactor(rs_[D3DRS_SRCBLEND]), BlendFactor(rs_[D3DRS_DESTBLEND]));
        }
    } else {
        glDisable(GL_BLEND);
    }
    // With the GL depth test off no depth is written either, whatever the depth mask says, so a
    // missing depth surface needs no further care.
    if (depth_ && rs_[D3DRS_ZENABLE]) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(CompareFunc(rs_[D3DRS_ZFUNC]));
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(rs_[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    const uint32_t cw = rs_[D3DRS_COLORWRITEENABLE];
    // Bits 1, 2, 4 and 8 stand for red, green, blue and alpha: a value of 7 leaves the target's
    // alpha untouched.
    glColorMask((cw & 1) != 0, (cw & 2) != 0, (cw & 4) != 0, (cw & 8) != 0);
    glDisable(GL_SCISSOR_TEST);
    // Screen-space clockwise is GL counter-clockwise, since rows are stored top-down.
    if (rs_[D3DRS_CULLMODE] == 2 || rs_[D3DRS_CULLMODE] == 3) {
        glEnable(GL_CULL_FACE);
        // Value 3 drops faces that run counter-clockwise on screen, which GL sees as clockwise
        // and, by its default winding, as back faces. Value 2 drops the others.
        glCullFace(rs_[D3DRS_CULLMODE] == 3 ? GL_BACK : GL_FRONT);
    } else {
        glDisable(GL_CULL_FACE);
    }
}

GlDevice::ProgramUniforms& GlDevice::UniformsOf(GLuint program)
{
    auto found = uniforms_.find(program);
    if (found != uniforms_.end()) return found->second;
    // References into an unordered_map stay valid when other entries are added, so callers can
    // hold the result until the program is deleted.
    ProgramUniforms& u = uniforms_[program];
    u.viewport = glGetUniformLocation(program, "u_viewport");
    u.viewOrigin = glGetUniformLocation(program, "u_viewOrigin");
    u.wvp = glGetUniformLocation(program, "u_wvp");
    u.tex = glGetUniformLocation(program, "u_tex");
    u.hasTex = glGetUniformLocation(program, "u_hasTex");
    u.colorOp = glGetUniformLocation(program, "u_colorOp");
    u.alphaOp = glGetUniformLocation(program, "u_alphaOp");
    u.specularOn = glGetUniformLocation(program, "u_specularOn");
    u.alphaFunc = glGetUniformLocation(program, "u_alphaFunc");
    u.alphaRef = glGetUniformLocation(program, "u_alphaRef");
    u.screen = glGetUniformLocation(program, "u_screen");
    return u;
}

size_t GlDevice::Stream(StreamBuffer& stream, const void* data, size_t bytes, size_t alignment)
{
    constexpr size_t kInitialCapacity = size_t(1) << 20;
    // Rounds up to the next multiple of the alignment: with 100 bytes used and an alignment of 16,
    // the data goes to offset 112.
    size_t offset = (stream.used + alignment - 1) / alignment * alignment;
    if (bytes > stream.capacity) {
        // Grows to a power of two and at least 1 MiB: a draw of 1.5 MiB gets 2 MiB. Capacity does
        // not shrink again.
        stream.capacity = std::max(kInitialCapacity, std::bit_ceil(bytes));
        offset = stream.capacity;  // forces fresh storage below
    }
    if (offset + bytes > stream.capacity) {
        // Fresh storage; the draws still reading the old one keep it until they are done.
        glBufferData(stream.target, GLsizeiptr(stream.capacity), nullptr, GL_STREAM_DRAW);
        offset = 0;
    }
    glBufferSubData(stream.target, GLintptr(offset), GLsizeiptr(bytes), data);
    stream.used = offset + bytes;
    return offset;
}

// Walks the fields in their fixed order of position, normal, diffuse, specular and texture
// coordinates, adding up the offset. A format of XYZRHW, DIFFUSE and TEX1 puts them at 0, 16 and
// 20. The vertex buffer has to be bound, because each attribute pointer remembers the buffer bound
// at that moment, and the program has to be in use for the uniform at the end.
bool GlDevice::SetupVertexLayout(uint32_t stride, size_t base, const ProgramUniforms& uniforms)
{
    const uint32_t fvf = fvf_;
    uint32_t offset = 0;
    const bool screen = (fvf & D3DFVF_XYZRHW) != 0;
    if (!screen && !(fvf & D3DFVF_XYZ)) return false;
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, screen ? 4 : 3, GL_FLOAT, GL_FALSE, GLsizei(stride), reinterpret_cast<void*>(uintptr_t(base)));
    offset += screen ? 16 : 12;
    // Normals feed attribute 4, which only the model shader's vertex stage reads.
    if (fvf & D3DFVF_NORMAL) {
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, 3, GL_FLOAT, GL_FALSE, GLsizei(stride), reinterpret_cast<void*>(uintptr_t(base + offset)));
        offset += 12;
    } else {
        // A disabled array makes the shader read the constant set on the next line instead, here a
        // normal along -z. The other fields below follow the same pattern.
        glDisableVertexAttribArray(4);
        glVertexAttrib3f(4, 0, 0, -1);
    }
    if (fvf & D3DFVF_DIFFUSE) {
        glEnableVertexAttribArray(1);
        // GL_BGRA as the component count makes GL swap the bytes of a packed D3DCOLOR, which lie
        // in memory as B, G, R, A, and normalising maps 0 to 255 onto 0 to 1.
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride), reinterpret_cast<void*>(uintptr_t(base + offset)));
        offset += 4;
    } else {
        glDisableVertexAttribArray(1);
        // White, so that multiplying by a missing diffuse colour leaves the texture as it is.
        glVertexAttrib4f(1, 1, 1, 1, 1);
    }
    if (fvf & D3DFVF_SPECULAR) {
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride), reinterpret_cast<void*>(uintptr_t(base + offset)));
        offset += 4;
    } else {
        glDisableVertexAttribArray(2);
        // Zero, so that adding a missing specular colour changes nothing.
        glVertexAttrib4f(2, 0, 0, 0, 0);
    }
    // Bits 8 to 11 hold the number of coordinate sets. The first set is used, as two floats; the
    // stride steps over any others.
    if ((fvf >> 8) & 0xF) {
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, GLsizei(stride), reinterpret_cast<void*>(uintptr_t(base + offset)));
    } else {
        glDisableVertexAttribArray(3);
        glVertexAttrib2f(3, 0, 0);
    }
    glUniform1i(uniforms.screen, screen ? 1 : 0);
    return true;
}

// Copies the caller's vertices and indices into the stream buffers, so their memory is free again
// on return. Bad arguments, incomplete targets and a vertex format without a position are refused
// before anything is drawn.
HRESULT GlDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t vertexCount,
                                         uint32_t primCount, const uint16_t* indices,
                                         const void* vertices, uint32_t stride)
{
    if (!vertices || !indices || primCount == 0 || stride == 0) return D3DERR_INVALIDCALL;
    if (!BindTargets()) return D3DERR_INVALIDCALL;
    uint32_t indexCount = 0;
    const GLenum mode = PrimitiveMode(type, primCount, indexCount);
    const GLuint program = CurrentProgram();
    glUseProgram(program);
    // Comes before the index buffer is bound, because that binding is stored in the vertex array
    // object.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const size_t vertexBase = Stream(vertexStream_, vertices, size_t(vertexCount) * stride, 16);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    // Indices are 16 bits, two bytes each. They count from this draw's first vertex, which works
    // because the attribute pointers start at vertexBase.
    const size_t indexBase = Stream(indexStream_, indices, size_t(indexCount) * 2, 4);
    ProgramUniforms& u = UniformsOf(program);
    if (!SetupVertexLayout(stride, vertexBase, u)) return D3DERR_INVALIDCALL;

    ApplyRenderStates();
    const D3DVIEWPORT9 viewport = CurrentViewport();
    // Given at full size even when less is drawn: vertex coordinates are full-size pixels, and the
    // shader needs just their ratio to the viewport.
    glUniform2f(u.viewport, float(viewport.Width), float(viewport.Height));
    glUniform2f(u.viewOrigin, float(viewport.X), float(viewport.Y));
    const D3DXMATRIX wvp = Multiply(Multiply(world_, view_), projection_);
    // Sent without transposing, so the matrix rows become GL columns. The shader's wvp * v then
    // equals the row vector times the matrix.
    glUniformMatrix4fv(u.wvp, 1, GL_FALSE, &wvp.m[0][0]);
    glUniform1i(u.tex, 0);
    glUniform1i(u.hasTex, textures_[0] ? 1 : 0);
    glUniform1i(u.colorOp, GLint(colorOp_));
    glUniform1i(u.alphaOp, GLint(alphaOp_));
    glUniform1i(u.specularOn, rs_[D3DRS_SPECULARENABLE] ? 1 : 0);
    // Zero tells the shader to skip the test; otherwise the comparison code goes over unchanged.
    glUniform1i(u.alphaFunc, rs_[D3DRS_ALPHATESTENABLE] ? GLint(rs_[D3DRS_ALPHAFUNC]) : 0);
    // A whole number from 0 to 255, the same scale to which the shader rounds alpha.
    glUniform1f(u.alphaRef, float(rs_[D3DRS_ALPHAREF] & 0xFF));
    ApplySamplers(textures_[0], 0, 0);
    if (effect_ && program != fixedProgram_) {
        // Effect parameters: floats by count, textures on units 1 and up.
        GLint unit = 1;
        const auto& params = effect_->Desc().parameters;
        if (!u.parametersKnown) {
            // A program belongs to one effect, so its parameter list is looked up once.
            u.parameters.clear();
            // A parameter the program does not use is stored as -1, which keeps the list in step
            // with the effect's parameters; the loop below passes over it.
            for (const auto& param : params) u.parameters.push_back(glGetUniformLocation(program, param.name.c_str()));
            u.parametersKnown = true;
        }
        for (size_t i = 0; i < params.size() && i < u.parameters.size(); ++i) {
            const GLint l = u.parameters[i];
            if (l < 0) continue;
            if (params[i].texture) {
                // Parameter handles count from 1, hence i + 1. Texture unit n uses sampler n, held
                // at 7 because there are eight samplers.
                ApplySamplers(effect_->ParameterTexture(GfxHandle(i + 1)), GLuint(unit), std::min<GLuint>(GLuint(unit), 7));
                // The unit number advances just for textures the program has a uniform for, so
                // unused parameters take up no unit.
                glUniform1i(l, unit++);
                continue;
            }
            const auto& f = effect_->ParameterFloats(GfxHandle(i + 1));
            // The number of floats chooses the GL call. Sixteen are taken as a matrix, and other
            // counts from four up as an array of vec4: eight floats send two. An empty list sends
            // nothing.
            switch (f.size()) {
            case 1: glUniform1fv(l, 1, f.data()); break;
            case 2: glUniform2fv(l, 1, f.data()); break;
            case 3: glUniform3fv(l, 1, f.data()); break;
            case 16: glUniformMatrix4fv(l, 1, GL_FALSE, f.data()); break;
            default: if (f.size() >= 4) glUniform4fv(l, GLsizei(f.size() / 4), f.data()); break;
            }
        }
    }
    // Binding effect textures may have left a higher unit active.
    glActiveTexture(GL_TEXTURE0);
    glDrawElements(mode, GLsizei(indexCount), GL_UNSIGNED_SHORT, reinterpret_cast<void*>(uintptr_t(indexBase)));
    ++drawCalls_;
    return D3D_OK;
}

// Numbers the vertices 0, 1, 2 and so on and passes them to the indexed draw, which also checks
// the arguments. The indices are 16 bits, so one call can address up to 65536 vertices.
HRESULT GlDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primCount, const void* vertices,
                                  uint32_t stride)
{
    uint32_t count = 0;
    PrimitiveMode(type, primCount, count);
    std::vector<uint16_t> indices(count);
    for (uint32_t i = 0; i < count; ++i) indices[i] = uint16_t(i);
    return DrawIndexedPrimitiveUP(type, count, primCount, indices.data(), vertices, stride);
}

}  // namespace

// Describes display 0. If SDL's video part cannot be started, the defaults set here are returned
// with an empty mode list.
GfxAdapterInfo QueryGfxAdapter()
{
    GfxAdapterInfo info;
    info.currentMode = {1280, 720, 60, D3DFMT_X8R8G8B8};
    info.maxSamples = 4;
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return info;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0)
        info.currentMode = {uint32_t(mode.w), uint32_t(mode.h), uint32_t(mode.refresh_rate), D3DFMT_X8R8G8B8};
    const int count = SDL_GetNumDisplayModes(0);
    // SDL reports a failure as a negative count, in which case the loop does not run and the list
    // is filled by the fallback below.
    for (int i = 0; i < count; ++i) {
        if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w > 0 && mode.h > 0)
            info.modes.push_back({uint32_t(mode.w), uint32_t(mode.h), uint32_t(mode.refresh_rate), D3DFMT_X8R8G8B8});
    }
    // The modes come largest first; the mode list is kept in ascending order.
    std::reverse(info.modes.begin(), info.modes.end());
    // Once video has started, callers find at least one mode in the list.
    if (info.modes.empty()) info.modes.push_back(info.currentMode);
    info.description = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    return info;
}

GlDriverStrings GetGlDriverStrings()
{
    const std::lock_guard<std::mutex> hold(g_driverStringsLock);
    // Returns a copy made under the lock, so the caller can read it while a new device replaces
    // the original.
    return g_driverStrings;
}

std::unique_ptr<GfxDevice> CreateGlDevice(void* window, const D3DPRESENT_PARAMETERS& params)
{
    auto device = std::make_unique<GlDevice>();
    // On failure the half-built device is destroyed on return, and its destructor frees what Init
    // had made.
    if (!device->Init(window, params)) return nullptr;
    return device;
}

bool ReadGlBackBuffer(GfxDevice* device, std::vector<uint8_t>& pixels, uint32_t& width, uint32_t& height)
{
    // The cast gives null for a null pointer or another kind of device; the result is then false
    // and the outputs are untouched.
    auto* gl = dynamic_cast<GlDevice*>(device);
    return gl && gl->ReadBackBuffer(pixels, width, height);
}

}  // namespace plx
