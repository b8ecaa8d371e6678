// Option pages hosted by other screens: a screen opens one page kind of the options scene inside
// itself, steps and draws it every frame and reads the done and accepted flags. Until the option
// pages exist, an opened page accepts at once.
#pragma once

#include <cstdint>

struct OptionPageHost {
    int32_t open = 0;
    int32_t pageKind = 0;
    int32_t layer = 0;
    int32_t done = 0;
    int32_t accepted = 0;
};
OptionPageHost& GetOptionPageHost();

// Opens a page kind (10 versus-player, 11 versus-computer, 12 watch settings, ...) on a layer.
void OpenOptionPage(int32_t pageKind, int32_t layer);
void OptionCS_Update();
void OptionCS_ApplySettings();
void OptionCS_Render();
// Frees the page; the host returns to its own input.
void OptionCS_Finalize();
