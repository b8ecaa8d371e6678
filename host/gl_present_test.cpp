// Presenting and reading back the back buffer, single-sample and multisampled: the present copies
// the composed back buffer onto the window in one pass, and both the window and a read-back see
// the frame the right way up. A device drawn at a fraction of its sizes keeps the sizes asked for.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/gl_device.h"

namespace {

struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
};

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

// The BGRA pixel at (x, y) of a top-down image.
uint32_t PixelAt(const std::vector<uint8_t>& bgra, uint32_t width, uint32_t x, uint32_t y)
{
    const uint8_t* p = &bgra[(size_t(y) * width + x) * 4];
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// A frame whose upper half is red and lower half blue.
void DrawHalves(plx::GfxDevice& device)
{
    const D3DPRESENT_PARAMETERS& params = device.PresentParameters();
    const float w = float(params.BackBufferWidth), h = float(params.BackBufferHeight);
    ASSERT_EQ(device.Clear(D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);
    const ScreenVertex top[4] = {{0, 0, 0, 1, kRed}, {w, 0, 0, 1, kRed}, {0, h / 2, 0, 1, kRed}, {w, h / 2, 0, 1, kRed}};
    device.SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device.BeginScene();
    ASSERT_EQ(device.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, top, sizeof(ScreenVertex)), D3D_OK);
    device.EndScene();
}

class PresentedFrame : public ::testing::TestWithParam<uint32_t> {};

TEST_P(PresentedFrame, ReadsBackAndReachesTheWindowTheRightWayUp)
{
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = 64;
    params.BackBufferHeight = 32;
    params.MultiSampleType = D3DMULTISAMPLE_TYPE(GetParam());
    auto device = plx::CreateGlDevice(nullptr, params);
    ASSERT_NE(device, nullptr);
    DrawHalves(*device);

    std::vector<uint8_t> pixels;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(plx::ReadGlBackBuffer(device.get(), pixels, w, h));
    ASSERT_EQ(w, 64u);
    ASSERT_EQ(h, 32u);
    EXPECT_EQ(PixelAt(pixels, w, 10, 2), kRed);
    EXPECT_EQ(PixelAt(pixels, w, 10, 29), kBlue);

    ASSERT_EQ(device->Present(), D3D_OK);
    // The window's framebuffer stores rows bottom-up: its last row is the frame's top row.
    std::vector<uint8_t> window(size_t(w) * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_FRONT);
    if (glGetError() != GL_NO_ERROR) glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, window.data());
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(PixelAt(window, w, 10, h - 3), kRed);
    EXPECT_EQ(PixelAt(window, w, 10, 2), kBlue);

    // The back buffer keeps its frame after the present, as a screenshot taken then expects.
    ASSERT_TRUE(plx::ReadGlBackBuffer(device.get(), pixels, w, h));
    EXPECT_EQ(PixelAt(pixels, w, 10, 2), kRed);
    EXPECT_EQ(PixelAt(pixels, w, 10, 29), kBlue);
}

INSTANTIATE_TEST_SUITE_P(SingleSampleAndMultisampled, PresentedFrame, ::testing::Values(0u, 4u));

// A display-mode change resets the device: its new back buffer, of the new size, starts black
// whatever the old one showed.
TEST(ResetBackBuffer, StartsBlackAtItsNewSize)
{
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = 64;
    params.BackBufferHeight = 32;
    auto device = plx::CreateGlDevice(nullptr, params);
    ASSERT_NE(device, nullptr);
    DrawHalves(*device);
    params.BackBufferWidth = 48;
    params.BackBufferHeight = 16;
    ASSERT_EQ(device->Reset(params), D3D_OK);

    std::vector<uint8_t> pixels;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(plx::ReadGlBackBuffer(device.get(), pixels, w, h));
    ASSERT_EQ(w, 48u);
    ASSERT_EQ(h, 16u);
    for (const uint32_t y : {0u, 15u}) {
        for (const uint32_t x : {0u, 47u}) {
            EXPECT_EQ(PixelAt(pixels, w, x, y), 0xFF000000u) << x << ", " << y;
        }
    }
}

// A test run that sets ZV_RENDER_DIVISOR draws every target at a fraction of its size in each
// direction. The sizes asked for stand: a read-back is at those sizes, each drawn pixel repeated
// over the pixels it stands for, and a picture copied onto a render target comes back as it went
// in where its blocks are as large as the divisor.
TEST(DrawnAtADivisor, KeepsTheSizesAskedForAndReadsBackAtThem)
{
    setenv("ZV_RENDER_DIVISOR", "4", 1);
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = 64;
    params.BackBufferHeight = 32;
    auto device = plx::CreateGlDevice(nullptr, params);
    unsetenv("ZV_RENDER_DIVISOR");
    ASSERT_NE(device, nullptr);
    DrawHalves(*device);
    std::vector<uint8_t> pixels;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(plx::ReadGlBackBuffer(device.get(), pixels, w, h));
    ASSERT_EQ(w, 64u);
    ASSERT_EQ(h, 32u);
    for (const uint32_t x : {0u, 10u, 63u}) {
        EXPECT_EQ(PixelAt(pixels, w, x, 0), kRed) << x;
        EXPECT_EQ(PixelAt(pixels, w, x, 15), kRed) << x;
        EXPECT_EQ(PixelAt(pixels, w, x, 16), kBlue) << x;
        EXPECT_EQ(PixelAt(pixels, w, x, 31), kBlue) << x;
    }
    // A strip two pixels wide is drawn as one pixel that stands for four.
    ASSERT_EQ(device->Clear(D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);
    const ScreenVertex strip[4] = {{0, 0, 0, 1, kRed}, {2, 0, 0, 1, kRed}, {0, 32, 0, 1, kRed}, {2, 32, 0, 1, kRed}};
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(ScreenVertex)), D3D_OK);
    ASSERT_TRUE(plx::ReadGlBackBuffer(device.get(), pixels, w, h));
    EXPECT_EQ(PixelAt(pixels, w, 3, 20), kRed);
    EXPECT_EQ(PixelAt(pixels, w, 4, 20), kBlue);
    ASSERT_EQ(device->Present(), D3D_OK);

    plx::GfxTexture* target = plx::GfxTexture::Create(16, 8, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    plx::GfxTexture* picture = plx::GfxTexture::Create(16, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM);
    plx::GfxTexture* back = plx::GfxTexture::Create(16, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM);
    ASSERT_TRUE(target && picture && back);
    plx::GfxSurface* surface = target->GetSurfaceLevel0();
    ASSERT_EQ(device->SetRenderTarget(0, surface), D3D_OK);
    ASSERT_EQ(device->Clear(D3DCLEAR_TARGET, kRed, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->GetRenderTargetData(surface, back), D3D_OK);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 16; ++x) ASSERT_EQ(PixelAt(back->PixelVector(), 16, x, y), kRed) << x << ", " << y;

    // Left half blue, right half red.
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            const uint32_t colour = x < 8 ? kBlue : kRed;
            std::memcpy(picture->Pixels() + size_t(y) * picture->Pitch() + x * 4, &colour, 4);
        }
    ASSERT_EQ(device->CopyTexture(picture, target), D3D_OK);
    ASSERT_EQ(device->GetRenderTargetData(surface, back), D3D_OK);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            EXPECT_EQ(PixelAt(back->PixelVector(), 16, x, y), x < 8 ? kBlue : kRed) << x << ", " << y;

    plx::GfxSurface* backBuffer = device->GetBackBuffer();
    ASSERT_EQ(device->SetRenderTarget(0, backBuffer), D3D_OK);
    backBuffer->Release();
    surface->Release();
    target->Release();
    picture->Release();
    back->Release();
}

}  // namespace
