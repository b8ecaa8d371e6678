// The player-match room as the versus screen and the after-battle screens see it: who is in the
// room (the member list, whose first two positions are the two fighters), who owns it, the room's
// state word, the member-choice table of the end menu, the owner's bookkeeping of each battle's
// result and series, and the synchronisation that holds every member's after-battle screens until
// the owner has counted the battle.
//
// Room messages travel on a link per member (the member rows' reliable channels by default). The
// owner's messages to itself go through a local queue, so that one reader handles every sender.
// `UpdateRoom` runs once a frame on the game thread: it reads every member's messages, lets the
// owner process a battle's result and relay the choice table, and steps the battle-end
// synchronisation.
//
// This form of the room has no lobby, search or join sequence: a room is entered with `JoinRoom`
// (owner, local member and member list as the joining sequence leaves them).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int32_t kRoomMembers = 9;
// Room states that the screens read.
constexpr int32_t kRoomStateNone = 0, kRoomStateInRoom = 19, kRoomStateInBattle = 24, kRoomStateBattleOver = 25,
                  kRoomStateClosing = 26;
// The ready word every member gets after a battle without a winner.
constexpr uint32_t kRoomReadyAll = 0x01010101u;

// How room messages reach a member. Every function may be left unset (nothing travels then).
struct ROOM_LINK {
    bool (*send)(int32_t member, const uint8_t* data, size_t length) = nullptr;
    // The next message from the member into `out`: its length, or -1 when none waits.
    int32_t (*receive)(int32_t member, uint8_t* out, size_t capacity) = nullptr;
    // How full the send queue towards the member is, in percent.
    int32_t (*queuePercent)(int32_t member) = nullptr;
};
// The member rows' reliable channels (row n carries member n); installed when a room is joined
// without a link of its own.
[[nodiscard]] ROOM_LINK MemberChannelRoomLink();
void SetRoomLink(const ROOM_LINK& link);

// The online menus' words that the versus screen and the after-battle screens read.
struct NetworkMenuState {
    // 21 the room chose a battle, 22 the versus screen has started it, 23 loaded and waiting for
    // the room, 24 the room battle's connection is being set up.
    int32_t menuState = 0;
    // Member indexes in play order: positions 0 and 1 fight, -1 empty.
    std::array<int32_t, kRoomMembers> memberList{-1, -1, -1, -1, -1, -1, -1, -1, -1};
    uint8_t roomMenuMark = 0;     // the room menu runs behind the battle screens
    uint8_t roomMenuSuspend = 0;  // ... but is suspended
    uint8_t inBattleMark = 0;     // the room's battle is loaded
    // The battle the online menus agreed: the stage-setting byte (1: the agreed stage is fought),
    // the agreed stage, the music overrides of rank, room and lobby battles, the lobby match mark,
    // each side's extra word and the two online word pairs (A0, B0, A1, B1).
    uint8_t stageSetting = 0;
    int32_t agreedStage = 0;
    int32_t rankBgm = 0, roomBgm = 0, lobbyBgm = 0;
    uint8_t lobbyMatchMark = 0;
    std::array<int32_t, 2> sideExtra{};
    std::array<int32_t, 4> onlineWords{};
};
NetworkMenuState& GetNetworkMenuState();

// One member's record as the room counts it over the room's battles.
struct RoomMemberRecord {
    uint32_t gamesPlayed = 0;  // kept at 999
    uint32_t gamesWon = 0;     // kept at 999
    uint32_t winStreak = 0;
    uint32_t seriesWins = 0;   // wins in the current pairing
    // The member's rank as its profile gives it (the profile exchange fills it; 0 until then).
    uint32_t rankValue = 0;
};

struct RoomState {
    int32_t state = kRoomStateNone;
    int32_t ownerIndex = -1;
    int32_t localIndex = -1;
    // The owner when the current battle began (the owner-change check compares with it).
    int32_t battleOwner = -1;
    // The kind of the room's battle, 0 to 3 (-1 none).
    int32_t matchKind = -1;
    // The end menu's choices by fighter position (-1: none yet).
    std::array<int32_t, 2> memberChoice{-1, -1};
    uint8_t choicesChanged = 0;  // owner: the table is to be sent to the members
    // Ready words of the two fighters and the room's ready flag.
    std::array<uint32_t, 2> readyWords{};
    uint8_t readyFlag = 0;
    // The battle-end synchronisation: 0 idle, 1 asked, 2 waiting for the owner's count, 3 done.
    int32_t battleEndSync = 0;
    // Owner: the reported result (0 the first fighter won, -1 draw, else the second), its
    // received byte, the pending process request and who asked.
    int32_t gameResult = 0;
    uint8_t resultReceived = 0;
    uint8_t resultPending = 0;
    int32_t resultRequester = -1;
    // Member: a process request waits for the owner's answer.
    uint8_t resultWait = 0;
    uint8_t processRequestSent = 0;
    // The series: the owner's count of the current pairing and whether this battle's count arrived.
    uint32_t seriesGameCount = 0;
    uint8_t seriesCountArrived = 0;
    // The series rule of the room's settings (series length kind, see `GetRankIndexLimit`).
    int32_t seriesRule = 0;
    // The series record the owner sends with its end-menu decision, and that decision's kind.
    int32_t seriesKind = 0;
    std::array<int32_t, 6> series{};
    int32_t winnerSide = -1;
    uint8_t afterBattle = 0;
    // The versus screen's end-of-load agreement.
    uint8_t loadedMarkA = 0, loadedMarkB = 0;
    // Room flags (bit 0x20: the end menu offers no leave item) and the spectators' save right.
    uint32_t roomFlags = 0;
    uint8_t spectatorSave = 0;
    std::array<RoomMemberRecord, kRoomMembers> members{};
};
RoomState& GetRoomState();

// Leaves the room: every word back to its idle value, the local queue emptied.
void ResetRoom();
// Enters a room as the joining sequence leaves it: the owner, the local member (-1 none) and the
// member list in play order. Without a link installed, the member channels carry the messages.
void JoinRoom(int32_t owner, int32_t local, const std::array<int32_t, kRoomMembers>& memberList);
[[nodiscard]] bool IsInRoom();
[[nodiscard]] bool IsRoomOwner();
// The owner is no longer the one the battle began with.
[[nodiscard]] bool RoomOwnerChanged();
// Fighter position (0 or 1) of a member, -1 for a spectator or a member outside the list.
[[nodiscard]] int32_t RoomFighterPosition(int32_t member);
[[nodiscard]] int32_t RoomFighterMember(int32_t position);
// The local member watches (in the room, not at a fighter position).
[[nodiscard]] bool IsRoomSpectator();

// Sending. To the owner: into the local queue when this member owns the room. To the room: every
// other member of the list. To a fighter: the member at that position (the local queue when it is
// this member).
void SendRoomMessageToOwner(const std::vector<uint8_t>& message);
void SendRoomMessageToRoom(const std::vector<uint8_t>& message);
void SendRoomMessageToFighter(int32_t position, const std::vector<uint8_t>& message);
// The link towards the owner is at most a quarter full (a choice goes out only then).
[[nodiscard]] bool RoomOwnerLinkHasRoom();
// The owner's local queue, oldest first; taking empties it.
[[nodiscard]] std::vector<std::vector<uint8_t>> TakeLocalRoomMessages();

// The room's frame step.
void UpdateRoom();

// A room battle begins (the versus screen's entry): the words of the last battle's end are
// cleared here, not when the battle ends, so that an owner's answer that arrives before this
// member has left its battle is kept.
void StartRoomBattle();
// The after-battle entry of a room member: the first fighter reports the winner (side 0 or 1, -1
// none) to the owner, a battle without a winner readies both fighters, the room state becomes 25,
// a member other than the owner counts the battle in its own records, and an owner that fights
// first asks for the result processing at once.
void EnterRoomBattleOver(int32_t winnerSide);
// The after-battle synchronisation: started once, done when the owner's count of this battle has
// arrived and no process request waits.
void StartRoomBattleEndSync();
[[nodiscard]] bool IsRoomBattleEndSyncDone();
// The owner's result step: false for a member and once the result has been processed; true while
// the owner still waits for the result and its process request.
bool UpdateGameResultStep();
// The owner counts the received result (members' records, series) and tells every member.
void ProcessRoomGameResult();
// Whether the room lets the after-battle screens leave: for room battle kinds 0 to 3, once the
// synchronisation is over and no process request waits; at once otherwise.
[[nodiscard]] bool RoomAcceptsStep();
// The series limit of the room's rule and whether the series still runs (its count below it).
[[nodiscard]] int32_t RoomSeriesLimit();
[[nodiscard]] bool IsRoomSeriesRunning();
// Counts one battle in the fighters' records: result 0 the first fighter won, -1 a draw, else the
// second. The room's series count follows the larger series win count.
void CountRoomBattle(int32_t result);
// Leaving the after-battle screens with the battle released: the room's battle is no longer
// loaded (unless the room menu keeps it).
void ClearRoomBattleLoaded();
