/*
 * Turns raw keyboard, mouse, controller and joystick readings into pressed, released and held
 * answers, and keeps the pad list in step with what is attached. Keyboard and joystick updates
 * fold new down flags into the previous state bytes, controllers compare bit masks, and the mouse
 * steps through states set by button messages. The manager lists controllers before joysticks, and
 * a device's place in that list is its device number. The free functions share one manager, whose
 * Update does nothing until Initialize has succeeded; after a rescan the input records match the
 * list again only once PollInputDevices has run.
 */
#include "platform/devices/input.h"

#include "platform/storefront/steam.h"

#include <algorithm>
#include <cstring>

namespace plx {

// ---- keyboard ----------------------------------------------------------------------------------

bool KeyboardDevice::Test(std::uint32_t code, std::uint8_t bit) const
{
    // Only the answers are masked: snapshots taken meanwhile still advance the state bytes, so a
    // key that went down under the overlay and stays down later answers held, not pressed.
    if (Steam::IsOverlayActive()) return false;
    return (states_[code & 255] & bit) != 0;
}

// The bytes are recomputed even when result is not 1. A key that goes down, stays and goes up
// gives 5 (pressed and held), 4 (held), then 2 (released).
bool KeyboardDevice::SetKeyState(int result, const std::uint8_t keys[256])
{
    for (int k = 0; k < 256; ++k) states_[k] = NextInputState((keys[k] & 0x80) != 0, states_[k]);
    valid_ = result == 1;
    return valid_;
}

void KeyboardDevice::Update()
{
    // Zeroed first, so a failed read that writes nothing counts as no key down and releases the
    // held ones.
    std::uint8_t keys[256] = {};
    const bool ok = host::GetInputBackend().GetKeyboardState(keys);
    SetKeyState(ok ? 1 : 0, keys);
}

// ---- XInput path -------------------------------------------------------------------------------

std::uint32_t XInputDevice::HeldMask(const host::ControllerState& s)
{
    constexpr int kTriggerThreshold = 30;
    // A stick counts from the threshold on, a trigger only above its own: 30 is still up, 31 is
    // down. A diagonal push sets two bits.
    constexpr int kLeftStick = 16383;
    constexpr int kRightStick = 20000;
    // Clearing the two bits leaves them to the triggers alone.
    std::uint32_t held = s.buttons & ~0x0C00u;  // the button word has no buttons at bits 10 and 11
    const auto set = [&held](bool on, int bit) { if (on) held |= 1u << bit; };
    set(s.leftTrigger > kTriggerThreshold, 10);
    set(s.rightTrigger > kTriggerThreshold, 11);
    set(s.thumbLY >= kLeftStick, 16);
    set(s.thumbLY <= -kLeftStick, 17);
    set(s.thumbLX <= -kLeftStick, 18);
    set(s.thumbLX >= kLeftStick, 19);
    set(s.thumbRY >= kRightStick, 20);
    set(s.thumbRY <= -kRightStick, 21);
    set(s.thumbRX <= -kRightStick, 22);
    set(s.thumbRX >= kRightStick, 23);
    return held;
}

void XInputDevice::Update()
{
    host::ControllerState state;
    // Without an answer the masks stay as they were, so the first reading after a gap is compared
    // with what was held before it.
    if (!host::GetInputBackend().GetControllerState(userIndex_, state)) {
        connected_ = false;
        return;
    }
    const std::uint32_t now = HeldMask(state);
    // With 0011 held before and 0110 now, 0101 changed: 0100 was pressed and 0001 released. The
    // old mask is needed for both, so held_ is replaced last.
    const std::uint32_t changed = held_ ^ now;
    pressed_ = changed & now;
    released_ = changed & held_;
    held_ = now;
    connected_ = true;
}

// ---- DirectInput path --------------------------------------------------------------------------

namespace {

constexpr std::int32_t kAxisMin = -1000;
constexpr std::int32_t kAxisMax = 1000;
// In hundredths of a percent, not in the axis units above: 1500 is 15 %.
constexpr std::int32_t kAxisDeadZone = 1500;
constexpr std::int32_t kAxisThreshold = 100;

}  // namespace

void DInputDevice::BuildDownFlags(const host::JoystickState& s, bool down[256])
{
    // Callers may pass an uninitialised array; this also leaves a centred hat's codes and the
    // codes from 140 up false.
    std::fill(down, down + 256, false);
    for (int b = 0; b < 128; ++b) down[b] = (s.buttons[b] & 0x80) != 0;
    // A hat whose low word is all ones is centred; the direction ranges include both ends.
    const std::uint32_t pov = s.pov[0];
    if ((pov & 0xFFFFu) != 0xFFFFu) {
        // Up spans the wrap at 0, hence the or. Because the ends overlap, 4500 sets both up and
        // right.
        down[128] = pov <= 4500 || pov >= 31500;
        down[129] = pov >= 13500 && pov <= 22500;
        down[130] = pov >= 22500 && pov <= 31500;
        down[131] = pov >= 4500 && pov <= 13500;
    }
    // The order fixes the codes: x is entry 1, so it answers at 134 below -100 and at 135 above
    // 100, and exactly 100 sets neither.
    const std::int32_t axes[4] = {s.y, s.x, s.rz, s.z};
    for (int a = 0; a < 4; ++a) {
        down[132 + 2 * a] = axes[a] < -kAxisThreshold;
        down[133 + 2 * a] = axes[a] > kAxisThreshold;
    }
}

bool DInputDevice::Initialize(host::Window*, host::InputBackend& backend, const host::JoystickInstance& instance)
{
    name_ = instance.productName;
    instanceId_ = instance.id;
    joystick_ = backend.OpenJoystick(instance.id);
    if (!joystick_) return false;
    for (int axis = 0; axis < joystick_->AxisCount(); ++axis) {
        if (joystick_->SetAxisRange(axis, kAxisMin, kAxisMax)) joystick_->SetAxisDeadZone(axis, kAxisDeadZone);
    }
    if (joystick_->Poll() != host::JoystickStatus::Ok) {
        // A device that keeps reporting lost input is listed anyway; its updates re-acquire it.
        for (int tries = 0; tries < kMaxAcquireRetries; ++tries) {
            // Success and errors other than lost input both end the loop, and the device is listed
            // either way.
            if (joystick_->Acquire() != host::JoystickStatus::InputLost) break;
        }
    }
    return true;
}

void DInputDevice::Acquire()
{
    if (joystick_) joystick_->Acquire();
}

void DInputDevice::Update()
{
    if (!joystick_) return;
    // Acquire is tried only after a failed poll. If both fail, the state bytes and LastState keep
    // the last reading.
    if (joystick_->Poll() != host::JoystickStatus::Ok && joystick_->Acquire() != host::JoystickStatus::Ok) return;
    host::JoystickState state;
    if (!joystick_->GetState(state)) return;
    lastState_ = state;
    bool down[256];
    BuildDownFlags(state, down);
    for (int c = 0; c < 256; ++c) states_[c] = NextInputState(down[c], states_[c]);
}

void DInputDevice::Release()
{
    if (!joystick_) return;
    joystick_->Unacquire();
    // Dropping the handle makes a second Release return early, which matters because the
    // destructor calls it again.
    joystick_.reset();
}

// ---- mouse -------------------------------------------------------------------------------------

void MouseDevice::Update()
{
    // A press goes from went down to clicked at the next update and to held down at the one after.
    // If a message changes the state after the load, the exchange fails and the next update
    // handles the new state.
    for (ButtonRecord& b : buttons_) {
        std::int32_t state = b.state.load();
        // A compare-exchange, so a button message that arrives meanwhile is not overwritten.
        switch (state) {
        case kMouseWentDown: b.state.compare_exchange_strong(state, kMouseClicked); break;
        case kMouseClicked: b.state.compare_exchange_strong(state, kMouseHeldDown); break;
        case kMouseWentUp:
            // Cleared only if the button really became idle; a new press in between leaves it
            // alone.
            if (b.state.compare_exchange_strong(state, kMouseIdle)) b.auxiliary.store(0);
            break;
        default: break;
        }
    }
}

void MouseDevice::Release()
{
    for (ButtonRecord& b : buttons_) {
        b.state.store(kMouseIdle);
        b.auxiliary.store(0);
    }
}

bool MouseDevice::IsHeld(std::uint32_t code) const
{
    // A press that no update has seen yet does not count, so held begins together with pressed.
    const std::int32_t state = ButtonState(code);
    return state == kMouseClicked || state == kMouseHeldDown;
}

void MouseDevice::OnButtonDown(int button)
{
    // Other button numbers are ignored, which keeps the index inside the two records.
    if (button == kMouseLeft || button == kMouseRight) buttons_[button].state.store(kMouseWentDown);
}

void MouseDevice::OnButtonUp(int button)
{
    if (button == kMouseLeft || button == kMouseRight) buttons_[button].state.store(kMouseWentUp);
}

std::int32_t MouseDevice::ButtonState(std::uint32_t button) const
{
    return button < 2 ? buttons_[button].state.load() : kMouseIdle;
}

// ---- manager -----------------------------------------------------------------------------------

InputDeviceManager::~InputDeviceManager()
{
    // Only the devices: the backend may already be gone when the one global manager is destroyed.
    for (auto& device : devices_) device->Release();
}

bool InputDeviceManager::Initialize(host::Window* window)
{
    window_ = window;
    if (!host::GetInputBackend().Open()) return false;
    if (!CreateKeyboard()) return false;
    CreateXInputDevices();
    CreateDirectInputDevices();
    CreateMouse();
    // Set last, so a first call that fails leaves Update doing nothing.
    initialized_ = true;
    return true;
}

void InputDeviceManager::Release()
{
    for (auto& device : devices_) device->Release();
    // The joysticks go before the backend closes. The keyboard and mouse objects stay allocated,
    // but pointers from GetDevice end here.
    devices_.clear();
    if (keyboard_) keyboard_->Release();
    if (mouse_) mouse_->Release();
    // The flag is cleared below, so a second Release does not close the backend again.
    if (directInputReady_) host::GetInputBackend().Close();
    directInputReady_ = false;
    connectedXInput_ = 0;
}

void InputDeviceManager::Update()
{
    if (!initialized_) return;
    for (auto& device : devices_) device->Update();
    if (mouse_) mouse_->Update();
}

InputDevice* InputDeviceManager::GetDevice(unsigned index) const
{
    return index < devices_.size() ? devices_[index].get() : nullptr;
}

bool InputDeviceManager::CreateKeyboard()
{
    keyboard_ = std::make_unique<KeyboardDevice>();
    return true;
}

bool InputDeviceManager::CreateMouse()
{
    mouse_ = std::make_unique<MouseDevice>();
    return true;
}

// As controllers come first, this count is also the index just past the last of them, which
// DropDisconnectedXInput relies on.
unsigned InputDeviceManager::XInputDeviceCount() const
{
    return static_cast<unsigned>(std::count_if(devices_.begin(), devices_.end(), [](const auto& d) {
        return d->GetKind() == kInputDeviceXInput;
    }));
}

int InputDeviceManager::CountAnsweringSlots() const
{
    int count = 0;
    host::ControllerState state;
    for (int i = 0; i < 4; ++i) count += host::GetInputBackend().GetControllerState(i, state) ? 1 : 0;
    return count;
}

bool InputDeviceManager::CreateXInputDevices()
{
    // Rebuilds only the XInput part of the list: a rescan must neither drop the joysticks behind
    // it nor replace a controller's device (its pointer and its held buttons stay).
    std::vector<std::unique_ptr<InputDevice>> rebuilt;
    std::vector<std::unique_ptr<InputDevice>> others;
    std::unique_ptr<InputDevice> bySlot[4];
    for (auto& device : devices_) {
        if (device->GetKind() == kInputDeviceXInput) {
            const int slot = static_cast<XInputDevice*>(device.get())->UserIndex();
            bySlot[slot] = std::move(device);
        } else {
            others.push_back(std::move(device));
        }
    }
    host::ControllerState state;
    for (int i = 0; i < 4; ++i) {
        if (!host::GetInputBackend().GetControllerState(i, state)) continue;
        // If slot 1 starts answering beside slot 0, the list 0, joystick becomes 0, 1, joystick,
        // and the joystick's number moves from 1 to 2. A controller whose slot is silent stays in
        // bySlot and is destroyed on return.
        rebuilt.push_back(bySlot[i] ? std::move(bySlot[i]) : std::make_unique<XInputDevice>(i));
    }
    for (auto& device : others) rebuilt.push_back(std::move(device));
    devices_ = std::move(rebuilt);
    return true;
}

bool InputDeviceManager::CreateDirectInputDevices()
{
    // Set even when no joystick is found, so that later rescans look for new ones and Release
    // closes the backend.
    directInputReady_ = true;
    for (const host::JoystickInstance& instance : host::GetInputBackend().EnumerateJoysticks())
        AppendDirectInputDevice(instance);
    return true;
}

void InputDeviceManager::AppendDirectInputDevice(const host::JoystickInstance& instance)
{
    auto device = std::make_unique<DInputDevice>();
    if (device->Initialize(window_, host::GetInputBackend(), instance)) devices_.push_back(std::move(device));
    else device->Release();
}

bool InputDeviceManager::DropDisconnectedXInput()
{
    // Only controllers at the end of the XInput part go, so the device numbers of the others do
    // not move; a controller that stops answering before a live one stays listed until it is back.
    host::ControllerState state;
    // Works from the back: with slots 0, 1 and 2 listed, silence from 1 and 2 drops both, while
    // silence from 1 alone stops at 2 and drops nothing.
    for (unsigned count = XInputDeviceCount(); count > 0; --count) {
        const int slot = static_cast<XInputDevice*>(devices_[count - 1].get())->UserIndex();
        if (host::GetInputBackend().GetControllerState(slot, state)) break;
        devices_[count - 1]->Release();
        devices_.erase(devices_.begin() + (count - 1));
    }
    return true;
}

bool InputDeviceManager::RefreshDirectInputDevices()
{
    if (!directInputReady_) return false;
    const std::vector<host::JoystickInstance> attached = host::GetInputBackend().EnumerateJoysticks();
    const auto isAttached = [&](std::int64_t id) {
        return std::any_of(attached.begin(), attached.end(), [id](const auto& a) { return a.id == id; });
    };
    bool changed = false;
    // Removal comes first and additions go to the end, so the remaining joysticks keep their
    // order. Erase already yields the next position, so the loop advances only when it keeps a
    // device.
    for (auto it = devices_.begin(); it != devices_.end();) {
        auto* joystick = (*it)->GetKind() == kInputDeviceDirectInput ? static_cast<DInputDevice*>(it->get()) : nullptr;
        if (joystick && !isAttached(joystick->InstanceId())) {
            joystick->Release();
            it = devices_.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    for (const host::JoystickInstance& instance : attached) {
        const bool listed = std::any_of(devices_.begin(), devices_.end(), [&](const auto& d) {
            return d->GetKind() == kInputDeviceDirectInput &&
                   static_cast<const DInputDevice*>(d.get())->InstanceId() == instance.id;
        });
        if (listed) continue;
        AppendDirectInputDevice(instance);
        changed = true;
    }
    return changed;
}

bool InputDeviceManager::RescanXInput()
{
    // This can be lower than the number of listed controllers, since a silent one ahead of a live
    // one stays listed.
    connectedXInput_ = CountAnsweringSlots();
    const int listed = static_cast<int>(XInputDeviceCount());
    bool changed = false;
    if (listed < connectedXInput_) changed = CreateXInputDevices();
    else if (connectedXInput_ < listed) changed = DropDisconnectedXInput();
    // Joysticks that came or went are followed too, behind the controllers.
    if (RefreshDirectInputDevices()) changed = true;
    return changed;
}

// ---- free functions over the one manager ------------------------------------------------------

namespace {

std::vector<DeviceInputRecord>& DeviceInputRecords()
{
    static std::vector<DeviceInputRecord> records;
    return records;
}

}  // namespace

InputDeviceManager& GetInputDeviceManager()
{
    static InputDeviceManager manager;
    return manager;
}

bool IsKeyboardKeyPressed(std::uint32_t vk)
{
    const KeyboardDevice* keyboard = GetInputDeviceManager().GetKeyboard();
    return keyboard && keyboard->IsPressed(vk);
}

bool IsKeyboardKeyHeld(std::uint32_t vk)
{
    const KeyboardDevice* keyboard = GetInputDeviceManager().GetKeyboard();
    return keyboard && keyboard->IsHeld(vk);
}

void PollInputDevices()
{
    InputDeviceManager& manager = GetInputDeviceManager();
    manager.Update();
    auto& records = DeviceInputRecords();
    // Records follow the device numbers. Resizing may move them, so a pointer from
    // GetDeviceInputRecord should not be kept across polls.
    records.resize(manager.DeviceCount());
    for (unsigned i = 0; i < records.size(); ++i) {
        DeviceInputRecord& record = records[i];
        // The number may have belonged to another device at the last poll, so old values are wiped
        // first.
        record = DeviceInputRecord{};
        record.word = 0xFFFF;
        if (const auto* joystick = dynamic_cast<const DInputDevice*>(manager.GetDevice(i))) {
            FillDeviceInputRecord(joystick->LastState(), record);
        }
    }
}

void FillDeviceInputRecord(const host::JoystickState& state, DeviceInputRecord& record)
{
    record.x = state.x;
    record.y = state.y;
    record.z = state.z;
    record.rx = state.rx;
    record.ry = state.ry;
    record.rz = state.rz;
    record.slider = 0;  // the joysticks report no slider
    // Hat angles fit in 16 bits, for example 31500, so the narrowing loses nothing.
    record.word = state.pov[0] == 0xFFFFFFFFu ? 0xFFFF : std::uint16_t(state.pov[0]);
    record.buttons = 0;
    for (int b = 0; b < 32; ++b) {
        if ((state.buttons[b] & 0x80) != 0) record.buttons |= 1u << b;
    }
}

DeviceInputRecord* GetDeviceInputRecord(unsigned index)
{
    auto& records = DeviceInputRecords();
    // Both bounds are needed between a rescan and the next poll: a shorter list leaves stale
    // records behind, and a longer one has devices without a record.
    if (index >= GetInputDeviceManager().DeviceCount() || index >= records.size()) return nullptr;
    return &records[index];
}

bool TakeKeyboardSnapshot()
{
    KeyboardDevice* keyboard = GetInputDeviceManager().GetKeyboard();
    if (!keyboard) return false;
    // Each call is one step for the state bytes, so a second snapshot in a frame would turn a
    // fresh press into a plain hold.
    keyboard->Update();
    return keyboard->IsValid();
}

void NotifyMouseButton(int button, bool down)
{
    MouseDevice* mouse = GetInputDeviceManager().GetMouse();
    // Messages that arrive before Initialize has created the mouse are dropped.
    if (!mouse) return;
    if (down) mouse->OnButtonDown(button);
    else mouse->OnButtonUp(button);
}

}  // namespace plx
