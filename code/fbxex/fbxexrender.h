// The model renderer: one global CFbxExp_Renderer draws the current fbxex scene with the model
// shader (our GLSL under the techniques "DefaultShader_Easy", "DefaultShader_NT" and
// "DefaultShader_Light"), walking the node tree with a matrix stack and each node's animation
// matrix of the current frame. Around it, the 3-D view: loading and releasing the current model,
// the camera, light and fog, and the stage's 3-D frame.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "code/fbxex/fbxexscene.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools.h"
#include "librariesandsdks/gamelibrary/graphics.h"

struct D3DTEX_ST;

// The model shader: its effect (first, as the device-loss element reads it), technique and
// parameter handles and the lit flag.
class CFbxExpShader : public FbxShaderEffectHead {
public:
    enum Technique { kEasy, kNoTexture, kLight, kNormalMap, kTechniqueCount };
    enum Param {
        kWorld, kView, kProj, kCameraPos, kLightPosition, kLightVector, kLightDiffuse, kLightAmbient,
        kLightSpecular, kFogCoord, kFogColor, kDiffuseMap, kNormalMapTex, kMateDiffuse, kMateSpecular,
        kMatePower, kMateIntensity, kParamCount
    };
    static const char* const kTechniqueNames[kTechniqueCount];
    static const char* const kParamNames[kParamCount];

    CFbxExpShader() : FbxShaderEffectHead{nullptr} {}

    int32_t loaded = 0;
    plx::GfxHandle techniques[kTechniqueCount] = {};
    plx::GfxHandle params[kParamCount] = {};
    int32_t lit = 0;

    void SetValue(Param p, const void* data, uint32_t bytes) const;
    void SetMatrix(Param p, const D3DXMATRIX& m) const;
    void SetTechnique(Technique t) const;
};
CFbxExpShader& GetFbxExpShader();
// Creates the model shader on the current device; 1 when it exists.
int LoadFbxShader();
void ReleaseFbxShader();

class CFbxExp_Renderer {
public:
    virtual ~CFbxExp_Renderer();
    void Reset();
    void ReleaseTextures();
    // One texture per scene texture, from `folder`; the extension of the stored name is ignored.
    void LoadTextures();
    void SetScene(CFbxExp_Scene* s) { scene = s; }
    void SetDevice(IDirect3DDevice9* d) { device = d; }
    void SetTarget(IDirect3DSurface9* t) { target = t; }
    void SetDepth(IDirect3DSurface9* d) { depth = d; }
    void SetCullMode(int32_t mode) { cullMode = mode; }
    void SetNodeFilter(int32_t node) { nodeFilter = node; }
    // 0 world, 1 view, 2 projection, 3 base.
    void SetMatrix(int which, const D3DXMATRIX& m);
    void SetView(float w, float h, float fieldOfView);
    void AdvanceFrame() { ++frame; }
    void ResetFrame() { frame = 0; }
    void Draw();

    CFbxExp_Scene* scene = nullptr;
    std::string folder;
    std::vector<D3DTEX_ST*> textures;
    std::vector<D3DTEX_ST*> normalTextures;
    float width = 1024.0f, height = 512.0f, fov = 1.3962634f;
    D3DXMATRIX world{}, view{}, projection{}, base{};
    uint32_t frame = 0;
    IDirect3DDevice9* device = nullptr;
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* depth = nullptr;
    int32_t cullMode = 0;
    int32_t nodeFilter = -1;
    std::vector<D3DXMATRIX> matrixStack;

    // Draws the tree of `node`'s children (the 3-D frame calls it with the states already set).
    void DrawChildren(int32_t node);

private:
    void DrawMesh(CFbxExp_Mesh& mesh);
};
CFbxExp_Renderer& GetFbxExpRenderer();

// Applies the 3-D states of a model draw: depth test less-equal with writes, alpha blending,
// alpha test greater than 0, point sampling with wrap, culling by the Direct3D cull value.
void ApplyModelStates(IDirect3DDevice9* device, uint32_t d3dCull);
// Puts the 2-D drawing states back.
void RestoreSpriteStates(IDirect3DDevice9* device);

// ---- The 3-D view ----------------------------------------------------------------------------

// Loads `path` + ".bin" as the current model (textures from the path's folder). Returns 1.
int LoadModelScene(const char* path);
void ReleaseModelScene();
// Counts the release delay down; the step from 1 to 0 releases the model.
void TickModelRelease();
CFbxExp_Scene* GetCurrentModelScene();

void SetStage3DLight(int32_t mode, const float position[3], const float diffuse[4]);
void SetStage3DFog(int32_t mode, float start, float end, const float color[4]);
void SetStage3DTargets(IDirect3DSurface9* target, IDirect3DSurface9* depth);
void SetCamera(float width, float height, float fieldOfView);
// Replaces the 3-D camera's view and projection matrices (the stage takes the battle camera's).
void SetStage3DViewMatrices(const D3DXMATRIX& view, const D3DXMATRIX& projection);
// A Direct3D cull value (1 none, 2 clockwise, 3 counter-clockwise).
void SetStage3DCullMode(uint32_t d3dCull);
void SetStage3DAfterDraw(void (*callback)());
// The fog coordinates handed to the shader: (e / (e - s), -1 / (e - s)), e = s + 0.01 when
// equal; (0, 0.01) with fog off.
void ComputeFogCoord(int32_t mode, float start, float end, float out[2]);

// The stage's 3-D frame: clears the stage targets, sets the camera, light and fog, draws the
// model (and the debug grid when `clear` is set).
void DrawStage3DFrame(bool clear, bool countFrame);
// Bit 1: a 21 x 21 line grid on the ground plane; bit 2: the unit axes.
void DrawDebugGrid(int32_t flags);
