// Where the online menu goes when it leaves: its states write one exit request, and the scene
// carries it out when it leaves (the next scene id, the battle set-up of an online match, the
// volumes). Kinds: 1 character select in free mode (the menu is entered again afterwards), 4 a
// matched battle, 5 and 12 character select for training while the menus wait, 6 that training
// again through the versus screen with the set-up it had, 7 the room's online battle, 8 a replay,
// 11 the title; 0, 2, 3, 9 and 10 change no scene.
#pragma once

#include <array>
#include <cstdint>

struct CNetworkMenuExitRequest {
    int32_t kind = 0;
    intptr_t argument = 0;  // kind 8: the replay record to play
    int32_t value1 = 0;     // kind 7: the versus screen's two words
    int32_t value2 = 0;
    uint8_t flag = 0;       // kind 1: copied into the online return record

    void Set(int32_t requestKind)
    {
        *this = CNetworkMenuExitRequest{};
        kind = requestKind;
    }
};
CNetworkMenuExitRequest& GetNetworkMenuExitRequest();

// The record that brings the player back into the online menu after character select (kind 1).
struct OnlineMenuReturnRecord {
    uint8_t active = 0;
    uint8_t flag = 0;
    uint8_t saveProfile = 0;
    uint8_t roomReturn = 0;
    int32_t word = 0;
};
OnlineMenuReturnRecord& GetOnlineMenuReturnRecord();

void ApplyNetworkMenuExitRequest();

// The availability flags a room battle takes from the player whose stage and music are fought:
// entry k (below 64) is bit k of that player's mask; of the upper half only entry 90 (bit 62) and,
// in the second table, entry 91 (bit 63) are used.
struct NetworkSelectFlagTables {
    std::array<uint8_t, 128> first{};
    std::array<uint8_t, 128> second{};
};
NetworkSelectFlagTables& GetNetworkSelectFlagTables();
void BuildNetworkSelectFlagTables(uint64_t firstMask, uint64_t secondMask, NetworkSelectFlagTables& out);
