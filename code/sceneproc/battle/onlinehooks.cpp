/*
 * Answers questions about online play from the values passed in, and keeps a small process-wide
 * table of player values that starts at zero.
 */
#include "code/sceneproc/battle/onlinehooks.h"

#include <array>
#include <cstddef>

namespace {

std::array<std::array<int32_t, 32>, 2> g_playerValues{};

bool InTable(int32_t player, int32_t slot) { return player >= 0 && player < 2 && slot >= 0 && slot < 32; }

} // namespace

int32_t ComputeNetworkHaltFlag(const NETWORK_HALT_INPUTS& in)
{
    // The first mode that applies decides alone: online play with a zero halt word gives 0,
    // whatever the room or lobby fields hold.
    if (in.onlinePlay) return in.onlineHaltWord != 0 ? 1 : 0;
    if (in.roomMatch == 1) {
        return ((in.roomBattlePhase != 0 && in.roomBattlePhase != 9) || in.roomExtraMenuOpen) ? 1 : 0;
    }
    return in.lobby == 1 && in.lobbyBattleState == 2 ? 1 : 0;
}

int32_t RoomBattlePhase(RoomState state)
{
    if (!IsRoomOpenState(state) || IsRoomLobbyState(state)) return 0;
    return static_cast<int32_t>(state);
}

bool CountPlayStat(const PLAY_COUNT_CONTEXT& c, int32_t side, uint32_t& counter)
{
    const bool answer = c.onlinePlay && (c.localSide < 0 || side == c.onlineSide);
    const bool spectator = c.onlinePlay && c.localSide < 0;
    // With local side 0 and online side 1, side 0 is counted here, while side 1 gets the answer
    // true and leaves its counter alone.
    if (!spectator && c.replayMode != 2 && !answer && counter < kPlayCountCap) ++counter;
    return answer;
}

void SetOnlinePlayerValue(int32_t player, int32_t slot, int32_t value)
{
    if (InTable(player, slot)) g_playerValues[std::size_t(player)][std::size_t(slot)] = value;
}

int32_t GetOnlinePlayerValue(int32_t player, int32_t slot)
{
    return InTable(player, slot) ? g_playerValues[std::size_t(player)][std::size_t(slot)] : 0;
}
