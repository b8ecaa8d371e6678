/*
 * Drives the help bar and the help sequence through their phases, one Update at a time, and checks
 * ids, texts, placement and phase changes. The bar tests install a fake row reader and a menu
 * number of 3, both shared state that the fixture puts back afterwards. The sequence tests use no
 * fixture and look only at states and message ids.
 */
#include "code/scene_sub/netwidgets/nethelpbar.h"

#include <gtest/gtest.h>

#include <string>

#include "code/savedata/systemsavedata.h"
#include "code/scene_sub/netwidgets/nethelpsequence.h"
#include "code/scene_sub/screenwidget_testfixture.h"

namespace {

// A key-guide table whose row r reads "row r"; rows 16 and 17 are missing when `gapRows` is set.
bool& GapRows()
{
    static bool gap = false;
    return gap;
}

const char* RowText(int32_t row)
{
    // One string per row keeps the returned pointers valid together; a formatted message holds the
    // texts of two rows at once, and a single buffer would be overwritten by the second read.
    static std::string texts[100];
    if (row < 0 || row >= 100) return nullptr;
    if (GapRows() && (row == 16 || row == 17)) return nullptr;
    texts[row] = "row " + std::to_string(row);
    return texts[row].c_str();
}

class NetworkMenuHelpBarTest : public ScreenWidgetTest {
protected:
    void SetUp() override
    {
        ScreenWidgetTest::SetUp();
        // The flag is static and outlives a test, so each one starts with all rows present.
        GapRows() = false;
        SetNetworkKeyGuideRowReader(&RowText);
        // This option is the number that formatted messages print between their two rows.
        GetSystemSettingData().SetOption13(3);
    }
    void TearDown() override
    {
        // The reader is shared by all bars, so it must not stay installed for later tests.
        SetNetworkKeyGuideRowReader(nullptr);
        GetSystemSettingData().SetOption13(0);
        ScreenWidgetTest::TearDown();
    }
    CNetworkMenuHelpBar bar;
};

}  // namespace

TEST_F(NetworkMenuHelpBarTest, MessageIdsReadTheirKeyGuideRows)
{
    // Both ends of each offset range, the four ids with rows of their own, and the first id
    // outside on either side.
    const struct {
        int32_t id;
        int32_t row;
    } kCases[] = {{0, 0}, {3, 3}, {4, 5}, {40, 41}, {41, 47}, {55, 61}, {56, 63}, {65, 72},
                  {66, 82}, {67, 79}, {68, 87}, {69, 88}, {70, -1}, {-1, -1}};
    for (const auto& c : kCases) {
        EXPECT_EQ(GetHelpMessageRow(c.id), c.row) << "id " << c.id;
        if (c.row >= 0) {
            EXPECT_EQ(std::string(GetHelpMessageText(c.id)), "row " + std::to_string(c.row)) << "id " << c.id;
        } else {
            EXPECT_STREQ(GetHelpMessageText(c.id), "");
        }
    }
    bar.Open(4, 110, true, HelpBarAlign::kRight);
    EXPECT_EQ(bar.SelectText(), "row 5");
    bar.Close();
    bar.FinishClosing();
    // Row 0 does have a text, "row 0", so the empty result comes from SelectText skipping id 0.
    bar.Open(0, 110, true, HelpBarAlign::kRight);
    EXPECT_EQ(bar.SelectText(), "") << "message 0 shows no text";
}

TEST_F(NetworkMenuHelpBarTest, FormattedIdsPrintTheMenuNumberBetweenTwoRows)
{
    bar.Open(15, 110, true, HelpBarAlign::kRight);
    EXPECT_NE(bar.formattedWidth, 0);
    // Id 15 maps to row 16 and id 16 to row 17, with the 3 between them: "row 16", "3", "row 17".
    EXPECT_EQ(bar.SelectText(), "row 163row 17");
    GetSystemSettingData().SetOption13(1);
    EXPECT_EQ(bar.SelectText(), "row 161row 17") << "rebuilt on every draw";
    // The bar has to be closed first, or the next Open would be ignored.
    bar.Close();
    bar.FinishClosing();
    GapRows() = true;
    bar.Open(15, 110, true, HelpBarAlign::kRight);
    EXPECT_EQ(bar.SelectText(), "1") << "missing rows leave just the number";
}

TEST_F(NetworkMenuHelpBarTest, OpenWhileShownIsIgnoredAndPendingMessagesReopen)
{
    bar.Open(4, 110, true, HelpBarAlign::kRight);
    EXPECT_EQ(bar.FinishOpening(), NetworkPanelPhase::kShown);
    // Both id and layer differ from the first call, so the checks show that no part of it was
    // applied.
    bar.Open(5, 200, true, HelpBarAlign::kRight);
    EXPECT_EQ(bar.messageId, 4);
    EXPECT_EQ(bar.layer, 110);

    bar.SetPendingMessage(6);
    // This update only starts the close; the next one ends the one-frame return move and opens
    // message 6 within the same call.
    bar.Update();
    EXPECT_EQ(bar.state, NetworkPanelPhase::kClosing);
    EXPECT_FALSE(bar.shown);
    bar.Update();
    EXPECT_EQ(bar.state, NetworkPanelPhase::kOpening) << "the return move ends and the pending message opens";
    EXPECT_EQ(bar.messageId, 6);
    EXPECT_FALSE(bar.pending);
    EXPECT_TRUE(bar.shown);
    EXPECT_EQ(bar.FinishOpening(), NetworkPanelPhase::kShown);
}

TEST_F(NetworkMenuHelpBarTest, ExplicitTextWinsAndHiddenTextKeepsTheBarOpen)
{
    bar.OpenText("Press %OK%");
    bar.FinishOpening();
    // The id changes underneath, yet the explicit text is still the one selected.
    bar.ChangeMessage(4, 113);
    EXPECT_EQ(bar.messageId, 4);
    EXPECT_EQ(bar.SelectText(), "Press %OK%");

    bar.SetTextHidden(true);
    EXPECT_TRUE(bar.shown);
    bar.Open(5, 110, true, HelpBarAlign::kRight);
    EXPECT_EQ(bar.messageId, 4) << "a hidden text still counts as shown";
    bar.Close();
    EXPECT_EQ(bar.state, NetworkPanelPhase::kClosing);
}

TEST_F(NetworkMenuHelpBarTest, IconBarWaitsForItsAnimationButStillDraws)
{
    bar.OpenWithIcon(4, 110);
    // Twenty updates are more than the bar's one frame and the icon's seven, so only the missing
    // animation can hold the phase back.
    for (int i = 0; i < 20; ++i) bar.Update();
    EXPECT_EQ(bar.state, NetworkPanelPhase::kOpening) << "the icon slide stands still without its animation";
    EXPECT_TRUE(bar.shown);
    EXPECT_EQ(bar.alignment, HelpBarAlign::kRight);
}

TEST_F(NetworkMenuHelpBarTest, WideTextIsClampedAndScrolls)
{
    bar.Open(4, 110, true, HelpBarAlign::kRight);
    bar.FinishOpening();
    const std::string narrow = "short";
    EXPECT_TRUE(bar.PlaceText(narrow).fits);
    // The 130 letters measure 1300, ten each, which is too wide for one bar.
    std::string wide(130, 'W');
    const CNetworkMenuHelpBar::Placement placement = bar.PlaceText(wide);
    EXPECT_EQ(placement.width, 1300);
    EXPECT_FALSE(placement.fits);
    EXPECT_EQ(placement.x, 40);
    // The ticker stands at 171; less the 120 still frames that makes 51 pixels, so x goes from 40
    // to -11.
    bar.ticker = 121 + 50;
    EXPECT_EQ(bar.PlaceText(wide).x, 40 - 51) << "one pixel a frame after 120 still frames";
    bar.Close();
    bar.FinishClosing();
    bar.OpenText(wide.c_str());
    sink.quads.clear();
    // Draw needs only the shown flag, so the opening need not be finished. The strip is queued
    // before the text and is therefore quad 0.
    bar.Draw();
    ASSERT_FALSE(sink.quads.empty());
    EXPECT_EQ(sink.quads[0].x, 0) << "a text too wide for one bar gets the full-width strip";
    EXPECT_EQ(sink.quads[0].y, 688);
}

TEST(NetworkHelpSequenceTest, FollowUpRefreshAndEnd)
{
    CNetworkHelpSequence sequence;
    sequence.Start(false);
    EXPECT_EQ(sequence.layer, 561);
    sequence.RequestOpen();
    sequence.Update();
    EXPECT_EQ(sequence.state, NetworkHelpSequenceState::kOpening);
    EXPECT_EQ(sequence.bar.messageId, NetworkRoomHelpMessageId());
    while (sequence.state == NetworkHelpSequenceState::kOpening) sequence.Update();
    EXPECT_EQ(sequence.state, NetworkHelpSequenceState::kRoomMessage);
    EXPECT_TRUE(sequence.IsActive());

    sequence.RequestFollowUp();
    // This update only hands the message to the bar; the switch itself takes two more, one to
    // close and one to reopen.
    sequence.Update();
    EXPECT_EQ(sequence.state, NetworkHelpSequenceState::kSwitchingToFollowUp);
    for (int i = 0; i < 10 && sequence.state == NetworkHelpSequenceState::kSwitchingToFollowUp; ++i) sequence.Update();
    EXPECT_EQ(sequence.state, NetworkHelpSequenceState::kFollowUpShown);
    EXPECT_EQ(sequence.bar.messageId, 22);

    sequence.RequestRefresh();
    // The bar is still opening message 22 here, so the pending message waits for the shown phase
    // and the way back takes one update more.
    sequence.Update();
    EXPECT_EQ(sequence.state, NetworkHelpSequenceState::kSwitchingBack);
    for (int i = 0; i < 10 && sequence.state == NetworkHelpSequenceState::kSwitchingBack; ++i) sequence.Update();
    EXPECT_EQ(sequence.state, NetworkHelpSequenceState::kRoomMessage);
    EXPECT_EQ(sequence.bar.messageId, NetworkRoomHelpMessageId());

    // Served in the room-message state even though the bar is still opening again.
    sequence.RequestEnd();
    sequence.Update();
    EXPECT_EQ(sequence.state, NetworkHelpSequenceState::kEnding);
    for (int i = 0; i < 10 && sequence.state == NetworkHelpSequenceState::kEnding; ++i) sequence.Update();
    EXPECT_EQ(sequence.state, NetworkHelpSequenceState::kEnded);
    EXPECT_FALSE(sequence.IsActive());
}

TEST(NetworkHelpSequenceTest, AlternateFollowUpIs21AndEndIsIgnoredWhileIdle)
{
    CNetworkHelpSequence sequence;
    sequence.Start(true);
    // The request stays set after this update. The follow-up below still goes through, because the
    // room-message state tests it before the end request.
    sequence.RequestEnd();
    sequence.Update();
    EXPECT_EQ(sequence.state, NetworkHelpSequenceState::kIdle) << "an end is served in the shown states only";
    sequence.RequestOpen();
    while (sequence.state != NetworkHelpSequenceState::kRoomMessage) sequence.Update();
    sequence.RequestFollowUp();
    for (int i = 0; i < 10 && sequence.state != NetworkHelpSequenceState::kFollowUpShown; ++i) sequence.Update();
    EXPECT_EQ(sequence.bar.messageId, 21);
}
