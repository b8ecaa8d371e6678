// The platform input layer over a scripted device backend.
#include "platform/devices/input.h"

#include "host/input_fake.h"
#include "host/input_keys.h"
#include "platform/storefront/steam.h"

#include <gtest/gtest.h>

namespace plx {
namespace {

using host::ControllerState;

TEST(InputStateByte, FollowsDownFlagAcrossUpdates)
{
    // Holding a key: pressed on the first update only, held on every update, released once after.
    const struct {
        bool down;
        std::uint8_t expected;
    } timeline[] = {
        {false, 0}, {true, kInputPressed | kInputHeld}, {true, kInputHeld}, {true, kInputHeld},
        {false, kInputReleased}, {false, 0}, {true, kInputPressed | kInputHeld},
    };
    // Each step starts from the state the step before it left, so the rows form one sequence and
    // cannot be reordered: down from 0 gives pressed and held, down from held gives held alone.
    std::uint8_t state = 0;
    for (const auto& step : timeline) {
        state = NextInputState(step.down, state);
        EXPECT_EQ(state, step.expected);
    }
}

TEST(KeyboardDevice, AnswersNothingWhileOverlayIsShown)
{
    KeyboardDevice keyboard;
    std::uint8_t keys[256] = {};
    keys['A'] = 0x80;
    // 0x141 & 0xFF is 0x41, the code of 'A', so this writes the same element as the line above;
    // IsHeld(0x141) has to reduce its argument in the same way to find it.
    keys[0x141 & 0xFF] = 0x80;  // only the low 8 bits of a code are used
    EXPECT_TRUE(keyboard.SetKeyState(1, keys));
    EXPECT_TRUE(keyboard.IsPressed('A'));
    EXPECT_TRUE(keyboard.IsHeld(0x141));
    // This static flag is shared by the whole process, so it has to be back at 0 before the test
    // ends; the stored snapshot is only masked meanwhile, not cleared.
    Steam::overlayActive = 1;
    EXPECT_FALSE(keyboard.IsPressed('A'));
    EXPECT_FALSE(keyboard.IsHeld('A'));
    Steam::overlayActive = 0;
    EXPECT_TRUE(keyboard.IsHeld('A'));
    EXPECT_FALSE(keyboard.SetKeyState(0, keys));  // a failed read marks the snapshot invalid
    EXPECT_FALSE(keyboard.IsPressed('A'));
}

TEST(XInputDevice, HeldMaskThresholds)
{
    const auto bit = [](int n) { return 1u << n; };
    // The triggers count from 31, and the left stick from 16383 in either direction, bounds
    // included. The right stick needs more: 16383 sets no bit there, while 20000 does. Each
    // direction has its own bit: thumbLY 16383 is bit 16 and -16383 is bit 17.
    const struct {
        host::ControllerState state;
        std::uint32_t expected;
    } cases[] = {
        {{.buttons = host::kPadA | host::kPadStart}, bit(12) | bit(4)},
        {{.leftTrigger = 30, .rightTrigger = 31}, bit(11)},
        {{.thumbLX = -16383, .thumbLY = 16383}, bit(18) | bit(16)},
        {{.thumbLX = 16382, .thumbLY = -16382}, 0},
        {{.thumbLX = 16383, .thumbLY = -16383}, bit(19) | bit(17)},
        {{.thumbRY = 16383}, 0},
        {{.thumbRX = -20000, .thumbRY = 20000}, bit(22) | bit(20)},
        {{.thumbRX = 20000, .thumbRY = -20000}, bit(23) | bit(21)},
        {{.buttons = 0x0C00}, 0},  // the button word's unused bits 10 and 11 belong to the triggers
    };
    for (const auto& c : cases) EXPECT_EQ(XInputDevice::HeldMask(c.state), c.expected) << std::hex << c.expected;
}

TEST(DInputDevice, DownFlagsOfHatAndAxes)
{
    // Hat angles are hundredths of a degree clockwise from up, so a diagonal sets two flags: 13500
    // is 135 degrees, down and right. 0xFFFFFFFF is the centred hat, not an angle.
    const struct {
        std::uint32_t pov;
        bool up, down, left, right;
    } hats[] = {
        {0, true, false, false, false},          {4500, true, false, false, true},
        {13500, false, true, false, true},       {18000, false, true, false, false},
        {22500, false, true, true, false},       {31500, true, false, true, false},
        {0xFFFFFFFFu, false, false, false, false},
    };
    for (const auto& h : hats) {
        host::JoystickState s;
        s.pov[0] = h.pov;
        // The array starts uninitialised, so BuildDownFlags has to write the false entries as well
        // as the true ones.
        bool down[256];
        DInputDevice::BuildDownFlags(s, down);
        EXPECT_EQ(down[128], h.up) << h.pov;
        EXPECT_EQ(down[129], h.down) << h.pov;
        EXPECT_EQ(down[130], h.left) << h.pov;
        EXPECT_EQ(down[131], h.right) << h.pov;
    }
    host::JoystickState s;
    // An axis counts only beyond 100: y at -101 sets 132 and rz at 101 sets 137, while x at 100
    // and z at -100 set nothing. A button is down by its high bit, so 0x80 counts and 0x7F does
    // not.
    s.y = -101;
    s.x = 100;
    s.rz = 101;
    s.z = -100;
    s.buttons[0] = 0x80;
    s.buttons[127] = 0x7F;
    bool down[256];
    DInputDevice::BuildDownFlags(s, down);
    EXPECT_TRUE(down[132]);
    EXPECT_FALSE(down[133]);
    EXPECT_FALSE(down[134] || down[135]);
    EXPECT_TRUE(down[137]);
    EXPECT_FALSE(down[136] || down[138] || down[139]);
    EXPECT_TRUE(down[0]);
    EXPECT_FALSE(down[127]);
    for (int c = 140; c < 256; ++c) EXPECT_FALSE(down[c]);
}

TEST(MouseDevice, ClickIsSeenForExactlyOneUpdate)
{
    MouseDevice mouse;
    mouse.OnButtonDown(kMouseLeft);
    const std::int32_t expected[] = {kMouseClicked, kMouseHeldDown, kMouseHeldDown};
    for (std::int32_t state : expected) {
        mouse.Update();
        EXPECT_EQ(mouse.ButtonState(kMouseLeft), state);
    }
    mouse.OnButtonUp(kMouseLeft);
    // The release is visible at once, without an Update in between; the next Update then takes the
    // button to idle.
    EXPECT_EQ(mouse.ButtonState(kMouseLeft), kMouseWentUp);
    mouse.Update();
    EXPECT_EQ(mouse.ButtonState(kMouseLeft), kMouseIdle);
    EXPECT_EQ(mouse.ButtonState(kMouseRight), kMouseIdle);
    mouse.OnButtonDown(7);  // no such button
    EXPECT_EQ(mouse.ButtonState(7), kMouseIdle);
}

// Gives each test its own manager over its own fake backend. The fake is declared first, so it is
// built before the manager and destroyed after it, and TearDown releases the devices while their
// backend still exists. Release also runs after a failed Initialize, so it has to accept a manager
// that never started.
class InputDeviceManagerTest : public ::testing::Test {
protected:
    void TearDown() override { manager.Release(); }

    InputDevice* Device(unsigned i) { return manager.GetDevice(i); }

    host::ScopedFakeInputBackend fake;
    InputDeviceManager manager;
};

TEST_F(InputDeviceManagerTest, ListsControllersInSlotOrderThenJoysticks)
{
    // Slot 2 is filled before slot 0 to show that the list follows slot numbers, not the order of
    // connection. The empty slot 1 takes no device number.
    fake->controllers[2] = host::ControllerState{};
    fake->controllers[0] = host::ControllerState{};
    fake->AddJoystick(11, "stick");
    ASSERT_TRUE(manager.Initialize(nullptr));
    ASSERT_EQ(manager.DeviceCount(), 3u);
    EXPECT_EQ(static_cast<XInputDevice*>(Device(0))->UserIndex(), 0);
    EXPECT_EQ(static_cast<XInputDevice*>(Device(1))->UserIndex(), 2);
    EXPECT_EQ(Device(2)->GetKind(), kInputDeviceDirectInput);
    EXPECT_EQ(Device(2)->GetName(), "stick");
    EXPECT_EQ(Device(3), nullptr);
    EXPECT_FALSE(Device(0)->IsValid());  // reports nothing until its first update
    EXPECT_NE(manager.GetKeyboard(), nullptr);
    EXPECT_NE(manager.GetMouse(), nullptr);
}

TEST_F(InputDeviceManagerTest, JoystickSetUpAsksForRangeAndDeadZone)
{
    const auto spec = fake->AddJoystick(5);
    // With three axes, entries 0 to 2 get the settings and entry 3 keeps its 0, so the set-up has
    // to go by the joystick's own count.
    spec->axisCount = 3;
    ASSERT_TRUE(manager.Initialize(nullptr));
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(spec->rangeMin[a], -1000);
        EXPECT_EQ(spec->rangeMax[a], 1000);
        EXPECT_EQ(spec->deadZone[a], 1500);
    }
    EXPECT_EQ(spec->rangeMax[3], 0);
}

TEST_F(InputDeviceManagerTest, AcquireRetriesAreBoundedWhileInputStaysLost)
{
    const auto spec = fake->AddJoystick(5);
    spec->pollFails = true;
    spec->acquireAnswers = {host::JoystickStatus::InputLost};
    ASSERT_TRUE(manager.Initialize(nullptr));
    EXPECT_EQ(spec->acquireCalls, DInputDevice::kMaxAcquireRetries);
    EXPECT_EQ(manager.DeviceCount(), 1u);  // listed; its updates keep their last states
    // Button 3 goes down while polling still fails, so this update cannot see it. Once polling
    // works the stored state is still up, and the button therefore counts as newly pressed.
    spec->state.buttons[3] = 0x80;
    manager.Update();
    EXPECT_FALSE(Device(0)->IsHeld(3));
    spec->pollFails = false;
    manager.Update();
    EXPECT_TRUE(Device(0)->IsPressed(3));
}

TEST_F(InputDeviceManagerTest, UnpluggingTheOnlyControllerEmptiesTheList)
{
    fake->controllers[0] = host::ControllerState{.buttons = host::kPadB};
    ASSERT_TRUE(manager.Initialize(nullptr));
    manager.Update();
    EXPECT_TRUE(Device(0)->IsPressed(13));
    fake->controllers[0].reset();
    manager.Update();
    EXPECT_FALSE(Device(0)->IsValid());
    EXPECT_TRUE(Device(0)->IsHeld(13));  // a pad that stops answering keeps its last masks
    EXPECT_TRUE(manager.RescanXInput());
    EXPECT_EQ(manager.DeviceCount(), 0u);
    EXPECT_EQ(manager.ConnectedXInputCount(), 0);
}

TEST_F(InputDeviceManagerTest, RescanKeepsJoysticksAndSurvivingDevices)
{
    // A rescan with fewer than four controllers must not drop the joystick behind them, and a
    // controller that stays keeps its device object and its held buttons.
    fake->controllers[0] = host::ControllerState{.buttons = host::kPadA};
    fake->AddJoystick(40, "stick");
    ASSERT_TRUE(manager.Initialize(nullptr));
    manager.Update();
    InputDevice* const pad0 = Device(0);
    InputDevice* const stick = Device(1);

    // The new controller goes in ahead of the joystick, so the stick moves from number 1 to 2 but
    // stays the same object; a device number may change across a rescan.
    fake->controllers[1] = host::ControllerState{};
    EXPECT_TRUE(manager.RescanXInput());
    ASSERT_EQ(manager.DeviceCount(), 3u);
    EXPECT_EQ(Device(0), pad0);
    EXPECT_EQ(Device(1)->GetKind(), kInputDeviceXInput);
    EXPECT_EQ(Device(2), stick);
    manager.Update();
    EXPECT_TRUE(pad0->IsHeld(12));
    EXPECT_FALSE(pad0->IsPressed(12));  // no second press from a rebuilt device

    fake->controllers[1].reset();
    EXPECT_TRUE(manager.RescanXInput());
    ASSERT_EQ(manager.DeviceCount(), 2u);
    EXPECT_EQ(Device(0), pad0);
    EXPECT_EQ(Device(1), stick);
    EXPECT_FALSE(manager.RescanXInput());
    EXPECT_EQ(manager.DeviceCount(), 2u);
}

TEST_F(InputDeviceManagerTest, RescanDropsOnlyTrailingSilentControllers)
{
    // Controllers in slots 0 and 2: when slot 0 goes silent the live controller in slot 2 keeps
    // its device number; when slot 2 goes silent it is dropped.
    fake->controllers[0] = ControllerState{};
    fake->controllers[2] = ControllerState{};
    ASSERT_TRUE(manager.Initialize(nullptr));
    InputDevice* const slot2 = Device(1);
    // Slots 0 and 2 are devices 0 and 1. Removing the silent device 0 would renumber the live one,
    // so it stays in the list and the count remains 2.
    fake->controllers[0].reset();
    manager.RescanXInput();
    ASSERT_EQ(manager.DeviceCount(), 2u);
    EXPECT_EQ(Device(1), slot2);
    fake->controllers[0] = ControllerState{};
    fake->controllers[2].reset();
    manager.RescanXInput();
    ASSERT_EQ(manager.DeviceCount(), 1u);
    EXPECT_EQ(static_cast<XInputDevice*>(Device(0))->UserIndex(), 0);
}

TEST_F(InputDeviceManagerTest, RescanFollowsJoysticksThatComeAndGo)
{
    ASSERT_TRUE(manager.Initialize(nullptr));
    EXPECT_EQ(manager.DeviceCount(), 0u);
    const auto spec = fake->AddJoystick(7, "late stick");
    EXPECT_TRUE(manager.RescanXInput());
    ASSERT_EQ(manager.DeviceCount(), 1u);
    EXPECT_EQ(Device(0)->GetName(), "late stick");
    EXPECT_EQ(spec->opened, 1);
    spec->attached = false;
    EXPECT_TRUE(manager.RescanXInput());
    EXPECT_EQ(manager.DeviceCount(), 0u);
    EXPECT_EQ(spec->opened, 0);
}

TEST_F(InputDeviceManagerTest, JoystickThatCannotBeOpenedIsNotListed)
{
    fake->AddJoystick(9)->failOpen = true;
    fake->AddJoystick(10, "good");
    ASSERT_TRUE(manager.Initialize(nullptr));
    ASSERT_EQ(manager.DeviceCount(), 1u);
    EXPECT_EQ(Device(0)->GetName(), "good");
}

TEST_F(InputDeviceManagerTest, NoKeyboardMeansNoStart)
{
    fake->openResult = false;
    EXPECT_FALSE(manager.Initialize(nullptr));
    EXPECT_FALSE(manager.IsInitialized());
}

TEST(InputDeviceFunctions, SnapshotPollAndRecords)
{
    host::ScopedFakeInputBackend fake;
    InputDeviceManager& manager = GetInputDeviceManager();
    // The free functions work on one manager shared by the process, so whatever an earlier test
    // left in it is released before Initialize runs.
    manager.Release();
    fake->controllers[0] = host::ControllerState{};
    ASSERT_TRUE(manager.Initialize(nullptr));

    fake->SetKey(host::kVkReturn, true);
    EXPECT_TRUE(TakeKeyboardSnapshot());
    EXPECT_TRUE(IsKeyboardKeyPressed(host::kVkReturn));
    EXPECT_TRUE(TakeKeyboardSnapshot());
    EXPECT_FALSE(IsKeyboardKeyPressed(host::kVkReturn));
    EXPECT_TRUE(IsKeyboardKeyHeld(host::kVkReturn));

    NotifyMouseButton(kMouseRight, true);
    PollInputDevices();
    EXPECT_EQ(manager.GetMouse()->ButtonState(kMouseRight), kMouseClicked);
    ASSERT_NE(GetDeviceInputRecord(0), nullptr);
    // A record without a hat direction holds 0xFFFF here rather than 0, because 0 is the hat angle
    // for up.
    EXPECT_EQ(GetDeviceInputRecord(0)->word, 0xFFFF);
    EXPECT_EQ(GetDeviceInputRecord(1), nullptr);
    // This has to happen before the fake goes out of scope, because the shared manager outlives
    // the test and its devices belong to that backend.
    manager.Release();
}

}  // namespace
}  // namespace plx
