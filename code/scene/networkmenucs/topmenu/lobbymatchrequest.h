// What the online menu asks of the top menu when it opens it again: whether the online services
// the first three entries need are available, and which entry to take or open at once (after a
// return from a room, or when an invitation names a room to create or join).
#pragma once

#include <cstdint>

struct CLobbyMatchRequest {
    // The player's entry character, written when the top menu is entered; negative: the services of
    // entries 0 to 2 are unavailable.
    int32_t availability = 0;
    uint8_t takeEntry0 = 0;
    uint8_t takeEntry1 = 0;
    // A room request opens the sub-menu at its target (0 search, 1 create).
    uint8_t roomRequest = 0;
    int32_t roomTarget = 0;
    uint8_t furtherRequest = 0;
    uint8_t openSubMenuEntry1 = 0;

    void Reset() { *this = CLobbyMatchRequest{}; }
    void ClearRequests()
    {
        takeEntry0 = takeEntry1 = roomRequest = furtherRequest = openSubMenuEntry1 = 0;
        roomTarget = 0;
    }
};
CLobbyMatchRequest& GetLobbyMatchRequest();

// The online menu's marks the top menu consumes: a pending room search, and two pending flags
// carried into their second copies when the top menu opens.
struct LobbyMatchMarks {
    uint8_t roomSearchPending = 0;
    uint8_t pendingFlags[2] = {};
    uint8_t carriedFlags[2] = {};
};
LobbyMatchMarks& GetLobbyMatchMarks();
