// What keeps the members of a room in step with the owner: the phase barrier before a step that
// needs everyone, the settings sync by revision, the member list the owner sends, and the profile
// exchange through which every member learns every other member's profile by way of the owner.
#include <algorithm>
#include <cstring>

#include "network/match/sessionsearch.h"
#include "network/room/networkroom.h"
#include "network/room/roommessage.h"
#include "network/room/roomutility.h"
#include "network/transport/ratelimitedlog.h"

namespace {

// One log for the refused member lists, limited in rate so that a run of broken lists does not
// flood the output.
CRateLimitedLog g_roomSyncLog("CNetworkRoom::ApplyRoomMemberList");

}  // namespace

// Reports a phase to the owner. When the owner calls it, the report lands in its own queue and is
// read like a member's.
void CNetworkRoom::SendRoomPhase(uint16_t phase, uint16_t flag)
{
    bytes::ByteWriter out = RoomMessage(RoomMessageCode::kRoomPhase);
    out.u16be(phase);
    out.u16be(flag);
    SendToGroup(Group::kOwner, out.data());
}

void CNetworkRoom::SendRoomRuleChanged()
{
    SendToOwner(RoomMessageCode::kRoomRuleChanged);
}

// The phase barrier, called again until it returns true. A member reports a new phase once and
// then waits until the owner's row shows the same one. The owner first waits for its own report,
// then for every admitted row within the capacity, and only then broadcasts the phase. With the
// owner and one member at 5 and another member at 4, a call for 5 returns false until the last one
// reports 5.
bool CNetworkRoom::SyncRoomPhase(int32_t phase, bool flag)
{
    if (localIndex_ >= kRoomRows) return false;
    CRoomMemberConnection& local = rows_[localIndex_];
    const auto sendNotice = [&] {
        // The extra notice goes out only while the local row's startByte is 1.
        if (local.startByte != 1) return;
        bytes::ByteWriter out = RoomMessage(RoomMessageCode::kMemberPhaseNotice);
        out.u16be(uint16_t(phase));
        SendToGroup(Group::kOwner, out.data());
    };
    if (!IsOwner()) {
        if (local.phase != phase) {
            // Recording the phase before the report keeps later calls from sending it again.
            local.phase = phase;
            SendRoomPhase(uint16_t(phase), 0);
            sendNotice();
        }
        return ownerIndex_ < kRoomRows && local.phase == rows_[ownerIndex_].phase;
    }
    // With the flag set, the owner's progress is read from the order's result word instead of its
    // row's phase.
    const int32_t reference = flag ? order_.ResultWord() : local.phase;
    if (reference != phase) {
        // Into the owner's own queue: the reader records it like a member's report.
        SendRoomPhase(uint16_t(phase), flag ? 1 : 0);
        sendNotice();
        return false;
    }
    for (int32_t r = 0; r < capacity_ && r < kRoomRows; ++r) {
        const CRoomMemberConnection& row = rows_[size_t(r)];
        if (r != localIndex_ && row.admitted && row.phase != phase) return false;
    }
    bytes::ByteWriter out = RoomMessage(RoomMessageCode::kRoomPhase);
    out.u16be(uint16_t(phase));
    out.u16be(0);
    SendToGroup(Group::kAdmitted, out.data());
    flags_.roomBattleMode = 0;
    return true;
}

// Returns true while the caller still has to wait. The steps are: learn the owner's revision,
// compare it with the applied one, request the settings if behind. With 3 applied and 5 at the
// owner, one request goes out, and the wait ends on the first call after 5 has been applied.
bool CNetworkRoom::UpdateRoomSettingsSync()
{
    RoomSettingsSync& s = settingsSync_;
    if (!s.pending) return false;
    if (s.ownerRevision == -1) {
        // The sent marks limit each question to one message, however often this is called while
        // the answer is on its way.
        if (!s.querySent) {
            SendToGroup(Group::kOwner, RoomMessage(RoomMessageCode::kRoomSettingsRevisionQuery).data());
            s.querySent = 1;
        }
        return true;
    }
    if (s.appliedRevision >= s.ownerRevision) {
        // Everything returns to its starting value, so the next sync asks for the owner's revision
        // afresh instead of trusting the old one.
        s.requestSent = s.querySent = 0;
        s.pending = 0;
        s.ownerRevision = -1;
        return false;
    }
    if (!s.requestSent) {
        SendToGroup(Group::kOwner, RoomMessage(RoomMessageCode::kRoomSettingsRequest).data());
        s.requestSent = 1;
    }
    return true;
}

void CNetworkRoom::ApplyReceivedRoomSettings()
{
    RoomSettingsSync& s = settingsSync_;
    // Nothing received, or nothing newer than what is applied: a second copy of revision 4 is
    // ignored once 4 is in place.
    if (s.receivedRevision == -1 || s.appliedRevision >= s.receivedRevision) return;
    CPlayerMatchRoomSettings& current = GetCurrentRoomSettings();
    CPlayerMatchRoomSettings kept;
    // The old settings are kept for the comparisons at the end, since `current` is about to be
    // overwritten.
    kept.CopyFrom(current);
    char ownerName[sizeof current.ownerName];
    std::memcpy(ownerName, current.ownerName, sizeof ownerName);
    // Forces an end to the copied name, even if the field was filled to its last byte.
    ownerName[sizeof ownerName - 1] = 0;
    current.Reset();
    current.CopyFrom(s.received, ownerName);
    // The room's size follows the owner's settings: a member that joined before it had read them
    // (or an owner that changed the room size) counts every row the settings give, and never fewer
    // than the rows in use.
    uint16_t capacity = SettingsCapacity();
    // If the settings give 4 rows but row 5 is in use, the capacity becomes 6.
    for (int32_t r = 0; r < kRoomRows; ++r)
        if (rows_[size_t(r)].InUse()) capacity = std::max<uint16_t>(capacity, uint16_t(r + 1));
    capacity_ = capacity;
    if (IsOwner()) {
        CRoomSettingDraft& draft = GetRoomSettingDraft();
        draft.Set(draft.roomKind, RoomRule(current, 1) + 2, RoomRule(current, 2), RoomRule(current, 3),
                  RoomRule(current, 4), RoomRule(current, 6), current.wordA, RoomRule(current, 15),
                  RoomRule(current, 16), current.dataVersion, current.ownerName);
    }
    const RoomScreenHooks& hooks = GetRoomScreenHooks();
    if (hooks.roomViewRuleValue && hooks.setRoomViewRuleValue && RoomRule(current, 14) != hooks.roomViewRuleValue())
        hooks.setRoomViewRuleValue(RoomRule(current, 14));
    // The revision has to be taken over before the received one is set back to -1, which marks the
    // slot as empty.
    s.appliedRevision = s.receivedRevision;
    s.received.Reset();
    s.receivedRevision = -1;
    if (!IsOwner()) return;
    // A change of rule 9 voids what was agreed under the old value: both ready waits and the
    // status of all rows in use start again from 0, and the others are told.
    if (RoomRule(kept, 9) != RoomRule(current, 9)) {
        order_.SetReadyWait(0, 0);
        order_.SetReadyWait(1, 0);
        for (CRoomMemberConnection& row : rows_)
            if (row.InUse()) row.statusWord = 0;
        SendRoomMemberStatus();
    }
    if (RoomRule(kept, 8) != RoomRule(current, 8)) {
        order_.ClearSitOutMarks();
        SendRoomRuleChanged();
    }
}

void CNetworkRoom::PublishRoomSettings(const uint8_t* data, uint32_t length)
{
    if (!IsOwner()) return;
    // Raised before sending, because the message carries publishedRevision_ and members ignore a
    // revision they already have.
    ++publishedRevision_;
    // Every row in use, the owner's own through its queue.
    SendRoomSettingsToAll(data, length);
    // The draft takes in the same delta, so a full copy sent later by SendFullRoomSettingsTo
    // matches the published revision.
    draft_.ReadDelta(data, length);
}

bool CNetworkRoom::ApplyRoomMemberList(bytes::ByteReader& in)
{
    const uint16_t flags = in.u16be();
    const uint16_t notice = in.u16be();
    // The order is read whole before anything else changes: a broken list changes nothing.
    CRoomMatchOrder read;
    if (!read.Read(in)) {
        g_roomSyncLog.Write(__LINE__, "member list with a count or index beyond the table: refused");
        return false;
    }
    if (flags & 1) firstRefresh_ = 1;
    if (flags & 3) secondRefresh_ = 1;
    if (notice & 3) PlayRoomSound(kRoomSoundNotice);
    // The order is carried over in its message form, so order_ takes just what Write puts out. The
    // second result is dropped because the image comes from an order that Read has accepted.
    bytes::ByteWriter image;
    read.Write(image);
    bytes::ByteReader again(image.data().data(), image.size());
    (void)order_.Read(again);
    for (int32_t m = 0; m < kRoomRows; ++m) {
        if (m == ownerIndex_) continue;
        // The account is read before the local row is skipped, because the list has an entry for
        // it too. Skipping first would give each later row its neighbour's account.
        const uint64_t account = in.u64be();
        if (m == localIndex_) continue;
        const auto member = uint16_t(m);
        CRoomMemberConnection& row = rows_[size_t(m)];
        // The same account on a linked row keeps its connection and profile. Any other case, an
        // account of 0 included, clears the row below.
        if (account != 0 && row.InUse() && row.IsLinkedTo(account)) continue;
        // All that was held for the previous member goes before the new account is linked, so
        // nothing of it is taken for the newcomer's.
        row.Reset();
        profiles_[size_t(m)].Clear();
        relayRings_[size_t(m)] = RoomRelayRing{};
        memberEntries_[size_t(m)].Reset();
        entryBusy_[size_t(m)] = 0;
        memberListDirty_ = 1;
        ClearMemberBoard(member);
        RemoveMemberPairs(member);
        if (account != 0) {
            if (!IsOwner()) SendMemberInfoRequest(member);
            row.LinkConnecting(account);
            row.Connect();
        }
        RegisterMemberNetInfo(member);
    }
    if (state_ == RoomState::kReturnSeatsBarrier && GetRoomScreenHooks().restartPlayerPanels) GetRoomScreenHooks().restartPlayerPanels();
    return true;
}

// Moves each used row's profile exchange on by one step per call. A member sends its own profile
// once for each row and marks it asked; the owner fills its own row and waits for the others. Once
// a profile is known, the owner answers the pairs waiting for it, where `first` is the requester
// and `second` the member wanted. A row that becomes known here has its pairs answered on the next
// call.
void CNetworkRoom::UpdateMemberProfiles()
{
    for (int32_t r = 0; r < capacity_ && r < kRoomRows; ++r) {
        CRoomMemberConnection& row = rows_[size_t(r)];
        if (!row.InUse()) continue;
        CRoomMemberProfile& p = profiles_[size_t(r)];
        if (p.infoState == CRoomMemberProfile::kInfoNone && !entrySwapMark_) {
            if (!IsOwner()) {
                if (r == localIndex_) FillLocalMemberProfile();
                SendLocalMemberProfile(uint8_t(r));
                p.infoState = CRoomMemberProfile::kInfoAsked;
            } else if (r == localIndex_) {
                FillLocalMemberProfile();
                p.infoState = CRoomMemberProfile::kInfoKnown;
                p.refresh = 1;
            } else {
                p.infoState = CRoomMemberProfile::kInfoAwaited;
            }
        } else if (p.infoState == CRoomMemberProfile::kInfoKnown && IsOwner()) {
            // Runs backwards because erasing moves the later pairs down, and those have been
            // visited already. A pair whose requester is outside the table is removed without a
            // message.
            for (size_t i = pairs_.size(); i-- > 0;) {
                if (pairs_[i].second != r) continue;
                const auto requester = pairs_[i].first;
                if (requester >= 0 && requester < kRoomRows) SendToRow(requester, BuildMemberProfileUpdate(uint16_t(r)), requester == localIndex_);
                pairs_.erase(pairs_.begin() + std::ptrdiff_t(i));
            }
        }
    }
}

// Drops the pairs that name the member on either side, so whoever takes the row next gets no
// answer meant for the previous one.
void CNetworkRoom::RemoveMemberPairs(uint16_t member)
{
    for (size_t i = pairs_.size(); i-- > 0;)
        if (pairs_[i].first == member || pairs_[i].second == member) pairs_.erase(pairs_.begin() + std::ptrdiff_t(i));
}
