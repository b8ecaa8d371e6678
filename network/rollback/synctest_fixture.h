// The rollback kit's sync test as the battle's session: the glue takes it over with the local
// player on side 0 and the peer on side 1, and the kit rolls back `distance` frames every
// `distance` frames and runs them again, comparing each frame's checksum.
#pragma once

#include <array>
#include <memory>

#include "librariesandsdks/ggpo/p2p.h"
#include "network/rollback/rollbackglue.h"

// The session stays the glue's (CloseRollbackSession ends it); the local player gets the frame
// delay.
inline SyncTestBackend* AdoptSyncTestSession(int distance, int32_t frameDelay)
{
    GGPOSessionCallbacks callbacks = MakeRollbackCallbacks();
    auto owned = std::make_unique<SyncTestBackend>(&callbacks, "battle", distance, 2, kRollbackInputBytes);
    SyncTestBackend* session = owned.get();
    AdoptRollbackSession(std::move(owned));
    std::array<GGPOPlayer, 2> players{};
    players[0].type = GGPO_PLAYERTYPE_LOCAL;
    players[0].player_num = 1;
    players[1].type = GGPO_PLAYERTYPE_REMOTE;
    players[1].player_num = 2;
    AddRollbackPlayers(players, 0, frameDelay);
    return session;
}
