// Small helpers against values worked out by hand: colours, matrices, projection, the camera,
// format names, lead bytes, the fade timer and the render-target helpers.
#include "librariesandsdks/dxtools/graphics/d3d_tools_util.h"

#include "librariesandsdks/dxtools/graphics/dxcamera.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/system/fadetimer.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
constexpr float kEps = 1e-5f;

void ExpectMatrixNear(const D3DXMATRIX& got, const float (&want)[4][4], float eps = kEps)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(got.m[r][c], want[r][c], eps) << r << "," << c;
}
}  // namespace

TEST(GraphicsHelpers, ColourArithmetic)
{
    EXPECT_EQ(ModulateColor(0x80FF8000, 0x80808080), 0x40804000u);
    EXPECT_EQ(ModulateColor(0x12345678, 0xFFFFFFFF), 0x12345678u);
    EXPECT_EQ(AddColorSaturate(0xFF808080, 0x10A0A0A0), 0x10FFFFFFu);
    // Equal colours are added like any others.
    EXPECT_EQ(AddColorSaturate(0x80102030, 0x80102030), 0x80204060u);
    EXPECT_EQ(ScaleColorRgb(0x80FF8040, 0.5f), 0x807F4020u);
    EXPECT_EQ(ScaleColorRgb(0x80FF8040, 1.0f), 0x80FF8040u);
    EXPECT_EQ(GoldToWhiteColor(-1.0f), 0xFFFFE800u);
    EXPECT_EQ(GoldToWhiteColor(1.0f), 0xFFFFFFFFu);
    // t = 0.5: red 127 + 127, green 127 + 116, blue 127.
    EXPECT_EQ(GoldToWhiteColor(0.5f), 0xFFFEF37Fu);
}

TEST(GraphicsHelpers, RotationsByTurnsMultiplyOnTheRight)
{
    D3DXMATRIX m = IdentityMatrix();
    RotateMatrixZ(m, 0.25f);
    ExpectMatrixNear(m, {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
    m = IdentityMatrix();
    RotateMatrixX(m, 0.25f);
    ExpectMatrixNear(m, {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}});
    m = IdentityMatrix();
    RotateMatrixY(m, 0.25f);
    ExpectMatrixNear(m, {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}});
    // A translation row turns with the columns: (2, 0, 0) about Z by a quarter gives (0, 2, 0).
    m = IdentityMatrix();
    m.m[3][0] = 2;
    RotateMatrixZ(m, 0.25f);
    EXPECT_NEAR(m.m[3][0], 0.0f, kEps);
    EXPECT_NEAR(m.m[3][1], 2.0f, kEps);
}

TEST(GraphicsHelpers, ProjectQuadPointsByW)
{
    float quad[4][8] = {};
    const float points[4][4] = {{2, 4, 6, 2}, {1, 2, 3, 0}, {5, 6, 7, 1}, {-3, 3, 9, -3}};
    for (int i = 0; i < 4; ++i) std::copy(points[i], points[i] + 4, quad[i]);
    ProjectQuadPoints(quad);
    const float want[4][4] = {{1, 2, 3, 0.5f}, {1, 2, 3, 1}, {5, 6, 7, 1}, {1, -1, -3, -1.0f / 3}};
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(quad[i][c], want[i][c], kEps) << i << "," << c;
}

TEST(GraphicsHelpers, LookAtAndPerspectiveMatrices)
{
    // Eye at (0, 0, -10) looking at the origin: the view only translates z by 10.
    const D3DXMATRIX view = MatrixLookAtLH({0, 0, -10}, {0, 0, 0}, {0, 1, 0});
    ExpectMatrixNear(view, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 10, 1}});
    // 90 degrees, aspect 2, near 1, far 101: x 0.5, y 1, z 101/100 and -101/100.
    const D3DXMATRIX proj = MatrixPerspectiveFovLH(float(M_PI / 2), 2.0f, 1.0f, 101.0f);
    ExpectMatrixNear(proj, {{0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1.01f, 1}, {0, 0, -1.01f, 0}});
}

TEST(GraphicsHelpers, CameraRotationIsLimitedAndMoveShiftsTheTargetOnce)
{
    CDxCamera cam;
    EXPECT_EQ(cam.Rotate(0, 0), 0);
    EXPECT_FLOAT_EQ(cam.direction.z, -1.0f);
    // 90 degrees from +Y, pitch 120 is limited to 89: one degree from +Y.
    EXPECT_EQ(cam.Rotate(120, 0), 1);
    EXPECT_NEAR(std::acos(cam.direction.y) * 180.0 / M_PI, 1.0, 1e-3);

    CDxCamera moved;
    EXPECT_EQ(moved.Move(1, 2, 3), 1);
    EXPECT_FLOAT_EQ(moved.target.x, 1.0f);
    EXPECT_FLOAT_EQ(moved.target.y, 2.0f);
    EXPECT_FLOAT_EQ(moved.target.z, 3.0f);
    moved.Update();
    EXPECT_FLOAT_EQ(moved.eye.z, 2.0f);  // target + direction (0, 0, -1) x distance 1
    // The orientation is the transposed view without translation.
    EXPECT_FLOAT_EQ(moved.rotation.m[3][2], 0.0f);
    EXPECT_FLOAT_EQ(moved.rotation.m[0][0], 1.0f);
}

TEST(GraphicsHelpers, FormatNamesAndLeadBytes)
{
    EXPECT_STREQ(GetFormatName(D3DFMT_A8R8G8B8), "D3DFMT_A8R8G8B8");
    EXPECT_STREQ(GetFormatName(D3DFMT_DXT5), "D3DFMT_DXT5");
    EXPECT_STREQ(GetFormatName(D3DFMT_UYVY), "D3DFMT_UYVY");
    EXPECT_STREQ(GetFormatName(D3DFMT_A8B8G8R8), "D3DFMT_UNKNOWN");
    EXPECT_STREQ(GetFormatName(D3DFORMAT(12345)), "D3DFMT_UNKNOWN");
    struct Case {
        uint8_t byte;
        int type, lead;
    };
    for (const Case c : {Case{0x9F, 0, 1}, Case{0x9F, 2, 0}, Case{0xE0, 1, 1}, Case{0xA1, 2, 1}, Case{0xC7, 2, 0},
                         Case{0x81, 3, 1}, Case{0xFE, 4, 1}, Case{0x81, 5, 0}, Case{0x41, 0, 0}})
        EXPECT_EQ(IsLeadByte(c.byte, c.type), c.lead) << int(c.byte) << " type " << c.type;
}

TEST(FadeTimer, StepsLinearlyToItsEnd)
{
    FADE_TIMER t;
    t.Reset();
    t.Step();
    EXPECT_FALSE(t.IsDone());  // inactive: never steps, never done
    t.FadeOut(3);
    EXPECT_EQ(t.Value(), 255);
    for (int i = 0; i < 30; ++i) t.Step();
    EXPECT_EQ(t.Value(), 128);
    for (int i = 0; i < 30; ++i) t.Step();
    EXPECT_EQ(t.Value(), 0);
    EXPECT_TRUE(t.IsDone());
    t.Step();
    EXPECT_EQ(t.Value(), 0);

    t.FadeIn(6);
    EXPECT_TRUE(t.IsDone());
    EXPECT_EQ(t.Value(), 255);
    t.Start(10, 20, 0);
    EXPECT_TRUE(t.IsDone());
    EXPECT_EQ(t.Value(), 20);
    t.SetSpeed(9);  // unknown kind: unchanged
    EXPECT_EQ(t.Value(), 20);
}

TEST(RenderTargets, SaveAndRestoreTargets)
{
    RecordingGraphics gfx;
    D3DTEX_ST* tex = CreateRenderTargetTexture(16, 16, D3DFMT_A8R8G8B8);
    CDxTargetArray saved(1);
    saved.SaveTargets(2, true);
    EXPECT_EQ(saved.targets.size(), 3u);  // the n slots made first, then the saved ones
    SetRenderTargetTexture(tex);
    CDxTargetArray restore(0);
    restore.targets = {nullptr, nullptr};
    restore.RestoreTargets(true);
    IDirect3DSurface9* rt0 = GetDeviceRenderTarget(0);
    EXPECT_EQ(rt0, GetBackBufferSurface());  // a null slot 0 is the back buffer
    if (rt0) rt0->Release();
    EXPECT_EQ(GetDeviceRenderTarget(1), nullptr);
    saved.ReleaseAll();
    ReleaseTexture(tex);
}

// Two groups saved into one set without a release between bind their own indexes again, each
// once, the later group last: target 0 ends as the second group saw it, and no index past the
// group's is touched.
TEST(RenderTargets, ASecondSavedGroupRestoresTheSameIndexes)
{
    RecordingGraphics gfx;
    D3DTEX_ST* first = CreateRenderTargetTexture(16, 16, D3DFMT_A8R8G8B8);
    D3DTEX_ST* second = CreateRenderTargetTexture(16, 16, D3DFMT_A8R8G8B8);
    CDxTargetArray saved(0);
    SetRenderTargetTexture(first);
    saved.SaveTargets(2, false);
    SetRenderTargetTexture(second);
    saved.SaveTargets(2, false);
    EXPECT_EQ(saved.targets.size(), 4u);
    SetRenderTargetTexture(first);
    gfx.device().ClearLog();
    saved.RestoreTargets(false);
    EXPECT_EQ(gfx.device().CountCalls("SetRenderTarget 0"), 2u);
    EXPECT_EQ(gfx.device().CountCalls("SetRenderTarget 1"), 2u);
    EXPECT_EQ(gfx.device().CountCalls("SetRenderTarget 2"), 0u);
    EXPECT_EQ(gfx.device().CountCalls("SetRenderTarget 3"), 0u);
    IDirect3DSurface9* rt0 = GetDeviceRenderTarget(0);
    EXPECT_EQ(rt0, GetTextureSurface(second));
    if (rt0) rt0->Release();
    saved.ReleaseAll();
    EXPECT_TRUE(saved.indices.empty());
    ReleaseTexture(first);
    ReleaseTexture(second);
}

TEST(RenderTargets, DepthSurfaceGrowsToCoverEveryTarget)
{
    RecordingGraphics gfx;
    // Without a depth-stencil surface nothing is created.
    D3DTEX_ST* a = CreateRenderTargetTexture(1024, 1024, D3DFMT_A8R8G8B8);
    EXPECT_EQ(GetDeviceDepthStencil(), nullptr);
    IDirect3DSurface9* depth = CreateDepthSurface(1280, 720, D3DFMT_UNKNOWN, D3DMULTISAMPLE_NONE);
    SetDeviceDepthStencil(depth);
    depth->Release();
    D3DTEX_ST* b = CreateRenderTargetTexture(1024, 1024, D3DFMT_A8R8G8B8);
    D3DTEX_ST* c = CreateRenderTargetTexture(2048, 256, D3DFMT_A8R8G8B8);
    IDirect3DSurface9* now = GetDeviceDepthStencil();
    ASSERT_NE(now, nullptr);
    // Never smaller than a target it served before: 2048 x 1024, not 2048 x 256.
    EXPECT_EQ(now->Desc().Width, 2048u);
    EXPECT_EQ(now->Desc().Height, 1024u);
    EXPECT_EQ(now->Desc().Format, D3DFMT_D24S8);
    now->Release();
    for (D3DTEX_ST* t : {a, b, c}) ReleaseTexture(t);
}
