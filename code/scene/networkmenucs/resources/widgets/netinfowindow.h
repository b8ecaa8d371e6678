// The three-line explanation box of the online setting menus: the help text of the item (or of its
// option) under the cursor, from the menu's menu-info table, in the "network_info_3line" window.
#pragma once

#include <cstdint>

#include "code/panimanager/pani_frame.h"
#include "code/scene/networkmenucs/resources/widgets/netinfosource.h"

// A window's texts, read from the menu-info table of its source.
class CNetworkMenuInfoText {
public:
    NetworkMenuInfoSource source = NetworkMenuInfoSource::kRootMenu;

    void SetSource(NetworkMenuInfoSource kind) { source = kind; }
    // The cell of an item's row; null when the item is outside the source's list or the cell absent.
    [[nodiscard]] const char* GetCell(int32_t item, int32_t column) const;
    // The item's own text (its first cell) or, when that is missing, empty or a comment, the
    // option's (column option + 1). Null for a comment cell: nothing is shown then.
    [[nodiscard]] const char* GetInfoText(int32_t item, int32_t option) const;
    [[nodiscard]] bool HasOwnText(int32_t item) const;
    [[nodiscard]] static bool IsComment(const char* cell);
};

class CNetworkMenuInfoWindow {
public:
    NetworkMenuInfoSource menuKind = NetworkMenuInfoSource::kRootMenu;
    int32_t layoutX = 0, layoutY = 0, layoutWidth = 0;
    int32_t option = 0;
    int32_t itemRow = 0;
    bool hidden = false;
    const char* text = nullptr;
    CNetworkMenuInfoText source;
    CPaniData_AnimeManager window;
    bool windowLoaded = false;

    CNetworkMenuInfoWindow() { Reset(); }
    ~CNetworkMenuInfoWindow() { ReleaseWindow(); }
    CNetworkMenuInfoWindow(const CNetworkMenuInfoWindow&) = delete;
    CNetworkMenuInfoWindow& operator=(const CNetworkMenuInfoWindow&) = delete;

    void Open(NetworkMenuInfoSource kind, int32_t row, int32_t optionIndex);
    // Another item and option of the same table (the stored row and option stay).
    void SetItem(int32_t row, int32_t optionIndex);
    void SetHidden(bool flag) { hidden = flag; }
    void ClearText() { text = nullptr; }
    void Close();
    bool Update();
    void Draw(int32_t layer);
    void DrawLow(int32_t layer);
    void Reset();

private:
    void LoadWindow();
    void ReleaseWindow();
    void DrawAt(int32_t textLayer, int32_t windowLayer);
};
