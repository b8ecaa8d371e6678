// Small graphics helpers: format names, colour arithmetic, matrix rotations by turns, the
// projection of a quad's homogeneous points, the lead-byte test of the text code pages, and the
// render-target and depth-stencil helpers of off-screen drawing (CDxTargetArray and friends).
#pragma once

#include "librariesandsdks/dxtools/graphics/d3d_tools.h"

#include <cstdint>
#include <vector>

struct D3DTEX_ST;

// Name of a format value ("D3DFMT_UNKNOWN" for values not in the list).
const char* GetFormatName(D3DFORMAT format);

uint32_t GoldToWhiteColor(float t);
uint32_t ScaleColorRgb(uint32_t color, float factor);
uint32_t ModulateColor(uint32_t a, uint32_t b);
uint32_t AddColorSaturate(uint32_t a, uint32_t b);

// Multiply in place, on the right, by a rotation of turns x 2 pi about the axis.
void RotateMatrixX(D3DXMATRIX& m, float turns);
void RotateMatrixY(D3DXMATRIX& m, float turns);
void RotateMatrixZ(D3DXMATRIX& m, float turns);
D3DXMATRIX IdentityMatrix();
D3DXMATRIX MultiplyMatrix(const D3DXMATRIX& a, const D3DXMATRIX& b);

// Four 32-byte vertex records with a homogeneous position (x, y, z, w) from byte 12... the
// screen-vertex layout: x, y, z, rhw holding w. w 0 becomes 1, w 1 stays, others divide.
void ProjectQuadPoints(void* quad);

int IsLeadByte(uint8_t byte, int codePageType);

// Saved render targets and depth-stencil surface around off-screen drawing.
class CDxTargetArray {
public:
    explicit CDxTargetArray(int n = 0);
    virtual ~CDxTargetArray() = default;
    void SaveTargets(int count, bool withDepth);
    void RestoreTargets(bool withDepth);
    void ReleaseAll();

    // One entry per saved render target: its surface (null where the device had none) and the
    // render-target index it was bound at, so a second group saved into the same set binds the
    // same indexes again (after the first group) instead of indexes past the device's four.
    std::vector<IDirect3DSurface9*> targets;
    std::vector<uint32_t> indices;
    IDirect3DSurface9* depth = nullptr;
};

void EnsureDepthStencilSize(int32_t width, int32_t height);
IDirect3DSurface9* GetTextureTopSurface(IDirect3DTexture9* texture);
int GetTextureTopDesc(IDirect3DTexture9* texture, D3DSURFACE_DESC* out);
int SetRenderTargetTexture(D3DTEX_ST* handle);
IDirect3DSurface9* CreateRenderTargetSurface(int32_t width, int32_t height, D3DFORMAT format,
                                             D3DMULTISAMPLE_TYPE multisample);
IDirect3DSurface9* CreateRenderTargetSurfaceMS(int32_t width, int32_t height, D3DFORMAT format, int samples);
IDirect3DSurface9* CreateDepthSurface(int32_t width, int32_t height, D3DFORMAT format,
                                      D3DMULTISAMPLE_TYPE multisample);
IDirect3DSurface9* CreateDepthSurfaceMS(int32_t width, int32_t height, D3DFORMAT format, int samples);
int SetSampler0State(uint32_t state, uint32_t value);
