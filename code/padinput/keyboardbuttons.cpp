/*
 * Turns key states into battle input for two keyboard players, and maps virtual keys to guide
 * icons and names. UpdateKeyboardButtons moves the shared g_keyboardButtons history back one
 * frame, then fills slot 0 from each player's key table and cancels opposite directions. The
 * direction and button getters read the slot that historyOffset selects. The update has to run
 * once per frame, because history and hold counters count calls, not time. The icon and name
 * lookups work on constant tables.
 */
#include "code/padinput/keyboardbuttons.h"

#include "code/savedata/savedata.h"
#include "host/input_keys.h"
#include "librariesandsdks/dxtools/graphics/screenshot.h"
#include "platform/devices/input.h"
#include "platform/storefront/steam.h"

#include <algorithm>
#include <cstring>

namespace {

KeyboardButtonState g_keyboardButtons;

// Positions in a player's key map and in the flag arrays; directions run clockwise from up, and
// keys 4-11 take their bits from kKeyButtonBits.
enum BattleKey { kKeyUp = 0, kKeyRight = 1, kKeyDown = 2, kKeyLeft = 3, kKeyAllButtons = 12, kKeyExtra = 13 };

// Button bits of battle keys 4-11.
constexpr int kKeyButtonBits[8] = {1, 2, 4, 8, 3, 9, 6, 7};
// A held key repeats when its hold counter is above this and a multiple of the interval.
constexpr int kKeyRepeatDelay = 20;
constexpr int kKeyRepeatInterval = 4;

bool IsPlayer(int player)
{
    return player == 0 || player == 1;
}

int HistorySlot()
{
    // The battle writes the offset, so anything outside 0-8 falls back to this frame instead of
    // indexing past the arrays.
    const int offset = g_keyboardButtons.historyOffset;
    return offset >= 0 && offset < kKeyHistoryFrames ? offset : 0;
}

template <typename T>
void ShiftHistory(T (&keys)[kKeyboardPlayers][kBattleKeyCount][kKeyHistoryFrames])
{
    // The ranges overlap, hence memmove; slot 0 still holds last frame's value afterwards and must
    // be written anew each frame.
    for (auto& player : keys)
        for (auto& key : player) std::memmove(&key[1], &key[0], sizeof(T) * (kKeyHistoryFrames - 1));
}

void ClearFrame(int player, int key)
{
    KeyboardButtonState& s = g_keyboardButtons;
    s.held[player][key][0] = 0;
    s.pressedOrRepeated[player][key][0] = 0;
    s.holdCounter[player][key][0] = 0;
    s.pressedEdge[player][key][0] = 0;
}

void ReadPlayerKeys(int player, const uint8_t* map)
{
    KeyboardButtonState& s = g_keyboardButtons;
    for (int key = 0; key < kBattleKeyCount; ++key) {
        const uint8_t code = map[key];
        const bool held = code != 0 && plx::IsKeyboardKeyHeld(code);
        s.held[player][key][0] = held ? 1 : 0;
        int32_t& counter = s.holdCounter[player][key][0];
        // Slot 1 is last frame's counter, because the histories were shifted before this call.
        const int32_t previous = s.holdCounter[player][key][1];
        if (code != 0 && plx::IsKeyboardKeyPressed(code)) {
            s.pressedOrRepeated[player][key][0] = 1;
            // The press frame counts as 0, so frame n of a hold has counter n - 1: the first
            // repeat comes at counter 24, in frame 25, then every fourth frame.
            counter = 0;
            s.pressedEdge[player][key][0] = 1;
            continue;
        }
        s.pressedOrRepeated[player][key][0] = 0;
        s.pressedEdge[player][key][0] = 0;
        if (held) {
            counter = previous + 1;
            if (counter > kKeyRepeatDelay && counter % kKeyRepeatInterval == 0) s.pressedOrRepeated[player][key][0] = 1;
        } else {
            counter = 0;
        }
    }
}

// Opposite directions cancel: first by held flags, then by pressed-or-repeated flags.
void CancelOpposites(int player)
{
    KeyboardButtonState& s = g_keyboardButtons;
    const auto cancel = [&](uint8_t (&flags)[kBattleKeyCount][kKeyHistoryFrames], int a, int b) {
        if (!flags[a][0] || !flags[b][0]) return;
        // Zeroing the counters each frame keeps a cancelled pair from reaching the repeat delay;
        // when one key is let go, the other counts up from there.
        flags[a][0] = flags[b][0] = 0;
        s.holdCounter[player][a][0] = s.holdCounter[player][b][0] = 0;
    };
    cancel(s.held[player], kKeyUp, kKeyDown);
    cancel(s.held[player], kKeyLeft, kKeyRight);
    cancel(s.pressedOrRepeated[player], kKeyUp, kKeyDown);
    cancel(s.pressedOrRepeated[player], kKeyLeft, kKeyRight);
}

int DirectionOf(const uint8_t (&flags)[kBattleKeyCount][kKeyHistoryFrames], int slot)
{
    const bool up = flags[kKeyUp][slot], right = flags[kKeyRight][slot];
    const bool down = flags[kKeyDown][slot], left = flags[kKeyLeft][slot];
    // Neutral gives 0 rather than the keypad's 5; up with right gives 9.
    if (up) return right ? 9 : left ? 7 : 8;
    if (down) return right ? 3 : left ? 1 : 2;
    return right ? 6 : left ? 4 : 0;
}

// Virtual keys in icon order; the rows of the key-guide texture hold 13, 13, 10, 12, 10, 6, 11,
// 12 and 10 of them.
constexpr uint8_t kIconKeys[kKeyIconCount] = {
    'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M',
    'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z',
    '1', '2', '3', '4', '5', '6', '7', '8', '9', '0',
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123,
    97, 98, 99, 100, 101, 102, 103, 104, 105, 96,
    111, 106, 107, 109, 110, 108,
    45, 46, 36, 35, 33, 34, 9, 32, 13, 8, 27,
    189, 192, 219, 187, 186, 222, 221, 188, 190, 191, 226, 220,
    38, 40, 37, 39, 160, 161, 162, 163, 164, 165,
};
// The lengths add up to kKeyIconCount; CellOf relies on that to stop inside the table.
constexpr int kIconRowLengths[9] = {13, 13, 10, 12, 10, 6, 11, 12, 10};
constexpr int kIconSize = 32;
constexpr int kIconTop = 224;

struct IconCell {
    int row;
    int column;
};

IconCell CellOf(int icon)
{
    // Takes off whole rows until the rest fits: icon 57 loses 13, 13, 10 and 12, leaving row 4,
    // column 9. Icons from kKeyIconCount on would run past the row table, so callers check IsIcon
    // first.
    int row = 0;
    while (icon >= kIconRowLengths[row]) icon -= kIconRowLengths[row++];
    return {row, icon};
}

bool IsIcon(int icon)
{
    return icon >= 0 && icon < kKeyIconCount;
}

struct NamedKey {
    uint8_t vk;
    const char* name;
};

// The keys the keyboard settings can show, with their names; the arrows are Shift-JIS arrows.
constexpr NamedKey kKeyNames[] = {
    {8, "Back"}, {9, "Tab"}, {13, "Return"}, {32, "Space"}, {33, "PageUp"}, {34, "PageDown"}, {35, "End"},
    {36, "Home"}, {37, "\x81\xA9"}, {38, "\x81\xAA"}, {39, "\x81\xA8"}, {40, "\x81\xAB"},
    {48, "0"}, {49, "1"}, {50, "2"}, {51, "3"}, {52, "4"}, {53, "5"}, {54, "6"}, {55, "7"}, {56, "8"}, {57, "9"},
    {65, "A"}, {66, "B"}, {67, "C"}, {68, "D"}, {69, "E"}, {70, "F"}, {71, "G"}, {72, "H"}, {73, "I"},
    {74, "J"}, {75, "K"}, {76, "L"}, {77, "M"}, {78, "N"}, {79, "O"}, {80, "P"}, {81, "Q"}, {82, "R"},
    {83, "S"}, {84, "T"}, {85, "U"}, {86, "V"}, {87, "W"}, {88, "X"}, {89, "Y"}, {90, "Z"},
    {96, "Num0"}, {97, "Num1"}, {98, "Num2"}, {99, "Num3"}, {100, "Num4"}, {101, "Num5"}, {102, "Num6"},
    {103, "Num7"}, {104, "Num8"}, {105, "Num9"}, {106, "Num*"}, {107, "Num+"}, {108, "NumEnter"},
    {109, "Num-"}, {110, "Num."}, {111, "Num/"},
    {112, "F1"}, {113, "F2"}, {114, "F3"}, {115, "F4"}, {116, "F5"}, {117, "F6"}, {118, "F7"}, {119, "F8"},
    {160, "LeftShift"}, {161, "RightShift"}, {162, "LeftCtrl"}, {163, "RightCtrl"}, {164, "LeftAlt"},
    {165, "RightAlt"},
    {186, ":"}, {187, ";"}, {188, ","}, {189, "-"}, {190, "."}, {191, "/"}, {192, "@"}, {219, "["}, {221, "]"},
};

}  // namespace

KeyboardButtonState& GetKeyboardButtonState()
{
    return g_keyboardButtons;
}

void UpdateKeyboardButtons()
{
    KeyboardButtonState& s = g_keyboardButtons;
    // Shift before reading: the hold counters continue from slot 1.
    ShiftHistory(s.held);
    ShiftHistory(s.pressedOrRepeated);
    ShiftHistory(s.holdCounter);
    ShiftHistory(s.pressedEdge);
    const bool secondPlayer = GetSystemSettingData().GetSecondKeyboardPlayer() != 0;
    for (int player = 0; player < kKeyboardPlayers; ++player) {
        // While the overlay is shown, or for a switched-off second player, slot 0 is blanked, so a
        // key held across the pause restarts its hold counter from 0.
        if (plx::Steam::IsOverlayActive() || (player == 1 && !secondPlayer)) {
            for (int key = 0; key < kBattleKeyCount; ++key) ClearFrame(player, key);
            continue;
        }
        ReadPlayerKeys(player, GetSystemSettingData().KeyTable1(player));
        CancelOpposites(player);
    }
}

int GetKeyboardDirection(int player)
{
    return IsPlayer(player) ? DirectionOf(g_keyboardButtons.held[player], HistorySlot()) : 0;
}

int GetKeyboardPressedDirection(int player)
{
    return IsPlayer(player) ? DirectionOf(g_keyboardButtons.pressedOrRepeated[player], HistorySlot()) : 0;
}

int GetKeyboardButtons(int player)
{
    if (!IsPlayer(player)) return 0;
    // Uses edges, so a held key reports its bits in one frame and repeats add nothing.
    const auto& edge = g_keyboardButtons.pressedEdge[player];
    const int slot = HistorySlot();
    int bits = 0;
    // Bits merge by OR: the single keys for 1 and 8 together give 9, as key 9 alone does.
    for (int key = 4; key < 12; ++key)
        if (edge[key][slot]) bits |= kKeyButtonBits[key - 4];
    if (edge[kKeyAllButtons][slot]) bits = 15;
    if (edge[kKeyExtra][slot]) bits |= 16;
    return bits;
}

bool IsKeyboardExtraKeyPressed(int player)
{
    // Reads the repeating flags, so a held extra key reports again in its repeat frames, unlike
    // bit 16 of GetKeyboardButtons.
    return IsPlayer(player) && g_keyboardButtons.pressedOrRepeated[player][kKeyExtra][HistorySlot()] != 0;
}

int KeyToIcon(int vk)
{
    // The position in kIconKeys is the icon number, so reordering that table would show wrong
    // pictures.
    const auto* it = std::find(std::begin(kIconKeys), std::end(kIconKeys), vk);
    return vk > 0 && vk < 256 && it != std::end(kIconKeys) ? static_cast<int>(it - std::begin(kIconKeys)) : -1;
}

int GetKeyIconX(int icon)
{
    return IsIcon(icon) ? CellOf(icon).column * kIconSize : 0;
}

int GetKeyIconY(int icon)
{
    return IsIcon(icon) ? kIconTop + CellOf(icon).row * kIconSize : 0;
}

int GetKeyIconWidth(int icon)
{
    return icon <= kKeyIconCount - 1 ? kIconSize : 1;
}

int GetKeyIconHeight(int icon)
{
    return GetKeyIconWidth(icon);
}

KeyGuideIcons GetKeyGuideIcons(int command, int pad)
{
    // Key-map entries per command, -1 ending each list.
    static constexpr int kCommandKeys[25][5] = {
        {-1},           {0, 3, 2, 1, -1}, {0, 2, -1}, {3, 1, -1}, {4, -1},  {5, -1},  {7, -1},
        {6, -1},        {9, -1},          {13, -1},   {15, -1},   {8, -1},  {12, -1}, {14, -1},
        {10, -1},       {11, -1},         {-1},       {-1},       {-1},     {-1},     {-1},
        {-1},           {-1},             {3, -1},    {1, -1},
    };
    KeyGuideIcons result;
    // A bad pad or command returns the list still filled with -1, which ends it at once.
    if ((pad != 0 && pad != 1) || command < 0 || command >= 25) return result;
    const uint8_t* keys = GetSystemSettingData().KeyTable2(pad);
    // Stops at 4 so that the fifth slot stays -1 as the end mark; a bound key without an icon also
    // writes -1 and so ends the list there for a reader.
    for (int i = 0; i < 4 && kCommandKeys[command][i] >= 0; ++i) result.icons[i] = KeyToIcon(keys[kCommandKeys[command][i]]);
    return result;
}

const char* GetKeyName(int vk)
{
    const auto* it = std::find_if(std::begin(kKeyNames), std::end(kKeyNames), [vk](const NamedKey& k) { return k.vk == vk; });
    return it != std::end(kKeyNames) ? it->name : nullptr;
}

bool IsNamedKey(int vk)
{
    return GetKeyName(vk) != nullptr;
}

bool CheckScreenshotKey()
{
    // Tests the press, not the hold, so one long press requests one screenshot.
    if (!plx::IsKeyboardKeyPressed(host::kVkSnapshot)) return false;
    RequestScreenshot();
    return true;
}
