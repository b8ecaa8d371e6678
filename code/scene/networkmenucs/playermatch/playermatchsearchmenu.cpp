#include "code/scene/networkmenucs/playermatch/playermatchsearchmenu.h"

#include <cstring>

#include "code/padinput/padstate.h"
#include "code/savedata/savedatanetwork.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene/networkmenucs/playermatch/playermatchtextentry.h"
#include "code/scene_sub/netwidgets/netmenuheader.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"

namespace {

// Option counts of rows 0-8; every row starts at its first option.
constexpr std::array<int32_t, 9> kSearchRowCounts{0, 2, 1, 4, 5, 5, 2, 4, 4};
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
    rows_.Clear();
    for (int32_t row = 0; row < kRows; ++row) {
        rows_.AddRow(kSearchRowCounts[size_t(row)], 0, row == kRowStart || row == kRowKeyword);
    }
}

void CPlayerMatchRootSearchMenuProcess::RestoreConditions()
{
    CSaveDataNetwork& save = GetSaveDataNetwork();
    for (int32_t row = 0; row < kRows; ++row) {
        if (!IsRememberedRow(row)) continue;
        if (save.IsListNotStored(kSearchSettings, row)) {
            save.MarkListStored(kSearchSettings, row);
        } else {
            rows_.SetOption(row, save.GetListValue(kSearchSettings, row));
        }
    }
    uint8_t saved[CSaveDataNetwork::kTextSize] = {};
    save.GetCurrentText(kSavedKeyword, saved);
    rows_.Row(kRowKeyword).text = std::string(reinterpret_cast<const char*>(saved), strnlen(reinterpret_cast<const char*>(saved), sizeof saved));
    char kept[kKeywordCharacters + 1];
    CopyWholeCharacters(rows_.Row(kRowKeyword).text.c_str(), kept, sizeof kept);
    keyword_ = kept;
}

void CPlayerMatchRootSearchMenuProcess::StoreConditions()
{
    CPlayerMatchSearchMenuResult& answer = GetPlayerMatchSearchMenuResult();
    answer.state = pendingResult_ >= 1 && pendingResult_ <= 3 ? pendingResult_ + 1 : answer.state;
    for (int32_t i = 0; i < 6; ++i) answer.values[size_t(i)] = rows_.Option(3 + i);
    answer.values[6] = 0;
    answer.values[7] = 1;
    answer.values[8] = 0;
    answer.values[9] = rows_.Option(kRowSwitch) == 1 ? 1 : 0;
    CSaveDataNetwork& save = GetSaveDataNetwork();
    for (int32_t row = 0; row < kRows; ++row) {
        if (!IsRememberedRow(row)) continue;
        save.SetListValue(kSearchSettings, row, rows_.Option(row));
        save.MarkListStored(kSearchSettings, row);
    }
    uint8_t saved[CSaveDataNetwork::kTextSize] = {};
    CopyWholeCharacters(rows_.Row(kRowKeyword).text.c_str(), reinterpret_cast<char*>(saved), sizeof saved);
    save.SetCurrentText(kSavedKeyword, saved, sizeof saved);
    result_ = pendingResult_;
}

void CPlayerMatchRootSearchMenuProcess::Open(int32_t mode, int32_t callerValue, bool skipFade)
{
    (void)skipFade;
    Reset();
    callerValue_ = callerValue;
    BuildRows();
    GetPlayerMatchSearchMenuResult().state = 1;
    RestoreConditions();
    if (mode == 2) immediateSearch_ = 1;
    if (mode < 0) return;
    switch (mode) {
    case 0:
    case 1:
        CNetworkMenuHeader::Get().OpenPlayerMatchSearch();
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
    (void)resume;
    confirmed_ = abortFlag = exitRequest_ = 0;
    result_ = pendingResult_ = 0;
    GetPlayerMatchSearchMenuResult() = CPlayerMatchSearchMenuResult{1, {}};
    state_ = kWaitingShow;
}

void CPlayerMatchRootSearchMenuProcess::Show()
{
    rows_.SetCursor(kRowStart);
    state_ = kWindowOpening;
}

bool CPlayerMatchRootSearchMenuProcess::Update()
{
    switch (state_) {
    case kOpening: state_ = kWaitingShow; break;
    case kWaitingShow:
    case kKeywordEntry:
        if (abortFlag != 0 || exitRequest_ != 0) {
            pendingResult_ = 3;
            BeginClose();
        } else if (state_ == kKeywordEntry) {
            PollTextEntry();
        }
        break;
    case kWindowOpening: state_ = kInput; break;
    case kInput: {
        CPadState pad;
        ReadOnlineMenuPad(pad);
        StepInput(pad);
        break;
    }
    case kClosing:
        entry_.Update();
        if (IsTextEntryRunning(entry_)) break;
        StoreConditions();
        state_ = kFinished;
        break;
    case kFinished: return false;
    default: break;
    }
    return state_ != kFinished;
}

void CPlayerMatchRootSearchMenuProcess::StepInput(const CPadState& pad)
{
    if (abortFlag != 0 || exitRequest_ != 0) {
        pendingResult_ = 3;
        BeginClose();
        return;
    }
    const int32_t decision = rows_.Step(pad);
    if (IsMenuStartPressed(pad)) {
        PlayDecideSe();
        Search();
        return;
    }
    if (decision == CPlayerMatchMenuRows::kCancelled) {
        pendingResult_ = 2;
        confirmed_ = 0;
        BeginClose();
    } else if (decision == CPlayerMatchMenuRows::kDecided) {
        if (rows_.Cursor() == kRowStart) {
            Search();
        } else if (rows_.Cursor() == kRowKeyword) {
            caretCounter_ = 0;
            caretShown_ = true;
            entry_.Start(keyword_.c_str(), false);
            state_ = kKeywordEntry;
        }
    }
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
        rows_.Row(kRowKeyword).text = TextWithCaret(entry_.GetText(), caretCounter_, caretShown_);
        return;
    }
    if (entry_.result == CNetworkMenuImeDialog::kNone) return;
    if (entry_.result == CNetworkMenuImeDialog::kAccepted) {
        char kept[kKeywordCharacters + 1];
        CopyWholeCharacters(entry_.resultText.c_str(), kept, sizeof kept);
        keyword_ = kept;
    }
    // Any other end puts the keyword back as it was, silently.
    rows_.Row(kRowKeyword).text = keyword_;
    entry_.Reset();
    state_ = kInput;
}

void CPlayerMatchRootSearchMenuProcess::BeginClose()
{
    CloseTextEntry(entry_);
    state_ = kClosing;
}
