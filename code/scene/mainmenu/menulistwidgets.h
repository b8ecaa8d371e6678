// The two list widgets the menus share: a list row picture that slides and fades in or out over
// five frames (MenuListButton) and an animated list cursor with select, deselect, settle, fade
// and glide (MenuListCursor). Cursor frames are named "<base>_<nnn>" in the cursor animation set.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "code/panimanager/pani_frame.h"

struct D3DTEX_ST;

constexpr int32_t kMenuListSteps = 5;
constexpr int32_t kMenuListAlphaStep = 51;

struct MenuListButton {
    int32_t state = 2;  // 0 slide in, 1 slide out, 2 settled
    int32_t layer = 0;
    int32_t x = 0, y = 0;
    int32_t sourceX = 0, sourceY = 0;
    int32_t alpha = 255;
    int32_t step = 0;  // pixels per frame; may be negative
    int32_t counter = 0;
    int32_t fade = 0;

    void Init(int32_t x, int32_t y, int32_t sourceX, int32_t sourceY, int32_t alpha, int32_t step, int32_t layer,
              int32_t fade);
    void SetState(int32_t state);
    // One frame of the slide; returns the counter (0 again after the fifth step).
    int32_t Step();
    // The 256 x 32 cell of the strip at (x, y) in white with the alpha.
    void Draw(D3DTEX_ST* strip, int32_t width = 256, int32_t height = 32) const;
};

class MenuListCursor {
public:
    // The cursor's looks, built from frames of its base name.
    enum Look { kRest, kSelect, kDeselect, kSettle };

    MenuListCursor() { Create(); }
    void Create();
    // Takes an animation of the cursor set, resets it, sets the base name and the rest look.
    void SetAnime(std::unique_ptr<CPaniData_Anime> anime, const char* baseName);
    void SetBaseName(const char* baseName) { baseName_ = baseName; }
    void Select() { BuildLook(kSelect); }
    void Deselect() { BuildLook(kDeselect); }
    void Settle() { BuildLook(kSettle); }
    void Rest() { BuildLook(kRest); }
    // Plays frames first..first+count-1 of the base, `duration` frames each, then stops.
    void PlayFrames(int32_t first, int32_t count, int32_t duration);
    // Frames 200-203 of the current base (3 frames each), then the base becomes
    // `loopBase` and its frames 100-103 loop (20 frames each) from the label "Loop".
    void PlayThenLoop(const char* loopBase);
    void Hide();
    void Show();
    void GlideTo(int32_t x, int32_t y);
    void Update();
    void SetAlpha(int32_t alpha);
    void SetPosition(int32_t x, int32_t y);
    void SetHome(int32_t x, int32_t y);
    void SetLayer(int32_t layer);
    void Render();

    [[nodiscard]] CPaniData_Anime* Anime() const { return anime_.get(); }
    [[nodiscard]] const std::string& BaseName() const { return baseName_; }

    int32_t layer = 0;
    int32_t x = 0, y = 0;
    int32_t homeX = 0, homeY = 0;
    int32_t mode = 3;  // 1 slide and fade, 2 glide, other none
    int32_t shown = 0;
    int32_t slideStep = 2;
    int32_t glideCounter = 0;
    int32_t glideSteps = 0;
    int32_t alpha = 255;
    int32_t fadeState = 2;  // 0 fading in, 1 fading out, 2 settled
    int32_t glideStepX = 0, glideStepY = 0;
    int32_t glideTargetX = 0, glideTargetY = 0;

private:
    void BuildLook(Look look);
    void Place();

    std::unique_ptr<CPaniData_Anime> anime_;
    std::string baseName_;
};
