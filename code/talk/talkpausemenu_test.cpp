/*
 * Drives the pause menu through its public calls, with small lambdas in place of the host's dialog
 * window and screen parts. Each test adds items, opens the menu and steps it with Update, because
 * Open leads to the open state only after several updates; the checks then read back result,
 * state, cursor and openness. Answers, questions and recorded draw calls pass through globals. The
 * last test looks only at what Draw asks of three screen parts.
 */
#include "code/talk/talkpausemenu.h"

#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

namespace {

// A yes/no window whose answer the test sets.
int32_t g_answer = 0;
std::string g_question;

// Rows and actions both run from 0 to items - 1. The five updates are the whole opening: four
// raise the openness by 0.25 each and the fifth moves the state to open, so input counts as soon
// as this returns.
void OpenMenuWith(CTalkModePauseMenu& menu, int32_t items)
{
    for (int32_t i = 0; i < items; ++i) menu.AddItem(i, "item" + std::to_string(i), false, "", "", true);
    menu.Open();
    for (int32_t i = 0; i < 5; ++i) menu.Update();
}

TEST(TalkPauseMenu, OpensAndClosesInFiveUpdates)
{
    CTalkModePauseMenu menu;
    menu.AddItem(0, "resume", false, "", "", true);
    menu.Open();
    EXPECT_EQ(menu.GetState(), CTalkModePauseMenu::kOpening);
    for (float expected : {0.25f, 0.5f, 0.75f, 1.0f}) {
        menu.Update();
        EXPECT_FLOAT_EQ(menu.GetOpenness(), expected);
        EXPECT_EQ(menu.GetState(), CTalkModePauseMenu::kOpening);
    }
    menu.Update();
    EXPECT_EQ(menu.GetState(), CTalkModePauseMenu::kOpen);
    EXPECT_FLOAT_EQ(menu.GetOpenness(), 1.0f);

    menu.Cancel();
    EXPECT_EQ(menu.GetResult(), CTalkModePauseMenu::Cancelled);
    // Four updates pass unfinished and the fifth both finishes and hides the menu. The result is
    // already set when Cancel returns, so it does not tell that the closing is over.
    for (int32_t i = 0; i < 4; ++i) {
        menu.Update();
        EXPECT_FALSE(menu.IsFinished()) << "update " << i;
    }
    menu.Update();
    EXPECT_TRUE(menu.IsFinished());
    EXPECT_FALSE(menu.IsShown());
    EXPECT_EQ(menu.GetState(), CTalkModePauseMenu::kFinished);
}

TEST(TalkPauseMenu, CursorWrapsAndValuesStopOrWrap)
{
    CTalkModePauseMenu menu;
    OpenMenuWith(menu, 4);
    menu.CursorUp();
    EXPECT_EQ(menu.GetCursor(), 3);
    menu.CursorDown();
    EXPECT_EQ(menu.GetCursor(), 0);
    // The talk's items carry no values: left and right change nothing.
    menu.NextValue(false);
    EXPECT_EQ(menu.SelectedItem()->optionIndex, 0);
}

TEST(TalkPauseMenu, InputWaitsForTheOpenState)
{
    CTalkModePauseMenu menu;
    menu.AddItem(0, "resume", false, "", "", true);
    menu.Open();
    menu.Update();
    menu.Confirm();
    menu.Cancel();
    EXPECT_EQ(menu.GetResult(), CTalkModePauseMenu::None) << "still opening";
    EXPECT_EQ(menu.GetState(), CTalkModePauseMenu::kOpening);
}

TEST(TalkPauseMenu, ItemsCloseWithTheFadeOrAtOnce)
{
    CTalkModePauseMenu menu;
    // The item without the fade is in row 0, where the cursor starts, so the first Confirm takes
    // it; CursorDown reaches the fading one later.
    menu.AddItem(8, "sound", false, "", "", false);
    menu.AddItem(0, "resume", false, "", "", true);
    menu.Open();
    for (int32_t i = 0; i < 5; ++i) menu.Update();
    menu.Confirm();
    EXPECT_EQ(menu.GetResult(), CTalkModePauseMenu::Chosen);
    EXPECT_TRUE(menu.IsFinished()) << "an item without the fade finishes at once";
    EXPECT_TRUE(menu.IsDialogOpen()) << "and blocks input";

    // A finished menu comes back without a new opening, and its input block has to be gone too, or
    // the CursorDown and Confirm below would not start the closing.
    menu.ShowAtOnce();
    EXPECT_EQ(menu.GetState(), CTalkModePauseMenu::kOpen);
    EXPECT_FALSE(menu.IsFinished());
    menu.CursorDown();
    menu.Confirm();
    EXPECT_EQ(menu.GetState(), CTalkModePauseMenu::kClosing);
}

TEST(TalkPauseMenu, QuestionsKeepTheMenuUnlessConfirmed)
{
    CTalkModePauseMenu menu;
    menu.AddItem(7, "skip", true, "Skip?", "", true);
    // The poll lambda reads g_answer at each call, so the test steers the next Update by setting
    // it.
    menu.SetConfirmDialog({[](const std::string& question) { g_question = question; }, [] { return g_answer; }, nullptr});
    menu.Open();
    for (int32_t i = 0; i < 5; ++i) menu.Update();

    g_answer = 0;
    menu.Confirm();
    EXPECT_EQ(g_question, "Skip?");
    EXPECT_TRUE(menu.IsDialogOpen());
    menu.CursorDown();
    menu.Cancel();
    EXPECT_EQ(menu.GetResult(), CTalkModePauseMenu::None) << "the question takes the input";
    menu.Update();
    EXPECT_TRUE(menu.IsDialogOpen());

    g_answer = 1;
    menu.Update();
    EXPECT_FALSE(menu.IsDialogOpen());
    EXPECT_EQ(menu.GetResult(), CTalkModePauseMenu::None);
    EXPECT_EQ(menu.GetState(), CTalkModePauseMenu::kOpen) << "no keeps the menu open";

    menu.Confirm();
    g_answer = 2;
    menu.Update();
    EXPECT_EQ(menu.GetResult(), CTalkModePauseMenu::Chosen);
    EXPECT_EQ(menu.GetState(), CTalkModePauseMenu::kClosing);
}

TEST(TalkPauseMenu, DisabledItemsAreNotChosen)
{
    CTalkModePauseMenu menu;
    OpenMenuWith(menu, 1);
    // Items hands out a const vector, but the pointers in it lead to modifiable items, so the flag
    // can be set without a setter.
    menu.Items()[0]->disabled = true;
    menu.Confirm();
    EXPECT_EQ(menu.GetResult(), CTalkModePauseMenu::None);
    EXPECT_EQ(menu.GetState(), CTalkModePauseMenu::kOpen);
    EXPECT_EQ(menu.ClearItems(), 1);
    EXPECT_EQ(menu.SelectedItem(), nullptr);
}

}  // namespace

namespace {

// What the menu asked of the screen parts in one draw.
struct DrawnParts {
    std::vector<std::pair<int32_t, int32_t>> titleBars;
    std::vector<std::tuple<int32_t, int32_t>> arrows;  // (y, sides)
    std::vector<std::tuple<int32_t, int32_t, int32_t>> cursors;  // (x, y, alpha)
};
// Global because the drawers are plain function pointers, and only lambdas without captures
// convert to those.
DrawnParts g_drawn;

TEST(TalkPauseMenu, DrawsItsTitleBarValueArrowsAndCursorAsPictures)
{
    TalkMenuDrawers drawers;
    drawers.titleBar = [](int32_t x, int32_t y, uint32_t, int32_t layer) {
        EXPECT_EQ(layer, 787);
        g_drawn.titleBars.emplace_back(x, y);
    };
    drawers.valueArrows = [](int32_t, int32_t y, int32_t, int32_t sides, uint32_t, int32_t layer) {
        EXPECT_EQ(layer, 788);
        g_drawn.arrows.emplace_back(y, sides);
    };
    drawers.cursor = [](int32_t x, int32_t y, int32_t alpha, int32_t layer) {
        EXPECT_EQ(layer, 786);
        g_drawn.cursors.emplace_back(x, y, alpha);
    };
    CTalkModePauseMenu menu;
    menu.SetDrawers(drawers);
    for (int32_t i = 0; i < 3; ++i) menu.AddItem(i, "item", false, "", "", true);
    menu.Items()[1]->options = {"a", "b", "c"};
    menu.Open();
    for (int32_t i = 0; i < 5; ++i) menu.Update();
    menu.CursorDown();

    // Three items: H = 3 x 32 + 128; rows at 360 + i x 32 - 42.
    struct Case {
        int32_t option, sides;
    };
    for (const Case c : {Case{0, -1}, Case{1, 0}, Case{2, 1}}) {
        // Emptied before each draw, since the checks compare whole lists and so also prove that
        // one draw asks for each part exactly once.
        g_drawn = {};
        menu.Items()[1]->optionIndex = c.option;
        menu.Draw(true);
        // Height 224 puts the title bar at 376 - 112 = 264. The selected row is 1, at 360 + 32 -
        // 42 = 350, so the arrows land on 346 and the cursor on 358.
        EXPECT_EQ(g_drawn.titleBars, (std::vector<std::pair<int32_t, int32_t>>{{512, 376 - 224 / 2}}));
        EXPECT_EQ(g_drawn.arrows, (std::vector<std::tuple<int32_t, int32_t>>{{350 - 4, c.sides}}))
            << "a right arrow on the first value, a left one on the last, both between";
        EXPECT_EQ(g_drawn.cursors, (std::vector<std::tuple<int32_t, int32_t, int32_t>>{{640, 350 + 8, 255}}));
    }
}

}  // namespace
