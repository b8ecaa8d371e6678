// The small window behind the in-room windows of the player match and several other online
// windows (music selection, timed two-choice dialogs, replay board dialogs): it grows and fades in
// over about ten frames, shrinks and fades out the same way, and draws itself in one of five frame
// styles of the shared window frames.
#pragma once

#include <cstdint>

class CNetworkFadeWindow {
public:
    int32_t size = 0;
    int32_t targetSize = 100;
    // Kept for the owners; the window itself does not use them.
    int32_t placeX = 1182;
    int32_t placeY = 49;
    int32_t y = 310;
    int32_t layer = 500;
    float alpha = 0.0f;
    enum State : int32_t { kClosed = 0, kOpening = 1, kOpen = 2, kClosing = 3 };
    // The owners read the state as its number.
    int32_t state = kClosed;

    void Open();
    void Close();
    void Update();
    // The frame styles: guide window, band, titled window with the text in its frame, the same with
    // the text as a key-guide bar, box with a caption. The owners pass the style's number.
    enum Style : int32_t { kGuideWindow = 0, kBand = 1, kTitledWindow = 2, kTitledWithKeyGuide = 3, kCaptionBox = 4 };
    // Width and height serve the titled styles.
    void Draw(const char* title, const char* text, int32_t style, int32_t width, int32_t height) const;

private:
    [[nodiscard]] int32_t Step() const;
};
