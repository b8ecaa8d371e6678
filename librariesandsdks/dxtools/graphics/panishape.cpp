/*
 * Readies one placement of a pattern for drawing and generates the quads of the primitive shapes.
 * Both prepare functions run the same steps: look up part, page and shape, work out the colours,
 * apply the states, then build the matrix; a false return means there is nothing to draw.
 * CPaniPartDraw carries the results between the steps, and later steps rely on fields set by
 * earlier ones. The shapes work as cursors: Setup first, then for each quad, in rising order from
 * 0, BeginQuad, the getters and EndQuad, since a segment or grid cell starts where the previous
 * one ended.
 */
#include "librariesandsdks/dxtools/graphics/panishape.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "librariesandsdks/dxtools/graphics/d3d_tools_util.h"
#include "librariesandsdks/dxtools/formats/int32wrap.h"
#include "librariesandsdks/dxtools/formats/panifile.h"
#include "librariesandsdks/dxtools/graphics/panimath.h"

namespace {

constexpr float kDegree = 3.14159265f / 180.0f;
// More quads than this in one shape come only from a damaged file; such a shape draws nothing
// rather than flooding the draw list (and rows x columns cannot overflow).
constexpr int64_t kMaxShapeQuads = 65536;

uint8_t PaniShapeChannel(uint32_t c, int shift) { return uint8_t(c >> shift); }

// Each channel of c moved towards n by w, in single precision, truncated.
uint32_t LerpChannels(uint32_t c, uint32_t n, float w, bool withAlpha) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // Without alpha the top byte of the result stays 0, whatever alpha the two inputs have.
    if (shift == 24 && !withAlpha) continue;
    float a = PaniShapeChannel(c, shift), b = PaniShapeChannel(n, shift);
    out |= uint32_t(uint8_t(int32_t(a + (b - a) * w))) << shift;
  }
  return out;
}

// Shape words come from the file: their sums and negations are taken in 64 bits, so extreme words
// of a damaged file give far-away points rather than overflowing.
float WordSum(int32_t a, int32_t b) { return float(int64_t(a) + b); }
float WordDiff(int32_t a, int32_t b) { return float(int64_t(a) - b); }
float WordNeg(int32_t a) { return float(-int64_t(a)); }

// Dropping w loses nothing here: the step matrices passed in only rotate, scale and translate, so
// w stays 1.
D3DXVECTOR3 TransformPoint(const D3DXVECTOR3& p, const D3DXMATRIX& m) {
  D3DXVECTOR4 r = pani::Transform(m, p.x, p.y, p.z);
  return {r.x, r.y, r.z};
}

}  // namespace

// x is the share of the current placement, not of the next: a channel going from 200 to 100 at x =
// 0.25 gives 125. At either end the stored colour is returned untouched.
uint32_t LerpPaniColour(const CPaniPlacement* placement, const CPaniPlacement* next, float x) {
  if (!next || x == 1.0f) return placement->colour;
  if (x == 0.0f) return next->colour;
  return LerpChannels(placement->colour, next->colour, 1.0f - x, true);
}

// Reads d.weight, so ResolvePaniPart must have run before it.
void ComputePaniAddColour(CPaniPartDraw& d) {
  uint32_t a = d.placement->addColour;
  float x = d.request->inverseRatio;
  if (d.next && x != 1.0f) {
    // At full weight the next colour is taken whole, alpha included, while a blended one comes out
    // with alpha 0.
    if (d.weight == 1.0f)
      a = d.next->addColour;
    else
      a = LerpChannels(a, d.next->addColour, 1.0f - x, false);
  }
  // For blend mode 1 a zero placement colour wins over the request: the request's add colour is
  // not applied.
  if (d.placement->blend == 1 && a == 0) {
    d.addColour = 0;
    return;
  }
  uint32_t b = d.request->addColour;
  // Equal colours are used once instead of being summed with themselves.
  if (a == b) {
    d.addColour = b;
    return;
  }
  // The placement's alpha with both colours' channels summed.
  d.addColour = AddColorSaturate(b, a);
}

// Blends angles measured in whole turns, going the shorter way round. From 0.875 to 0.125 at x =
// 0.5 the difference -0.75 becomes 0.25, the sum is 1.0 and the result 0. A difference of exactly
// half a turn goes upwards from either side. The early returns hand back a or b as stored, without
// reducing them to below one turn.
float LerpPaniTurn(float a, float b, float x) {
  float w = 1.0f - x;
  if (a == b || w == 0.0f || b - a == 0.0f) return a;
  if (w == 1.0f) return b;
  float d = b - a;
  if (d > 0.5f)
    d -= 1.0f;
  else if (d <= -0.5f)
    d += 1.0f;
  float r = a + d * w;
  // Whole turns are dropped at once: stepping by 1 would never end for the huge angles of a
  // damaged file (and gives the same result, exactly, for the turns of a sound one).
  if (r >= 1.0f || r <= -1.0f) r = std::fmod(r, 1.0f);
  if (r == 0.0f) r = 0.0f;  // no negative zero from a reduced -1
  return r;
}

float PaniBlendEase(int32_t kind, float t) {
  switch (kind) {
    case 1:
      return t;
    case 2:
      return 1.0f - (1.0f - t) * (1.0f - t);
    case 3:
      return t * t;
    case 4:
      if (t <= 0.5f) return (2 * t) * (2 * t) * 0.5f;
      {
        float u = (t - 0.5f) * 2;
        return 0.5f + 0.5f * (1.0f - (1.0f - u) * (1.0f - u));
      }
    case 5:
      if (t <= 0.5f) return (1.0f - (1.0f - 2 * t) * (1.0f - 2 * t)) * 0.5f;
      {
        float u = (t - 0.5f) * 2;
        return 0.5f + 0.5f * u * u;
      }
    default:
      return 1.0f;
  }
}

// Needs request, placement and next already set in d. The pointers it fills in come from the
// request's file data.
bool ResolvePaniPart(CPaniPartDraw& d) {
  const CPaniFileData* file = d.request->fileData;
  if (!file) return false;
  const CPaniPlacement& pl = *d.placement;
  d.part = file->GetPart(pl.partId);
  if (!d.part) return false;
  d.page = file->GetPage(d.part->page);
  if (!d.page) return false;
  d.shapeIndex = file->GetShapeIndex(pl.partId);
  d.shape = file->GetShapeOfPart(pl.partId);  // an index past the shape list gives none
  if (!d.shape) return false;
  if (d.next) {
    // With a next pattern an axis counts as flat only if its zoom is 0 at both ends, so a part
    // that grows from or shrinks to nothing is still drawn in between.
    if ((pl.zoomX == 0.0f && d.next->zoomX == 0.0f) || (pl.zoomY == 0.0f && d.next->zoomY == 0.0f))
      return false;
    d.nextShapeIndex = file->GetShapeIndex(d.next->partId);
    d.nextShape = file->GetShapeOfPart(d.next->partId);
    if (!d.nextShape) return false;
    // This may be null without rejecting the part; GetPaniPartUV checks for it before blending.
    d.nextPart = file->GetPart(d.next->partId);
  } else {
    if (pl.zoomX == 0.0f || pl.zoomY == 0.0f) return false;
    d.nextShapeIndex = -1;
    d.nextShape = nullptr;
  }
  d.weight = 1.0f - d.request->inverseRatio;
  return true;
}

// Gives the rectangle in texels, with a negative size for a flipped axis.
void GetPaniPartUV(const CPaniPartDraw& d, int32_t& u, int32_t& v, int32_t& width,
                   int32_t& height) {
  const uint8_t flip = d.placement->flip;
  auto flipped = [flip](const CPaniPart& p, int32_t& pu, int32_t& pv, int32_t& pw, int32_t& ph) {
    pu = p.u, pv = p.v, pw = p.width, ph = p.height;
    // The rectangle comes from the file: flipping wraps as 32-bit words rather than overflowing.
    if (flip & 1) {
      // A flipped axis starts on its last texel and runs backwards: u 32 and width 16 become u 47
      // and width -16. u must be changed first, as it needs the width before negation.
      pu = WrapToInt32(int64_t(pu) + pw - 1);
      pw = WrapToInt32(-int64_t(pw));
    }
    if (flip & 2) {
      pv = WrapToInt32(int64_t(pv) + ph - 1);
      ph = WrapToInt32(-int64_t(ph));
    }
  };
  flipped(*d.part, u, v, width, height);
  // Only the position slides towards the next part; the size stays that of the current one. The
  // next rectangle is flipped by the current placement's flags, so both positions refer to the
  // same edge.
  if ((d.partBlendFlags & 2) && d.nextPart) {
    int32_t nu, nv, nw, nh;
    flipped(*d.nextPart, nu, nv, nw, nh);
    u = SaturateToInt32(float(u) + d.weight * float(int64_t(nu) - u));
    v = SaturateToInt32(float(v) + d.weight * float(int64_t(nv) - v));
  }
}

namespace {

// Steps 1-4 shared by the screen and the character preparation: resolve, colours, states.
bool PrepareCommon(CPaniPartDraw& d, const CPaniDrawRequest& request,
                   const CPaniPlacement* placement, const CPaniPlacement* next, bool marker) {
  // d is cleared first so that nothing from a previously prepared placement remains.
  d = CPaniPartDraw{};
  d.request = &request;
  d.placement = placement;
  d.next = next;
  d.partBlendFlags = next ? request.partBlendFlags : 0;
  if (!placement || !ResolvePaniPart(d)) return false;
  uint32_t colour = LerpPaniColour(placement, next, request.inverseRatio);
  uint32_t base = request.colour;
  // The marker tint has both low channels in 128..255 for any entry, so neither carries into its
  // neighbour. Entry 5 gives green 250 and blue 133, that is 0xFFDCFA85.
  if (marker && (request.partAreaFlags & 2) && d.part->paletteEntry != 0) {
    uint32_t e = d.part->paletteEntry;
    base = ModulateColor(base, 0xFFDC0000u + ((((255 - e) % 128) + 128) << 8) + ((e % 128) + 128));
  }
  d.colour = ModulateColor(colour, base);
  // A fully transparent part is dropped, except a type 1 shape while area display is on.
  bool showAreas = d.shape->type() == 1 && (request.partAreaFlags & 1);
  if ((d.colour >> 24) == 0 && !showAreas) return false;
  ComputePaniAddColour(d);
  // States are touched only after the last rejection, so a dropped part leaves them as they were.
  ApplyPaniPartStates(*placement);
  return true;
}

}  // namespace

bool PreparePaniPart(CPaniPartDraw& d, const CPaniDrawRequest& request,
                     const CPaniPlacement* placement, const CPaniPlacement* next,
                     const D3DXMATRIX& world) {
  if (!PrepareCommon(d, request, placement, next, true)) return false;
  bool noProjection = d.shape->type() == 1 && request.flagWord != 0;
  D3DXMATRIX m;
  ComputePaniPartMatrix(m, *placement, request.inverseRatio, next, noProjection);
  d.matrix = pani::Mul(m, world);
  if (placement->blend == 3) {
    // The blur pass begin reads the draw-list layer through the pointer.
    int32_t layer = request.priority;
    // The hook gets the address of a local, which is valid only for the duration of this call.
    CallPaniRenderHook(0, reinterpret_cast<intptr_t>(&layer));
  }
  return true;
}

// Unlike PreparePaniPart, this skips the marker tint and the blend 3 hook, and never asks for a
// matrix without projection.
bool PreparePaniPartChara(CPaniPartDraw& d, const CPaniDrawRequest& request,
                          const CPaniPlacement* placement, const CPaniPlacement* next,
                          const D3DXMATRIX& world) {
  if (!PrepareCommon(d, request, placement, next, false)) return false;
  D3DXMATRIX m;
  ComputePaniPartMatrix(m, *placement, request.inverseRatio, next, false);
  d.matrix = pani::Mul(m, world);
  // The request's own world matrix is optional and applies last, after the part's matrix and
  // `world`.
  if (request.world) d.matrix = pani::Mul(d.matrix, *request.world);
  SelectPaniCharaTechnique(d);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Shapes

void CPAniPrimRender_base::BlendWords(int first, int last, const CPaniShape* next, float weight) {
  // All words are copied first, so those outside first..last, or all of them when the next shape
  // is missing or of another type, keep the shape's own values.
  for (int i = 0; i < 16; ++i) words_[i] = shape_.words[size_t(i)];
  if (!next || next->type() != shape_.type()) return;
  for (int i = first; i <= last; ++i) {
    // In 64 bits: extreme words of a damaged file must not overflow.
    const float step = float(int64_t(next->words[size_t(i)]) - words_[i]) * weight;
    // The step is truncated towards zero: 10 towards 15 at weight 0.5 gives 12. The clamp is
    // needed because the float difference can round up past the target, as from the lowest word to
    // the highest at weight 1.
    words_[i] = int32_t(std::clamp<int64_t>(words_[i] + int64_t(step), INT32_MIN, INT32_MAX));
  }
}

void CPAniPrimRender_Rect::Setup(int32_t u, int32_t v, int32_t width, int32_t height,
                                 const CPaniShape* next, float weight) {
  // Only the size is blended; the offset in words 5 and 6 stays that of the current shape.
  BlendWords(3, 4, next, weight);
  u_ = float(u) / 256;
  v_ = float(v) / 256;
  uSize_ = float(width) / 256;
  vSize_ = float(height) / 256;
}

void CPAniPrimRender_Rect::GetCorner0(D3DXVECTOR3& p) const { p = {float(w(5)), float(w(6)), 0}; }
void CPAniPrimRender_Rect::GetCorner1(D3DXVECTOR3& p) const {
  p = {WordSum(w(5), w(3)), float(w(6)), 0};
}
void CPAniPrimRender_Rect::GetCorner2(D3DXVECTOR3& p) const {
  p = {float(w(5)), WordSum(w(6), w(4)), 0};
}
void CPAniPrimRender_Rect::GetCorner3(D3DXVECTOR3& p) const {
  p = {WordSum(w(5), w(3)), WordSum(w(6), w(4)), 0};
}

// Ring words: 3 radius R, 4 half depth T, 5 segments N, 6 arc A, 7 depth rise D, 8 shrink S.
void CPAniPrimRender_Ring::SetupSteps(int32_t v, int32_t height) {
  // Reads the words after blending, so BlendWords must run before this.
  const int32_t radius = w(3), n = w(5), arc = w(6), rise = w(7), shrink = w(8);
  // An unusable count becomes 0, which makes GetQuadCount 0 and skips the divisions by n below.
  segments_ = n > 0 && n <= kMaxShapeQuads ? n : 0;
  fullCircle_ = arc == 10000;
  if (segments_ == 0) return;
  vSize_ = float(height) / 256 / float(n);
  v_ = float(v) / 256;
  // An arc of 10000 is a full turn: 5000 over 8 segments gives 22.5 degrees per step.
  step_ = pani::RotationZ(float(arc) / 10000.0f * 360.0f / float(n) * kDegree);
  if (rise != 0) step_.m[3][2] = float(rise) / float(n);
  // A ring of radius 0 has nothing to shrink; dividing by it would make every point NaN.
  if (shrink != 0 && radius != 0) {
    // The factor compounds with each step. Radius 100, shrink 50 and 10 segments give 0.95 per
    // step, so about 60 is left after ten. Only the x and y columns are scaled, which leaves the
    // rise alone.
    float f = 1.0f - float(shrink) / float(radius) / float(n);
    for (int r = 0; r < 4; ++r) {
      step_.m[r][0] *= f;
      step_.m[r][1] *= f;
    }
  }
}

D3DXVECTOR3 CPAniPrimRender_Ring::Step(const D3DXVECTOR3& p) const { return TransformPoint(p, step_); }

void CPAniPrimRender_Ring::Setup(int32_t u, int32_t v, int32_t width, int32_t height,
                                 const CPaniShape* next, float weight) {
  BlendWords(3, 8, next, weight);
  u_ = float(u) / 256;
  uSize_ = float(width) / 256;
  SetupSteps(v, height);
  // Points begin on the negative y axis, and each further one is the previous one put through
  // step_.
  p_ = start_ = {0, WordNeg(w(3)), 0};
}

void CPAniPrimRender_Ring::BeginQuad(int32_t i) {
  q_ = Step(p_);
  // The last segment of a full circle ends on the exact starting x and y, so accumulated rounding
  // leaves no gap. z is not reset, so a rising ring still ends at its raised depth.
  if (fullCircle_ && i == segments_ - 1) {
    q_.x = start_.x;
    q_.y = start_.y;
  }
}

void CPAniPrimRender_Ring::EndQuad() {
  p_ = q_;
  v_ += vSize_;
}

// Corners 0 and 1 lie on the segment's starting edge, 2 and 3 on its ending edge, each pair spread
// by the half depth along z.
void CPAniPrimRender_Ring::GetCorner0(D3DXVECTOR3& p) const {
  p = {p_.x, p_.y, p_.z - float(w(4))};
}
void CPAniPrimRender_Ring::GetCorner1(D3DXVECTOR3& p) const {
  p = {p_.x, p_.y, p_.z + float(w(4))};
}
void CPAniPrimRender_Ring::GetCorner2(D3DXVECTOR3& p) const {
  p = {q_.x, q_.y, q_.z - float(w(4))};
}
void CPAniPrimRender_Ring::GetCorner3(D3DXVECTOR3& p) const {
  p = {q_.x, q_.y, q_.z + float(w(4))};
}

// Donut words: 3 outer radius R, 4 band width W, 5 segments, 6 arc, 7 rise, 8 shrink.
void CPAniPrimRender_Donuts::Setup(int32_t u, int32_t v, int32_t width, int32_t height,
                                   const CPaniShape* next, float weight) {
  // The base Setup has to come first: it blends the words read below and builds the step matrix
  // that both edges share.
  CPAniPrimRender_Ring::Setup(u, v, width, height, next, weight);
  // The inner edge starts at radius R - W on the same side as the outer one: R 100 and W 30 give y
  // = -70.
  inner_ = innerStart_ = {0, WordDiff(w(4), w(3)), 0};
}

void CPAniPrimRender_Donuts::BeginQuad(int32_t i) {
  CPAniPrimRender_Ring::BeginQuad(i);
  nextInner_ = Step(inner_);
  if (fullCircle_ && i == segments_ - 1) {
    nextInner_.x = innerStart_.x;
    nextInner_.y = innerStart_.y;
  }
}

void CPAniPrimRender_Donuts::EndQuad() {
  CPAniPrimRender_Ring::EndQuad();
  inner_ = nextInner_;
}

void CPAniPrimRender_Sphere::SetupGrid(int32_t u, int32_t v, int32_t width, int32_t height,
                                       int32_t columns, int32_t rows) {
  // The product is taken in 64 bits before it is compared. A rejected grid has 0 columns, so
  // BeginQuad, which takes i modulo the columns, must not be called when the quad count is 0.
  const bool usable = columns > 0 && rows > 0 && int64_t(columns) * rows <= kMaxShapeQuads;
  columns_ = usable ? columns : 0;
  rows_ = usable ? rows : 0;
  u_ = uStart_ = float(u) / 256;
  v_ = float(v) / 256;
  uSize_ = columns_ ? float(width) / 256 / float(columns_) : 0;
  vSize_ = rows_ ? float(height) / 256 / float(rows_) : 0;
}

// Sphere words: 3 radius R, 4 columns M, 5 rows L, 6 arc around A, 7 arc pole to pole B.
void CPAniPrimRender_Sphere::Setup(int32_t u, int32_t v, int32_t width, int32_t height,
                                   const CPaniShape* next, float weight) {
  BlendWords(3, 7, next, weight);
  SetupGrid(u, v, width, height, w(4), w(5));
  if (GetQuadCount() == 0) return;
  // Each row tips the cursor from the pole at z = -R by its share of the half circle: a full
  // pole-to-pole arc over 4 rows is 45 degrees per row.
  row_ = pani::RotationX(float(w(7)) / 10000.0f * 180.0f / float(rows_) * kDegree);
  column_ = pani::RotationZ(-(360.0f / float(columns_)) * float(w(6)) / 10000.0f * kDegree);
  cursor_ = {0, 0, WordNeg(w(3))};
}

void CPAniPrimRender_Sphere::NextColumn() {
  nextTop_ = TransformPoint(top_, column_);
  nextBottom_ = TransformPoint(bottom_, column_);
}

// Quads run row by row: with 8 columns, quad 8 begins the second row and takes u back to the left
// edge. The cursor stays on the first meridian, so rounding from the column turns is not carried
// into the next row.
void CPAniPrimRender_Sphere::BeginQuad(int32_t i) {
  if (i % columns_ == 0) {
    if (i > 0) {
      u_ = uStart_;
      v_ += vSize_;
    }
    top_ = cursor_;
    cursor_ = TransformPoint(cursor_, row_);
    bottom_ = cursor_;
  }
  NextColumn();
}

void CPAniPrimRender_Sphere::EndQuad() {
  u_ += uSize_;
  top_ = nextTop_;
  bottom_ = nextBottom_;
}

// Cone words: 3 base radius R, 4 height H, 5 columns M, 6 rows L, 7 arc around A.
void CPAniPrimRender_Corn::Setup(int32_t u, int32_t v, int32_t width, int32_t height,
                                 const CPaniShape* next, float weight) {
  BlendWords(3, 7, next, weight);
  SetupGrid(u, v, width, height, w(5), w(6));
  if (GetQuadCount() == 0) return;
  column_ = pani::RotationZ(float(w(7)) / 10000.0f * (-360.0f / float(columns_)) * kDegree);
  cursor_ = {0, WordNeg(w(3)), 0};
  // The cursor climbs in a straight line from the base edge to the tip on the z axis: R 100, H 200
  // and 4 rows move y by 25 and z by 50 per row, from (0, -100, 0) to (0, 0, 200).
  rise_ = float(w(3)) / float(rows_);
  climb_ = float(w(4)) / float(rows_);
}

// Works like the sphere's version, but the cursor advances by addition instead of rotation; the
// inherited EndQuad moves along the row.
void CPAniPrimRender_Corn::BeginQuad(int32_t i) {
  if (i % columns_ == 0) {
    if (i > 0) {
      u_ = uStart_;
      v_ += vSize_;
    }
    top_ = cursor_;
    cursor_.y += rise_;
    cursor_.z += climb_;
    bottom_ = cursor_;
  }
  NextColumn();
}
