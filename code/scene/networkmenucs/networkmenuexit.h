// Where the online menu goes when it leaves: its states write one exit request, and the scene
// carries it out when it leaves (the next scene id, the battle set-up of an online match, the
// volumes).
#pragma once

#include <array>
#include <cstdint>

// Where the online menu goes. The values are the request's stored kind, which the menu's states
// and its tests set and read as numbers.
enum class NetworkMenuExitKind : int32_t {
    kStay = 0,
    // Character select in free mode; the menu is entered again afterwards.
    kFreeCharacterSelect = 1,
    kNoSceneChange2 = 2,
    kNoSceneChange3 = 3,
    kMatchedBattle = 4,
    // Character select for training while the menus wait.
    kTrainingSelect = 5,
    // That training again through the versus screen, with the set-up it had.
    kTrainingAgain = 6,
    kRoomBattle = 7,
    kReplay = 8,
    // Back into the room, resumed or restarted: the scene stays.
    kRoomResume = 9,
    kRoomRestart = 10,
    kTitle = 11,
    // Character select for the room's own training; the member comes back into its room.
    kRoomTrainingSelect = 12,
};

struct CNetworkMenuExitRequest {
    int32_t kind = 0;
    intptr_t argument = 0;  // a replay: the replay record to play
    int32_t value1 = 0;     // a room battle: the versus screen's two words
    int32_t value2 = 0;
    uint8_t flag = 0;       // free character select: copied into the online return record

    void Set(int32_t requestKind)
    {
        *this = CNetworkMenuExitRequest{};
        kind = requestKind;
    }
    [[nodiscard]] NetworkMenuExitKind Kind() const { return NetworkMenuExitKind(kind); }
};
CNetworkMenuExitRequest& GetNetworkMenuExitRequest();

// The record that brings the player back into the online menu after free character select.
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
