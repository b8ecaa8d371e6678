// The training menu's choice window: a pop-up list in which the player picks one entry of a long
// list (a row's value, or a recovery move's delay in frames). One window for the program; the
// training menu fills it, opens it, feeds it each frame's input and takes its result once closed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct CHOICE_WINDOW {
    static constexpr int32_t kVisible = 13;
    static constexpr int32_t kClosed = 0, kOpening = 1, kOpen = 2, kClosing = 3;

    uint8_t open = 0;
    uint8_t resultReady = 0;
    int32_t state = kClosed;
    int32_t firstFrame = 0;
    int32_t frame = 0;
    int32_t alpha = 0;
    int32_t layer = 0;
    std::string title;
    std::vector<std::string> entries;
    int32_t cursor = 0, firstVisible = 0;
    int32_t result = 0;
    int32_t cancelled = 1;
    int32_t kind = 0;  // 1 delay-frame window, 0 list window
    int32_t defaultIndex = -1;
    // This frame's input, written by the training menu: numpad direction, confirm, cancel, square.
    int32_t direction = 0;
    uint8_t confirm = 0, cancel = 0, square = 0;
    int32_t cursorStyle = 0;
};

CHOICE_WINDOW& ChoiceWindow();
// Menu sounds (elements of "normal_se"); the battle's sound service by default. The training menu
// plays its own through PlayMenuSound.
void SetChoiceWindowSound(std::function<void(int32_t)> play);
void PlayMenuSound(int32_t element);

void SetChoiceWindowTitle(const std::string& text);
void SetChoiceWindowEntries(const std::vector<std::string>& entries);
// Opens at `index`; nothing when the list is empty or the window is open.
void OpenChoiceWindow(int32_t index, int32_t kind);
void UpdateChoiceWindow();
void ClearChoiceWindow();

// The entries drawn this frame: index and screen y, from the first visible one.
struct CHOICE_WINDOW_ROW {
    int32_t index, y;
    bool cursor;
};
std::vector<CHOICE_WINDOW_ROW> ChoiceWindowRows();
