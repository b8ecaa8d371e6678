// The two screen parts every scene uses while it waits or changes: the now-loading animation in
// the lower right corner over a black screen (it shows only after a short delay, so quick loads
// show nothing but black), and the screen fade, one full-screen colour rectangle whose alpha runs
// between two values over a number of frames. The fade's state is part of the battle state, so it
// survives a rollback or a replay jump.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "code/panimanager/pani_frame.h"

class CNowLoading {
public:
    // The animation shows from this many frames after a start and is opaque 16 frames later.
    static constexpr int32_t kDelayFrames = 20;

    virtual ~CNowLoading();

    // Builds the animation once and restarts the wait (application initialisation). A missing
    // animation file leaves only the black screen.
    int Start();
    // Restarts the wait with the given animation layer and black-screen switch.
    void Restart(int32_t layer, int32_t black);
    void Update();
    void Draw();
    // Rewinds the track; it takes the animation layer and alpha 0.
    void Reset();
    // Frees the animation (shut-down); a later Start builds it again.
    void Release();

    int32_t built = 0;
    int32_t frameCounter = 0;
    int32_t alpha = 0;
    int32_t animationLayer = 100;
    int32_t blackLayer = 0;
    int32_t blackScreen = 1;
    int32_t shown = 0;
    std::unique_ptr<CPaniData> data;
    CPaniData_AnimeManager animations;
};
CNowLoading& GetNowLoading();

struct ScreenFade {
    uint8_t active = 0;
    uint32_t colour = 0xFF000000u;
    uint8_t red = 0, green = 0, blue = 0;
    int32_t layer = 1000;
    uint8_t fromAlpha = 0, toAlpha = 0;
    int32_t frameCounter = 0;
    int32_t duration = 0;
};
ScreenFade& GetScreenFade();

// Fade to opaque over `frames` (0: stays transparent).
void StartScreenFade(int32_t frames);
// Fade from opaque to transparent over `frames` (0: transparent at once).
void StartScreenFadeIn(int32_t frames);
// One frame; a fade whose duration is 0 or less ends at its target.
void StepScreenFade();
void DrawScreenFade();
[[nodiscard]] bool IsScreenFading();
void SetScreenFadeLayer(int32_t layer);

constexpr std::size_t kScreenFadeStateSize = 22;
// The saved fade state, numbers big-endian; both answer 22, or 0 (nothing done) when the buffer is
// shorter than that.
std::size_t SaveScreenFade(std::span<uint8_t> out);
std::size_t LoadScreenFade(std::span<const uint8_t> in);
