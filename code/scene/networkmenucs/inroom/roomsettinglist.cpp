#include "code/scene/networkmenucs/inroom/roomsettinglist.h"

#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/resources/netconfigmenulist.h"
#include "code/scene/networkmenucs/resources/netmenuresource.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "network/match/matchrecords.h"

namespace {

constexpr int32_t kSetListFadeFrames = 7;
// The window: centred, its first row at y 162; the key guide's help message.
constexpr int32_t kSetListCentreX = 640, kSetListTop = 100, kSetListHelpMessage = 11;
constexpr int32_t kSetListCaptionText = 10;
// Arrow codes of a row: both white on a rule row, none on a button.
constexpr int32_t kSetListArrowsWhite = 3, kSetListNoArrows = 0;

struct RuleRow {
    int32_t csvRow;
    int32_t word;
    int32_t options;
    int32_t defaultOption;
};
// Rows 0-9 in display order: the create-setting row of the label and options, the rule word, the
// option count and the option shown for a word outside the row's values.
constexpr RuleRow kSetListRuleRows[kRoomSettingRuleRows] = {
    {5, 6, 5, 0}, {6, 3, 2, 0}, {11, 10, 5, 0}, {7, 7, 11, 0}, {16, 14, 3, 1},
    {8, 11, 11, 0}, {12, 12, 3, 1}, {13, 13, 4, 2}, {9, 8, 2, 0}, {10, 9, 9, 4},
};
// Row 0 lists its word values 4, 3, 2, 1 after "none" (0).
constexpr int32_t kSetListReversed[5] = {0, 4, 3, 2, 1};
// The two button rows: their label cell.
constexpr int32_t kSetListApplyCsvRow = 0, kSetListApplyCell = 1, kSetListCancelCsvRow = 1;
constexpr int32_t kSetListSeriesRow = 5;

bool IsRuleRow(int32_t row) { return row >= 0 && row < kRoomSettingRuleRows; }

}

int32_t RoomSettingRowRuleWord(int32_t row)
{
    return IsRuleRow(row) ? kSetListRuleRows[row].word : -1;
}

int32_t RoomSettingOptionFromRule(int32_t row, const CPlayerMatchRoomSettings& settings)
{
    if (!IsRuleRow(row)) return 0;
    const RuleRow& r = kSetListRuleRows[row];
    const int32_t word = settings.rules[r.word];
    switch (row) {
    case 0:
        for (int32_t i = 0; i < 5; ++i)
            if (kSetListReversed[i] == word) return i;
        return r.defaultOption;
    case 4:
    case 6: return word >= 1 && word <= r.options ? word - 1 : r.defaultOption;
    default: return word >= 0 && word < r.options ? word : r.defaultOption;
    }
}

int32_t RoomSettingRuleFromOption(int32_t row, int32_t option)
{
    switch (row) {
    case 0: return option >= 1 && option <= 4 ? kSetListReversed[option] : 0;
    case 4:
    case 6:
        if (option == 0) return 1;
        return option == 2 ? 3 : 2;
    default: return IsRuleRow(row) ? option : 0;
    }
}

int32_t RoomSettingOptionCount(int32_t row, const CPlayerMatchRoomSettings& settings)
{
    if (!IsRuleRow(row)) return 0;
    // The last series option (no series) is offered only while the room has no spectator seats.
    if (row == kSetListSeriesRow && settings.rules[1] != 0) return kSetListRuleRows[row].options - 1;
    return kSetListRuleRows[row].options;
}

void CNetworkRoomSettingList::Reset()
{
    state_ = kActive;
    result_ = 0;
    pending_ = 0;
    abortRequest_ = 0;
    layer_ = 0;
    fadeFrames_ = 0;
    options_.fill(0);
    cursor_.InitWithMode(1);
    visual_.Reset();
}

void CNetworkRoomSettingList::Close()
{
    options_.fill(0);
    cursor_.InitWithMode(1);
    visual_.cursor.animations.Finalize();
    visual_.Reset();
}

void CNetworkRoomSettingList::Open(int32_t drawLayer, const CPlayerMatchRoomSettings& settings)
{
    Close();
    Reset();
    layer_ = drawLayer;
    for (int32_t row = 0; row < kRoomSettingRuleRows; ++row) options_[size_t(row)] = RoomSettingOptionFromRule(row, settings);
    visual_.Open(2, kSetListCentreX, kSetListTop, -1, drawLayer, 1.0f, kSetListHelpMessage, false);
    visual_.SetCursorRow(0);
    state_ = kOpening;
    fadeFrames_ = 0;
}

int32_t CNetworkRoomSettingList::GetItemValue(int32_t row) const
{
    return IsRuleRow(row) ? options_[size_t(row)] : 0;
}

bool CNetworkRoomSettingList::Update(const CPlayerMatchRoomSettings& settings)
{
    // Row 5 keeps within what the room's seats allow now.
    const int32_t seriesLast = RoomSettingOptionCount(kSetListSeriesRow, settings) - 1;
    if (options_[kSetListSeriesRow] > seriesLast) options_[kSetListSeriesRow] = seriesLast;
    if (state_ >= kOpening && state_ <= kAborting) {
        visual_.Update();
        visual_.SetCursorRow(cursor_.Selected());
        visual_.UpdateCursor();
    }
    switch (state_) {
    case kOpening:
        if (++fadeFrames_ >= kSetListFadeFrames) state_ = kActive;
        return true;
    case kActive:
        if (abortRequest_) {
            pending_ = kResultNone;
            visual_.Close();
            state_ = kAborting;
            fadeFrames_ = 0;
            return true;
        }
        StepInput(settings);
        return true;
    case kClosing:
    case kAborting:
        if (++fadeFrames_ >= kSetListFadeFrames) {
            result_ = pending_;
            state_ = kFinished;
        }
        return true;
    default: return false;
    }
}

void CNetworkRoomSettingList::StartClosing(int32_t pending)
{
    pending_ = pending;
    visual_.Close();
    state_ = kClosing;
    fadeFrames_ = 0;
}

void CNetworkRoomSettingList::StepInput(const CPlayerMatchRoomSettings& settings)
{
    CPadState pad;
    ReadMenuPad(pad);
    cursor_.Update(kRoomSettingListRows, kRoomSettingListRows);
    const int32_t row = cursor_.Selected();
    if (IsRuleRow(row)) {
        // Left and right step the row's option, wrapping within what the row offers.
        const int32_t count = RoomSettingOptionCount(row, settings);
        const int32_t direction = int32_t(pad.Direction() & 0xFF);
        const int32_t step = direction == 6 ? 1 : direction == 4 ? -1 : 0;
        if (step != 0 && count > 0) {
            options_[size_t(row)] = (options_[size_t(row)] + step + count) % count;
            PlayCursorSe();
        }
    }
    if (pad.TestStart(1)) {
        StartClosing(kResultApply);
        PlayDecideSe();
        return;
    }
    if (pad.IsConfirm(1)) {
        // Only the two buttons take a confirm.
        if (row == kRoomSettingApplyRow) StartClosing(kResultApply);
        if (row == kRoomSettingCancelRow) StartClosing(kResultCancel);
        if (state_ == kClosing) PlayDecideSe();
        return;
    }
    if (pad.IsCancelPressed()) {
        StartClosing(kResultCancel);
        PlayCancelSe();
    }
}

void CNetworkRoomSettingList::Draw()
{
    if (state_ == kIdle || state_ == kFinished) return;
    const CNetworkMenuTexts& texts = GetNetworkMenuResourceData().texts;
    const CNetworkTextTable& create = texts.Table(NetworkTextTableId::PlayerMatchCreateSetting);
    visual_.DrawFrame(kRoomSettingListRows, texts.Table(NetworkTextTableId::PlayerMatch).Text(kSetListCaptionText));
    for (int32_t row = 0; row < kRoomSettingListRows; ++row) {
        NetworkConfigRowText text;
        text.active = row == cursor_.Selected();
        if (row == kRoomSettingApplyRow) {
            text.label = create.Text(kSetListApplyCsvRow, kSetListApplyCell);
        } else if (row == kRoomSettingCancelRow) {
            text.label = create.Text(kSetListCancelCsvRow, 0);
        } else {
            const RuleRow& r = kSetListRuleRows[row];
            text.label = create.Text(r.csvRow, 0);
            text.value = create.Text(r.csvRow, 1 + options_[size_t(row)]);
        }
        text.arrowMode = text.value != nullptr ? kSetListArrowsWhite : kSetListNoArrows;
        visual_.DrawRow(row, text);
    }
    visual_.DrawGuide();
}
