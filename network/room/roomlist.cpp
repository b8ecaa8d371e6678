/*
 * Turns the sessions of a finished search into an ordered room list, with one state per row and
 * one owner measurement running at a time. Start filters the rows, begins the first measurement
 * and sorts rows into those that are open and those that wait for a grade. Update then has to be
 * called again and again: it moves the probe on, grades the waiting rows from the probe's entries
 * and appends whatever has become listable. A row number is also the position in the search result
 * and in the probe's entries, so all three must describe the same search. The display queries only
 * read this state.
 */
#include "network/room/roomlist.h"


#include "base/bytestream.h"
#include "network/match/matchrecords.h"
#include "network/match/sessionsearch.h"
#include "network/profile/networkprofile.h"
#include "network/room/roomutility.h"
#include "network/room/sessionsearchclient.h"
#include "network/room/sessionsequence.h"
#include "network/transport/connectionclass.h"
#include "platform/sessions/pingmanager.h"
#include "platform/sessions/gamesession.h"
#include "platform/storefront/networkhub.h"

namespace {

// The player-match search settings the list reads from the room-setting draft's search part: the
// two match settings (0 or -1: any), the include-unavailable word and the connection limit.
int32_t DraftFirstMatchSetting() { return GetRoomSettingDraft().search.searchWordB; }
int32_t DraftSecondMatchSetting() { return GetRoomSettingDraft().search.searchWordC; }
int32_t DraftConnectionLimit() { return GetRoomSettingDraft().search.searchWordE; }

// The draft's connection limit: below 1 nothing passes; 1 to 4 as the match settings' limit; above
// that anything passes.
int32_t AllowanceOfLimit(int32_t limit)
{
    return limit >= 1 ? ConnectionLimitAllowance(limit) : 0;
}

// Another user's published card (custom data block 1 of a rank-match session).
bool ReadSessionMemberRecord(int32_t position, CMatchMemberRecord& record)
{
    // The data index counts from 0: custom data block 1 is index 0, and block 2, read below for
    // the room settings, is index 1.
    const CNpSessionDataBlock* block = GetFoundSessionData(position, 0);
    return block != nullptr && record.Read(block->data, block->length);
}

// Another user's room settings (custom data blocks 1 and 2 of a player-match session).
bool ReadSessionRoomSettings(int32_t position, CPlayerMatchRoomSettings& settings)
{
    const CNpSessionDataBlock* rule = GetFoundSessionData(position, 0);
    const CNpSessionDataBlock* name = GetFoundSessionData(position, 1);
    if (rule == nullptr || name == nullptr) return false;
    return settings.ReadBlocks(rule->data, rule->length, name->data, name->length);
}

bool IsOwnSession(int32_t position)
{
    // A session whose owner cannot be read counts as somebody else's, so this test alone does not
    // drop it.
    CNpAccountId owner;
    return GetFoundSessionOwner(position, owner) && owner.id == GetNetwork().OwnAccountId();
}

}  // namespace

int32_t GradeProbeValue(int32_t value, int32_t limit)
{
    // Whole-number division: probe values 80 to 99 all give 4, and both the delay level and the
    // connection class are looked up with that step.
    const int32_t g = value / 20;
    // Beyond the last delay level the room's owner is too far away to play.
    if (GetConnectionDelayLevel(g) == -1) return CNetworkRoomList::kFail;
    // Reaching the class's value exactly is enough to pass. Callers handle a limit of 0
    // beforehand, because here it would be an allowance of 0 and not "no limit".
    return AllowanceOfLimit(limit) >= GetConnectionValue(GetConnectionClass(g)) ? CNetworkRoomList::kPass
                                                                                : CNetworkRoomList::kFail;
}

// ---------------------------------------------------------------------------------------------
// Owner probe

void CRoomOwnerProbe::ProbeNext()
{
    // Starts at most one measurement, for the first position from the current one on that is not
    // excluded. Trying no more than count positions bounds the loop when every session is
    // excluded.
    for (int32_t attempt = 0; attempt < count; ++attempt) {
        const bool skip = IsFoundSessionExcluded(position, skipFull != 0, skipClosed != 0);
        if (!skip) {
            CNpAccountId owner;
            GetFoundSessionOwner(position, owner);
            uint8_t address[16] = {};
            // The owner's id fills the first eight bytes, lowest byte first, and the rest stay
            // zero: id 0x0102 gives 2, 1, 0 and so on. Update reads the result from the same ping
            // manager.
            for (int i = 0; i < 8; ++i) address[i] = uint8_t(owner.id >> (8 * i));
            GetSignalingP2PPingManager().StartMeasurement(address);
            state = kProbing;
            return;
        }
        // Status 1 with value 0 means passed over without a measurement. RateConnection treats it
        // as pending, and unlike status 2 it does not make NextPosition leave the row out of later
        // rounds.
        if (position < kEntries) entries[position] = {1, 0};
        // NextPosition has already set the state when it answers false, so nothing is left to do
        // here.
        if (!NextPosition()) return;
    }
    pause = 0;
    state = kRoundDone;
}

bool CRoomOwnerProbe::NextPosition()
{
    // Moves to the next entry that has not failed. False means that no position is left, and the
    // state then says whether the round is over or there was nothing to probe.
    if (count == 0) {
        state = kNone;
        return false;
    }
    for (++position; position < count && position < kEntries; ++position) {
        if (entries[position].status != 2) return true;
    }
    pause = 0;
    state = kRoundDone;
    return false;
}

void CRoomOwnerProbe::Update()
{
    // Does nothing in the idle, kNone and kNoSessions states; only a running measurement or the
    // pause between rounds needs work.
    if (state == kProbing) {
        CSignalingP2PPingManager& ping = GetSignalingP2PPingManager();
        if (!ping.IsMeasurementSettled()) return;
        Entry& entry = entries[position < kEntries ? position : kEntries - 1];
        // A measurement counts only without an error, with a valid result and with less than total
        // loss. At a loss of 100 the delay says nothing, so the entry is recorded as failed.
        if (ping.measurementError == 0 && ping.resultValid && ping.loss != 100) entry = {1, ping.delay};
        else entry = {2, 0};
        if (NextPosition()) ProbeNext();
    } else if (state == kRoundDone) {
        // The 301st call after the end of a round starts the next one from position 0. Entries
        // keep their old values until the new measurement settles.
        if (++pause > 300) {
            position = 0;
            ProbeNext();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The list

void CNetworkRoomList::Reset()
{
    // Leaves no trace of an earlier search: stale entries would grade new rooms with old owners'
    // values, and a stale listed flag would keep a row from being appended.
    probe_ = CRoomOwnerProbe();
    for (Row& row : rows_) row = Row();
    order_.clear();
    reset_ = 1;
    kind_ = kRankMatchSessions;
    fillCounter_ = 0;
    listState_ = kListNotStarted;
}

int32_t CNetworkRoomList::FoundRows() const
{
    // Other users' sessions are used up to the probe's entries (the search asks for at most ten).
    const int32_t n = GetFoundSessionCount();
    return n < CRoomOwnerProbe::kEntries ? n : CRoomOwnerProbe::kEntries;
}

int32_t CNetworkRoomList::IncludeUnavailable() const
{
    // Only the value 1 lets full and closed rooms into the list; the callers compare with exactly
    // that.
    if (kind_ == kRankMatchSessions) return GetRankMatchSearchSettings().word4;
    if (kind_ == kPlayerMatchRooms) return GetPlayerMatchIncludeUnavailable();
    return 0;
}

int32_t CNetworkRoomList::RateConnection(int32_t row, int32_t limit) const
{
    // The tests run in this order so that a limit of 0 answers at once, without waiting for a
    // measurement.
    if (row >= FoundRows()) return kNotApplicable;
    if (limit == 0) return kNoLimit;
    if (row >= CRoomOwnerProbe::kEntries) return kPending;
    const CRoomOwnerProbe::Entry& entry = probe_.entries[row];
    // A failed or skipped owner gives kPending and not kFail, so such a row keeps waiting and can
    // be graded if a later round measures it.
    if (entry.status != 1 || entry.value <= 0) return kPending;
    return GradeProbeValue(entry.value, limit);
}

int32_t CNetworkRoomList::CheckRowConnection(int32_t row, int32_t check) const
{
    // Two of the four checks belong to each kind, one for the local player's limit and one for the
    // other side's. The others answer kNotApplicable, as does a record that cannot be read.
    switch (check) {
    case kLocalRankLimit:
        return kind_ == kRankMatchSessions ? RateConnection(row, GetRankMatchSearchSettings().connectionLimit) : kNotApplicable;
    case kOwnerRankLimit: {
        if (kind_ != kRankMatchSessions) return kNotApplicable;
        CMatchMemberRecord record;
        if (!ReadSessionMemberRecord(row, record)) return kNotApplicable;
        return RateConnection(row, record.connectionLimitCopy);
    }
    case kLocalRoomLimit: return kind_ == kPlayerMatchRooms ? RateConnection(row, DraftConnectionLimit()) : kNotApplicable;
    case kRoomLimit: {
        if (kind_ != kPlayerMatchRooms) return kNotApplicable;
        CPlayerMatchRoomSettings settings;
        if (!ReadSessionRoomSettings(row, settings)) return kNotApplicable;
        return RateConnection(row, RoomRule(settings, 6));
    }
    default: return kNotApplicable;
    }
}

bool CNetworkRoomList::IsRowFilteredOut(int32_t row) const
{
    // True removes the room from the offer. Start asks this for every found row, and Update asks
    // again for open rows, since session data and local settings are read anew on each call.
    if (IsOwnSession(row)) return true;
    const uint16_t region = GetLocalProfile().regionCode;
    if (kind_ == kRankMatchSessions) {
        CMatchMemberRecord record;
        // Outside data: a card that does not decode filters its room out (logged by the reader).
        if (!ReadSessionMemberRecord(row, record)) return true;
        // The region counts only if the card's owner asked for it; the local player's own wish is
        // not looked at here.
        if (record.sameRegionOnly && record.regionCode != region) return true;
        // Two marked players are kept apart, while a marked and an unmarked one may meet.
        if (record.marked && GetLocalMemberRecord().marked == 1) return true;
        return record.excludeMode == 1 && record.excludedAccount.id == GetNetwork().OwnAccountId();
    }
    if (kind_ == kPlayerMatchRooms) {
        CPlayerMatchRoomSettings settings;
        if (!ReadSessionRoomSettings(row, settings)) return true;
        if (GetRoomSettingDraft().search.searchFlagA && uint16_t(settings.roomRegion) != region) return true;
        const int32_t first = DraftFirstMatchSetting();
        // Only 1 to 3 narrow the search. With a setting of 2, a room whose rule reads 1 is
        // dropped; with 0 or -1 both stay.
        if (first >= 1 && first <= 3 && RoomRule(settings, 12) != first) return true;
        const int32_t second = DraftSecondMatchSetting();
        return second >= 1 && second <= 3 && RoomRule(settings, 14) != second;
    }
    return false;
}

void CNetworkRoomList::AppendRow(int32_t row)
{
    Row& r = rows_[row];
    // The listed flag keeps a row from entering the order twice, so callers may offer the same row
    // on every update.
    if (r.listed) return;
    if (r.deferred) {
        // A deferred row, one that is full or closed, waits until no row is a candidate or
        // pending. A single unmeasured owner is therefore enough to hold it back.
        if (IncludeUnavailable() != 1) return;
        for (const Row& other : rows_) {
            if (other.state == kRowCandidate || other.state == kRowPending) return;
        }
    }
    order_.push_back(row);
    r.listed = 1;
}

int32_t CNetworkRoomList::FirstApplyingCheck(int32_t row) const
{
    for (int32_t check = 0; check < kChecks; ++check) {
        const int32_t grade = CheckRowConnection(row, check);
        // The grades are numbered so that pending, pass and fail (0 to 2) mean a check applies,
        // while no limit and not applicable (3 and 4) lie above. The result is that grade, not the
        // check's index, and -1 if none applies.
        if (grade <= kFail) return grade;
    }
    return -1;
}

void CNetworkRoomList::ListRowsWithLimits()
{
    for (int32_t row = 0; row < FoundRows(); ++row) {
        Row& r = rows_[row];
        // Open rows are looked at too, so a room that gains a limit after it was listed goes back
        // to pending and is graded.
        if (r.state != kRowCandidate && r.state != kRowOpen) continue;
        if (FirstApplyingCheck(row) < 0) continue;
        r.state = kRowPending;
        AppendRow(row);
    }
}

void CNetworkRoomList::Start(Kind kind)
{
    Reset();
    kind_ = kind;
    probe_.count = FoundRows();
    if (probe_.count == 0) {
        probe_.state = CRoomOwnerProbe::kNoSessions;
    } else {
        probe_.skipFull = probe_.skipClosed = 1;
        probe_.position = 0;
        probe_.ProbeNext();
    }
    listState_ = kListFilling;
    const int32_t found = FoundRows();
    for (int32_t row = 0; row < found; ++row) {
        rows_[row].state = kRowCandidate;
        // Both filter states are passed through within one turn of the loop, so a dropped row ends
        // as kRowFiltered, which Update does not take up again.
        if (IsRowFilteredOut(row)) rows_[row].state = kRowFilteredNow;
        if (rows_[row].state == kRowFilteredNow) rows_[row].state = kRowFiltered;
    }
    ListRowsWithLimits();
    for (int32_t row = 0; row < found; ++row) {
        rows_[row].deferred = IsFoundSessionFull(row) || IsFoundSessionClosed(row) ? 1 : 0;
    }
    for (int32_t row = 0; row < found; ++row) {
        // Candidates left here have no limit to meet, so they open without waiting for the probe.
        if (rows_[row].state == kRowCandidate) rows_[row].state = kRowOpen;
        if (rows_[row].state == kRowOpen || rows_[row].state == kRowPassed) AppendRow(row);
    }
}

bool CNetworkRoomList::Update()
{
    probe_.Update();
    const int32_t found = FoundRows();
    for (int32_t row = 0; row < found; ++row) {
        // A row dropped this late keeps its place in the display order and is shown as
        // unavailable.
        if (rows_[row].state == kRowOpen && IsRowFilteredOut(row)) rows_[row].state = kRowFilteredLater;
    }
    ListRowsWithLimits();
    for (int32_t row = 0; row < found; ++row) {
        Row& r = rows_[row];
        if (r.state != kRowPending) continue;
        bool pending = false;
        bool failed = false;
        // One failed check settles the row and a pending one postpones it; it passes only after
        // all four gave neither. With grades 1, 3, 4, 4 it passes, with 1, 2 it fails at the
        // second. Later probe rounds do not regrade a settled row.
        for (int32_t check = 0; check < kChecks && !failed; ++check) {
            const int32_t grade = CheckRowConnection(row, check);
            if (grade == kPending) {
                pending = true;
                break;
            }
            failed = grade == kFail;
        }
        if (failed) {
            r.state = kRowBeyondLimit;
            AppendRow(row);
        } else if (!pending) {
            r.state = kRowPassed;
            AppendRow(row);
        }
    }
    for (int32_t row = 0; row < found; ++row) {
        Row& r = rows_[row];
        if (r.state == kRowCandidate) r.state = kRowOpen;
        if (r.state == kRowOpen || r.state == kRowPassed) AppendRow(row);
    }
    for (int32_t row = 0; row < found; ++row) {
        Row& r = rows_[row];
        // A second pass is needed because a deferred row may come before a candidate that the loop
        // above opened only afterwards; by now that candidate no longer blocks it.
        if (!r.deferred) continue;
        if (r.state == kRowCandidate) r.state = kRowOpen;
        if ((r.state == kRowOpen && !r.listed) || r.state == kRowPassed) AppendRow(row);
    }
    if (listState_ == kListFilling) {
        if (!order_.empty()) listState_ = kListReady;
        else if (++fillCounter_ >= kTimeoutFrames) listState_ = kListTimedOut;
    }
    return true;
}

bool CNetworkRoomList::IsRowUnavailable(int32_t row) const
{
    if (row < 0 || row >= kRows) return true;
    const Row& r = rows_[row];
    // Pending rows count as unavailable too, so a room can be on display before its connection is
    // known.
    return r.deferred || (r.state != kRowOpen && r.state != kRowPassed);
}

bool CNetworkRoomList::IsRowMarked(int32_t row) const
{
    if (row < 0 || row >= kRows) return false;
    const Row& r = rows_[row];
    // Marks rows that are held back by the connection alone; a full or closed room shows only as
    // unavailable.
    return !r.deferred && (r.state == kRowPending || r.state == kRowBeyondLimit);
}

int32_t CNetworkRoomList::GetDisplayOrder(RoomListDisplayEntry* out) const
{
    int32_t n = 0;
    for (int32_t row : order_) {
        // The caller's array must have room for kRows entries.
        if (n == kRows) break;
        out[n++] = {row, uint8_t(IsRowUnavailable(row)), uint8_t(IsRowMarked(row))};
    }
    return n;
}

bool CNetworkRoomList::IsEmpty() const
{
    const int32_t found = FoundRows();
    for (int32_t row = 0; row < found; ++row) {
        const Row& r = rows_[row];
        if (r.listed) return false;
        // Works from the row states as well as the order, so a list can be non-empty before
        // anything was appended. Pending rows that are not listed stop counting once the list has
        // timed out.
        if (r.deferred && IncludeUnavailable() != 1) continue;
        if (r.state == kRowOpen || r.state == kRowPassed) return false;
        if (r.state == kRowPending && (listState_ == kListFilling || listState_ == kListReady)) return false;
    }
    return true;
}

int32_t CNetworkRoomList::GetRowProbeResult(int32_t row) const
{
    // Answers 3 for a row without a session, 2 for a failed probe, 1 for a measured value and 0
    // while there is none, which includes owners passed over with value 0.
    if (row >= GetFoundSessionCount() || row < 0) return 3;
    if (row >= CRoomOwnerProbe::kEntries) return 0;
    const CRoomOwnerProbe::Entry& e = probe_.entries[row];
    if (e.status == 1) return e.value != 0 ? 1 : 0;
    return e.status == 2 ? 2 : 0;
}
