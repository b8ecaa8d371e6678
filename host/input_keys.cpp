/*
 * Turns held keys indexed by scancode into the 256-byte key state of Windows, indexed by
 * virtual-key code. A table built at compile time from ranges and a list of single keys gives the
 * code for a scancode, or 0 for none. BuildVirtualKeyState marks the held keys first and then
 * derives the generic Shift, Control and Alt bytes from the left and right ones, so that order
 * matters.
 */
#include "host/input_keys.h"

#include <array>
#include <cstring>

namespace host {
namespace {

struct ScancodeEntry {
    int scancode;
    std::uint8_t vk;
};

// Scancodes by USB HID usage number (SDL_Scancode values) and the key they are on a Windows
// keyboard. Letters and digits are filled by range below.
constexpr ScancodeEntry kScancodeTable[] = {
    {40, kVkReturn}, {41, kVkEscape}, {42, kVkBack}, {43, kVkTab}, {44, kVkSpace},
    {45, kVkOemMinus}, {46, kVkOemPlus}, {47, kVkOem4}, {48, kVkOem6}, {49, kVkOem5},
    {50, kVkOem5}, {51, kVkOem1}, {52, kVkOem7}, {53, kVkOem3}, {54, kVkOemComma},
    {55, kVkOemPeriod}, {56, kVkOem2}, {57, kVkCapital},
    {70, kVkSnapshot}, {71, kVkScroll}, {72, kVkPause}, {73, kVkInsert}, {74, kVkHome},
    {75, kVkPrior}, {76, kVkDelete}, {77, kVkEnd}, {78, kVkNext}, {79, kVkRight}, {80, kVkLeft},
    {81, kVkDown}, {82, kVkUp}, {83, kVkNumLock}, {84, kVkDivide}, {85, kVkMultiply},
    {86, kVkSubtract}, {87, kVkAdd}, {88, kVkReturn},  // numpad Enter is Enter on Windows
    {89, kVkNumpad1}, {90, kVkNumpad2}, {91, kVkNumpad3}, {92, kVkNumpad4}, {93, kVkNumpad5},
    {94, kVkNumpad6}, {95, kVkNumpad7}, {96, kVkNumpad8}, {97, kVkNumpad9}, {98, kVkNumpad0},
    {99, kVkDecimal}, {100, kVkOem102}, {101, kVkApps}, {133, kVkSeparator},
    {135, kVkOem102},  // Japanese "ro" key
    {137, kVkOem5},    // Japanese yen key
    {224, kVkLControl}, {225, kVkLShift}, {226, kVkLMenu}, {227, kVkLWin},
    {228, kVkRControl}, {229, kVkRShift}, {230, kVkRMenu}, {231, kVkRWin},
};

constexpr int kScancodeLimit = 512;

constexpr std::array<std::uint8_t, kScancodeLimit> BuildTable()
{
    std::array<std::uint8_t, kScancodeLimit> table{};
    // Virtual-key codes of letters and digits are their ASCII values: scancode 4 gives A and 29
    // gives Z.
    for (int i = 0; i < 26; ++i) table[4 + i] = static_cast<std::uint8_t>('A' + i);
    for (int i = 0; i < 9; ++i) table[30 + i] = static_cast<std::uint8_t>('1' + i);
    // The digits run 1 to 9 and then 0, so 0 follows 9 at 38 and needs its own line.
    table[39] = '0';
    for (int i = 0; i < 12; ++i) table[58 + i] = static_cast<std::uint8_t>(kVkF1 + i);
    for (int i = 0; i < 12; ++i) table[104 + i] = static_cast<std::uint8_t>(kVkF13 + i);
    // Runs last, so a listed key would override a range. As this is evaluated at compile time, a
    // scancode outside the table fails to build.
    for (const ScancodeEntry& e : kScancodeTable) table[e.scancode] = e.vk;
    return table;
}

constexpr std::array<std::uint8_t, kScancodeLimit> kTable = BuildTable();

}  // namespace

std::uint8_t ScancodeToVirtualKey(int scancode)
{
    if (scancode < 0 || scancode >= kScancodeLimit) return 0;
    return kTable[static_cast<std::size_t>(scancode)];
}

void BuildVirtualKeyState(const std::uint8_t* scancodeDown, int scancodeCount, std::uint8_t keys[256])
{
    std::memset(keys, 0, 256);
    for (int sc = 0; sc < scancodeCount; ++sc) {
        if (scancodeDown[sc] == 0) continue;
        const std::uint8_t vk = ScancodeToVirtualKey(sc);
        // Bytes are only set, never cleared, in this loop: scancodes 40 and 88 share Return, and
        // either one held keeps it down.
        if (vk != 0) keys[vk] = 0x80;
    }
    const auto either = [&](std::uint8_t generic, std::uint8_t left, std::uint8_t right) {
        // The left and right bytes stay set beside the generic one, so callers can test either
        // form.
        if ((keys[left] | keys[right]) & 0x80) keys[generic] = 0x80;
    };
    either(kVkShift, kVkLShift, kVkRShift);
    either(kVkControl, kVkLControl, kVkRControl);
    either(kVkMenu, kVkLMenu, kVkRMenu);
}

}  // namespace host
