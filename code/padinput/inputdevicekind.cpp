/*
 * Reduces the keyboard and the four raw pad records to one held flag each and lets Note compare
 * both with the flags of its last call, so a device counts when it goes from idle to held.
 */
#include "code/padinput/inputdevicekind.h"

#include "code/padinput/padinput.h"
#include "platform/devices/input.h"

namespace {

CInputDeviceKind g_inputDeviceKind;

// Virtual-key codes below 8 are mouse buttons; every code from Backspace on is a key.
constexpr std::uint32_t kFirstKeyCode = 8;
constexpr std::uint32_t kKeyCodeCount = 256;

bool AnyKeyboardKeyHeld()
{
    for (std::uint32_t vk = kFirstKeyCode; vk < kKeyCodeCount; ++vk)
        if (plx::IsKeyboardKeyHeld(vk)) return true;
    return false;
}

bool AnyPadInputHeld()
{
    for (int pad = 0; pad < 4; ++pad) {
        const RawPadRecord* record = GetRawPadRecord(pad);
        if (record->direction != 0 || record->deviceButtons != 0 || record->secondStickX != 0 ||
            record->secondStickY != 0)
            return true;
    }
    return false;
}

}  // namespace

void CInputDeviceKind::Note(bool keyboardActive, bool padActive)
{
    if (padActive && !padWasActive_) kind_ = kInputDevicePad;
    // Tested after the pad so that its assignment stands when both start together.
    if (keyboardActive && !keyboardWasActive_) kind_ = kInputDeviceKeyboard;
    // Stored after both tests, which need the flags of the previous call.
    keyboardWasActive_ = keyboardActive;
    padWasActive_ = padActive;
}

CInputDeviceKind& InputDeviceKind()
{
    return g_inputDeviceKind;
}

void UpdateInputDeviceKind()
{
    g_inputDeviceKind.Note(AnyKeyboardKeyHeld(), AnyPadInputHeld());
}
