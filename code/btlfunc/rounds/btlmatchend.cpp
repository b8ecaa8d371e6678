/*
 * Books the outcome of a decided round into the player records, the battle information, the
 * services and the credit overlay, and draws the rank point panel. ApplyMatchEndBooking is the
 * entry: the finish counts run for a round with a winner, the rest only once the match is decided.
 * A versus match then takes the online, the challenger or the plain offline path, in that order of
 * precedence. The paths share the side and character records behind global getters, so the order
 * of reads and writes matters. The rating change left in each record is what the panel later
 * counts down.
 */
#include "code/btlfunc/rounds/btlmatchend.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "code/btlfunc/world/btlframe.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/replay/btlreplaylink.h"
#include "code/btlfunc/rounds/btlroundflow.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/playerresult/charrecords.h"
#include "code/playerresult/matchpoints.h"
#include "code/playerresult/playerresult.h"
#include "code/btlfunc/info/btlstatus.h"
#include "code/btlfunc/info/btlplaymode.h"

namespace {

constexpr int32_t kPlayKindTrainingAc = 1;
constexpr int32_t kShortNoticeFrames = CREDIT_SIDE_RECORD::kShortNoticeFrames;
constexpr uint32_t kLossColour = 0xFF0000u;
constexpr uint32_t kGainColour = 0xFFFF00u;

// Only these two modes reach BookVersusMatch; a decided match in another mode goes straight on to
// the replay and the overlay.
bool IsVersus(int32_t battleMode) { return battleMode == 1 || battleMode == 2; }

// A side without a profile is not saved by these steps, enters the point exchange with 0 points
// and appears to its opponent as -1.
bool HasNoProfile(int32_t side) { return GetSidePlayerResult(side).guest != 0; }

int32_t CharaPoints(int32_t side, int32_t chara) { return GetSideCharaRecord(side, chara).points; }

// The record's top character is the one with the most points.
int32_t TopCharaPoints(int32_t side)
{
    int32_t best = 0;
    for (int32_t c = 0; c < kCharaRecordCount; ++c) best = std::max<int32_t>(best, GetSideCharaRecord(side, c).points);
    return best;
}

// One match of the side's character against the other side's: a record in use books it against
// that opponent (its totals follow); otherwise the character's shown totals count it: match + 1,
// and win + 1 for a won match, stopping at their top (0xFFFF marks a block never played, read as 0).
void BookSideMatch(int32_t side, int32_t chara, int32_t opponent, bool won)
{
    CPlayerResult& record = GetSidePlayerResult(side);
    // Booking against an opponent needs both characters in range. Otherwise only the character's
    // totals are counted below and the opponent is dropped.
    if (record.inUse != 0 && chara >= 0 && chara < CPlayerResult::kCharaCount && opponent >= 0 &&
        opponent < CPlayerResult::kCharaCount) {
        record.AddMatchResult(chara, opponent, won);
        return;
    }
    PlayerCharaRecord& r = GetSideCharaRecord(side, chara);
    // The marker has to become 0 first, or the limit below would refuse to count. A won first
    // match goes from 0xFFFF to 0 and then to 1 match and 1 win.
    if (r.matches == 0xFFFF) r.matches = r.wins = 0;
    // Counting stops at 0xFFFE, so a full counter can't run into the never-played marker 0xFFFF.
    if (r.matches < 0xFFFE) ++r.matches;
    if (won && r.wins < 0xFFFE) ++r.wins;
}

// A decided match in both sides' player records: the match against the other side's character,
// the winner's consecutive-win count as it stands after this win, and 0 for the loser.
void BookSideRecords(const ROUND_BOOKING& b, int32_t winner, int32_t winnerStreak)
{
    // Needs a winner of 0 or 1; both callers deal with a draw before they come here.
    const int32_t loser = 1 - winner;
    const int32_t cw = b.sideChara[size_t(winner)], cl = b.sideChara[size_t(loser)];
    CPlayerResult& w = GetSidePlayerResult(winner);
    CPlayerResult& l = GetSidePlayerResult(loser);
    w.AddMatchResult(cw, cl, true);
    l.AddMatchResult(cl, cw, false);
    // The streak is passed on unsigned, so a negative count is raised to 0 here instead of
    // wrapping to a huge one.
    w.RecordWinStreak(cw, uint32_t(std::max(winnerStreak, 0)));
    l.RecordWinStreak(cl, 0);
}

// The overlay's idle line: on shows the alternative line (the side texts), off the credit line.
void SwitchCreditLine(bool on) { GetAppCredit().SetCreditTextKind(on ? 1 : 0); }

void BookOnlineMatch(const ROUND_BOOKING& b, IBattleOnlineServices& online)
{
    const int32_t w = b.winnerSide;
    online.ReportMatchResult(w, b.sideChara[0], b.sideChara[1]);
    const int32_t lobby = online.LobbyKind();
    // With a winner of -1 the comparison fails for both sides, so a draw counts as a match without
    // a win.
    for (int32_t k : {0, 1}) BookSideMatch(k, b.sideChara[size_t(k)], b.sideChara[size_t(1 - k)], w == k);
    if (lobby == 1 && w >= 0) ExchangeMatchPoints(w, b.sideChara);
}

// The order of steps matters: the streak is counted before the records read it, points are
// exchanged before the last-match records show them, and the beaten player's run is submitted
// before the local side changes hands.
void BookChallengerMatch(const ROUND_BOOKING& b, CBattleWorld& world)
{
    BATTLE_SERVICES& s = world.Services();
    const int32_t w = b.winnerSide;
    const int32_t c0 = b.sideChara[0], c1 = b.sideChara[1];
    // A draw moves no points and leaves the local side where it is, but the local player's
    // single-play run is still submitted.
    if (w < 0) {
        s.core->BookVersusDraw(c0, c1);
        BookSideMatch(0, c0, c1, false);
        BookSideMatch(1, c1, c0, false);
        WriteLastMatchRecords(c0, c1, -1);
        SubmitSingleModeResult(b);
        SwitchCreditLine(true);
        s.core->AddPlayTimeRecord(kPlayTimeRecordVersusMatch);
        return;
    }
    const int32_t l = 1 - w;
    // Marks of 2 to 0 give a margin of 2, level marks of 1 to 1 are raised to 1, and 12 to 0 stops
    // at 10.
    const int32_t margin = std::clamp(b.marks[size_t(w)] - b.marks[size_t(l)], 1, 10);
    s.core->BookVersusRanking(b.sideChara[size_t(w)], b.sideChara[size_t(l)], margin);
    // Counted first, because BookSideRecords expects a streak that already includes this win.
    GetPcInfo(w).CountStreak(b.sideChara[size_t(w)]);
    GetPcInfo(l).ClearStreak();
    BookSideRecords(b, w, GetPcInfo(w).streakCount);
    if (b.battleMode != 1) ClearCreditSideTexts();
    s.core->AddVersusWinPlayBonus(w);
    ExchangeMatchPoints(w, b.sideChara);
    WriteLastMatchRecords(c0, c1, w);
    const bool winnerWasLocal = w == b.localSide;
    if (!winnerWasLocal) SubmitSingleModeResult(b);
    // Saved after the exchange and the streak booking, so both have already reached the record.
    if (!HasNoProfile(l)) s.core->SavePlayerRecord(l);
    GetAppCredit().Side(l).StartShortNotice(kShortNoticeFrames);
    SwitchCreditLine(false);
    if (!winnerWasLocal) {
        // The challenger takes over the local side; the interrupted single play ends.
        world.status.localSide = w;
        // The local side is kept in two places, and both have to name the winner before
        // EndSinglePlay runs.
        GetBtlStatus().localSide = w;
        EndSinglePlay();
    } else if (b.playKind == kPlayKindTrainingAc) {
        GrantAcTrainingTimeBonus(GetPcInfo(w));
    }
    s.core->AddPlayTimeRecord(kPlayTimeRecordVersusMatch);
}

// The network test comes first, so an online battle never takes the challenger or offline path.
void BookVersusMatch(const ROUND_BOOKING& b, CBattleWorld& world)
{
    BATTLE_SERVICES& s = world.Services();
    if (s.online->IsNetworkBattle()) {
        BookOnlineMatch(b, *s.online);
    } else if (s.sequencer->IsChallengerMatch()) {
        BookChallengerMatch(b, world);
    } else if (b.winnerSide >= 0) {
        // The returned streak already includes this win, as BookSideRecords needs it.
        const int32_t streak = GetPcInfo(b.winnerSide).RecordMatchResult(true);
        GetPcInfo(1 - b.winnerSide).RecordMatchResult(false);
        BookSideRecords(b, b.winnerSide, streak);
        s.core->AddVersusWinPlayBonus(b.winnerSide);
        // A guest's record is the match's alone; a side playing with its own profile keeps it.
        for (int32_t k : {0, 1}) {
            if (!HasNoProfile(k)) s.core->SavePlayerRecord(k);
        }
    } else {
        // A drawn match counts as a match for both players, won by neither.
        for (int32_t k : {0, 1}) {
            // Only the player records take the draw. RecordMatchResult is not called, so the match
            // count in the battle information stays as it was.
            GetSidePlayerResult(k).AddMatchResult(b.sideChara[size_t(k)], b.sideChara[size_t(1 - k)], false);
            if (!HasNoProfile(k)) s.core->SavePlayerRecord(k);
        }
    }
}

// TrainingAC is settled first and looks only at the win type. Elsewhere the match end kind
// decides: 0 leaves the overlay alone, 1 switches the line, and other values also close the notice
// of the side opposite the local one.
void BookCreditOverlay(const ROUND_BOOKING& b)
{
    CAppCredit& credit = GetAppCredit();
    if (b.battleMode == 0 && b.playKind == kPlayKindTrainingAc) {
        if (b.winType == kWinTypeTimeup) SwitchCreditLine(true);
        return;
    }
    if (b.matchEndKind == 0) return;
    if (b.matchEndKind != 1) {
        // The overlay's game-over step: the idle sides show the status line.
        credit.ShowStatusLine();
        credit.Side(1 - b.localSide).CloseNotice();
    }
    SwitchCreditLine(true);
}

}  // namespace

void UpdateFinishStatistics(const ROUND_BOOKING& b)
{
    // A demo battle books nothing at all (BookMatchEnd); training and TrainingAC count no finishes.
    if (b.winnerSide < 0 || (b.battleMode == 0 && b.playKind == kPlayKindTrainingAc)) return;
    // Mode 1 counts a winner on either side, modes 0 and 2 only the local one. In mode 2 with
    // local side 0, a win by side 1 counts nothing.
    const bool counted = b.battleMode == 1 || ((b.battleMode == 0 || b.battleMode == 2) && b.winnerSide == b.localSide);
    if (!counted) return;
    CPlayerResult& r = GetSidePlayerResult(b.winnerSide);
    // Time over goes before the finish kind, so such a win with finish kind 2 adds only the
    // time-over count. A perfect is counted separately on top of either.
    if (b.winType == kWinTypeTimeup) {
        r.AddStat(kStatTimeOverWins);
    } else if (b.finishKind == 2) {
        r.AddStat(kStatSpecialFinishWins);
    } else if (b.finishKind == 3) {
        r.AddStat(kStatExSpecialFinishWins);
    }
    if (b.perfect) r.AddStat(kStatPerfectWins);
}

// Unlike the statistics above, this looks at neither mode nor local side. Finish kinds 2 and 3
// share one counter.
void AddFinishCounters(const ROUND_BOOKING& b)
{
    if (b.winnerSide < 0) return;
    BATTLE_PC_INFO& info = GetPcInfo(b.winnerSide);
    if (b.perfect) ++info.perfectRounds;
    if (b.finishKind == 2 || b.finishKind == 3) ++info.specialFinishRounds;
}

void ApplyMatchEndBooking(const ROUND_BOOKING& b)
{
    CBattleWorld& world = Battle();
    UpdateFinishStatistics(b);
    AddFinishCounters(b);
    if (!b.matchDecided) return;
    for (int32_t k : {0, 1}) {
        CPlayerResult& r = GetSidePlayerResult(k);
        // Cleared before the booking, so a match without an exchange, such as a draw, doesn't
        // leave the previous change for the panel.
        r.lastRatingChange = r.ratingChangeAux = 0;
    }
    if (IsVersus(b.battleMode)) BookVersusMatch(b, world);
    ReplayMatchEnded(b.winnerSide);
    // Has to follow the versus booking: a decided challenger match turns the credit line off, and
    // this step turns it on again unless the match end kind is 0.
    BookCreditOverlay(b);
}

void SubmitSingleModeResult(const ROUND_BOOKING& b)
{
    if (b.playKind < 2 || b.playKind > 4) return;
    // Play kinds 2 to 4 become record kinds 0 to 2, so kind 4 is recorded as 2.
    Battle().Services().sequencer->RecordSingleModeResult(b.localSide, b.playKind - 2);
}

// Collects the old points of both sides, has the new totals calculated, and only then writes them
// back. The winner must be 0 or 1; the callers keep draws out.
POINT_EXCHANGE_RECORD ExchangeMatchPoints(int32_t winner, const std::array<int32_t, 2>& chara)
{
    POINT_EXCHANGE_RECORD r;
    r.winnerTopPoints = TopCharaPoints(winner);
    for (int32_t k : {0, 1}) {
        r.noProfile[size_t(k)] = HasNoProfile(k) ? 1 : 0;
        r.points[size_t(k)] = r.noProfile[size_t(k)] ? 0 : CharaPoints(k, chara[size_t(k)]);
        r.winner[size_t(k)] = k == winner ? 1 : 0;
    }
    MatchPointExchange m;
    m.winnerMainPoints = r.winnerTopPoints;
    for (size_t k : {0u, 1u}) {
        m.points[k] = r.points[k];
        m.wins[k] = r.winner[k];
        m.guest[k] = r.noProfile[k];
    }
    CalcMatchPointExchange(m);
    for (int32_t k : {0, 1}) {
        r.newPoints[size_t(k)] = m.newPoints[k];
        CPlayerResult& record = GetSidePlayerResult(k);
        // Measured from the points that entered the exchange, so a side without a profile counts
        // its change from 0.
        record.lastRatingChange = m.newPoints[k] - r.points[size_t(k)];
        record.ratingChangeAux = 0;
        GetSideCharaRecord(k, chara[size_t(k)]).points = m.newPoints[k];
        // The new rating goes through the record in use, whose main character follows it.
        record.SetCharaRating(chara[size_t(k)], m.newPoints[k]);
    }
    return r;
}

void WriteLastMatchRecords(int32_t charaA, int32_t charaB, int32_t winner)
{
    const std::array<int32_t, 2> chara{charaA, charaB};
    // Taken once, so both sides' records carry the same time.
    const std::string stamp = MakeLocalTimeStamp();
    for (int32_t k : {0, 1}) {
        const int32_t other = 1 - k;
        LAST_MATCH_RECORD r;
        // A winner of 1 gives side 0 the result 1 and side 1 the result 0; a negative winner gives
        // both 2.
        r.result = winner < 0 ? 2 : winner == k ? 0 : 1;
        r.timeStamp = stamp;
        r.ownPoints = CharaPoints(k, chara[size_t(k)]);
        r.opponentPoints = HasNoProfile(other) ? -1 : CharaPoints(other, chara[size_t(other)]);
        Battle().Services().core->WriteLastMatchRecord(k, r);
    }
}

std::string FormatSignedGrouped(int32_t value)
{
    // Widened first, because the lowest 32-bit value has no positive counterpart in 32 bits.
    const int64_t v = value;
    std::string digits = std::to_string(v < 0 ? -v : v);
    // Working from the right keeps the positions still to come valid: 1234567 gets commas at 4 and
    // then at 1. Three digits start at 0 and get none.
    for (int i = int(digits.size()) - 3; i > 0; i -= 3) digits.insert(size_t(i), ",");
    return (v < 0 ? "-" : "+") + digits;
}

void DrawRankResultPanel()
{
    CBattleWorld& w = Battle();
    const ROUND_FLOW_STATE& f = w.roundFlow;
    if (f.panelStep < 1) return;
    // Clamped before the conversion, since a negative float has no defined unsigned value; 1.0
    // becomes 255.
    const uint32_t alpha = uint32_t(std::clamp(f.panelAlpha, 0.0f, 1.0f) * 255.0f);
    for (int32_t side : {0, 1}) {
        CPlayerResult& record = GetSidePlayerResult(side);
        if (record.inUse == 0 || record.guest != 0) continue;
        RANK_PANEL_SIDE p;
        p.side = side;
        p.x = side == 0 ? 80 : 688;
        p.alpha = alpha;
        p.name = record.GetPlayerName();
        const int32_t change = record.lastRatingChange;
        p.newPoints = CharaPoints(side, f.sideChara[size_t(side)]);
        // Progress counts in thousandths: a change of 1234 at 500 leaves 617. The product is taken
        // in 64 bits so a large change can't overflow it.
        p.remaining = int32_t(int64_t(1000 - f.panelProgress) * change / 1000);
        // Shown and remaining points add up to the new total whatever the rounding: 61234 less 617
        // shows 60617.
        p.shownPoints = p.newPoints - p.remaining;
        if (p.remaining != 0) {
            p.changeText = FormatSignedGrouped(p.remaining);
            p.changeColour = change < 0 ? kLossColour : kGainColour;
        }
        w.Services().hud->DrawRankPanelSide(p);
    }
}
