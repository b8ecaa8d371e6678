// The read-only window of the room's current rules, opened from the in-room extra menu: twelve
// lines of a label and the option text that the rule word shows, the first line the time the
// room's first member joined.
#pragma once

#include <cstdint>
#include <string>

#include "code/scene/networkmenucs/resources/tables/netmenutexttables.h"
#include "code/scene_sub/netwidgets/netfadewindow.h"

class CPlayerMatchRoomSettings;

class CPlayerMatchExtraMenuBase {
public:
    virtual ~CPlayerMatchExtraMenuBase() = default;
    CNetworkFadeWindow window;
};

// Where a line's value text lives: a table, its row and the cell the rule word selects.
struct RoomSettingValueCell {
    NetworkTextTableId table = NetworkTextTableId::PlayerMatchCreateSetting;
    int32_t row = 0;
    int32_t cell = 1;
};
constexpr int32_t kRoomSettingLines = 12;
// Lines 1 to 11 (line 0 is the join time): the cell of the rule word of `settings`.
[[nodiscard]] RoomSettingValueCell RoomSettingLineValue(int32_t line, const CPlayerMatchRoomSettings& settings);
// Draws a line's value label so that it ends at x 915 (the platform line with its icon before it).
void DrawRoomSettingLineValue(const RoomSettingValueCell& value, int32_t y, int32_t layer);
// The create-setting row whose cell 0 labels a line (line 0 is labelled by player-match text 33).
[[nodiscard]] int32_t RoomSettingLineLabelRow(int32_t line);
// Line 0's value: the join time of member row 0's session record; empty without one.
[[nodiscard]] std::string RoomSettingJoinTimeText();

class CPlayerMatchRoomSetingWindow : public CPlayerMatchExtraMenuBase {
public:
    static constexpr int32_t kLayer = 1116;

    CPlayerMatchRoomSetingWindow();
    void Open();
    // One fade step; open and cancel pressed: the closing fade with sound 143.
    void Update();
    void Draw() const;
    void Close() { window.Close(); }
    [[nodiscard]] bool IsOpen() const { return window.state != 0; }
};
