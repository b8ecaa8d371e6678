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
    // 0 closed, 1 opening, 2 open, 3 closing.
    int32_t state = 0;

    void Open();
    void Close();
    void Update();
    // Styles: 0 guide window, 1 band, 2 titled window with the text in its frame, 3 the same with
    // the text as a key-guide bar, 4 box with a caption; width and height serve styles 2 and 3.
    void Draw(const char* title, const char* text, int32_t style, int32_t width, int32_t height) const;

private:
    [[nodiscard]] int32_t Step() const;
};
