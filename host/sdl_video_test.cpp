// The headless test environment itself: the offscreen video driver must come up, since every
// window and graphics test depends on it.
#include <SDL.h>
#include <gtest/gtest.h>

TEST(HeadlessVideo, OffscreenDriverInitialises)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
