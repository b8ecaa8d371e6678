#include "code/scene/networkmenucs/inroom/roomsettingwindow.h"

#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/networkmenuresource.h"
#include "code/scene/networkmenucs/ranking/roomsettinglabels.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene/networkmenucs/rtcdatetext.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "network/match/matchrecords.h"
#include "network/room/networkroom.h"
#include "network/room/roomutility.h"

namespace {

constexpr int32_t kSetWinOpenHeight = 464;
constexpr int32_t kSetWinOpenY = 128;
constexpr int32_t kSetWinLabelX = 365;
constexpr int32_t kSetWinValueRightX = 915;
constexpr int32_t kSetWinFirstLineY = 136;
constexpr int32_t kSetWinLineGap = 40;
constexpr int32_t kSetWinTitleText = 11;
constexpr int32_t kSetWinJoinTimeLabel = 33;
constexpr int32_t kSetWinGuideRow = 13;

// What each line shows: the create-setting row that labels it, the rule word whose value it
// shows, and where that value's text lives. Values first .. first + count - 1 pick the cells from
// firstCell on (counting down for a line whose options are listed backwards); any other value
// the fallback cell. The value's row is the label row unless the line names another table's row.
// Line 0 is the join time and has no rule word.
struct SettingLine {
    int32_t labelRow;
    int32_t ruleWord;
    NetworkTextTableId table;
    int32_t valueRow;
    int32_t first, count, firstCell, fallback;
    bool backwards;
};
constexpr NetworkTextTableId kCreate = NetworkTextTableId::PlayerMatchCreateSetting;
constexpr NetworkTextTableId kSearch = NetworkTextTableId::PlayerMatchSearchSetting;
constexpr int32_t kLabelRow = -1;
constexpr SettingLine kSetWinLines[kRoomSettingLines] = {
    {-1, 0, kCreate, kLabelRow, 0, 0, 1, 1, false},
    {3, 1, kCreate, kLabelRow, 1, 7, 2, 1, false},
    // Values 1 to 4 read backwards: 4 is the first option after "none".
    {5, 6, kCreate, kLabelRow, 1, 4, 5, 1, true},
    {6, 3, kCreate, kLabelRow, 1, 1, 2, 1, false},
    {11, 10, kCreate, kLabelRow, 1, 4, 2, 1, false},
    // The platform line: its text comes from the search setting's platform row.
    {16, 14, kSearch, 9, 0, 4, 1, 2, false},
    {7, 7, kCreate, kLabelRow, 1, 10, 2, 1, false},
    {8, 11, kCreate, kLabelRow, 1, 10, 2, 1, false},
    {12, 12, kSearch, 5, 0, 4, 1, 3, false},
    {13, 13, kCreate, kLabelRow, 0, 4, 1, 3, false},
    {9, 8, kCreate, kLabelRow, 1, 1, 2, 1, false},
    {10, 9, kCreate, kLabelRow, 0, 9, 1, 5, false},
};

}

int32_t RoomSettingLineLabelRow(int32_t line)
{
    return line > 0 && line < kRoomSettingLines ? kSetWinLines[line].labelRow : -1;
}

RoomSettingValueCell RoomSettingLineValue(int32_t line, const CPlayerMatchRoomSettings& settings)
{
    RoomSettingValueCell value;
    if (line <= 0 || line >= kRoomSettingLines) return value;
    const SettingLine& l = kSetWinLines[line];
    const int32_t word = RoomRule(settings, l.ruleWord);
    value.table = l.table;
    value.row = l.valueRow == kLabelRow ? l.labelRow : l.valueRow;
    const int32_t offset = word - l.first;
    if (offset < 0 || offset >= l.count) value.cell = l.fallback;
    else value.cell = l.backwards ? l.firstCell - offset : l.firstCell + offset;
    return value;
}

// The value labels end at x 915; every cell a line picks is the label of the setting value one
// below it, so the setting label drawers show it. The platform line puts its icon before the label.
void DrawRoomSettingLineValue(const RoomSettingValueCell& value, int32_t y, int32_t layer)
{
    const int32_t settingValue = value.cell - 1;
    if (value.table == kCreate) DrawCreateSettingValue(value.row, y, settingValue, layer);
    else if (value.row == kPlatformSearchRow) DrawPlatformSearchValueRight(y, settingValue, layer);
    else DrawSearchSettingValue(value.row, y, settingValue, layer);
}

std::string RoomSettingJoinTimeText()
{
    CConnectSessionMember record;
    if (!GetNetworkRoom().CopyRoomMemberSessionRecord(0, &record)) return {};
    return FormatRtcDateText(int64_t(record.joinTime));
}

CPlayerMatchRoomSetingWindow::CPlayerMatchRoomSetingWindow()
{
    window.layer = kLayer;
}

void CPlayerMatchRoomSetingWindow::Open()
{
    if (window.state != 0) return;
    window.Open();
    window.size = 0;
    window.alpha = 0.0f;
    window.targetSize = kSetWinOpenHeight;
    window.y = kSetWinOpenY;
}

void CPlayerMatchRoomSetingWindow::Update()
{
    window.Update();
    if (window.state != 2) return;
    CPadState pad;
    ReadMenuPad(pad);
    if (!pad.IsCancelPressed()) return;
    PlayCancelSe();
    window.Close();
}

void CPlayerMatchRoomSetingWindow::Draw() const
{
    const CNetworkMenuTexts& texts = GetNetworkMenuResourceData().texts;
    const char* guide = GetOldKeyText(kSetWinGuideRow);
    window.Draw(texts.Table(NetworkTextTableId::PlayerMatch).Text(kSetWinTitleText), guide != nullptr ? guide : "", 4, 800,
                kSetWinOpenHeight);
    if (window.state != 2) return;
    const CPlayerMatchRoomSettings& settings = GetCurrentRoomSettings();
    const int32_t layer = window.layer + 1;
    for (int32_t line = 0; line < kRoomSettingLines; ++line) {
        const int32_t y = kSetWinFirstLineY + line * kSetWinLineGap;
        if (line == 0) {
            DrawNetworkMenuText(kSetWinLabelX, y, texts.Table(NetworkTextTableId::PlayerMatch).Text(kSetWinJoinTimeLabel), layer);
            DrawNetworkMenuTextRight(kSetWinValueRightX, y, RoomSettingJoinTimeText().c_str(), layer);
            continue;
        }
        DrawCreateSettingCaption(RoomSettingLineLabelRow(line), y, layer);
        DrawRoomSettingLineValue(RoomSettingLineValue(line, settings), y, layer);
    }
}
