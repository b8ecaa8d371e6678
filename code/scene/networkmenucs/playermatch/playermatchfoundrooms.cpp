// The rooms of the session client's last search as the player-match room list reads them: graded
// by the session client's room list, each read from its session's settings blocks.
#include <algorithm>

#include "code/scene/networkmenucs/playermatch/playermatchroomlist.h"
#include "network/match/matchrecords.h"
#include "network/profile/networkprofile.h"
#include "network/room/roomlist.h"
#include "network/room/sessionsearchclient.h"
#include "platform/sessions/gamesession.h"
#include "platform/storefront/npaccount.h"

namespace {

// Joins two sources under one index: the session client's found sessions and the rows of list_. A
// row number handed out by DisplayOrder is what ReadRoom and SetRowStatus take.
class CGameFoundRooms final : public CPlayerMatchFoundRooms {
public:
    void Start() override { list_.Start(CNetworkRoomList::kPlayerMatchRooms); }
    void Update() override { list_.Update(); }
    bool HasEnded() override
    {
        // A list that is still filling may be empty without being over, so emptiness counts only
        // once the filling has stopped. No found sessions or a timeout end it at once.
        return list_.ListState() == CNetworkRoomList::kListTimedOut || GetFoundSessionCount() == 0 ||
               (list_.ListState() != CNetworkRoomList::kListFilling && list_.IsEmpty());
    }
    int32_t DisplayOrder(std::array<int32_t, CPlayerMatchSearchResultTable::kRooms>& order) override
    {
        RoomListDisplayEntry entries[CNetworkRoomList::kRows];
        // Cut to the size of `order`; its entries from n on are left as the caller had them.
        const int32_t n = std::min<int32_t>(list_.GetDisplayOrder(entries), CPlayerMatchSearchResultTable::kRooms);
        for (int32_t i = 0; i < n; ++i) order[size_t(i)] = entries[i].row;
        return n;
    }
    int32_t FoundCount() override { return GetFoundSessionCount(); }
    bool ReadRoom(int32_t index, CPlayerMatchSearchResultEntry& out) override
    {
        const CNpSessionDataBlock* rule = GetFoundSessionData(index, 0);
        const CNpSessionDataBlock* name = GetFoundSessionData(index, 1);
        CPlayerMatchRoomSettings settings;
        // A room whose settings cannot be read is listed without them.
        if (rule != nullptr && name != nullptr) {
            // Each length is capped at the size of its data array, so a block that states more
            // than it holds is not read past its end.
            settings.ReadBlocks(rule->data, std::min<size_t>(rule->length, sizeof rule->data), name->data,
                                std::min<size_t>(name->length, sizeof name->data));
        }
        out.roomName = settings.name;
        out.ownerName = settings.ownerName;
        // The owner stands first in the room's play order.
        out.ownerCharacter = settings.memberWords[0];
        out.ownerLook = settings.memberColours[0];
        std::copy(std::begin(settings.rules), std::end(settings.rules), out.rules.begin());
        CNpOnlineId ownerName;
        // The session's own owner name fills in when the settings carry none; if that lookup fails
        // as well, the name stays empty.
        if (out.ownerName.empty() && GetFoundSessionOwnerName(index, ownerName)) out.ownerName = ownerName.Text();
        out.members = GetFoundSessionMemberCount(index);
        out.memberLimit = GetFoundSessionMaxMembers(index);
        out.unavailable[CPlayerMatchSearchResultEntry::kFull] = IsFoundSessionFull(index) ? 1 : 0;
        out.unavailable[CPlayerMatchSearchResultEntry::kClosed] = IsFoundSessionClosed(index) ? 1 : 0;
        out.unavailable[CPlayerMatchSearchResultEntry::kUnreachable] = list_.IsRowUnavailable(index) ? 1 : 0;
        CNpAccountId owner;
        // `&&` stops before the comparison when the owner cannot be read, so such a room counts as
        // not our own.
        out.ownRoom = GetFoundSessionOwner(index, owner) && owner.id == GetLocalProfile().accountId ? 1 : 0;
        // The owner's line as the probe measured it: a failed probe or an unreachable room grades -1.
        out.pingGrade = 0;
        out.pingValue = -1;
        // Rooms beyond the probe's entries keep value -1. Within them, status 1 with value 80
        // gives pingValue 80, status 1 with value 0 leaves it at -1, and status 2 lowers the grade
        // instead.
        if (index < CRoomOwnerProbe::kEntries) {
            const CRoomOwnerProbe::Entry& probe = list_.Probe().entries[index];
            if (probe.status == 1 && probe.value >= 1) out.pingValue = probe.value;
            if (probe.status == 2) out.pingGrade = -1;
        }
        if (out.unavailable[CPlayerMatchSearchResultEntry::kUnreachable] != 0) out.pingGrade = -1;
        return true;
    }

    void SetRowStatus(int32_t index, int32_t status) override { list_.SetRowState(index, status); }

private:
    CNetworkRoomList list_;
};

}  // namespace

CPlayerMatchFoundRooms& GameFoundRooms()
{
    // Built on the first call and shared by every caller, so a row marked through the link is
    // marked in the list being shown.
    static CGameFoundRooms rooms;
    return rooms;
}
