// Entry point of every test executable: tests run headless, on the offscreen video driver and
// the dummy audio driver, whatever the environment of the caller says.
#include <SDL.h>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
