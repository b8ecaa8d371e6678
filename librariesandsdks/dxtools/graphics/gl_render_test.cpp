// Pixels on the real GL device (llvmpipe headless): clear, a textured quad at exact texels,
// each blend preset on one quad, drawing into a render-target texture, a device reset.
#include "librariesandsdks/dxtools/graphics/d3d_lifecycle.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools_util.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxeffect.h"
#include "librariesandsdks/dxtools/graphics/dxlostres.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/testing/gl_graphics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using Rgba = GlGraphics::Rgba;

// Fixture for the pixel tests. GoogleTest builds a new object for each test, so every test starts
// with its own gl_. The expected positions treat the back buffer as 64 x 64 pixels with row 0 at
// the top, unless a test resets the device to another size.
class GlRender : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the bodies can use the device
    // without checking it again.
    void SetUp() override { ASSERT_TRUE(gl_.ok()) << "no GL device"; }
    Rgba Pixel(int x, int y) { return gl_.Pixel(x, y); }
    // Compares red, green and blue only. The alpha in the wanted colours is not checked, which is
    // why some tables simply give 0 there. The tolerance is per channel and absorbs rounding in
    // blending.
    static void ExpectNear(Rgba got, Rgba want, int tolerance = 2)
    {
        EXPECT_LE(std::abs(got.r - want.r), tolerance) << got.r << " vs " << want.r;
        EXPECT_LE(std::abs(got.g - want.g), tolerance) << got.g << " vs " << want.g;
        EXPECT_LE(std::abs(got.b - want.b), tolerance) << got.b << " vs " << want.b;
    }
    // The last argument is the row pitch, 4 texels of 4 bytes. Texel (2, 3), for example, is
    // 0xFF78B420: red 120, green 180, blue 32. The caller releases the texture.
    static D3DTEX_ST* Checker4()
    {
        // 4 x 4 texels, each a distinct colour: red = 60 x column, green = 60 x row.
        uint32_t pixels[16];
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) pixels[y * 4 + x] = 0xFF000000u | uint32_t(60 * x) << 16 | uint32_t(60 * y) << 8 | 0x20;
        return CreateTextureFromPixels(4, 4, D3DFMT_A8R8G8B8, pixels, 16);
    }
    GlGraphics gl_;
};

TEST_F(GlRender, ClearFillsTheBackBuffer)
{
    ClearTarget(D3DCLEAR_TARGET, 0xFF336699);
    ExpectNear(Pixel(0, 0), {0x33, 0x66, 0x99, 255}, 0);
    ExpectNear(Pixel(63, 63), {0x33, 0x66, 0x99, 255}, 0);
}

TEST_F(GlRender, TexturedQuadHitsExactTexels)
{
    D3DTEX_ST* tex = Checker4();
    ClearTarget(D3DCLEAR_TARGET, 0xFF000000);
    // Point filtering, 1:1, at (10, 20); then a 4x magnified copy at (30, 30).
    DrawTextureRect(nullptr, tex, 10, 20, 4, 4, 0, 0, 4, 4, 0xFFFFFFFF, 0, 0, false);
    DrawTextureRect(nullptr, tex, 30, 30, 16, 16, 0, 0, 4, 4, 0xFFFFFFFF, 0, 0, false);
    FlushDrawList(nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) ExpectNear(Pixel(10 + x, 20 + y), {60 * x, 60 * y, 0x20, 255}, 1);
    // The pixels just outside columns 10 to 13 must keep the clear colour, so a quad that is
    // shifted or one pixel too wide fails here.
    ExpectNear(Pixel(9, 20), {0, 0, 0, 255}, 0);
    ExpectNear(Pixel(14, 20), {0, 0, 0, 255}, 0);
    // Pixel (39, 44) is 9 right and 14 down inside the magnified quad. At 4 pixels per texel that
    // is texel (2, 3), hence 120 and 180.
    ExpectNear(Pixel(30 + 4 * 2 + 1, 30 + 4 * 3 + 2), {120, 180, 0x20, 255}, 1);
    // The queue is emptied before the texture is released, so no queued command is left that uses
    // it.
    ResetDrawList(nullptr);
    ReleaseTexture(tex);
}

TEST_F(GlRender, BlendPresetsOnOneQuad)
{
    // Destination grey 100; source colour (200, 50, 0) at alpha 128 (about 0.5).
    struct Case {
        int mode;
        Rgba want;
    };
    // With a = 128 / 255, normal blending gives red 200 x 0.502 + 100 x 0.498 = 150. Additive
    // gives 100 + 100 = 200, and subtractive 100 - 100 = 0.
    const Case cases[] = {
        {1, {150, 75, 50, 0}},   // normal: src a + dst (1 - a)
        {2, {200, 125, 100, 0}}, // additive: src a + dst
        {3, {0, 75, 100, 0}},    // subtractive: dst - src a
        {4, {155, 155, 155, 0}}, // inverting: (1 - dst) x src... colour times inverse destination
        {5, {200, 50, 0, 0}},    // copy
        {6, {100, 100, 100, 0}}, // colour kept
        {7, {100, 100, 100, 0}}, // colour kept
        {8, {0, 0, 0, 0}},       // cleared
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ResetDrawList(nullptr);
        ClearTarget(D3DCLEAR_TARGET, 0xFF646464);
        SetDrawBlendMode(uint8_t(c.mode));
        DrawColorRectSolid(nullptr, 0, 0, 8, 8, 0x80C83200, 0, false);
        // The mode goes back to 1 before the flush, so the case passes only if the quad took its
        // blend mode when it was queued, not when it was drawn.
        SetDrawBlendMode(1);
        FlushDrawList(nullptr);
        Rgba want = c.want;
        // This gives 121, 30 and 0. The source alpha plays no part in this preset.
        if (c.mode == 4) {
            // INVDESTCOLOR x source: (255 - 100) x src / 255.
            want = {155 * 200 / 255, 155 * 50 / 255, 0, 0};
        }
        ExpectNear(Pixel(4, 4), want, 2);
    }
}

TEST_F(GlRender, RenderTargetTextureReceivesDrawingAndCanBeDrawn)
{
    D3DTEX_ST* target = CreateRenderTargetTexture(32, 32, D3DFMT_A8R8G8B8);
    ASSERT_NE(target, nullptr);
    SetRenderTargetTexture(target);
    ClearTarget(D3DCLEAR_TARGET, 0xFF000000);
    DrawColorRectSolid(nullptr, 0, 0, 16, 32, 0xFF00FF00, 0, false);
    // Drawing waits in the queue while a target change acts directly, so the flush has to come
    // before the target is switched back or the green quad would miss the texture.
    FlushDrawList(nullptr);
    // Emptied here so that the second flush handles the textured quad alone.
    ResetDrawList(nullptr);
    SetRenderTargetTexture(nullptr);
    ClearTarget(D3DCLEAR_TARGET, 0xFF0000FF);
    DrawTextureRect(nullptr, target, 0, 0, 32, 32, 0, 0, 32, 32, 0xFFFFFFFF, 0, 0, false);
    FlushDrawList(nullptr);
    ExpectNear(Pixel(2, 30), {0, 255, 0, 255}, 1);   // left half green, top-down kept
    ExpectNear(Pixel(20, 2), {0, 0, 0, 255}, 1);     // right half black
    ExpectNear(Pixel(40, 40), {0, 0, 255, 255}, 0);  // outside the quad: the clear
    ResetDrawList(nullptr);
    ReleaseTexture(target);
}

// A device surface copy: a multisampled surface with a half-drawn quad is resolved into a
// texture (edges averaged, inside exact), the top rows kept at the top; sizes must match.
TEST_F(GlRender, SurfaceCopyResolvesAMultisampledSurface)
{
    IDirect3DDevice9* d = GetD3DDevice();
    // A quality of 0 is taken as no support for 4 samples. The surface is then made with 0
    // samples, and the copy and size checks still run.
    const int samples = GetMultiSampleQuality(D3DFMT_A8R8G8B8, 4) ? 4 : 0;
    IDirect3DSurface9* ms = CreateRenderTargetSurfaceMS(32, 32, D3DFMT_A8R8G8B8, samples);
    ASSERT_NE(ms, nullptr);
    D3DTEX_ST* target = CreateRenderTargetTexture(32, 32, D3DFMT_A8R8G8B8);
    D3DTEX_ST* wrong = CreateRenderTargetTexture(16, 16, D3DFMT_A8R8G8B8);
    SetDeviceRenderTarget(0, ms);
    ClearTarget(D3DCLEAR_TARGET, 0xFF0000FF);
    DrawColorRectSolid(nullptr, 0, 0, 32, 8, 0xFFFF0000, 0, false);
    FlushDrawList(nullptr);
    ResetDrawList(nullptr);
    EXPECT_EQ(d->StretchRect(ms, GetTextureSurface(target)), D3D_OK);
    EXPECT_NE(d->StretchRect(ms, GetTextureSurface(wrong)), D3D_OK);
    // A null texture selects the back buffer again, which is needed before the copied texture can
    // be drawn and read through Pixel.
    SetRenderTargetTexture(nullptr);
    ClearTarget(D3DCLEAR_TARGET, 0xFF000000);
    DrawTextureRect(nullptr, target, 0, 0, 32, 32, 0, 0, 32, 32, 0xFFFFFFFF, 0, 0, false);
    FlushDrawList(nullptr);
    ExpectNear(Pixel(10, 2), {255, 0, 0, 255}, 1);
    ExpectNear(Pixel(10, 20), {0, 0, 255, 255}, 1);
    ResetDrawList(nullptr);
    ReleaseTexture(target);
    ReleaseTexture(wrong);
    // The surface is a bare device object and is released directly, unlike the two textures, which
    // go through ReleaseTexture.
    ms->Release();
}

TEST_F(GlRender, ResetRecreatesRenderTargetsWithTheirSize)
{
    D3DTEX_ST* target = CreateRenderTargetTexture(40, 24, D3DFMT_A8R8G8B8);
    D3DTEX_ST* managed = CreateManagedTexture(8, 8, D3DFMT_A8R8G8B8);
    // Counted after both textures exist. Releasing both must lower the count by exactly one, so
    // only one of the two kinds is on the lost-resource list.
    const size_t before = DxLostResList::Instance().Count();
    // The new size is only requested here; the reset that follows has to apply it. The render
    // target must keep its own 40 x 24 all the same.
    SetBackBufferSize(96, 48);
    ASSERT_EQ(ResetDirect3DDevice(), 1);
    EXPECT_EQ(GetTextureUsedWidth(target), 40);
    EXPECT_EQ(GetTextureUsedHeight(target), 24);
    EXPECT_EQ(GetTextureFormat(target), D3DFMT_A8R8G8B8);
    EXPECT_NE(GetTextureD3D(target), nullptr);
    EXPECT_TRUE(GetTextureD3D(target)->IsRenderTarget());
    EXPECT_EQ(GetBackBufferSurface()->Desc().Width, 96u);
    ReleaseTexture(target);
    ReleaseTexture(managed);
    EXPECT_EQ(DxLostResList::Instance().Count(), before - 1);
}

// The texture is created off the thread that draws. The join orders the write of tex before its
// use here, and the pixel array, local to the lambda, is gone by the time of the draw.
TEST_F(GlRender, TextureMadeOnALoaderThreadIsUploadedWhenDrawn)
{
    D3DTEX_ST* tex = nullptr;
    std::thread loader([&] {
        const uint32_t pixels[4] = {0xFFFF8000, 0xFFFF8000, 0xFFFF8000, 0xFFFF8000};
        tex = CreateTextureFromPixels(2, 2, D3DFMT_A8R8G8B8, pixels, 8);
    });
    loader.join();
    ASSERT_NE(tex, nullptr);
    ClearTarget(D3DCLEAR_TARGET, 0xFF000000);
    DrawTextureRect(nullptr, tex, 0, 0, 2, 2, 0, 0, 2, 2, 0xFFFFFFFF, 0, 0, false);
    FlushDrawList(nullptr);
    // 0xFFFF8000 is red 255, green 128, blue 0. All four texels are alike, so filtering cannot
    // change the result and the tolerance can be 0.
    ExpectNear(Pixel(1, 1), {255, 128, 0, 255}, 0);
    ResetDrawList(nullptr);
    ReleaseTexture(tex);
}

TEST_F(GlRender, DxtTextureDrawsItsBlockColours)
{
    // One DXT1 block: left two columns red (index 0), right two blue (index 1).
    const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0b01010000, 0b01010000, 0b01010000, 0b01010000};
    // For a block format the pitch is the size of one row of blocks, here a single DXT1 block of 8
    // bytes.
    D3DTEX_ST* tex = CreateTextureFromPixels(4, 4, D3DFMT_DXT1, block, 8);
    ASSERT_NE(tex, nullptr);
    ClearTarget(D3DCLEAR_TARGET, 0xFF000000);
    DrawTextureRect(nullptr, tex, 0, 0, 4, 4, 0, 0, 4, 4, 0xFFFFFFFF, 0, 0, false);
    FlushDrawList(nullptr);
    ExpectNear(Pixel(0, 3), {255, 0, 0, 255}, 1);
    ExpectNear(Pixel(3, 0), {0, 0, 255, 255}, 1);
    ResetDrawList(nullptr);
    ReleaseTexture(tex);
}

TEST_F(GlRender, EffectTagDrawsWithItsProgramAndParameters)
{
    plx::GfxEffectDesc desc;
    desc.techniques = {{"TecTint", {{"", R"(#version 330 core
in vec4 v_diffuse;
uniform vec4 g_tint;
out vec4 o_color;
void main() { o_color = v_diffuse * g_tint; })"}}}};
    desc.parameters = {{"g_tint", false, 4}};
    plx::RegisterEffectSource("Shader/gl_tint.fx", desc);
    ID3DXEffect* effect = nullptr;
    ASSERT_EQ(CompileEffect(GetD3DDevice(), nullptr, 0, "Shader/gl_tint.fx", &effect), 1);
    // Slot 2 is filled by hand instead of from the technique table. The effect, handle and name
    // must all be in place before CreateByName looks the name up.
    CreateEffectEntry(nullptr, 2, nullptr);
    CEffectTechniqueEntry* entry = GetEffectTechniqueEntry(2);
    entry->holder->effect = effect;
    entry->technique = effect->GetTechniqueByName("TecTint");
    entry->techniqueName = "TecTint";

    ClearTarget(D3DCLEAR_TARGET, 0xFF000000);
    CDxEffTag* tag = CDxEffTag::CreateByName("TecTint");
    ASSERT_NE(tag, nullptr);
    const float tint[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    // White times this tint gives 255, 128 and 0 in the first quad.
    tag->SetValue("g_tint", tint, 4);
    DrawColorRectSolid(nullptr, 0, 0, 8, 8, 0xFFFFFFFF, 0, false);
    // Ends the tag for what is queued next. Both quads are drawn in one flush, so each must have
    // kept the tag that was current when it was queued; the second stays white.
    ClearCurrentEffectTag();
    DrawColorRectSolid(nullptr, 8, 0, 8, 8, 0xFFFFFFFF, 0, false);
    FlushDrawList(nullptr);
    ExpectNear(Pixel(4, 4), {255, 128, 0, 255}, 1);
    ExpectNear(Pixel(12, 4), {255, 255, 255, 255}, 0);
    ResetDrawList(nullptr);
    // The frame's tags are ended before the techniques they were made from are freed.
    EndFrameEffectTags();
    FreeEffectTechniques();
}

TEST_F(GlRender, MultisampledBackBufferAfterAnAntialiasReset)
{
    // The setting only takes hold through the reset, so it has to come first.
    SetMultiSampleSetting(4, 1);
    ASSERT_EQ(ResetDirect3DDevice(), 1);
    ClearTarget(D3DCLEAR_TARGET, 0xFF000000);
    DrawColorRectSolid(nullptr, 0, 0, 32, 64, 0xFF00FF00, 0, false);
    FlushDrawList(nullptr);
    // The quad ends at x = 32, on a pixel boundary, and both samples lie well away from it, so the
    // resolved colours must be exact.
    ExpectNear(Pixel(10, 10), {0, 255, 0, 255}, 0);
    ExpectNear(Pixel(40, 10), {0, 0, 0, 255}, 0);
    EXPECT_EQ(PresentFrame(0.0), 1);
}

TEST_F(GlRender, WorldQuadGoesThroughTheTransforms)
{
    // Identity world and view; a projection that scales x by 0.5: the quad spanning clip x
    // -1..1 and y 0..1 covers the middle half of the width and the top half of the height.
    D3DXMATRIX identity = IdentityMatrix();
    D3DXMATRIX projection = IdentityMatrix();
    projection.m[0][0] = 0.5f;
    // The transforms go into the same list as the quad and take effect at the flush, so they are
    // queued before it.
    QueueTransform(nullptr, D3DTS_WORLD, identity, 0);
    QueueTransform(nullptr, D3DTS_VIEW, identity, 0);
    QueueTransform(nullptr, D3DTS_PROJECTION, projection, 0);
    DRAW_PRIM* quad = AllocWorldQuadPrim(nullptr);
    ASSERT_NE(quad, nullptr);
    // Corners run top left, top right, bottom left, bottom right, with clip y pointing up. After
    // the projection x spans -0.5 to 0.5, which is columns 16 to 47 of 64, and y from 0 to 1 is
    // rows 0 to 31.
    const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, 0}, {1, 0}};
    for (int i = 0; i < 4; ++i) quad->world[i] = {corners[i][0], corners[i][1], 0.5f, 0xFFFFFF00u, 0, 0, 0};
    ASSERT_EQ(InsertDrawPrim(nullptr, 1, quad), 1);
    ClearTarget(D3DCLEAR_TARGET, 0xFF000000);
    FlushDrawList(nullptr);
    ExpectNear(Pixel(32, 10), {255, 255, 0, 255}, 0);  // centre of the top half
    ExpectNear(Pixel(32, 50), {0, 0, 0, 255}, 0);      // bottom half untouched
    ExpectNear(Pixel(5, 10), {0, 0, 0, 255}, 0);       // left quarter untouched
    ExpectNear(Pixel(60, 10), {0, 0, 0, 255}, 0);      // right quarter untouched
    ResetDrawList(nullptr);
}

}  // namespace
