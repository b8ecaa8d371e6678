// The matching dialog driven by a scripted controller on pad 0: its first steps, the first choice
// and the wait after it, cancel in a rank match, the banner cells and the opponent's ready sounds,
// and what the panel draws: both sides' cards, their fallbacks and the status line's icons.
#include "code/scene/networkmenucs/matching/matchingdialog.h"

#include <cstdio>
#include <vector>

#include "code/padinput/controllingpad.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/networkmenucs/matching/networkmatchingmode.h"
#include "code/scene/networkmenucs/matching/networkmatchingprocess.h"
#include "code/scene/networkmenucs/ranking/menupadtestfixture.h"
#include "network/match/matchsession.h"
#include "network/profile/networkprofile.h"

namespace {

class MatchingDialogTest : public OnlineMenuControllingPadTest {
protected:
    void TearDown() override
    {
        dialog.Reset();
        OnlineMenuControllingPadTest::TearDown();
    }
    void Step(uint16_t buttons)
    {
        fake->controllers[0] = host::ControllerState{.buttons = buttons};
        Frame();
        dialog.Update();
    }
    // Starts the question and runs it until the choice takes input.
    void StartToTheChoice()
    {
        dialog.StartForRankMatch(3, {});
        for (int i = 0; i < 30 && dialog.choice.state != CNetworkMatchingChoiceWindow::kInput; ++i) Step(0);
        ASSERT_EQ(dialog.choice.state, CNetworkMatchingChoiceWindow::kInput);
    }
    CNetworkMatchingDialog dialog;
};

}  // namespace

TEST_F(MatchingDialogTest, TheFirstStepsAndTheFirstChoice)
{
    dialog.StartForRankMatch(0, {});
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
    // The window and the panel ran their movers back before the dialog finished.
    EXPECT_EQ(dialog.choice.slide.position, 720.0f);
    EXPECT_EQ(dialog.choice.alpha.position, 0.0f);
    EXPECT_EQ(dialog.panelScale.position, 0.0f);
    EXPECT_EQ(dialog.PanelAlpha(), 0);
}

// The panel grows with an easing that slows toward its full height while its content fades in;
// the choice takes input only once its slide and fade have both arrived.
TEST_F(MatchingDialogTest, ThePanelAndTheChoiceOpenOnTheirMovers)
{
    dialog.StartForRankMatch(0, {});
    dialog.Update();
    std::vector<int32_t> scales;
    for (int i = 0; i < 30 && dialog.panel.state != NetworkPanelPhase::kShown; ++i) {
        Step(0);
        scales.push_back(dialog.PanelScale());
        if (dialog.choice.state == CNetworkMatchingChoiceWindow::kInput) {
            EXPECT_TRUE(dialog.choice.slide.IsDone() && dialog.choice.alpha.IsDone());
        }
    }
    ASSERT_EQ(dialog.panel.state, NetworkPanelPhase::kShown);
    ASSERT_GE(scales.size(), 3u);
    EXPECT_GT(scales[1] - scales[0], scales.back() - scales[scales.size() - 2]) << "an ease-out";
    EXPECT_EQ(dialog.PanelScale(), 100);
    EXPECT_EQ(dialog.PanelAlpha(), 255);
    for (int i = 0; i < 30 && dialog.choice.state != CNetworkMatchingChoiceWindow::kInput; ++i) Step(0);
    EXPECT_EQ(dialog.choice.slide.position, 0.0f);
    EXPECT_EQ(dialog.choice.alpha.position, 255.0f);
}

// The dialog cursor stands on the current choice line, centred on x 640 above the choice texts.
TEST_F(MatchingDialogTest, TheDialogCursorFollowsTheChoice)
{
    StartToTheChoice();
    dialog.Draw(112);
    EXPECT_EQ(dialog.choiceCursor.x, 640);
    EXPECT_EQ(dialog.choiceCursor.layer, 113);
    EXPECT_EQ(dialog.choiceCursor.visible, 1);
    const int32_t first = dialog.choiceCursor.y;
    Step(host::kPadDown);
    ASSERT_EQ(dialog.choice.cursor, 1);
    dialog.Draw(112);
    EXPECT_EQ(dialog.choiceCursor.y - first, CNetworkMatchingDialog::kSecondChoiceY - CNetworkMatchingDialog::kFirstChoiceY);
}

// While the choice takes input, left and right move the menu number its help line prints, within
// 0 to 4; the choice itself stays where it was.
TEST_F(MatchingDialogTest, LeftAndRightChangeTheMenuNumberWhileTheChoiceWaits)
{
    CSystemSettingData& settings = GetSystemSettingData();
    const uint8_t saved = settings.GetOption13();
    settings.SetOption13(1);
    StartToTheChoice();
    const auto tap = [&](uint16_t button) {
        Step(button);
        Step(0);
    };
    tap(host::kPadLeft);
    EXPECT_EQ(settings.GetOption13(), 0);
    tap(host::kPadLeft);
    EXPECT_EQ(settings.GetOption13(), 0) << "stays at the lower end";
    for (int i = 0; i < 6; ++i) tap(host::kPadRight);
    EXPECT_EQ(settings.GetOption13(), 4) << "stops at the upper end";
    EXPECT_EQ(dialog.choice.state, CNetworkMatchingChoiceWindow::kInput);
    EXPECT_EQ(dialog.choice.cursor, 0);
    settings.SetOption13(saved);
}

TEST_F(MatchingDialogTest, BannerCellsAndReadySounds)
{
    const int32_t cells[][2] = {{-5, 0}, {0, 0}, {31, 31}, {90, 31}, {200, 31}};
    for (const auto& c : cells) EXPECT_EQ(CNetworkMatchingDialog::BannerCell(c[0]), c[1]) << c[0];

    dialog.StartForRankMatch(0, {});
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

namespace {

// A side whose card shows the parts base..base+3 under the name.
CNetworkMatchingSide SideWithCard(int32_t base, const char* name, uint64_t user, int32_t flag, int32_t grade)
{
    const uint8_t kinds[3] = {1, 2, 3};
    const int32_t lineValues[3][3] = {};
    CNetworkCardTitle title;
    title.Set(kinds, lineValues, name);
    CNetworkPlayerNameRef player;
    player.Set(user, false, false, false);
    CNetworkPlayerSlotRef slot;
    slot.Set(player, 2, 1, 0);
    CNetworkCardData card;
    const int32_t parts[4] = {base, base + 1, base + 2, base + 3};
    card.Set(parts, title, slot, 0);
    CNetworkMatchingSide side;
    side.accountId = user;
    const int32_t values[4] = {flag, grade, 0, 0};
    side.rankCard.Set(values, card, 0);
    return side;
}

}  // namespace

// Each side's card is built from its record in the dialog's card layout, with a fallback of the same
// player on the plain parts; the fallback is drawn until the side's own card has its pictures, the
// left card ending 48 pixels left of the centre and the right one starting 48 pixels right of it.
TEST_F(MatchingDialogTest, EachSidesCardStandsBesideTheCentreAndItsFallbackShowsWhileItLoads)
{
    const std::array<CNetworkMatchingSide, 2> pairing = {SideWithCard(10, "left", 11, 1, 4),
                                                         SideWithCard(20, "right", 22, 1, 4)};
    dialog.StartForRankMatch(0, pairing);
    for (int32_t side = 0; side < 2; ++side) {
        const CPlayerBoard& own = dialog.cards.sides[side].first.board;
        const CPlayerBoard& fallback = dialog.cards.sides[side].second.board;
        EXPECT_EQ(own.layout, CNetworkMatchingCardPanel::kCardLayout);
        EXPECT_EQ(own.userId, uint64_t(11 + 11 * side));
        EXPECT_STREQ(own.name, side == 0 ? "left" : "right");
        EXPECT_EQ(own.lineKind[2], 3);
        EXPECT_EQ(fallback.layout, own.layout);
        EXPECT_STREQ(fallback.name, own.name);
    }
    EXPECT_EQ(dialog.status[5], 0) << "records that carry no line grade leave it";

    for (int i = 0; i < 30 && dialog.panel.state != NetworkPanelPhase::kShown; ++i) Step(0);
    ASSERT_EQ(dialog.panel.state, NetworkPanelPhase::kShown);
    for (int32_t side = 0; side < 2; ++side) {
        EXPECT_TRUE(dialog.cards.readyEffects[side].loaded);
        EXPECT_EQ(dialog.cards.readyEffects[side].side, side) << "each side plays its own flash";
    }
    for (CNetworkPlayerBoardPair& pair : dialog.cards.sides) pair.first.state.store(kBoardNone);
    dialog.Draw(112);
    const int32_t leftX = 640 - 48 - 512, rightX = 640 + 48;
    EXPECT_EQ(dialog.cards.sides[0].second.board.x, leftX);
    EXPECT_EQ(dialog.cards.sides[1].second.board.x, rightX);
    EXPECT_EQ(dialog.cards.sides[1].second.board.y, CNetworkMatchingDialog::kCardY);
    EXPECT_EQ(dialog.cards.sides[1].second.board.alpha, 255);

    // Side 1's own card has its pictures: it replaces the fallback there.
    dialog.cards.sides[1].first.state.store(kBoardDone);
    dialog.cards.sides[1].second.board.x = 0;
    dialog.Draw(112);
    EXPECT_EQ(dialog.cards.sides[1].first.board.x, rightX);
    EXPECT_EQ(dialog.cards.sides[1].second.board.x, 0);
    EXPECT_EQ(dialog.CaptionY(), 200);
}

TEST_F(MatchingDialogTest, ARecordWithItsFlagClearCarriesTheLineGradeOfTheStatusLine)
{
    dialog.StartForRankMatch(0, {SideWithCard(0, "a", 1, 0, 3), SideWithCard(0, "b", 2, 1, 5)});
    EXPECT_EQ(dialog.status[5], 3);
    // The sixth value's 16-wide icon and the first value's 32-wide icon, as their drawers' kinds:
    // icons 1-5 are kinds 0-4, icon 0 kind 5, none kind 6.
    const int32_t icons[][3] = {{1, 0, 0}, {5, 4, 4}, {6, 6, 5}, {0, 5, 6}, {-1, 5, 6}, {7, 5, 6}};
    for (const auto& c : icons) {
        EXPECT_EQ(CNetworkMatchingDialog::SecondGradeIconKind(c[0]), c[1]) << c[0];
        EXPECT_EQ(CNetworkMatchingDialog::GradeIconKind(c[0]), c[2]) << c[0];
    }
}

// A reset lets go of the cards' requests that wait for the card cache, so none outlives the dialog,
// and of the ready flashes built from the menu's animations.
TEST_F(MatchingDialogTest, AResetForgetsTheCardsWaitingRequests)
{
    dialog.StartForRankMatch(0, {SideWithCard(1000, "a", 1, 1, 0), SideWithCard(1000, "b", 2, 1, 0)});
    const auto ours = [this] {
        int count = 0;
        for (const NETWORK_BOARD_REQUEST& r : GetNetworkPlayerBoardCache().pending) {
            for (CNetworkPlayerBoardPair& pair : dialog.cards.sides) count += r.holder == &pair.first || r.holder == &pair.second;
        }
        return count;
    };
    ASSERT_GT(ours(), 0) << "parts the shared tables lack wait for the loader";
    dialog.Update();
    ASSERT_TRUE(dialog.cards.readyEffects[0].loaded);
    dialog.Reset();
    EXPECT_EQ(ours(), 0);
    EXPECT_FALSE(dialog.cards.readyEffects[0].loaded) << "the flashes go with the dialog";
}

// The search's process asks the found opponent's question with both sides' cards built from the
// side profiles, and its drawing draws them.
TEST(MatchingDialogInTheSearch, AFoundOpponentIsAskedWithBothSidesCards)
{
    MatchSession& s = GetMatchSession();
    s.state = kMatchSetup;
    s.subState = 9;
    s.confirmationStep = 0;
    s.localStatus = 1;
    s.decision = 1;
    s.stream.localSide = 1;
    const char* names[2] = {"far", "near"};
    for (int32_t side = 0; side < 2; ++side) {
        CNetworkPlayerProfile& profile = GetSideProfile(side);
        std::snprintf(profile.name, sizeof profile.name, "%s", names[side]);
        profile.accountId = uint64_t(100 + side);
    }
    CNetworkMatchingDialog& dialog = GetMatchingDialog();
    dialog.Reset();
    CNetworkMatchingProcess process;
    process.LendMenuParts(OnlineMenuMatchingParts());
    process.Reset();
    process.kind = MatchingKind::kRank;
    process.state = MatchingState::kJoinStep;
    process.joinState = 1;
    process.Update();
    ASSERT_EQ(dialog.state, CNetworkMatchingDialog::kStarting);
    EXPECT_EQ(dialog.localSide, 1);
    for (int32_t side = 0; side < 2; ++side) {
        EXPECT_EQ(dialog.sides[side].accountId, uint64_t(100 + side));
        EXPECT_STREQ(dialog.cards.sides[side].first.board.name, names[side]);
    }
    for (int i = 0; i < 30 && dialog.panel.state != NetworkPanelPhase::kShown; ++i) {
        process.Update();
        process.Draw();
    }
    ASSERT_EQ(dialog.panel.state, NetworkPanelPhase::kShown);
    process.Draw();
    for (int32_t side = 0; side < 2; ++side) {
        CNetworkPlayerBoardPair& pair = dialog.cards.sides[side];
        const CPlayerBoard& shown = pair.first.state.load() == kBoardDone ? pair.first.board : pair.second.board;
        EXPECT_EQ(shown.x, dialog.CardX(side));
        EXPECT_EQ(shown.y, CNetworkMatchingDialog::kCardY);
    }
    dialog.Reset();
    s.state = kMatchIdle;
    s.subState = s.localStatus = s.decision = 0;
    s.stream.localSide = 0;
    for (int32_t side = 0; side < 2; ++side) GetSideProfile(side) = CNetworkPlayerProfile{};
}

// Leaving for a battle frees each side's loaded own card and keeps its fallback; a full release
// frees both; a card still loading is left to the loader.
TEST(NetworkMatchingCardPanel, ReleasingLoadedCardsKeepsTheFallbacksWhenAsked)
{
    for (const bool keepFallbacks : {true, false}) {
        CNetworkMatchingCardPanel panel;
        for (CNetworkPlayerBoardPair& pair : panel.sides) {
            pair.first.state.store(kBoardDone);
            pair.second.state.store(kBoardDone);
        }
        panel.sides[1].first.state.store(kBoardLoading);
        panel.ReleaseLoadedCards(keepFallbacks);
        EXPECT_EQ(panel.sides[0].first.state.load(), kBoardNone) << keepFallbacks;
        EXPECT_EQ(panel.sides[1].first.state.load(), kBoardLoading) << keepFallbacks;
        for (CNetworkPlayerBoardPair& pair : panel.sides)
            EXPECT_EQ(pair.second.state.load(), keepFallbacks ? kBoardDone : kBoardNone) << keepFallbacks;
    }
}
