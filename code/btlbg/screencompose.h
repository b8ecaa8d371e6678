// Composition of the finished 1280 x 720 screen onto the back buffer, and the model shader's
// set-up and release, as the frame and start-up use them.
#pragma once

#include <atomic>
#include <cstdint>

struct ScreenCompositionRequest {
    uint8_t scaled = 0;  // 1: the screen texture is sampled with linear filtering
    uint8_t shrink = 0;  // 1: the whole back buffer is filled with opaque black under the screen
    int32_t brightness = 4;  // the "Brightness" setting, 0 (darkest) to 9
    int32_t srcX = 0, srcY = 0, srcWidth = 0, srcHeight = 0;
    int32_t dstX = 0, dstY = 0, dstWidth = 0, dstHeight = 0;
};

// Makes the current screen texture (the back buffer when there is none) render target 0.
void SetScreenRenderTarget();
// Draws the finished screen into the back buffer: the black background when asked for (layer
// 0), then the screen texture with the brightness colours (layer 1), copied over what is there.
// The composition's own list is flushed at once; the filter mode is then back at 1.
void ComposeScreen(const ScreenCompositionRequest& request);
// The colours a brightness setting gives (clamped to 0-9): below 4 a grey multiply colour of
// (b + 6) x 255 / 10, above 4 an additive colour of 9b - 36 in all four bytes, 4 neither.
struct ScreenBrightnessColors {
    uint32_t multiply;
    uint32_t additive;
};
ScreenBrightnessColors GetScreenBrightnessColors(int32_t brightness);
// Renders the frame's default draw list into the current screen texture, with depth off and
// render targets 0 to 2 put back afterwards.
int RenderFrameToScreenTexture();
// What the window size query reads; the application start-up installs it.
struct WindowClientSizeSource {
    int32_t (*fullScreen)() = nullptr;                       // the "FullScreen" setting
    void (*configuredSize)(int32_t* width, int32_t* height) = nullptr;
    bool (*clientSize)(int32_t* width, int32_t* height) = nullptr;  // the main window's client area
    bool (*fixedResolution)() = nullptr;                     // the storefront's fixed-resolution flag
};
void SetWindowClientSizeSource(const WindowClientSizeSource& source);
// The client area of the main window when the resolution is fixed or "FullScreen" is 0 or 2;
// otherwise the configured screen size. 1280 x 720 until a source is installed.
void GetWindowClientSize(int32_t* width, int32_t* height);
// The numbers that describe the display's aspect, for the window-shaped letterbox modes: the
// window size of GetWindowClientSize.
void GetDisplayAspect(int32_t* width, int32_t* height);

// Model shader: the old holder released, "./shader/fbxshader.txt" compiled, and released at exit.
void SetupModelShader();
void ReleaseModelShader();
