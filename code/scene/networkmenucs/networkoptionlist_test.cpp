// The online menus' pick list driven by a scripted controller on pad 0: where each layout kind puts
// its window and how many rows it shows, confirm on entries that can and cannot be taken, cancel,
// the auto-confirm, and left and right on the entry under the cursor only.
#include "code/scene/networkmenucs/networkoptionlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "code/scene/networkmenucs/ranking/menupadtestfixture.h"
#include "code/scene/networkmenucs/resources/widgets/netsettinglistvisual.h"
#include "librariesandsdks/gamelibrary/testing/systemsoundprobe.h"

namespace {

class OptionListTest : public OnlineMenuPadTest {
protected:
    void UpdateScreen() override
    {
        sounds.NextFrame();
        list.Update();
    }
    // `count` entries "entry i"; entries in `withOptions` carry three options, entries in
    // `selectable` can be taken.
    void AddEntries(int32_t count, const std::vector<int32_t>& withOptions, const std::vector<int32_t>& selectable)
    {
        for (int32_t i = 0; i < count; ++i) {
            const bool hasOptions = std::find(withOptions.begin(), withOptions.end(), i) != withOptions.end();
            const bool canTake = std::find(selectable.begin(), selectable.end(), i) != selectable.end();
            list.AddEntry("entry " + std::to_string(i), hasOptions ? std::vector<std::string>{"a", "b", "c"} : std::vector<std::string>{},
                          {}, 0, i, canTake);
        }
    }
    // Holds a button for one frame and reports whether the frame played the sound.
    bool PressPlays(uint16_t button, int sound)
    {
        fake->controllers[0] = host::ControllerState{.buttons = button};
        Step();
        const bool played = sounds.Played(sound);
        fake->controllers[0] = host::ControllerState{};
        Step();
        return played;
    }

    SystemSoundProbe sounds;
    CNetworkSettingListVisual window;
    CNetworkOptionList list;
};

}  // namespace

TEST_F(OptionListTest, EachLayoutKindPlacesItsWindowAndShowsItsRows)
{
    struct Case {
        int32_t kind;
        int32_t entries;
        int32_t x, y;
        int32_t visible, shown;
        bool wide;
    };
    // Kind 1 centres its rows shown beside the panel (x grows by 28 for the caption column).
    const Case cases[] = {
        {0, 3, 640, 76, 12, 3, false},
        {0, 13, 640, 76, 12, 12, true},
        {2, 13, 640, 76, 13, 13, false},
        {2, 14, 640, 76, 13, 13, true},
        {1, 4, 818 + 28, 424 - (4 * 40 + 156) / 2, 12, 4, true},
        {7, 2, 640, 360, 12, 2, false},
    };
    for (const Case& c : cases) {
        list.Reset();
        list.Clear();
        AddEntries(c.entries, {}, {});
        list.Open(c.kind, &window, 5, "caption", 100);
        EXPECT_EQ(list.state, CNetworkOptionList::kInput);
        EXPECT_EQ(list.VisibleRows(), c.visible) << "kind " << c.kind;
        EXPECT_EQ(list.GetSize().entries, c.entries);
        EXPECT_EQ(list.GetSize().shown, c.shown) << "kind " << c.kind << ", " << c.entries << " entries";
        EXPECT_EQ(window.x, c.x) << "kind " << c.kind;
        EXPECT_EQ(window.y, c.y) << "kind " << c.kind;
        EXPECT_EQ(window.Width(), c.wide ? 880 : 840) << "kind " << c.kind << ", " << c.entries << " entries";
        EXPECT_EQ(window.layer, 100);
        EXPECT_EQ(window.state, SettingListVisualState::kOpening) << "the window opens with its key guide";
        EXPECT_FLOAT_EQ(window.scale, 0.7f) << "no entry has options";
    }
    list.Reset();
    list.Clear();
    AddEntries(2, {1}, {});
    list.Open(0, &window, 5, nullptr, 100);
    EXPECT_FLOAT_EQ(window.scale, 0.5f);
    EXPECT_EQ(list.caption, "");
}

TEST_F(OptionListTest, OnlySelectableEntriesAreTakenWhileCancelAlwaysLeaves)
{
    AddEntries(3, {}, {1});
    list.Open(0, &window, 5, "caption", 100);
    EXPECT_FALSE(PressPlays(host::kPadA, 156)) << "entry 0 cannot be taken";
    EXPECT_EQ(list.state, CNetworkOptionList::kInput);
    EXPECT_EQ(list.result, CNetworkOptionList::kResultNone);
    EXPECT_TRUE(PressPlays(host::kPadDown, 150));
    ASSERT_EQ(list.CursorEntry(), 1);
    EXPECT_TRUE(PressPlays(host::kPadA, 156));
    EXPECT_EQ(list.state, CNetworkOptionList::kDecided);
    EXPECT_EQ(list.result, CNetworkOptionList::kResultChosen);
    // Decided, the list waits for its owner; a restart takes input again.
    Press(host::kPadDown);
    EXPECT_EQ(list.CursorEntry(), 1);
    list.Restart();
    EXPECT_EQ(list.result, CNetworkOptionList::kResultNone);
    EXPECT_EQ(list.decidedResult, CNetworkOptionList::kResultChosen);
    Press(host::kPadDown);
    EXPECT_TRUE(PressPlays(host::kPadB, 143)) << "cancel on an entry that cannot be taken";
    EXPECT_EQ(list.result, CNetworkOptionList::kResultCancelled);
    EXPECT_EQ(list.decidedResult, CNetworkOptionList::kResultCancelled);
}

TEST_F(OptionListTest, AutoConfirmTakesTheEntryUnderTheCursorInTheFirstFrameWithoutASound)
{
    AddEntries(2, {}, {0});
    list.Open(0, &window, 5, "caption", 100);
    list.autoConfirm = 1;
    // The player's press is not read: the cursor stays and no sound plays.
    EXPECT_FALSE(PressPlays(host::kPadDown, 150));
    EXPECT_EQ(list.state, CNetworkOptionList::kDecided);
    EXPECT_EQ(list.result, CNetworkOptionList::kResultChosen);
    EXPECT_EQ(list.CursorEntry(), 0);
    EXPECT_FALSE(sounds.Played(156));

    // On an entry that cannot be taken the auto-confirm waits, and no cancel is read either.
    list.Reset();
    list.Clear();
    AddEntries(2, {}, {1});
    list.Open(0, &window, 5, "caption", 100);
    list.autoConfirm = 1;
    EXPECT_FALSE(PressPlays(host::kPadB, 143));
    EXPECT_EQ(list.state, CNetworkOptionList::kInput);
}

TEST_F(OptionListTest, LeftAndRightStepOnlyTheEntryUnderTheCursor)
{
    AddEntries(3, {0, 1}, {});
    list.Open(0, &window, 5, "caption", 100);
    const CNetworkOptionEntry& first = list.entries[0];
    const CNetworkOptionEntry& second = list.entries[1];
    EXPECT_EQ(first.ArrowCode(), 2);
    EXPECT_EQ(first.ColourCode(), 0);
    EXPECT_TRUE(PressPlays(host::kPadRight, 150));
    EXPECT_EQ(first.optionIndex, 1);
    EXPECT_EQ(first.ArrowCode(), 3);
    EXPECT_EQ(first.ColourCode(), 1) << "off its default";
    EXPECT_EQ(second.optionIndex, 0);
    // A fresh press wraps from the first option to the last.
    Press(host::kPadLeft);
    Press(host::kPadLeft);
    EXPECT_EQ(first.optionIndex, 2);
    EXPECT_EQ(first.ArrowCode(), 4);
    // An entry without options ignores left and right.
    Press(host::kPadDown);
    Press(host::kPadDown);
    ASSERT_EQ(list.CursorEntry(), 2);
    EXPECT_FALSE(PressPlays(host::kPadRight, 150));
    EXPECT_EQ(list.entries[2].optionIndex, 0);
    EXPECT_EQ(list.entries[2].ArrowCode(), 0);
    EXPECT_EQ(first.optionIndex, 2);
    EXPECT_EQ(second.optionIndex, 0);
    // A locked entry keeps its option and greys both arrows.
    Press(host::kPadUp);
    list.entries[1].locked = 1;
    EXPECT_FALSE(PressPlays(host::kPadRight, 150));
    EXPECT_EQ(second.optionIndex, 0);
    EXPECT_EQ(second.ArrowCode(), 1);
    EXPECT_EQ(second.ColourCode(), 3);
}

TEST_F(OptionListTest, AValueOfOneGivenWithOptionsIsKeptAsZero)
{
    list.AddEntry("plain", {}, {}, 0, 1, true);
    list.AddEntry("with options", {"a", "b"}, {12, 13}, 1, 1, true);
    list.AddEntry("with options", {"a", "b"}, {}, 0, 5, true);
    EXPECT_EQ(list.entries[0].value, 1);
    EXPECT_EQ(list.entries[1].value, 0);
    EXPECT_EQ(list.entries[2].value, 5);
    EXPECT_EQ(list.entries[1].OptionValue(), 13) << "the default option's value";
    EXPECT_EQ(list.entries[2].OptionValue(), 0);
}
