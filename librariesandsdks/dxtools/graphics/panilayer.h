// Drawing one pattern of a ".pat" file: its placements queued in priority order as textured quads
// or primitive shapes, on the screen path (projected quads) or the world path (world quads drawn
// through a shader technique).
#pragma once

#include <cstdint>
#include <utility>

#include "host/gl_d3dtypes.h"

class CDrawList;
class CPaniFileData;
struct CPaniPlacement;
struct CPaniPattern;
class CSlicedSpriteSet;
struct CSpritePaletteEntry;

// What a pattern draw is asked to do; every field not set stays zero.
struct CPaniDrawRequest {
  CDrawList* drawList = nullptr;  // none = the default list
  int32_t priority = 0;           // the draw-list layer
  int32_t blendMode = 0;
  uint32_t colour = 0;
  uint32_t addColour = 0;
  int32_t partAreaFlags = 0;  // bit 0 show part areas, bit 1 tint parts with a palette entry
  int32_t word6 = 0;
  int32_t techniqueSelector = 0;
  int32_t patternIndex = 0;
  int32_t nextPatternIndex = -1;  // -1 = none
  int32_t word10 = 0;
  const CSpritePaletteEntry* paletteOverride = nullptr;  // 256 entries
  const D3DXMATRIX* baseMatrix = nullptr;
  const D3DXMATRIX* world = nullptr;
  const D3DXMATRIX* view = nullptr;
  const D3DXMATRIX* projection = nullptr;
  float inverseRatio = 0;  // 1 - the blend ratio towards the next pattern
  int32_t partBlendFlags = 0;
  const CPaniFileData* fileData = nullptr;
  const CSlicedSpriteSet* paletteSource = nullptr;
  int32_t flagWord = 0;  // not 0: quads keep their depth and skip the perspective step
};

// Hooks around parts with blend byte 3: 0 blur begin, 1 blur end, 2 mask begin, 3 mask end.
using PaniRenderHook = int (*)(intptr_t value);
void SetPaniRenderHook(PaniRenderHook hook, int slot);
int CallPaniRenderHook(int slot, intptr_t value);

void DrawPaniLayerScreen(const CPaniDrawRequest& request);
void DrawPaniLayerWorld(const CPaniDrawRequest& request);
void DrawPaniPartScreen(const CPaniPlacement* placement, const CPaniDrawRequest& request,
                        const CPaniPlacement* next, const D3DXMATRIX& base);
void DrawPaniPartWorld(const CPaniPlacement* placement, const CPaniDrawRequest& request,
                       const CPaniPlacement* next, const D3DXMATRIX& base);

// Draw order of the request's pattern (computed once, then kept in the pattern).
int32_t GetPaniDrawOrder(const CPaniDrawRequest& request);
// The same order into a caller's list of (slot, priority) pairs, storing nothing.
int32_t CollectPaniDrawOrder(const CPaniDrawRequest& request,
                             std::pair<int32_t, int32_t> (&list)[80]);

// Matrix of one placement, blended towards the next placement by weight 1 - a.
void ComputePaniPartMatrix(D3DXMATRIX& out, const CPaniPlacement& placement, float a,
                           const CPaniPlacement* next, bool noProjection);
const D3DXMATRIX& GetPaniShapeProjection();
