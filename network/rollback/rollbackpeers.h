// The rollback session's peers as the screens and the match layer see them: one entry per
// position of the session's player list (the two players first, then spectators) with its kind,
// handle and connection state, kept up to date by the session's events. The match session and the
// room read from it whether the opponent (or, for a spectator, the host) is gone.
#pragma once

#include <array>
#include <cstdint>

#include "librariesandsdks/ggpo/ggponet.h"

struct RollbackPeerEntry {
    uint8_t inUse = 0;
    int32_t kind = 0;      // 0 local player, 1 remote player, 2 spectator
    int32_t handle = -1;   // the session's player handle; -1 free
    int32_t state = 0;     // 0 none, 1 connected, 2 running, 3 disconnected, 4 interrupted
    int32_t progress = 0;  // synchronisation, per cent
    int32_t disconnectTimeout = 0;  // ms, with the last interruption
    uint32_t interruptedAt = 0;     // ms clock of the last interruption
    uint16_t addressFamily = 0;
    uint16_t portNetworkOrder = 0;
    std::array<uint32_t, 2> identity{};
};

enum : int32_t {
    kPeerStateNone = 0,
    kPeerConnected = 1,
    kPeerRunning = 2,
    kPeerDisconnected = 3,
    kPeerInterrupted = 4,
};

struct RollbackPeerTable {
    static constexpr int32_t kEntries = 64;

    std::array<RollbackPeerEntry, kEntries> entries{};
    int32_t count = 0;         // 2 while a session exists (never raised for spectators)
    int32_t localHandle = -1;

    // Every entry cleared, count 0, no local handle.
    void Clear();
    // The entry of a session player (position i, 0-63) with its address (family 2, the port).
    void Enter(int32_t i, GGPOPlayerType kind, int32_t handle, int32_t progress, uint16_t port);
};

RollbackPeerTable& GetRollbackPeerTable();

// The session's event callback: connection, synchronisation, running, disconnection, time sync,
// interruption and resumption change the entries of the event's player. Always true.
bool OnRollbackEvent(const GGPOEvent& e);

// Whether a network battle lost its peer, for the match session and the room: 0 outside the battle
// scene or without a network battle; in a rank match 1 when a remote player disconnected; in a
// player match 2 when a remote player disconnected, or, for a spectator, when the host did.
[[nodiscard]] int32_t GetRollbackDisconnectState();

// Whether the battle scene is the current scene; the program installs the query at start-up
// (without it the battle scene is never current).
using BattleSceneQuery = bool (*)();
void SetBattleSceneQuery(BattleSceneQuery query);
