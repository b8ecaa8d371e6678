// Composition of the finished 1280 x 720 screen onto the back buffer, and the model shader's
// set-up and release, as the frame and start-up use them.
#pragma once

#include <cstdint>

struct ScreenCompositionRequest {
    uint8_t scaled = 0;
    uint8_t shrink = 0;
    int32_t srcX = 0, srcY = 0, srcWidth = 0, srcHeight = 0;
    int32_t dstX = 0, dstY = 0, dstWidth = 0, dstHeight = 0;
};

// Makes the current screen texture (the back buffer when there is none) render target 0.
void SetScreenRenderTarget();
// Draws the finished screen into the back buffer through the current draw list.
void ComposeScreen(const ScreenCompositionRequest& request);
// The numbers that describe the display's aspect, for letterbox mode 0.
void GetDisplayAspect(int32_t* width, int32_t* height);

// Model shader: the old holder released, "./shader/fbxshader.txt" compiled, and released at exit.
void SetupModelShader();
void ReleaseModelShader();

int32_t& ModelReleaseCountdown();
void ReleasePendingModelScene();
