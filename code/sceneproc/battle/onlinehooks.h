// The online work the battle and the screens around it do at fixed points: the network-halt flag,
// play counting with its online exemptions, and the room window's state during a room battle.
#pragma once

#include <cstdint>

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

// The room window during a room battle: state 0 idle, 1-13 its phases; started once per battle.
struct ROOM_BATTLE_WINDOW {
    int32_t state = 0;
    int32_t timer = 0;
    uint8_t started = 0;
    uint8_t shown = 0;
    int32_t idA = 0xFFFF, idB = -1;

    void Reset();
    // The first frame of a battle resets the window and starts it: timer 900, state 1.
    void StartIfNeeded();
    bool IsPhase2(int32_t roomMatch) const { return roomMatch != 0 && state == 2; }
};

// The per-player value table of the online hooks (player 0-1, slot 0-31); reads outside give 0,
// writes outside do nothing.
void SetOnlinePlayerValue(int32_t player, int32_t slot, int32_t value);
int32_t GetOnlinePlayerValue(int32_t player, int32_t slot);
