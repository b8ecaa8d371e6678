// What the online room is doing (its state word) and which after-match question it asks the
// screens above it. The room steps both; the online menus read them. The values are the numbers
// the pad script's room word and the logs show, so they stay as they are; the numbers the room
// never takes (3, 8, 10, 12) have no name.
#pragma once

#include <cstdint>
#include <iosfwd>

enum class RoomState : int32_t {
    // Failed with an error code the room keeps.
    kFailed = -2,
    // Left or closed by the local member.
    kClosed = -1,
    kIdle = 0,
    // Joining: the joiner waits for the owner's notice that its room is open (notice mode), then
    // for the session to name the owner, then for the owner's answer to its join request, then
    // until the owner has acknowledged its hello.
    kWaitingForNotice = 1,
    kWaitingForOwner = 2,
    kWaitingForJoinReply = 4,
    kSayingHello = 5,
    // A match left for the online menus: the room rests with no question asked.
    kAfterMatchIdle = 6,
    // The after-match waits: each holds the room while the screens show its question (RoomPrompt)
    // and waits for their answer; they differ in why the match is over.
    kAfterMatchQuestion = 7,
    kAfterMatchUnplayed = 9,
    kAfterWatchedMatch = 11,
    kAfterFailedMatch = 13,
    // The local member asked the owner to be admitted again after another scene.
    kReentering = 14,
    // Return to the room after a match: the owner's reset and the results first, then two phase
    // barriers around the seats being emptied of players and queued members.
    kReturnToRoom = 15,
    kReturnSeatsBarrier = 16,
    kReturnClearingSeats = 17,
    kReturnRoomBarrier = 18,
    kInRoom = 19,
    // The match connection: the players connect their match session.
    kMatchConnection = 20,
    // The match is starting (the screens take it), has started, waits at the battle's start
    // barrier, runs its battle, and the battle is over.
    kMatchStarting = 21,
    kMatchStarted = 22,
    kBattleBarrier = 23,
    kInBattle = 24,
    kBattleOver = 25,
    // The online menus only watch: the room closed and the owner told everyone.
    kClosedForWatch = 26,
    // The owner of a notice-mode room publishes its session description before the room opens.
    kPublishingDescription = 27,
};

// Written as its number.
std::ostream& operator<<(std::ostream& out, RoomState state);

// The room is open: joining or joined, neither idle, failed nor closed.
[[nodiscard]] constexpr bool IsRoomOpenState(RoomState state) { return static_cast<int32_t>(state) > 0; }

// The states of a joiner on its way into the room (kWaitingForNotice to kSayingHello).
[[nodiscard]] constexpr bool IsRoomJoiningState(RoomState state)
{
    return state >= RoomState::kWaitingForNotice && state <= RoomState::kSayingHello;
}

// The room between its battles: after a match, back in the room, in the room, the match
// connection, closed for a watch and the owner's description being published.
[[nodiscard]] constexpr bool IsRoomLobbyState(RoomState state)
{
    return (state >= RoomState::kAfterMatchIdle && state <= RoomState::kMatchConnection) ||
           state == RoomState::kClosedForWatch || state == RoomState::kPublishingDescription;
}

// After a match until the room is entered again (kAfterMatchIdle to kReturnRoomBarrier): the
// fighters' seats are still being settled.
[[nodiscard]] constexpr bool IsRoomAfterMatchState(RoomState state)
{
    return state >= RoomState::kAfterMatchIdle && state <= RoomState::kReturnRoomBarrier;
}

// The room's match from its start to the end of its battle (kMatchStarting to kBattleOver).
[[nodiscard]] constexpr bool IsRoomMatchState(RoomState state)
{
    return state >= RoomState::kMatchStarting && state <= RoomState::kBattleOver;
}

// The after-match question the room asks the screens (its after-match sub-state): the screens
// show it and answer; 1 goes on. The leave question is asked in the room itself.
enum class RoomPrompt : int32_t {
    kNone = 0,
    // Leave the room? The answer is 1 to leave, 0 to stay.
    kLeaveQuestion = 1,
    // A fighter left the room, so the owner stopped the match.
    kMatchStopped = 2,
    // The owner closed the room for a watch of the match.
    kClosedForWatch = 3,
    // Nothing to show: the room goes back at once.
    kNoNotice = 4,
    // The match ended before the local member's battle began.
    kMatchUnplayed = 5,
    // The watched battle is over.
    kWatchedBattleOver = 6,
    // The battle failed.
    kBattleFailed = 7,
    // A notice was answered: the room waits kAfterMatchFrames before it asks the screens to close it.
    kClosingWait = 8,
    kCloseNotice = 9,
};

std::ostream& operator<<(std::ostream& out, RoomPrompt prompt);

// The match set-up's phase in the room: nothing armed yet, armed on entering the room (prepared at
// the next in-room step), and prepared.
enum class RoomSetupPhase : int32_t { kIdle = 1, kArmed = 2, kPrepared = 3 };

// The match set-up's step once prepared. The first player tells the owner its step is done; the
// owner waits for that, then broadcasts both players' entries; a member waits until it holds the
// players' entry page; then the match starts (the start request and the phase barrier).
enum class RoomSetupStep : int32_t {
    kNone = 0,
    kFirstPlayerStep = 1,
    kAwaitingFirstPlayer = 2,
    kBroadcastingEntries = 3,
    kAwaitingEntries = 4,
    kMatchStart = 5,
};

// Why the room failed (its error code while RoomState::kFailed). The joiner's waits ran out (the
// owner's notice, the owner, the join request's retries, the hello's acknowledgement), the local
// record could not be bound, the owner was lost, the session description was not published, the
// member the room was opened for left, the players' ready time ran out, the owner refused the
// join (a recent target, another platform), or the state word was unknown. The numbers are the
// ones the screens and the logs show.
enum class RoomError : int32_t {
    kNone = 0,
    kNoticeWait = -1000,
    kOwnerWait = -999,
    kJoinRetries = -997,
    kHelloWait = -996,
    kNoLocalRecord = -995,
    kOwnerLost = -990,
    kAttributeUpdate = -989,
    kNoticePeerLost = -988,
    kReadyWait = -987,
    kRefusedRecent = -986,
    kRefusedPlatform = -985,
    kBadState = -983,
    // Failures of the session layer in the same numbering (a player-session join that failed, a
    // session its owner ended); the room does not set them itself, the screens know a message for
    // each.
    kSessionJoinFailed = -993,
    kSessionEndedByOwner = -984,
};

std::ostream& operator<<(std::ostream& out, RoomError error);
