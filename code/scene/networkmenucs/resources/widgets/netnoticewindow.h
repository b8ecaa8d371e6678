// The window of the rank match's searching notice: it fades in, stays while the search runs, and
// leaves either by fading out (back to the setting menu) or by fading the whole screen to black
// with the notice picture (a match was found and the versus screen follows).
#pragma once

#include <cstdint>

class CNetworkNoticeWindow {
public:
    // 0 idle, 1 opening, 2 shown, 3 closing, 4 closed, 5 fading the screen out, 6 faded to black.
    enum : int32_t { kIdle = 0, kOpening = 1, kShown = 2, kClosing = 3, kClosed = 4, kFadingOut = 5, kFadedOut = 6 };
    static constexpr int32_t kMoveFrames = 7;
    static constexpr int32_t kFadeOutFrames = 12;

    void Reset() { *this = CNetworkNoticeWindow{}; }
    void Open();
    // Starts leaving from the shown state; a window that is not shown keeps its state.
    void Close();
    void FadeOut();
    void Update();
    // The full-screen notice picture's alpha while the screen fades out (0-255).
    [[nodiscard]] int32_t PictureAlpha() const { return pictureAlpha_; }
    [[nodiscard]] bool IsGone() const { return state == kClosed || state == kFadedOut; }

    int32_t state = kIdle;

private:
    int32_t frames_ = 0;
    int32_t pictureAlpha_ = 0;
};
