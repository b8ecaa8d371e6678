// The online text entry: which ends give which results, the checks, and the text read back; and
// the date text of a stored time.
#include "code/scene/networkmenucs/networkmenuimedialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "code/scene/networkmenucs/rtcdatetext.h"
#include "code/toolfunc/wordfilter.h"
#include "platform/system/rtctick.h"

namespace {

// Windows virtual-key codes, the numbers the input callbacks are asked about.
constexpr uint32_t kImeEnterKey = 0x0D;
constexpr uint32_t kImeEscapeKey = 0x1B;

// The keys the fake input reports as pressed, shared by the fixture's callback and Press.
std::set<uint32_t> g_pressed;

// The word filter is one global object, so the fixture keeps a copy and puts it back; otherwise
// the banned word "bad" would leak into other tests.
class ImeDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = GetWordFilter();
        CWordFilter& filter = GetWordFilter();
        filter = CWordFilter{};
        filter.SetCodePageType(0);
        filter.LoadBannedWordsFromText("bad");
        filter.LoadBannedPhoneNumbersFromText("");
        filter.NormalizeBannedWords();
        CImeInput input;
        // The set is looked up at each call, so changing g_pressed is enough to change what the
        // dialog sees.
        input.pressed = [](uint32_t vk) { return g_pressed.count(vk) != 0; };
        input.held = [](uint32_t) { return false; };
        dialog.ime.SetInput(input);
        g_pressed.clear();
    }
    void TearDown() override { GetWordFilter() = saved; }
    // One frame with the key down.
    void Press(uint32_t vk)
    {
        // The key is down for exactly one Update; clearing it afterwards keeps the next frame from
        // seeing it again.
        g_pressed = {vk};
        dialog.Update();
        g_pressed.clear();
    }
    CWordFilter saved;
    CNetworkMenuImeDialog dialog;
};

// One dialog runs through all rows, so the Reset at the end of each row is also part of what is
// tested.
TEST_F(ImeDialog, EachEndGivesItsResult)
{
    // The result is written as its stored number, for example 2 for kEmptyRefused and 5 for
    // kCancelled; accepted is the expected resultText, empty unless the result is 4.
    struct Case {
        const char* name;
        const char* text;
        bool validate, requireText;
        uint32_t key;
        int32_t result;
        const char* accepted;
    };
    // The two "so bad" rows differ only in validate: the same text gives 3 with the check and 4
    // without it.
    const Case cases[] = {
        {"empty, text required", "", false, true, kImeEnterKey, 2, ""},
        {"banned word checked", "so bad", true, false, kImeEnterKey, 3, ""},
        {"banned word unchecked", "so bad", false, false, kImeEnterKey, 4, "so bad"},
        {"clean word checked", "room", true, true, kImeEnterKey, 4, "room"},
        {"cancelled", "room", true, false, kImeEscapeKey, 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(dialog.Start(c.text, c.validate));
        EXPECT_EQ(dialog.state, ImeDialogState::kEditing);
        EXPECT_EQ(dialog.result, 1);
        EXPECT_EQ(dialog.maxLength, 16);
        // Start sets requireText to 0, so the row's value has to be written after it.
        dialog.requireText = c.requireText ? 1 : 0;
        // A frame without a key must not end the entry.
        dialog.Update();
        EXPECT_EQ(dialog.state, ImeDialogState::kEditing) << "still editing";
        Press(c.key);
        EXPECT_EQ(dialog.state, ImeDialogState::kFinished);
        EXPECT_EQ(dialog.result, c.result);
        EXPECT_EQ(dialog.resultText, c.accepted);
        dialog.Reset();
    }
    // Waiting for the text input to end: once it has closed, result 6.
    ASSERT_TRUE(dialog.Start("x", false));
    dialog.state = ImeDialogState::kClosingInput;
    dialog.Update();
    EXPECT_EQ(dialog.state, ImeDialogState::kClosingInput);
    // Escape during kEditing would give 5; in kClosingInput the same key gives 6.
    Press(kImeEscapeKey);
    EXPECT_EQ(dialog.state, ImeDialogState::kFinished);
    EXPECT_EQ(dialog.result, 6);
}

TEST_F(ImeDialog, AStartWhileTheInputIsOpenIsRefusedAndTheTextReadsBackTerminated)
{
    // The 16-character limit does not shorten an initial text: 256 letters go in and 255 come
    // back.
    ASSERT_TRUE(dialog.Start(std::string(256, 'a').c_str(), false));
    // The text input holds at most 255 bytes and the terminator.
    EXPECT_EQ(std::string(dialog.GetText()), std::string(255, 'a'));
    // Reset leaves the text input open, which is what makes the next Start fail although the
    // dialog is idle.
    dialog.Reset();
    EXPECT_FALSE(dialog.Start("other", true));
    EXPECT_EQ(dialog.state, ImeDialogState::kIdle);
    EXPECT_EQ(dialog.result, 0);
    EXPECT_EQ(std::string(dialog.GetText()), std::string(255, 'a')) << "the open input goes on";
}

}  // namespace

namespace {

TEST(RtcDateText, NoTimeIsEmptyAndATimeIsItsLocalCalendar)
{
    EXPECT_EQ(FormatRtcDateText(0), "");
    const int64_t seconds = 1700000000;
    // The expected text is built from the calendar conversion instead of a fixed string, so the
    // test holds in any time zone.
    const RtcCalendar c = TimeToCalendar(seconds);
    char expected[40];
    std::snprintf(expected, sizeof expected, "%04d/%02d/%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour,
                  c.minute, c.second);
    EXPECT_EQ(FormatRtcDateText(seconds), expected);
    // Ten characters of date, one space and eight of time make 19.
    EXPECT_EQ(FormatRtcDateText(seconds).size(), 19u);
}

}  // namespace
