// Screenshots: lowest free number, folder creation, one file per request, and the saved
// pixels of a screen drawn on the GL device.
#include "librariesandsdks/dxtools/graphics/screenshot.h"

#include "host/image_decode.h"
#include "base/bytestream.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools_util.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/testing/gl_graphics.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Runs each test in a new temporary folder as the current one, because screenshot paths are
// relative. The request is global to the process, so it is reset on both sides of a test.
class Screenshots : public ::testing::Test {
protected:
    void SetUp() override
    {
        old_ = fs::current_path();
        dir_ = fs::temp_directory_path() /
               ("zv_shot_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(dir_);
        fs::current_path(dir_);
        SetScreenshotRequest(0);
    }
    void TearDown() override
    {
        SetScreenshotRequest(0);
        // The old folder is restored first, since some systems refuse to remove the current
        // folder.
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    // Needs the folder to exist: the iterator throws when it does not.
    static size_t FileCount() { return size_t(std::distance(fs::directory_iterator("ScreenShot"), fs::directory_iterator())); }
    fs::path old_, dir_;
};

}  // namespace

// With numbers 0 and 2 taken, the next path is number 1, not 3, which shows that the search looks
// for the first gap and not past the highest number.
TEST_F(Screenshots, NumbersFillTheLowestFreeSlot)
{
    RecordingGraphics gfx;
    char path[64] = {};
    EXPECT_FALSE(fs::exists("ScreenShot"));
    ASSERT_TRUE(MakeScreenshotPath(path, sizeof path));  // the folder is made on first use
    EXPECT_TRUE(fs::is_directory("ScreenShot"));
    EXPECT_STREQ(path, "./ScreenShot/00000000.bmp");
    std::ofstream("ScreenShot/00000000.bmp") << "x";
    std::ofstream("ScreenShot/00000002.bmp") << "x";
    ASSERT_TRUE(MakeScreenshotPath(path, sizeof path));
    EXPECT_STREQ(path, "./ScreenShot/00000001.bmp");
    // 8 bytes cannot hold the 26 that a path and its terminator need.
    char tiny[8];
    EXPECT_FALSE(MakeScreenshotPath(tiny, sizeof tiny));
}

// Two requests before a save still give one file, because a request is a value and not a count.
// Mode 2 then adds one file per save without a new request, so the count goes from 1 to 3.
TEST_F(Screenshots, OneFilePerRequest)
{
    RecordingGraphics gfx;
    EXPECT_FALSE(SaveScreenshot(nullptr));  // no request: nothing
    RequestScreenshot();
    RequestScreenshot();
    EXPECT_TRUE(IsScreenshotRequested());
    EXPECT_TRUE(SaveScreenshot(nullptr));
    EXPECT_FALSE(IsScreenshotRequested());
    EXPECT_FALSE(SaveScreenshot(nullptr));
    EXPECT_EQ(FileCount(), 1u);
    SetScreenshotRequest(2);  // every frame: the request stays
    EXPECT_TRUE(SaveScreenshot(nullptr));
    EXPECT_TRUE(SaveScreenshot(nullptr));
    EXPECT_EQ(FileCount(), 3u);
}

// Draws on a 40 x 20 target that is blue with its left 10 columns red, so a swap of colour
// channels, a flip from left to right or a wrong crop would show in the two pixels checked.
TEST_F(Screenshots, SavesTheDrawnScreenOfARenderTarget)
{
    GlGraphics gl(64, 32);
    ASSERT_TRUE(gl.ok());
    D3DTEX_ST* screen = CreateRenderTargetTexture(40, 20, D3DFMT_A8R8G8B8);
    SetRenderTargetTexture(screen);
    ClearTarget(D3DCLEAR_TARGET, 0xFF0000FF);
    DrawColorRectSolid(nullptr, 0, 0, 10, 20, 0xFFFF0000, 0, false);
    FlushDrawList(nullptr);
    ResetDrawList(nullptr);
    // Drawing is finished and the target is taken off the device before its pixels are read.
    SetRenderTargetTexture(nullptr);

    RequestScreenshot();
    ASSERT_TRUE(SaveScreenshot(screen));
    std::ifstream in("ScreenShot/00000000.bmp", std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto img = plx::DecodeImage(file);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 40u);  // the requested size of the target
    EXPECT_EQ(img->height, 20u);
    // The mask drops alpha, so only the colour counts. Little-endian BGRA bytes load as
    // 0xAARRGGBB, which makes red 0xFF0000.
    EXPECT_EQ(bytes::LoadU32LE(img->pixels.data()) & 0xFFFFFF, 0xFF0000u);                    // top-left red
    // Row 19, column 39 is pixel 19 x 40 + 39 = 799, the last of the 800.
    EXPECT_EQ(bytes::LoadU32LE(img->pixels.data() + (19 * 40 + 39) * 4) & 0xFFFFFF, 0x0000FFu);  // bottom-right blue
    ReleaseTexture(screen);
}
