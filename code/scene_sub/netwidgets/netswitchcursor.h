// The two-state row marks of the online lists: an off picture on every row and an animated on
// picture on the selected one, held as "CursorOff" and "CursorOn" in one manager of which exactly
// one is shown. Three frame families use it: the start cursor (one row), the match cursor (rows 40
// pixels apart; the setting lists keep eleven) and the rank cursor of the eight-row ranking list.
#pragma once

#include <array>
#include <cstdint>

#include "code/panimanager/pani_frame.h"

enum class NetworkSwitchCursorFamily : int32_t { Start, Match, Rank };

class CNetworkSwitchCursor {
public:
    // Stored by the load that takes a value; nothing here reads it.
    int32_t value = 0;
    CPaniData_AnimeManager manager;
    bool loaded = false;

    CNetworkSwitchCursor() = default;
    ~CNetworkSwitchCursor() { Release(); }
    CNetworkSwitchCursor(const CNetworkSwitchCursor&) = delete;
    CNetworkSwitchCursor& operator=(const CNetworkSwitchCursor&) = delete;

    // Builds both pictures of the family from the cursor animation data.
    void Load(CPaniData* data, NetworkSwitchCursorFamily family);
    void LoadWithValue(CPaniData* data, NetworkSwitchCursorFamily family, int32_t stored)
    {
        value = stored;
        Load(data, family);
    }
    // When loaded: the family's place for the row, "CursorOn" shown exactly when selected and
    // "CursorOff" exactly when not; the manager rendered. The rank family ignores the layer (102).
    void Draw(NetworkSwitchCursorFamily family, int32_t row, bool selected, int32_t layer);
    void Update();
    void Release();
    void Clear()
    {
        value = 0;
        loaded = false;
    }

    // Where the family places row r.
    [[nodiscard]] static int32_t RowX(NetworkSwitchCursorFamily family);
    [[nodiscard]] static int32_t RowY(NetworkSwitchCursorFamily family, int32_t row);
};

// The eleven match cursors of the setting lists.
class CNetworkMatchCursors {
public:
    static constexpr int32_t kCount = 11;
    std::array<CNetworkSwitchCursor, kCount> cursors;

    void Load(CPaniData* data, int32_t value);
    // Element `row` at its row's place; rows outside the array draw nothing.
    void Draw(int32_t row, bool selected, int32_t layer);
    void Update();
    void Release();
};
