// The boot screens (scene 10): the build caution (once per program start, or when asked), the logo
// sequence of "grpdat/BootLogo/boot_logo.csv", the opening movie, then the title. Also the splash
// (scene 34): one picture with fades, then the title.
#pragma once

#include <cstdint>

constexpr int32_t kBootSceneId = 10;
constexpr int32_t kSplashSceneId = 34;

// The boot screen's words. state: -1 waiting for the title, 0 caution, 1 and 2 logos, 5 opening
// movie, 101 answers 240; any other value does nothing.
struct BootScene {
    int32_t state = 0;
    int32_t cautionShown = 0;
    int32_t movieRequest = 0;
    int32_t cautionCount = 0;  // never reset during a run
};
BootScene& GetBootScene();

// Scene frame function. Returns 1, or 240 in state 101.
int32_t BootSceneFrame();
// The caution screen: one black frame per showing; the texts from the third showing on. 1 when done.
int32_t ShowCautionScreen();
// One frame of the logo sequence; 1 when it has ended.
int32_t UpdateBootLogos();
// Frees what the screen loaded (scene teardown and shut-down); a second call does nothing.
void ReleaseBootScene();
// Whether the current logo may be cut short now.
[[nodiscard]] bool CanCutBootLogoShort();
[[nodiscard]] bool IsBootCompleted();
void MarkBootCompleted();
// The opening-movie request set and scene 10 entered with entry parameter 1.
void SetBootMovieRequest();

// The splash's frame function: 1 while running, -1 when finished, 0 after an online interruption.
int32_t SplashSceneFrame();
