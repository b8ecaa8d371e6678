// Draw lists: every 2-D drawing operation queues a typed command into a layered CDrawList
// instead of calling the device. Once per frame (and wherever a screen renders into a texture)
// the list is flushed through the one primitive batcher: layers in ascending order, and within
// a layer the command queued LAST is drawn FIRST (so of two commands in one layer, the earlier
// one ends up on top). Command records are pooled and reused every frame.
//
// A null list argument means the default list. Queueing operations return 1 when the command
// was queued and 0 when it was not (no record, no layer heads, or a layer out of range).
#pragma once

#include "librariesandsdks/dxtools/graphics/d3d_tools.h"

#include <cstdint>
#include <mutex>
#include <vector>

struct D3DTEX_ST;

// Vertex formats of the shape commands (32-bit ARGB colours).
struct SCREEN_VERTEX {  // D3DFVF_XYZRHW | DIFFUSE | SPECULAR | TEX1, 32 bytes
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v;
};
struct WORLD_VERTEX {  // D3DFVF_XYZ | DIFFUSE | SPECULAR | TEX1, 28 bytes
    float x, y, z;
    uint32_t diffuse, specular;
    float u, v;
};
struct NORMAL_VERTEX {  // D3DFVF_XYZ | NORMAL | TEX1, 32 bytes
    float x, y, z, nx, ny, nz, u, v;
};
static_assert(sizeof(SCREEN_VERTEX) == 32 && sizeof(WORLD_VERTEX) == 28 && sizeof(NORMAL_VERTEX) == 32);

constexpr uint32_t FVF_SCREEN_VERTEX = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;
constexpr uint32_t FVF_WORLD_VERTEX = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;
constexpr uint32_t FVF_NORMAL_VERTEX = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

// Command kinds.
enum DrawPrimKind : uint8_t {
    DPK_HEAD = 0,
    DPK_SCREEN_QUAD = 1,
    DPK_WORLD_QUAD = 2,
    DPK_NORMAL_QUAD = 3,
    DPK_WIDE_QUAD = 4,
    DPK_SCREEN_TRIANGLE = 5,
    DPK_WORLD_TRIANGLE = 6,
    DPK_NORMAL_TRIANGLE = 7,
    DPK_SCREEN_LINE = 8,
    DPK_WORLD_LINE = 9,
    DPK_NONE = 10,
    DPK_TEXTURE_STAGE_STATE = 11,
    DPK_SAMPLER_STATE = 12,
    DPK_RENDER_STATE = 13,
    DPK_TRANSFORM = 14,
    DPK_CALLBACK = 15,
};
inline bool IsShapeKind(uint8_t kind) { return kind >= 1 && kind <= 9; }

// Code 1: draw now; code 0: the command is finished with (release the user value). Bit 0 of
// the result of a code-1 call asks the batcher to re-send its device state.
using DrawPrimCallback = int32_t (*)(int32_t code, void* user);

// One command record (or layer head). Pooled records all have this one size.
struct DRAW_PRIM {
    DRAW_PRIM* next = nullptr;
    DRAW_PRIM* back = nullptr;
    uint8_t kind = 0;
    uint32_t flushCount = 0;  // head of layer 0: flushes since the last reset
    union {
        SCREEN_VERTEX screen[4];
        WORLD_VERTEX world[4];
        NORMAL_VERTEX normal[4];
        struct {
            uint32_t stage, type, value;  // render state: stage unused
        } state;
        struct {
            uint32_t type;
            D3DXMATRIX matrix;
        } transform;
        struct {
            DrawPrimCallback function;
            void* user;
        } callback;
    };
    IDirect3DTexture9* texture = nullptr;  // counted reference while linked
    uint8_t blend = 0;
    uint8_t filter = 0;
    uint16_t effectTag = 0;
    uint16_t reserved = 0;

    DRAW_PRIM() : screen{} {}
};

class CDrawList {
public:
    CDrawList() = default;
    ~CDrawList();
    CDrawList(const CDrawList&) = delete;
    CDrawList& operator=(const CDrawList&) = delete;

    DRAW_PRIM* heads = nullptr;  // layerCount head nodes
    int32_t layerCount = 0;
    std::vector<DRAW_PRIM*> pool;
    int32_t kindCounters[10] = {};
    int32_t nextFree = 0;
};

// Drawing state captured into every shape command when it is queued.
struct DrawState {
    uint8_t blend = 0;
    uint8_t filter = 0;
    uint16_t effectTag = 0;
    uint8_t replaceWordSwitch = 0;
    bool screenScale = false;
    float scaleX = 0.0f;
    float scaleY = 0.0f;
};
uint8_t SetDrawBlendMode(uint8_t mode);   // returns the previous mode
uint8_t GetDrawBlendMode();
uint8_t SetDrawFilterMode(uint8_t mode);  // returns the previous mode
uint8_t GetDrawFilterMode();
void SetDrawEffectTagIndex(uint16_t index);
uint16_t GetDrawEffectTagIndex();
uint8_t SetReplaceWordSwitch(uint8_t on);
uint8_t GetReplaceWordSwitch();
void SetScreenScale(float x, float y);
void SetScreenScaleSwitch(bool on);

// The process-wide lock FlushDrawList and ResetDrawList hold.
std::recursive_mutex& DrawListLock();

CDrawList* GetDefaultDrawList();
void InitDefaultDrawList();
void ShutdownDefaultDrawList();

// List management.
void InitDrawList(CDrawList* list, int32_t layerCount, int32_t recordCount);
void ResetDrawList(CDrawList* list);
bool FlushDrawList(CDrawList* list);
void FreeDrawListPool(CDrawList* list);
void ReleaseDrawList(CDrawList* list);
void ReleaseDrawListIfPooled(CDrawList* list);
void DestroyDrawList(CDrawList* list);
bool ResizeDrawPrimPool(std::vector<DRAW_PRIM*>& pool, size_t count);
void ChainDrawListHeads(DRAW_PRIM* heads, int32_t count);
void DropDrawListRefs(DRAW_PRIM* headOfLayer0);
int LinkDrawPrim(DRAW_PRIM* heads, int32_t layerCount, int32_t layer, DRAW_PRIM* record);
bool FlushDrawChain(DRAW_PRIM* headOfLayer0);

// Commands in drawing order (for inspection by tests and tools).
std::vector<const DRAW_PRIM*> CollectDrawPrims(const CDrawList* list);

// Record level.
DRAW_PRIM* AllocDrawPrim(CDrawList* list);
DRAW_PRIM* AllocScreenQuadPrim(CDrawList* list);
DRAW_PRIM* AllocWorldQuadPrim(CDrawList* list);
DRAW_PRIM* AllocScreenLinePrim(CDrawList* list);
DRAW_PRIM* AllocRenderStatePrim(CDrawList* list);
DRAW_PRIM* AllocCallbackPrim(CDrawList* list);
// Any shape kind with the current drawing state (kinds 1 to 9).
DRAW_PRIM* AllocShapePrim(CDrawList* list, uint8_t kind);
int InsertDrawPrim(CDrawList* list, int32_t layer, DRAW_PRIM* record);

struct QuadRequest {
    D3DTEX_ST* texture = nullptr;
    float corners[4][3] = {};          // x, y, z in vertex order (TL, TR, BL, BR)
    int32_t srcX = 0, srcY = 0, srcWidth = 0, srcHeight = 0;
    uint32_t diffuse[4] = {};
    uint32_t specular[4] = {};
    int32_t layer = 0;
};
int AddQuadPrim(CDrawList* list, const QuadRequest& request);
int QueueScreenQuadCopy(CDrawList* list, const DRAW_PRIM& prepared, int32_t layer);
int QueueWorldQuadCopy(CDrawList* list, const DRAW_PRIM& prepared, int32_t layer);
void SetQuadCorners(DRAW_PRIM* record, const float corners[4][3]);
void ProjectQuadCorners(DRAW_PRIM* record, const float points[4][4]);
int QueueAlphaTestEnable(CDrawList* list, uint32_t value, int32_t layer);
int QueueDrawCallback(DrawPrimCallback function, void* user, int32_t layer);
int QueueRenderState(CDrawList* list, uint32_t state, uint32_t value, int32_t layer);
int QueueSamplerState(CDrawList* list, uint32_t sampler, uint32_t type, uint32_t value, int32_t layer);
int QueueTextureStageState(CDrawList* list, uint32_t stage, uint32_t type, uint32_t value, int32_t layer);
int QueueTransform(CDrawList* list, uint32_t type, const D3DXMATRIX& matrix, int32_t layer);

// Drawing operations.
int DrawTextureRect(CDrawList* list, D3DTEX_ST* texture, int32_t x, int32_t y, int32_t width,
                    int32_t height, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight,
                    uint32_t diffuse, uint32_t specular, int32_t layer, bool scaled);
int DrawTextureRectUnscaled(CDrawList* list, D3DTEX_ST* texture, int32_t x, int32_t y, int32_t width,
                            int32_t height, int32_t srcX, int32_t srcY, int32_t srcWidth,
                            int32_t srcHeight, uint32_t diffuse, uint32_t specular, int32_t layer);
int DrawTextureRectUV(CDrawList* list, D3DTEX_ST* texture, int32_t x, int32_t y, int32_t width,
                      int32_t height, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight,
                      uint32_t diffuse, uint32_t specular, int32_t layer, bool scaled,
                      const float* uvOffsets);
int DrawTextureRectClipped(D3DTEX_ST* texture, int32_t x, int32_t y, int32_t width, int32_t height,
                           int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight,
                           uint32_t diffuse, int32_t layer, int32_t clipLeft, int32_t clipTop,
                           int32_t clipRight, int32_t clipBottom);
int DrawTextureRectTransformed(D3DTEX_ST* texture, const D3DXMATRIX& matrix, float width, float height,
                               float pivotX, float pivotY, int32_t srcX, int32_t srcWidth,
                               int32_t srcHeight, uint32_t diffuse, int32_t layer);
int DrawTextureImage(D3DTEX_ST* texture, int32_t x, uint32_t diffuse, int32_t layer);
int DrawColorRect(CDrawList* list, int32_t x, int32_t y, int32_t width, int32_t height,
                  const uint32_t colors[4], int32_t layer, bool scaled);
int DrawColorRectSolid(CDrawList* list, int32_t x, int32_t y, int32_t width, int32_t height,
                       uint32_t color, int32_t layer, bool scaled);
int DrawScreenBlack(int32_t layer);
int DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color, int32_t layer, bool scaled);
int DrawLineGradient(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color0, uint32_t color1,
                     int32_t layer, bool scaled);
int DrawLineLayer100(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color);
int DrawBarOutline(int32_t rightX, uint32_t color);
int DrawSheetCell32x16(CDrawList* list, D3DTEX_ST* sheet, int32_t x, int32_t y, int32_t cell);
struct QuadVertexInput {
    float x, y, u, v;
    uint32_t diffuse, specular;
};
int QueueQuadFromVertices(const QuadVertexInput* vertices, size_t count);
