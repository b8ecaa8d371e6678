// The network layer's problem kinds: what the status words, the joined room, the room and a match
// report as gone wrong, and the battle end code an online battle ends with, which takes the same
// numbers. The kinds are kept as their numbers where they are stored (the battle end code) and
// shown (the pad script), so the values stay as they are.
#pragma once

#include <cstdint>
#include <iosfwd>

enum class NetworkProblem : int32_t {
    kNone = 0,
    // The status words alone (GetNetworkProblemKindShort): the servers lost after a connection,
    // the second loss condition, and a peer's failure or a storefront error.
    kConnectionLost = 1,
    kSecondLoss = 2,
    kStorefrontError = 3,
    // The joined room (GetNetworkProblemKind): gone, failed, or a request of it failed.
    kRoomGone = 5,
    kRoomFailed = 6,
    kRoomRequestFailed = 7,
    // A battle ended from the room's extra menu: the owner or a member left the room.
    kOwnerLeftRoom = 8,
    kMemberLeftRoom = 9,
    // The match's opponent is out of reach (GetMatchNetworkProblem).
    kOpponentLost = 10,
    // A rank match's peer stopped answering in battle.
    kOpponentSilent = 11,
    // The match notice closed on an error.
    kMatchNoticeError = 12,
    // The owner stopped the room's match.
    kMatchStopped = 13,
    // The room's match went on without the local member's battle.
    kMatchWentOn = 14,
    // The local member gave up its seat from the room's extra menu.
    kSeatGivenUp = 15,
    // The player-match opponent left the battle.
    kOpponentLeft = 16,
    // The room's owner is gone: its session ended, or it stopped answering.
    kOwnerLost = 17,
    // The rollback peer was lost in a rank match, or in a player match.
    kRollbackPeerLost = 18,
    kRollbackRoomPeerLost = 19,
    // The local member leaves the room after the battle.
    kLeftAfterBattle = 20,
    // The versus screen's rollback connection timed out.
    kRollbackTimedOut = 21,
};

// The kind as the number a status word stores.
[[nodiscard]] constexpr int32_t ProblemCode(NetworkProblem problem) { return static_cast<int32_t>(problem); }

// Written as its number.
std::ostream& operator<<(std::ostream& out, NetworkProblem problem);
