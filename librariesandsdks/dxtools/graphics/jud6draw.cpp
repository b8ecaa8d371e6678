/*
 * Draws one frame of a layered character. CJudraFrameDrawer walks the frame's layers, gives each a
 * matrix and a colour, eased toward a target frame if there is one, and passes it to the pani
 * layer functions or to the sprite functions here. A sprite becomes a quad placed by shader
 * matrices when the request has a world matrix, and otherwise a quad projected on the CPU.
 * Technique selection only fills a CCharaTechniqueChoice with names and values;
 * ApplyCharaTechnique turns that into an effect tag. Blend mode and current tag are shared drawing
 * state, so they are set before a quad is queued and put back afterwards.
 */
#include "librariesandsdks/dxtools/graphics/jud6draw.h"

#include <cmath>

#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxeffect.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/graphics/panilayer.h"
#include "librariesandsdks/dxtools/graphics/panimath.h"
#include "librariesandsdks/dxtools/graphics/panishape.h"
#include "librariesandsdks/dxtools/graphics/spritetexcache.h"

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

// One observer for the whole program, null when none is set. Setting another replaces it, and
// access is not locked.
CCharaTechniqueObserver TechniqueObserver = nullptr;

uint8_t AlphaOf(uint32_t argb) { return static_cast<uint8_t>(argb >> 24); }

// A turn angle moved toward `target` the short way round by weight w, kept within -1..1.
float TurnToward(float own, float target, float w) {
  // Own 0.9 and target 0.1 give d = -0.8, wrapped to 0.2, so w = 1 reaches 1.1 and is brought back
  // to 0.1. A difference of exactly half a turn wraps to -0.5 and so turns backwards.
  float d = target - own;
  d -= std::floor(d + 0.5f);  // wrapped into -0.5..0.5
  float r = own + d * w;
  while (r > 1.0f) r -= 1.0f;
  while (r < -1.0f) r += 1.0f;
  return r;
}

// Weight 0 keeps own and weight 1 gives target; the cast drops the fraction. From 100 to 200 at
// 0.25 gives 125.
int Lerp(int own, int target, float w) { return static_cast<int>(static_cast<float>(target - own) * w + static_cast<float>(own)); }

// Null tells the callers to use the frame's own values without easing; an ease kind of 0 is the
// usual way to ask for that.
const CJudraFrame* TargetFrame(const CJudraData* data, const CJudraDrawPosition& position) {
  if (!data || position.easeKind == 0) return nullptr;
  return data->Frame(position.targetPattern, position.targetFrame);
}


// Blend and filter modes back to 1 and no technique, as after every sprite quad.
void EndSpriteQuad() {
  SetCurrentEffectTag(CDxEffTag::CreateById(0));
  SetDrawBlendMode(1);
  SetDrawFilterMode(1);
}

// The palette coordinate counts rows of 1/32, and halfStep adds half a row. Index 5 gives 0.15625,
// or 0.171875 with the half step.
float PalPlusV(const CJudraSpriteLayerParams& p) {
  return static_cast<float>(p.paletteIndex) / 32.0f + (p.halfStep ? 1.0f / 64.0f : 0.0f);
}

// The world path allows the override and the screen path does not. Either way the texture is
// borrowed, so callers must not release it.
D3DTEX_ST* PaletteTexture(const CJudraSpriteLayerParams& p, bool allowOverride) {
  if (allowOverride && p.paletteOverride) return p.paletteOverride;
  return GetSpritePaletteTextureHandle(p.spriteSet);
}

// Filled in two stages: PrepareSpriteQuad sets the image and rectangle, BuildSpriteQuadTexture the
// texture and coordinates. The split lets the screen path cull a quad before any texture is built.
struct SpriteQuad {
  const CSlicedSpriteImage* image = nullptr;
  float x = 0, y = 0, width = 0, height = 0;
  D3DTEX_ST* texture = nullptr;
  float uv[4] = {0, 0, 0, 0};  // left, top, right, bottom
};

// Steps shared by both paths: the image and its quad (nothing for an unmapped image or an
// invisible colour), then its texture and texture coordinates.
bool PrepareSpriteQuad(const CJudraSpriteLayerParams& p, SpriteQuad& q) {
  q.image = GetSpriteImage(p.spriteSet, p.spriteNumber);
  if (!q.image || AlphaOf(p.colour) == 0) return false;
  // Set only once the image and colour have passed, so a refused quad leaves the blend mode alone.
  SetDrawBlendMode(p.blendMode);
  // Positions are made relative to the fixed sprite origin, so the layer matrix works around that
  // point and x and y are often negative.
  q.x = static_cast<float>(q.image->left - kSpriteOriginX);
  q.y = static_cast<float>(q.image->top - kSpriteOriginY);
  q.width = static_cast<float>(q.image->Width());
  q.height = static_cast<float>(q.image->Height());
  return true;
}

void BuildSpriteQuadTexture(const CJudraSpriteLayerParams& p, SpriteQuad& q) {
  q.texture = BuildSpriteImageTexture(p.spriteSet, p.spriteNumber, p.cacheKey, 0);
  // Without a texture the coordinates stay 0, and both callers then skip the technique.
  if (q.texture && q.texture->tex) {
    const float iw = q.texture->tex->inverseWidth;
    const float ih = q.texture->tex->inverseHeight;
    // The near edges start a quarter texel in. The far edges use the image size over the texture
    // size, so spare texture space is left out: an image 100 wide in a texture 128 wide runs from
    // 0.00195 to 0.78125.
    q.uv[0] = 0.25f * iw;
    q.uv[1] = 0.25f * ih;
    q.uv[2] = q.width * iw;
    q.uv[3] = q.height * ih;
  }
}

// Must come after the quad is queued: before that, no command holds a reference, and releasing an
// uncached texture could destroy it.
void FinishSpriteQuad(D3DTEX_ST* texture) {
  // Without cache entries the texture belongs to this draw; the queued command holds its own
  // reference.
  if (texture && !GetSpriteTextureCacheFirst()) ReleaseSpriteImageTexture(texture);
  EndSpriteQuad();
}

}  // namespace

// The observer sees every choice, even an empty one. An empty technique or a name that yields no
// tag changes nothing further. Otherwise the new tag applies to the quad queued next, so this runs
// just before queueing.
void ApplyCharaTechnique(const CCharaTechniqueChoice& choice) {
  if (TechniqueObserver) TechniqueObserver(choice);
  if (choice.technique.empty()) return;
  CDxEffTag* tag = CDxEffTag::CreateByName(choice.technique.c_str());
  if (!tag) return;
  for (const auto& [name, v] : choice.values) tag->SetValue(name.c_str(), v.data(), static_cast<int32_t>(v.size()));
  for (const auto& [name, m] : choice.matrices) tag->SetMatrix(name.c_str(), m);
  for (const auto& [name, t] : choice.textures) {
    // Null textures are skipped, so that parameter is simply not set on the tag.
    if (t) tag->SetTexture(name.c_str(), t->tex);
  }
}

void SetCharaTechniqueObserver(CCharaTechniqueObserver observer) { TechniqueObserver = observer; }

// Searches in order, so the first of two equal names wins. The pointer leads into the choice and
// is good only while its values are not changed.
const std::vector<float>* CCharaTechniqueChoice::FindValue(const std::string& name) const {
  for (const auto& [n, v] : values) {
    if (n == name) return &v;
  }
  return nullptr;
}

const D3DXMATRIX* CCharaTechniqueChoice::FindMatrix(const std::string& name) const {
  for (const auto& [n, m] : matrices) {
    if (n == name) return &m;
  }
  return nullptr;
}

// Null can mean either that the name is absent or that it was stored with a null texture.
D3DTEX_ST* CCharaTechniqueChoice::FindTexture(const std::string& name) const {
  for (const auto& [n, t] : textures) {
    if (n == name) return t;
  }
  return nullptr;
}

D3DTEX_ST* GetSpritePaletteTextureHandle(const CSlicedSpriteSet* set) {
  if (!set || !set->paletteTexture) return nullptr;
  // The texture is built on first use and again whenever the palette's version has moved on. If
  // creation yields null, the next call tries again. The set keeps the handle, so callers only
  // borrow it.
  if (!set->paletteHandle || set->paletteHandleVersion != set->paletteVersion) {
    ReleaseTexture(set->paletteHandle);
    const CSpriteSurface& image = *set->paletteTexture;
    set->paletteHandle = CreateTextureFromPixels(image.width, image.height, image.format, image.bits.data(),
                                                 static_cast<uint32_t>(image.pitch));
    set->paletteHandleVersion = set->paletteVersion;
  }
  return set->paletteHandle;
}

// Builds offset, then rotation, then zoom. As the offset comes first, it is itself turned and
// zoomed. Missing data, a missing frame or a layer index out of range leaves the identity.
void ComputeJudraLayerMatrix(D3DXMATRIX& out, const CJudraData* data, const CJudraDrawPosition& position,
                             int layerIndex) {
  out = pani::Identity();
  const CJudraFrame* frame = data ? data->Frame(position.pattern, position.frame) : nullptr;
  if (!frame || layerIndex < 0 || layerIndex >= kJudraLayerCount) return;
  const CJudraLayer& layer = frame->layers[layerIndex];
  out.m[3][0] += static_cast<float>(layer.offsetX);
  out.m[3][1] += static_cast<float>(layer.offsetY);
  float rx = layer.rotX, ry = layer.rotY, rz = layer.rotZ;
  float zx = layer.zoomX, zy = layer.zoomY;
  // Only rotation and zoom are eased; the offset stays that of the own frame. The ease value t is
  // the share of the own frame, so the target's weight is 1 - t.
  if (const CJudraFrame* target = TargetFrame(data, position)) {
    const float t = PaniBlendEase(position.easeKind, position.blendPosition);
    const float w = 1.0f - t;
    const CJudraLayer& to = target->layers[layerIndex];
    rx = TurnToward(rx, to.rotX, w);
    ry = TurnToward(ry, to.rotY, w);
    rz = TurnToward(rz, to.rotZ, w);
    zx = (to.zoomX - zx) * w + zx;
    zy = (to.zoomY - zy) * w + zy;
  }
  auto rotate = [&](char axis, float turns) {
    if (turns == 0.0f) return;
    // Angles are stored in turns, so 0.25 is a quarter circle.
    const float radians = turns * kTwoPi;
    const D3DXMATRIX r = axis == 'x' ? pani::RotationX(radians) : axis == 'y' ? pani::RotationY(radians) : pani::RotationZ(radians);
    out = pani::Mul(out, r);
  };
  // Order 0 turns about x, y, z and order 1 about z, x, y. Any other value applies no rotation at
  // all.
  if (layer.rotOrder == 0) {
    rotate('x', rx);
    rotate('y', ry);
    rotate('z', rz);
  } else if (layer.rotOrder == 1) {
    rotate('z', rz);
    rotate('x', rx);
    rotate('y', ry);
  }
  // The z scale of 0 flattens the layer after rotation. A turn about y thus shows as narrowing: an
  // eighth of a turn leaves about 0.71 of the width.
  out = pani::Mul(out, pani::Scaling(zx, zy, 0.0f));
}

// Gives the shader the quad's rectangle in sprite units and the size of one image pixel as a
// fraction of the quad, 0.015625 for a width of 64. Width and height must not be 0.
void SetCharaDrawLocalParams(CCharaTechniqueChoice& c, const CCharaBgColorParam& bg,
                             const CJudraSpriteLayerParams& p, float x, float y, float width, float height) {
  c.Value("g_fCharaBgStandardPixelHeight", {bg.standardPixelHeight});
  c.matrices.emplace_back("g_mDrawLocal", pani::Mul(p.matrix, bg.localMatrix));
  c.Value("g_DrawLocalX", {x});
  c.Value("g_DrawLocalY", {y});
  c.Value("g_DrawLocalW", {width});
  c.Value("g_DrawLocalH", {height});
  c.Value("g_fStepTexture1DotSizeW", {1.0f / width});
  c.Value("g_fStepTexture1DotSizeH", {1.0f / height});
}

namespace {

// Picks the technique by passMode and appends the suffix that tells plain from gradient variants.
// The callers have already checked that bgColor is not null. An unknown pass returns false.
bool SelectBg(CCharaTechniqueChoice& c, const CJudraSpriteLayerParams& p, float x, float y, float width,
              float height, const char* suffix) {
  const CCharaBgColorParam& bg = *p.bgColor;
  switch (bg.passMode) {
    case 0:
      c.technique = bg.filterFlag ? "TecCharaDrawBgColorFilter_V" : "TecCharaDrawBgColor_V";
      break;
    case 1:
      c.technique = bg.filterFlag ? "TecCharaDrawBgColorSpecularFilter_V" : "TecCharaDrawBgColorSpecular_V";
      c.values.emplace_back("g_fCharaBgSpecularBase", std::vector<float>(bg.specularBase, bg.specularBase + 4));
      c.values.emplace_back("g_fCharaBgSpecularHeight", std::vector<float>(bg.specularHeight, bg.specularHeight + 4));
      break;
    case 2:
      // The blur pass returns early because it takes only its alpha and the pixel steps, not the
      // local matrix and rectangle.
      c.technique = "TecCharaDrawBgColorBokashi_V";
      c.Value("g_fCharaBgBokashiAlpha", {bg.blurAlpha});
      c.Value("g_fStepTexture1DotSizeW", {1.0f / width});
      c.Value("g_fStepTexture1DotSizeH", {1.0f / height});
      c.technique += suffix;
      return true;
    default:
      return false;
  }
  c.technique += suffix;
  SetCharaDrawLocalParams(c, bg, p, x, y, width, height);
  return true;
}

}  // namespace

bool SelectCharaBgTechnique(CCharaTechniqueChoice& c, const CJudraSpriteLayerParams& p, float x, float y,
                            float width, float height) {
  return p.bgColor && SelectBg(c, p, x, y, width, height, "");
}

bool SelectCharaBgTechniqueGrad(CCharaTechniqueChoice& c, const CJudraSpriteLayerParams& p, float x, float y,
                                float width, float height) {
  return p.bgColor && SelectBg(c, p, x, y, width, height, "_Grad");
}

CCharaTechniqueChoice SelectCharaWorldTechnique(const CJudraSpriteLayerParams& p, const D3DXMATRIX& world,
                                                float x, float y, float width, float height,
                                                int textureWidth, int textureHeight) {
  CCharaTechniqueChoice c;
  const int sel = p.techniqueSelector;
  // Selectors 0 and 1 draw the palette colours, plain and with gradient. 10 is the fill and 101
  // the textured shadow; every other value falls through to the plain shadow.
  if (sel == 0 || sel == 1) {
    if (p.bgColor) {
      const bool made = sel == 0 ? SelectCharaBgTechnique(c, p, x, y, width, height)
                                 : SelectCharaBgTechniqueGrad(c, p, x, y, width, height);
      if (!made) return CCharaTechniqueChoice{};  // an unknown pass makes no tag
    } else if (sel == 0) {
      c.technique = "TecCharaDraw_V";
      c.Value("g_GrayScale", {p.grayscale ? 1.0f : 0.0f});
    } else {
      c.technique = "TecCharaDraw_V_Grad";
    }
    c.Value("fPalPlusV", {PalPlusV(p)});
    const float iw = textureWidth > 0 ? 1.0f / static_cast<float>(textureWidth) : 0.0f;
    const float ih = textureHeight > 0 ? 1.0f / static_cast<float>(textureHeight) : 0.0f;
    c.Value("g_fTexel", {iw, ih});
    if (sel == 1) {
      c.Value("g_fPalCount", {p.paletteCount});
      // yPrime is the quad's top edge plus the matrix's vertical shift. For yPrime = -200 and a
      // texture 256 high the pair is 1.28 and 0.2.
      const float yPrime = y + p.matrix.m[3][1];
      const float h = static_cast<float>(textureHeight);
      c.Value("g_fZeroPosV", {-1.0f / (yPrime / h), yPrime / -1000.0f});
    }
    c.textures.emplace_back("tex_Palette", PaletteTexture(p, true));
  } else if (sel == 10) {
    c.technique = "TecCharaDraw_FillV";
  } else if (sel == 101) {
    c.technique = "TecCharaDraw_ShadowV_TEX";
    c.textures.emplace_back("tex_Palette", PaletteTexture(p, true));
  } else {
    c.technique = "TecCharaDraw_ShadowV";
  }
  // Every technique chosen here gets all three matrices, with the identity standing in for an
  // absent view or projection.
  c.matrices.emplace_back("g_mWorld", world);
  c.matrices.emplace_back("g_mView", p.view ? *p.view : pani::Identity());
  c.matrices.emplace_back("g_mProj", p.projection ? *p.projection : pani::Identity());
  return c;
}

// The vertices keep their sprite coordinates. Layer matrix and world matrix are multiplied
// together and reach the shader as g_mWorld.
void DrawSpriteLayerWorld(const CJudraSpriteLayerParams& p) {
  SpriteQuad q;
  if (!PrepareSpriteQuad(p, q)) return;
  BuildSpriteQuadTexture(p, q);
  const D3DXMATRIX world = pani::Mul(p.matrix, p.world ? *p.world : pani::Identity());
  DRAW_PRIM prim;
  // Corner order is top left, top right, bottom left, bottom right; the coordinate arrays below
  // follow the same order.
  const float xs[4] = {q.x, q.x + q.width, q.x, q.x + q.width};
  const float ys[4] = {q.y, q.y, q.y + q.height, q.y + q.height};
  const float us[4] = {q.uv[0], q.uv[2], q.uv[0], q.uv[2]};
  const float vs[4] = {q.uv[1], q.uv[1], q.uv[3], q.uv[3]};
  for (int i = 0; i < 4; ++i) {
    prim.world[i] = WORLD_VERTEX{xs[i], ys[i], 0.0f, p.colour, p.addColour, us[i], vs[i]};
  }
  prim.texture = GetTextureD3D(q.texture);
  // Only palettised images take a technique, since their texels must be looked up in the palette
  // texture.
  if (q.texture && q.image->IsPalettised()) {
    ApplyCharaTechnique(SelectCharaWorldTechnique(p, world, q.x, q.y, q.width, q.height, GetTextureWidth(q.texture),
                                          GetTextureHeight(q.texture)));
  }
  QueueWorldQuadCopy(p.drawList, prim, p.drawLayer);
  FinishSpriteQuad(q.texture);
}

// Projects the corners on the CPU, so p.matrix must already lead to screen pixels before the
// divide by w. The quad is tested against 1280 x 720 before its texture is built, which saves that
// work for quads off screen.
void DrawSpriteLayerScreen(const CJudraSpriteLayerParams& p) {
  SpriteQuad q;
  if (!PrepareSpriteQuad(p, q)) return;
  const float xs[4] = {q.x, q.x + q.width, q.x, q.x + q.width};
  const float ys[4] = {q.y, q.y, q.y + q.height, q.y + q.height};
  float points[4][4];
  bool allLeft = true, allAbove = true, allRight = true, allBelow = true, behind = false;
  for (int i = 0; i < 4; ++i) {
    const D3DXVECTOR4 v = pani::Transform(p.matrix, xs[i], ys[i], 0.0f);
    points[i][0] = v.x;
    points[i][1] = v.y;
    points[i][2] = v.z;
    points[i][3] = v.w;
    // A w of 0 is replaced by 1 for the culling test alone; ProjectQuadCorners gets the untouched
    // values.
    const float w = v.w == 0.0f ? 1.0f : v.w;
    const float sx = v.x / w, sy = v.y / w, sz = v.z / w;
    // A side culls only if all four corners lie beyond it, so a large quad with every corner
    // outside but on different sides is still drawn. For depth, one corner below -1 is enough.
    allLeft = allLeft && sx < 0.0f;
    allAbove = allAbove && sy < 0.0f;
    allRight = allRight && sx >= 1280.0f;
    allBelow = allBelow && sy >= 720.0f;
    behind = behind || sz < -1.0f;
  }
  // A culled quad queues nothing and leaves the drawing state as it is: blend, filter and effect
  // tag go back to their defaults only after a quad was queued.
  if (allLeft || allAbove || allRight || allBelow || behind) return;
  BuildSpriteQuadTexture(p, q);
  DRAW_PRIM prim;
  ProjectQuadCorners(&prim, points);
  const float us[4] = {q.uv[0], q.uv[2], q.uv[0], q.uv[2]};
  const float vs[4] = {q.uv[1], q.uv[1], q.uv[3], q.uv[3]};
  for (int i = 0; i < 4; ++i) {
    prim.screen[i].diffuse = p.colour;
    prim.screen[i].specular = p.addColour;
    prim.screen[i].u = us[i];
    prim.screen[i].v = vs[i];
  }
  prim.texture = GetTextureD3D(q.texture);
  if (q.texture && q.image->IsPalettised()) {
    CCharaTechniqueChoice c;
    c.technique = "TecCharaDrawEx";
    c.Value("fPalPlusV", {PalPlusV(p)});
    c.textures.emplace_back("tex_Palette", PaletteTexture(p, false));
    ApplyCharaTechnique(c);
  }
  QueueScreenQuadCopy(p.drawList, prim, p.drawLayer);
  FinishSpriteQuad(q.texture);
}

void CJudraDrawRequest::Draw() {
  CJudraFrameDrawer drawer;
  drawer.Draw(*this);
}

// The drawer keeps the request and the frame it found in members for DrawLayer to use, so the
// request must live through the call. Missing data, pattern or frame ends it with nothing queued.
void CJudraFrameDrawer::Draw(CJudraDrawRequest& request) {
  request_ = &request;
  position_ = request.position;
  if (!request.data) return;
  pattern_ = request.data->Pattern(position_.pattern);
  if (!pattern_) return;
  frame_ = pattern_->Frame(position_.frame);
  if (!frame_) return;
  target_ = TargetFrame(request.data, position_);
  t_ = PaniBlendEase(position_.easeKind, position_.blendPosition);
  layer0Colour_ = request.settings[0].colour;

  // Runs from the last layer down, so layer 0 is queued last.
  for (int i = kJudraLayerCount - 1; i >= 0; --i) {
    const CJudraLayer& layer = frame_->layers[i];
    // A negative sprite number marks an empty layer, and bit i of the flags hides layer i: flags
    // of 5 hide layers 0 and 2. Kind 0 is a sprite and kind 1 a pani layer; higher kinds are not
    // drawn.
    if (layer.sprite < 0 || (request.flags & (1u << i)) || layer.kind >= 2) continue;
    if (layer.kind == 0 && (request.flags & kJudraHideSpriteLayers)) continue;
    if (layer.kind == 1 && (request.flags & kJudraHidePaniLayers)) continue;
    CCharaBgColorParam* bg = request.bgColor;
    if (layer.kind == 0 && bg) {
      // Queued blur, specular, colour: drawn colour first, then specular, then blur.
      const int32_t selector = request.techniqueSelector;
      // The blur and specular passes use selector 0 and blend mode 2, whatever the request asks
      // for. The selector is written into the request itself, so it has to be restored before the
      // colour pass and the next layer.
      request.techniqueSelector = 0;
      bg->passMode = 2;
      DrawLayer(2, bg, i);
      bg->passMode = 1;
      DrawLayer(2, bg, i);
      request.techniqueSelector = selector;
      bg->passMode = 0;
      DrawLayer(request.settings[i].blendMode, bg, i);
    } else {
      DrawLayer(request.settings[i].blendMode, layer.kind == 0 ? bg : nullptr, i);
    }
  }
}

void CJudraFrameDrawer::DrawLayer(uint8_t blendMode, CCharaBgColorParam* bg, int layerIndex) {
  CJudraDrawRequest& r = *request_;
  const CJudraLayer& layer = frame_->layers[layerIndex];
  D3DXMATRIX m;
  ComputeJudraLayerMatrix(m, r.data, position_, layerIndex);

  int red = layer.red, green = layer.green, blue = layer.blue;
  // Blend 0 means opaque, so the stored alpha is ignored.
  int alpha = layer.blend == 0 ? 255 : layer.alpha;
  // A nonzero mode from the caller wins. Otherwise layer blends 2 and 3 map to the same modes and
  // everything else to 1.
  const uint8_t mode = blendMode != 0 ? blendMode : layer.blend == 2 ? 2 : layer.blend == 3 ? 3 : 1;
  // The request's layer-0 alpha fades the whole character. Layer 0's own colour setting is that
  // same colour and is modulated in below as well, so layer 0 takes the fade twice (an opaque
  // layer 0 under alpha 128 ends at 64, the other layers at 128).
  const uint8_t fade = AlphaOf(layer0Colour_);
  if (fade != 255) alpha = alpha * fade / 255;

  int nextPattern = -1;
  if (target_) {
    const CJudraLayer& to = target_->layers[layerIndex];
    // A layer with blend 0 keeps its own colour and alpha even while its matrix eases. A target
    // with blend 0 counts as alpha 255.
    if (layer.blend != 0) {
      const float w = 1.0f - t_;
      red = Lerp(red, to.red, w);
      green = Lerp(green, to.green, w);
      blue = Lerp(blue, to.blue, w);
      alpha = Lerp(alpha, to.blend == 0 ? 255 : to.alpha, w);
    }
    // Stays -1 unless the target frame has a pani layer in the same place.
    if (to.kind == 1) nextPattern = to.sprite;
  }
  // Each channel is limited to 0..255 before packing, as a larger value would spill into the
  // channel above it.
  auto clampByte = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  const uint32_t own = clampByte(alpha) << 24 | clampByte(red) << 16 | clampByte(green) << 8 | clampByte(blue);
  const uint32_t colour = ModulateColor(own, r.settings[layerIndex].colour);
  const uint32_t addColour = r.settings[layerIndex].addColour;
  // The layer names an entry in the request's list of draw layers; an index past the end falls
  // back to entry 0.
  const int32_t drawLayer = r.layers[layer.drawLayer < kJudraLayerCount ? layer.drawLayer : 0];

  if (layer.kind == 1) {
    if (!r.pani) return;
    // The extra matrix belongs to the screen path only; with a world matrix it is ignored, here
    // and for sprites alike.
    if (!r.worldMatrix && r.extraMatrix) m = pani::Mul(m, *r.extraMatrix);
    CPaniDrawRequest pr;
    pr.drawList = r.drawList;
    pr.priority = drawLayer;
    pr.blendMode = mode;
    pr.colour = colour;
    pr.addColour = addColour;
    pr.partAreaFlags = static_cast<int32_t>(r.partAreaFlags);
    pr.techniqueSelector = r.techniqueSelector;
    pr.patternIndex = layer.sprite;
    pr.nextPatternIndex = nextPattern;
    pr.paletteOverride = r.paniPalette;
    // Points at the local matrix, so the pani request is usable only during this call.
    pr.baseMatrix = &m;
    pr.world = r.worldMatrix;
    pr.view = &r.view;
    pr.projection = &r.projection;
    pr.inverseRatio = t_;
    pr.partBlendFlags = position_.partBlendFlags;
    pr.fileData = r.pani;
    pr.paletteSource = r.spriteSet;
    pr.flagWord = r.paniFlags;
    if (r.worldMatrix) {
      DrawPaniLayerWorld(pr);
    } else {
      DrawPaniLayerScreen(pr);
    }
    return;
  }

  if (!r.spriteSet) return;
  CJudraSpriteLayerParams p;
  p.drawList = r.drawList;
  p.drawLayer = drawLayer;
  p.blendMode = mode;
  p.colour = colour;
  p.addColour = addColour;
  // The sprite number is OR-ed into the key, so cacheKeyBits should keep those bits clear or
  // different sprites could share a key.
  p.cacheKey = r.cacheKeyBits | layer.sprite;
  p.techniqueSelector = r.techniqueSelector;
  p.halfStep = r.halfStep;
  p.paletteOverride = r.paletteOverride;
  // A negative index means the request makes no choice, and the pattern's default palette is used.
  p.paletteIndex = r.paletteIndex >= 0 ? r.paletteIndex : pattern_->defaultPalette;
  p.spriteNumber = layer.sprite;
  p.paletteCount = r.paletteCount;
  p.world = r.worldMatrix;
  p.view = &r.view;
  p.projection = &r.projection;
  p.spriteSet = r.spriteSet;
  p.bgColor = bg;
  p.grayscale = r.grayscale;
  if (r.worldMatrix) {
    p.matrix = m;
    DrawSpriteLayerWorld(p);
  } else {
    p.matrix = r.extraMatrix ? pani::Mul(m, *r.extraMatrix) : m;
    DrawSpriteLayerScreen(p);
  }
}
