/*
 * Books the result of one online battle into the two side profiles and, for a player who took
 * part, into the local profile. ReportMatchResult normalises the winner, works out which side is
 * local and picks one of three reports by online mode and match kind. Only the rank match
 * exchanges ratings, counts the series and fills the two upload records, and it fills those last
 * because they are to carry the ratings after the exchange. The Record and Set calls take a flag
 * at the end that says whether the local profile follows the side's profile; for a spectator that
 * flag is false on both sides.
 */
#include "network/match/matchresultreport.h"

#include "code/playerresult/matchpoints.h"
#include "network/match/framerategrade.h"
#include "network/match/matchflowrecords.h"
#include "network/match/matchrecords.h"
#include "network/match/matchseries.h"
#include "network/match/matchsession.h"
#include "network/profile/networkprofile.h"
#include "network/profile/networkstats.h"
#include "platform/system/rtctick.h"

namespace {

// Who the local player is in this battle; a spectator (local side negative) is neither side.
struct ReportSides {
    // -1 is a spectator. Both side flags then stay false and the character stays -1, which
    // IsProfileChara turns down.
    int32_t local = -1;
    bool local0 = false;
    bool local1 = false;
    int32_t localChara = -1;
    bool localRandom = false;  // the local entry was picked at random
    bool peerRandom = false;   // the peer's entry was
};

bool IsProfileChara(int32_t c)
{
    return c >= 0 && c < kProfileCharas;
}

// An index outside the table gives 0 instead of reading past the rows, so callers may pass the -1
// of a spectator.
uint32_t RatingOf(const CNetworkPlayerProfile& profile, int32_t c)
{
    return IsProfileChara(c) ? profile.stored.versusStats[c].rating : 0;
}

CNetworkCharaRecord EntryColour(const CNetworkPlayerProfile& profile)
{
    CNetworkCharaRecord record;
    record.Set(profile.entry.colourSlot, profile.entry.entryColourValues);
    return record;
}

ReportSides ReadSides(int32_t c0, int32_t c1)
{
    ReportSides s;
    s.local = GetMatchSession().stream.localSide;
    // A spectator leaves before the random-pick flags are read. They stay false, so code that
    // tests them first may use the local side as an index.
    if (s.local < 0) return s;
    s.local0 = s.local == 0;
    s.local1 = s.local == 1;
    s.localChara = s.local0 ? c0 : c1;
    const CMatchMemberRecord& member = GetLocalMemberRecord();
    s.localRandom = member.localEntry.randomPick != 0;
    s.peerRandom = member.peerEntry.randomPick != 0;
    return s;
}

// One exchange from the winner's best rating, the two ratings and who won.
MatchPointExchange Exchange(int32_t winner, uint32_t rating0, uint32_t rating1)
{
    // The winner must be 0 or 1, since it selects a side profile. The calculation writes the new
    // points into the same record. The winner's best rating is read at the time of the call, so
    // all exchanges of a battle have to be worked out before a new rating is stored.
    MatchPointExchange e;
    e.winnerMainPoints = int32_t(GetSideProfile(winner).GetBestRating());
    e.points[0] = int32_t(rating0);
    e.points[1] = int32_t(rating1);
    e.wins[0] = winner == 0 ? 1 : 0;
    e.wins[1] = winner == 1 ? 1 : 0;
    CalcMatchPointExchange(e);
    return e;
}

void RecordRankPair(int32_t winner, const ReportSides& s)
{
    // Both ranks are read before the first booking, so that each side is judged against the rank
    // the other had at the end of the battle.
    const int32_t rank0 = GetSideProfile(0).stored.rank;
    const int32_t rank1 = GetSideProfile(1).stored.rank;
    RecordRankMatch(0, winner, rank0, rank1, s.local0);
    RecordRankMatch(1, winner, rank1, rank0, s.local1);
}

// A rating jump keeps the local profile's rating: the side profile's rating goes back to it.
void RestoreLocalRating(const ReportSides& s)
{
    SetCharaRating(s.local, s.localChara, RatingOf(GetLocalProfile(), s.localChara), false);
}

// The third-kind marks are set even without a winner. The rating check after them needs a winner,
// a local side and a character with a row in the table.
void ReportThirdKind(int32_t winner, int32_t c0, int32_t c1, const ReportSides& s)
{
    RecordThirdKind(0, c0, s.local0);
    RecordThirdKind(1, c1, s.local1);
    if (winner < 0 || s.local < 0 || !IsProfileChara(s.localChara)) return;
    const int32_t v = int32_t(RatingOf(GetSideProfile(s.local), s.localChara));
    // For example, with 100000 remembered and kept in the local profile, a side rating of 160000
    // counts as a jump and goes back to 100000.
    if (IsRatingChanged(s.localChara, v) && IsRatingJump(s.localChara, v)) RestoreLocalRating(s);
}

// Works out the normal exchange and two variants before it stores anything, then writes the new
// ratings to the side profiles. The caller makes sure that there is a winner.
void ExchangeRatings(int32_t winner, int32_t c0, int32_t c1, const ReportSides& s)
{
    const CNetworkPlayerProfile& side0 = GetSideProfile(0);
    const CNetworkPlayerProfile& side1 = GetSideProfile(1);
    const uint32_t r0 = RatingOf(side0, c0);
    const uint32_t r1 = RatingOf(side1, c1);
    // a uses both character ratings, b puts side 0's random rating in place of its character
    // rating, and c does the same for side 1. At 600000 each, the winner goes to 606666 and the
    // loser to 598334.
    const MatchPointExchange a = Exchange(winner, r0, r1);
    const MatchPointExchange b = Exchange(winner, RatingOf(side0, kProfileRandomIndex), r1);
    const MatchPointExchange c = Exchange(winner, r0, RatingOf(side1, kProfileRandomIndex));
    // The side is tested first because it indexes the new points, and a spectator's is -1.
    const bool jump = s.local >= 0 && IsRatingJump(s.localChara, a.newPoints[s.local]);

    // On a jump the local profile is left out here and the side's rating is then set back to the
    // local one. The opponent's side keeps its new rating either way.
    SetCharaRating(0, c0, uint32_t(a.newPoints[0]), s.local0 && !jump);
    SetCharaRating(1, c1, uint32_t(a.newPoints[1]), s.local1 && !jump);
    if (jump) RestoreLocalRating(s);

    // A side that picked at random also has its random rating exchanged.
    const uint32_t random[2] = {uint32_t(b.newPoints[0]), uint32_t(c.newPoints[1])};
    // Element 0 comes from b and element 1 from c, so each side takes the value that was worked
    // out with its own random rating. The local side also updates the local profile, the remote
    // one below does not.
    if (s.localRandom) SetRandomRating(s.local, random[s.local], true);
    if (s.peerRandom) {
        const int32_t remote = 1 - s.local;
        SetRandomRating(remote, random[remote], false);
    }
}

void FillSelfInfo(const ReportSides& s)
{
    CNetworkPlayerProfile& profile = GetLocalProfile();
    CMatchSelfInfo& info = GetMatchSelfInfo();
    info.valid = 1;
    // After a random pick the record shows the random entry and its rating; the character that was
    // really played goes into the last field.
    const int32_t shown = s.localRandom ? kProfileRandomIndex : s.localChara;
    info.first[0] = shown;
    info.first[1] = int32_t(RatingOf(profile, shown));
    info.colourA = EntryColour(profile);
    const int best = profile.FindBestRatedChara();
    info.second[0] = best;
    info.second[1] = int32_t(RatingOf(profile, best));
    // Cleared first, because the best rated character may have no record; the colour then stays
    // empty instead of keeping the one from the battle before.
    info.colourB.Clear();
    if (const CNetworkCharaRecord* record = profile.GetCharaRecord(best)) info.colourB = *record;
    const CharaVersusRow& all = profile.stored.versusStats[kProfileTotalIndex];
    info.words[0] = int32_t(all.played[kProfileTotalIndex]);
    info.words[1] = int32_t(all.won[kProfileTotalIndex]);
    info.words[2] = int32_t(all.streak[kProfileTotalIndex]);
    info.words[3] = int32_t(all.monthPlayed[kProfileTotalIndex]);
    info.words[4] = int32_t(all.monthWon[kProfileTotalIndex]);
    info.flag = profile.CheckCounterRatio() ? 1 : 0;
    info.word = 0;
    info.name[0] = '\0';
    info.pair[0] = uint16_t(profile.stored.rank);
    info.pair[1] = uint16_t(profile.stored.subRank);
    info.last = s.localChara;
    info.colourC = info.colourA;
}

// Describes both sides from their side profiles, so it has to run after the ratings were
// exchanged. The names are sent empty.
void FillSideSlots(int32_t winner, int32_t c0, int32_t c1)
{
    CMatchSideSlots& slots = GetMatchSideSlots();
    slots.valid = 1;
    const int32_t charas[2] = {c0, c1};
    for (int side = 0; side < 2; ++side) {
        const CNetworkPlayerProfile& profile = GetSideProfile(side);
        slots.SetWordA(side, int32_t(RatingOf(profile, charas[side])));
        slots.SetWordB(side, charas[side]);
        slots.SetColour(side, EntryColour(profile));
        slots.SetWordC(side, 0);
        slots.SetName(side, "");
        slots.SetWordD(side, uint16_t(profile.stored.rank));
        slots.SetWordE(side, uint16_t(profile.stored.subRank));
        slots.SetAccountId(side, profile.accountId);
        slots.SetFlag(side, profile.CheckCounterRatio() ? 1 : 0);
    }
    CRtcTick now;
    now.SetServerTime();
    slots.words[0] = winner;
    // The 64-bit time is split into two words with the low half first; words[2] << 32 | words[1]
    // gives it back.
    slots.words[1] = int32_t(uint32_t(uint64_t(now.utcSeconds)));
    slots.words[2] = int32_t(uint32_t(uint64_t(now.utcSeconds) >> 32));
}

// A match without a winner still counts as played and enters the recent results, but it books no
// rank and exchanges no rating. The series tally ignores a negative winner by itself.
void ReportRankMatch(int32_t winner, int32_t c0, int32_t c1, const ReportSides& s)
{
    if (winner >= 0) RecordRankPair(winner, s);
    RecordMatchPlayed(0, winner, c0, s.localRandom, c1, s.peerRandom, s.local0);
    RecordMatchPlayed(1, winner, c1, s.localRandom, c0, s.peerRandom, s.local1);
    RecordMatchStreaks(0, winner, c0, s.localRandom, c1, s.peerRandom, s.local0);
    RecordMatchStreaks(1, winner, c1, s.localRandom, c0, s.peerRandom, s.local1);
    RecordMonthlyMatch(0, winner, c0, s.localRandom, c1, s.peerRandom, s.local0);
    RecordMonthlyMatch(1, winner, c1, s.localRandom, c0, s.peerRandom, s.local1);
    RecordRecentResult(0, c0, winner, s.local0);
    RecordRecentResult(1, c1, winner, s.local1);
    if (winner >= 0) ExchangeRatings(winner, c0, c1, s);
    SetPeriodNow(0, s.local0);
    SetPeriodNow(1, s.local1);
    AddSeriesWin(winner);
    // A spectator stops here, so the two upload records keep their reset state and are not marked
    // valid.
    if (s.local < 0) return;
    FillSelfInfo(s);
    FillSideSlots(winner, c0, c1);
}

void ReportPlayerMatch(int32_t winner, int32_t c0, int32_t c1, const ReportSides& s)
{
    // The room's rank-point rule is rule 14, which the settings record keeps in word 13.
    constexpr int kRankPointRule = 14;
    // The rank is booked before the spectator test below, so the side profiles change for a
    // spectator too; the kind totals and streaks are for players only.
    if (winner >= 0 && GetCurrentRoomSettings().rules[kRankPointRule - 1] == 1) RecordRankPair(winner, s);
    if (s.local < 0) return;
    RecordKindTotals(0, winner, c0, s.local0);
    RecordKindTotals(1, winner, c1, s.local1);
    RecordKindStreak(0, winner, c0, s.local0);
    RecordKindStreak(1, winner, c1, s.local1);
}

}  // namespace

void ReportMatchResult(int32_t winner, int32_t c0, int32_t c1)
{
    // Any other value becomes -1, because the code below uses the winner as an index whenever it
    // is not negative.
    if (winner != 0 && winner != 1) winner = -1;
    const MatchSession& session = GetMatchSession();
    const ReportSides sides = ReadSides(c0, c1);
    if (session.onlineMode == 1 && session.matchKind == 2) ReportThirdKind(winner, c0, c1, sides);
    else if (session.onlineMode == 1 && session.matchKind == 1) ReportRankMatch(winner, c0, c1, sides);
    else if (session.onlineMode == 2) ReportPlayerMatch(winner, c0, c1, sides);
    // Runs after each of the three reports, and also when mode and kind select none of them.
    UpdateFrameRateGrade();
}
