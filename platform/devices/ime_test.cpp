/*
 * Drives CIme one frame at a time through scripted key callbacks and checks the text, cursor and
 * state that result. Keys holds the script, Type plays a single frame and hands back the text, and
 * the accept and cancel checks call UpdateKeyboardInput directly because they need its return
 * value. Input, initial text and length limit are set before Open.
 */
#include "platform/devices/ime.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// A scripted keyboard: keys pressed this frame and keys held.
struct Keys {
    std::set<uint32_t> pressed, held;
    // The callbacks capture this and read the sets when called, so a test can change the keys
    // after SetInput, but the Keys object must outlive the calls made on the CIme.
    CImeInput Input(bool japanese = false)
    {
        CImeInput input;
        input.pressed = [this](uint32_t vk) { return pressed.count(vk) != 0; };
        input.held = [this](uint32_t vk) { return held.count(vk) != 0 || pressed.count(vk) != 0; };
        input.japaneseLayout = japanese;
        return input;
    }
};

// Lifts the keys after the frame, so a later call with empty sets is a frame with nothing down.
// The text comes back as a copy that later edits don't change.
std::string Type(CIme& ime, Keys& keys, std::set<uint32_t> pressed, std::set<uint32_t> held = {})
{
    keys.pressed = std::move(pressed);
    keys.held = std::move(held);
    ime.UpdateKeyboardInput();
    keys.pressed.clear();
    keys.held.clear();
    return ime.GetText();
}

}  // namespace

TEST(Ime, TypingCharactersAndLayouts)
{
    struct Case {
        const char* name;
        bool japanese;
        std::set<uint32_t> pressed, held;
        const char* text;
    };
    // Codes 96 to 105 are the numeric pad digits, so 100 gives 100 - 96 = 4. With Q and B down in
    // one frame only the lower code goes in.
    const Case cases[] = {
        {"letter", false, {'A'}, {}, "a"},
        {"capital", false, {'A'}, {16}, "A"},
        {"first letter wins", false, {'Q', 'B'}, {}, "b"},
        {"shift 2 other layout", false, {'2'}, {16}, "@"},
        {"shift 2 japanese", true, {'2'}, {16}, "\""},
        {"shift 0 japanese falls to the digit", true, {'0'}, {16}, "0"},
        {"digit", false, {'7'}, {}, "7"},
        {"numeric pad digit", false, {100}, {}, "4"},
        {"numeric pad star", false, {0x6A}, {}, "*"},
        {"oem 1 japanese", true, {0xBA}, {}, ":"},
        {"oem 1 other", false, {0xBA}, {}, ";"},
        {"0xE2 other has none", false, {0xE2}, {}, ""},
        {"0xE2 japanese shift", true, {0xE2}, {16}, "_"},
        {"space", false, {0x20}, {}, " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Keys keys;
        CIme ime;
        ime.SetInput(keys.Input(c.japanese));
        ASSERT_TRUE(ime.Open());
        EXPECT_EQ(Type(ime, keys, c.pressed, c.held), c.text);
    }
}

TEST(Ime, LengthLimitAndHeldKeysRepeat)
{
    Keys keys;
    CIme ime;
    ime.SetInput(keys.Input());
    ime.SetInitialText("abcdefghijklmnop");  // 16 characters
    ASSERT_TRUE(ime.Open());
    EXPECT_FALSE(ime.Open());
    EXPECT_EQ(ime.GetCursor(), 16);
    EXPECT_EQ(Type(ime, keys, {'Z'}), "abcdefghijklmnop");

    // Backspace held for 30 frames deletes on frames 1, 25 and 29.
    std::string before = ime.GetText();
    std::set<int> deletions;
    for (int frame = 1; frame <= 30; ++frame) {
        const std::string after = Type(ime, keys, {}, {8});
        if (after != before) deletions.insert(frame);
        before = after;
    }
    // The first repeat comes 24 frames after the press and the second 4 frames later; three
    // deletions take 16 characters to 13.
    EXPECT_EQ(deletions, (std::set<int>{1, 25, 29}));
    EXPECT_EQ(before, "abcdefghijklm");

    // Left moves back; Delete removes at the cursor; a letter goes in at the cursor.
    Type(ime, keys, {}, {37});
    // A frame with Left up ends the hold; otherwise the next call would continue it instead of
    // being a new press. Two presses take the cursor from 13 to 11.
    Type(ime, keys, {});
    Type(ime, keys, {}, {37});
    EXPECT_EQ(ime.GetCursor(), 11);
    EXPECT_EQ(Type(ime, keys, {}, {46}), "abcdefghijkm");
    EXPECT_EQ(Type(ime, keys, {'X'}), "abcdefghijkxm");
    EXPECT_EQ(ime.GetCursor(), 12);
}

TEST(Ime, TwoByteCharacters)
{
    Keys keys;
    CIme ime;
    ime.SetInput(keys.Input());
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // escape before it.
    ime.SetInitialText("a\x82\xA0" "b");
    ASSERT_TRUE(ime.Open());
    Type(ime, keys, {}, {37});
    // The cursor counts bytes: the text has 1 + 2 + 1 = 4, and one step left over b gives 3.
    EXPECT_EQ(ime.GetCursor(), 3);
    // Backspace behind the two-byte character removes both bytes.
    EXPECT_EQ(Type(ime, keys, {}, {8}), "ab");
    EXPECT_EQ(ime.GetCursor(), 1);

    CIme second;
    second.SetInput(keys.Input());
    second.SetInitialText("\x82\xA0" "c");
    ASSERT_TRUE(second.Open());
    Type(second, keys, {}, {37});
    Type(second, keys, {});
    Type(second, keys, {}, {37});
    EXPECT_EQ(second.GetCursor(), 0);
    // Delete in front of it removes both bytes.
    EXPECT_EQ(Type(second, keys, {}, {46}), "c");

    // An initial text cut inside a two-byte character loses the broken half.
    CIme third;
    // 254 + 2 = 256 bytes, one more than fits, so the cut falls between the two bytes and the
    // first of them must go as well.
    std::string longText(254, 'x');
    longText += "\x82\xA0";
    third.SetInput(keys.Input());
    third.SetMaxLength(300);
    third.SetInitialText(longText.c_str());
    ASSERT_TRUE(third.Open());
    EXPECT_EQ(std::string(third.GetText()).size(), 254u);
    EXPECT_EQ(Type(third, keys, {'A'}).size(), 255u);
    EXPECT_EQ(Type(third, keys, {'A'}).size(), 255u);  // never beyond 255 bytes
}

TEST(Ime, AcceptAndCancel)
{
    Keys keys;
    CIme ime;
    ime.SetInput(keys.Input());
    ime.SetInitialText("room");
    ASSERT_TRUE(ime.Open());
    keys.pressed = {13, 'S'};
    EXPECT_FALSE(ime.UpdateKeyboardInput());
    EXPECT_EQ(ime.GetState(), CIme::kAccepted);
    EXPECT_FALSE(ime.IsOpen());
    char result[16];
    ASSERT_TRUE(ime.CopyResult(result, sizeof result));
    EXPECT_STREQ(result, "room");  // taken before the frame's edit
    EXPECT_FALSE(ime.CopyResult(result, 4));
    EXPECT_FALSE(ime.UpdateKeyboardInput());

    keys.pressed = {27};
    ASSERT_TRUE(ime.Open());
    EXPECT_FALSE(ime.UpdateKeyboardInput());
    EXPECT_EQ(ime.GetState(), CIme::kCancelled);
    EXPECT_FALSE(ime.CopyResult(result, sizeof result));

    // The pad's confirm counts unless its mapped key was pressed on the keyboard.
    bool confirm = true;
    CImeInput input = keys.Input();
    // With confirm true throughout, only the Z key decides: the frame with Z down stays open, the
    // next one without it accepts.
    input.confirmButton = [&] { return confirm; };
    input.confirmKey = 'Z';
    ime.SetInput(input);
    keys.pressed = {'Z'};
    ASSERT_TRUE(ime.Open());
    EXPECT_TRUE(ime.UpdateKeyboardInput());
    keys.pressed.clear();
    EXPECT_FALSE(ime.UpdateKeyboardInput());
    EXPECT_EQ(ime.GetState(), CIme::kAccepted);
}

TEST(Ime, TheOnScreenKeyboardOpensOnlyForTheStorefrontsControllerTypes)
{
    for (int32_t type = -1; type <= 16; ++type) {
        // The gaps matter too: 6, 7, 9, 11 and 15 must answer false, as must -1 and 16 just
        // outside.
        const bool expected = (type >= 0 && type <= 5) || type == 8 || type == 10 || (type >= 12 && type <= 14);
        EXPECT_EQ(IsGamepadKeyboardController(type), expected) << type;
    }
    // Without a storefront keyboard the typing stays with the keyboard.
    Keys keys;
    CIme ime;
    ime.SetInput(keys.Input());
    ASSERT_TRUE(ime.Open());
    ime.ShowGamepadInput();
    ime.OnGamepadTextDismissed(true, "ignored");
    EXPECT_STREQ(ime.GetText(), "") << "a dismissal without a shown keyboard changes nothing";
}
