// The frame's composition on the GL device: the scene draws into the current screen target,
// which is then laid onto the back buffer, scaled to its size, with the brightness setting.
#include "code/btlbg/screencompose.h"

#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/testing/gl_graphics.h"
#include "librariesandsdks/gamelibrary/graphics.h"

#include <gtest/gtest.h>

namespace {

// A scene whose left half is red and right half a mid grey-blue.
void DrawScene()
{
    // The clear needs the screen texture bound first, while the red rectangle is only queued and
    // reaches that texture when RenderFrameToScreenTexture flushes the list.
    SetScreenRenderTarget();
    ClearTarget(D3DCLEAR_TARGET, 0xFF404080);
    DrawColorRectSolid(nullptr, 0, 0, 640, 720, 0xFFFF0000, 10, false);
    RenderFrameToScreenTexture();
    ResetDrawList(nullptr);
}

TEST(ScreenComposition, SceneTargetIsScaledOntoTheBackBuffer)
{
    // The back buffer is half the screen's size each way, so back buffer pixel (100, 100) shows
    // screen point (200, 200) in the red half, and (500, 300) shows (1000, 600) in the grey-blue
    // half.
    GlGraphics gl(640, 360);
    ASSERT_TRUE(gl.ok());
    SCREEN_TARGET_SET& screens = GetScreenTargetSet();
    screens.Create1280x720();
    ASSERT_TRUE(screens.created);

    DrawScene();
    ScreenCompositionRequest request;
    request.scaled = 1;
    ComposeScreen(request);
    EXPECT_EQ(PresentFrame(0.0), 1);
    const auto left = gl.Pixel(100, 100), right = gl.Pixel(500, 300);
    EXPECT_EQ(left.r, 255);
    EXPECT_EQ(left.b, 0);
    EXPECT_EQ(right.r, 0x40);
    EXPECT_EQ(right.b, 0x80);
    screens.Release();
}

TEST(ScreenComposition, BrightnessColours)
{
    struct Case {
        int32_t brightness;
        uint32_t multiply, additive;
    };
    // The settings -3 and 12 lie outside the range and must give the same colours as 0 and 9.
    const Case cases[] = {
        {-3, 0xFF999999u, 0},         {0, 0xFF999999u, 0},          {1, 0xFFB2B2B2u, 0},
        {2, 0xFFCCCCCCu, 0},          {3, 0xFFE5E5E5u, 0},          {4, 0xFFFFFFFFu, 0},
        {5, 0xFFFFFFFFu, 0x09090909u}, {9, 0xFFFFFFFFu, 0x2D2D2D2Du}, {12, 0xFFFFFFFFu, 0x2D2D2D2Du},
    };
    for (const Case& c : cases) {
        const ScreenBrightnessColors colors = GetScreenBrightnessColors(c.brightness);
        EXPECT_EQ(colors.multiply, c.multiply) << c.brightness;
        EXPECT_EQ(colors.additive, c.additive) << c.brightness;
    }
}

TEST(ScreenComposition, BrightnessAndLetterboxPixels)
{
    GlGraphics gl(1280, 720);
    ASSERT_TRUE(gl.ok());
    SCREEN_TARGET_SET& screens = GetScreenTargetSet();
    screens.Create1280x720();
    ASSERT_TRUE(screens.created);

    // The grey-blue half (0x40, 0x40, 0x80) at each brightness, copied 1:1.
    for (int32_t b = 0; b <= 9; ++b) {
        SCOPED_TRACE(b);
        DrawScene();
        ScreenCompositionRequest request;
        request.brightness = b;
        ComposeScreen(request);
        const auto p = gl.Pixel(1000, 360);
        // The expected pixel is worked out apart from the code under test. At b = 0 red is 64 x
        // 153 / 255 = 38, at b = 9 it is 64 + 45 = 109. Blue reaches at most 128 + 45 = 173, so no
        // channel saturates. The tolerance of 1 covers rounding on the device.
        int scale = b < 4 ? (b + 6) * 255 / 10 : 255;
        int add = b > 4 ? 9 * b - 36 : 0;
        EXPECT_NEAR(p.r, 0x40 * scale / 255 + add, 1);
        EXPECT_NEAR(p.b, 0x80 * scale / 255 + add, 1);
    }

    // 4:3 in a 1280 x 720 back buffer: 960 x 720 centred, black bars, linear filtering.
    ClearTarget(D3DCLEAR_TARGET, 0xFFFFFFFF);
    DrawScene();
    ScreenCompositionRequest request;
    request.srcWidth = 1280;
    request.srcHeight = 720;
    // The picture covers x 160 to 1120. Back buffer x 1000 therefore reads source x (1000 - 160) x
    // 1280 / 960 = 1120, inside the grey-blue half, and x 640 reads source x 640, where the halves
    // meet. The bar sampled at x 50 was cleared to white, so only the black fill of shrink can
    // make it black.
    request.dstX = 160;
    request.dstWidth = 960;
    request.dstHeight = 720;
    request.scaled = 1;
    request.shrink = 1;
    ComposeScreen(request);
    const auto bar = gl.Pixel(50, 360), edge = gl.Pixel(640, 360), inside = gl.Pixel(1000, 360);
    EXPECT_EQ(bar.r + bar.g + bar.b, 0);
    EXPECT_EQ(inside.b, 0x80);
    // The red and grey-blue halves meet at x 640, filtered between them.
    EXPECT_GT(edge.r, 0x40);
    EXPECT_LT(edge.r, 0xFF);
    screens.Release();
}

}  // namespace

namespace {

// Kept at namespace scope because the source takes plain function pointers, and a lambda converts
// to one only when it captures nothing.
int32_t FullScreenSetting = 0;

TEST(ScreenComposition, WindowClientSizeFollowsTheFullScreenSetting)
{
    WindowClientSizeSource source;
    source.fullScreen = [] { return FullScreenSetting; };
    source.configuredSize = [](int32_t* w, int32_t* h) { *w = 1920, *h = 1080; };
    source.clientSize = [](int32_t* w, int32_t* h) { return *w = 800, *h = 600, true; };
    SetWindowClientSizeSource(source);
    struct Case {
        int32_t fullScreen, width, height;
    };
    // Only 0 and 2 take the client area; 3 shows that other values fall to the configured size.
    const Case cases[] = {{0, 800, 600}, {1, 1920, 1080}, {2, 800, 600}, {3, 1920, 1080}};
    for (const Case& c : cases) {
        FullScreenSetting = c.fullScreen;
        int32_t w = 0, h = 0;
        GetWindowClientSize(&w, &h);
        EXPECT_EQ(w, c.width) << c.fullScreen;
        EXPECT_EQ(h, c.height) << c.fullScreen;
    }
    // With the setting at 1 the configured 1920 x 1080 would be the answer, so getting 800 proves
    // that the fixed resolution takes precedence.
    source.fixedResolution = [] { return true; };
    SetWindowClientSizeSource(source);
    FullScreenSetting = 1;
    int32_t w = 0, h = 0;
    GetWindowClientSize(&w, &h);
    EXPECT_EQ(w, 800);
    // The source is global, so it is emptied for later tests. That also brings back the 1280 x 720
    // default, checked here as a ratio: 1280 x 9 = 720 x 16 = 11520.
    SetWindowClientSizeSource({});
    GetDisplayAspect(&w, &h);
    EXPECT_EQ(w * 9, h * 16);
}

}  // namespace
