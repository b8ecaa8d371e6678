// The matching dialog driven by a scripted controller on pad 0: its first steps, the first choice
// and the wait after it, cancel in a rank match, the banner cells and the opponent's ready sounds.
#include "code/scene/networkmenucs/matching/matchingdialog.h"

#include "code/padinput/controllingpad.h"
#include "code/sceneproc/padlayer_testfixture.h"

namespace {

class MatchingDialogTest : public PadLayerTest {
protected:
    void SetUp() override
    {
        fake->controllers[0] = host::ControllerState{};
        Start();
        OnlineMenuControllingPad() = 0;
        Frame();
    }
    void TearDown() override { OnlineMenuControllingPad() = -1; }
    void Step(uint16_t buttons)
    {
        fake->controllers[0] = host::ControllerState{.buttons = buttons};
        Frame();
        dialog.Update();
    }
    // Starts the question and runs it until the choice takes input.
    void StartToTheChoice()
    {
        dialog.StartForRankMatch(3);
        for (int i = 0; i < 30 && dialog.choice.state != CNetworkMatchingChoiceWindow::kInput; ++i) Step(0);
        ASSERT_EQ(dialog.choice.state, CNetworkMatchingChoiceWindow::kInput);
    }
    CNetworkMatchingDialog dialog;
};

}  // namespace

TEST_F(MatchingDialogTest, TheFirstStepsAndTheFirstChoice)
{
    dialog.StartForRankMatch(0);
    EXPECT_EQ(dialog.state, CNetworkMatchingDialog::kStarting);
    dialog.Update();
    EXPECT_EQ(dialog.state, CNetworkMatchingDialog::kFirstStep);
    dialog.Update();
    EXPECT_EQ(dialog.state, CNetworkMatchingDialog::kChoosing);

    // Back to the choice does nothing before the first choice was taken.
    dialog.ReturnToChoice();
    EXPECT_EQ(dialog.state, CNetworkMatchingDialog::kChoosing);

    for (int i = 0; i < 30 && dialog.choice.state != CNetworkMatchingChoiceWindow::kInput; ++i) Step(0);
    Step(host::kPadA);
    for (int i = 0; i < 30 && dialog.state == CNetworkMatchingDialog::kChoosing; ++i) Step(0);
    EXPECT_EQ(dialog.state, CNetworkMatchingDialog::kWaiting);
    EXPECT_EQ(dialog.result, CNetworkMatchingDialog::kResultFirst);
    EXPECT_EQ(dialog.choice.dim, CNetworkMatchingChoiceWindow::kDimMax);

    // The caller sends it back: the notice closes and the choice opens again.
    dialog.ReturnToChoice();
    EXPECT_EQ(dialog.result, CNetworkMatchingDialog::kResultNone);
    for (int i = 0; i < 30 && dialog.state != CNetworkMatchingDialog::kChoosing; ++i) Step(0);
    EXPECT_EQ(dialog.state, CNetworkMatchingDialog::kChoosing);
}

TEST_F(MatchingDialogTest, CancelInARankMatchAnswersTheSecondChoice)
{
    StartToTheChoice();
    Step(host::kPadB);
    EXPECT_EQ(dialog.choice.cursor, 1);
    for (int i = 0; i < 60 && dialog.state != CNetworkMatchingDialog::kFinished; ++i) Step(0);
    EXPECT_EQ(dialog.state, CNetworkMatchingDialog::kFinished);
    EXPECT_EQ(dialog.result, CNetworkMatchingDialog::kResultSecond);
    // The dim falls only once the window was asked to close.
    EXPECT_EQ(dialog.choice.dim, 0);
}

TEST_F(MatchingDialogTest, BannerCellsAndReadySounds)
{
    const int32_t cells[][2] = {{-5, 0}, {0, 0}, {31, 31}, {90, 31}, {200, 31}};
    for (const auto& c : cells) EXPECT_EQ(CNetworkMatchingDialog::BannerCell(c[0]), c[1]) << c[0];

    dialog.StartForRankMatch(0);
    dialog.localSide = 0;
    EXPECT_EQ(dialog.TakeSnapshot(), 0);
    dialog.ready[1] = 1;
    EXPECT_EQ(dialog.TakeSnapshot(), 151);
    EXPECT_EQ(dialog.TakeSnapshot(), 0);
    dialog.ready[1] = 0;
    EXPECT_EQ(dialog.TakeSnapshot(), 143);
    EXPECT_EQ(dialog.TakeSnapshot(), 0);
}

TEST_F(MatchingDialogTest, APlayerMatchGreysTheSecondChoiceInASmallRoomAndCancelAnswersAtOnce)
{
    for (int32_t members : {2, 3}) {
        dialog.StartForPlayerMatch(members);
        for (int i = 0; i < 30 && dialog.choice.state != CNetworkMatchingChoiceWindow::kInput; ++i) Step(0);
        ASSERT_EQ(dialog.choice.state, CNetworkMatchingChoiceWindow::kInput) << members;
        Step(host::kPadDown);
        Step(0);
        EXPECT_EQ(dialog.choice.cursor, members >= 3 ? 1 : 0) << "with " << members << " members";
    }
    dialog.StartForPlayerMatch(2);
    for (int i = 0; i < 30 && dialog.choice.state != CNetworkMatchingChoiceWindow::kInput; ++i) Step(0);
    Step(host::kPadB);
    EXPECT_EQ(dialog.choice.published, CNetworkMatchingChoiceWindow::kCancel) << "published at once in a player match";
    for (int i = 0; i < 60 && dialog.state != CNetworkMatchingDialog::kFinished; ++i) Step(0);
    EXPECT_EQ(dialog.state, CNetworkMatchingDialog::kFinished);
    EXPECT_EQ(dialog.result, CNetworkMatchingDialog::kResultCancel);
}
