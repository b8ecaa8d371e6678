/*
 * Checks the match-end booking by passing hand-built ROUND_BOOKING values through it and reading
 * back the records, the battle information and the credit overlay. MatchEndSink takes the place of
 * the battle's services: its flags steer the booking down one path, and it notes the calls as
 * strings that the tests look up. The fixture clears the program-wide records before each test and
 * puts them in order afterwards, because the booking reaches them through global getters. Further
 * tests cover the rank panel, number grouping, the credit side texts and the byte form of the
 * render state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/world/btlframe.h"
#include "code/btlfunc/rounds/btlmatchend.h"
#include "code/btlfunc/rounds/btlroundflow.h"
#include "code/btlfunc/objects/btlscriptwords.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/playerresult/charrecords.h"
#include "code/playerresult/playerresult.h"
#include "code/btlfunc/info/btlstatus.h"
#include "code/sysgrpfont/sysstring.h"
#include "code/btlfunc/info/btlplaymode.h"

namespace {

using namespace battletest;

// The neighbours a match end books into, recorded by name.
struct MatchEndSink : RecordingServices {
    // These flags pick the path in BookVersusMatch: network for online, challenger for a
    // challenger match, neither for the plain offline booking.
    bool network = false, challenger = false;
    int32_t lobby = 0;
    // Holds two records from the start, because WriteLastMatchRecord assigns by side index and
    // doesn't grow the list.
    std::vector<LAST_MATCH_RECORD> lastMatch{{}, {}};
    std::vector<RANK_PANEL_SIDE> panel;

    bool IsNetworkBattle() override { return network; }
    int32_t LobbyKind() override { return lobby; }
    bool IsChallengerMatch() override { return challenger; }
    // Notes the winner, then the characters of side 0 and side 1 whoever won, so "Report:1:3:7" is
    // a win for the side playing 7.
    void ReportMatchResult(int32_t w, int32_t c0, int32_t c1) override
    {
        Note("Report:" + std::to_string(w) + ":" + std::to_string(c0) + ":" + std::to_string(c1));
    }
    // Here the winning character comes first, so a win of 7 over 3 by two marks reads
    // "Ranking:7:3:2".
    void BookVersusRanking(int32_t w, int32_t l, int32_t margin) override
    {
        Note("Ranking:" + std::to_string(w) + ":" + std::to_string(l) + ":" + std::to_string(margin));
    }
    void BookVersusDraw(int32_t, int32_t) override { Note("RankingDraw"); }
    // Only the side goes into the call list; the contents are kept in lastMatch, where tests check
    // the single fields.
    void WriteLastMatchRecord(int32_t side, const LAST_MATCH_RECORD& r) override
    {
        lastMatch[size_t(side)] = r;
        Note("LastMatch:" + std::to_string(side));
    }
    void SavePlayerRecord(int32_t side) override { Note("Save:" + std::to_string(side)); }
    void AddVersusWinPlayBonus(int32_t side) override { Note("Bonus:" + std::to_string(side)); }
    void AddPlayTimeRecord(int32_t kind) override { Note("PlayTime:" + std::to_string(kind)); }
    void RecordSingleModeResult(int32_t side, int32_t kind) override
    {
        // The local side at the time of the call shows whether the run was submitted first.
        Note("Single:" + std::to_string(side) + ":" + std::to_string(kind) + ":local" +
             std::to_string(GetBtlStatus().localSide));
    }
    // Sides are appended, so a test that draws more than once clears the list in between.
    void DrawRankPanelSide(const RANK_PANEL_SIDE& p) override { panel.push_back(p); }

    // Looks for the whole string and ignores order and repetition; tests that care about the
    // number of calls count them in the list themselves.
    bool Called(const std::string& name) const { return std::find(calls.begin(), calls.end(), name) != calls.end(); }
};

// A starting total at which the tests expect the winner to gain points and the loser to give some
// up.
constexpr int32_t kLevel10 = 600000;

// Gives each test two records in use with profiles, cleared battle information and a reset
// overlay, so the expected counts start from nothing.
class MatchEndTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so the world has to stand before the scope
    // made from it.
    CBattleWorld world;
    CBattleScope scope{world};
    MatchEndSink sink;

    // The program-wide records a match end books into, put back after each test.
    std::array<BATTLE_PC_INFO, 2> savedInfo{GetPcInfo(0), GetPcInfo(1)};
    GameModeWords savedModeWords = GetGameModeWords();
    int32_t savedLineKind = GetAppCredit().GetCreditTextKind(0);

    // The saved copies above are filled by their initialisers, which run before this body clears
    // the originals.
    MatchEndTest()
    {
        world.ConnectServices(sink);
        ResetSidePlayerRecords();
        ResetSideCharaRecords();
        for (int32_t k : {0, 1}) {
            GetPcInfo(k).Clear();
            // A record in use sends BookSideMatch down the path that books against the opponent.
            GetSidePlayerResult(k).inUse = 1;
            GetSidePlayerResult(k).guest = 0;  // both records have a profile
        }
        GetAppCredit().ResetSides();
        GetBtlStatus().Reset();
        GetGameModeWords() = GameModeWords{};
    }
    // The body runs before the members are destroyed, so the saved copies are still there to be
    // put back.
    ~MatchEndTest() override
    {
        ResetSidePlayerRecords();
        ResetSideCharaRecords();
        GetAppCredit().ResetSides();
        GetAppCredit().SetCreditTextKind(savedLineKind);
        GetPcInfo(0) = savedInfo[0];
        GetPcInfo(1) = savedInfo[1];
        GetGameModeWords() = savedModeWords;
    }

    // Side 0 plays character 3 and side 1 character 7, which explains the numbers expected
    // throughout. A negative winner makes a double KO. Match end kind 1 only switches the credit
    // line, and fields not set here keep the defaults of ROUND_BOOKING.
    static ROUND_BOOKING Decided(int32_t battleMode, int32_t winner, std::array<int32_t, 2> marks = {2, 0})
    {
        ROUND_BOOKING b;
        b.battleMode = battleMode;
        b.winnerSide = winner;
        b.winType = winner < 0 ? kWinTypeDoubleKo : kWinTypeNormalKo;
        b.matchDecided = 1;
        b.matchEndKind = 1;
        b.sideChara = {3, 7};
        b.marks = marks;
        return b;
    }
    // Writes the character record directly and doesn't go through SetCharaRating, which tests call
    // themselves when the main character matters.
    static void SetPoints(int32_t side, int32_t chara, int32_t points) { GetSideCharaRecord(side, chara).points = points; }
};

// Calls the statistics step alone and checks both sides in each row, so a count booked to the
// wrong side shows up too.
TEST_F(MatchEndTest, FinishStatisticsCountTheWinnerOfTheCountedSides)
{
    struct Case {
        int32_t battleMode, playKind, localSide, winner, winType, finishKind, perfect;
        std::array<uint32_t, 4> side0, side1;  // special, ex-special, perfect, time over
    };
    // Empty braces expect all four counters to stay 0. The last row has no winner, so the function
    // returns before it touches a record.
    const Case cases[] = {
        {0, 0, 0, 0, kWinTypeNormalKo, 2, 1, {1, 0, 1, 0}, {}},
        {0, 0, 0, 1, kWinTypeNormalKo, 2, 0, {}, {}},              // single play: the local side only
        {1, 0, 0, 1, kWinTypeNormalKo, 3, 0, {}, {0, 1, 0, 0}},    // versus: both sides count
        {2, 0, 1, 1, kWinTypeTimeup, 2, 1, {}, {0, 0, 1, 1}},      // time over wins over the finish kind
        {0, 1, 0, 0, kWinTypeNormalKo, 2, 1, {}, {}},              // TrainingAC
        {3, 0, 0, 0, kWinTypeNormalKo, 2, 1, {}, {}},              // training
        {1, 0, 0, -1, kWinTypeDoubleKo, 0, 0, {}, {}},
    };
    for (const Case& c : cases) {
        // Without a reset for each row the counters would add up from one case to the next.
        ResetSidePlayerRecords();
        ROUND_BOOKING b;
        b.battleMode = c.battleMode;
        b.playKind = c.playKind;
        b.localSide = c.localSide;
        b.winnerSide = c.winner;
        b.winType = c.winType;
        b.finishKind = c.finishKind;
        b.perfect = c.perfect;
        UpdateFinishStatistics(b);
        for (int32_t k : {0, 1}) {
            const CPlayerResult& f = GetSidePlayerResult(k);
            // The order has to match the expected arrays in Case: special, ex-special, perfect,
            // time over.
            const std::array<uint32_t, 4> got{f.GetStat(kStatSpecialFinishWins), f.GetStat(kStatExSpecialFinishWins),
                                              f.GetStat(kStatPerfectWins), f.GetStat(kStatTimeOverWins)};
            EXPECT_EQ(got, k == 0 ? c.side0 : c.side1) << "mode " << c.battleMode << " kind " << c.playKind << " winner "
                                                       << c.winner << " side " << k;
        }
    }
}

// Books a draw and then a win on the same records, so the second half builds on the counts of the
// first.
TEST_F(MatchEndTest, OnlineRankMatchBooksBothRecordsAndExchangesPointsOnlyWithAWinner)
{
    sink.network = true;
    sink.lobby = 1;
    SetPoints(0, 3, kLevel10);
    SetPoints(1, 7, kLevel10);
    GetSidePlayerResult(0).lastRatingChange = 55;  // the previous match's change is cleared

    ApplyMatchEndBooking(Decided(1, -1));
    EXPECT_TRUE(sink.Called("Report:-1:3:7"));
    for (int32_t k : {0, 1}) {
        const PlayerCharaRecord& r = GetSideCharaRecord(k, k == 0 ? 3 : 7);
        EXPECT_EQ(r.matches, 1);
        EXPECT_EQ(r.wins, 0) << "a draw is no win for either";
        EXPECT_EQ(r.points, kLevel10) << "a draw exchanges no points";
        EXPECT_EQ(GetSidePlayerResult(k).lastRatingChange, 0);
    }

    // The loser's match count reaches 2 here, one from the draw and one from this loss.
    ApplyMatchEndBooking(Decided(1, 1));
    EXPECT_TRUE(sink.Called("Report:1:3:7"));
    EXPECT_EQ(GetSideCharaRecord(1, 7).wins, 1);
    EXPECT_EQ(GetSideCharaRecord(0, 3).matches, 2);
    // The draw left the points alone, so the whole difference from the start comes from this win.
    const int32_t gain = GetSideCharaRecord(1, 7).points - kLevel10;
    EXPECT_GT(gain, 0);
    EXPECT_EQ(GetSidePlayerResult(1).lastRatingChange, gain);
    EXPECT_EQ(GetSidePlayerResult(0).lastRatingChange, GetSideCharaRecord(0, 3).points - kLevel10);
    EXPECT_LT(GetSidePlayerResult(0).lastRatingChange, 0) << "at level 10 the loser gives points up";
}

// After a rank match the records in use take the new ratings, and the main character is the one
// with the highest rating.
TEST_F(MatchEndTest, OnlineRankMatchRecomputesTheMainCharacterOfARecordInUse)
{
    sink.network = true;
    sink.lobby = 1;
    CPlayerResult& record = GetSidePlayerResult(1);
    record.inUse = 1;
    // Character 2 gets the top rating first, so that the later move of the main character to 7 can
    // be seen.
    record.SetCharaRating(2, kLevel10);
    ASSERT_EQ(record.Word(record_block::kMainChara), 2u);
    SetPoints(0, 3, kLevel10);
    SetPoints(1, 7, kLevel10);
    // The winner's character starts level with character 2, so any gain puts it in front.
    ApplyMatchEndBooking(Decided(1, 1));
    EXPECT_GT(record.GetCharaRating(7), kLevel10);
    EXPECT_EQ(record.Word(record_block::kMainChara), 7u) << "the winner's character now rates highest";
    record.inUse = 0;
}

// Lobby kind 2 is booked like kind 1 except for the exchange, so the match and the win count while
// the points stay at 1000.
TEST_F(MatchEndTest, OnlinePlayerMatchExchangesNothing)
{
    sink.network = true;
    sink.lobby = 2;
    SetPoints(0, 3, 1000);
    ApplyMatchEndBooking(Decided(1, 0));
    EXPECT_TRUE(sink.Called("Report:0:3:7"));
    EXPECT_EQ(GetSideCharaRecord(0, 3).wins, 1);
    EXPECT_EQ(GetSideCharaRecord(0, 3).points, 1000);
}

// Both side records in use book the decided match against the other side's character; the winner
// keeps its streak as its best, the loser's current streak goes back to 0.
TEST_F(MatchEndTest, OfflineVersusBooksTheMatchAndStreaksInBothSideRecords)
{
    for (int32_t side : {0, 1}) GetSidePlayerResult(side).inUse = 1;
    // Plants a best streak of 3 on side 1, so the losses below can show that only the current
    // streak is cleared.
    GetSidePlayerResult(1).RecordWinStreak(7, 3);
    // Neither sink flag is set, so both matches take the plain offline path.
    ApplyMatchEndBooking(Decided(1, 0));
    ApplyMatchEndBooking(Decided(1, 0));
    const CPlayerResult& winner = GetSidePlayerResult(0);
    const CPlayerResult& loser = GetSidePlayerResult(1);
    // The arguments are the own character and then the opponent's, which is why the loser's calls
    // have them the other way round.
    EXPECT_EQ(winner.GetMatches(3, 7), 2);
    EXPECT_EQ(winner.GetWins(3, 7), 2);
    EXPECT_EQ(loser.GetMatches(7, 3), 2);
    EXPECT_EQ(loser.GetWins(7, 3), 0);
    EXPECT_EQ(winner.GetWinStreak(3), 2);
    EXPECT_EQ(winner.GetBestWinStreak(3), 2);
    EXPECT_EQ(loser.GetWinStreak(7), 0);
    EXPECT_EQ(loser.GetBestWinStreak(7), 3) << "a lost match keeps the best";
    EXPECT_EQ(std::count(sink.calls.begin(), sink.calls.end(), "Bonus:0"), 2) << "the winner's versus-win bonus, each match";
    EXPECT_FALSE(sink.Called("Bonus:1"));
    EXPECT_EQ(std::count(sink.calls.begin(), sink.calls.end(), "Save:1"), 2) << "both profiles are saved";

    // A guest's record is not saved; the side with a profile still is.
    sink.calls.clear();
    // Being a guest only stops the saving. The record is still booked, and the totals further down
    // count on that.
    GetSidePlayerResult(0).guest = 1;
    ApplyMatchEndBooking(Decided(1, 1));
    EXPECT_TRUE(sink.Called("Bonus:1"));
    EXPECT_FALSE(sink.Called("Save:0"));
    EXPECT_TRUE(sink.Called("Save:1"));

    // A draw counts a match for both players and a win for neither.
    sink.calls.clear();
    ApplyMatchEndBooking(Decided(1, -1));
    // Two wins, the loss in the third match and this draw make 4 matches, with the wins still at
    // 2. Side 1 has the same 4 matches and its one win from the third.
    EXPECT_EQ(winner.GetMatches(3, 7), 4);
    EXPECT_EQ(winner.GetWins(3, 7), 2);
    EXPECT_EQ(loser.GetMatches(7, 3), 4);
    EXPECT_EQ(loser.GetWins(7, 3), 1);
    EXPECT_FALSE(sink.Called("Bonus:0") || sink.Called("Bonus:1"));
    EXPECT_FALSE(sink.Called("Save:0")) << "the guest's record is not saved";
    EXPECT_TRUE(sink.Called("Save:1"));
}

TEST_F(MatchEndTest, OfflineVersusCountsMatchesWinsAndStreaks)
{
    // Set by hand rather than won, so the loss has a current streak to clear while the best stays
    // 0.
    GetPcInfo(1).winStreak = 4;
    ApplyMatchEndBooking(Decided(1, 0));
    EXPECT_EQ(GetPcInfo(0).matchCount, 1);
    EXPECT_EQ(GetPcInfo(0).winCount, 1);
    EXPECT_EQ(GetPcInfo(0).winStreak, 1);
    EXPECT_EQ(GetPcInfo(1).matchCount, 1);
    EXPECT_EQ(GetPcInfo(1).winStreak, 0);
    EXPECT_EQ(GetPcInfo(1).bestWinStreak, 0) << "the streak itself never raised the best here";
    EXPECT_FALSE(sink.Called("Report:0:3:7")) << "an offline match reports nothing online";

    // RecordMatchResult is not called for a draw, so the count stays at the 1 of the match before.
    ApplyMatchEndBooking(Decided(1, -1));
    EXPECT_EQ(GetPcInfo(0).matchCount, 1) << "an offline draw counts for neither";
}

TEST_F(MatchEndTest, ChallengerWhoWinsTakesTheLocalSideAfterTheDefeatedRunIsSubmitted)
{
    sink.challenger = true;
    GetBtlStatus().playKind = 2;  // the interrupted single play: score attack, kept
    GetBtlStatus().keepKind = 1;
    SetPoints(0, 3, 60000);
    SetPoints(1, 7, 60000);
    // The defeated local player brings a streak of 5, which the booking has to clear.
    GetPcInfo(0).streakCount = 5;
    // The line starts on, is switched off in the challenger booking and comes on again in the
    // overlay step; the last check of this test sees the end of that sequence.
    GetAppCredit().SetCreditTextKind(1);

    // Marks of 0 to 2 with side 1 as the winner give the margin of 2 in the ranking call.
    ROUND_BOOKING b = Decided(2, 1, {0, 2});
    // Play kind 2 is recorded as kind 0, the second number in the "Single" call below.
    b.playKind = 2;
    b.localSide = 0;
    ApplyMatchEndBooking(b);

    EXPECT_TRUE(sink.Called("Ranking:7:3:2"));
    EXPECT_TRUE(sink.Called("Bonus:1"));
    EXPECT_TRUE(sink.Called("Single:0:0:local0")) << "the defeated player's run goes first, as the local side";
    EXPECT_TRUE(sink.Called("Save:0"));
    EXPECT_TRUE(sink.Called("PlayTime:1"));
    EXPECT_EQ(GetPcInfo(1).streakCount, 1);
    EXPECT_EQ(GetPcInfo(0).streakCount, 0);
    EXPECT_EQ(sink.lastMatch[0].result, 1);
    EXPECT_EQ(sink.lastMatch[1].result, 0);
    // The last-match records are written after the exchange, so the opponent's points equal the
    // loser's new total.
    EXPECT_EQ(sink.lastMatch[1].opponentPoints, GetSideCharaRecord(0, 3).points);
    EXPECT_EQ(sink.lastMatch[0].timeStamp.size(), 14u);
    EXPECT_GT(GetSideCharaRecord(1, 7).points, 60000);

    // The challenger has to become the local side in both the global status and the world's own
    // copy.
    EXPECT_EQ(GetBtlStatus().localSide, 1);
    EXPECT_EQ(world.status.localSide, 1);
    // With keepKind set to 1, the interrupted play kind 2 ends up as the requested kind while the
    // running one becomes -1.
    EXPECT_EQ(GetBtlStatus().playKind, -1);
    EXPECT_EQ(GetBtlStatus().requestedKind, 2);
    const CREDIT_SIDE_RECORD& loser = GetAppCredit().Side(0);
    EXPECT_EQ(loser.state, CREDIT_SIDE_RECORD::kShortNoticeState);
    EXPECT_EQ(loser.timer, 180);
    EXPECT_EQ(GetAppCredit().GetCreditTextKind(0), 1) << "a decided match switches the line on again at the end";
}

// A challenger match exchanges points as a rank match does: the winner's record in use takes the
// new rating of its character, which becomes its main character when it now rates highest.
TEST_F(MatchEndTest, ChallengerWinRecomputesTheMainCharacterOfARecordInUse)
{
    sink.challenger = true;
    CPlayerResult& record = GetSidePlayerResult(1);
    // Another character leads at first, so the winner's character has to overtake it to become the
    // main one.
    record.SetCharaRating(2, kLevel10);
    ASSERT_EQ(record.Word(record_block::kMainChara), 2u);
    SetPoints(0, 3, kLevel10);
    SetPoints(1, 7, kLevel10);
    ROUND_BOOKING b = Decided(2, 1, {0, 2});
    // The winner already holds the local side, so no run is submitted and no side changes hands;
    // the exchange is what counts here.
    b.localSide = 1;
    ApplyMatchEndBooking(b);
    EXPECT_GT(record.GetCharaRating(7), kLevel10);
    // ExchangeMatchPoints writes the new total to the character record and to the rating, so the
    // two must agree.
    EXPECT_EQ(record.GetCharaRating(7), GetSideCharaRecord(1, 7).points);
    EXPECT_EQ(record.Word(record_block::kMainChara), 7u);
}

TEST_F(MatchEndTest, ChallengerMarginAndProfilelessLoser)
{
    sink.challenger = true;
    GetSidePlayerResult(1).guest = 1;
    // Level marks with a winner give a difference of 0, the lower edge of the clamp.
    ROUND_BOOKING b = Decided(2, 0, {1, 1});
    // Match end kind 0 makes the overlay step return early, so the line stays as the challenger
    // booking left it.
    b.matchEndKind = 0;
    ApplyMatchEndBooking(b);
    EXPECT_TRUE(sink.Called("Ranking:3:7:1")) << "the margin is at least 1";
    EXPECT_FALSE(sink.Called("Save:1")) << "a record without a profile is not saved";
    // Side 1 has no profile, so its points are given as -1 and not as a total.
    EXPECT_EQ(sink.lastMatch[0].opponentPoints, -1);
    EXPECT_EQ(GetBtlStatus().localSide, 0);

    sink.calls.clear();
    // Marks of 0 to 12 would give a margin of 12, beyond the upper edge of the clamp.
    ApplyMatchEndBooking(Decided(2, 1, {0, 12}));
    EXPECT_TRUE(sink.Called("Ranking:7:3:10")) << "the margin stops at 10";
}

TEST_F(MatchEndTest, ChallengerDrawBooksTheDrawAndSubmitsTheLocalRun)
{
    sink.challenger = true;
    ROUND_BOOKING b = Decided(2, -1);
    // Play kind 4 is recorded as kind 2, the second number in the "Single" call below.
    b.playKind = 4;
    ApplyMatchEndBooking(b);
    EXPECT_TRUE(sink.Called("RankingDraw"));
    EXPECT_TRUE(sink.Called("Single:0:2:local0"));
    EXPECT_EQ(sink.lastMatch[0].result, 2);
    EXPECT_EQ(sink.lastMatch[1].result, 2);
    EXPECT_EQ(GetSideCharaRecord(0, 3).matches, 1);
    EXPECT_EQ(GetSidePlayerResult(0).GetMatches(3, 7), 1) << "booked against the opponent: later totals keep it";
    EXPECT_EQ(GetSidePlayerResult(1).GetWins(7, 3), 0);
    EXPECT_EQ(GetAppCredit().GetCreditTextKind(0), 1);
}

TEST_F(MatchEndTest, CreditOverlayFollowsTheMatchEndKind)
{
    struct Case {
        int32_t playKind, winType, matchEndKind, otherState;
        int32_t lineKind, otherStateAfter;
    };
    // Play kind 1 in mode 0 ignores the match end kind and reacts only to time over. In the other
    // rows kind 0 changes nothing, kind 1 switches the line, and higher kinds also close side 1's
    // notice: state 1 turns into the short notice while state 2 stays.
    const Case cases[] = {
        {1, kWinTypeTimeup, 2, 0, 1, 0},     // TrainingAC: time over switches the line on
        {1, kWinTypeNormalKo, 2, 1, 0, 1},   // TrainingAC: nothing else does
        {0, kWinTypeNormalKo, 0, 0, 0, 0},
        {0, kWinTypeNormalKo, 1, 1, 1, 1},
        {0, kWinTypeNormalKo, 2, 1, 1, CREDIT_SIDE_RECORD::kShortNoticeState},  // game over: the other side's short notice
        {0, kWinTypeNormalKo, 3, 2, 1, 2},
    };
    for (const Case& c : cases) {
        GetAppCredit().ResetSides();
        GetAppCredit().SetCreditTextKind(0);
        // Side 1 is opposite the local side 0, so it is the one whose notice the overlay step
        // closes.
        GetAppCredit().Side(1).state = c.otherState;
        // Battle mode 0 skips the versus booking, which would otherwise switch the credit line as
        // well.
        ROUND_BOOKING b = Decided(0, 0);
        b.playKind = c.playKind;
        b.winType = c.winType;
        b.matchEndKind = c.matchEndKind;
        ApplyMatchEndBooking(b);
        EXPECT_EQ(GetAppCredit().GetCreditTextKind(0), c.lineKind) << "end kind " << c.matchEndKind;
        EXPECT_EQ(GetAppCredit().Side(1).state, c.otherStateAfter) << "end kind " << c.matchEndKind;
    }
}

TEST_F(MatchEndTest, UndecidedRoundCountsFinishesOnly)
{
    ROUND_BOOKING b = Decided(1, 0);
    // With this cleared, the booking must stop after the finish statistics and counters.
    b.matchDecided = 0;
    b.perfect = 1;
    b.finishKind = 3;
    // A leftover change of 9 that survives shows that the clearing step was not reached.
    GetSidePlayerResult(0).lastRatingChange = 9;
    ApplyMatchEndBooking(b);
    EXPECT_EQ(GetPcInfo(0).perfectRounds, 1);
    EXPECT_EQ(GetPcInfo(0).specialFinishRounds, 1);
    EXPECT_EQ(GetPcInfo(0).matchCount, 0);
    EXPECT_EQ(GetSidePlayerResult(0).lastRatingChange, 9);
}

TEST_F(MatchEndTest, RankPanelCountsTheChangeDownWhileThePointsCountUp)
{
    world.roundFlow.sideChara = {3, 7};
    // With changes of 1234 up and down, both sides count from an old total of 60000.
    SetPoints(0, 3, 61234);
    SetPoints(1, 7, 58766);
    GetSidePlayerResult(0).lastRatingChange = 1234;
    GetSidePlayerResult(1).lastRatingChange = -1234;
    DrawRankResultPanel();
    EXPECT_TRUE(sink.panel.empty()) << "nothing before the panel's first step";

    // The panel asks only for a step of 1 or more, so 11 is enough to draw it.
    world.roundFlow.panelStep = 11;
    world.roundFlow.panelAlpha = 1.0f;
    struct Case {
        int32_t progress, shown0, remaining0;
        const char* text0;
    };
    // At progress 500 half the change, 617, is still to count and 60617 is shown. At 1000 nothing
    // remains and the text stays empty.
    for (const Case& c : {Case{0, 60000, 1234, "+1,234"}, Case{500, 60617, 617, "+617"}, Case{1000, 61234, 0, ""}}) {
        sink.panel.clear();
        world.roundFlow.panelProgress = c.progress;
        DrawRankResultPanel();
        ASSERT_EQ(sink.panel.size(), 2u);
        EXPECT_EQ(sink.panel[0].x, 80);
        EXPECT_EQ(sink.panel[0].alpha, 255u);
        EXPECT_EQ(sink.panel[0].shownPoints, c.shown0);
        EXPECT_EQ(sink.panel[0].remaining, c.remaining0);
        EXPECT_EQ(sink.panel[0].changeText, c.text0);
        EXPECT_EQ(sink.panel[1].x, 688);
        // Holds at each progress, also for a loss: halfway side 1 shows 59383 with -617 to go,
        // which makes 58766.
        EXPECT_EQ(sink.panel[1].shownPoints + sink.panel[1].remaining, 58766);
        // Once nothing remains, the panel leaves the colour at its default, so there is none to
        // compare.
        if (c.remaining0 != 0) {
            EXPECT_EQ(sink.panel[0].changeColour, 0xFFFF00u);
            EXPECT_EQ(sink.panel[1].changeColour, 0xFF0000u);
        }
    }
    GetSidePlayerResult(1).guest = 1;
    sink.panel.clear();
    DrawRankResultPanel();
    ASSERT_EQ(sink.panel.size(), 1u) << "a record without a profile is not shown";
    EXPECT_EQ(sink.panel[0].side, 0);
}

TEST(SignedGrouping, CommasEveryThreeDigits)
{
    EXPECT_EQ(FormatSignedGrouped(0), "+0");
    EXPECT_EQ(FormatSignedGrouped(999), "+999");
    EXPECT_EQ(FormatSignedGrouped(-1000), "-1,000");
    EXPECT_EQ(FormatSignedGrouped(1234567), "+1,234,567");
    // Its positive value exceeds 32 bits, so this passes only if the number is widened before it
    // is negated.
    EXPECT_EQ(FormatSignedGrouped(INT32_MIN), "-2,147,483,648");
}

// Adds the system strings that the side texts are put together from, on top of the cleared records
// of the base fixture.
class CreditTextTest : public MatchEndTest {
protected:
    CreditTextTest()
    {
        // The table gets its size before the entries are stored in it.
        ResizeSysStrings(kSysStringTableSize);
        SetSysString(129, "WIN");
        SetSysString(130, "WINS");
        SetSysString(139, "HERE COMES");
    }
    ~CreditTextTest() override { FreeSysStrings(); }
    static const std::string& Text(int32_t side) { return GetAppCredit().Side(side).text; }
};

TEST_F(CreditTextTest, CountedSeriesShowsStreakAndRecord)
{
    GetBtlStatus().battleMode = 1;
    // A streak of 3 with 5 wins in 8 matches reads "3 WINS (5/8)". Side 1 has no streak, and 0
    // takes the singular word.
    GetPcInfo(0).winStreak = 3;
    GetPcInfo(0).winCount = 5;
    GetPcInfo(0).matchCount = 8;
    GetPcInfo(1).matchCount = 8;
    SetVersusCreditTexts();
    EXPECT_EQ(Text(0), "3 WINS (5/8)");
    EXPECT_EQ(Text(1), "0 WIN (0/8)");

    ClearCreditSideTexts();
    EXPECT_EQ(Text(0), "");
    EXPECT_EQ(Text(1), "");
}

TEST_F(CreditTextTest, OutsideACountedSeriesChallengerWinsOrNothingDuringPlayback)
{
    GetBtlStatus().battleMode = 0;
    // Outside a counted series the text uses streakCount and has no record in brackets. Side 1 has
    // no streak, so it gets the challenger line.
    GetPcInfo(0).streakCount = 1;
    SetVersusCreditTexts();
    EXPECT_EQ(Text(0), "1 WIN");
    EXPECT_EQ(Text(1), "HERE COMES");

    GetBtlStatus().battleMode = 1;
    // The mode is that of the counted series, but the challenger flag moves the text over to
    // streakCount.
    sink.challenger = true;
    GetPcInfo(1).streakCount = 2;
    SetVersusCreditTexts();
    EXPECT_EQ(Text(1), "2 WINS") << "a challenger match is no counted series";

    // The streak counts are still set, so the empty texts come from the replay mode alone.
    GetGameModeWords().replayMode = 2;
    SetVersusCreditTexts();
    EXPECT_EQ(Text(0), "");
    EXPECT_EQ(Text(1), "");
}

TEST_F(MatchEndTest, ObjectRenderStateRecordIsTwelveBigEndianBytes)
{
    // Three 32-bit words fill the 12 bytes with the highest byte first, so each 1 lands in the
    // last byte of its group.
    world.scriptWords.renderMode = {1, 1, 0};
    std::array<uint8_t, 12> out{};
    ASSERT_EQ(SaveObjectRenderState(out), 12u);
    EXPECT_EQ(out, (std::array<uint8_t, 12>{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0}));

    // Four bytes of 0xFF load as -1, which checks that the words are read as signed.
    const std::array<uint8_t, 12> in{0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_EQ(LoadObjectRenderState(in), 12u);
    EXPECT_EQ(world.scriptWords.renderMode.mode, 1);
    EXPECT_EQ(world.scriptWords.renderMode.side, -1);
    EXPECT_EQ(world.scriptWords.renderMode.filter, -1);

    // Eleven bytes are one short of the record, so both directions return 0 instead of handling
    // part of it.
    EXPECT_EQ(LoadObjectRenderState(std::span(in).first(11)), 0u);
    EXPECT_EQ(SaveObjectRenderState(std::span(out).first(11)), 0u);
    EXPECT_EQ(world.scriptWords.renderMode.side, -1) << "a short record changes nothing";
}

}  // namespace
