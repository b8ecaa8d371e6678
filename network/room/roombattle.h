// The room as the versus screen, the battle's end and the after-battle screens see it: who fights
// (the play order's slots 0 and 1), who owns the room, the owner's count of each battle and the
// synchronisation that holds every member's after-battle screens until the owner has counted the
// battle. Everything here reads and drives the calling thread's room (`GetNetworkRoom`).
#pragma once

#include <array>
#include <cstdint>

#include "network/room/networkroom.h"

// The online menus' words that the versus screen and the after-battle screens read.
struct NetworkMenuState {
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
    // The room screens' permissions for the end menu (bit 0x20: no leave item) and the
    // spectators' right to save the battle's replay.
    uint32_t roomFlags = 0;
    uint8_t spectatorSave = 0;
};
NetworkMenuState& GetNetworkMenuState();

// What the battle screens keep of the room between the versus entry and the after-battle exit:
// the after-battle synchronisation (0 idle, 1 asked, 2 waiting for the owner's count, 3 done).
struct RoomBattleWatch {
    int32_t endSync = 0;
    uint8_t processRequestSent = 0;
};
RoomBattleWatch& GetRoomBattleWatch();
// The room's key-guide mode (0 or 1): 1 while the after-battle screens run a room battle's result,
// when the room's extra menu and member list show their after-battle key guides; the versus
// screen, the room's return and leaving the room set it back to 0.
int32_t& NetworkKeyGuideMode();

// Leaves the room: the program's room and the menus' words back to idle.
void ResetRoom();
[[nodiscard]] bool IsInRoom();
[[nodiscard]] bool IsRoomOwner();
// Fighter position (play-order slot 0 or 1) of a member, -1 for a spectator or a member outside
// the order.
[[nodiscard]] int32_t RoomFighterPosition(int32_t member);
[[nodiscard]] int32_t RoomFighterMember(int32_t position);
[[nodiscard]] int32_t LocalRoomMember();
// The local member watches (in the room, not at a fighter position).
[[nodiscard]] bool IsRoomSpectator();

// The room's frame step: the network check while a match runs, the owner's ready time limit,
// every member's messages, the owner's result step after a battle, the profile exchange, the lobby
// phase's steps, the battle-end synchronisation and the room's state step.
void UpdateRoom();

// After an online battle whose end code the online menu took up: the match link with the
// opponent is closed and its closing words cleared; a room match's room goes back to its idle
// after-match state (6), which ends its stop request and its network check.
void FinishRoomMatchConnection();

// A room battle begins (the versus screen's entry): the words of the last battle's end are
// cleared here, not when the battle ends, so that an owner's answer that arrives before this
// member has left its battle is kept.
void StartRoomBattle();
// The after-battle entry of a room member: the first fighter reports the winner (side 0 or 1, -1
// none) to the owner, the room state becomes kBattleOver, a member forgets the profiles it knew (the owner
// sends the counted ones), and an owner that fights first asks for the result processing at once.
void EnterRoomBattleOver(int32_t winnerSide);
// The after-battle synchronisation: started once, done when the owner's count of this battle has
// arrived and no process request waits.
void StartRoomBattleEndSync();
[[nodiscard]] bool IsRoomBattleEndSyncDone();
// Whether the room lets the after-battle screens leave: for room battle kinds 0 to 3, once the
// synchronisation is over and no process request waits; at once otherwise.
[[nodiscard]] bool RoomAcceptsStep();
// The series limit of the room's rule 11 and whether the series still runs.
[[nodiscard]] int32_t RoomSeriesLimit();
[[nodiscard]] bool IsRoomSeriesRunning();
// Leaving the after-battle screens with the battle released: the room's battle is no longer
// loaded (unless the room menu keeps it).
void ClearRoomBattleLoaded();

// The end menu's choices by fighter position as the room knows them (-1 none): a fighter's
// choice goes to the owner, which tells every member.
[[nodiscard]] int32_t RoomMemberChoice(int32_t position);
void SendRoomMemberChoice(int32_t id);
// A fighter's decision for its own position; only sent while the link to the owner is at most a
// quarter full.
void SendRoomMemberDecision(int32_t position, int32_t id);
// The series kind for an end-menu decision: 1 (go on) gives 2, 2 gives 3, anything else 1.
[[nodiscard]] int32_t SeriesKindForDecision(int32_t decision);
