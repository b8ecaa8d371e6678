/*
 * Exercises the global movie player functions against a half-second movie written to a temporary
 * data folder. The test follows one player through opening, playing to the end, playing again,
 * stopping, the restart after a display reset, and destruction. The steps share that player, so
 * their order matters: a later check relies on the state the earlier ones left behind.
 */
#include "librariesandsdks/dxtools/sound/dshowtool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// Tests the condition before each sleep of at least one millisecond, so `ms` counts polls and the
// real wait can be longer.
bool WaitUntil(bool (*done)(), int ms)
{
    for (int i = 0; i < ms; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST(MoviePlayer, StatesEndRestartNearTheEndAndRestartAfterReset)
{
    TempDataFolder folder;
    std::string error;
    ASSERT_TRUE(host::WriteSampleMovie(folder.host_path("m.wmv"), 96, 64, 0.5, &error)) << error;
    EXPECT_EQ(OpenMovie("m.wmv"), 1) << "no player: nothing to open";
    EXPECT_FALSE(IsMoviePlaying());

    ASSERT_EQ(CreateMoviePlayer(nullptr), 1);
    EXPECT_EQ(OpenMovie("missing.wmv"), 0);
    EXPECT_EQ(GetMoviePlayer()->playState, CDxDShowMovie::kNoGraph);
    // The failed open left no graph, so there is nothing to play.
    EXPECT_EQ(PlayMovie(), 0);
    ASSERT_EQ(OpenMovie("m.wmv"), 1);
    EXPECT_EQ(GetMoviePlayer()->playState, CDxDShowMovie::kBuilt);
    EXPECT_EQ(GetMovieWidth(), 96);
    EXPECT_EQ(GetMovieFormat(), kMovieFormatX8R8G8B8);
    EXPECT_EQ(GetMoviePlayer()->lastFrame, -1);
    PlayMovieAndMark();
    EXPECT_TRUE(IsMoviePlaying());
    EXPECT_TRUE(WaitUntil([] { return !IsMoviePlaying(); }, 3000)) << "the end is noticed";
    EXPECT_EQ(GetMoviePlayer()->IsAtEnd(), 1);

    // Within a second of the end, playing starts from the beginning again.
    PlayMovieAndMark();
    EXPECT_LT(GetMoviePosition(), 0.2f);
    EXPECT_TRUE(IsMoviePlaying());
    StopMovieAndClear();
    EXPECT_FALSE(IsMoviePlaying());
    EXPECT_EQ(GetMoviePlayer()->RefreshState(), CDxDShowMovie::kStopped);

    // A display reset: reopened at its position and started.
    EXPECT_EQ(IsMovieRestartRequested(), 0);
    RequestMovieRestart();
    EXPECT_EQ(IsMovieRestartRequested(), 1);
    RestartMovie(5000);
    EXPECT_EQ(IsMovieRestartRequested(), 0);
    EXPECT_TRUE(IsMoviePlaying());
    EXPECT_EQ(GetMoviePlayer()->CopyFrame(nullptr), kMovieFail);
    DestroyMoviePlayer();
    EXPECT_EQ(GetMoviePlayer(), nullptr);
    // With the player gone, the query still answers false.
    EXPECT_FALSE(IsMoviePlaying());
}

}  // namespace
