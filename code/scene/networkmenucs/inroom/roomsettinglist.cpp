#include "code/scene/networkmenucs/inroom/roomsettinglist.h"

#include <iterator>
#include <string>
#include <vector>

#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene/networkmenucs/resources/widgets/netconfigmenulist.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "network/match/matchrecords.h"
#include "network/room/roomutility.h"

namespace {

// The pick list's layout kind of this list (13 rows before scrolling), the key guide's help
// message and the caption line of the player-match table.
constexpr int32_t kSetListLayoutKind = 2, kSetListHelpMessage = 11;
constexpr int32_t kSetListCaptionText = 10;
// The help panel leaves the screen's header alone.
constexpr int32_t kSetListPanelHeaderMode = 1;

// How a row's options stand for its rule word's values: option i is value i; option i is value
// i + 1; or "none" (0) and then the values 4, 3, 2, 1.
enum class RuleOptions { kSameAsValue, kFromValueOne, kNoneThenBackwards };
struct RuleRow {
    int32_t csvRow;
    int32_t word;
    int32_t options;
    int32_t defaultOption;
    int32_t entryValue;
    RuleOptions map;
};
// Rows 0-9 in display order: the create-setting row of the label and options, the rule word, the
// option count, the option shown for a word outside the row's values, the entry's own value and
// how the options stand for the word's values.
constexpr RuleRow kSetListRuleRows[kRoomSettingRuleRows] = {
    {5, 6, 5, 0, 5, RuleOptions::kNoneThenBackwards},
    {6, 3, 2, 0, 6, RuleOptions::kSameAsValue},
    {11, 10, 5, 0, 11, RuleOptions::kSameAsValue},
    {7, 7, 11, 0, 7, RuleOptions::kSameAsValue},
    {16, 14, 3, 1, 15, RuleOptions::kFromValueOne},
    {8, 11, 11, 0, 0, RuleOptions::kSameAsValue},
    {12, 12, 3, 1, 12, RuleOptions::kFromValueOne},
    {13, 13, 4, 2, 13, RuleOptions::kSameAsValue},
    {9, 8, 2, 0, 9, RuleOptions::kSameAsValue},
    {10, 9, 9, 4, 10, RuleOptions::kSameAsValue},
};
// Row 4's options carry the list-state icons 12-14 before their texts.
constexpr int32_t kSetListIconRow = 4;
constexpr int32_t kSetListIconValues[3] = {12, 13, 14};
// The two buttons' entry value.
constexpr int32_t kSetListButtonValue = 1;
// The word values of a row whose options are "none" and then the values backwards.
constexpr int32_t kSetListReversed[5] = {0, 4, 3, 2, 1};
// The two button rows: their label cell.
constexpr int32_t kSetListApplyCsvRow = 0, kSetListApplyCell = 1, kSetListCancelCsvRow = 1;
constexpr int32_t kSetListSeriesRow = 5;
// The rule word of the room's spectator seats.
constexpr int32_t kSetListSeatsRuleWord = 1;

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
    const int32_t word = RoomRule(settings, r.word);
    switch (r.map) {
    case RuleOptions::kNoneThenBackwards:
        for (int32_t i = 0; i < 5; ++i)
            if (kSetListReversed[i] == word) return i;
        return r.defaultOption;
    case RuleOptions::kFromValueOne: return word >= 1 && word <= r.options ? word - 1 : r.defaultOption;
    case RuleOptions::kSameAsValue: break;
    }
    return word >= 0 && word < r.options ? word : r.defaultOption;
}

int32_t RoomSettingRuleFromOption(int32_t row, int32_t option)
{
    if (!IsRuleRow(row)) return 0;
    switch (kSetListRuleRows[row].map) {
    case RuleOptions::kNoneThenBackwards: return option >= 1 && option <= 4 ? kSetListReversed[option] : 0;
    case RuleOptions::kFromValueOne:
        // The three options stand for values 1 to 3; an option outside them gives the middle one.
        if (option == 0) return 1;
        return option == 2 ? 3 : 2;
    case RuleOptions::kSameAsValue: break;
    }
    return option;
}

int32_t RoomSettingOptionCount(int32_t row, const CPlayerMatchRoomSettings& settings)
{
    if (!IsRuleRow(row)) return 0;
    // The last series option (no series) is offered only while the room has no spectator seats.
    if (row == kSetListSeriesRow && RoomRule(settings, kSetListSeatsRuleWord) != 0)
        return kSetListRuleRows[row].options - 1;
    return kSetListRuleRows[row].options;
}

void CNetworkRoomSettingList::Reset()
{
    state_ = kActive;
    result_ = kResultNone;
    pending_ = kResultNone;
    abortRequest_ = 0;
    list_.Reset();
    visual_.cursor.animations.Finalize();
    visual_.cursor.visible = 0;
    visual_.Reset();
    panel_.Reset();
    layer_ = 0;
}

void CNetworkRoomSettingList::Close()
{
    panel_.SetClosed();
    panel_.Reset();
    visual_.cursor.animations.Finalize();
    visual_.Reset();
    list_.Reset();
    list_.Clear();
}

void CNetworkRoomSettingList::Open(int32_t drawLayer, const CPlayerMatchRoomSettings& settings)
{
    Close();
    Reset();
    layer_ = drawLayer;
    list_.Clear();
    const CNetworkMenuTexts& texts = GetNetworkMenuResourceData().texts;
    const CNetworkTextTable& create = texts.Table(NetworkTextTableId::PlayerMatchCreateSetting);
    for (int32_t row = 0; row < kRoomSettingRuleRows; ++row) {
        const RuleRow& r = kSetListRuleRows[row];
        std::vector<std::string> options;
        for (int32_t option = 0; option < r.options; ++option) options.push_back(create.Text(r.csvRow, 1 + option));
        std::vector<int32_t> values;
        if (row == kSetListIconRow) values.assign(std::begin(kSetListIconValues), std::end(kSetListIconValues));
        list_.AddEntry(create.Text(r.csvRow, 0), options, values, r.defaultOption, r.entryValue, false);
    }
    list_.AddEntry(create.Text(kSetListApplyCsvRow, kSetListApplyCell), {}, {}, 0, kSetListButtonValue, true);
    list_.AddEntry(create.Text(kSetListCancelCsvRow, 0), {}, {}, 0, kSetListButtonValue, true);
    const char* caption = texts.Table(NetworkTextTableId::PlayerMatch).Text(kSetListCaptionText);
    list_.Open(kSetListLayoutKind, &visual_, kSetListHelpMessage, caption, drawLayer);
    // The rows start on the room's rules; a word outside a row's values leaves its default.
    for (int32_t row = 0; row < kRoomSettingRuleRows; ++row)
        list_.entries[size_t(row)].optionIndex = RoomSettingOptionFromRule(row, settings);
    panel_.Open(kSetListPanelHeaderMode, false, list_.CursorEntry(), GetItemValue(list_.CursorEntry()));
    state_ = kOpening;
}

int32_t CNetworkRoomSettingList::GetItemValue(int32_t row) const
{
    return row >= 0 && row < list_.EntryCount() ? list_.entries[size_t(row)].optionIndex : 0;
}

void CNetworkRoomSettingList::FollowList()
{
    visual_.Update();
    const int32_t row = list_.CursorEntry();
    (void)panel_.Update(row, GetItemValue(row));
    visual_.SetCursorRow(list_.cursor.cursorRow);
    visual_.UpdateCursor();
}

bool CNetworkRoomSettingList::Update(const CPlayerMatchRoomSettings& settings)
{
    // Row 5 keeps within what the room's seats allow now.
    if (list_.EntryCount() > kSetListSeriesRow) {
        CNetworkOptionEntry& series = list_.entries[kSetListSeriesRow];
        series.highest = RoomSettingOptionCount(kSetListSeriesRow, settings) - 1;
        if (series.optionIndex > series.highest) series.optionIndex = series.highest;
    }
    switch (state_) {
    case kOpening:
        FollowList();
        if (visual_.state == SettingListVisualState::kShown && panel_.state == MenuPanelState::kShown) state_ = kActive;
        return true;
    case kActive:
        if (abortRequest_) {
            pending_ = kResultNone;
            visual_.Close();
            panel_.RequestClose();
            state_ = kAborting;
            return true;
        }
        StepInput();
        return true;
    case kClosing:
    case kAborting:
        FollowList();
        if (visual_.state == SettingListVisualState::kClosed && panel_.IsClosed()) {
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
    panel_.SetClosing();
    state_ = kClosing;
}

void CNetworkRoomSettingList::StepInput()
{
    CPadState pad;
    ReadMenuPad(pad);
    if (list_.state == CNetworkOptionList::kInput) list_.Update();
    FollowList();
    if (pad.TestStart(1)) {
        StartClosing(kResultApply);
        PlayDecideSe();
        return;
    }
    if (list_.state != CNetworkOptionList::kDecided) return;
    if (list_.result == CNetworkOptionList::kResultCancelled) {
        StartClosing(kResultCancel);
        return;
    }
    // Only the two buttons can be taken; any other decision puts the list back to input.
    const int32_t row = list_.CursorEntry();
    if (row == kRoomSettingApplyRow) StartClosing(kResultApply);
    else if (row == kRoomSettingCancelRow) StartClosing(kResultCancel);
    else list_.Restart();
}

void CNetworkRoomSettingList::Draw()
{
    if (state_ == kIdle || state_ == kFinished) return;
    list_.Draw();
    panel_.Draw();
}
