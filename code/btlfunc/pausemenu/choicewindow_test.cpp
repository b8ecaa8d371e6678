/*
 * Plays the training menu's part towards the choice window, one input frame at a time, and checks
 * the cursor, the visible rows, the result and the sounds asked for. The window is a single object
 * for the program, so the fixture resets it before each test. A test fills the list, runs the
 * opening to its end, presses, and updates on until the window has closed.
 */
#include "code/btlfunc/pausemenu/choicewindow.h"

#include <gtest/gtest.h>

namespace {

class ChoiceWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ChoiceWindow() = CHOICE_WINDOW{};
        SetChoiceWindowSound([this](int32_t e) { sounds.push_back(e); });
    }
    // The recording function holds this fixture's address, so it has to go before the fixture
    // does.
    void TearDown() override { SetChoiceWindowSound(nullptr); }

    static void Fill(int n)
    {
        std::vector<std::string> entries;
        for (int i = 0; i < n; ++i) entries.push_back(std::to_string(i));
        SetChoiceWindowEntries(entries);
    }
    static void OpenFully(int32_t index, int32_t kind = 0)
    {
        OpenChoiceWindow(index, kind);
        while (ChoiceWindow().state == CHOICE_WINDOW::kOpening) UpdateChoiceWindow();
    }
    static void Press(int32_t direction, bool confirm = false, bool cancel = false, bool square = false)
    {
        CHOICE_WINDOW& w = ChoiceWindow();
        w.direction = direction;
        w.confirm = confirm;
        w.cancel = cancel;
        w.square = square;
        UpdateChoiceWindow();
        w.direction = 0;
        w.confirm = w.cancel = w.square = 0;
    }
    std::vector<int32_t> sounds;
};

} // namespace

TEST_F(ChoiceWindowTest, OpeningScrollsAndPageMovesStopAtTheEnds)
{
    Fill(30);
    OpenFully(28);
    // 13 of the 30 entries fit, so the last possible first row is 30 - 13 = 17, although the
    // cursor stands at 28.
    EXPECT_EQ(ChoiceWindow().firstVisible, 17);
    EXPECT_EQ(ChoiceWindowRows().front().index, 17);
    EXPECT_EQ(ChoiceWindowRows().back().index, 29);

    struct Case {
        int32_t from, direction, to;
    };
    for (const Case c : {Case{0, 6, 13}, Case{29, 6, 0}, Case{0, 4, 29}, Case{0, 8, 29}, Case{29, 2, 0}, Case{5, 2, 6}}) {
        // Opening does nothing on an open window, so the flag is dropped by hand between cases.
        ChoiceWindow().open = 0;
        OpenFully(c.from);
        Press(c.direction);
        EXPECT_EQ(ChoiceWindow().cursor, c.to) << c.from << " dir " << c.direction;
        EXPECT_GE(ChoiceWindow().cursor, ChoiceWindow().firstVisible);
        EXPECT_LT(ChoiceWindow().cursor, ChoiceWindow().firstVisible + CHOICE_WINDOW::kVisible);
    }
    EXPECT_EQ(sounds, std::vector<int32_t>(6, 150));
}

TEST_F(ChoiceWindowTest, ConfirmCancelAndSquare)
{
    Fill(21);
    OpenFully(7, 1);
    ChoiceWindow().defaultIndex = 0;
    Press(0, false, false, true);  // square walks back to the default
    EXPECT_EQ(ChoiceWindow().cursor, 0);
    EXPECT_EQ(ChoiceWindow().firstVisible, 0);
    Press(2);
    Press(0, false, true);  // cancel keeps the opening index
    while (ChoiceWindow().open) UpdateChoiceWindow();
    EXPECT_EQ(ChoiceWindow().resultReady, 1);
    EXPECT_EQ(ChoiceWindow().result, 7);
    EXPECT_EQ(ChoiceWindow().cancelled, 1);
    // 156 is the square's jump, 150 the move down and 143 the cancel; the updates while closing
    // ask for no further sound.
    EXPECT_EQ(sounds, (std::vector<int32_t>{156, 150, 143}));

    OpenFully(3);
    EXPECT_EQ(ChoiceWindow().resultReady, 0);
    Press(2);
    Press(0, true);
    while (ChoiceWindow().open) UpdateChoiceWindow();
    EXPECT_EQ(ChoiceWindow().result, 4);
    EXPECT_EQ(ChoiceWindow().cancelled, 0);

    // An empty list never opens.
    SetChoiceWindowEntries({});
    OpenChoiceWindow(0, 0);
    EXPECT_EQ(ChoiceWindow().open, 0);
}
