// Input device access below the game's platform layer: keyboard snapshots in Windows virtual-key
// codes, game controllers in four fixed user slots (the XInput path), other joysticks with
// DirectInput-shaped axes, hats and buttons (the DirectInput path). The SDL backend serves the
// running game; tests install a fake through SetInputBackend.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

// State of one game controller in a user slot, in XInput's units: the button word uses XInput's
// bit numbers, triggers 0..255, sticks -32768..32767 with Y positive up.
struct ControllerState {
    std::uint16_t buttons = 0;
    std::uint8_t leftTrigger = 0;
    std::uint8_t rightTrigger = 0;
    std::int16_t thumbLX = 0;
    std::int16_t thumbLY = 0;
    std::int16_t thumbRX = 0;
    std::int16_t thumbRY = 0;
};

// Button bits of ControllerState::buttons (XInput's layout; bits 10 and 11 are unused).
enum ControllerButton : std::uint16_t {
    kPadUp = 0x0001, kPadDown = 0x0002, kPadLeft = 0x0004, kPadRight = 0x0008,
    kPadStart = 0x0010, kPadBack = 0x0020, kPadLeftThumb = 0x0040, kPadRightThumb = 0x0080,
    kPadLeftShoulder = 0x0100, kPadRightShoulder = 0x0200,
    kPadA = 0x1000, kPadB = 0x2000, kPadX = 0x4000, kPadY = 0x8000,
};

// State of one joystick, shaped like DirectInput's extended joystick record: axes already scaled
// to the range and dead zone the device was given, point-of-view hats in hundredths of a degree
// clockwise from up (0xFFFFFFFF centred), buttons down when bit 7 is set.
struct JoystickState {
    std::int32_t x = 0, y = 0, z = 0, rx = 0, ry = 0, rz = 0;
    std::uint32_t pov[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    std::uint8_t buttons[128] = {};
};

enum class JoystickStatus { Ok, InputLost, Failed };

// One opened joystick of the DirectInput path.
class Joystick {
public:
    virtual ~Joystick() = default;
    virtual std::string ProductName() const = 0;
    // Axes the device has (0 X, 1 Y, 2 Z, 3 RX, 4 RY, 5 RZ); the set-up gives each a range.
    virtual int AxisCount() const = 0;
    virtual bool SetAxisRange(int axis, std::int32_t minimum, std::int32_t maximum) = 0;
    // Dead zone in ten-thousandths of the range.
    virtual bool SetAxisDeadZone(int axis, std::int32_t deadZone) = 0;
    virtual JoystickStatus Poll() = 0;
    virtual JoystickStatus Acquire() = 0;
    virtual void Unacquire() = 0;
    [[nodiscard]] virtual bool GetState(JoystickState& out) = 0;
};

struct JoystickInstance {
    std::int64_t id = 0;   // stays the same while the device stays attached
    std::string productName;
};

class InputBackend {
public:
    virtual ~InputBackend() = default;
    // Makes the devices available; false when the keyboard cannot be read at all.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    // The controller in user slot 0-3; false when no controller answers there.
    [[nodiscard]] virtual bool GetControllerState(int userIndex, ControllerState& out) = 0;
    // Attached joysticks that are not game controllers (those are served by the user slots).
    virtual std::vector<JoystickInstance> EnumerateJoysticks() = 0;
    virtual std::unique_ptr<Joystick> OpenJoystick(std::int64_t id) = 0;
    // 256 bytes indexed by virtual-key code, bit 7 set while the key is down.
    [[nodiscard]] virtual bool GetKeyboardState(std::uint8_t keys[256]) = 0;
};

// The backend in use: the SDL one unless a test installed another.
InputBackend& GetInputBackend();
// Installs a backend (null restores the SDL one); returns the one that was installed.
InputBackend* SetInputBackend(InputBackend* backend);

}  // namespace host
