// One frame of the game thread, in its fixed order: storefront callbacks, key guide, online wait
// frames and netplay clock, the system step, input, the scene, drawing, composition, pacing and
// present, and the end-of-frame releases.
#pragma once

#include <cstdint>

#include "code/btlbg/screencompose.h"

// Runs one frame; returns the keep-running flag.
int32_t GameFrame();
// Pad connection check, movie and card-service state, the quit check, the screenshot key and the
// credit overlay; returns 1.
int32_t UpdateSystemFrame();
// Pacing, present and the frame sleep, unless the pacing mode is 2; returns 0.
int32_t PaceAndPresent();

// The key-guide phase after 4 seconds: with the second keyboard player off it alternates 1 and 0;
// with it on it cycles 0 → 1 → 2 in the scenes that show all three, and elsewhere alternates 0
// with 1 (pad type 0) or with 2.
int32_t NextKeyGuidePhase(int32_t phase, bool secondKeyboardPlayer, int32_t sceneId, int32_t padType);

// The device kind the key guide names (1 pad icons, 2 key caps): the key-guide mode of the system
// settings when it picks one (1 or 2); in mode 0 the device the player drives the game with, so a
// keyboard player reads key caps and a pad player pad buttons (0 before either was used: the guide
// then alternates between the two).
int32_t KeyGuideDeviceKind(uint32_t keyGuideMode, int32_t inputDeviceKind);

// Letterbox modes: 1 keeps the whole back buffer; 2 4:3, 3 16:9, 4 16:10, 5 5:4, 6 15:9, 7 21:9;
// 0 and 8 take the display's aspect.
struct ScreenLayout {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool bars = false;
};
ScreenLayout ComputeScreenLayout(int32_t width, int32_t height, int32_t mode);
// The letterbox mode of an AspectRatio setting: 0 → 3, 1 → 2, 2 → 4, 3 → 7, others → 3.
int32_t LetterboxModeForAspectSetting(int32_t aspectRatio);
ScreenCompositionRequest BuildCompositionRequest(bool hold, int32_t backBufferWidth, int32_t backBufferHeight,
                                                 int32_t aspectRatio, int32_t filterOption);

// Frames composed so far.
int32_t GetComposedFrameCount();
