// The frame's composition on the GL device: the scene draws into the current screen target,
// which is then laid onto the back buffer, scaled to its size.
#include "code/btlbg/screencompose.h"

#include "librariesandsdks/dxtools/drawlist.h"
#include "librariesandsdks/dxtools/testing/gl_graphics.h"
#include "librariesandsdks/gamelibrary/graphics.h"

#include <gtest/gtest.h>

TEST(ScreenComposition, SceneTargetIsScaledOntoTheBackBuffer)
{
    GlGraphics gl(640, 360);
    ASSERT_TRUE(gl.ok());
    SCREEN_TARGET_SET& screens = GetScreenTargetSet();
    screens.Create1280x720();
    ASSERT_TRUE(screens.created);

    SetScreenRenderTarget();
    ClearTarget(D3DCLEAR_TARGET, 0xFF000080);
    DrawColorRectSolid(nullptr, 0, 0, 640, 720, 0xFFFF0000, 10, false);  // left half red
    FlushDrawList(nullptr);
    ResetDrawList(nullptr);
    ComposeScreen(ScreenCompositionRequest{});
    EXPECT_EQ(PresentFrame(0.0), 1);

    const auto left = gl.Pixel(100, 100), right = gl.Pixel(500, 300);
    EXPECT_EQ(left.r, 255);
    EXPECT_EQ(left.b, 0);
    EXPECT_EQ(right.r, 0);
    EXPECT_EQ(right.b, 0x80);
    screens.Release();
}
