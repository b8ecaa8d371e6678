// The online replay board opened from the top menu (button 0): the list of replays shared by the
// players, from which one is chosen to be watched. Its lists are not built yet: it opens on an
// empty list (state 3) and closes with cancel (state 23), so the top menu's way to it and back runs.
#pragma once

#include <cstdint>

class CReplayBoard {
public:
    static constexpr int32_t kList = 3;
    static constexpr int32_t kClosed = 23;

    int32_t state = 0;
    uint8_t active = 0;
    // Set when the player chose a replay to watch.
    uint8_t watchRequested = 0;
    // Open at the jump state (jumpByte), or closed (inactiveByte), instead of the list.
    uint8_t jumpByte = 0;
    uint8_t inactiveByte = 0;
    int32_t jumpState = kList;
    uint8_t pageByte = 0;
    uint8_t infoPanelClosed = 0;

    void Reset();
    void Open();
    // Opens in the given state (the list, the closed state or the jump state).
    void OpenAt(int32_t boardState);
    void Update();
    void Draw(int32_t priority) const;
    void ResetPlayerInfo() { infoPanelClosed = 0; }
    void ClosePlayerInfo() { infoPanelClosed = 1; }
    void Close();
};
