// The row list of the online setting menus on screen: a start row at the top and up to ten setting
// rows under it, each with its highlight cursor, a label and, where the row has one, the value
// between two arrows with an optional value icon; a scroll bar when not every row fits and a key
// guide of its own. While another part of the screen has the focus the whole list is drawn at half
// brightness. The owning menu decides the rows and their texts; this list only draws them.
#pragma once

#include <cstdint>

#include "code/panimanager/pani_frame.h"
#include "code/scene/networkmenucs/resources/widgets/netinfosource.h"
#include "code/scene_sub/netwidgets/nethelpbar.h"
#include "code/scene_sub/netwidgets/posmover.h"

class CPaniData;

// The shared frame counter of the online lists' scroll bars: every scroll bar drawn takes its pulse
// phase from it and advances it by one.
[[nodiscard]] int32_t NextNetworkScrollBarFrame();

// One highlight cursor of the list: a "CursorOff" look and a "CursorOn" look from the online menus'
// cursor animations.
class CNetworkConfigMenuCursor {
public:
    const uint8_t* wide = nullptr;
    CPaniData_AnimeManager animations;
    bool loaded = false;

    void Load(CPaniData* data, const char* offPattern, const char* onPattern, const uint8_t* wideByte);
    void Release();
    // Shows the look of `active` at the place, then renders; nothing while not loaded.
    void Draw(bool active, int32_t x, int32_t y, int32_t layer);
};

// What one row shows; the owner fills it for every row it draws.
struct NetworkConfigRowText {
    int32_t rangeFirst = 0;
    int32_t rangeCount = 0;
    const char* label = nullptr;
    const char* value = nullptr;
    // The list's colour kind (kConfigColour... or kSettingColour..., netsettingrowdraw.h).
    int32_t colourKind = 0;
    bool active = false;
    // The arrows shown (kArrows..., netsettingrowdraw.h).
    int32_t arrowMode = 0;
    // 0 and 1 none; 2-11 the icon table's cells 0-9; 12-14 the list-state icons.
    int32_t iconKind = 0;
    int32_t font = 0;
};

class CNetworkConfigMenuList {
public:
    static constexpr int32_t kRowCursors = 11;
    enum class Look : int32_t { kIdle, kOpening, kShown, kClosing, kClosed };
    Look state = Look::kIdle;
    NetworkMenuInfoSource kind = NetworkMenuInfoSource::kRootMenu;
    int32_t dimmed = 1;
    int32_t spare0 = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t spare1 = 0;
    int32_t layer = 0;
    float scale = 0.0f;
    CNetworkMenuCommonMover mover;
    uint8_t wide = 0;
    CNetworkMenuHelpBar guideBar;
    int32_t guideMessage = 0;
    CNetworkConfigMenuCursor rowCursors[kRowCursors];
    CNetworkConfigMenuCursor startCursor;

    CNetworkConfigMenuList() { Reset(); }
    CNetworkConfigMenuList(const CNetworkConfigMenuList&) = delete;
    CNetworkConfigMenuList& operator=(const CNetworkConfigMenuList&) = delete;

    void Reset();
    void Clear();
    void Open(NetworkMenuInfoSource menuKind, int32_t spare, int32_t drawLayer, float drawScale, int32_t message, bool wideList);
    void Update();
    void Close();
    // Opening, shown or closing: the rows are on screen.
    [[nodiscard]] bool IsOpen() const { return state == Look::kOpening || state == Look::kShown || state == Look::kClosing; }
    void SetActive(bool active) { dimmed = active ? 0 : 1; }
    void ShowGuide(int32_t message);
    void DrawGuide() { guideBar.Draw(); }
    [[nodiscard]] int32_t GetCursorLayer() const { return layer + 2; }
    void DrawCursor(int32_t row, bool active);
    // The y of a screen row's cursor: the start row stands apart above the others.
    [[nodiscard]] static int32_t CursorY(int32_t row) { return row == 0 ? 128 : 148 + 40 * row; }
    void DrawRow(int32_t x0, int32_t alpha, int32_t row, const NetworkConfigRowText& text);
    void DrawScrollBar(int32_t alpha, int32_t first, int32_t visible, int32_t total);
    // The alpha a row is drawn with: halved (x 127 / 255) while dimmed.
    [[nodiscard]] int32_t RowAlpha(int32_t alpha) const { return dimmed != 0 ? alpha * 127 / 255 : alpha * 255 / 255; }

private:
    void StepRowCursors();
};
