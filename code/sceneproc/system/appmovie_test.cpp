/*
 * Checks the movie table and the playback of one movie from opening to closing. The first test
 * covers row defaults, index bounds and the row limit with tables written to a temporary data
 * folder. The second needs a GL device, writes a sample clip and polls it in real time, comparing
 * screen pixels. The manager and the index are process-wide, so the fixture frees one and resets
 * the other after each test.
 */
#include "code/sceneproc/system/appmovie.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "host/movie_player.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/sound/dshowtool.h"
#include "librariesandsdks/dxtools/testing/gl_graphics.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

class AppMovieTest : public testing::Test {
protected:
    void TearDown() override
    {
        FreeAppMovieManager();
        SetCurrentMovieIndex(-1);
    }
    TempDataFolder folder_;
};

TEST_F(AppMovieTest, TableRowsAndSelection)
{
    EXPECT_EQ(IsAppMovieFinished(), 1) << "1 before any manager";
    folder_.Write("Movie/appmovie.txt",
                  "[data]\r\ndatamax = 3\r\n[data_00]\r\nFile = Movie/opening // the opening\r\n"
                  "[data_02]\r\nFile = Movie/none\r\nVolume = 5000\r\n");
    LoadAppMovieTable();
    const auto& table = GetAppMovieTable();
    // Row 1 has no section but still takes its place with default values, which keeps row 2 at
    // index 2.
    ASSERT_EQ(table.size(), 3u);
    EXPECT_STREQ(table[0].file, "Movie/opening");
    EXPECT_STREQ(table[1].file, "") << "a missing row section";
    EXPECT_EQ(table[1].volume, 10000);
    EXPECT_EQ(table[2].volume, 5000);

    SetCurrentMovieIndex(-1);
    // Rows 0 to 2 exist, so 3 is turned away before anything is opened and the index stays
    // untouched.
    EXPECT_EQ(SelectAppMovie(3), 0) << "index = row count";
    EXPECT_EQ(GetCurrentMovieIndex(), -1) << "keeps the index";
    EXPECT_EQ(SelectAppMovie(2), 0) << "the file does not exist";
    EXPECT_EQ(GetCurrentMovieIndex(), 2) << "set even when the preparation failed";
    EXPECT_EQ(GetAppMovieManager()->prepared, 0);

    folder_.Write("Movie/appmovie.txt", "[data]\r\ndatamax = 2000000000\r\n");
    LoadAppMovieTable();
    EXPECT_EQ(GetAppMovieTable().size(), size_t(kMaxAppMovieRows));
    // A reload replaces the 100 rows read before; it does not append to them.
    folder_.Write("Movie/appmovie.txt", "[data]\r\ndatamax = 0\r\n");
    LoadAppMovieTable();
    EXPECT_TRUE(GetAppMovieTable().empty());
}

TEST_F(AppMovieTest, PlaysUprightFullScreenToItsEnd)
{
    GlGraphics gl(1280, 720);
    ASSERT_TRUE(gl.ok()) << "no GL device";
    std::string error;
    folder_.Write("Movie/appmovie.txt", "[data]\r\ndatamax = 1\r\n[data_00]\r\nFile = Movie/clip\r\n");
    ASSERT_TRUE(host::WriteSampleMovie(folder_.host_path("Movie/clip.wmv"), 320, 180, 1.0, &error)) << error;
    LoadAppMovieTable();
    ASSERT_EQ(SelectAppMovie(0), 1);
    EXPECT_EQ(GetMovieWidth(), 320);
    UpdateAppMovieVolume();
    EXPECT_EQ(GetAppMovieManager()->playing, 1);
    EXPECT_TRUE(IsMoviePlaying());
    const double started = GetMoviePosition();
    UpdateAppMovieVolume();  // a second call does not start it again
    EXPECT_GE(GetMoviePosition(), started);

    // Until the first frame has arrived the copy finds nothing new.
    bool copied = false;
    // Polls at most 500 times with 2 ms sleeps, so a movie that delivers no frame fails the test
    // instead of hanging it.
    for (int i = 0; i < 500 && !copied; ++i) {
        copied = UpdateAppMovieFrame() == 1;
        if (!copied) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(copied);
    EXPECT_EQ(UpdateAppMovieFrame(), 0) << "the same movie frame is copied once";
    ClearTarget(D3DCLEAR_TARGET, 0xFF000000);
    DrawAppMovie();
    FlushDrawList(nullptr);
    // The 320 x 180 frame is stretched by 4, so these two points show movie pixels (80, 45) and
    // (240, 135).
    const GlGraphics::Rgba topLeft = gl.Pixel(320, 180);
    const GlGraphics::Rgba bottomRight = gl.Pixel(960, 540);
    EXPECT_GT(topLeft.g + topLeft.r + topLeft.b, 0) << "the frame covers the screen";
    EXPECT_LT(topLeft.g, bottomRight.g) << "upright: the dark field is at the top left";

    // The update has to be called in the loop, since it is what sets the finished flag.
    for (int i = 0; i < 3000 && IsAppMovieFinished() == 0; ++i) {
        UpdateAppMovieFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(IsAppMovieFinished(), 1);
    ResetDrawList(nullptr);
    // The playing flag is still 1 here; the draw returns because the player itself has stopped.
    DrawAppMovie();
    EXPECT_FALSE(IsMoviePlaying());
    CloseAppMovie();
    EXPECT_EQ(GetCurrentMovieIndex(), -1);
    // The flags are 0 or 1, so a sum of 0 means that all three are clear.
    EXPECT_EQ(GetAppMovieManager()->prepared + GetAppMovieManager()->playing + GetAppMovieManager()->finished, 0)
        << "a closed movie leaves no flag for the next screen";
    ResetDrawList(nullptr);
}

}  // namespace
