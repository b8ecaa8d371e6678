/*
 * Turns what the match session and the room view hold about the other player and the waiting
 * members into a session description, and starts a rollback session from it. Build clears the four
 * group records and picks the player, room or watch build; the one that fills a description points
 * built at it and calls StartSession. The local player index in that description then decides
 * between a player and a spectator session. The room view must be filled beforehand, because
 * positions and addresses are read from it during the build.
 */
#include "network/rollback/rollbacksetup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "network/match/matchsession.h"
#include "network/rollback/rollbackglue.h"

namespace {

// A room member's endpoint; false when its address cannot be read.
bool MemberEndpoint(uint16_t member, RollbackEndpointDesc& out)
{
    const RollbackRoomView& room = GetRollbackRoomView();
    // An empty play-order position passes 0xFFFF here, which the size test rejects because there
    // are 9 member rows. On failure out keeps what the caller put in it.
    if (member >= room.members.size() || !room.members[member].readable) return false;
    const RollbackRoomView::Address& a = room.members[member];
    char text[64];
    FormatRollbackAddress(text, a.ipv4);
    SetRollbackEndpoint(out, text, a.port, uint32_t(a.storeId), uint32_t(a.storeId >> 32));
    return true;
}

// Gives -1 when the local member is not in the play order. OtherPlayer then picks position 0, just
// as it does for a watcher.
int32_t LocalPosition()
{
    const RollbackRoomView& room = GetRollbackRoomView();
    return room.PositionOf(room.localMember);
}

// The other player of the room: position 1 for the member at position 0, else position 0.
uint16_t OtherPlayer() { return GetRollbackRoomView().order[LocalPosition() == 0 ? 1 : 0]; }

}  // namespace

void FormatRollbackAddress(char (&out)[64], uint32_t address)
{
    std::snprintf(out, sizeof out, "%u.%u.%u.%u", address & 0xFF, (address >> 8) & 0xFF, (address >> 16) & 0xFF,
                  address >> 24);
}

void SetRollbackEndpoint(RollbackEndpointDesc& endpoint, const char* address, int32_t port, uint32_t idLow,
                         uint32_t idHigh)
{
    // The clear comes before the copy, so address must not point into this same endpoint, or its
    // text would be gone before it is read.
    endpoint.Clear();
    if (address != nullptr) std::snprintf(endpoint.address, sizeof endpoint.address, "%s", address);
    endpoint.port = port;
    endpoint.idLow = idLow;
    endpoint.idHigh = idHigh;
}

void SetRollbackSessionDesc(RollbackSessionDesc& desc, int32_t localPlayer, int32_t frameDelay, int32_t localSide,
                            const RollbackEndpointDesc& host, const RollbackEndpointDesc* spectators, int32_t count)
{
    desc.Clear();
    desc.localPort = kRollbackLocalPort;
    desc.localPlayer = localPlayer;
    desc.frameDelay = frameDelay;
    desc.localSide = localSide;
    desc.host = host;
    // The clamp keeps the copy loop inside the fixed array: a count of 9 becomes 7 and a negative
    // one becomes 0.
    desc.spectatorCount = std::clamp(count, 0, kRollbackMaxSpectators);
    for (int32_t i = 0; i < desc.spectatorCount && spectators != nullptr; ++i) desc.spectators[size_t(i)] = spectators[i];
}

int32_t RollbackRoomView::PositionOf(uint16_t member) const
{
    // Empty positions hold kNone too, so without this test a missing member would match the first
    // empty position.
    if (member == kNone) return -1;
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] == member) return int32_t(i);
    }
    return -1;
}


bool IsLocalRollbackPlayer()
{
    const MatchSession& s = GetMatchSession();
    if (!s.stream.networkBattle) return false;
    // Rank matches go by the battle side and do not read the room view, whereas mode 2 goes by the
    // play order alone.
    if (s.onlineMode == 1) return s.stream.localSide == 0 || s.stream.localSide == 1;
    if (s.onlineMode == 2) {
        const int32_t position = LocalPosition();
        return position == 0 || position == 1;
    }
    return false;
}

void CRollbackSessionSetup::Clear()
{
    desc.Clear();
    built = nullptr;
    players.fill(GGPOPlayer{});
}

void CRollbackSessionSetup::Build(Group& group)
{
    // The whole group is cleared, so a record used by an earlier build does not keep its built
    // pointer when this match uses another one.
    for (CRollbackSessionSetup& s : group) s.Clear();
    if (IsLocalRollbackPlayer()) {
        group[kPlayer].BuildPlayer(group);
    } else {
        group[kWatch].BuildWatch();
    }
}

void CRollbackSessionSetup::BuildPlayer(Group& group)
{
    const MatchSession& s = GetMatchSession();
    // Any mode other than 1 goes to the room record; the player record then stays cleared, with
    // built null.
    if (s.onlineMode != 1) {
        group[kRoom].BuildRoom();
        return;
    }
    // The opponent is reached through the storefront by its user id; the address words of its
    // session record carry no IPv4 address here.
    const CConnectSessionMember& opponent = s.stream.opponent;
    uint32_t ipv4 = 0;
    std::memcpy(&ipv4, opponent.peerInfo.peerAddress + 8, sizeof ipv4);
    char text[64];
    FormatRollbackAddress(text, ipv4);
    RollbackEndpointDesc host;
    SetRollbackEndpoint(host, text, 0, uint32_t(opponent.accountId), uint32_t(opponent.accountId >> 32));
    // The battle side doubles as the player index. Build comes here after checking that it is 0 or
    // 1 in this mode, so StartSession takes the player path.
    SetRollbackSessionDesc(desc, s.stream.localSide, GetRollbackFrameDelay(), s.stream.localSide, host, nullptr, 0);
    // The pointer refers to this record's own desc, so a copied record would still point at the
    // original's description.
    built = &desc;
    StartSession();
}

void CRollbackSessionSetup::BuildRoom()
{
    RollbackEndpointDesc host;
    MemberEndpoint(OtherPlayer(), host);
    std::array<RollbackEndpointDesc, kRollbackMaxSpectators> spectators{};
    int32_t count = 0;
    const RollbackRoomView& room = GetRollbackRoomView();
    // The member at position 0 is the one that lists spectators; the member at position 1 passes a
    // count of 0.
    if (LocalPosition() == 0 && room.owner != RollbackRoomView::kNone) {
        for (size_t position = 2; position < room.order.size() && count < kRollbackMaxSpectators; ++position) {
            const uint16_t member = room.order[position];
            // The first empty position or unreadable address ends the list, while a member whose
            // status is not 3 is passed over and the scan goes on.
            if (member == RollbackRoomView::kNone) break;
            RollbackEndpointDesc endpoint;
            if (!MemberEndpoint(member, endpoint)) break;
            if (room.slotStatus[position] == 3) spectators[size_t(count++)] = endpoint;
        }
    }
    SetRollbackSessionDesc(desc, LocalPosition(), GetRollbackFrameDelay(), GetMatchSession().stream.localSide, host,
                           spectators.data(), count);
    built = &desc;
    StartSession();
}

void CRollbackSessionSetup::BuildWatch()
{
    RollbackEndpointDesc host;
    MemberEndpoint(OtherPlayer(), host);
    // A member at position 5 gets local player 5, and an unlisted one gets -1; StartSession opens
    // a spectator session for both.
    SetRollbackSessionDesc(desc, LocalPosition(), GetRollbackFrameDelay(), GetMatchSession().stream.localSide, host,
                           nullptr, 0);
    built = &desc;
    StartSession();
}

void CRollbackSessionSetup::StartSession()
{
    if (built == nullptr) return;
    const RollbackSessionDesc& d = *built;
    if (d.localPlayer != 0 && d.localPlayer != 1) {
        StartRollbackSpectatorSession(uint16_t(d.localPort), d.host.address, uint16_t(d.host.port), d.host.Id());
        return;
    }
    auto fill = [](GGPOPlayer& p, GGPOPlayerType type, int32_t number, const RollbackEndpointDesc& e) {
        p = GGPOPlayer{};
        p.size = 64;
        p.type = type;
        p.player_num = number;
        // The local entry keeps its cleared address, port and id, which is why the loop below can
        // pass the host for both players.
        if (type != GGPO_PLAYERTYPE_LOCAL) {
            std::snprintf(p.ip_address, sizeof p.ip_address, "%.31s", e.address);
            p.port = uint16_t(e.port);
            p.steam_id = e.Id();
        }
    };
    for (int32_t i = 0; i < 2; ++i) {
        // Player numbers count from 1, while localPlayer counts from 0: local player 1 fills entry
        // 1 as number 2.
        fill(players[size_t(i)], i == d.localPlayer ? GGPO_PLAYERTYPE_LOCAL : GGPO_PLAYERTYPE_REMOTE, i + 1, d.host);
    }
    const int32_t spectators = d.localPlayer == 0 ? d.spectatorCount : 0;
    for (int32_t i = 0; i < spectators; ++i) {
        fill(players[size_t(2 + i)], GGPO_PLAYERTYPE_SPECTATOR, 0, d.spectators[size_t(i)]);
    }
    // The span covers just the filled entries: two players plus 7 spectators make 9 of the 36.
    StartRollbackSession(uint16_t(d.localPort), {players.data(), size_t(2 + spectators)}, spectators, d.frameDelay);
}
