// The platform input layer: the keyboard, the mouse, game controllers (the XInput path) and other
// joysticks (the DirectInput path) as devices that answer, per input code, whether it went down
// this update, went up this update or is down. One manager owns every device; the pad layer reads
// the pad devices by device number, the window procedure feeds the keyboard snapshot and the
// mouse buttons.
#pragma once

#include "host/input_backend.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {
struct Window;
}

namespace plx {

enum InputDeviceKind : int {
    kInputDeviceKeyboard = 0,
    kInputDeviceDirectInput = 1,
    kInputDeviceXInput = 2,
    kInputDeviceMouse = 3,
};

// Bits of an input state byte.
constexpr std::uint8_t kInputPressed = 1;   // went down this update
constexpr std::uint8_t kInputReleased = 2;  // went up this update
constexpr std::uint8_t kInputHeld = 4;      // down

// The state byte of an input from its new down flag and its previous state byte.
[[nodiscard]] constexpr std::uint8_t NextInputState(bool down, std::uint8_t previous)
{
    const bool wasHeld = (previous & kInputHeld) != 0;
    return static_cast<std::uint8_t>((down && !wasHeld ? kInputPressed : 0) | (wasHeld && !down ? kInputReleased : 0) |
                                     (down ? kInputHeld : 0));
}

class InputDevice {
public:
    virtual ~InputDevice() = default;
    virtual void Release() = 0;
    virtual int GetKind() const = 0;
    virtual std::string GetName() const = 0;
    virtual void Update() = 0;
    virtual bool IsPressed(std::uint32_t code) const = 0;
    virtual bool IsReleased(std::uint32_t code) const = 0;
    virtual bool IsHeld(std::uint32_t code) const = 0;
    virtual bool IsValid() const = 0;
};

// The keyboard, by virtual-key code (low 8 bits). Every query answers false while the storefront
// overlay is shown.
class KeyboardDevice : public InputDevice {
public:
    void Release() override {}
    int GetKind() const override { return kInputDeviceKeyboard; }
    std::string GetName() const override { return "keyboard"; }
    // Reads the keyboard itself; the game normally takes its snapshot through SetKeyState instead.
    void Update() override;
    bool IsPressed(std::uint32_t code) const override { return Test(code, kInputPressed); }
    bool IsReleased(std::uint32_t code) const override { return Test(code, kInputReleased); }
    bool IsHeld(std::uint32_t code) const override { return Test(code, kInputHeld); }
    bool IsValid() const override { return valid_; }
    // Recomputes the 256 state bytes from key bytes (bit 7 = down); valid when result is 1.
    virtual bool SetKeyState(int result, const std::uint8_t keys[256]);

private:
    bool Test(std::uint32_t code, std::uint8_t bit) const;

    std::uint8_t states_[256] = {};
    bool valid_ = false;
};

// A game controller in XInput user slot 0-3. A code is a bit number of the masks (low 5 bits).
class XInputDevice : public InputDevice {
public:
    explicit XInputDevice(int userIndex) : userIndex_(userIndex) {}
    void Release() override {}
    int GetKind() const override { return kInputDeviceXInput; }
    std::string GetName() const override { return "xinput"; }
    void Update() override;
    bool IsPressed(std::uint32_t code) const override { return (pressed_ >> (code & 31)) & 1u; }
    bool IsReleased(std::uint32_t code) const override { return (released_ >> (code & 31)) & 1u; }
    bool IsHeld(std::uint32_t code) const override { return (held_ >> (code & 31)) & 1u; }
    bool IsValid() const override { return connected_; }

    int UserIndex() const { return userIndex_; }
    // The held mask of a controller state: its button word with the triggers at bits 10 and 11,
    // the left stick at bits 16-19 and the right stick at bits 20-23.
    [[nodiscard]] static std::uint32_t HeldMask(const host::ControllerState& state);

private:
    int userIndex_;
    std::uint32_t pressed_ = 0;
    std::uint32_t released_ = 0;
    std::uint32_t held_ = 0;
    bool connected_ = false;
};

// A joystick of the DirectInput path: codes 0-127 buttons, 128-131 the first hat (up, down,
// left, right), 132-139 the Y, X, RZ and Z axes (below -100, above 100).
class DInputDevice : public InputDevice {
public:
    ~DInputDevice() override { DInputDevice::Release(); }
    void Release() override;
    int GetKind() const override { return kInputDeviceDirectInput; }
    std::string GetName() const override { return name_; }
    void Update() override;
    bool IsPressed(std::uint32_t code) const override { return states_[code & 255] & kInputPressed; }
    bool IsReleased(std::uint32_t code) const override { return states_[code & 255] & kInputReleased; }
    bool IsHeld(std::uint32_t code) const override { return states_[code & 255] & kInputHeld; }
    bool IsValid() const override { return true; }

    // Opens the joystick, gives every axis the range -1000..1000 with a 15 % dead zone and
    // acquires it; false when it cannot be opened.
    virtual bool Initialize(host::Window* window, host::InputBackend& backend, const host::JoystickInstance& instance);
    virtual void Acquire();

    std::int64_t InstanceId() const { return instanceId_; }
    // The state the last update read (all released before the first).
    [[nodiscard]] const host::JoystickState& LastState() const { return lastState_; }
    // The 256 down flags of a joystick state.
    static void BuildDownFlags(const host::JoystickState& state, bool down[256]);

    // Acquire is retried at most this often while the device reports lost input.
    static constexpr int kMaxAcquireRetries = 16;

private:
    std::unique_ptr<host::Joystick> joystick_;
    std::int64_t instanceId_ = -1;
    std::string name_;
    std::uint8_t states_[256] = {};
    host::JoystickState lastState_;
};

enum MouseButton : int { kMouseLeft = 0, kMouseRight = 1 };

// Mouse button states: written by the window procedure, advanced once per update.
enum MouseButtonState : std::int32_t {
    kMouseIdle = 0,
    kMouseWentDown = 1,
    kMouseClicked = 2,  // seen for exactly one update
    kMouseHeldDown = 3,
    kMouseWentUp = 4,
};

class MouseDevice : public InputDevice {
public:
    void Release() override;
    int GetKind() const override { return kInputDeviceMouse; }
    std::string GetName() const override { return "mouse"; }
    void Update() override;
    // Codes are MouseButton values.
    bool IsPressed(std::uint32_t code) const override { return ButtonState(code) == kMouseClicked; }
    bool IsReleased(std::uint32_t code) const override { return ButtonState(code) == kMouseWentUp; }
    bool IsHeld(std::uint32_t code) const override;
    bool IsValid() const override { return true; }

    // Window procedure side (main thread): one 32-bit store each.
    void OnButtonDown(int button);
    void OnButtonUp(int button);
    [[nodiscard]] std::int32_t ButtonState(std::uint32_t button) const;

private:
    struct ButtonRecord {
        std::atomic<std::int32_t> state{kMouseIdle};
        std::atomic<std::int32_t> auxiliary{0};
    };
    ButtonRecord buttons_[2];
};

// Raw axis record of one device number; only the launcher's pad page reads it.
struct DeviceInputRecord {
    std::int32_t x = 0, y = 0, z = 0, rx = 0, ry = 0, rz = 0;
    std::uint16_t word = 0;
    std::int32_t slider = 0;
    std::uint32_t buttons = 0;  // bit n is button n + 1
};

class InputDeviceManager {
public:
    virtual ~InputDeviceManager();
    virtual bool Initialize(host::Window* window);
    virtual void Release();
    // Updates every pad device, then the mouse (the keyboard takes snapshots instead).
    virtual void Update();
    virtual unsigned DeviceCount() const { return static_cast<unsigned>(devices_.size()); }
    // Device number index (XInput devices first, then DirectInput devices); null past the list.
    virtual InputDevice* GetDevice(unsigned index) const;
    virtual bool IsInitialized() const { return initialized_; }
    virtual KeyboardDevice* GetKeyboard() const { return keyboard_.get(); }
    virtual MouseDevice* GetMouse() const { return mouse_.get(); }
    virtual bool CreateKeyboard();
    virtual bool CreateMouse();
    // Lists a device for every answering user slot, in slot order, before the DirectInput
    // devices; devices of slots that still answer are kept as they are.
    virtual bool CreateXInputDevices();
    virtual bool CreateDirectInputDevices();
    virtual bool DropDisconnectedXInput();
    // Every stepping frame: follows controllers and joysticks that came or went.
    virtual bool RescanXInput();

    // Controllers that answered at the last rescan.
    int ConnectedXInputCount() const { return connectedXInput_; }

private:
    unsigned XInputDeviceCount() const;
    int CountAnsweringSlots() const;
    bool RefreshDirectInputDevices();
    void AppendDirectInputDevice(const host::JoystickInstance& instance);

    bool initialized_ = false;
    host::Window* window_ = nullptr;
    bool directInputReady_ = false;
    std::unique_ptr<KeyboardDevice> keyboard_;
    std::vector<std::unique_ptr<InputDevice>> devices_;
    int connectedXInput_ = 0;
    std::unique_ptr<MouseDevice> mouse_;
};

// The one manager of the run.
InputDeviceManager& GetInputDeviceManager();

bool IsKeyboardKeyPressed(std::uint32_t vk);
bool IsKeyboardKeyHeld(std::uint32_t vk);

// Fills a device input record from a joystick state: the axes, buttons 1-32 as bits 0-31, the first
// hat in the word (0xFFFF centred).
void FillDeviceInputRecord(const host::JoystickState& state, DeviceInputRecord& record);
// Every stepping frame: updates the devices and fills each joystick's device input record from
// the state it read (cleared records for the other devices).
void PollInputDevices();
// Null for an index at or past DeviceCount().
DeviceInputRecord* GetDeviceInputRecord(unsigned index);

// The window procedure's keyboard snapshot, taken on the main thread before each frame.
bool TakeKeyboardSnapshot();
// The window procedure's mouse button messages (button: MouseButton).
void NotifyMouseButton(int button, bool down);

}  // namespace plx
