// The search conditions window driven by a scripted controller on pad 0 over a small character
// table: what it gives back on confirm, on cancel, and which rows count as changed.
#include "code/scene/networkmenucs/ranking/replaysearchconditions.h"

#include <gtest/gtest.h>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/scene/networkmenucs/ranking/menupadtestfixture.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

class SearchConditionsTest : public OnlineMenuFourCharaTest {
protected:
    void UpdateScreen() override { window.Update(); }
    // Opens on the conditions and runs until the window takes input.
    void OpenOn(const ReplaySearchConditions& given)
    {
        window.Open(given);
        ASSERT_TRUE(RunUntil([&] { return window.state == SearchConditionWindowState::kInput; }));
    }
    // Runs until the window has closed; false when it has not.
    bool Finish()
    {
        for (int i = 0; i < 30 && window.Update(); ++i) Frame();
        return window.state == SearchConditionWindowState::kFinished;
    }

    CReplaySearchConditionWindow window;
};

TEST_F(SearchConditionsTest, ConfirmWithoutAChangeGivesTheConditionsBack)
{
    ReplaySearchConditions given;
    given.matchCount = 1;
    given.dates = 2;
    given.results = 1;
    ASSERT_NO_FATAL_FAILURE(OpenOn(given));
    EXPECT_EQ(window.characterCount, 2) << "only the selectable characters, in display order";
    EXPECT_EQ(window.OptionCount(2), 3);
    Press(host::kPadA);
    ASSERT_TRUE(Finish());
    EXPECT_TRUE(window.confirmed);
    EXPECT_EQ(window.result.matchCount, 1);
    EXPECT_EQ(window.result.dates, 2);
    EXPECT_EQ(window.result.oneCharacter, 0) << "all characters stays all characters";
    EXPECT_EQ(window.result.characterPosition, 0);
    EXPECT_EQ(window.result.results, 1);
}

TEST_F(SearchConditionsTest, ACharacterIsGivenByItsPlaceInTheDisplayOrderAndStartAlsoConfirms)
{
    ASSERT_NO_FATAL_FAILURE(OpenOn(ReplaySearchConditions{}));
    Press(host::kPadDown);
    Press(host::kPadDown);
    EXPECT_EQ(window.row, 2);
    EXPECT_EQ(window.cursor.baseWidth, 768) << "the dialog cursor in style 2";
    EXPECT_EQ(window.cursor.y, CReplaySearchConditionWindow::RowY(2)) << "on the selected row";
    Press(host::kPadRight);
    Press(host::kPadRight);
    EXPECT_TRUE(window.RowChanged(2));
    // A row changed and changed back is drawn as unchanged.
    Press(host::kPadDown);
    Press(host::kPadLeft);
    EXPECT_TRUE(window.RowChanged(3));
    Press(host::kPadRight);
    EXPECT_FALSE(window.RowChanged(3));
    Press(host::kPadStart);
    ASSERT_TRUE(Finish());
    EXPECT_TRUE(window.confirmed);
    EXPECT_EQ(window.result.oneCharacter, 1);
    EXPECT_EQ(window.result.characterPosition, GetCharaOrderPos(0)) << "a, second in the display order";
}

TEST_F(SearchConditionsTest, CancelStillGivesTheValuesWithoutTheConfirmation)
{
    ReplaySearchConditions given;
    given.oneCharacter = 1;
    given.characterPosition = 0;
    ASSERT_NO_FATAL_FAILURE(OpenOn(given));
    EXPECT_EQ(window.options[2], 1);
    Press(host::kPadRight);
    Press(host::kPadB);
    ASSERT_TRUE(Finish());
    EXPECT_FALSE(window.confirmed);
    EXPECT_EQ(window.result.matchCount, 1);
    EXPECT_EQ(window.result.oneCharacter, 1);
    // Opening again is refused only while the window is still open.
    window.Open(given);
    EXPECT_EQ(window.state, SearchConditionWindowState::kOpening);
}

}  // namespace
