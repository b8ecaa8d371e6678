// One placement of a pattern made ready to draw (its part, page, shape, texture rectangle,
// colours, states and matrix, blended towards the same slot of the next pattern), and the
// primitive shapes that turn a part into quads: rectangle, ring, donut, sphere and cone.
#pragma once

#include <cstdint>

#include "host/gl_d3dtypes.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools_util.h"  // ModulateColor
#include "librariesandsdks/dxtools/graphics/panilayer.h"

class CPaniFileData;
struct CPaniPart;
struct CPaniPlacement;
struct CPaniShape;
struct CPaniTexPage;

struct CPaniPartDraw {
  const CPaniDrawRequest* request = nullptr;
  const CPaniPlacement* placement = nullptr;
  const CPaniPlacement* next = nullptr;
  const CPaniTexPage* page = nullptr;
  const CPaniPart* part = nullptr;
  const CPaniPart* nextPart = nullptr;
  const CPaniShape* shape = nullptr;
  int32_t shapeIndex = 0;
  const CPaniShape* nextShape = nullptr;
  int32_t nextShapeIndex = -1;
  int32_t partBlendFlags = 0;
  float weight = 0;  // the ratio towards the next pattern
  D3DXMATRIX matrix{};
  uint32_t colour = 0;
  uint32_t addColour = 0;
};

bool PreparePaniPart(CPaniPartDraw& d, const CPaniDrawRequest& request,
                     const CPaniPlacement* placement, const CPaniPlacement* next,
                     const D3DXMATRIX& world);
bool PreparePaniPartChara(CPaniPartDraw& d, const CPaniDrawRequest& request,
                          const CPaniPlacement* placement, const CPaniPlacement* next,
                          const D3DXMATRIX& world);
bool ResolvePaniPart(CPaniPartDraw& d);
void GetPaniPartUV(const CPaniPartDraw& d, int32_t& u, int32_t& v, int32_t& width, int32_t& height);
uint32_t LerpPaniColour(const CPaniPlacement* placement, const CPaniPlacement* next, float x);
void ComputePaniAddColour(CPaniPartDraw& d);
void ApplyPaniPartStates(const CPaniPlacement& placement);
// Blend and filter modes back to 1, as after every placement.
void ResetPaniPartStates();
float LerpPaniTurn(float a, float b, float x);
float PaniBlendEase(int32_t kind, float t);

class CPAniPrimRender_base {
 public:
  virtual int32_t GetQuadCount() const = 0;
  virtual ~CPAniPrimRender_base() = default;
  virtual float GetU() const { return u_; }
  virtual float GetV() const { return v_; }
  virtual float GetUSize() const { return uSize_; }
  virtual float GetVSize() const { return vSize_; }
  virtual void GetCorner0(D3DXVECTOR3&) const {}
  virtual void GetCorner1(D3DXVECTOR3&) const {}
  virtual void GetCorner2(D3DXVECTOR3&) const {}
  virtual void GetCorner3(D3DXVECTOR3&) const {}
  virtual void BeginQuad(int32_t i) = 0;
  virtual void EndQuad() = 0;

  // Takes the shape's words, blended towards a next shape of the same type.
  virtual void Setup(int32_t u, int32_t v, int32_t width, int32_t height, const CPaniShape* next,
                     float weight) = 0;

 protected:
  explicit CPAniPrimRender_base(const CPaniShape& shape) : shape_(shape) {}
  // words[first..last] of the own shape moved towards the next shape's by the weight.
  void BlendWords(int first, int last, const CPaniShape* next, float weight);
  int32_t w(int i) const { return words_[i]; }

  const CPaniShape& shape_;
  int32_t words_[16] = {};
  float u_ = 0, v_ = 0, uSize_ = 0, vSize_ = 0;
};

class CPAniPrimRender_Rect : public CPAniPrimRender_base {
 public:
  explicit CPAniPrimRender_Rect(const CPaniShape& s) : CPAniPrimRender_base(s) {}
  int32_t GetQuadCount() const override { return 1; }
  void GetCorner0(D3DXVECTOR3& p) const override;
  void GetCorner1(D3DXVECTOR3& p) const override;
  void GetCorner2(D3DXVECTOR3& p) const override;
  void GetCorner3(D3DXVECTOR3& p) const override;
  void BeginQuad(int32_t) override {}
  void EndQuad() override {}
  void Setup(int32_t u, int32_t v, int32_t width, int32_t height, const CPaniShape* next,
             float weight) override;
};

// A band round the Z axis, one segment per quad.
class CPAniPrimRender_Ring : public CPAniPrimRender_base {
 public:
  explicit CPAniPrimRender_Ring(const CPaniShape& s) : CPAniPrimRender_base(s) {}
  int32_t GetQuadCount() const override { return segments_; }
  void GetCorner0(D3DXVECTOR3& p) const override;
  void GetCorner1(D3DXVECTOR3& p) const override;
  void GetCorner2(D3DXVECTOR3& p) const override;
  void GetCorner3(D3DXVECTOR3& p) const override;
  void BeginQuad(int32_t i) override;
  void EndQuad() override;
  void Setup(int32_t u, int32_t v, int32_t width, int32_t height, const CPaniShape* next,
             float weight) override;

 protected:
  void SetupSteps(int32_t v, int32_t height);
  D3DXVECTOR3 Step(const D3DXVECTOR3& p) const;
  int32_t segments_ = 0;
  bool fullCircle_ = false;
  D3DXMATRIX step_{};
  D3DXVECTOR3 p_{}, q_{}, start_{};
};

// A flat ring in the XY plane (a spiral when it rises or shrinks).
class CPAniPrimRender_Donuts : public CPAniPrimRender_Ring {
 public:
  explicit CPAniPrimRender_Donuts(const CPaniShape& s) : CPAniPrimRender_Ring(s) {}
  void GetCorner0(D3DXVECTOR3& p) const override { p = inner_; }
  void GetCorner1(D3DXVECTOR3& p) const override { p = p_; }
  void GetCorner2(D3DXVECTOR3& p) const override { p = nextInner_; }
  void GetCorner3(D3DXVECTOR3& p) const override { p = q_; }
  void BeginQuad(int32_t i) override;
  void EndQuad() override;
  void Setup(int32_t u, int32_t v, int32_t width, int32_t height, const CPaniShape* next,
             float weight) override;

 private:
  D3DXVECTOR3 inner_{}, nextInner_{}, innerStart_{};
};

// A grid of rows and columns swept round the Z axis; the sphere and the cone differ in BeginQuad.
class CPAniPrimRender_Sphere : public CPAniPrimRender_base {
 public:
  explicit CPAniPrimRender_Sphere(const CPaniShape& s) : CPAniPrimRender_base(s) {}
  int32_t GetQuadCount() const override { return rows_ * columns_; }
  void GetCorner0(D3DXVECTOR3& p) const override { p = top_; }
  void GetCorner1(D3DXVECTOR3& p) const override { p = nextTop_; }
  void GetCorner2(D3DXVECTOR3& p) const override { p = bottom_; }
  void GetCorner3(D3DXVECTOR3& p) const override { p = nextBottom_; }
  void BeginQuad(int32_t i) override;
  void EndQuad() override;
  void Setup(int32_t u, int32_t v, int32_t width, int32_t height, const CPaniShape* next,
             float weight) override;

 protected:
  void SetupGrid(int32_t u, int32_t v, int32_t width, int32_t height, int32_t columns,
                 int32_t rows);
  void NextColumn();
  int32_t columns_ = 0, rows_ = 0;
  float uStart_ = 0;
  D3DXMATRIX row_{}, column_{};
  D3DXVECTOR3 cursor_{}, top_{}, bottom_{}, nextTop_{}, nextBottom_{};
};

class CPAniPrimRender_Corn : public CPAniPrimRender_Sphere {
 public:
  explicit CPAniPrimRender_Corn(const CPaniShape& s) : CPAniPrimRender_Sphere(s) {}
  void BeginQuad(int32_t i) override;
  void Setup(int32_t u, int32_t v, int32_t width, int32_t height, const CPaniShape* next,
             float weight) override;

 private:
  float rise_ = 0, climb_ = 0;
};

// Queues the prepared part's geometry: by shape type a textured quad or a primitive shape.
void DrawPaniPartGeometryScreen(const CPaniPartDraw& d);
void DrawPaniPartGeometryWorld(const CPaniPartDraw& d);
void DrawPaniQuadScreen(const CPaniPartDraw& d);
void DrawPaniQuadWorld(const CPaniPartDraw& d);
void RenderPaniShapeScreen(const CPaniPartDraw& d, CPAniPrimRender_base& shape);
void RenderPaniShapeWorld(const CPaniPartDraw& d, CPAniPrimRender_base& shape);
// The character preparation's effect tag for the request's technique selector.
void SelectPaniCharaTechnique(const CPaniPartDraw& d);
// The world path's technique, queued on an empty rectangle after the parts.
void QueuePaniWorldTechnique(const CPaniDrawRequest& request);
