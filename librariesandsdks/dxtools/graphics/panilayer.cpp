/*
 * Draws the placements of one pattern in ascending priority, on a screen path or a world path.
 * DrawLayer looks up the pattern and an optional next pattern, takes the order from
 * GetPaniDrawOrder and passes each placement, with its partner from the next pattern, to that
 * path's part function. The part functions prepare a CPaniPartDraw, emit its geometry and reset
 * the part states. The order stays in the pattern once computed, so parts, pages and priorities
 * must be settled before the first draw. The placement matrix, the shared projection and the
 * process-wide hook table are kept here too.
 */
#include "librariesandsdks/dxtools/graphics/panilayer.h"

#include <algorithm>
#include <cmath>

#include "librariesandsdks/dxtools/formats/panifile.h"
#include "librariesandsdks/dxtools/graphics/panimath.h"
#include "librariesandsdks/dxtools/graphics/panishape.h"

namespace {

PaniRenderHook g_hooks[4] = {};

constexpr float kPaniLayerTwoPi = 6.2831855f;

// Placements of the request's pattern that can be drawn, as (slot, priority) in slot order.
int32_t CollectDrawable(const CPaniFileData& file, const CPaniPattern& pattern,
                        std::pair<int32_t, int32_t> (&list)[80]) {
  int32_t n = 0;
  for (int32_t slot = 0; slot < kPaniPlacementSlots; ++slot) {
    const CPaniPlacement* pl = pattern.placements[size_t(slot)].get();
    if (!pl) continue;
    const CPaniPart* part = file.GetPart(pl->partId);
    if (!part || !file.GetPage(part->page)) continue;
    list[n++] = {slot, pl->priority};
  }
  // Ascending priority; equal priorities keep ascending slot order.
  std::stable_sort(list, list + n, [](const auto& a, const auto& b) { return a.second < b.second; });
  return n;
}

template <class DrawPart>
void DrawLayer(const CPaniDrawRequest& request, DrawPart drawPart) {
  const CPaniFileData* file = request.fileData;
  if (!file) return;
  CPaniPattern* pattern = file->GetPattern(request.patternIndex);
  if (!pattern) return;
  const CPaniPattern* next =
      request.nextPatternIndex != -1 ? file->GetPattern(request.nextPatternIndex) : nullptr;
  D3DXMATRIX base = pani::Identity();
  if (request.baseMatrix) base = pani::Mul(base, *request.baseMatrix);
  int32_t count = GetPaniDrawOrder(request);
  for (int32_t i = 0; i < count; ++i) {
    // Patterns are paired by slot number, not by draw position, so a placement blends with
    // whatever the next pattern holds in the same slot, or with nothing if that slot is empty.
    size_t slot = pattern->order[size_t(i)];
    const CPaniPlacement* pl = pattern->placements[slot].get();
    const CPaniPlacement* nextPl = next ? next->placements[slot].get() : nullptr;
    drawPart(pl, nextPl, base);
  }
}

}  // namespace

void SetPaniRenderHook(PaniRenderHook hook, int slot) {
  if (slot >= 0 && slot < 4) g_hooks[slot] = hook;
}

// Returns 0 for a slot out of range or without a hook, so callers need no check of their own.
int CallPaniRenderHook(int slot, intptr_t value) {
  if (slot < 0 || slot >= 4 || !g_hooks[slot]) return 0;
  return g_hooks[slot](value);
}

// Sorts afresh on each call and ignores the kept order, so it can differ from GetPaniDrawOrder
// after a priority has changed.
int32_t CollectPaniDrawOrder(const CPaniDrawRequest& request,
                             std::pair<int32_t, int32_t> (&list)[80]) {
  if (!request.fileData) return 0;
  const CPaniPattern* pattern = request.fileData->GetPattern(request.patternIndex);
  return pattern ? CollectDrawable(*request.fileData, *pattern, list) : 0;
}

int32_t GetPaniDrawOrder(const CPaniDrawRequest& request) {
  if (!request.fileData) return 0;
  CPaniPattern* pattern = request.fileData->GetPattern(request.patternIndex);
  if (!pattern) return 0;
  // A negative count means not computed yet; 0 is a valid kept result for a pattern with nothing
  // to draw.
  if (pattern->orderCount >= 0) return pattern->orderCount;
  std::pair<int32_t, int32_t> list[80];
  int32_t n = CollectPaniDrawOrder(request, list);
  for (int32_t i = 0; i < n; ++i) pattern->order[size_t(i)] = uint8_t(list[i].first);
  pattern->orderCount = n;
  return n;
}

void DrawPaniLayerScreen(const CPaniDrawRequest& request) {
  DrawLayer(request, [&](const CPaniPlacement* pl, const CPaniPlacement* next, const D3DXMATRIX& base) {
    DrawPaniPartScreen(pl, request, next, base);
  });
}

void DrawPaniLayerWorld(const CPaniDrawRequest& request) {
  // The top byte is alpha: a fully transparent request queues neither parts nor the technique.
  if ((request.colour >> 24) == 0) return;
  bool any = false;
  DrawLayer(request, [&](const CPaniPlacement* pl, const CPaniPlacement* next, const D3DXMATRIX& base) {
    any = true;
    DrawPaniPartWorld(pl, request, next, base);
  });
  // Queued after the parts because a layer draws its last queued command first, which puts the
  // technique ahead of the quads.
  if (any) QueuePaniWorldTechnique(request);
}

void DrawPaniPartScreen(const CPaniPlacement* placement, const CPaniDrawRequest& request,
                        const CPaniPlacement* next, const D3DXMATRIX& base) {
  if (!placement || !request.fileData || !request.fileData->GetPart(placement->partId)) return;
  CPaniPartDraw part;
  if (PreparePaniPart(part, request, placement, next, base)) DrawPaniPartGeometryScreen(part);
  // Runs even when PreparePaniPart returned false and no geometry was drawn.
  if (placement->blend == 3) CallPaniRenderHook(1, 0);
  ResetPaniPartStates();
}

void DrawPaniPartWorld(const CPaniPlacement* placement, const CPaniDrawRequest& request,
                       const CPaniPlacement* next, const D3DXMATRIX& base) {
  if (!placement || !request.fileData || !request.fileData->GetPart(placement->partId)) return;
  CPaniPartDraw part;
  if (PreparePaniPartChara(part, request, placement, next, base)) DrawPaniPartGeometryWorld(part);
  ResetPaniPartStates();
}

void ComputePaniPartMatrix(D3DXMATRIX& out, const CPaniPlacement& p, float a,
                           const CPaniPlacement* next, bool noProjection) {
  float x = float(p.x), y = float(p.y), zx = p.zoomX, zy = p.zoomY;
  float ax = p.angleX, ay = p.angleY, az = p.angleZ;
  // The next placement weighs 1 - a: x 100 towards 200 with a = 0.5 gives 150. With a = 1 the
  // placement's own values stay as they are.
  if (next && a != 1.0f) {
    float w = 1.0f - a;
    x = (float(next->x) - x) * w + x;
    y = (float(next->y) - y) * w + y;
    zx = (next->zoomX - zx) * w + zx;
    zy = (next->zoomY - zy) * w + zy;
    // Angles count in whole turns and wrap, so they need their own blend instead of the straight
    // one above.
    ax = LerpPaniTurn(ax, next->angleX, a);
    ay = LerpPaniTurn(ay, next->angleY, a);
    az = LerpPaniTurn(az, next->angleZ, a);
  }
  D3DXMATRIX m = pani::Identity();
  m.m[0][0] = zx;
  m.m[1][1] = zy;
  if (az != 0) m = pani::Mul(m, pani::RotationZ(az * kPaniLayerTwoPi));
  if (ax != 0) m = pani::Mul(m, pani::RotationX(ax * kPaniLayerTwoPi));
  if (ay != 0) m = pani::Mul(m, pani::RotationY(ay * kPaniLayerTwoPi));
  // Position is written after zoom and rotation, so neither of them moves the placement's origin.
  m.m[3][0] = x;
  m.m[3][1] = y;
  if (!noProjection) m = pani::Mul(m, GetPaniShapeProjection());
  out = m;
}

const D3DXMATRIX& GetPaniShapeProjection() {
  static const D3DXMATRIX projection = [] {
    D3DXMATRIX persp = pani::PerspectiveFovLH(1.3089969f, 1.0f, 0.01f, 1000.0f);
    float p = persp.m[1][1];
    // The eye stands p, the perspective's y scale, in front of the plane z = 0. There w equals p
    // and cancels the scale, so points of depth zero keep their pixel position, while z = -50
    // enlarges x = 100 to about 103.9.
    D3DXMATRIX view = pani::LookAtLH({0, 0, -p}, {0, 0, 0}, {0, 1, 0});
    D3DXMATRIX m = pani::Mul(pani::Scaling(1.0f / 640, 1.0f / 480, 1.0f / 1024), view);
    m = pani::Mul(m, persp);
    return pani::Mul(m, pani::Scaling(640, 480, 1));
  }();
  return projection;
}
