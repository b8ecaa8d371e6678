// The small fading window behind the online screens' windows and questions: it grows and fades in
// over about ten frames, shrinks and fades out the same way, and draws itself in one of five frame
// styles of the shared window frames.
#pragma once

#include <cstdint>

class CNetworkFadeWindow {
public:
    // The current size in pixels (0 closed) and the size when fully open. The step of a frame is a
    // tenth of the target, so a target below 10 would never finish opening.
    int32_t size = 0;
    int32_t targetSize = 100;
    // Placement kept for the owners; the window itself does not use them.
    int32_t placeWidth = 1182;
    int32_t placeHeight = 49;
    int32_t y = 310;
    int32_t layer = 500;
    float alpha = 0.0f;
    int32_t state = 0;  // 0 closed, 1 opening, 2 open, 3 closing

    // From closed only: opening, size and alpha 0.
    void Open();
    // Unless closed: closing from full alpha.
    void Close();
    // One fade step.
    void Update();
    // Nothing while closed. Styles: 0 guide window, 1 band, 2 titled window, 3 titled window with
    // the text as a key-guide bar, 4 box; width and height serve styles 2 and 3.
    void Draw(const char* title, const char* text, int32_t style, int32_t width, int32_t height) const;
    // White with the window's alpha in the top byte.
    [[nodiscard]] uint32_t Colour() const;
};
