// The device holder on the recording device: presentation parameters from the settings, the
// render-state presets, presentation with loss, the reset with the device-loss list, the
// nearest display mode.
#include "librariesandsdks/dxtools/graphics/d3d_lifecycle.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools.h"

#include "librariesandsdks/dxtools/graphics/dxlostres.h"
#include "librariesandsdks/dxtools/graphics/dxlostres_d3dtexst.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"

#include <gtest/gtest.h>

// The table ties each setting to the fields it drives. The interval follows vsync alone, while
// format, back buffer count and refresh rate follow the windowed flag, with the refresh rate
// needing vsync as well. The depth-stencil and swap-effect fields have no column because their
// expected values are the same for all rows.
TEST(GraphicsDevice, PresentParametersFollowTheSettings)
{
    RecordingGraphics gfx;
    struct Case {
        const char* name;
        int32_t windowed, vsync, antialias;
        D3DFORMAT format;
        uint32_t count, refresh, interval;
        D3DMULTISAMPLE_TYPE samples;
    };
    // Antialias 1 and 2 ask for 2 and 4 samples; 3 has no level of its own and must fall back to
    // none. Full screen without vsync expects refresh 0 but still one X8R8G8B8 back buffer, so the
    // refresh rate is not decided by the mode alone.
    const Case cases[] = {
        {"windowed (FullScreen 0 or 2)", 1, 0, 0, D3DFMT_UNKNOWN, 0, 0, D3DPRESENT_INTERVAL_IMMEDIATE, D3DMULTISAMPLE_NONE},
        {"full screen with vsync", 0, 1, 0, D3DFMT_X8R8G8B8, 1, 60, D3DPRESENT_INTERVAL_ONE, D3DMULTISAMPLE_NONE},
        {"full screen without vsync", 0, 0, 1, D3DFMT_X8R8G8B8, 1, 0, D3DPRESENT_INTERVAL_IMMEDIATE, D3DMULTISAMPLE_TYPE(2)},
        {"antialias 2", 1, 1, 2, D3DFMT_UNKNOWN, 0, 0, D3DPRESENT_INTERVAL_ONE, D3DMULTISAMPLE_TYPE(4)},
        {"antialias 3 is none", 1, 0, 3, D3DFMT_UNKNOWN, 0, 0, D3DPRESENT_INTERVAL_IMMEDIATE, D3DMULTISAMPLE_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GraphicsDeviceSettings s;
        s.windowed = c.windowed;
        s.vsync = c.vsync;
        s.antialias = c.antialias;
        const D3DPRESENT_PARAMETERS p = BuildPresentParameters(s);
        EXPECT_EQ(p.BackBufferFormat, c.format);
        EXPECT_EQ(p.BackBufferCount, c.count);
        EXPECT_EQ(p.FullScreen_RefreshRateInHz, c.refresh);
        EXPECT_EQ(p.PresentationInterval, c.interval);
        EXPECT_EQ(p.MultiSampleType, c.samples);
        EXPECT_EQ(p.EnableAutoDepthStencil, 1);
        EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D24X8);
        EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
    }
}

TEST(GraphicsDevice, AntialiasOffSwitchesMultisampleStatesOff)
{
    RecordingGraphics gfx;
    ApplyMultiSampleStates();
    EXPECT_EQ(gfx.device().GetRenderState(D3DRS_MULTISAMPLEANTIALIAS), 0u);
    EXPECT_EQ(gfx.device().GetRenderState(D3DRS_ANTIALIASEDLINEENABLE), 0u);
    // The first half ran with the settings the fixture starts with, where both states must be off.
    // With a sample setting of 4 the mask must be written with its low 31 bits set, and a second
    // argument of 1 must leave the quality in the presentation parameters at 0.
    SetMultiSampleSetting(4, 1);
    ApplyMultiSampleStates();
    EXPECT_EQ(gfx.device().GetRenderState(D3DRS_MULTISAMPLEMASK), 0x7FFFFFFFu);
    EXPECT_EQ(GetGraphicsDevice()->presentParams.MultiSampleQuality, 0u);
}

TEST(GraphicsDevice, BlendPresetsSetTheirEightStates)
{
    RecordingGraphics gfx;
    struct Case {
        int mode;
        uint32_t op, src, dest, srcAlpha, destAlpha;
    };
    // Presets 1 to 8, then 0 as an unknown mode that must give the same states as preset 1. In
    // preset 3 the reversed subtraction takes source times source alpha away from the target, and
    // preset 6 leaves the target colour alone while it scales the target alpha by one minus source
    // alpha.
    const Case cases[] = {
        {1, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA, D3DBLEND_ONE},
        {2, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLEND_SRCALPHA, D3DBLEND_ONE},
        {3, D3DBLENDOP_REVSUBTRACT, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLEND_SRCALPHA, D3DBLEND_ONE},
        {4, D3DBLENDOP_ADD, D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO, D3DBLEND_SRCALPHA, D3DBLEND_ONE},
        {5, D3DBLENDOP_ADD, D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLEND_ONE, D3DBLEND_ZERO},
        {6, D3DBLENDOP_ADD, D3DBLEND_ZERO, D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLEND_INVSRCALPHA},
        {7, D3DBLENDOP_ADD, D3DBLEND_ZERO, D3DBLEND_ONE, D3DBLEND_ONE, D3DBLEND_ZERO},
        {8, D3DBLENDOP_ADD, D3DBLEND_ZERO, D3DBLEND_ZERO, D3DBLEND_ZERO, D3DBLEND_ZERO},
        {0, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA, D3DBLEND_ONE},  // default
    };
    auto& d = gfx.device();
    // All rows run on one device without a reset between them, so a preset that forgot a state
    // would show the previous row's value. Row 4, for instance, must put the blend operation back
    // to add after row 3 set it to reversed subtraction.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ApplyBlendModeOrDefault(c.mode);
        EXPECT_EQ(d.GetRenderState(D3DRS_ALPHABLENDENABLE), 1u);
        EXPECT_EQ(d.GetRenderState(D3DRS_SEPARATEALPHABLENDENABLE), 1u);
        EXPECT_EQ(d.GetRenderState(D3DRS_BLENDOP), c.op);
        EXPECT_EQ(d.GetRenderState(D3DRS_SRCBLEND), c.src);
        EXPECT_EQ(d.GetRenderState(D3DRS_DESTBLEND), c.dest);
        EXPECT_EQ(d.GetRenderState(D3DRS_BLENDOPALPHA), uint32_t(D3DBLENDOP_ADD));
        EXPECT_EQ(d.GetRenderState(D3DRS_SRCBLENDALPHA), c.srcAlpha);
        EXPECT_EQ(d.GetRenderState(D3DRS_DESTBLENDALPHA), c.destAlpha);
    }
    // Filter presets count from 1, so preset n is compared with entry n - 1. Magnification and
    // minification on sampler 0 must both change.
    const uint32_t filters[] = {D3DTEXF_POINT, D3DTEXF_LINEAR, D3DTEXF_ANISOTROPIC, D3DTEXF_PYRAMIDALQUAD,
                                D3DTEXF_GAUSSIANQUAD};
    for (int mode = 1; mode <= 5; ++mode) {
        FilterModePreset(GetD3DDevice(), mode);
        EXPECT_EQ(d.SamplerState(0, D3DSAMP_MAGFILTER), filters[mode - 1]);
        EXPECT_EQ(d.SamplerState(0, D3DSAMP_MINFILTER), filters[mode - 1]);
    }
}

TEST(GraphicsDevice, LostPresentStopsCallingTheDeviceUntilReset)
{
    RecordingGraphics gfx;
    auto& d = gfx.device();
    d.presentResult = E_FAIL;  // another failure: the device stays usable
    EXPECT_EQ(PresentFrame(0.0), 1);
    EXPECT_EQ(IsDeviceLost(), 0);
    // The call that discovers the loss still returns 1, because it did reach the device; the loss
    // shows in IsDeviceLost() and in the calls after it.
    d.presentResult = D3DERR_DEVICELOST;
    EXPECT_EQ(PresentFrame(0.0), 1);
    EXPECT_EQ(IsDeviceLost(), 1);
    EXPECT_EQ(PresentFrame(0.0), 0);
    // Three frames were asked for so far, but the third returned 0 without calling the device,
    // which leaves the count at 2.
    EXPECT_EQ(d.presentCount, 2);
    EXPECT_EQ(IsDeviceResettable(), 0);
    // In Direct3D 9 this cooperative level means that a lost device is ready for Reset; until it
    // is reported, the device counts as lost but not resettable.
    d.cooperativeLevel = D3DERR_DEVICENOTRESET;
    EXPECT_EQ(IsDeviceResettable(), 1);
    // The present result goes back to success before the reset, so the last PresentFrame checks
    // that the lost flag was cleared and does not run into a second loss.
    d.presentResult = D3D_OK;
    EXPECT_EQ(ResetDirect3DDevice(), 1);
    EXPECT_EQ(IsDeviceLost(), 0);
    EXPECT_EQ(PresentFrame(0.0), 1);
}

TEST(GraphicsDevice, ResetReleasesAndRecreatesTheLossList)
{
    RecordingGraphics gfx;
    D3DTEX_ST* target = CreateRenderTargetTexture(300, 200, D3DFMT_A8R8G8B8);
    D3DTEX_ST* managed = CreateManagedTexture(16, 16, D3DFMT_A8R8G8B8);
    // Direct3D 9 requires default-pool resources such as render targets to be released before a
    // Reset, while managed textures survive it. So the render target is registered once and the
    // managed texture not at all.
    EXPECT_EQ(DxLostResList::Instance().CountSame(DxLostResEle_D3DTEX_ST(target)), 1u);
    EXPECT_EQ(DxLostResList::Instance().CountSame(DxLostResEle_D3DTEX_ST(managed)), 0u);

    // A failed reset leaves the textures released and nothing re-created.
    gfx.device().resetResult = D3DERR_DEVICELOST;
    EXPECT_EQ(ResetDirect3DDevice(), 0);
    EXPECT_EQ(GetTextureD3D(target), nullptr);
    EXPECT_NE(GetTextureD3D(managed), nullptr);
    EXPECT_EQ(GetBackBufferSurface(), nullptr);

    // The second attempt must bring the texture back behind the same handle, still as a render
    // target and with its used size of 300 x 200, so that holders of the handle need not know
    // about the reset.
    gfx.device().resetResult = D3D_OK;
    EXPECT_EQ(ResetDirect3DDevice(), 1);
    ASSERT_NE(GetTextureD3D(target), nullptr);
    EXPECT_TRUE(GetTextureD3D(target)->IsRenderTarget());
    EXPECT_EQ(GetTextureUsedWidth(target), 300);
    EXPECT_EQ(GetTextureUsedHeight(target), 200);
    EXPECT_NE(GetBackBufferSurface(), nullptr);

    // Two textures are released below but the count falls by one, as only the render target was on
    // the list.
    const size_t count = DxLostResList::Instance().Count();
    ReleaseTexture(target);
    ReleaseTexture(managed);
    EXPECT_EQ(DxLostResList::Instance().Count(), count - 1);
}

TEST(GraphicsDevice, TwoRegistrationsOfOneHandleGoWithOneRemove)
{
    RecordingGraphics gfx;
    D3DTEX_ST* target = CreateRenderTargetTexture(8, 8, D3DFMT_A8R8G8B8);
    // This base already holds the registration made when the texture was created. The explicit Add
    // makes it base + 1, and the release must take both entries away, which gives base - 1.
    const size_t base = DxLostResList::Instance().Count();
    DxLostResList::Instance().Add(DxLostResEle_D3DTEX_ST(target));
    EXPECT_EQ(DxLostResList::Instance().Count(), base + 1);
    ReleaseTexture(target);
    EXPECT_EQ(DxLostResList::Instance().Count(), base - 1);
}

TEST(GraphicsDevice, NearestDisplayModeScoresWidthAndSixteenNine)
{
    RecordingGraphics gfx;
    // A reference, so that the assignment replaces the list which the search reads.
    auto& modes = GetDisplayModeInfo()->modes;
    modes = {{1280, 720, 60, D3DFMT_X8R8G8B8}, {1920, 1080, 60, D3DFMT_X8R8G8B8}, {1280, 1024, 60, D3DFMT_X8R8G8B8}};
    // Both 1280-wide modes are 86 away from 1366, so width alone cannot decide; the 16:9 shape of
    // 1280 x 720 must win over 1280 x 1024. In the second search 1920 is only 20 away from 1900.
    const D3DDISPLAYMODE m = FindNearestDisplayMode(1366, 768);
    EXPECT_EQ(m.Width, 1280u);
    EXPECT_EQ(m.Height, 720u);
    EXPECT_EQ(FindNearestDisplayMode(1900, 0).Width, 1920u);
}

TEST(GraphicsDevice, StartStatesAndHelpersWithoutDevice)
{
    {
        RecordingGraphics gfx;
        auto& d = gfx.device();
        ApplyDefaultRenderStates(GetD3DDevice());
        EXPECT_EQ(d.GetRenderState(D3DRS_ALPHATESTENABLE), 1u);
        EXPECT_EQ(d.GetRenderState(D3DRS_ALPHAFUNC), uint32_t(D3DCMP_GREATER));
        EXPECT_EQ(d.GetRenderState(D3DRS_MULTISAMPLEANTIALIAS), 1u);
        EXPECT_EQ(d.GetRenderState(D3DRS_CULLMODE), uint32_t(D3DCULL_NONE));
        EXPECT_EQ(d.SamplerState(1, D3DSAMP_ADDRESSU), uint32_t(D3DTADDRESS_CLAMP));
        EXPECT_EQ(GetDrawBlendMode(), 1);
    }
    // The recording device went away with the block above, so these calls run with none. They must
    // report null, 0 or false and not touch a device.
    EXPECT_EQ(GetD3DDevice(), nullptr);
    EXPECT_EQ(PresentFrame(0.0), 0);
    EXPECT_EQ(ClearTarget(D3DCLEAR_TARGET, 0), 0);
    EXPECT_EQ(CreateRenderTargetTexture(8, 8, D3DFMT_A8R8G8B8), nullptr);
    EXPECT_FALSE(FlushDrawList(nullptr));
    // Format sizes need no device. The block-compressed DXT1 has no whole bit count for a single
    // stored pixel here and gives 0.
    EXPECT_EQ(GetFormatBits(D3DFMT_A8R8G8B8), 32);
    EXPECT_EQ(GetFormatBits(D3DFMT_R8G8B8), 24);
    EXPECT_EQ(GetFormatBits(D3DFMT_D16), 16);
    EXPECT_EQ(GetFormatBits(D3DFMT_P8), 8);
    EXPECT_EQ(GetFormatBits(D3DFMT_DXT1), 0);
    // Direct3D 9 sample counts end at 16, so 17 must become no multisampling.
    EXPECT_EQ(ToMultiSampleType(17), D3DMULTISAMPLE_NONE);
}
