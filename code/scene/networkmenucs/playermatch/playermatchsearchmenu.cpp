/*
 * Runs the room search menu from opening to the stored answer. Opening builds the rows, lays the
 * saved conditions and keyword over them and then starts the shared menu flow of the base class,
 * which calls back through the overrides. Deciding the keyword row moves the menu into its own
 * typing state, polled until the entry ends and input resumes. The row text is what the player
 * sees, while keyword_ holds the last accepted keyword. The answer lives in one shared result
 * object, separate from the process, so both are reset together.
 */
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
constexpr CSaveDataNetwork::List kSearchSettings = CSaveDataNetwork::kListB;
constexpr int kSavedKeyword = 3;

// Rows 0 and 2 are left out: the start row has no value to keep, and the keyword is saved as text
// instead of an option number.
bool IsRememberedRow(int32_t row) { return row == 1 || (row >= 3 && row <= 8); }

}  // namespace

CPlayerMatchSearchMenuResult& GetPlayerMatchSearchMenuResult()
{
    static CPlayerMatchSearchMenuResult result;
    return result;
}

void CPlayerMatchRootSearchMenuProcess::Reset()
{
    // The result is a static that outlives the process, so assigning a fresh process to *this
    // would not clear it.
    GetPlayerMatchSearchMenuResult() = CPlayerMatchSearchMenuResult();
    *this = CPlayerMatchRootSearchMenuProcess();
}

void CPlayerMatchRootSearchMenuProcess::BuildRows()
{
    BuildPlayerMatchSettingRows(menu_.list, GetNetworkMenuResourceData().Table(NetworkTextTableId::PlayerMatchSearchSetting),
                                kSearchRows);
}

std::string CPlayerMatchRootSearchMenuProcess::ShownKeyword() const
{
    const CNetworkConfigItem& row = menu_.list.items[size_t(kRowKeyword)];
    return row.options.empty() ? std::string() : row.options[0];
}

void CPlayerMatchRootSearchMenuProcess::SetShownKeyword(const std::string& text)
{
    if (CNetworkConfigItem* row = menu_.list.Item(kRowKeyword); row != nullptr && !row->options.empty()) row->options[0] = text;
}

// Needs the rows from BuildRows. A row not yet stored keeps its starting option and is only
// marked; the others take the saved option.
void CPlayerMatchRootSearchMenuProcess::RestoreConditions()
{
    CSaveDataNetwork& save = GetSaveDataNetwork();
    for (int32_t row = 0; row < kRows; ++row) {
        if (!IsRememberedRow(row)) continue;
        if (save.IsListNotStored(kSearchSettings, row)) {
            save.MarkListStored(kSearchSettings, row);
        } else {
            RestoreSettingOption(menu_.list, row, save.GetListValue(kSearchSettings, row));
        }
    }
    uint8_t saved[CSaveDataNetwork::kTextSize] = {};
    save.GetCurrentText(kSavedKeyword, saved);
    // strnlen bounds the read, so a saved text that fills the whole buffer without a terminator is
    // not read past its end.
    const std::string remembered(reinterpret_cast<const char*>(saved), strnlen(reinterpret_cast<const char*>(saved), sizeof saved));
    SetShownKeyword(remembered);
    char kept[kKeywordCharacters + 1];
    CopyWholeCharacters(remembered.c_str(), kept, sizeof kept);
    // This copy is what typing starts from and what a cancelled entry puts back in the row.
    keyword_ = kept;
}

// Turns pendingResult_ into the answer's state; any other result leaves the state as it was. The
// conditions and keyword are saved whichever way the menu ended, so backing out remembers them
// too.
void CPlayerMatchRootSearchMenuProcess::StoreRows()
{
    CPlayerMatchSearchMenuResult& answer = GetPlayerMatchSearchMenuResult();
    if (pendingResult_ == kResultConfirmed) answer.state = CPlayerMatchSearchMenuResult::kSearch;
    if (pendingResult_ == kResultBack) answer.state = CPlayerMatchSearchMenuResult::kBack;
    if (pendingResult_ == kResultLeft) answer.state = CPlayerMatchSearchMenuResult::kLeft;
    // Rows 3 to 8 land in values 0 to 5: row 3 goes to values[0] and row 8 to values[5].
    for (int32_t i = 0; i < 6; ++i) answer.values[size_t(i)] = menu_.list.GetOption(3 + i);
    answer.values[6] = 0;
    answer.values[7] = 1;
    answer.values[8] = 0;
    answer.values[9] = menu_.list.GetOption(kRowSwitch) == 1 ? 1 : 0;
    CSaveDataNetwork& save = GetSaveDataNetwork();
    for (int32_t row = 0; row < kRows; ++row) {
        if (!IsRememberedRow(row)) continue;
        save.SetListValue(kSearchSettings, row, menu_.list.GetOption(row));
        save.MarkListStored(kSearchSettings, row);
    }
    // The whole buffer is handed to the save, so it is zeroed first to keep stray bytes from
    // following a short keyword.
    uint8_t saved[CSaveDataNetwork::kTextSize] = {};
    CopyWholeCharacters(ShownKeyword().c_str(), reinterpret_cast<char*>(saved), sizeof saved);
    save.SetCurrentText(kSavedKeyword, saved, sizeof saved);
}

// The order matters: Reset puts the result back to kNone, so kOpen is set after it, and the saved
// conditions need built rows to land in. OpenAs comes last, so that a search started at once
// already has the remembered conditions.
void CPlayerMatchRootSearchMenuProcess::Open(PlayerMatchMenuOpen how, bool skipFade)
{
    Reset();
    BuildRows();
    menu_.list.Open(kSearchHelpMessage);
    GetPlayerMatchSearchMenuResult().state = CPlayerMatchSearchMenuResult::kOpen;
    RestoreConditions();
    OpenAs(how, NetworkMenuInfoSource::kPlayerMatchSearch, kSearchHelpMessage, skipFade);
}

// The panel turns the title header to the room search.
void CPlayerMatchRootSearchMenuProcess::OpenPanel()
{
    menu_.look.panel.Open(menu_.list.CursorItem(), menu_.list.GetOption(menu_.list.CursorItem()));
}

void CPlayerMatchRootSearchMenuProcess::OnEnter()
{
    GetPlayerMatchSearchMenuResult() = CPlayerMatchSearchMenuResult{CPlayerMatchSearchMenuResult::kOpen, {}};
}

bool CPlayerMatchRootSearchMenuProcess::CloseOnRequest()
{
    if (abortFlag == 0 && exitRequest_ == 0) return false;
    pendingResult_ = kResultLeft;
    // An abort leaves at once: the help panel is hidden rather than slid out.
    BeginClose(abortFlag != 0);
    return true;
}

void CPlayerMatchRootSearchMenuProcess::StepOwnState()
{
    // The request is checked first. If it starts a close, the entry is not polled, so an entry
    // ending in the same step cannot call ResumeInput after BeginClose.
    if (state_ == kKeywordEntry && !CloseOnRequest()) PollTextEntry();
}

// Returns true only for the keyword row, which it handles by starting the entry from keyword_;
// false tells the caller that the row was not taken here.
bool CPlayerMatchRootSearchMenuProcess::DecideRow(int32_t row)
{
    if (row != kRowKeyword) return false;
    caretCounter_ = 0;
    caretShown_ = true;
    menu_.entry.Start(keyword_.c_str(), false);
    state_ = kKeywordEntry;
    return true;
}

void CPlayerMatchRootSearchMenuProcess::Confirm()
{
    // StoreRows later reads this to report kSearch.
    pendingResult_ = kResultConfirmed;
    BeginClose(false);
}

// While the entry runs, the row is redrawn with the caret and the state stays. Once it ends, an
// accepted text replaces keyword_, the row is rewritten from it, which also removes the caret, and
// the list gets the input back.
void CPlayerMatchRootSearchMenuProcess::PollTextEntry()
{
    menu_.entry.Update();
    if (menu_.entry.result == CNetworkMenuImeDialog::kRunning) {
        SetShownKeyword(TextWithCaret(menu_.entry.GetText(), caretCounter_, caretShown_));
        return;
    }
    if (menu_.entry.result == CNetworkMenuImeDialog::kNone) return;
    if (menu_.entry.result == CNetworkMenuImeDialog::kAccepted) {
        // The limit counts bytes, with one more for the terminator, so fewer than 32 multi-byte
        // characters fit.
        char kept[kKeywordCharacters + 1];
        CopyWholeCharacters(menu_.entry.resultText.c_str(), kept, sizeof kept);
        keyword_ = kept;
    }
    // Any other end puts the keyword back as it was, silently.
    SetShownKeyword(keyword_);
    menu_.entry.Reset();
    ResumeInput();
}
