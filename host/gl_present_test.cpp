// Presenting and reading back the back buffer, single-sample and multisampled: the present copies
// the composed back buffer onto the window in one pass, and both the window and a read-back see
// the frame the right way up.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <gtest/gtest.h>

#include <cstdint>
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

}  // namespace
