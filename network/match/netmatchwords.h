// What offline code asks about the online match (is it played over the network, who is the
// remote player, is it a rank or a room match): the match session and its stream answer, as the
// online match set-up left them; offline they are idle. The room's words that no session keeps
// stay here.
#pragma once

#include <cstdint>

struct NetMatchWords {
    // The room's rounds and time settings of a player match.
    int32_t roomRounds = 2;
    int32_t roomTime = 2;
    // The rollback session's connection and a joined room.
    uint8_t sessionConnected = 0;
    uint8_t roomJoined = 0;
    uint8_t roomMatchRunning = 0;
};
NetMatchWords& GetNetMatchWords();

// Queries on the online state.
[[nodiscard]] bool IsOnlineBattle();
// The online match's kind: 1 rank match, 2 player match in a room, 0 none.
[[nodiscard]] int32_t OnlineMatchKind();
// The local user's side in the online match (negative: the local user only watches).
[[nodiscard]] int32_t LocalOnlineSide();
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
