// Keyboard players: up to two players read their 14 battle keys straight from the keyboard, with
// held, pressed-or-repeated and pressed-edge flags, hold counters and an eight-frame history.
// Also the key-guide icons and names of keys, and the screenshot key.
#pragma once

#include <array>
#include <cstdint>

constexpr int kKeyboardPlayers = 2;
constexpr int kBattleKeyCount = 14;
constexpr int kKeyHistoryFrames = 9;  // frame 0 this frame, 1-8 earlier frames

struct KeyboardButtonState {
    int32_t battleReader[4] = {};  // owned by the battle's input reader
    uint8_t held[kKeyboardPlayers][kBattleKeyCount][kKeyHistoryFrames] = {};
    uint8_t pressedOrRepeated[kKeyboardPlayers][kBattleKeyCount][kKeyHistoryFrames] = {};
    int32_t holdCounter[kKeyboardPlayers][kBattleKeyCount][kKeyHistoryFrames] = {};
    uint8_t pressedEdge[kKeyboardPlayers][kBattleKeyCount][kKeyHistoryFrames] = {};
    int32_t historyOffset = 0;  // the frame slot the getters read; written by the battle
};
KeyboardButtonState& GetKeyboardButtonState();

// Once per frame, after the pad inputs.
void UpdateKeyboardButtons();

// Numpad direction 0-9 of a player's held direction keys (0 for a player other than 0 or 1).
int GetKeyboardDirection(int player);
// The same from the pressed-or-repeated flags.
int GetKeyboardPressedDirection(int player);
// Button bits of the keys pressed this frame: 1, 2, 4, 8 for the four buttons, the shortcuts'
// combinations, 15 for key 12 whatever else is set, and 16 added by key 13.
int GetKeyboardButtons(int player);
bool IsKeyboardExtraKeyPressed(int player);

// Key guide icons: 97 cells of 32 x 32 pixels in the key-guide texture.
constexpr int kKeyIconCount = 97;
int KeyToIcon(int vk);
int GetKeyIconX(int icon);
int GetKeyIconY(int icon);
int GetKeyIconWidth(int icon);
int GetKeyIconHeight(int icon);

// Icon numbers of the keys bound to a command, ended by -1. Each call gives its own list, so a
// caller can hold several at once.
struct KeyGuideIcons {
    std::array<int, 5> icons{-1, -1, -1, -1, -1};
    const int* data() const { return icons.data(); }
};
KeyGuideIcons GetKeyGuideIcons(int command, int pad);

// Name of a key as the keyboard settings show it (Shift-JIS), or null for a key without a name.
const char* GetKeyName(int vk);
bool IsNamedKey(int vk);

// Requests one screenshot when Print Screen went down this frame; returns whether it did.
bool CheckScreenshotKey();
