// Windows virtual-key codes: the key codes of the game's key maps and save files. The host maps
// its keyboard scancodes to them, so everything above the host speaks these codes only.
#pragma once

#include <cstdint>

namespace host {

enum VirtualKey : std::uint8_t {
    kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkShift = 0x10, kVkControl = 0x11,
    kVkMenu = 0x12, kVkPause = 0x13, kVkCapital = 0x14, kVkEscape = 0x1B, kVkSpace = 0x20,
    kVkPrior = 0x21, kVkNext = 0x22, kVkEnd = 0x23, kVkHome = 0x24, kVkLeft = 0x25, kVkUp = 0x26,
    kVkRight = 0x27, kVkDown = 0x28, kVkSnapshot = 0x2C, kVkInsert = 0x2D, kVkDelete = 0x2E,
    kVkLWin = 0x5B, kVkRWin = 0x5C, kVkApps = 0x5D,
    kVkNumpad0 = 0x60, kVkNumpad1 = 0x61, kVkNumpad2 = 0x62, kVkNumpad3 = 0x63, kVkNumpad4 = 0x64,
    kVkNumpad5 = 0x65, kVkNumpad6 = 0x66, kVkNumpad7 = 0x67, kVkNumpad8 = 0x68, kVkNumpad9 = 0x69,
    kVkMultiply = 0x6A, kVkAdd = 0x6B, kVkSeparator = 0x6C, kVkSubtract = 0x6D, kVkDecimal = 0x6E,
    kVkDivide = 0x6F, kVkF1 = 0x70, kVkF4 = 0x73, kVkF12 = 0x7B, kVkF13 = 0x7C,
    kVkNumLock = 0x90, kVkScroll = 0x91,
    kVkLShift = 0xA0, kVkRShift = 0xA1, kVkLControl = 0xA2, kVkRControl = 0xA3, kVkLMenu = 0xA4,
    kVkRMenu = 0xA5,
    kVkOem1 = 0xBA, kVkOemPlus = 0xBB, kVkOemComma = 0xBC, kVkOemMinus = 0xBD, kVkOemPeriod = 0xBE,
    kVkOem2 = 0xBF, kVkOem3 = 0xC0, kVkOem4 = 0xDB, kVkOem5 = 0xDC, kVkOem6 = 0xDD, kVkOem7 = 0xDE,
    kVkOem102 = 0xE2,
};

// The virtual-key code of a keyboard scancode (USB HID usage numbering, as SDL uses it); 0 for a
// scancode without one. The mapping is by key position, so key maps follow the physical keys.
[[nodiscard]] std::uint8_t ScancodeToVirtualKey(int scancode);

// Fills 256 key bytes (bit 7 = down) from per-scancode down flags; the generic Shift, Control and
// Alt codes are down while either side is, as the game's Alt+F4 test expects.
void BuildVirtualKeyState(const std::uint8_t* scancodeDown, int scancodeCount, std::uint8_t keys[256]);

}  // namespace host
