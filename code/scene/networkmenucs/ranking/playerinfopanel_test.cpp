// The player information panel driven by a scripted controller on pad 0: its situation messages
// and lines, opening, turning pages, the replay request, the error view and closing.
#include "code/scene/networkmenucs/ranking/playerinfopanel.h"

#include <gtest/gtest.h>

#include "code/scene/networkmenucs/ranking/menupadtestfixture.h"
#include "network/profile/networkprofile.h"

namespace {

const char* KeyGuideRow(int32_t row)
{
    static std::string texts[100];
    if (row < 0 || row >= 100) return nullptr;
    texts[row] = "<" + std::to_string(row) + ">";
    return texts[row].c_str();
}

TEST(PlayerInfoPanelLines, SituationMessagesAndTheTwoLines)
{
    EXPECT_EQ(CNetworkPlayerInfoPanel::SituationMessage(true, 1, false), 42);
    EXPECT_EQ(CNetworkPlayerInfoPanel::SituationMessage(false, 2, true), 48);
    EXPECT_EQ(CNetworkPlayerInfoPanel::SituationMessage(false, 1, false), 41);
    EXPECT_EQ(CNetworkPlayerInfoPanel::SituationMessage(true, 2, true), 49);
    EXPECT_EQ(CNetworkPlayerInfoPanel::SituationMessage(true, 7, true), 44);

    SetNetworkKeyGuideRowReader(&KeyGuideRow);
    CNetworkPlayerInfoPanel panel;
    panel.SetLines(45, 1, 6, "");
    EXPECT_EQ(panel.firstLine.text, GetHelpMessageText(45)) << "no blank without a prefix";
    EXPECT_EQ(panel.secondLine.text, "<58>2<63>6<64>");
    panel.SetLines(45, 0, 6, "Rival");
    EXPECT_EQ(panel.firstLine.text, std::string("Rival ") + GetHelpMessageText(45));
    SetNetworkKeyGuideRowReader(nullptr);
    EXPECT_EQ(CNetworkPlayerInfoPanel::CaptionText(""), "") << "an empty caption draws no prefix";
}

class PlayerInfoPanelTest : public OnlineMenuPadTest {
protected:
    void UpdateScreen() override { panel.Update(); }
    bool RunUntil(int32_t state)
    {
        return OnlineMenuPadTest::RunUntil([&] { return panel.state == state; });
    }

    CNetworkPlayerProfile profile;
    CNetworkPlayerInfoPanel panel;
};

TEST_F(PlayerInfoPanelTest, OpensOnTheProfileTurnsPagesAndClosesWithCancel)
{
    std::snprintf(profile.stored.storedName, sizeof profile.stored.storedName, "%s", "Shown");
    panel.Open(2, &profile, 5);
    EXPECT_EQ(panel.state, 1);
    ASSERT_TRUE(RunUntil(4));
    EXPECT_EQ(panel.name, "Shown");
    Press(host::kPadLeft);
    EXPECT_EQ(panel.page, 5) << "left from the card wraps to the battle activity";
    Press(host::kPadRight);
    Press(host::kPadRight);
    EXPECT_EQ(panel.page, 1);
    EXPECT_EQ(panel.secondLine.text, std::string(GetKeyGuideRowText(58)) + "2" + GetKeyGuideRowText(63) + "6" +
                                         GetKeyGuideRowText(64))
        << "page 2 of 6";
    // Button 1 asks the owner for the replay and keeps the panel open.
    Press(host::kPadY);
    EXPECT_TRUE(panel.profileRequest);
    EXPECT_EQ(panel.state, 4);
    Press(host::kPadB);
    EXPECT_EQ(panel.state, 7);
    ASSERT_TRUE(RunUntil(8));
    EXPECT_TRUE(panel.finished);
    EXPECT_EQ(panel.finishedResult, 1);
}

TEST_F(PlayerInfoPanelTest, AFailedDownloadShowsTheErrorViewUntilItsCloseKey)
{
    panel.Open(2, &profile, 4);
    ASSERT_TRUE(RunUntil(6));
    // Opening kind 2 closes with button 0 or cancel, not with confirm.
    Press(host::kPadA);
    EXPECT_EQ(panel.state, 6);
    Press(host::kPadX);
    EXPECT_EQ(panel.state, 7);
    ASSERT_TRUE(RunUntil(8));
    EXPECT_EQ(panel.finishedResult, 1);
}

}  // namespace
