// The credit overlay's idle line: which line each battle mode, single-play kind and room state
// picks, the live choice from the battle status and the room, and the side reset at a battle's
// start.
#include <gtest/gtest.h>

#include "code/btlfunc/info/btlstatus.h"
#include "code/btlfunc/world/btlframe.h"
#include "code/btlfunc/world/creditline.h"
#include "network/room/networkroom.h"

namespace {

// One-letter names keep each row of the table below on a single line.
constexpr int32_t R = kCreditLineReady, S = kCreditLineStatus;

// Calls the pure choice with hand-made inputs, so no global status or room has to be prepared.
TEST(CreditLine, TheBattleModeThePlayKindAndTheRoomPickTheLine)
{
    // Each row fills the inputs in member order: battle mode, play kind, requested kind, then the
    // room as state, re-entry wait and match kind. An empty room takes the defaults (idle, no
    // wait, kind -1), which do not count as busy.
    const struct {
        const char* name;
        CreditLineInputs in;
        int32_t line;
    } cases[] = {
        {"arcade", {0, 0, -1, {}}, R},
        {"training with arcade rules", {0, 1, -1, {}}, R},
        {"no kind yet", {0, -1, -1, {}}, R},
        {"score attack", {0, 2, -1, {}}, S},
        {"story", {0, 5, -1, {}}, S},
        {"kind 6 is past the closed plays", {0, 6, -1, {}}, R},
        {"requested time attack", {0, 0, 3, {}}, S},
        {"requested survival", {0, -1, 4, {}}, S},
        {"versus", {1, 2, 2, {}}, R},
        {"versus the computer", {2, 4, -1, {}}, R},
        {"training", {3, 3, 3, {RoomState::kReentering, true, 0}}, R},
        {"lesson", {4, 0, -1, {}}, S},
        {"skill lesson", {5, 0, -1, {}}, S},
        {"other mode", {6, 2, 2, {}}, R},
        {"room re-entry", {0, 0, -1, {RoomState::kReentering, false, -1}}, S},
        {"room match start", {0, 0, -1, {RoomState::kMatchStarting, false, -1}}, S},
        {"after-match wait with its re-entry", {0, 0, -1, {RoomState::kAfterFailedMatch, true, -1}}, S},
        {"after-match wait alone", {0, 0, -1, {RoomState::kAfterFailedMatch, false, -1}}, R},
        {"room showing a match of kind 0", {0, 0, -1, {RoomState::kInRoom, false, 0}}, S},
        {"room showing a match of kind 1", {0, 0, -1, {RoomState::kInRoom, false, 1}}, R},
        {"a match of kind 2 between start and battle", {0, 0, -1, {RoomState::kMatchStarted, false, 2}}, R},
        {"... and the state after", {0, 0, -1, {RoomState::kBattleBarrier, false, 2}}, R},
        {"... and in the battle", {0, 0, -1, {RoomState::kInBattle, false, 2}}, S},
    };
    // EXPECT rather than ASSERT lets the later rows run after a mismatch, and the name tells which
    // row failed.
    for (const auto& c : cases) EXPECT_EQ(ChooseCreditTextKind(c.in), c.line) << c.name;
}

// The live tests work on the program-wide status, room and overlay, so the fixture clears the room
// and the sides before and after each test and puts the battle status back.
class CreditLineLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = GetBtlStatus();
        GetNetworkRoom().Reset();
        GetAppCredit().ResetSides();
    }
    void TearDown() override
    {
        GetBtlStatus() = saved_;
        GetNetworkRoom().Reset();
        GetAppCredit().ResetSides();
    }
    // Sets the three status fields that SelectCreditTextKind reads; the rest of the status stays
    // as it was.
    static void SetMode(int32_t mode, int32_t kind, int32_t requested)
    {
        BTL_STATUS& s = GetBtlStatus();
        s.battleMode = mode;
        s.playKind = kind;
        s.requestedKind = requested;
    }
    BTL_STATUS saved_;
};

TEST_F(CreditLineLive, TheOverlayTakesTheChoiceOfTheRunningModeAndRoom)
{
    CAppCredit& credit = GetAppCredit();
    SetMode(0, 3, -1);
    SelectCreditTextKind();
    EXPECT_EQ(credit.GetCreditTextKind(0), S) << "time attack";
    // This must bring the line back from status to ready, which shows that the choice is made
    // afresh on each call.
    SetMode(0, 0, -1);
    SelectCreditTextKind();
    EXPECT_EQ(credit.GetCreditTextKind(1), R) << "arcade, no room";
    // A room's re-entry wait reaches single play.
    GetNetworkRoom().StartAfterMatchWait(RoomState::kAfterFailedMatch, RoomPrompt::kMatchStopped);
    // The after-match state alone still gives the ready line; IsRoomBusy needs this flag as well.
    GetNetworkRoom().Flags().reentryWait = 1;
    SelectCreditTextKind();
    EXPECT_EQ(credit.GetCreditTextKind(0), S);
    // The room still holds the re-entry wait set above, so a ready line here proves that mode 1
    // ignores it.
    SetMode(1, 0, -1);
    SelectCreditTextKind();
    EXPECT_EQ(credit.GetCreditTextKind(0), R) << "versus reads no room";
}

// ResetCreditOrSides has two outcomes: outside single play only the main texts go, while in single
// play both records return to idle.
TEST_F(CreditLineLive, ABattleStartClearsTheLinesOutsideSinglePlayAndIdlesBothSidesInIt)
{
    CAppCredit& credit = GetAppCredit();
    // Gives the two sides different states and texts, so that a reset reaching only one side, or
    // only one field, is noticed.
    const auto prepare = [&credit] {
        // The notice first: it closes the other side's own line.
        credit.StartSideNotice(1);
        credit.Side(1).text = "1 WIN";
        credit.Side(1).subText = "notice";
        credit.SetSideText(0);
        credit.Side(0).text = "3 WINS (5/8)";
    };
    prepare();
    SetMode(1, 0, -1);
    ResetCreditOrSides();
    EXPECT_TRUE(credit.Side(0).text.empty());
    EXPECT_TRUE(credit.Side(1).text.empty());
    EXPECT_EQ(credit.Side(0).state, CREDIT_SIDE_RECORD::kCustomTextState) << "versus keeps the states";
    EXPECT_EQ(credit.Side(1).state, CAppCredit::kContinueState);
    EXPECT_EQ(credit.Side(1).subText, "notice");

    // Clears what the versus half left behind, so the single-play half starts from the same
    // records.
    credit.ResetSides();
    prepare();
    SetMode(0, 0, -1);
    ResetCreditOrSides();
    for (int32_t side : {0, 1}) {
        const CREDIT_SIDE_RECORD& r = credit.Side(side);
        // The side number is the one field that must not fall to zero: record 1 still has to say
        // 1.
        EXPECT_EQ(r.side, side) << "each record keeps its side";
        EXPECT_EQ(r.state, 0) << side;
        EXPECT_EQ(r.timer, 0) << side;
        EXPECT_EQ(r.timerActive, 0) << side;
        EXPECT_TRUE(r.text.empty() && r.subText.empty()) << side;
    }
    EXPECT_FALSE(credit.IsAnySideActive());
}

}  // namespace
