#include "code/scene/networkmenucs/playermatch/playermatchsearchmenu.h"

#include <cstring>

#include "code/padinput/padstate.h"
#include "code/savedata/savedatanetwork.h"
#include "code/scene/networkmenucs/matching/matchingcommon.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene/networkmenucs/playermatch/playermatchsettingrows.h"
#include "code/scene/networkmenucs/playermatch/playermatchtextentry.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"

namespace {

// The nine rows: start, one switch, the keyword, then the six conditions; every row starts at its
// first option.
using Row = PlayerMatchSettingRow;
constexpr std::array<Row, CPlayerMatchRootSearchMenuProcess::kRows> kSearchRows{{
    {Row::kStartRow, 0},
    {Row::kOptions, 12, 2, 0, 0},
    {Row::kTextRow, 6},
    {Row::kOptions, 1, 4, 0, 0},
    {Row::kOptions, 2, 5, 0, 5},
    {Row::kOptions, 3, 5, 0, 0},
    {Row::kOptions, 4, 2, 0, 6},
    {Row::kOptions, 5, 4, 0, 12},
    {Row::kOptions, 9, 4, 0, 15, 4, {0, 12, 13, 14}},
}};
constexpr int32_t kSearchHelpMessage = 8;
constexpr int32_t kSearchMenuKind = 4;
constexpr CSaveDataNetwork::List kSearchSettings = CSaveDataNetwork::kListB;
constexpr int kSavedKeyword = 3;

bool IsRememberedRow(int32_t row) { return row == 1 || (row >= 3 && row <= 8); }

}  // namespace

CPlayerMatchSearchMenuResult& GetPlayerMatchSearchMenuResult()
{
    static CPlayerMatchSearchMenuResult result;
    return result;
}

void CPlayerMatchRootSearchMenuProcess::Reset()
{
    GetPlayerMatchSearchMenuResult() = CPlayerMatchSearchMenuResult();
    *this = CPlayerMatchRootSearchMenuProcess();
}

void CPlayerMatchRootSearchMenuProcess::BuildRows()
{
    BuildPlayerMatchSettingRows(list_, GetNetworkMenuResourceData().Table(NetworkTextTableId::PlayerMatchSearchSetting),
                                kSearchRows);
}

std::string CPlayerMatchRootSearchMenuProcess::ShownKeyword() const
{
    const CNetworkConfigItem& row = list_.items[size_t(kRowKeyword)];
    return row.options.empty() ? std::string() : row.options[0];
}

void CPlayerMatchRootSearchMenuProcess::SetShownKeyword(const std::string& text)
{
    if (CNetworkConfigItem* row = list_.Item(kRowKeyword); row != nullptr && !row->options.empty()) row->options[0] = text;
}

void CPlayerMatchRootSearchMenuProcess::RestoreConditions()
{
    CSaveDataNetwork& save = GetSaveDataNetwork();
    for (int32_t row = 0; row < kRows; ++row) {
        if (!IsRememberedRow(row)) continue;
        if (save.IsListNotStored(kSearchSettings, row)) {
            save.MarkListStored(kSearchSettings, row);
        } else {
            RestoreSettingOption(list_, row, save.GetListValue(kSearchSettings, row));
        }
    }
    uint8_t saved[CSaveDataNetwork::kTextSize] = {};
    save.GetCurrentText(kSavedKeyword, saved);
    const std::string remembered(reinterpret_cast<const char*>(saved), strnlen(reinterpret_cast<const char*>(saved), sizeof saved));
    SetShownKeyword(remembered);
    char kept[kKeywordCharacters + 1];
    CopyWholeCharacters(remembered.c_str(), kept, sizeof kept);
    keyword_ = kept;
}

void CPlayerMatchRootSearchMenuProcess::StoreConditions()
{
    CPlayerMatchSearchMenuResult& answer = GetPlayerMatchSearchMenuResult();
    answer.state = pendingResult_ >= 1 && pendingResult_ <= 3 ? pendingResult_ + 1 : answer.state;
    for (int32_t i = 0; i < 6; ++i) answer.values[size_t(i)] = list_.GetOption(3 + i);
    answer.values[6] = 0;
    answer.values[7] = 1;
    answer.values[8] = 0;
    answer.values[9] = list_.GetOption(kRowSwitch) == 1 ? 1 : 0;
    CSaveDataNetwork& save = GetSaveDataNetwork();
    for (int32_t row = 0; row < kRows; ++row) {
        if (!IsRememberedRow(row)) continue;
        save.SetListValue(kSearchSettings, row, list_.GetOption(row));
        save.MarkListStored(kSearchSettings, row);
    }
    uint8_t saved[CSaveDataNetwork::kTextSize] = {};
    CopyWholeCharacters(ShownKeyword().c_str(), reinterpret_cast<char*>(saved), sizeof saved);
    save.SetCurrentText(kSavedKeyword, saved, sizeof saved);
    result_ = pendingResult_;
}

void CPlayerMatchRootSearchMenuProcess::Open(int32_t mode, int32_t callerValue, bool skipFade)
{
    Reset();
    callerValue_ = callerValue;
    BuildRows();
    list_.Open(kSearchHelpMessage);
    GetPlayerMatchSearchMenuResult().state = 1;
    RestoreConditions();
    if (mode == 2) immediateSearch_ = 1;
    if (mode < 0) return;
    switch (mode) {
    case 0:
    case 1:
        // The panel turns the title header to the room search.
        look_.panel.Open(list_.CursorItem(), list_.GetOption(list_.CursorItem()));
        look_.Open(kSearchMenuKind, kSearchHelpMessage, skipFade);
        state_ = kOpening;
        return;
    case 2:
        pendingResult_ = 1;
        StoreConditions();
        state_ = kFinished;
        return;
    default: Reset(); return;
    }
}

void CPlayerMatchRootSearchMenuProcess::Enter(bool resume)
{
    confirmed_ = abortFlag = exitRequest_ = 0;
    result_ = pendingResult_ = 0;
    GetPlayerMatchSearchMenuResult() = CPlayerMatchSearchMenuResult{1, {}};
    list_.Rearm(resume ? CNetworkConfigItemList::kOpening : CNetworkConfigItemList::kInput);
    state_ = kWaitingShow;
}

void CPlayerMatchRootSearchMenuProcess::Show()
{
    list_.SelectRow(kRowStart, 0);
    state_ = kWindowOpening;
}

bool CPlayerMatchRootSearchMenuProcess::Update()
{
    look_.Update(list_, state_ == kInput);
    switch (state_) {
    case kOpening:
        // The rows slide in one after another; the menu waits to be shown once the list, its help
        // panel and the rows' fade have opened.
        list_.Update();
        if (list_.IsIdle() && look_.IsOpened()) state_ = kWaitingShow;
        break;
    case kWaitingShow:
    case kKeywordEntry:
        if (abortFlag != 0 || exitRequest_ != 0) {
            pendingResult_ = 3;
            BeginClose();
        } else if (state_ == kKeywordEntry) {
            PollTextEntry();
        }
        break;
    case kWindowOpening: ResumeInput(); break;
    case kInput: StepInput(); break;
    case kClosing:
        list_.Update();
        entry_.Update();
        if (!IsSettingListClosed(list_) || IsTextEntryRunning(entry_) || !look_.IsClosed()) break;
        StoreConditions();
        state_ = kFinished;
        break;
    case kFinished: return false;
    default: break;
    }
    return state_ != kFinished;
}

void CPlayerMatchRootSearchMenuProcess::StepInput()
{
    if (abortFlag != 0 || exitRequest_ != 0) {
        pendingResult_ = 3;
        BeginClose();
        return;
    }
    list_.Update();
    // The start button searches from any row.
    CPadState pad;
    ReadOnlineMenuPad(pad);
    if (IsMenuStartPressed(pad)) {
        PlayDecideSe();
        Search();
        return;
    }
    if (list_.state != CNetworkConfigItemList::kDecided) return;
    if (list_.result == CNetworkConfigItemList::kResultCancelled) {
        pendingResult_ = 2;
        confirmed_ = 0;
        BeginClose();
    } else if (list_.CursorItem() == kRowStart) {
        Search();
    } else if (list_.CursorItem() == kRowKeyword) {
        caretCounter_ = 0;
        caretShown_ = true;
        entry_.Start(keyword_.c_str(), false);
        state_ = kKeywordEntry;
    } else {
        list_.Restart(false);
    }
}

// The list takes input again with nothing decided.
void CPlayerMatchRootSearchMenuProcess::ResumeInput()
{
    list_.result = CNetworkConfigItemList::kResultNone;
    list_.closeRequest = 0;
    list_.StartInput();
    state_ = kInput;
}

void CPlayerMatchRootSearchMenuProcess::Search()
{
    pendingResult_ = 1;
    confirmed_ = 1;
    BeginClose();
}

void CPlayerMatchRootSearchMenuProcess::PollTextEntry()
{
    entry_.Update();
    if (entry_.result == CNetworkMenuImeDialog::kRunning) {
        SetShownKeyword(TextWithCaret(entry_.GetText(), caretCounter_, caretShown_));
        return;
    }
    if (entry_.result == CNetworkMenuImeDialog::kNone) return;
    if (entry_.result == CNetworkMenuImeDialog::kAccepted) {
        char kept[kKeywordCharacters + 1];
        CopyWholeCharacters(entry_.resultText.c_str(), kept, sizeof kept);
        keyword_ = kept;
    }
    // Any other end puts the keyword back as it was, silently.
    SetShownKeyword(keyword_);
    entry_.Reset();
    ResumeInput();
}

void CPlayerMatchRootSearchMenuProcess::AbortNow()
{
    if (state_ == kIdle || state_ == kFinished) return;
    CloseTextEntry(entry_);
    look_.CloseNow();
    list_.state = CNetworkConfigItemList::kClosed;
    pendingResult_ = 3;
    StoreConditions();
    state_ = kFinished;
}

void CPlayerMatchRootSearchMenuProcess::BeginClose()
{
    CloseTextEntry(entry_);
    list_.RequestClose();
    look_.Close(false);
    state_ = kClosing;
}
