/*
 * Copies a match log into activity statistics and draws them as a scrolling page of labelled
 * values. Draw stops early without statistics or a latest match; otherwise Render fills the
 * off-screen target once, taking each row's text from the value formatter, and Draw shows the part
 * the scroll offset selects. Row values that change after that stay undrawn until Reset or Clear
 * drops the rendered flag.
 */
#include "code/scene/networkmenucs/ranking/battleactivitypanel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "code/scene/networkmenucs/ranking/profileboard.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "code/scene_sub/syswindow.h"
#include "network/profile/networkmatchlog.h"
#include "platform/system/rtctick.h"

namespace {

constexpr int32_t kNoDataRow = 11;
constexpr int32_t kFirstMarkRow = 12;
constexpr int32_t kMarksRow = 2;
constexpr int32_t kValueRight = 595;
constexpr int32_t kViewWidth = 600;
constexpr int32_t kViewHeight = 430;
// 30 rows of 40 px make 1200 px, which fits the 2048 px high target that Reset creates.
constexpr int32_t kContentHeight = CNetworkBattleActivityPanel::kRows * CNetworkBattleActivityPanel::kRowPitch;

const char* PlayerListText(int32_t row)
{
    return GetNetworkMenuResourceData().Table(NetworkTextTableId::PlayerList).Text(row);
}

// The index is not checked, so the row must lie inside the loaded table.
const BATTLE_ACTIVITY_ENTRY& ActivityRow(int32_t row)
{
    return GetNetworkMenuResourceData().battleActivity[size_t(row)];
}

void CopyText(char* buffer, size_t size, const char* text)
{
    // The "%s" keeps percent signs in the text, such as those of button tokens, from being read as
    // conversions; a text that is too long is cut and still terminated.
    std::snprintf(buffer, size, "%s", text != nullptr ? text : "");
}

}  // namespace

void FillActivityStatistics(const CNetworkMatchLog& log, CNetworkActivityStatistics* out)
{
    for (int32_t k = 0; k < kActivityFieldCount; ++k) {
        const MatchLogLine& line = log.Line(k);
        CNetworkActivityStatistics::Field& field = out->fields[size_t(k)];
        // The byte count comes from the log line, so a field's slots must have the same element
        // type and at least as much room.
        std::memcpy(field.slots.data(), line.values, sizeof line.values);
        field.total = line.total;
    }
    out->extraA = log.Max25();
    out->extraB = log.Max26();
}

bool CNetworkActivityValueText::Format(char* buffer, size_t size, int32_t rowKind)
{
    int32_t value = 0;
    int32_t divisor = 1;
    const ActivityValueKind kind = GetBattleActivityValue(statistics_, rowKind, &value, &divisor);
    const CNetworkActivityStatistics::Field* fields = statistics_ != nullptr ? statistics_->fields.data() : nullptr;
    switch (kind) {
    case ActivityValueKind::kDate: {
        if (fields == nullptr) return false;
        // Stored as Pacific time; shown in the machine's local time.
        CRtcTick tick;
        tick.SetPacificDate(fields[0].slots[0], fields[1].slots[0], fields[2].slots[0], fields[3].slots[0],
                            fields[4].slots[0]);
        // The calendar fields printed below are read only after MarkLocal and UpdateCalendar, in
        // that order, so that they hold local time.
        tick.MarkLocal();
        tick.UpdateCalendar();
        std::snprintf(buffer, size, "%d/%d/%d %02d:%02d", tick.year, tick.month, tick.day, tick.hour, tick.minute);
        return true;
    }
    case ActivityValueKind::kCharacter:
        CopyText(buffer, size, fields != nullptr ? GetCharacterDisplayName(fields[5].slots[0]) : "");
        return true;
    case ActivityValueKind::kResultMarks: {
        std::string marks;
        for (int32_t slot = 0; fields != nullptr && slot < 10; ++slot) {
            // A zero in field 0 means the slot has no match, so fewer than ten matches give fewer
            // marks. Results 0, 1 and 2 pick text rows 12, 13 and 14; a larger one adds nothing.
            // Without statistics the text is empty, yet the call still succeeds.
            if (fields[0].slots[size_t(slot)] == 0) continue;
            const uint16_t result = fields[10].slots[size_t(slot)];
            if (result <= 2) marks += PlayerListText(kFirstMarkRow + result);
        }
        CopyText(buffer, size, marks.c_str());
        return true;
    }
    default: break;
    }
    // Dates, names and marks have returned by now; only the remaining kinds need a format, and a
    // row kind outside the table gets none.
    const char* format = rowKind >= 0 && rowKind < CNetworkBattleActivityPanel::kRows ? ActivityRow(rowKind).text2 : nullptr;
    return placeholder_.FormatRow(format, buffer, size, value, divisor);
}

// Both pointers are kept, not copied, so the block and the mode word must stay alive until Clear
// or the next Reset. The scroll position is left as it was; ScrollToTop sets that.
void CNetworkBattleActivityPanel::Reset(const CNetworkActivityStatistics* block, const int32_t* modeWord)
{
    rendered = false;
    statistics = block;
    mode = modeWord;
    target.Create(1024, 2048);
}

void CNetworkBattleActivityPanel::Clear()
{
    rendered = false;
    statistics = nullptr;
    mode = nullptr;
    target.Release();
}

const char* CNetworkBattleActivityPanel::RowLabel(int32_t row) const
{
    const BATTLE_ACTIVITY_ENTRY& entry = ActivityRow(row);
    return row == kMarksRow && mode != nullptr && *mode == 2 ? entry.text3 : entry.text1;
}

void CNetworkBattleActivityPanel::HandleInput()
{
    ScrollBoardPage(scroll);
}

void CNetworkBattleActivityPanel::Render()
{
    if (rendered) return;
    target.BeginRender();
    CDrawList* list = target.List();
    NetworkMenuTextState& textState = GetNetworkMenuTextState();
    // A copy of the shared text state, put back at the end; without it the right alignment set
    // below would carry over to menu text drawn later.
    const NetworkMenuTextState saved = textState;
    SetNetworkMenuDrawLists(list);
    textState.numberAlign = NetworkMenuAlign::kRight;
    CNetworkActivityValueText values(statistics);
    int32_t y = 5;
    for (int32_t row = 0; row < kRows; ++row) {
        const BATTLE_ACTIVITY_ENTRY& entry = ActivityRow(row);
        // The first unused row ends the page, so a used row behind a gap is not drawn.
        if (entry.used == 0) break;
        const char* label = RowLabel(row);
        if (label[0] != '\0') DrawNetworkMenuText(5, y, label, 0);
        char text[CNetworkNumberPlaceholder::kBufferBytes] = {};
        // When no value can be formatted the row still keeps its label and its place.
        if (values.Format(text, sizeof text, row)) {
            // The marks may hold button tokens: the key-guide drawer turns them into icons.
            const bool marks = row == kMarksRow;
            textState.numbersThroughSceneDrawer = marks;
            DrawNetworkMenuNumber(kValueRight, marks ? y - 8 : y, text, 0);
            textState.numbersThroughSceneDrawer = saved.numbersThroughSceneDrawer;
        }
        if (row < kRows - 1) {
            DrawTextureRect(list, GetSystemSheet(kSheetWindowA), -45, y + 26, 700, 8, 384, 440, 272, 8, 0xFFFFFFFFu, 0, 0,
                            true);
        }
        y += kRowPitch;
    }
    textState = saved;
    target.EndRender();
    rendered = true;
}

void CNetworkBattleActivityPanel::Draw(int32_t x, int32_t y, int32_t top, int32_t layer)
{
    if (statistics == nullptr) return;
    // This return comes before Render, so a page without matches leaves the rendered flag unset.
    if (statistics->LatestYear() == 0) {
        DrawNetworkMenuTextCentered(640, 360, PlayerListText(kNoDataRow), layer);
        return;
    }
    Render();
    // The scroll offset is the negated source top: at the lowest scroll, -760, the window covers
    // 760 to 1190 of the 1200 px page.
    target.DrawPart(x, y, kViewWidth, kViewHeight, 0, -scroll, kViewWidth, kViewHeight, 255, layer);
    // The bar position runs from 0 at scroll 10 to 770 at scroll -760, which is exactly the
    // content height less the view height, 1200 - 430.
    DrawScrollBar(986, top + 205, kTop - scroll, kViewHeight, kContentHeight, 350, 255, pulse++, layer);
    DrawFontText(964, top + 168, "%R1%", GetKeyGuideButtonSheet(), 0xFFFFFFFFu, layer + 1, 0, 100, 100, -1);
    DrawFontText(964, top + 570, "%R2%", GetKeyGuideButtonSheet(), 0xFFFFFFFFu, layer + 1, 0, 100, 100, -1);
}
