// Snapshots with confirm and cancel, the input lock stack, players' pads, the pad connection
// check and the quit request.
#include "code/padinput/padlayer_testfixture.h"

namespace {

using host::ControllerState;

// The two-controller start plugs the devices in before Start and runs one idle frame, so a button
// set afterwards differs from the frame before it and counts as a press. Tests that need other
// devices call Start themselves.
class PadStateTest : public PadLayerTest {
protected:
    // Two controllers: pads 0 and 1 have devices.
    void StartWithTwoControllers()
    {
        fake->controllers[0] = ControllerState{};
        fake->controllers[1] = ControllerState{};
        Start();
        Frame();
    }
    // The button stays down after the call, so a test that needs it up again has to notify the
    // release itself.
    void Click(int button)
    {
        plx::NotifyMouseButton(button, true);
        Frame();
    }
};

TEST_F(PadStateTest, ConfirmAndCancelWithSwapAndMouse)
{
    // With swap 1, A and the left mouse button confirm while B and the right one cancel; with swap
    // 0 both pairs change places. X shows that an ordinary button does neither.
    const struct {
        int swap;
        std::uint16_t padButton;  // controller button pressed this frame (0: none)
        int mouseButton;          // -1: none
        bool confirm, cancel;
    } cases[] = {
        {1, host::kPadA, -1, true, false},  {1, host::kPadB, -1, false, true},
        {0, host::kPadA, -1, false, true},  {0, host::kPadB, -1, true, false},
        {1, 0, plx::kMouseLeft, true, false}, {1, 0, plx::kMouseRight, false, true},
        {0, 0, plx::kMouseLeft, false, true}, {0, 0, plx::kMouseRight, true, false},
        {1, host::kPadX, -1, false, false},
    };
    StartWithTwoControllers();
    for (const auto& c : cases) {
        SetConfirmCancelSwap(c.swap);
        fake->controllers[0] = ControllerState{.buttons = c.padButton};
        if (c.mouseButton >= 0) plx::NotifyMouseButton(c.mouseButton, true);
        Frame();
        CPadState s;
        s.ReadPad(0, 0);
        EXPECT_EQ(s.IsConfirm(1), c.confirm) << c.swap << " " << c.padButton << " " << c.mouseButton;
        EXPECT_EQ(s.IsConfirm(0), c.confirm);  // held: a click counts for every kind of test
        EXPECT_EQ(s.IsCancelPressed(), c.cancel);
        // Everything goes up before the next row, because a button left down would be held there
        // rather than newly pressed. The mouse button needs its own release, as it is not part of
        // the controller state.
        fake->controllers[0] = ControllerState{};
        if (c.mouseButton >= 0) plx::NotifyMouseButton(c.mouseButton, false);
        Frame();
        Frame();
    }
}

TEST_F(PadStateTest, SnapshotQueries)
{
    StartWithTwoControllers();
    fake->controllers[1] = ControllerState{.buttons = host::kPadStart | host::kPadX};
    Frame();
    CPadState s;
    s.ReadAll();
    EXPECT_TRUE(s.TestStart(1));
    EXPECT_TRUE(s.TestStart(0));
    EXPECT_FALSE(s.TestStart(2));
    // The second argument of Test picks the kind of match: 1 is a press in this frame and 2, used
    // further down, a release. A kind of -1 gives false even with every mask bit set.
    EXPECT_TRUE(s.Test(1, 1));
    EXPECT_FALSE(s.Test(1, 3));
    EXPECT_FALSE(s.Test(0xFFFFFFFF, -1));
    EXPECT_TRUE(s.IsAnyButtonExceptCancelPressed());
    EXPECT_FALSE(s.IsSelectPressed());
    EXPECT_EQ(s.FindPadWithAnyPress(), 1);
    EXPECT_TRUE(s.IsConfirmButton(3));  // swapped: byte 3 confirms, byte 2 cancels
    EXPECT_TRUE(s.IsCancelButton(2));
    // Start and X stay down here, which shows that the query goes by new presses and not by held
    // buttons.
    fake->controllers[1] = ControllerState{.buttons = host::kPadStart | host::kPadX | host::kPadB};
    Frame();
    s.ReadAll();
    EXPECT_FALSE(s.IsAnyButtonExceptCancelPressed());  // only the cancel button went down
    fake->controllers[1] = ControllerState{};
    // The release shows in the snapshot of this one frame, and no pad has a press left to find,
    // hence the -1 below.
    Frame();
    s.ReadAll();
    EXPECT_TRUE(s.Test(kPadMaskStart, 2));
    EXPECT_EQ(s.FindPadWithAnyPress(), -1);

    // A snapshot that was never read knows no confirm button: byte 3, which confirms above, is
    // refused here.
    CPadState empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FALSE(empty.IsConfirmButton(3));
    EXPECT_EQ(empty.FindPadWithAnyPress(), -1);
    EXPECT_EQ(empty.Direction(), kNeutralDirectionWord);
}

// ReadAll merges the button bytes of the pads. The pressed bit survives the merge only if no other
// pad has the same button down in that frame, so the three steps go through press with press,
// press with hold, and press alone.
TEST_F(PadStateTest, SamePressOnTwoPadsMergesToHeld)
{
    StartWithTwoControllers();
    // Both pads press A in the same frame: the merge gives held without the pressed bit.
    fake->controllers[0] = ControllerState{.buttons = host::kPadA};
    fake->controllers[1] = ControllerState{.buttons = host::kPadA};
    Frame();
    CPadState s;
    s.ReadAll();
    EXPECT_EQ(s.Button(3), kPadButtonHeld);
    // A confirm on a fresh press is therefore missed when both pads press together, while the test
    // for held still finds it.
    EXPECT_FALSE(s.IsConfirm(1));
    EXPECT_TRUE(s.IsConfirm(0));
    // Pad 1 already holds A when pad 0 presses it: the merged button was down before.
    fake->controllers[0] = ControllerState{};
    Frame();
    fake->controllers[0] = ControllerState{.buttons = host::kPadA};
    Frame();
    s.ReadAll();
    EXPECT_EQ(s.Button(3), kPadButtonHeld);
    // One pad pressing alone gives a press.
    fake->controllers[0] = fake->controllers[1] = ControllerState{};
    Frame();
    fake->controllers[1] = ControllerState{.buttons = host::kPadA};
    Frame();
    s.ReadAll();
    EXPECT_EQ(s.Button(3), kPadButtonHeld | kPadButtonPressed);
}

// Pad 1 points up and pad 2 down, each with another axis of the right stick pushed, so every
// expected value tells which pad it came from. Directions are numbered as on a numeric keypad: 8
// is up and 2 is down.
TEST_F(PadStateTest, MergedDirectionFromLowestPadAnalogFromHighest)
{
    fake->controllers[0] = ControllerState{};
    fake->controllers[1] = ControllerState{};
    fake->controllers[2] = ControllerState{};
    Start();
    fake->controllers[1] = ControllerState{.buttons = host::kPadUp, .thumbRX = 30000};
    fake->controllers[2] = ControllerState{.buttons = host::kPadDown, .thumbRY = 30000};
    Frame();
    CPadState s;
    s.ReadAll();
    EXPECT_EQ(DirectionByte(s.Direction(), 0), 8);
    EXPECT_EQ(DirectionByte(s.Direction(), 1), 8);
    EXPECT_EQ(s.Analog2()[0], 0);  // pad 3 has no device; pad 2 is the last merged
    // A positive thumbRY comes out negative, so the vertical axis is turned round on its way into
    // the snapshot.
    EXPECT_EQ(s.Analog2()[1], -1);
    s.ReadAllRaw();
    EXPECT_EQ(DirectionByte(s.Direction(), 0), 8);
    // Read alone, pad 2 does give its own direction; the merge above had passed it over in favour
    // of pad 1.
    s.ReadPadRaw(2);
    EXPECT_EQ(DirectionByte(s.Direction(), 0), 2);
}

TEST(MergeDirectionWord, FirstDirectionDecides)
{
    // The lowest byte is the direction. In the second row the target already has 4 there, so the
    // source's 6 changes nothing; in the last row the source's lowest byte is 0, so there is
    // nothing to take.
    const struct {
        std::uint32_t target, source, expected;
    } cases[] = {
        {kNeutralDirectionWord, 0x00000606u, 0x00000606u},     // no direction yet: copy with edges
        {0x00FFFF04u, 0x00000606u, 0x00FFFF04u},               // a direction without edge stays
        {0x00000000u, 0x00FFFF06u, 0x00FFFF06u},               // edge bytes set: take the bare direction
        {0x00000000u, 0x00FFFF00u, 0x00000000u},               // ... only when the source shows one
    };
    for (const auto& c : cases) {
        std::uint32_t target = c.target;
        MergeDirectionWord(target, c.source);
        EXPECT_EQ(target, c.expected) << std::hex << c.target << " " << c.source;
    }
}

TEST_F(PadStateTest, InputLockLevels)
{
    StartWithTwoControllers();
    fake->controllers[0] = ControllerState{.buttons = host::kPadA};
    Frame();
    // At lock level 1 a read made for level 0 gives an empty snapshot, and ReadAll counts as such
    // a read. A read made for level 1 passes.
    PushInputLockLevel(1);
    CPadState s;
    s.ReadAll();
    EXPECT_TRUE(s.IsEmpty());
    s.ReadPad(0, 0);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_FALSE(s.IsConfirm(1));
    s.ReadPad(0, 1);
    EXPECT_TRUE(s.IsConfirm(1));
    s.ReadPlayerSecondary(0);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_TRUE(IsInputLevelActive(1));
    EXPECT_FALSE(IsInputLevelActive(0));
    PopInputLockLevel(1);
    // No frame has run since the press, so the same press is visible again: the lock gates the
    // reads and does not consume the input.
    s.ReadAll();
    EXPECT_TRUE(s.IsConfirm(1));

    // Popping replaces the first match by the last entry.
    PushInputLockLevel(1);
    PushInputLockLevel(2);
    PushInputLockLevel(1);
    PushInputLockLevel(0);   // ignored
    PushInputLockLevel(-3);  // ignored
    EXPECT_EQ(GetInputLockLevel(), 2);
    PopInputLockLevel(1);
    EXPECT_EQ(GetInputLockLevel(), 2);
    PopInputLockLevel(2);
    EXPECT_EQ(GetInputLockLevel(), 1);
    PopInputLockLevel(7);  // absent: only recomputes
    EXPECT_EQ(GetInputLockLevel(), 1);
    PopInputLockLevel(1);
    EXPECT_EQ(GetInputLockLevel(), 0);

    for (int i = 0; i < kInputLockCapacity; ++i) PushInputLockLevel(1);
    PushInputLockLevel(5);  // the 65th is ignored
    // Had the extra push been stored, the level would be 5.
    EXPECT_EQ(GetInputLockLevel(), 1);
}

TEST_F(PadStateTest, ReadOfAPadWithoutDeviceStillSeesTheMouse)
{
    Start();
    Click(plx::kMouseLeft);
    CPadState s;
    s.ReadPad(3, 0);
    EXPECT_FALSE(s.IsEmpty());
    EXPECT_TRUE(s.IsConfirm(1));
    EXPECT_EQ(DirectionByte(s.Direction(), 0), 0);
    // A player without a pad gets an empty snapshot even though the mouse button is still down.
    // GetPlayerPad answers -1 for that player and also for player number 2.
    AssignPlayerPad(1, -1, 0);
    s.ReadPlayer(1, 0);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(GetPlayerPad(1), -1);
    EXPECT_EQ(GetPlayerPad(2), -1);
}

TEST_F(PadStateTest, PlayersButtonsFollowPlayTypeAndSides)
{
    StartWithTwoControllers();
    screen.battleMode = 2;  // versus CPU, player on side 0
    fake->controllers[1] = ControllerState{.buttons = host::kPadA};
    Frame();
    // Pad 1 belongs to the side the CPU plays, so its press does not count as a player's, while
    // the queries on assigned pads or on one given pad still report it.
    EXPECT_FALSE(IsAnyPlayerButtonPressed());
    EXPECT_TRUE(IsAnyAssignedPadButtonPressed());
    EXPECT_TRUE(IsConfirmPressedOnPad(1));
    EXPECT_FALSE(IsActivePlayerConfirmPressed());
    std::uint32_t pressed = 0;
    GetPlayersPressedButtons(&pressed);
    // Button 3 gives 1 << 3 = 8 and the confirm bit adds 1, so the mask is 9.
    EXPECT_EQ(pressed, 1u | 8u);  // logical button 3 (byte 3) and the confirm bit

    fake->controllers[1] = ControllerState{};
    // An idle frame has to come between, or A would only be held in the next frame and give no
    // press.
    Frame();
    screen.battleMode = 1;  // versus player: both sides
    fake->controllers[1] = ControllerState{.buttons = host::kPadA};
    Frame();
    EXPECT_TRUE(IsAnyPlayerButtonPressed());
    EXPECT_TRUE(IsActivePlayerConfirmPressed());
    // The word is read at the time of the query: the answer changes without a new frame.
    CharaSelectSideWord(1) = 1;  // that side sits out
    EXPECT_FALSE(IsAnyPlayerButtonPressed());
    CharaSelectSideWord(1) = 0;

    fake->controllers[1] = ControllerState{};
    fake->controllers[0] = ControllerState{.buttons = host::kPadStart};
    Frame();
    EXPECT_TRUE(IsStartPressedOnPad(0));
    EXPECT_TRUE(IsActivePlayerStartPressed());
    int direction = -1;
    std::uint32_t pressedMask = 0, heldMask = 0;
    GetInputSummary(&direction, &pressedMask, &heldMask);
    EXPECT_EQ(direction, kNoDirectionEdge);
    EXPECT_EQ(pressedMask, kPadMaskStart);
    EXPECT_EQ(heldMask, kPadMaskStart);
    // Each output pointer may be null.
    GetInputSummary(nullptr, nullptr, nullptr);
}

TEST_F(PadStateTest, ActivePlayerConfirmFromTheKeyboardKey)
{
    Start();
    Key('J', true);  // entry 5 of pad 0's map
    Frame();
    EXPECT_TRUE(IsActivePlayerConfirmPressed());
    // The key is still down, but the press lasts one frame only.
    Frame();
    EXPECT_FALSE(IsActivePlayerConfirmPressed());
}

TEST_F(PadStateTest, PadConnectionCheck)
{
    Start();
    PadConnectionCheck& check = GetPadConnectionCheck();
    check.noticeSuppress = 0;
    CheckPadConnection(true);
    EXPECT_EQ(check.requestFlag, 0);  // mode 0: pad 0 is always keyboard-backed

    // Neither pad has a device, yet only player 1 is reported: exempting that player alone,
    // further down, clears the request. Each check works the flag out anew, so nothing has to be
    // cleared between the steps.
    AssignPlayerPad(0, 0, 1);
    AssignPlayerPad(1, 1, 1);
    CheckPadConnection(true);
    EXPECT_EQ(check.requestFlag, 1);
    EXPECT_EQ(check.requestedPlayer, 1);
    EXPECT_EQ(check.requestedPad, 1);

    check.noticeSuppress = 1;
    CheckPadConnection(true);
    EXPECT_EQ(check.requestFlag, 0);
    check.noticeSuppress = 0;

    SetPlayerPadExemption(1, 1);
    CheckPadConnection(false);
    EXPECT_EQ(check.requestFlag, 0);
    SetPlayerPadExemption(1, 0);

    OnlineMenuPadZeroWord() = 1;  // the online menus look at pad 0 for each player
    CheckPadConnection(true);
    EXPECT_EQ(check.requestFlag, 0);
    OnlineMenuPadZeroWord() = 0;

    fake->controllers[0] = ControllerState{};
    fake->controllers[1] = ControllerState{};
    CheckPadConnection(true);
    EXPECT_EQ(check.requestFlag, 0);

    // Both controllers are connected now, so this request comes from holdWord alone; the one after
    // it comes from the value 2 in player 0's assignment.
    check.holdWord = 1;
    CheckPadConnection(true);
    EXPECT_EQ(check.requestFlag, 1);
    check.holdWord = 0;
    AssignPlayerPad(0, 0, 2);
    CheckPadConnection(true);
    EXPECT_EQ(check.requestFlag, 1);
}

TEST_F(PadStateTest, QuitRequest)
{
    Start();
    // Back and Escape quit in scene 3 but not in scene 5, while Alt with F4 quits in scene 5 too.
    // F4 without Alt does nothing.
    const struct {
        int scene;
        std::vector<std::uint8_t> keys;
        bool quits;
    } cases[] = {
        {3, {host::kVkBack}, true},      {3, {host::kVkEscape}, true},
        {5, {host::kVkBack}, false},     {5, {host::kVkEscape}, false},
        {5, {host::kVkMenu, host::kVkF4}, true}, {3, {host::kVkF4}, false},
        {3, {}, false},
    };
    for (const auto& c : cases) {
        screen.sceneId = c.scene;
        for (std::uint8_t vk : c.keys) Key(vk, true);
        Frame();
        EXPECT_EQ(IsQuitRequested(), c.quits) << c.scene << " " << c.keys.size();
        for (std::uint8_t vk : c.keys) Key(vk, false);
        Frame();
    }
    // Select on a pad quits from the title, not under a dialog.
    screen.sceneId = 3;
    fake->controllers[0] = ControllerState{};
    Frame();
    fake->controllers[0] = ControllerState{.buttons = host::kPadBack};
    Frame();
    // No frame runs between the push and the pop, so both answers are about the same press of the
    // button.
    PushInputLockLevel(1);
    EXPECT_FALSE(IsQuitRequested());
    PopInputLockLevel(1);
    EXPECT_TRUE(IsQuitRequested());
}

}  // namespace
