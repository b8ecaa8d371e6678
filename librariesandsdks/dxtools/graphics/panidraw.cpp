// Queuing of prepared pattern parts into the draw lists: textured quads, primitive shapes, part
// areas, and the world path's technique.
#include <memory>

#include "librariesandsdks/dxtools/graphics/d3d_tools.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxeffect.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/formats/panifile.h"
#include "librariesandsdks/dxtools/graphics/panimath.h"
#include "librariesandsdks/dxtools/graphics/panishape.h"
#include "librariesandsdks/dxtools/formats/picslcfiles.h"

namespace {

// Texture edges as fractions of the page, with 1 for its full width or height.
struct QuadUV {
  float left, top, right, bottom;
};

// Null for a part without a page; its quad is still queued, just untextured.
IDirect3DTexture9* PageTexture(const CPaniPartDraw& d) {
  return d.page ? GetTextureD3D(d.page->texture) : nullptr;
}

// One screen quad: corners transformed by the part matrix and divided by w; z kept or zeroed.
void QueueScreenQuad(const CPaniPartDraw& d, const D3DXVECTOR3 (&corners)[4], const QuadUV& uv,
                     IDirect3DTexture9* texture, uint32_t diffuse, uint32_t specular, bool zeroZ) {
  CDrawList* list = d.request->drawList;
  DRAW_PRIM* rec = AllocScreenQuadPrim(list);
  // When the list gives no record, the quad is dropped and the rest of the pattern goes on.
  if (!rec) return;
  float points[4][4];
  for (int i = 0; i < 4; ++i) {
    D3DXVECTOR4 p = pani::Transform(d.matrix, corners[i].x, corners[i].y, corners[i].z);
    points[i][0] = p.x;
    points[i][1] = p.y;
    points[i][2] = p.z;
    points[i][3] = p.w;
  }
  ProjectQuadCorners(rec, points);
  // Corners run top left, top right, bottom left, bottom right, and both arrays follow that order.
  // Corner arrays passed in must use it too, or the texture is twisted.
  const float us[4] = {uv.left, uv.right, uv.left, uv.right};
  const float vs[4] = {uv.top, uv.top, uv.bottom, uv.bottom};
  for (int i = 0; i < 4; ++i) {
    SCREEN_VERTEX& v = rec->screen[i];
    // Has to come after ProjectQuadCorners, which writes the projected z.
    if (zeroZ) v.z = 0;
    v.diffuse = diffuse;
    v.specular = specular;
    v.u = us[i];
    v.v = vs[i];
  }
  rec->texture = texture;
  InsertDrawPrim(list, d.request->priority, rec);
}

// One world quad with untransformed corners (the part matrix travels in the effect tag).
void QueueWorldQuad(const CPaniPartDraw& d, const D3DXVECTOR3 (&corners)[4], const QuadUV& uv) {
  CDrawList* list = d.request->drawList;
  DRAW_PRIM* rec = AllocWorldQuadPrim(list);
  if (!rec) return;
  const float us[4] = {uv.left, uv.right, uv.left, uv.right};
  const float vs[4] = {uv.top, uv.top, uv.bottom, uv.bottom};
  for (int i = 0; i < 4; ++i)
    rec->world[i] = {corners[i].x, corners[i].y, corners[i].z, d.colour, d.addColour, us[i], vs[i]};
  rec->texture = PageTexture(d);
  InsertDrawPrim(list, d.request->priority, rec);
}

// Corners of the part's own rectangle round its pivot, and its nudged texture coordinates.
void PartQuad(const CPaniPartDraw& d, D3DXVECTOR3 (&corners)[4], QuadUV& uv) {
  int32_t u, v, width, height;
  GetPaniPartUV(d, u, v, width, height);
  const float cx = float(d.part->centreX), cy = float(d.part->centreY);
  const float w = float(d.part->sizeX), h = float(d.part->sizeY);
  // The pivot becomes the local origin: a 16 x 16 part with its centre at (8, 16) spans x from -8
  // to 8 and y from -16 to 0, so the part matrix turns and scales it round that point.
  corners[0] = {-cx, -cy, 0};
  corners[1] = {-cx + w, -cy, 0};
  corners[2] = {-cx, -cy + h, 0};
  corners[3] = {-cx + w, -cy + h, 0};
  // Coordinates count in 256ths of the page whatever its pixel size: u 16 with width 16 gives
  // 0.0625 to 0.125 before the nudges.
  uv.left = float(u) / 256 + SpriteUvNudges.left;
  uv.top = float(v) / 256 + SpriteUvNudges.top;
  uv.right = float(u + width) / 256 + SpriteUvNudges.right;
  uv.bottom = float(v + height) / 256 + SpriteUvNudges.bottom;
}

// Type 1, the plain rectangle, is handled by the callers and never gets here; an unlisted type
// gives null and draws nothing.
std::unique_ptr<CPAniPrimRender_base> MakeShape(const CPaniShape& shape) {
  switch (shape.type()) {
    case 2:
      return std::make_unique<CPAniPrimRender_Rect>(shape);
    case 3:
      return std::make_unique<CPAniPrimRender_Ring>(shape);
    case 4:
      return std::make_unique<CPAniPrimRender_Donuts>(shape);
    case 5:
      return std::make_unique<CPAniPrimRender_Sphere>(shape);
    case 6:
      return std::make_unique<CPAniPrimRender_Corn>(shape);
    default:
      return nullptr;
  }
}

template <class Render>
void DrawShape(const CPaniPartDraw& d, Render render) {
  auto shape = MakeShape(*d.shape);
  if (!shape) return;
  int32_t u, v, width, height;
  GetPaniPartUV(d, u, v, width, height);
  // Setup comes before any quad is asked for; it hands over the next shape and the weight for
  // easing between the two. The shape object lives only until render returns.
  shape->Setup(u, v, width, height, d.nextShape, d.weight);
  render(d, *shape);
}

// The shape's current sub-quad: its corners and texture rectangle.
void ShapeQuad(CPAniPrimRender_base& shape, D3DXVECTOR3 (&corners)[4], QuadUV& uv) {
  // Valid only between BeginQuad and EndQuad, which choose the sub-quad these getters describe.
  // Unlike PartQuad, no nudges are added to the texture edges.
  shape.GetCorner0(corners[0]);
  shape.GetCorner1(corners[1]);
  shape.GetCorner2(corners[2]);
  shape.GetCorner3(corners[3]);
  uv.left = shape.GetU();
  uv.top = shape.GetV();
  uv.right = uv.left + shape.GetUSize();
  uv.bottom = uv.top + shape.GetVSize();
}

// Selectors 0 and 1 share one name, so patterns have no "_Grad" twin as sprite layers do.
const char* CharaTechniqueName(int32_t selector) {
  switch (selector) {
    case 0:
    case 1:
      return "TecCharaPtDraw_V";
    case 10:
      return "TecCharaPtDraw_FillV";
    case 101:
      return "TecCharaPtDraw_ShadowV_TEX";
    default:
      return "TecCharaPtDraw_ShadowV";
  }
}

}  // namespace

void ApplyPaniPartStates(const CPaniPlacement& placement) {
  // Placement blend 1 becomes mode 2 (additive), 2 becomes 3, and everything else the normal mode
  // 1. The modes are global and stay in force until ResetPaniPartStates puts them back.
  SetDrawBlendMode(placement.blend == 1 ? 2 : placement.blend == 2 ? 3 : 1);
  SetDrawFilterMode(placement.filter == 1 ? 2 : 1);
}

void ResetPaniPartStates() {
  SetDrawBlendMode(1);
  SetDrawFilterMode(1);
}

// World quads keep untransformed corners, so the part matrix reaches the shader through this tag.
void SelectPaniCharaTechnique(const CPaniPartDraw& d) {
  const int32_t selector = d.request->techniqueSelector;
  CDxEffTag* tag = CDxEffTag::CreateByName(CharaTechniqueName(selector));
  if (!tag) return;
  tag->SetMatrix("g_mWorld", d.matrix);
  // The fill and plain shadow techniques need no colour beyond this point.
  if (selector != 0 && selector != 1 && selector != 101) return;
  float last[3] = {1, 1, 1};
  const uint8_t e = d.part->paletteEntry;
  const CSpritePaletteEntry* palette = d.request->paletteOverride;
  // The override wins; otherwise the first palette of the source is used. With neither, or with
  // entry 0, the colour stays white. An entry with red 51 gives 51 / 255 = 0.2.
  if (!palette && d.request->paletteSource) palette = d.request->paletteSource->palettes[0].data();
  if (e != 0 && palette) {
    last[0] = float(palette[e].r) / 255;
    last[1] = float(palette[e].g) / 255;
    last[2] = float(palette[e].b) / 255;
  }
  tag->SetValue("g_fPtLastColor", last, 3);
}

void DrawPaniQuadScreen(const CPaniPartDraw& d) {
  D3DXVECTOR3 corners[4];
  QuadUV uv;
  PartQuad(d, corners, uv);
  const bool zeroZ = d.request->flagWord == 0;
  QueueScreenQuad(d, corners, uv, PageTexture(d), d.colour, d.addColour, zeroZ);
  if (d.request->partAreaFlags & 1) {
    // Part areas: blue for a part that is invisible, green for any other.
    const uint32_t area = (d.colour >> 24) == 0 ? 0x400000FFu : 0x4000FF00u;
    // Same corners again without a texture, as a flat tint with alpha 64 of 255.
    QueueScreenQuad(d, corners, uv, nullptr, area, 0, zeroZ);
  }
}

void DrawPaniQuadWorld(const CPaniPartDraw& d) {
  D3DXVECTOR3 corners[4];
  QuadUV uv;
  PartQuad(d, corners, uv);
  QueueWorldQuad(d, corners, uv);
}

void RenderPaniShapeScreen(const CPaniPartDraw& d, CPAniPrimRender_base& shape) {
  for (int32_t i = 0; i < shape.GetQuadCount(); ++i) {
    shape.BeginQuad(i);
    D3DXVECTOR3 corners[4];
    QuadUV uv;
    ShapeQuad(shape, corners, uv);
    // Shapes always zero z, while a plain rectangle does so only when flagWord is 0.
    QueueScreenQuad(d, corners, uv, PageTexture(d), d.colour, d.addColour, true);
    shape.EndQuad();
  }
}

void RenderPaniShapeWorld(const CPaniPartDraw& d, CPAniPrimRender_base& shape) {
  for (int32_t i = 0; i < shape.GetQuadCount(); ++i) {
    shape.BeginQuad(i);
    D3DXVECTOR3 corners[4];
    QuadUV uv;
    ShapeQuad(shape, corners, uv);
    QueueWorldQuad(d, corners, uv);
    shape.EndQuad();
  }
}

// A plain rectangle needs no shape object and goes straight to its quad; other types are split
// into sub-quads by DrawShape.
void DrawPaniPartGeometryScreen(const CPaniPartDraw& d) {
  if (d.shape->type() == 1)
    DrawPaniQuadScreen(d);
  else
    DrawShape(d, [](const CPaniPartDraw& p, CPAniPrimRender_base& s) { RenderPaniShapeScreen(p, s); });
}

void DrawPaniPartGeometryWorld(const CPaniPartDraw& d) {
  if (d.shape->type() == 1)
    DrawPaniQuadWorld(d);
  else
    DrawShape(d, [](const CPaniPartDraw& p, CPAniPrimRender_base& s) { RenderPaniShapeWorld(p, s); });
}

// The tags of single parts set g_mWorld but neither view nor projection, so those two are set
// here, each only if the request has it.
void QueuePaniWorldTechnique(const CPaniDrawRequest& request) {
  CDxEffTag* tag = CDxEffTag::CreateByName(CharaTechniqueName(request.techniqueSelector));
  if (tag) {
    if (request.view) tag->SetMatrix("g_mView", *request.view);
    if (request.projection) tag->SetMatrix("g_mProj", *request.projection);
  }
  const uint32_t none[4] = {0, 0, 0, 0};
  // An empty, colourless rectangle: it shows nothing and serves to put the tag into the list at
  // the request's priority.
  DrawColorRect(request.drawList, 0, 0, 0, 0, none, request.priority, true);
  // Later primitives must not pick up the view and projection tag, so the current tag is replaced
  // once the rectangle is queued.
  SetCurrentEffectTag(CDxEffTag::CreateById(0));
}
