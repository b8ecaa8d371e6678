/*
 * Wraps a pattern part in off-screen drawing by queuing commands in two halves, the begin before
 * the part and the end after it. A layer draws its last command first, so at the flush the end
 * half runs first: it saves the targets and blackens screen target 3, where the part then draws
 * the mask. The begin half runs last, restoring the targets and drawing the masked result. Each
 * pass has one static state that its begin fills and its end and callbacks read, so its values
 * must last until the flush.
 */
#include "code/panimanager/panirenderpass.h"

#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxeffect.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/graphics/panilayer.h"
#include "librariesandsdks/gamelibrary/graphics.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kOpaqueBlack = 0xFF000000;

// The callbacks act when the flush draws them (code 1); code 0 only tells them the command is
// finished, and they hold nothing to release.
template <class State, D3DTEX_ST* State::*Target>
int32_t SetTargetCallback(int32_t code, void* user) {
  auto* s = static_cast<State*>(user);
  if (!s) return 0;
  // The target is read from the state at draw time, not when the command is queued.
  if (code == 1) SetRenderTargetTexture(s->*Target);
  return 1;
}

template <class State>
int32_t SaveTargetsCallback(int32_t code, void* user) {
  auto* s = static_cast<State*>(user);
  if (!s) return 0;
  if (code == 1) s->saved.SaveTargets(3, true);
  return 1;
}

template <class State>
int32_t RestoreTargetsCallback(int32_t code, void* user) {
  auto* s = static_cast<State*>(user);
  if (!s) return 0;
  if (code == 1) {
    s->saved.RestoreTargets(true);
    s->saved.ReleaseAll();
  }
  return 1;
}

void DrawFullScreen(D3DTEX_ST* texture, int32_t layer, int32_t w, int32_t h) {
  DrawTextureRect(nullptr, texture, 0, 0, w, h, 0, 0, w, h, kWhite, 0, layer, false);
}

// A technique tag over one full-screen draw of `base`, with the mask texture.
void QueueMaskedDraw(const char* technique, const char* baseParam, D3DTEX_ST* base,
                     D3DTEX_ST* mask, const float* texel, int32_t layer, int32_t w, int32_t h) {
  // Without a tag the full-screen quad is still queued, but with no mask or texel size.
  if (CDxEffTag* tag = CDxEffTag::CreateByName(technique)) {
    tag->SetTextureD3D(baseParam, GetTextureD3D(base));
    tag->SetTextureD3D("tex_Mask", GetTextureD3D(mask));
    if (texel) tag->SetValue("fBlurTexel", texel, 2);
  }
  DrawFullScreen(base, layer, w, h);
  ClearCurrentEffectTag();
}

// A pass begins at `layer` over the whole screen with the current screen target and screen
// targets 1 and 3.
template <class State>
State& BeginPassState(State& s, const SCREEN_TARGET_SET& set, int32_t layer) {
  s.layer = layer;
  s.t0 = set.Current();
  s.t1 = set.targets[1];
  s.t3 = set.targets[3];
  s.width = 1280;
  s.height = 720;
  return s;
}

// The argument is the address of the layer number, not the number itself; 0 selects layer 0.
int BlurBeginHook(intptr_t layer) {
  BeginPaniBlurPass(layer ? *reinterpret_cast<const int32_t*>(layer) : 0);
  return 1;
}
// Ignores its argument, because the end half uses the layer its begin stored.
int BlurEndHook(intptr_t) {
  EndPaniBlurPass();
  return 1;
}
int MaskBeginHook(intptr_t layer) {
  BeginPaniMaskPass(layer ? *reinterpret_cast<const int32_t*>(layer) : 0);
  return 1;
}
int MaskEndHook(intptr_t) {
  EndPaniMaskPass();
  return 1;
}

}  // namespace

PaniBlurPassState& GetPaniBlurPassState() {
  static PaniBlurPassState state;
  return state;
}

PaniMaskPassState& GetPaniMaskPassState() {
  static PaniMaskPassState state;
  return state;
}

void BeginPaniBlurPass(int32_t layer) {
  using S = PaniBlurPassState;
  const SCREEN_TARGET_SET& set = GetScreenTargetSet();
  S& s = BeginPassState(GetPaniBlurPassState(), set, layer);
  // Set here because the shared helper also fills the mask state, which has no t2.
  s.t2 = set.targets[2];
  s.blurScale = 1.0f;
  // One step as a fraction of the screen: at scale 1, 1/1280 = 0.00078 across and 1/720 = 0.00139
  // down.
  const float texel[2] = {s.blurScale / float(s.width), s.blurScale / float(s.height)};
  // Queued in the reverse of the drawing order (a layer draws its last command first).
  QueueDrawCallback(RestoreTargetsCallback<S>, &s, layer);
  // The second blur to draw: t2 already holds the first blur's result, and the targets have been
  // restored.
  QueueMaskedDraw("TecCharaPtBlurDrawW", "tex_BlurBase", s.t2, s.t3, texel, layer, s.width, s.height);
  QueueDrawCallback(RestoreTargetsCallback<S>, &s, layer);
  // Draws just after t2 becomes the target and reads the screen copy the end half left in t1.
  QueueMaskedDraw("TecCharaPtBlurDrawH", "tex_BlurBase", s.t1, s.t3, texel, layer, s.width, s.height);
  QueueDrawCallback(SetTargetCallback<S, &S::t2>, &s, layer);
}

// Read from the bottom up for the drawing order: save, copy t0 into t1, then blacken t3 for the
// part. The save is queued last so that it draws before the first target change.
void EndPaniBlurPass() {
  using S = PaniBlurPassState;
  S& s = GetPaniBlurPassState();
  DrawColorRectSolid(nullptr, 0, 0, s.width, s.height, kOpaqueBlack, s.layer, false);
  QueueDrawCallback(SetTargetCallback<S, &S::t3>, &s, s.layer);
  DrawFullScreen(s.t0, s.layer, s.width, s.height);
  QueueDrawCallback(SetTargetCallback<S, &S::t1>, &s, s.layer);
  QueueDrawCallback(SaveTargetsCallback<S>, &s, s.layer);
}

// This pass never draws into t1, so the masked copy shows what t1 holds when the flush gets there.
void BeginPaniMaskPass(int32_t layer) {
  using S = PaniMaskPassState;
  S& s = BeginPassState(GetPaniMaskPassState(), GetScreenTargetSet(), layer);
  QueueDrawCallback(RestoreTargetsCallback<S>, &s, layer);
  QueueMaskedDraw("TecCharaPtMaskCopy", "tex_Base", s.t1, s.t3, nullptr, layer, s.width, s.height);
  QueueDrawCallback(RestoreTargetsCallback<S>, &s, layer);
}

void EndPaniMaskPass() {
  using S = PaniMaskPassState;
  S& s = GetPaniMaskPassState();
  DrawColorRectSolid(nullptr, 0, 0, s.width, s.height, kOpaqueBlack, s.layer, false);
  QueueDrawCallback(SetTargetCallback<S, &S::t3>, &s, s.layer);
  QueueDrawCallback(SaveTargetsCallback<S>, &s, s.layer);
}

void InstallPaniBlurHooks() {
  SetPaniRenderHook(BlurBeginHook, 0);
  SetPaniRenderHook(BlurEndHook, 1);
}

void InstallPaniMaskHooks() {
  SetPaniRenderHook(MaskBeginHook, 2);
  SetPaniRenderHook(MaskEndHook, 3);
}

int InstallCharaEffectDrawHooks() {
  InstallPaniBlurHooks();
  InstallPaniMaskHooks();
  return 1;
}

void SetScreenTargetAsRenderTarget(const SCREEN_TARGET_SET& set, int i) {
  // The range test comes first so that the array is not read outside 0 to 3; a rejected index
  // leaves the current target in place.
  if (i < 0 || i > 3 || !set.targets[i]) return;
  SetRenderTargetTexture(set.targets[i]);
}
