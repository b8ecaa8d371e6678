// Character frame drawing: a CJudraDrawRequest names one frame of a character's hit-box data;
// CJudraFrameDrawer walks its five layers and queues sprite-container images (through the
// sprite-image texture cache and the palette techniques) or `.pat` patterns into a draw list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/gl_d3dtypes.h"
#include "librariesandsdks/dxtools/formats/jud6files.h"
#include "librariesandsdks/dxtools/formats/picslcfiles.h"

class CDrawList;
class CPaniFileData;
struct D3DTEX_ST;

struct CJudraDrawPosition {
  int32_t pattern = 0;
  int32_t frame = 0;
  float blendPosition = 0.0f;  // 0..1
  int32_t easeKind = 0;        // 0: no blending toward the target frame
  int32_t partBlendFlags = 0;
  int32_t targetPattern = 0;
  int32_t targetFrame = 0;
};

// Stage-light colouring of a character, drawn in three passes.
struct CCharaBgColorParam {
  int32_t passMode = 0;  // written by the drawer: 0 colour, 1 specular, 2 blur
  uint8_t filterFlag = 0;
  float specularBase[4] = {0, 0, 0, 0};
  float specularHeight[4] = {0, 0, 0, 0};
  float blurAlpha = 0.0f;
  float standardPixelHeight = 0.0f;
  D3DXMATRIX localMatrix{};
};

struct CJudraLayerSetting {
  uint8_t blendMode = 0;  // 0: the layer's own
  uint32_t colour = 0xFFFFFFFF;
  uint32_t addColour = 0;
};

// Flag bits of a draw request.
constexpr uint32_t kJudraHideLayer0 = 1u << 0;  // bit i hides sprite layer i
constexpr uint32_t kJudraHideSpriteLayers = 1u << 30;
constexpr uint32_t kJudraHidePaniLayers = 1u << 31;

class CJudraDrawRequest {
 public:
  CDrawList* drawList = nullptr;  // null: the default list
  int32_t layers[kJudraLayerCount] = {0, 0, 0, 0, 0};
  CJudraLayerSetting settings[kJudraLayerCount];
  uint32_t partAreaFlags = 0;
  int32_t cacheKeyBits = 0;
  int32_t techniqueSelector = 0;  // 0 "TecCharaDraw_V", 1 "_V_Grad", 10 fill, 101 shadow with palette, other shadow
  float paletteCount = 0.0f;
  int32_t halfStep = 0;
  uint32_t flags = 0;
  CJudraDrawPosition position;
  const D3DXMATRIX* extraMatrix = nullptr;  // after the layer matrix on the screen paths
  const D3DXMATRIX* worldMatrix = nullptr;  // present: the world paths
  D3DXMATRIX view{};
  D3DXMATRIX projection{};
  const CJudraData* data = nullptr;
  const CSlicedSpriteSet* spriteSet = nullptr;
  const CPaniFileData* pani = nullptr;
  int32_t paniFlags = 0;
  D3DTEX_ST* paletteOverride = nullptr;
  const CSpritePaletteEntry* paniPalette = nullptr;  // 256 entries
  int32_t paletteIndex = -1;  // negative: the pattern's default palette index
  CCharaBgColorParam* bgColor = nullptr;
  uint8_t grayscale = 0;

  void Draw();
};

// What one sprite layer is drawn with.
struct CJudraSpriteLayerParams {
  CDrawList* drawList = nullptr;
  int32_t drawLayer = 0;
  uint8_t blendMode = 1;
  uint32_t colour = 0;
  uint32_t addColour = 0;
  int32_t cacheKey = 0;
  int32_t techniqueSelector = 0;
  int32_t halfStep = 0;
  D3DTEX_ST* paletteOverride = nullptr;
  int32_t paletteIndex = 0;
  int32_t spriteNumber = -1;
  float paletteCount = 0.0f;
  D3DXMATRIX matrix{};
  const D3DXMATRIX* world = nullptr;
  const D3DXMATRIX* view = nullptr;
  const D3DXMATRIX* projection = nullptr;
  const CSlicedSpriteSet* spriteSet = nullptr;
  const CCharaBgColorParam* bgColor = nullptr;
  uint8_t grayscale = 0;
};

// A technique with the parameter values a sprite quad is drawn with: chosen first, then made
// into the frame's effect tag.
struct CCharaTechniqueChoice {
  std::string technique;  // empty: no tag
  std::vector<std::pair<std::string, std::vector<float>>> values;
  std::vector<std::pair<std::string, D3DXMATRIX>> matrices;
  std::vector<std::pair<std::string, D3DTEX_ST*>> textures;

  void Value(const char* name, std::initializer_list<float> v) { values.emplace_back(name, std::vector<float>(v)); }
  const std::vector<float>* FindValue(const std::string& name) const;
  const D3DXMATRIX* FindMatrix(const std::string& name) const;
  D3DTEX_ST* FindTexture(const std::string& name) const;
};
// Every technique choice made by the drawer is also handed here (null: none); for inspection.
using CCharaTechniqueObserver = void (*)(const CCharaTechniqueChoice& choice);
void SetCharaTechniqueObserver(CCharaTechniqueObserver observer);

class CJudraFrameDrawer {
 public:
  void Draw(CJudraDrawRequest& request);
  void DrawLayer(uint8_t blendMode, CCharaBgColorParam* bg, int layerIndex);

 private:
  CJudraDrawRequest* request_ = nullptr;
  CJudraDrawPosition position_;
  const CJudraPattern* pattern_ = nullptr;
  const CJudraFrame* frame_ = nullptr;
  const CJudraFrame* target_ = nullptr;
  float t_ = 1.0f;
  uint32_t layer0Colour_ = 0xFFFFFFFF;
};

// The layer's matrix: offset, rotations by the order byte, zoom (blended toward the target frame
// when the position eases).
void ComputeJudraLayerMatrix(D3DXMATRIX& out, const CJudraData* data, const CJudraDrawPosition& position,
                             int layerIndex);
void DrawSpriteLayerWorld(const CJudraSpriteLayerParams& params);
void DrawSpriteLayerScreen(const CJudraSpriteLayerParams& params);

// Makes the choice the current effect tag (no tag for an empty choice); the observer sees it first.
void ApplyCharaTechnique(const CCharaTechniqueChoice& choice);
// The technique choice of the world path for one quad of size (x, y, width, height) drawn with
// world matrix `world` on a texture of allocated size (textureWidth, textureHeight).
CCharaTechniqueChoice SelectCharaWorldTechnique(const CJudraSpriteLayerParams& params, const D3DXMATRIX& world,
                                                float x, float y, float width, float height,
                                                int textureWidth, int textureHeight);
// The background technique of one pass (selector 0 names, and the "_Grad" twin).
bool SelectCharaBgTechnique(CCharaTechniqueChoice& choice, const CJudraSpriteLayerParams& params, float x,
                            float y, float width, float height);
bool SelectCharaBgTechniqueGrad(CCharaTechniqueChoice& choice, const CJudraSpriteLayerParams& params, float x,
                                float y, float width, float height);
void SetCharaDrawLocalParams(CCharaTechniqueChoice& choice, const CCharaBgColorParam& bg,
                             const CJudraSpriteLayerParams& params, float x, float y, float width, float height);

// The palette image of a sprite set as a drawable texture, made again whenever the set's
// palettes changed; owned by the set.
D3DTEX_ST* GetSpritePaletteTextureHandle(const CSlicedSpriteSet* set);
