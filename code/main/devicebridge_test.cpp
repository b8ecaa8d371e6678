// The frame's drawing steps on the GL device: the default draw list is flushed into the screen
// target, which is then composed onto the back buffer and presented.
#include "code/main/devicebridge.h"

#include "code/btlbg/screencompose.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/testing/gl_graphics.h"
#include "librariesandsdks/gamelibrary/graphics.h"

#include <gtest/gtest.h>

namespace {

// Render target `slot` of the device, without keeping a reference.
IDirect3DSurface9* TargetAt(uint32_t slot)
{
    IDirect3DSurface9* s = GetDeviceRenderTarget(slot);
    if (s) s->Release();
    return s;
}

TEST(DefaultDrawListFlush, PutsBackTargetsZeroToTwoAndBindsNoOther)
{
    GlGraphics gl(640, 360);
    ASSERT_TRUE(gl.ok());
    SCREEN_TARGET_SET& screens = GetScreenTargetSet();
    screens.Create1280x720();
    ASSERT_TRUE(screens.created);

    const struct {
        const char* name;
        bool screenFirst;  // target 0 before the flush: the screen texture, else the back buffer
    } cases[] = {{"screen target bound", true}, {"back buffer bound", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.screenFirst) SetScreenRenderTarget();
        else SetDeviceRenderTarget(0, nullptr);
        IDirect3DSurface9* before = TargetAt(0);
        DrawColorRectSolid(nullptr, 0, 0, 64, 64, 0xFFFF0000, 10, false);
        GfxFlushDefaultDrawList();
        ResetDrawList(nullptr);
        EXPECT_EQ(TargetAt(0), before);
        for (uint32_t slot = 1; slot < 4; ++slot) EXPECT_EQ(TargetAt(slot), nullptr) << "slot " << slot;
    }
    SetDeviceRenderTarget(0, nullptr);
    screens.Release();
}

TEST(DefaultDrawListFlush, ComposedAndPresentedFrameShowsTheScene)
{
    GlGraphics gl(640, 360);
    ASSERT_TRUE(gl.ok());
    SCREEN_TARGET_SET& screens = GetScreenTargetSet();
    screens.Create1280x720();
    ASSERT_TRUE(screens.created);

    // Two frames, as the frame loop runs them: the second must not lose what the first left bound.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        SetScreenRenderTarget();
        GfxClearColorTarget(0xFF000080);
        DrawColorRectSolid(nullptr, 0, 0, 640, 720, 0xFFFF0000, 10, false);  // left half red
        GfxFlushDefaultDrawList();
        ResetDrawList(nullptr);
        ComposeScreen(ScreenCompositionRequest{});
        ASSERT_EQ(GfxPresent(), 1);

        const auto left = gl.Pixel(100, 100), right = gl.Pixel(500, 300);
        EXPECT_EQ(left.r, 255);
        EXPECT_EQ(left.b, 0);
        EXPECT_EQ(right.r, 0);
        EXPECT_EQ(right.b, 0x80);
    }
    SetDeviceRenderTarget(0, nullptr);
    screens.Release();
}

}  // namespace
