// The labels of a player-match room's rule settings: a setting value turned into the option text
// of the online CSV tables (the room list's label tables, the create and search menus' rows), the
// caption and value drawers built on them, the platform icon before a platform value, and the two
// families of stacked setting lines that lay captions and values out with a layout cursor.
#pragma once

#include <cstdint>

class CNetworkLayoutCursor;

// ---- room-list label tables: rows 1-10 of the room-list setting file, 11 the table no row fills ----
constexpr int32_t kRoomListPlatformRow = 10;
constexpr int32_t kRoomListUnloadedRow = 11;

// Cell 0 of the row ("" when empty or the row is unknown).
[[nodiscard]] const char* GetRoomListSettingCaption(int32_t row);
// The value's label; a value outside the row's map gives the caption (the unloaded row: its cell 1).
[[nodiscard]] const char* GetRoomListSettingText(int32_t row, int32_t value);
// The cell the value maps to, or the row's fixed cell for values outside its map.
[[nodiscard]] int32_t GetRoomListSettingCell(int32_t row, int32_t value);
void DrawRoomListSettingCaption(int32_t row, int32_t x, int32_t y);
void DrawRoomListSettingValue(int32_t row, int32_t x, int32_t y, int32_t value);
// The platform icon (52 for value 2, 54 for 3, 53 for any other) at (x, y - 16), then the label.
void DrawPlatformSettingValue(int32_t x, int32_t y, int32_t value);

// ---- create and search menu rows (text state as the caller left it) ----
constexpr int32_t kPlatformSearchRow = 9;
void DrawCreateSettingCaption(int32_t row, int32_t y, int32_t layer);
// The value's label; "" for a row without labels or a value outside the row's map.
[[nodiscard]] const char* GetCreateSettingText(int32_t row, int32_t value);
[[nodiscard]] const char* GetSearchSettingText(int32_t row, int32_t value);
// The label ending at x 915.
void DrawCreateSettingValue(int32_t row, int32_t y, int32_t value, int32_t layer);
void DrawSearchSettingValue(int32_t row, int32_t y, int32_t value, int32_t layer);
[[nodiscard]] int32_t GetPlatformSearchValueWidth(int32_t value);
// Values 1-3: icon 53, 52, 54 at (x, y - 7); then the label at (x + 40, y). Returns the label's end.
int32_t DrawPlatformSearchValue(int32_t x, int32_t y, int32_t value, int32_t layer);
void DrawPlatformSearchValueRight(int32_t y, int32_t value, int32_t layer);

// ---- stacked setting lines (no cursor: every line does nothing) ----
class CNetworkSettingLines {
public:
    explicit CNetworkSettingLines(CNetworkLayoutCursor* cursor = nullptr) : cursor_(cursor) {}
    void SetCursor(CNetworkLayoutCursor* cursor) { cursor_ = cursor; }

    void CaptionLine(int32_t row);
    void ValueLine(int32_t row, int32_t value);
    // The fixed texts of "player_match.csv" rows 54 and 55 (row 55 in font 3).
    void NoteLine();
    void NoteLineFontThree();

private:
    CNetworkLayoutCursor* cursor_;
};

class CNetworkSettingPairLines {
public:
    explicit CNetworkSettingPairLines(CNetworkLayoutCursor* cursor = nullptr) : cursor_(cursor) {}
    void SetCursor(CNetworkLayoutCursor* cursor) { cursor_ = cursor; }

    // Caption, then 2 pixels right and one line down the value.
    void PairLine(int32_t row, int32_t value);

private:
    CNetworkLayoutCursor* cursor_;
    CNetworkLayoutCursor* drawing_ = nullptr;
};
