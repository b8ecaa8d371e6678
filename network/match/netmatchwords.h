// The match layer's words that offline code asks about (is a match played over the network, who
// is the remote player, is it a ranked match). Offline every word stays idle.
#pragma once

#include <cstdint>

struct NetMatchWords {
    uint8_t networkPlay = 0;
    // The remote player's side; -1 when no remote player exists.
    int32_t remoteSide = -1;
    int32_t matchKind = 0;  // 1 ranked, 2 player match in a room
    int32_t matchMode = 0;
    // The room's rounds and time settings of a player match.
    int32_t roomRounds = 2;
    int32_t roomTime = 2;
    // The rank match's sub-kind (1 or 2), the local user's side in the online match (negative:
    // the local user only watches), the rollback session's connection and a joined room.
    int32_t subKind = 0;
    int32_t localOnlineSide = 0;
    uint8_t sessionConnected = 0;
    uint8_t roomJoined = 0;
    uint8_t roomMatchRunning = 0;
};
NetMatchWords& GetNetMatchWords();

// Queries on the online state.
[[nodiscard]] bool IsOnlineBattle();
[[nodiscard]] bool IsRankMatch();
[[nodiscard]] bool IsPlayerMatch();
[[nodiscard]] bool IsRankMatchSubKind1();
[[nodiscard]] bool IsRankMatchSubKind2();
[[nodiscard]] bool IsOnlineSpectator();
// Online, and the local user watches or `side` is the remote side.
[[nodiscard]] bool IsRemoteSide(int32_t side);
// An online player match with the session connected, or offline a joined room with the session
// connected.
[[nodiscard]] bool IsNetBattleRunning();
// A room is joined and no room match runs.
[[nodiscard]] bool IsInRoomWithoutMatch();

