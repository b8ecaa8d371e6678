// The talk's notice box: it slides in from the left to x 20, stays 600 frames and slides out.
#pragma once

#include <cstdint>
#include <string>

class CTalkNotice {
public:
    enum State : int32_t { Hidden = 0, SlidingIn = 1, Shown = 2, SlidingOut = 3 };

    // The box is as wide as the text and 40 pixels more; it starts just left of the screen.
    void Show(const std::string& text);
    // A box sliding in or shown slides out.
    void Hide();
    void Step();
    void Draw() const;
    void Reset() { *this = CTalkNotice{}; }

    int32_t state = Hidden;
    int32_t x = 0;
    int32_t width = 0;
    int32_t hold = 0;
    std::string text;
};
