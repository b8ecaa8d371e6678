// The cursor layer of the online top menu: eight row highlights 40 pixels apart, of which the
// selected row plays its appear and active loop, and beside row 2 a two-entry sub-menu that
// unfolds (slides 50 pixels right and fades in over 5 frames) while row 2 is selected, with a
// sliding cursor of its own. While a sub-entry has the focus the row turns to its inactive look.
// Entering and leaving row 2 also opens and closes the header's sub-menu band.
#pragma once

#include <array>
#include <cstdint>

#include "code/panimanager/pani_frame.h"
#include "code/scene_sub/netwidgets/netanimset7.h"
#include "code/scene_sub/netwidgets/posmover.h"

struct D3DTEX_ST;

enum class SubMenuEntryState : int32_t { kUnset, kFolded, kUnfolding, kUnfolded, kFolding };

class CNetworkSubMenuEntry {
public:
    using enum SubMenuEntryState;
    SubMenuEntryState state = kUnset;
    bool openRequest = false;
    CPaniData_AnimeManager manager;
    bool loaded = false;
    CPosMover slide;
    CPosMover fade;

    CNetworkSubMenuEntry() = default;
    ~CNetworkSubMenuEntry() { Release(); }
    CNetworkSubMenuEntry(const CNetworkSubMenuEntry&) = delete;
    CNetworkSubMenuEntry& operator=(const CNetworkSubMenuEntry&) = delete;

    // Builds its background frame from the cursor data (none without data), folded.
    void Init(CPaniData* data);
    void Update();
    void Release();
    [[nodiscard]] bool IsShown() const { return state == kUnfolding || state == kUnfolded || state == kFolding; }
};

class CNetworkSubMenu {
public:
    static constexpr int32_t kEntries = 2;
    std::array<CNetworkSubMenuEntry, kEntries> entries;
    CPosMover cursorY;
    CNetworkAnimSet7 cursor;

    // Entries folded, the cursor built and standing at base + 40 x sub (no motion).
    void Init(CPaniData* data, int32_t sub, int32_t baseY);
    void Update();
    // The entries with their label rows of the list strip (none without it), then the cursor.
    void Draw(int32_t baseY, int32_t layer, D3DTEX_ST* strip);
    void SetOpenRequests(bool open);
    void MoveCursor(int32_t sub, int32_t baseY);
    void Release();
};

class CNetworkRowListVisual {
public:
    static constexpr int32_t kRows = 8;
    static constexpr int32_t kRowStep = 40;
    static constexpr int32_t kLayer = 202;
    static constexpr int32_t kSubMenuRow = 2;

    std::array<CNetworkRowCursor, kRows> rows;
    CNetworkSubMenu subMenu;
    int32_t x = 0;
    int32_t y = 0;
    int32_t layer = 0;
    int32_t rowIndex = -1;
    int32_t subIndex = -1;

    void Load(CPaniData* data);
    // Rows at (x, y + 40 i), none selected; the sub-menu folded with its cursor on sub.
    void Open(CPaniData* data, int32_t atX, int32_t atY, int32_t sub);
    void Select(int32_t row);
    // Once a frame: the row and the sub-entry the menu highlights (-1 none).
    void SelectWithSub(int32_t row, int32_t sub);
    void Draw(D3DTEX_ST* strip);
    void Release();
    [[nodiscard]] int32_t SubMenuY() const { return y + 2 * kRowStep; }

private:
    void ChangeRow(int32_t row);
    void ChangeSub(int32_t sub);
};
