// Keyboard players' battle keys with repeat and history, the key guide and the key names.
#include "code/padinput/padlayer_testfixture.h"

#include <cstring>
#include <vector>

namespace {

// Traces the repeat rule: the counter is 0 in the press frame and frame - 1 after it, so multiples
// of 4 above 20 fall in frames 25, 29, 33 and 37; frame 41 would be next.
TEST_F(PadLayerTest, HeldBattleKeyRepeatsIn25thFrameThenEveryFourth)
{
    Start();
    Key('U', true);  // player 0, button 1
    std::vector<int> repeated, edges;
    for (int frame = 1; frame <= 40; ++frame) {
        Frame();
        if (GetKeyboardButtonState().pressedOrRepeated[0][4][0]) repeated.push_back(frame);
        if (GetKeyboardButtons(0) == 1) edges.push_back(frame);
    }
    EXPECT_EQ(repeated, (std::vector<int>{1, 25, 29, 33, 37}));
    EXPECT_EQ(edges, (std::vector<int>{1}));
    EXPECT_EQ(GetKeyboardButtonState().holdCounter[0][4][0], 39);
}

// With up, down and right held, the vertical pair drops out and right alone leaves 6.
TEST_F(PadLayerTest, OppositeBattleDirectionsCancel)
{
    Start();
    const struct {
        std::vector<std::uint8_t> keys;
        int direction;
    } cases[] = {
        {{'W'}, 8}, {{'W', 'D'}, 9}, {{'S', 'A'}, 1}, {{'W', 'S'}, 0}, {{'W', 'S', 'D'}, 6}, {{'A', 'D'}, 0}, {{}, 0},
    };
    for (const auto& c : cases) {
        for (std::uint8_t vk : {'W', 'A', 'S', 'D'}) Key(vk, false);
        for (std::uint8_t vk : c.keys) Key(vk, true);
        Frame();
        EXPECT_EQ(GetKeyboardDirection(0), c.direction) << c.keys.size();
    }
    Key('W', true);
    Key('S', true);
    // Without cancelling, 30 frames would bring the counters to 29, with a repeat in frame 25.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(GetKeyboardButtonState().holdCounter[0][0][0], 0);  // counters restart
    EXPECT_EQ(GetKeyboardButtonState().holdCounter[0][2][0], 0);
    EXPECT_EQ(GetKeyboardPressedDirection(0), 0);
}

TEST_F(PadLayerTest, HistoryOffsetReadsEarlierFrames)
{
    Start();
    Key('I', true);  // button 2
    Frame();
    Key('I', false);
    Key('W', true);
    // Three frames after the press frame put that press in slot 3; up was not yet held there,
    // hence direction 0 below.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(GetKeyboardButtons(0), 0);
    EXPECT_EQ(GetKeyboardDirection(0), 8);
    GetKeyboardButtonState().historyOffset = 3;
    EXPECT_EQ(GetKeyboardButtons(0), 2);
    EXPECT_EQ(GetKeyboardDirection(0), 0);
    GetKeyboardButtonState().historyOffset = 99;  // read as this frame
    EXPECT_EQ(GetKeyboardDirection(0), 8);
}

TEST_F(PadLayerTest, ShortcutKeysGiveButtonCombinations)
{
    // Key table 1 holds eight keys a player; the shortcut slots 8..13 follow them in the row.
    uint8_t* row = GetSystemSettingData().KeyTable1(0);
    // Slots 8, 11, 12 and 13 stand for bits 3, bits 7, all four buttons and the extra key.
    row[8] = 'Z';
    row[11] = 'X';
    row[12] = 'C';
    row[13] = 'V';
    Start();
    const struct {
        std::vector<std::uint8_t> keys;
        int buttons;
    } cases[] = {
        {{'Z'}, 3}, {{'X'}, 7}, {{'U', 'J'}, 9}, {{'C'}, 15}, {{'C', 'V'}, 31}, {{'V'}, 16},
    };
    for (const auto& c : cases) {
        for (std::uint8_t vk : c.keys) Key(vk, true);
        Frame();
        EXPECT_EQ(GetKeyboardButtons(0), c.buttons);
        // In a press frame the repeat flag and the edge flag are both set, so the two getters
        // agree here.
        EXPECT_EQ(IsKeyboardExtraKeyPressed(0), (c.buttons & 16) != 0);
        // The frame after the release matters: C and V occur in two cases each and need a new
        // press edge.
        for (std::uint8_t vk : c.keys) Key(vk, false);
        Frame();
    }
    EXPECT_EQ(GetKeyboardButtons(2), 0);
    EXPECT_EQ(GetKeyboardDirection(-1), 0);
}

// The switch is read anew in each update. The up key is held throughout, so turning the player on
// shows it without a new press, and turning it off blanks it from that frame.
TEST_F(PadLayerTest, SecondKeyboardPlayerFollowsTheSettingsSwitch)
{
    Start();
    Key(host::kVkUp, true);
    Frame();
    EXPECT_EQ(GetKeyboardDirection(1), 0);
    GetSystemSettingData().SetSecondKeyboardPlayer(1);
    Frame();
    EXPECT_EQ(GetKeyboardDirection(1), 8);
    GetSystemSettingData().SetSecondKeyboardPlayer(0);
    Frame();
    EXPECT_EQ(GetKeyboardDirection(1), 0);
    EXPECT_EQ(GetKeyboardButtonState().held[1][0][0], 0);
}

TEST_F(PadLayerTest, KeyboardPlayersIdleWhileOverlayIsShown)
{
    Start();
    Key('W', true);
    Frame();
    plx::Steam::overlayActive = 1;
    // The shift runs before the overlay check, so the held W moves to slot 1 while slot 0 is
    // cleared.
    Frame();
    EXPECT_EQ(GetKeyboardDirection(0), 0);
    EXPECT_EQ(GetKeyboardButtonState().held[0][0][1], 1);  // history keeps the earlier frame
}

// Command 1 lists its directions as up, left, down, right, which the default map binds to W, A, S,
// D.
TEST_F(PadLayerTest, KeyGuideIconsOfDefaultMap)
{
    const KeyGuideIcons move = GetKeyGuideIcons(1, 0);
    const KeyGuideIcons confirm = GetKeyGuideIcons(5, 0);  // a second result does not overwrite the first
    EXPECT_EQ(move.icons, (std::array<int, 5>{KeyToIcon('W'), KeyToIcon('A'), KeyToIcon('S'), KeyToIcon('D'), -1}));
    // W is the 23rd letter and the letters open the icon table, so its number is 22.
    EXPECT_EQ(move.icons[0], 22);
    EXPECT_EQ(confirm.icons, (std::array<int, 5>{KeyToIcon('J'), -1, -1, -1, -1}));
    EXPECT_EQ(GetKeyGuideIcons(3, 1).icons, (std::array<int, 5>{KeyToIcon(host::kVkLeft), KeyToIcon(host::kVkRight), -1, -1, -1}));
    EXPECT_EQ(GetKeyGuideIcons(13, 0).icons[0], -1);  // entry 14 has no key
    EXPECT_EQ(GetKeyGuideIcons(1, 2).icons[0], -1);
    EXPECT_EQ(GetKeyGuideIcons(16, 0).icons[0], -1);
    EXPECT_EQ(GetKeyGuideIcons(99, 0).icons[0], -1);
}

// Cell positions follow from the row lengths: 0x6C is icon 63, column 5 of row 5, so x is 5 * 32 =
// 160 and y is 224 + 5 * 32 = 384.
TEST(KeyGuideIcons, CellsOfTheKeyGuideTexture)
{
    const struct {
        int vk, icon, x, y;
    } cases[] = {
        {'A', 0, 0, 224},     {'M', 12, 384, 224}, {'N', 13, 0, 256},     {'1', 26, 0, 288},
        {'0', 35, 288, 288},  {0x70, 36, 0, 320},  {0x60, 57, 288, 352},  {0x6C, 63, 160, 384},
        {0x1B, 74, 320, 416}, {0xDC, 86, 352, 448}, {0x26, 87, 0, 480},   {0xA5, 96, 288, 480},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyToIcon(c.vk), c.icon) << c.vk;
        EXPECT_EQ(GetKeyIconX(c.icon), c.x) << c.vk;
        EXPECT_EQ(GetKeyIconY(c.icon), c.y) << c.vk;
        EXPECT_EQ(GetKeyIconWidth(c.icon), 32);
    }
    EXPECT_EQ(KeyToIcon(0x2C), -1);
    EXPECT_EQ(KeyToIcon(0), -1);
    EXPECT_EQ(GetKeyIconX(97), 0);
    EXPECT_EQ(GetKeyIconY(97), 0);
    EXPECT_EQ(GetKeyIconWidth(97), 1);
    EXPECT_EQ(GetKeyIconHeight(97), 1);
}

TEST(KeyNames, NamedKeys)
{
    // Counting over all codes catches a name added or lost by accident, which the sample below
    // could miss.
    int named = 0;
    for (int vk = 0; vk < 256; ++vk) named += IsNamedKey(vk) ? 1 : 0;
    EXPECT_EQ(named, 87);
    const struct {
        int vk;
        const char* name;
    } cases[] = {
        {8, "Back"}, {13, "Return"}, {37, "\x81\xA9"}, {40, "\x81\xAB"}, {'7', "7"}, {'Q', "Q"},
        {101, "Num5"}, {108, "NumEnter"}, {119, "F8"}, {163, "RightCtrl"}, {186, ":"}, {192, "@"}, {221, "]"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(GetKeyName(c.vk), nullptr) << c.vk;
        EXPECT_STREQ(GetKeyName(c.vk), c.name);
    }
    EXPECT_EQ(GetKeyName(120), nullptr);  // F9
    EXPECT_EQ(GetKeyName(220), nullptr);
    EXPECT_EQ(GetKeyName(-1), nullptr);
    EXPECT_EQ(GetKeyName(256), nullptr);
}

TEST_F(PadLayerTest, PrintScreenRequestsAScreenshot)
{
    Start();
    Key(host::kVkSnapshot, true);
    plx::TakeKeyboardSnapshot();
    EXPECT_TRUE(CheckScreenshotKey());
    EXPECT_TRUE(IsScreenshotRequested());
    // Cleared so that the last check can tell a new request from the first one.
    SetScreenshotRequest(0);
    // This second snapshot finds the key still down, which no longer counts as a press.
    plx::TakeKeyboardSnapshot();
    EXPECT_FALSE(CheckScreenshotKey());  // held, not pressed again
    EXPECT_FALSE(IsScreenshotRequested());
}

}  // namespace
