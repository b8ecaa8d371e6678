// Game pads from scripted devices and the keyboard: raw records, button bytes, key maps,
// directions and the menu repeat.
#include "code/padinput/padlayer_testfixture.h"

#include <string>
#include <vector>

namespace {

using host::ControllerState;

// Each case feeds one controller state through poll and record building and stops there, so no pad
// block takes part. Opposite directions cancel per axis, whether they come from the d-pad or the
// stick: left, right and down together leave only down, 2.
TEST_F(PadLayerTest, RawRecordDirectionFromControllerPadAndStick)
{
    const struct {
        ControllerState state;
        int direction;
    } cases[] = {
        {{}, 0},
        {{.buttons = host::kPadUp}, 8},
        {{.buttons = host::kPadUp | host::kPadRight}, 9},
        {{.thumbLX = -20000, .thumbLY = -20000}, 1},
        {{.buttons = host::kPadUp | host::kPadDown}, 0},
        {{.buttons = host::kPadUp, .thumbLY = -16383}, 0},  // d-pad up and stick down cancel
        {{.buttons = host::kPadLeft | host::kPadRight | host::kPadDown}, 2},
        {{.thumbLX = 16383}, 6},
    };
    // A neutral controller is scripted before Start so that start-up finds a device for pad 0; the
    // loop then changes only its state.
    fake->controllers[0] = ControllerState{};
    Start();
    for (const auto& c : cases) {
        fake->controllers[0] = c.state;
        plx::PollInputDevices();
        BuildRawPadRecord(0);
        EXPECT_EQ(GetRawPadRecord(0)->direction, c.direction) << c.state.buttons;
    }
}

// Each case needs two frames, one with the button down and one with it up. All 32 bytes are
// compared in the first, so a button that also sets a second byte fails the test.
TEST_F(PadLayerTest, ButtonBytesOfControllerButtons)
{
    const struct {
        ControllerState state;
        int byte;
    } cases[] = {
        {{.buttons = host::kPadX}, 0},           {{.buttons = host::kPadY}, 1},
        {{.buttons = host::kPadB}, 2},           {{.buttons = host::kPadA}, 3},
        {{.buttons = host::kPadRightShoulder}, 4}, {{.buttons = host::kPadLeftShoulder}, 5},
        {{.rightTrigger = 200}, 6},              {{.leftTrigger = 200}, 7},
        {{.buttons = host::kPadStart}, 8},       {{.buttons = host::kPadBack}, 9},
        {{.buttons = host::kPadRightThumb}, 10}, {{.buttons = host::kPadLeftThumb}, 11},
    };
    fake->controllers[2] = ControllerState{};  // the only controller: device 0, pad 0
    Start();
    for (const auto& c : cases) {
        fake->controllers[2] = c.state;
        Frame();
        for (int b = 0; b < 32; ++b) {
            // The first frame of a press carries both flags, 1 | 2 = 3.
            const std::uint8_t expected = b == c.byte ? (kPadButtonHeld | kPadButtonPressed) : 0;
            EXPECT_EQ(GetMainPadInput().Block(0).buttons[b], expected) << "byte " << b << " for " << c.byte;
        }
        // The neutral frame gives the released edge, and it also keeps the cases apart: the
        // released flag lasts one frame, so this byte reads 0 again when the next case checks it.
        fake->controllers[2] = ControllerState{};
        Frame();
        EXPECT_EQ(GetMainPadInput().Block(0).buttons[c.byte], kPadButtonReleased);
    }
}

// The joystick's button numbers differ from the device button order: its button 9 is START and its
// button 1 is A. The test follows both through the record's bits to the pad block's bytes 8 and 3.
TEST_F(PadLayerTest, JoystickButtonsHatAndSecondStick)
{
    const auto stick = fake->AddJoystick(3);
    Start();
    stick->state.buttons[9] = 0x80;  // START
    stick->state.buttons[1] = 0x80;  // A
    stick->state.y = -500;
    stick->state.z = 800;    // second stick right
    stick->state.rz = -800;  // second stick up
    Frame();
    const RawPadRecord* record = GetRawPadRecord(0);
    EXPECT_EQ(record->direction, 8);
    // Device button 0 is START and 2 is A, so bits 0 and 2 are set.
    EXPECT_EQ(record->deviceButtons, 0b101);
    EXPECT_EQ(record->secondStickX, 1);
    EXPECT_EQ(record->secondStickY, -1);
    const PadBlock& block = GetMainPadInput().Block(0);
    EXPECT_TRUE(block.buttons[8] & kPadButtonHeld);
    EXPECT_TRUE(block.buttons[3] & kPadButtonHeld);
    EXPECT_EQ(block.analog2[0], 1);
    EXPECT_EQ(block.analog2[1], -1);
    EXPECT_EQ(DirectionByte(block.deviceDirection, 0), 8);
    // The whole state is cleared first so that the hat alone decides the direction. Its angle is
    // in hundredths of a degree clockwise from up: 22500 is 225 degrees, down and left, numpad 1.
    stick->state = host::JoystickState{};
    stick->state.pov[0] = 22500;
    Frame();
    EXPECT_EQ(GetRawPadRecord(0)->direction, 1);
}

// Pad 0 has a live device with up held, and the first query proves it, so the later failures come
// from the numbers alone. 16 lies in the gap between the device buttons and the second stick, and
// 24 is past the last query. Block wraps its pad number with & 3, but these functions refuse one
// outside 0-3.
TEST_F(PadLayerTest, OutOfRangePadsQueryNothing)
{
    fake->controllers[0] = ControllerState{.buttons = host::kPadUp};
    Start();
    Frame();
    EXPECT_TRUE(QueryDeviceInput(0, 0));
    EXPECT_FALSE(QueryDeviceInput(4, 0));
    EXPECT_FALSE(QueryDeviceInput(-1, 0));
    EXPECT_FALSE(QueryDeviceInput(0, 16));
    EXPECT_FALSE(QueryDeviceInput(0, 24));
    EXPECT_EQ(GetRawPadRecord(4), nullptr);
    EXPECT_EQ(GetRawPadRecord(-1), nullptr);
    EXPECT_FALSE(GetMainPadInput().IsPadConnected(4));
    EXPECT_FALSE(GetMainPadInput().IsPadConnected(-1));
}

// No device is scripted, so what the bytes show comes from the keyboard alone.
TEST_F(PadLayerTest, KeyMapEntriesSetTheirButtons)
{
    // Default map of pad 0: W D S A, K J U I (bytes 2 3 0 1), L O (4 5), Enter Backspace (start,
    // select), = P (6 7).
    const struct {
        std::uint8_t vk;
        int byte;
    } cases[] = {
        {'K', 2}, {'J', 3}, {'U', 0}, {'I', 1}, {'L', 4}, {'O', 5},
        {host::kVkReturn, 8}, {host::kVkBack, 9}, {host::kVkOemPlus, 6}, {'P', 7},
    };
    Start();
    for (const auto& c : cases) {
        Key(c.vk, true);
        Frame();
        for (int b = 0; b < 12; ++b)
            EXPECT_EQ(GetMainPadInput().Block(0).buttons[b] & kPadButtonHeld, b == c.byte ? 1 : 0) << int(c.vk) << " byte " << b;
        // No frame runs here. The next Frame sees this release together with the next press, and
        // the released flag left on the old byte does no harm because only the held bit is
        // compared.
        Key(c.vk, false);
    }
}

// The keys replace the device's direction instead of merging with it: with right on the pad and A
// held the result is 4, where a merge would cancel to neutral. Keys stay down from step to step,
// so the last check has A, W and S held and expects down-left, 1.
TEST_F(PadLayerTest, DirectionKeysOverrideThePad)
{
    fake->controllers[0] = ControllerState{.buttons = host::kPadRight};
    Start();
    Frame();
    EXPECT_EQ(DirectionByte(GetMainPadInput().Block(0).direction, 0), 6);
    Key('A', true);
    Frame();
    EXPECT_EQ(DirectionByte(GetMainPadInput().Block(0).direction, 0), 4);
    EXPECT_EQ(DirectionByte(GetMainPadInput().Block(0).deviceDirection, 0), 6);  // the device's own
    Key('W', true);
    Frame();
    EXPECT_EQ(DirectionByte(GetMainPadInput().Block(0).direction, 0), 7);
    Key('S', true);  // down wins over up among the keys
    Frame();
    EXPECT_EQ(DirectionByte(GetMainPadInput().Block(0).direction, 0), 1);
}

// With the default delay of 20 and interval of 4, the press itself counts as frame 1 and the
// repeats fall in frames 22, 26, 30 and so on to 50. Only repeatDirection shows them; the plain
// direction word has its edge in frame 1 alone.
TEST_F(PadLayerTest, HeldDirectionRepeatsInThe22ndFrameThenEveryFourth)
{
    Start();
    Key('D', true);
    for (int frame = 1; frame <= 50; ++frame) {
        Frame();
        const PadBlock& block = GetMainPadInput().Block(0);
        const bool repeats = frame == 1 || (frame >= 22 && (frame - 22) % 4 == 0);
        EXPECT_EQ(DirectionByte(block.repeatDirection, 1), repeats ? 6 : kNoDirectionEdge) << "frame " << frame;
        EXPECT_EQ(DirectionByte(block.direction, 1), frame == 1 ? 6 : kNoDirectionEdge) << "frame " << frame;
        EXPECT_EQ(DirectionByte(block.direction, 2), frame == 1 ? 0 : kNoDirectionEdge) << "frame " << frame;
    }
    Key('D', false);
    Frame();
    const PadBlock& block = GetMainPadInput().Block(0);
    // Byte 1 is 0 because neutral was entered, which differs from 0xFF for no change, and byte 2
    // holds the replaced 6. The change restarts heldFrames, and its own frame counts as 1.
    EXPECT_EQ(block.direction, 0x00060000u);  // back to neutral from 6
    EXPECT_EQ(block.heldFrames, 1);
}

TEST_F(PadLayerTest, RepeatSettings)
{
    // An interval of 0 is stored as 1. Stages run from 0 to 2, so the call for stage 3 changes
    // nothing.
    SetKeyRepeat(0, 10, 0);
    SetKeyRepeat(3, 99, 99);  // ignored
    for (int pad = 0; pad < 4; ++pad) {
        const PadBlock& block = GetMainPadInput().Block(pad);
        EXPECT_EQ(block.repeatDelay[0], 10);
        EXPECT_EQ(block.repeatInterval[0], 1);
        EXPECT_EQ(block.repeatDelay[1], 20);
    }
    EXPECT_EQ(GetSecondaryPadInput().Block(0).repeatDelay[0], 20);  // only the main pad input

    Start();
    Key('D', true);
    std::vector<int> repeats;
    for (int frame = 1; frame <= 20; ++frame) {
        Frame();
        if (DirectionByte(GetMainPadInput().Block(0).repeatDirection, 1) == 6) repeats.push_back(frame);
    }
    // The delay of 10 brings the first repeat in frame 12, as 20 brings it in frame 22. The later
    // ones are still four frames apart, so the interval of 1 set for stage 0 does not govern them.
    EXPECT_EQ(repeats, (std::vector<int>{1, 12, 16, 20}));
    ResetKeyRepeatDefaults();
    EXPECT_EQ(GetMainPadInput().Block(0).repeatDelay[0], 20);
    // D is still down, so a count of 0 shows that restoring the defaults also restarts the repeat.
    EXPECT_EQ(GetMainPadInput().Block(0).heldFrames, 0);
}

// The same seven keys stay down throughout, and only the screen words change between checks. In
// scene 24 the face and direction keys are withheld from pad 0 unless the tutorial, a message
// dialog or the room's extra menu is active.
TEST_F(PadLayerTest, CharacterSelectLeavesFaceKeysAndDirectionsToTheKeyboardPlayers)
{
    Start();
    screen.sceneId = 24;
    // Runs one frame, then writes button bytes 0-11 as digits, a slash and the direction: the 1 in
    // the ninth place is byte 8, start.
    const auto heldButtons = [&] {
        Frame();
        std::string held;
        for (int b = 0; b < 12; ++b) held += (GetMainPadInput().Block(0).buttons[b] & kPadButtonHeld) ? '1' : '0';
        return held + "/" + std::to_string(DirectionByte(GetMainPadInput().Block(0).direction, 0));
    };
    for (std::uint8_t vk : {std::uint8_t('K'), std::uint8_t('J'), std::uint8_t('U'), std::uint8_t('I'), std::uint8_t('W'), std::uint8_t('D'), std::uint8_t(host::kVkReturn)}) Key(vk, true);
    EXPECT_EQ(heldButtons(), "000000001000/0");  // only Enter's start
    screen.battleMode = 4;  // tutorial
    EXPECT_EQ(heldButtons(), "111100001000/9");
    // Each exception is undone before the next is set, so each one is shown to be enough alone.
    screen.battleMode = 0;
    int dialog = 0;
    CharaSelectMessageDialog() = &dialog;
    EXPECT_EQ(heldButtons(), "111100001000/9");
    CharaSelectMessageDialog() = nullptr;
    RoomExtraMenuShown() = 1;
    EXPECT_EQ(heldButtons(), "111100001000/9");
}

// The keys go down before the second keyboard player is on, and pad 1 must stay neutral until
// then.
TEST_F(PadLayerTest, SecondKeyboardPad)
{
    Start();
    Key(host::kVkUp, true);
    Key(host::kVkNumpad6, true);
    Frame();
    EXPECT_FALSE(GetMainPadInput().IsPadConnected(1));
    EXPECT_EQ(DirectionByte(GetMainPadInput().Block(1).direction, 0), 0);
    EXPECT_EQ(GetMainPadInput().Block(1).buttons[2], 0);

    // Both the saved setting and the pad flag are set: the settings key map of pad 1 reads as
    // zeros while the second player is off.
    GetSystemSettingData().SetSecondKeyboardPlayer(1);
    SetSecondKeyboardPad(1);
    Frame();
    EXPECT_TRUE(GetMainPadInput().IsPadConnected(1));
    EXPECT_EQ(DirectionByte(GetMainPadInput().Block(1).direction, 0), 8);
    // The keys were already down, but pad 1 has not seen them before, so they arrive as a new
    // press.
    EXPECT_EQ(GetMainPadInput().Block(1).buttons[2], kPadButtonHeld | kPadButtonPressed);
    SetSecondKeyboardPad(2);  // ignored
    EXPECT_TRUE(IsPadKeyboardBacked(1));
    EXPECT_FALSE(IsPadKeyboardBacked(2));

    // A second device makes pad 1 connected without the keyboard.
    SetSecondKeyboardPad(0);
    EXPECT_FALSE(GetMainPadInput().IsPadConnected(1));
    // These controllers appear after Start; the rescan inside Frame picks them up.
    fake->controllers[0] = ControllerState{};
    fake->controllers[1] = ControllerState{};
    Frame();
    EXPECT_TRUE(GetMainPadInput().IsPadConnected(1));
}

// K sets byte 2 through the settings map but has no such entry in the fixed map, while Enter is
// start here too.
TEST_F(PadLayerTest, SecondaryPadInputUsesTheFixedKeyMap)
{
    Start();
    Key(host::kVkReturn, true);
    Key('K', true);
    Frame();
    EXPECT_EQ(GetSecondaryPadInput().Block(0).buttons[8], kPadButtonHeld | kPadButtonPressed);
    EXPECT_EQ(GetSecondaryPadInput().Block(0).buttons[2], 0);
    std::uint8_t map[kPadKeyMapSize];
    // The fixed map of pad 1 can be read although the second keyboard player is off; entries 10
    // and 11 are its start and select.
    ASSERT_TRUE(GetPadKeyMap(1, map, true));
    EXPECT_EQ(map[10], host::kVkNumpad0);
    EXPECT_EQ(map[11], host::kVkSubtract);
    EXPECT_FALSE(GetPadKeyMap(2, map, false));
}

// The overlay replaces the input with neutral before the edges are stepped, so held buttons end
// with one normal released flag and read 0 a frame later.
TEST_F(PadLayerTest, OverlayMakesEveryPadNeutralWithReleasedEdges)
{
    fake->controllers[0] = ControllerState{.buttons = host::kPadA | host::kPadLeft};
    Start();
    Key('K', true);
    Frame();
    plx::Steam::overlayActive = 1;
    Frame();
    const PadBlock& block = GetMainPadInput().Block(0);
    EXPECT_EQ(block.buttons[3], kPadButtonReleased);
    EXPECT_EQ(DirectionByte(block.direction, 0), 0);
    Frame();
    EXPECT_EQ(block.buttons[3], 0);
}

// 63 is still inside the dead zone and 64 is outside it, on either axis and in both signs.
TEST(AnalogToNumpadDirection, DeadZoneAndDirections)
{
    const struct {
        int x, y, direction;
    } cases[] = {
        {0, 0, 0}, {63, -63, 0}, {64, 0, 6}, {-64, 0, 4}, {0, 64, 2}, {0, -64, 8},
        {64, 64, 3}, {-64, 64, 1}, {64, -64, 9}, {-64, -64, 7},
    };
    for (const auto& c : cases) EXPECT_EQ(AnalogToNumpadDirection(c.x, c.y), c.direction) << c.x << "," << c.y;
}

}  // namespace
