// The online layers' flags that the title reads when it decides where a player goes after leaving
// it: whether a network match or a room is still to be served, the network notice overlay and
// the settings record it passes to a network battle. Offline every word keeps its idle value; the
// online lobby and match layers write them.
#pragma once

#include <cstdint>

// The match layer's words.
struct OnlineMatchState {
    int32_t battlePhase = 0;     // non-zero while a network battle is set up or runs
    int32_t lobbyJoin = 0;       // set while the player joins a lobby
};
OnlineMatchState& GetOnlineMatchState();
// The network match flag: set while a network match is played, from the set-up of its two sides
// until the match layer is reset or the player match leaves it (the match stream's network-battle
// flag, so that every reader sees the one word the match layer keeps).
[[nodiscard]] bool IsNetworkMatchSet();

// The room's return words.
struct OnlineReturnFlags {
    int32_t roomReturn = 0;
    int32_t roomClosed = 0;
    int32_t roomMessage = 0;
    int32_t onlineReturn = 0;
    int32_t roomMenuState = 0;
    // The background match notice's pending requests (its state is the notice's own record).
    int32_t noticeRequestCount = 0;
    int32_t roomFlowRequest = 0;     // 1: the room goes on to the versus screen
    int32_t pendingView = -1;        // the online view the title serves on entry 100: 0, 1 replays, 2 menu
};
OnlineReturnFlags& GetOnlineReturnFlags();

// A storefront lobby join request waits (set by the storefront layer; network/transport/netframe.h queries it).
bool& LobbyJoinRequestPendingWord();

// The network battle settings record and its application to the battle set-up.
struct NetworkBattleSettings {
    int32_t kind = 0;
    int32_t values[4] = {};
};
NetworkBattleSettings& GetNetworkBattleSettings();
// Applies the record; counts the applications so the online layer can see them.
void ApplyNetworkBattleSettings();
int32_t GetNetworkBattleSettingsApplied();
