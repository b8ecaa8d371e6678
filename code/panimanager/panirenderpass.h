// The two render passes that pattern parts with blend byte 3 are wrapped in: a screen blur
// masked by the part, and a mask copy. Both are queued as draw-list commands around the part.
#pragma once

#include <cstdint>

#include "librariesandsdks/dxtools/graphics/d3d_tools_util.h"

struct D3DTEX_ST;
struct SCREEN_TARGET_SET;

struct PaniBlurPassState {
  int32_t layer = 0;
  D3DTEX_ST* t0 = nullptr;  // the current screen target
  D3DTEX_ST* t1 = nullptr;  // screen targets 1, 2 and 3
  D3DTEX_ST* t2 = nullptr;
  D3DTEX_ST* t3 = nullptr;
  int32_t width = 1280;
  int32_t height = 720;
  float blurScale = 1.0f;
  CDxTargetArray saved;
};

struct PaniMaskPassState {
  int32_t layer = 0;
  D3DTEX_ST* t0 = nullptr;
  D3DTEX_ST* t1 = nullptr;
  D3DTEX_ST* t3 = nullptr;
  int32_t width = 1280;
  int32_t height = 720;
  CDxTargetArray saved;
};

PaniBlurPassState& GetPaniBlurPassState();
PaniMaskPassState& GetPaniMaskPassState();

// Queue the halves of the passes at a layer of the default draw list; the begin is queued before
// the part and the end after it, so they draw around it.
void BeginPaniBlurPass(int32_t layer);
void EndPaniBlurPass();
void BeginPaniMaskPass(int32_t layer);
void EndPaniMaskPass();

// Render-hook slots 0 and 1 = the blur pass, 2 and 3 = the mask pass.
void InstallPaniBlurHooks();
void InstallPaniMaskHooks();
// The character draw's four effect hooks: the blur pair, then the mask pair. The frame installs
// them before it flushes the default draw list into the screen texture. Returns 1.
int InstallCharaEffectDrawHooks();

// Device render target 0 = the surface of screen target i (nothing when it is missing).
void SetScreenTargetAsRenderTarget(const SCREEN_TARGET_SET& set, int i);
