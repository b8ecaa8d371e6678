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
constexpr int32_t kSetWinPlatformLine = 5;

// The create-setting row that labels each line, and the rule word the line shows.
constexpr int32_t kSetWinLabelRows[kRoomSettingLines] = {-1, 3, 5, 6, 11, 16, 7, 8, 12, 13, 9, 10};
constexpr int32_t kSetWinRuleWords[kRoomSettingLines] = {0, 1, 6, 3, 10, 14, 7, 11, 12, 13, 8, 9};

// The cell a value selects: values first..first+count-1 give cells from firstCell up, anything else
// the fallback cell.
int32_t RangeCell(int32_t value, int32_t first, int32_t count, int32_t firstCell, int32_t fallback)
{
    return value >= first && value < first + count ? firstCell + (value - first) : fallback;
}

}

int32_t RoomSettingLineLabelRow(int32_t line)
{
    return line > 0 && line < kRoomSettingLines ? kSetWinLabelRows[line] : -1;
}

RoomSettingValueCell RoomSettingLineValue(int32_t line, const CPlayerMatchRoomSettings& settings)
{
    RoomSettingValueCell value;
    if (line <= 0 || line >= kRoomSettingLines) return value;
    value.row = kSetWinLabelRows[line];
    const int32_t word = RoomRule(settings, kSetWinRuleWords[line]);
    switch (line) {
    case 1: value.cell = RangeCell(word, 1, 7, 2, 1); break;
    case 2: {
        // Values 1 to 4 read backwards: 4 is the first option after "none".
        static constexpr int32_t kCells[4] = {5, 4, 3, 2};
        value.cell = word >= 1 && word <= 4 ? kCells[word - 1] : 1;
        break;
    }
    case 3:
    case 10: value.cell = word == 1 ? 2 : 1; break;
    case 4: value.cell = RangeCell(word, 1, 4, 2, 1); break;
    case 5:
        value.table = NetworkTextTableId::PlayerMatchSearchSetting;
        value.row = 9;
        value.cell = RangeCell(word, 0, 4, 1, 2);
        break;
    case 6:
    case 7: value.cell = RangeCell(word, 1, 10, 2, 1); break;
    case 8:
        value.table = NetworkTextTableId::PlayerMatchSearchSetting;
        value.row = 5;
        value.cell = RangeCell(word, 0, 4, 1, 3);
        break;
    case 9: value.cell = RangeCell(word, 0, 4, 1, 3); break;
    case 11: value.cell = RangeCell(word, 0, 9, 1, 5); break;
    default: break;
    }
    return value;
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
        const RoomSettingValueCell value = RoomSettingLineValue(line, settings);
        if (line == kSetWinPlatformLine) {
            // The platform value: its icon, then the label ending at x 915. The cell shown stands
            // for the value the search row maps to it.
            DrawPlatformSearchValueRight(y, value.cell - 1, layer);
            continue;
        }
        DrawNetworkMenuTextRight(kSetWinValueRightX, y, texts.Table(value.table).Text(value.row, value.cell), layer);
    }
}
