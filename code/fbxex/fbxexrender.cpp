/*
 * Loads a model scene, owns it, and draws it through the Direct3D 9 device with a built-in effect.
 * LoadModelScene fills the scene and hands it to the one shared renderer. DrawStage3DFrame then
 * binds the targets, sets the states and shader values from the stored stage view, and walks the
 * node tree, where DrawMesh draws each mesh. The shader is loaded separately by LoadFbxShader;
 * without it the meshes still go out through the device's fixed-function transforms. Renderer,
 * shader, stage view and current scene are single shared objects, and the scene must outlive the
 * renderer's pointer to it, so a release clears that pointer first.
 */
#include "code/fbxex/fbxexrender.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "code/fbxex/fbxexshader.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools_util.h"
#include "librariesandsdks/dxtools/graphics/dxcamera.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"

namespace {

// Opaque dark green: alpha 255, red 0, green 100, blue 0.
constexpr D3DCOLOR kClearColor = 0xFF006400u;
// These flags tell the device how to read the raw bytes of CFbxExp_DrawVertex: position, normal,
// color, one texture coordinate pair. A change to that struct's layout must be matched here.
constexpr uint32_t kModelFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// Has to match the LineVertex struct in DrawDebugGrid: three floats, then a 32-bit color.
constexpr uint32_t kLineFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr size_t kMaxChunkVertices = 65535;

// One draw of a group: 16-bit indices into `vertices` (the mesh's own vertices when the mesh is
// small enough, else a gathered part of them).
struct DrawChunk {
    std::vector<CFbxExp_DrawVertex> vertices;  // empty: the mesh's vertices
    std::vector<uint16_t> indices;
};

// DrawMesh casts a mesh's buffers to this type unchecked, so nothing else may be stored there.
class MeshBuffers final : public CFbxExp_MeshBuffers {
public:
    // The outer index is the mesh's group number; the inner list holds that group's draws.
    std::vector<std::vector<DrawChunk>> groups;
};

// Turns a group's 32-bit indices into draws with 16-bit ones. A small mesh gives one chunk that
// shares the mesh's vertices; a large one is cut into chunks with their own copies.
std::vector<DrawChunk> BuildChunks(const std::vector<CFbxExp_DrawVertex>& vertices, const std::vector<uint32_t>& indices)
{
    std::vector<DrawChunk> chunks;
    // With 65536 vertices the highest index is 65535, which still fits 16 bits, hence the one
    // extra vertex allowed here.
    if (vertices.size() <= kMaxChunkVertices + 1) {
        DrawChunk& c = chunks.emplace_back();
        c.indices.assign(indices.begin(), indices.end());
        return chunks;
    }
    // Maps a mesh vertex index to its place in the current chunk, so a vertex shared by several
    // triangles is copied once per chunk.
    std::unordered_map<uint32_t, uint16_t> local;
    // Takes whole triangles only: of 7 indices the first 6 are used and the last is dropped.
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        // Room for three new vertices is checked before a triangle starts, so no triangle is split
        // between chunks. A chunk with 65532 vertices takes one more triangle, one with 65533 does
        // not. The map is cleared with it because places start again at 0.
        if (chunks.empty() || chunks.back().vertices.size() + 3 > kMaxChunkVertices) {
            chunks.emplace_back();
            local.clear();
        }
        DrawChunk& c = chunks.back();
        for (size_t k = 0; k < 3; ++k) {
            const uint32_t i = indices[t + k];
            // An index already seen keeps its place and is not copied again. In a fresh chunk,
            // 70000, 70001, 70002 become 0, 1, 2, and a following 70002, 70001, 70003 becomes 2,
            // 1, 3.
            auto [it, fresh] = local.emplace(i, static_cast<uint16_t>(c.vertices.size()));
            if (fresh) c.vertices.push_back(vertices[i]);
            c.indices.push_back(it->second);
        }
    }
    return chunks;
}

struct View3D {
    D3DXMATRIX view = IdentityMatrix();
    D3DXMATRIX projection = IdentityMatrix();
    // Reaches the shader as the camera position. SetCamera and SetStage3DViewMatrices leave it
    // alone; it equals the eye that ComputeView builds its view from.
    D3DXVECTOR3 eye{0.0f, 0.0f, 10.0f};
    // The field of view is in radians: 1.3962634 is 80 degrees.
    float width = 1280.0f, height = 720.0f, fov = 1.3962634f;
    int32_t lightMode = 0;
    float lightPosition[3] = {};
    float lightDiffuse[4] = {1, 1, 1, 1};
    float lightVector[3] = {0.0f, 0.0f, 1.0f};
    int32_t fogMode = 0;
    float fogStart = 0.0f, fogEnd = 0.0f;
    float fogColor[4] = {};
    // Null means the back buffer. Both surfaces are borrowed: no reference is taken, so the caller
    // keeps them alive while they are set.
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* depth = nullptr;
    // A Direct3D cull value used as it is, unlike the renderer's cullMode, which goes through
    // CullValue.
    uint32_t cull = D3DCULL_NONE;
    void (*afterDraw)() = nullptr;
};

View3D& View() {
    static View3D view;
    return view;
}

// The owner of the loaded scene; the renderer and the loader hold plain pointers to it.
std::unique_ptr<CFbxExp_Scene> CurrentScene;
// The frame counts the delay down while a stage loader thread may load a model, which releases
// the old one and clears the delay: the count is shared by the two threads.
std::atomic<int32_t> ReleaseDelay{0};

void ComputeView(float w, float h, float fieldOfView, D3DXMATRIX& view, D3DXMATRIX& projection)
{
    view = MatrixLookAtLH(D3DXVECTOR3{0.0f, 0.0f, 10.0f}, D3DXVECTOR3{0.0f, 0.0f, 0.0f}, D3DXVECTOR3{0.0f, 1.0f, 0.0f});
    // 1280 by 720 gives an aspect ratio of about 1.78. A zero height falls back to 1 instead of
    // dividing by zero.
    projection = MatrixPerspectiveFovLH(fieldOfView, h != 0.0f ? w / h : 1.0f, 0.1f, 10000.0f);
}

// Maps mode 1 to D3DCULL_CW (2) and mode 2 to D3DCULL_CCW (3); other modes cull nothing.
uint32_t CullValue(int32_t mode)
{
    return mode == 1 ? 2u : mode == 2 ? 3u : uint32_t(D3DCULL_NONE);
}

// Comes before SetModelViewport in both frame functions, because binding a render target in
// Direct3D 9 resets the viewport to the whole target. The clear therefore covers all of it, not
// only the model's part.
void BindTargetsAndClear(IDirect3DDevice9* device, IDirect3DSurface9* target, IDirect3DSurface9* depth)
{
    if (target) device->SetRenderTarget(0, target);
    else if (IDirect3DSurface9* back = device->GetBackBuffer()) {
        device->SetRenderTarget(0, back);
        back->Release();
    }
    device->SetDepthStencilSurface(depth);
    device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearColor, 1.0f, 0);
}

// The model is mapped onto the top-left `w` x `h` pixels of the target (sizes truncated), depth 0..1.
void SetModelViewport(IDirect3DDevice9* device, float w, float h)
{
    // Sizes below 1 become 1, as converting a negative float to an unsigned integer is undefined.
    // A width of 1024.7 gives 1024 pixels.
    device->SetViewport(D3DVIEWPORT9{0, 0, static_cast<uint32_t>(std::max(w, 1.0f)),
                                     static_cast<uint32_t>(std::max(h, 1.0f)), 0.0f, 1.0f});
}

}  // namespace

// ---- Shader ------------------------------------------------------------------------------------

const char* const CFbxExpShader::kTechniqueNames[kTechniqueCount] = {"DefaultShader_Easy", "DefaultShader_NT",
                                                                   "DefaultShader_Light", nullptr};
// The order must follow the Param enum, since LoadFbxShader stores the handle of name p at index
// p. Spellings such as "Deffuse" are lookup keys and have to agree with the effect's own parameter
// names.
const char* const CFbxExpShader::kParamNames[kParamCount] = {
    "g_mWorld", "g_mView", "g_mProj", "g_cameraPos", "g_lightPosition", "g_lightVector",
    "g_lightDeffuse", "g_lightAmbient", "g_lightSpecular", "g_FogCoord", "g_FogColor", "g_diffuseMap",
    "g_normalMap", "g_mateDeffuse", "g_mateSpecular", "g_matePower", "g_mateIntensity"};

CFbxExpShader& GetFbxExpShader()
{
    static CFbxExpShader shader;
    return shader;
}

namespace {

// The cell the device-loss list reads the model shader through: while the shader's effect lives,
// a reset releases and restores it with the other default-pool resources.
FbxShaderEffectHead* g_fbxShaderCell = &GetFbxExpShader();

// Adding and removing both build their element here from the same cell address, so the two calls
// describe the same shader.
DxLostResEle_CFbxExpShaderEffect FbxShaderLossElement()
{
    return DxLostResEle_CFbxExpShaderEffect(&g_fbxShaderCell);
}

}  // namespace

// Does nothing while no effect is loaded, so callers can set values without checking. The byte
// count covers the whole value: 12 for three floats, 16 for four.
void CFbxExpShader::SetValue(Param p, const void* data, uint32_t bytes) const
{
    if (loaded && effect) effect->SetValue(params[p], data, bytes);
}

void CFbxExpShader::SetMatrix(Param p, const D3DXMATRIX& m) const
{
    if (loaded && effect) effect->SetMatrix(params[p], m);
}

void CFbxExpShader::SetTechnique(Technique t) const
{
    // A handle of 0 marks a technique without a name or not found; the effect then keeps the
    // technique it has.
    if (loaded && effect && techniques[t] != 0) effect->SetTechnique(techniques[t]);
}

int LoadFbxShader()
{
    // Releasing first lets the shader be loaded again without leaking the old effect or leaving
    // its entry in the device-loss list.
    ReleaseFbxShader();
    CFbxExpShader& s = GetFbxExpShader();
    IDirect3DDevice9* device = GetD3DDevice();
    if (!device) return 0;
    // The model shader is built in: the data's effect text is not compiled on this device.
    s.effect = plx::GfxEffect::Create(device, BuildModelShaderDesc());
    // On failure the function leaves before the list entry is added, which matches
    // ReleaseFbxShader: it removes the entry only when an effect exists.
    s.loaded = s.effect ? 1 : 0;
    if (!s.loaded) return 0;
    DxLostResList::Instance().Add(FbxShaderLossElement());
    // Its programs are compiled when a model first draws with it (the device compiles an effect
    // the first time a pass of it is set), not here: start-up loads the shader before the first
    // frame, which draws no model.
    for (int t = 0; t < CFbxExpShader::kTechniqueCount; ++t)
        s.techniques[t] = CFbxExpShader::kTechniqueNames[t] ? s.effect->GetTechniqueByName(CFbxExpShader::kTechniqueNames[t]) : 0;
    for (int p = 0; p < CFbxExpShader::kParamCount; ++p) s.params[p] = s.effect->GetParameterByName(CFbxExpShader::kParamNames[p]);
    return 1;
}

void ReleaseFbxShader()
{
    CFbxExpShader& s = GetFbxExpShader();
    if (s.effect) {
        // Off the list before the release, so that a device reset cannot reach an effect that is
        // gone.
        DxLostResList::Instance().Remove(FbxShaderLossElement());
        s.effect->Release();
    }
    // Clears the handles and flags in place. The object keeps its address, which the device-loss
    // cell points to.
    s = CFbxExpShader{};
}

// ---- Renderer ----------------------------------------------------------------------------------

CFbxExp_Renderer& GetFbxExpRenderer()
{
    static CFbxExp_Renderer renderer;
    return renderer;
}

CFbxExp_Renderer::~CFbxExp_Renderer()
{
    // The textures die with the program's graphics layer; nothing is released at exit.
}

// Returns the settings to their defaults and forgets the borrowed scene, device and surfaces. It
// does not touch the textures, so ReleaseModelScene frees those before calling it.
void CFbxExp_Renderer::Reset()
{
    scene = nullptr;
    width = 1024.0f;
    height = 512.0f;
    fov = 1.3962634f;
    world = view = projection = base = IdentityMatrix();
    frame = 0;
    device = nullptr;
    target = depth = nullptr;
    cullMode = 0;
    // A negative filter lets DrawMesh draw every mesh; otherwise only the mesh with that index is
    // drawn.
    nodeFilter = -1;
    matrixStack.clear();
}

void CFbxExp_Renderer::ReleaseTextures()
{
    // Slots can be null, for instance for a texture without a name, so ReleaseTexture is handed
    // nulls as well.
    for (D3DTEX_ST*& t : textures) ReleaseTexture(t), t = nullptr;
    for (D3DTEX_ST*& t : normalTextures) ReleaseTexture(t), t = nullptr;
    textures.clear();
    normalTextures.clear();
}

void CFbxExp_Renderer::LoadTextures()
{
    ReleaseTextures();
    if (!scene) return;
    // One slot per scene texture, null until loaded, so a material's texture number indexes this
    // list directly.
    textures.assign(scene->textures.size(), nullptr);
    normalTextures.assign(scene->textures.size(), nullptr);
    for (size_t i = 0; i < scene->textures.size(); ++i) {
        std::string name = scene->textures[i]->name;
        if (name.empty()) continue;
        const size_t slash = name.find_last_of("/\\");
        const size_t dot = name.find_last_of('.');
        // Cuts the extension only when the dot lies in the file name. "tex\body.v2.tga" becomes
        // "tex\body.v2", while "a.b/skin" stays whole. With folder "stage/01" the first is then
        // loaded as "stage/01/tex/body.v2".
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
        if (!folder.empty()) name = folder + "/" + name;
        std::replace(name.begin(), name.end(), '\\', '/');
        textures[i] = LoadTextureFile(name.c_str());
    }
}

// The world matrix set here lasts only until a mesh is drawn, since DrawMesh computes its own. The
// base matrix persists and is applied after each node's matrix.
void CFbxExp_Renderer::SetMatrix(int which, const D3DXMATRIX& m)
{
    switch (which) {
    case 0: world = m; break;
    case 1: view = m; break;
    case 2: projection = m; break;
    case 3: base = m; break;
    default: break;
    }
}

// Serves the renderer's own Draw; DrawStage3DFrame overwrites the view and projection with those
// of the stage view.
void CFbxExp_Renderer::SetView(float w, float h, float fieldOfView)
{
    width = w;
    height = h;
    fov = fieldOfView;
    ComputeView(w, h, fieldOfView, view, projection);
}

// Shared by both frame functions. It changes depth, alpha test, culling and texture wrapping for
// models, so each frame has to end with RestoreSpriteStates.
void ApplyModelStates(IDirect3DDevice9* device, uint32_t d3dCull)
{
    device->SetRenderState(D3DRS_ZENABLE, 1);
    device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device->ClearShaders();
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_CLIPPING, 1);
    device->SetRenderState(D3DRS_CULLMODE, d3dCull);
    // With the reference at 0 and a "greater" test, fully transparent pixels are rejected and
    // leave no depth behind that would hide later meshes.
    device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    device->SetRenderState(D3DRS_ALPHAREF, 0);
}

// Writes fixed values instead of saved ones, so whatever the caller had set before the model frame
// is replaced by this sprite setup.
void RestoreSpriteStates(IDirect3DDevice9* device)
{
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_ZENABLE, 0);
    device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    // Undoes the separate alpha blending that DrawMesh turns on.
    device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, 0);
}

void CFbxExp_Renderer::Draw()
{
    if (!device) return;
    BindTargetsAndClear(device, target, depth);
    ApplyModelStates(device, CullValue(cullMode));
    device->SetTransform(D3DTS_VIEW, view);
    device->SetTransform(D3DTS_PROJECTION, projection);
    SetModelViewport(device, width, height);
    device->BeginScene();
    // Node 0 serves as the root: its children are drawn, but the root's own matrix and content are
    // not used.
    if (scene && !scene->nodes.empty()) DrawChildren(0);
    device->EndScene();
    RestoreSpriteStates(device);
}

// The walk keeps its own stack of pending nodes, so a deep tree cannot exhaust the call stack.
// Each entry is a node whose matrix is pushed on entry and popped once its children are done.
void CFbxExp_Renderer::DrawChildren(int32_t node)
{
    if (!scene) return;
    const CFbxExp_Node* parent = scene->Node(node);
    if (!parent) return;
    struct Pending {
        CFbxExp_Node* node;
        bool entered;
    };
    std::vector<Pending> pending;
    auto pushSiblings = [&](CFbxExp_Node* first) {
        // Siblings go on in reverse so the first child is drawn first.
        const size_t at = pending.size();
        for (CFbxExp_Node* c = first; c; c = c->NextSibling()) pending.push_back({c, false});
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(at), pending.end());
    };
    pushSiblings(parent->FirstChild());
    while (!pending.empty()) {
        Pending& p = pending.back();
        if (p.entered) {
            // Balances the push made on entry. This entry surfaces again only after everything
            // pushed above it, its whole subtree, is finished.
            matrixStack.pop_back();
            pending.pop_back();
            continue;
        }
        p.entered = true;
        // The node pointer is copied out because pushSiblings below may grow the vector, after
        // which the reference p is no longer valid.
        CFbxExp_Node* c = p.node;
        const D3DXMATRIX* anim = scene->anime.Matrix(c->index, frame);
        const D3DXMATRIX m = anim ? *anim : IdentityMatrix();
        // Matrices work on row vectors, so the node's own matrix stands left of its parent's. The
        // top of the stack is then the full product from this node up to the walk's start.
        matrixStack.push_back(matrixStack.empty() ? m : MultiplyMatrix(m, matrixStack.back()));
        if (c->kind == 1) DrawMesh(static_cast<CFbxExp_Mesh&>(*c));
        // A leaf adds nothing here, so the next turn of the loop pops its matrix at once.
        pushSiblings(c->FirstChild());
    }
}

void CFbxExp_Renderer::DrawMesh(CFbxExp_Mesh& mesh)
{
    // Skips only this mesh; the walk still visits its children, which may match the filter.
    if (nodeFilter >= 0 && nodeFilter != mesh.index) return;
    // The chunks are built at the first draw and kept with the mesh, so later changes to its group
    // indices would not show.
    if (!mesh.buffers) {
        auto buffers = std::make_unique<MeshBuffers>();
        for (const auto& indices : mesh.groupIndices) buffers->groups.push_back(BuildChunks(mesh.drawVertices, indices));
        mesh.buffers = std::move(buffers);
    }
    const auto& buffers = static_cast<const MeshBuffers&>(*mesh.buffers);

    // Mirror z: the scene is authored right-handed, the view is left-handed.
    D3DXMATRIX top = matrixStack.back();
    // Works on a copy of the stack's top, so children still inherit the unmirrored matrix and are
    // mirrored once, not twice.
    for (auto& row : top.m) row[2] = -row[2];
    world = MultiplyMatrix(top, base);
    CFbxExpShader& shader = GetFbxExpShader();
    shader.SetMatrix(CFbxExpShader::kWorld, world);
    device->SetFVF(kModelFvf);
    // The same matrix goes to the device too, for draws that run without the effect.
    device->SetTransform(D3DTS_WORLD, world);

    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    // Mode 1 adds light, other modes cover what is behind. Color 0.8 with alpha 0.5 over 0.4 gives
    // 0.4 + 0.4 = 0.8 in mode 1, otherwise 0.4 + 0.2 = 0.6.
    device->SetRenderState(D3DRS_DESTBLEND, mesh.blendMode == 1 ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_SRCBLENDALPHA, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLENDALPHA, D3DBLEND_ONE);

    for (size_t g = 0; g < mesh.groups.size() && g < buffers.groups.size(); ++g) {
        const CFbxExp_Material& material = *scene->materials[static_cast<size_t>(mesh.groups[g]->material)];
        if (material.texture >= 0) {
            // A texture number past the list, or a texture that failed to load, ends as null and
            // selects the untextured technique.
            D3DTEX_ST* t = static_cast<size_t>(material.texture) < textures.size() ? textures[static_cast<size_t>(material.texture)] : nullptr;
            IDirect3DTexture9* texture = t && t->tex ? t->tex->texture : nullptr;
            if (texture) {
                if (shader.loaded && shader.effect) shader.effect->SetTexture(shader.params[CFbxExpShader::kDiffuseMap], texture);
                // The lit flag is set by DrawStage3DFrame before the walk starts.
                shader.SetTechnique(shader.lit ? CFbxExpShader::kLight : CFbxExpShader::kEasy);
            } else {
                shader.SetTechnique(CFbxExpShader::kNoTexture);
            }
            device->SetTexture(0, texture);
        }
        // Material values are set before the pass begins, as Direct3D effects do not pick up
        // changes inside a running pass without a commit.
        shader.SetValue(CFbxExpShader::kMateDiffuse, material.diffuse, 16);
        shader.SetValue(CFbxExpShader::kMateSpecular, material.specular, 16);
        shader.SetValue(CFbxExpShader::kMatePower, &material.power, 4);
        const float intensity = 0.5f;
        shader.SetValue(CFbxExpShader::kMateIntensity, &intensity, 4);

        uint32_t passes = 1;
        const bool withEffect = shader.loaded && shader.effect && shader.effect->Begin(&passes, 0) == D3D_OK;
        // When the effect is missing or Begin fails, the group is still drawn once without it.
        if (!withEffect) passes = 1;
        for (uint32_t p = 0; p < passes; ++p) {
            if (withEffect) shader.effect->BeginPass(p);
            for (const DrawChunk& c : buffers.groups[g]) {
                // A group without indices still has one empty chunk, which is skipped here.
                if (c.indices.size() < 3) continue;
                const auto& v = c.vertices.empty() ? mesh.drawVertices : c.vertices;
                device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<uint32_t>(v.size()),
                                               static_cast<uint32_t>(c.indices.size() / 3), c.indices.data(), v.data(),
                                               sizeof(CFbxExp_DrawVertex));
            }
            if (withEffect) shader.effect->EndPass();
        }
        if (withEffect) shader.effect->End();
    }
}

// ---- 3-D view ----------------------------------------------------------------------------------

CFbxExp_Scene* GetCurrentModelScene() { return CurrentScene.get(); }

// The renderer and the loader drop their pointers before the scene is destroyed, so neither is
// left pointing at freed memory.
void ReleaseModelScene()
{
    // Cancels a running countdown, which would otherwise expire later and release a model loaded
    // since.
    ReleaseDelay = 0;
    CFbxExp_Renderer& r = GetFbxExpRenderer();
    r.ReleaseTextures();
    r.Reset();
    SetFbxExLoadScene(nullptr);
    CurrentScene.reset();
}

// The path comes without its extension: "stage/01/model" reads "stage/01/model.bin" and looks for
// textures under "stage/01".
int LoadModelScene(const char* path)
{
    ReleaseModelScene();
    CurrentScene = NewFbxExScene();
    // The loader fills the scene named here, so this has to come before LoadFbxExScene.
    SetFbxExLoadScene(CurrentScene.get());
    const std::string name = path ? path : "";
    LoadFbxExScene((name + ".bin").c_str());
    CFbxExp_Renderer& r = GetFbxExpRenderer();
    // The release above reset the renderer, so device and scene are handed over again. Scene and
    // folder must both be in place before LoadTextures, which reads them.
    r.SetDevice(GetD3DDevice());
    r.SetScene(CurrentScene.get());
    const size_t slash = name.find_last_of("/\\");
    r.folder = slash == std::string::npos ? std::string() : name.substr(0, slash);
    r.LoadTextures();
    return 1;
}

void TickModelRelease()
{
    // A delay of 3 releases the model on the third call. At 0 nothing is pending and the count
    // stays there.
    if (ReleaseDelay > 0 && --ReleaseDelay == 0) ReleaseModelScene();
}

// A null position or color keeps the value set earlier. The stored light takes effect only in mode
// 1.
void SetStage3DLight(int32_t mode, const float position[3], const float diffuse[4])
{
    View3D& v = View();
    v.lightMode = mode;
    if (position) std::copy(position, position + 3, v.lightPosition);
    if (diffuse) std::copy(diffuse, diffuse + 4, v.lightDiffuse);
}

void SetStage3DFog(int32_t mode, float start, float end, const float color[4])
{
    View3D& v = View();
    v.fogMode = mode;
    v.fogStart = start;
    v.fogEnd = end;
    if (color) std::copy(color, color + 4, v.fogColor);
}

void SetStage3DTargets(IDirect3DSurface9* target, IDirect3DSurface9* depth)
{
    View().target = target;
    View().depth = depth;
}

// Writes the same two matrices as SetStage3DViewMatrices, so the later call wins; only this one
// also sets the viewport size.
void SetCamera(float width, float height, float fieldOfView)
{
    View3D& v = View();
    v.width = width;
    v.height = height;
    v.fov = fieldOfView;
    ComputeView(width, height, fieldOfView, v.view, v.projection);
}

void SetStage3DViewMatrices(const D3DXMATRIX& view, const D3DXMATRIX& projection)
{
    View().view = view;
    View().projection = projection;
}

void SetStage3DCullMode(uint32_t d3dCull) { View().cull = d3dCull; }
void SetStage3DAfterDraw(void (*callback)()) { View().afterDraw = callback; }

// In mode 1 the pair gives a linear factor out[0] + distance * out[1]. Start 20 and end 100 give
// 1.25 and -0.0125: 1 at distance 20, 0 at distance 100.
void ComputeFogCoord(int32_t mode, float start, float end, float out[2])
{
    if (mode != 1) {
        out[0] = 0.0f;
        out[1] = 0.01f;
        return;
    }
    // Equal start and end would divide by zero, so the end is moved 0.01 away.
    const float e = end == start ? start + 0.01f : end;
    out[0] = e / (e - start);
    out[1] = -1.0f / (e - start);
}

void DrawStage3DFrame(bool clear, bool countFrame)
{
    IDirect3DDevice9* device = GetD3DDevice();
    if (!device) return;
    View3D& v = View();
    BindTargetsAndClear(device, v.target, v.depth);
    ApplyModelStates(device, v.cull);
    device->SetTransform(D3DTS_VIEW, v.view);
    device->SetTransform(D3DTS_PROJECTION, v.projection);
    SetModelViewport(device, v.width, v.height);

    CFbxExpShader& shader = GetFbxExpShader();
    if (shader.loaded) {
        shader.SetMatrix(CFbxExpShader::kView, v.view);
        shader.SetMatrix(CFbxExpShader::kProj, v.projection);
        // Without the stage light the light stands where the view that was set puts the camera:
        // the translation row of its view matrix, x scaled by -0.1.
        float position[3] = {v.view.m[3][0] * -0.1f, v.view.m[3][1], v.view.m[3][2]};
        float diffuse[4] = {1, 1, 1, 1};
        const float ambient[4] = {1, 1, 1, 1};
        const float specular[4] = {1, 1, 1, 1};
        // Starts unlit in each frame, so switching the stage light off takes effect in the next
        // one.
        shader.lit = 0;
        if (v.lightMode == 1) {
            std::copy(v.lightPosition, v.lightPosition + 3, position);
            std::copy(v.lightDiffuse, v.lightDiffuse + 4, diffuse);
            shader.lit = 1;
        }
        const float camera[3] = {v.eye.x, v.eye.y, v.eye.z};
        shader.SetValue(CFbxExpShader::kCameraPos, camera, 12);
        shader.SetValue(CFbxExpShader::kLightPosition, position, 12);
        shader.SetValue(CFbxExpShader::kLightVector, v.lightVector, 12);
        shader.SetValue(CFbxExpShader::kLightDiffuse, diffuse, 16);
        shader.SetValue(CFbxExpShader::kLightAmbient, ambient, 16);
        shader.SetValue(CFbxExpShader::kLightSpecular, specular, 16);
        float fog[2];
        ComputeFogCoord(v.fogMode, v.fogStart, v.fogEnd, fog);
        float fogColor[4] = {};
        if (v.fogMode == 1) std::copy(v.fogColor, v.fogColor + 4, fogColor);
        shader.SetValue(CFbxExpShader::kFogCoord, fog, 8);
        shader.SetValue(CFbxExpShader::kFogColor, fogColor, 16);
        shader.SetTechnique(CFbxExpShader::kEasy);
    }

    CFbxExp_Renderer& r = GetFbxExpRenderer();
    if (r.scene && !r.scene->nodes.empty()) {
        // DrawChildren and DrawMesh work from the renderer's members, so the current device and
        // the stage matrices are copied in first.
        r.device = device;
        r.view = v.view;
        r.projection = v.projection;
        device->BeginScene();
        r.DrawChildren(0);
        // Runs before EndScene, so the callback can add its own draws to the model's scene.
        if (v.afterDraw) v.afterDraw();
        device->EndScene();
    }
    // The model's animation moves on by one frame for each counted frame (while the battle runs).
    if (countFrame) r.AdvanceFrame();
    // This flag only adds the debug grid; the target has been cleared above in either case.
    // Without the depth test the model cannot hide the grid.
    if (clear) {
        device->SetRenderState(D3DRS_ZENABLE, 0);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
        DrawDebugGrid(1);
    }
    RestoreSpriteStates(device);
}

// Bit 1 asks for the ground grid, bit 2 for the axes, and 3 for both; with neither bit set nothing
// is drawn.
void DrawDebugGrid(int32_t flags)
{
    IDirect3DDevice9* device = GetD3DDevice();
    if (!device) return;
    struct LineVertex {
        float x, y, z;
        uint32_t color;
    };
    std::vector<LineVertex> lines;
    if (flags & 1) {
        // 21 lines each way, one unit apart, across the 20 units from -10 to 10.
        for (int i = -10; i <= 10; ++i) {
            const float at = static_cast<float>(i);
            // The two lines through the origin are opaque cyan, the others white at about a
            // quarter opacity (64 of 255).
            const uint32_t color = i == 0 ? 0xFF00FFFFu : 0x40FFFFFFu;
            lines.push_back({at, 0.0f, -10.0f, color});
            lines.push_back({at, 0.0f, 10.0f, color});
            lines.push_back({-10.0f, 0.0f, at, color});
            lines.push_back({10.0f, 0.0f, at, color});
        }
    }
    if (flags & 2) {
        // Unit-long axes from the origin: x red, y green, z blue.
        const uint32_t colors[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
        for (int a = 0; a < 3; ++a) {
            lines.push_back({0.0f, 0.0f, 0.0f, colors[a]});
            lines.push_back({a == 0 ? 1.0f : 0.0f, a == 1 ? 1.0f : 0.0f, a == 2 ? 1.0f : 0.0f, colors[a]});
        }
    }
    if (lines.empty()) return;
    device->SetEffectPass(nullptr, 0, 0);
    // The line vertices carry no texture coordinates, so the texture of the last mesh is unbound.
    device->SetTexture(0, nullptr);
    device->SetFVF(kLineFvf);
    device->SetTransform(D3DTS_WORLD, IdentityMatrix());
    // Two vertices make a line: the grid alone has 21 * 4 = 84 vertices, hence 42 lines.
    device->DrawPrimitiveUP(D3DPT_LINELIST, static_cast<uint32_t>(lines.size() / 2), lines.data(), sizeof(LineVertex));
}
