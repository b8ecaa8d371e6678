// The device the player drives the game with: the one that last began to give input.
#include "code/padinput/inputdevicekind.h"

#include "code/padinput/padlayer_testfixture.h"

namespace {

TEST(InputDeviceKind, TheDeviceThatStartsGivingInputBecomesCurrent)
{
    struct Step {
        bool keyboard, pad;
        std::int32_t kind;
    };
    // One run of frames: each row is what both devices hold in that frame and the kind after it.
    const Step steps[] = {
        {false, false, kInputDeviceNone},      // nothing used yet
        {true, false, kInputDeviceKeyboard},   // a key goes down
        {true, true, kInputDevicePad},         // a pad button joins while the key is held
        {true, true, kInputDevicePad},         // both only held: no change
        {true, false, kInputDevicePad},        // the pad lets go; the key was held all along
        {false, false, kInputDevicePad},       // idle keeps the last device
        {true, true, kInputDeviceKeyboard},    // both start together: the keyboard
        {false, true, kInputDeviceKeyboard},
        {false, false, kInputDeviceKeyboard},
        {false, true, kInputDevicePad},
    };
    CInputDeviceKind kind;
    int frame = 0;
    for (const Step& s : steps) {
        kind.Note(s.keyboard, s.pad);
        EXPECT_EQ(kind.Get(), s.kind) << "frame " << frame;
        ++frame;
    }
}

TEST_F(PadLayerTest, KeyboardKeysAndPadButtonsSetTheRunsDeviceKind)
{
    fake->controllers[0] = host::ControllerState{};
    Start();
    Frame();
    EXPECT_EQ(InputDeviceKind().Get(), kInputDeviceNone);

    Key(host::kVkReturn, true);  // any key counts, mapped or not
    Frame();
    EXPECT_EQ(InputDeviceKind().Get(), kInputDeviceKeyboard);
    Key(host::kVkReturn, false);
    Frame();

    fake->controllers[0] = host::ControllerState{.buttons = host::kPadA};
    Frame();
    EXPECT_EQ(InputDeviceKind().Get(), kInputDevicePad);
    fake->controllers[0] = host::ControllerState{};
    Frame();

    fake->controllers[0] = host::ControllerState{.buttons = host::kPadLeft};
    Key('W', true);
    Frame();
    EXPECT_EQ(InputDeviceKind().Get(), kInputDeviceKeyboard);
    Key('W', false);
    Frame();
    EXPECT_EQ(InputDeviceKind().Get(), kInputDeviceKeyboard) << "the pad direction only stays held";
}

}  // namespace
