// Screen targets, the depth overlay layer and self-restoring surfaces on the recording device.
#include "librariesandsdks/gamelibrary/graphics.h"

#include "librariesandsdks/dxtools/graphics/d3d_lifecycle.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"

#include <gtest/gtest.h>

// Follows a set through its whole life and checks that each texture enters the process-wide loss
// list once and leaves it again.
TEST(ScreenTargets, CreateReleaseAndTheLossList)
{
    RecordingGraphics gfx;
    SCREEN_TARGET_SET set;
    // The list is shared by the whole process, so the test compares against this starting count
    // rather than against zero.
    const size_t base = DxLostResList::Instance().Count();
    set.captureRequested = true;
    set.Capture();  // not created: the request stays pending
    EXPECT_TRUE(set.captureRequested);
    set.Create1280x720();
    ASSERT_TRUE(set.created);
    // Four targets and the capture texture make five entries.
    EXPECT_EQ(DxLostResList::Instance().Count(), base + 5);
    EXPECT_EQ(GetTextureUsedWidth(set.Current()), 1280);
    EXPECT_EQ(GetTextureUsedHeight(set.captureTexture), 720);
    set.Create();  // already created: nothing new
    EXPECT_EQ(DxLostResList::Instance().Count(), base + 5);

    // Clearing the log leaves the capture's copy as the only draw to be counted below.
    gfx.device().ClearLog();
    set.Capture();
    EXPECT_FALSE(set.captureRequested);
    ASSERT_EQ(gfx.device().draws.size(), 1u);
    EXPECT_EQ(gfx.device().draws[0].texture, GetTextureD3D(set.Current()));
    EXPECT_EQ(gfx.device().draws[0].renderTarget->Texture(), GetTextureD3D(set.captureTexture));
    IDirect3DSurface9* rt = GetDeviceRenderTarget(0);
    EXPECT_EQ(rt, GetBackBufferSurface());
    // The getter hands out a reference, which the test has to give back.
    if (rt) rt->Release();

    set.Release();
    set.Release();  // a release accepts what is already released
    EXPECT_FALSE(set.created);
    EXPECT_EQ(DxLostResList::Instance().Count(), base);
}

// Covers each branch of the choice of opacity. Stage 1 has a null record and stage 9 lies past the
// four entries, so both give 180; stage -1 takes the default record, where 0.25 x 255 = 63.75 is
// cut to 63.
TEST(DepthOverlay, OpacityFromTheStageRecords)
{
    const StageLayerRecord half{0.5f}, over{1.5f}, negative{-0.2f}, deflt{0.25f};
    const StageLayerRecord* records[] = {&half, nullptr, &over, &negative};
    struct Case {
        int32_t stage;
        int32_t want;
    };
    for (const Case c : {Case{0, 127}, Case{1, 180}, Case{2, 255}, Case{3, 0}, Case{-1, 63}, Case{9, 180}}) {
        const StageRecordTableView view{c.stage, records, 4, &deflt};
        EXPECT_EQ(DepthOverlayOpacity(view), c.want) << "stage " << c.stage;
    }
}

// Checks the two stages of Render: the layer's own list is drawn into its texture at once, while
// the quad that shows the texture only waits on the default list.
TEST(DepthOverlay, RenderDrawsItsListIntoItsTargetAndQueuesTheLayer)
{
    RecordingGraphics gfx;
    DEPTH_OVERLAY_LAYER layer;
    layer.Create1280x720();
    ASSERT_TRUE(layer.created);
    EXPECT_EQ(layer.depth.kind, 1);
    EXPECT_EQ(layer.depth.format, D3DFMT_D16);
    DrawColorRectSolid(&layer.drawList, 0, 0, 10, 10, 0xFFFFFFFF, 1, false);
    gfx.device().ClearLog();
    layer.Render();
    ASSERT_EQ(gfx.device().draws.size(), 1u);
    EXPECT_EQ(gfx.device().draws[0].renderTarget->Texture(), GetTextureD3D(layer.colorTexture));
    EXPECT_TRUE(CollectDrawPrims(&layer.drawList).empty());
    const auto queued = CollectDrawPrims(nullptr);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0]->screen[0].diffuse, 0xB4FFFFFFu);  // no stage: default record absent, 180
    EXPECT_EQ(queued[0]->filter, 2);
    EXPECT_EQ(GetDrawFilterMode(), 1);
    IDirect3DSurface9* rt = GetDeviceRenderTarget(0);
    EXPECT_EQ(rt, GetBackBufferSurface());  // the saved targets are back
    if (rt) rt->Release();

    // A disabled layer must still drop what was queued for it, without drawing.
    layer.enabled = false;
    DrawColorRectSolid(&layer.drawList, 0, 0, 10, 10, 0xFFFFFFFF, 1, false);
    layer.Render();
    EXPECT_TRUE(CollectDrawPrims(&layer.drawList).empty());
    // The default list still holds the quad that uses the layer's texture, so it is emptied before
    // Release frees that texture.
    ResetDrawList(nullptr);
    layer.Release();
}

// A reset must rebuild both kinds of surface from the size and format kept in their records, since
// default-pool surfaces do not survive it.
TEST(Surfaces, RecordsComeBackAfterAReset)
{
    RecordingGraphics gfx;
    DxSurfaceRecord depth;
    depth.width = 256;
    depth.height = 128;
    ASSERT_EQ(CreateDepthStencil(&depth, false), 1);
    // No format was set on either record, so creation fills in a default: D24S8 for depth,
    // X8R8G8B8 for the render target.
    EXPECT_EQ(depth.format, D3DFMT_D24S8);
    EXPECT_EQ(depth.kind, 1);
    DxSurfaceRecord target;
    target.width = 64;
    target.height = 64;
    ASSERT_EQ(CreateRecordRenderTarget(&target, false), 1);
    EXPECT_EQ(target.kind, 2);
    EXPECT_EQ(target.format, D3DFMT_X8R8G8B8);
    // Kept only to compare addresses; after the reset it must not be dereferenced.
    IDirect3DSurface9* old = depth.surface;
    ASSERT_EQ(ResetDirect3DDevice(), 1);
    ASSERT_NE(depth.surface, nullptr);
    EXPECT_NE(depth.surface, old);
    EXPECT_EQ(depth.surface->Desc().Width, 256u);
    EXPECT_NE(target.surface, nullptr);
    const size_t before = DxLostResList::Instance().Count();
    ReleaseSurface(&depth);
    ReleaseSurface(&target);
    ReleaseSurface(&target);
    // Three releases remove two entries, because the second release of the same record changes
    // nothing.
    EXPECT_EQ(DxLostResList::Instance().Count(), before - 2);
    // The recording device refuses 8 down to 5 samples and accepts 4; with a count of 0 the search
    // never starts.
    EXPECT_EQ(FindMultisampleLevel(D3DFMT_UNKNOWN, 8), 4);
    EXPECT_EQ(FindMultisampleLevel(D3DFMT_UNKNOWN, 0), 0);
    DisableDepthTest();
    EXPECT_EQ(gfx.device().GetRenderState(D3DRS_ZFUNC), uint32_t(D3DCMP_ALWAYS));
}
