#include "code/scene/networkmenucs/replayinfodialog.h"

#include <gtest/gtest.h>

#include "code/scene/networkmenucs/resources/cards/netplayerboardcache.h"
#include "code/scene_sub/screenwidget_testfixture.h"

namespace {

ReplayInfoDialogInput Press(bool confirm, bool cancel = false, bool button0 = false, int32_t direction = 0)
{
    ReplayInfoDialogInput in;
    in.confirm = confirm;
    in.cancel = cancel;
    in.button0 = button0;
    in.direction = direction;
    return in;
}
const ReplayInfoDialogInput kNothing{};
const ReplayInfoDialogInput kDown = Press(false, false, false, 2);
const ReplayInfoDialogInput kUp = Press(false, false, false, 8);

CReplayMatchInfo Record(uint8_t kind, uint32_t highlightedSide)
{
    CReplayMatchInfo m;
    m.kind = kind;
    m.highlightedSide = highlightedSide;
    return m;
}

// Steps until the dialog takes input; the number of frames that took.
int32_t OpenToShown(CReplayInfoDialog& d)
{
    int32_t frames = 0;
    while (d.state != CReplayInfoDialog::kShown && frames < 100) {
        d.Update(kNothing);
        ++frames;
    }
    return frames;
}

TEST(ReplayInfoDialog, OpensInTenFramesAndFinishesOneFrameAfterTheFadeReachesZero)
{
    const CReplayMatchInfo m = Record(0, 0);
    CReplayInfoDialog d;
    d.Setup(&m, 3, false, "PLAYER");
    EXPECT_EQ(d.state, CReplayInfoDialog::kOpening);
    EXPECT_EQ(OpenToShown(d), 10);
    EXPECT_FLOAT_EQ(d.fade, 1.0f);
    // The key guide has slid in with the window and leaves with it.
    EXPECT_EQ(d.helpBar.state, NetworkPanelPhase::kShown);
    EXPECT_TRUE(d.Update(Press(true)));
    EXPECT_EQ(d.state, CReplayInfoDialog::kClosing);
    EXPECT_FALSE(d.helpBar.shown);
    int32_t frames = 0;
    while (d.fade > 0.0f) {
        EXPECT_TRUE(d.Update(kNothing));
        ++frames;
    }
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(d.state, CReplayInfoDialog::kFinished) << "the frame that reaches 0 finishes and still reports busy";
    EXPECT_FALSE(d.Update(kNothing)) << "finished is reported the frame after";
    EXPECT_TRUE(d.firstChoice);
    EXPECT_FALSE(d.secondChoice);
    EXPECT_FALSE(d.openFlag);
    EXPECT_FALSE(IsNetworkPanelOnScreen(d.helpBar.state));
}

// Row 1 exists only in mode 0 with saving allowed; elsewhere the cursor passes over it and the
// two remaining rows stand 40 apart.
TEST(ReplayInfoDialog, TheHiddenRowIsSkippedAndNotDrawn)
{
    const CReplayMatchInfo m = Record(101, 0);
    struct Case {
        int32_t mode;
        bool save;
        bool rowOne;
    };
    for (const Case& c : {Case{0, true, true}, Case{0, false, false}, Case{1, true, false}, Case{3, false, false}}) {
        CReplayInfoDialog d;
        d.Setup(&m, c.mode, c.save, nullptr);
        OpenToShown(d);
        const auto ys = d.RowYs();
        EXPECT_EQ(ys[1] >= 0, c.rowOne) << c.mode;
        if (c.rowOne) {
            EXPECT_EQ(ys[1] - ys[0], 40);
            EXPECT_EQ(ys[2] - ys[1], 40);
        } else {
            EXPECT_EQ(ys[2] - ys[0], 40) << c.mode;
        }
        // The row cursor stands on the chosen row's text.
        EXPECT_EQ(d.rowCursor.y, ys[0]);
        d.Update(kDown);
        EXPECT_EQ(d.row, c.rowOne ? 1 : 2) << c.mode;
        EXPECT_EQ(d.rowCursor.y, ys[size_t(d.row)]) << c.mode;
        d.Update(kDown);
        EXPECT_EQ(d.row, c.rowOne ? 2 : 0) << "wraps at the bottom, mode " << c.mode;
        d.Update(kUp);
        EXPECT_EQ(d.row, c.rowOne ? 1 : 2) << c.mode;
        EXPECT_EQ(d.rowCursor.y, ys[size_t(d.row)]) << c.mode;
    }
}

TEST(ReplayInfoDialog, BackRowAndCancelBothLeaveTheFirstChoiceClear)
{
    const CReplayMatchInfo m = Record(0, 0);
    for (const bool useCancel : {false, true}) {
        CReplayInfoDialog d;
        d.Setup(&m, 3, false, nullptr);
        OpenToShown(d);
        if (useCancel) {
            d.Update(Press(false, true));
        } else {
            d.Update(kDown);
            d.Update(Press(true));
        }
        while (d.Update(kNothing)) {
        }
        EXPECT_FALSE(d.firstChoice) << useCancel;
        EXPECT_FALSE(d.secondChoice) << useCancel;
    }
    // The second row of mode 0 sets the second choice; a reopening clears both.
    CReplayInfoDialog d;
    d.Setup(&m, 0, true, nullptr);
    OpenToShown(d);
    d.Update(kDown);
    d.Update(Press(true));
    while (d.Update(kNothing)) {
    }
    EXPECT_TRUE(d.secondChoice);
    d.Reopen();
    EXPECT_FALSE(d.secondChoice);
    EXPECT_EQ(d.state, CReplayInfoDialog::kOpening);
}

TEST(ReplayInfoDialog, ButtonZeroTogglesTheMarkerOnlyForAHighlightedSide)
{
    struct Case {
        uint32_t side;
        bool toggles;
        int32_t help;
    };
    for (const Case& c : {Case{0, true, 0}, Case{1, true, 0}, Case{2, false, 1}, Case{0xFFFFFFFFu, false, 1}}) {
        const CReplayMatchInfo m = Record(100, c.side);
        CReplayInfoDialog d;
        d.Setup(&m, 2, false, nullptr);
        OpenToShown(d);
        EXPECT_EQ(d.HelpTextIndex(), c.help) << c.side;
        d.Update(Press(false, false, true));
        EXPECT_EQ(d.highlightShown, c.toggles) << c.side;
        EXPECT_EQ(d.state, CReplayInfoDialog::kShown);
    }
}

TEST(ReplayInfoDialog, CardsOnlyForRankAndRoomMatchesWithAnUploader)
{
    for (const uint8_t kind : {uint8_t(0), uint8_t(100), uint8_t(101), uint8_t(102), uint8_t(103), uint8_t(7)}) {
        const CReplayMatchInfo m = Record(kind, 0);
        CReplayInfoDialog d;
        d.Setup(&m, 2, false, nullptr);
        EXPECT_EQ(d.DrawsAvatars(), kind != 100 && kind != 101 && kind != 103) << int(kind);
    }
}

// The line under the date names the uploader in the profile board's modes only; the viewer's
// modes show their own text line or nothing there.
using ReplayInfoDialogDrawing = ScreenWidgetTest;

TEST_F(ReplayInfoDialogDrawing, TheUploaderLineIsDrawnInTheBoardsModesOnly)
{
    const CReplayMatchInfo m = Record(100, 0);
    for (int32_t mode = 0; mode <= 4; ++mode) {
        CReplayInfoDialog d;
        d.Setup(&m, mode, mode == 0, nullptr);
        d.Open();
        OpenToShown(d);
        sink.quads.clear();
        d.Draw(170);
        const int32_t uploaderY = 354 - d.WindowHeight() / 2 + 98;
        bool drawn = false;
        for (const BMGlyphQuad& q : sink.quads) drawn = drawn || (q.y >= uploaderY - 4 && q.y < uploaderY + 16);
        EXPECT_EQ(drawn, mode <= 2) << "mode " << mode;
    }
}

// A rank match's record shows both players' cards: each side's slot is asked for its player's card
// and the side's fallback card stands in until it has loaded.
TEST_F(ReplayInfoDialogDrawing, EachSidesCardLoadsWhileItsFallbackStandsIn)
{
    ResetNetworkPlayerBoardCache();
    CReplayMatchInfo m = Record(100, 0);
    for (size_t side = 0; side < 2; ++side) {
        m.players[side].cardKey = {uint32_t(11 + side), 2, 3, 4};
        m.players[side].SetName(side == 0 ? "first" : "second");
    }
    CReplayInfoDialog d;
    d.Setup(&m, 2, false, nullptr);
    d.Open();
    OpenToShown(d);
    d.Draw(170);
    CNetworkPlayerBoardCache& cache = GetNetworkPlayerBoardCache();
    const int32_t cardY = d.PlayersTop() + 32;
    for (size_t side = 0; side < 2; ++side) {
        const CPlayerBoard& requested = cache.cards[275 + side];
        EXPECT_EQ(requested.layout, PlayerCardLayout::kRankedReplay) << "a rank match's card";
        const CPlayerBoard& fallback = cache.cards[277 + side];
        EXPECT_EQ(fallback.x, side == 0 ? 103 : 665);
        EXPECT_EQ(fallback.y, cardY);
        EXPECT_STREQ(fallback.name, m.players[side].Name().c_str());
    }
    const size_t pending = cache.pending.size();
    EXPECT_EQ(pending, 2u) << "both cards are asked for";
    d.Draw(170);
    EXPECT_EQ(cache.pending.size(), pending) << "a waiting load is asked for once";

    // Loaded: the side's own card is drawn; another player's record builds it again.
    cache.states[275].store(kBoardDone);
    d.Draw(170);
    EXPECT_EQ(cache.cards[275].x, 103);
    EXPECT_STREQ(cache.cards[275].name, "first");
    m.players[0].cardKey[1] = 21;
    cache.cards[277].x = 0;
    d.Draw(170);
    EXPECT_EQ(cache.pending.size(), pending + 1) << "the new player's card is asked for";
    EXPECT_EQ(cache.cards[277].x, 103) << "the fallback stands in again";
    ResetNetworkPlayerBoardCache();
    for (CPlayerBoard& card : cache.cards) card.Clear();
    // The cache is left released, as a screen that stops its loader leaves it: nothing after this
    // test waits on a loader that no frame steps.
    StopNetworkPlayerBoardLoader();
    for (int step = 0; step < 4 && !IsNetworkPlayerBoardCacheReleased(); ++step) StepNetworkPlayerBoardCache();
}

}  // namespace
