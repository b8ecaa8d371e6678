// The online work the battle and the screens around it do at fixed points: the network-halt flag,
// play counting with its online exemptions, and the per-player value table.
#pragma once

#include <cstdint>

#include "network/room/roomstate.h"

// What the network-halt flag is worked out from.
struct NETWORK_HALT_INPUTS {
    bool onlinePlay = false;
    int32_t onlineHaltWord = 0;
    int32_t roomMatch = 0;
    int32_t roomBattlePhase = 0;
    bool roomExtraMenuOpen = false;
    int32_t lobby = 0;
    int32_t lobbyBattleState = 0;
};
// 1 when the battle must halt for the network: online play with the halt word set; else in a room
// match while the room's battle phase is neither 0 nor 9 or its extra menu is open; else in the
// lobby while its battle state is 2.
int32_t ComputeNetworkHaltFlag(const NETWORK_HALT_INPUTS& in);
// The room's battle phase as a battle played beside the room (its training) sees it: 0 while the
// room rests between its matches (kAfterMatchUnplayed, 9, among them), else the room's state
// number, while it joins, takes a member back or runs a match of its own.
[[nodiscard]] int32_t RoomBattlePhase(RoomState state);

// Who counts a play: the answer is true for online play when this side is the local one (or the
// player only watches). Unless a spectator watches, a replay plays back or the answer is true, the
// counter grows by one, capped at 99,999,999. Returns the answer.
struct PLAY_COUNT_CONTEXT {
    bool onlinePlay = false;
    int32_t localSide = 0;   // negative: spectator
    int32_t onlineSide = 0;
    int32_t replayMode = 0;  // 2 while a replay plays back
};
bool CountPlayStat(const PLAY_COUNT_CONTEXT& context, int32_t side, uint32_t& counter);
constexpr uint32_t kPlayCountCap = 99999999u;

// The per-player value table of the online hooks (player 0-1, slot 0-31); reads outside give 0,
// writes outside do nothing.
void SetOnlinePlayerValue(int32_t player, int32_t slot, int32_t value);
int32_t GetOnlinePlayerValue(int32_t player, int32_t slot);
