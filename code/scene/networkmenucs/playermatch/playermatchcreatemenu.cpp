/*
 * Runs the menu in which a player sets the name, comment and rules of a room to create. Open
 * builds the rows, puts the remembered choices back and loads the two texts. From then on
 * StepOwnState moves between row input, text entry, the error dialog and the confirmed state,
 * while DrawMenu shows the result. Confirm writes the rows and texts to the network save data, and
 * Rows hands out the chosen options. Typed text lives in separate display strings until it is
 * accepted, so a cancelled entry leaves the real texts untouched.
 */
#include "code/scene/networkmenucs/playermatch/playermatchcreatemenu.h"

#include <array>
#include <cstring>

#include "code/padinput/padstate.h"
#include "code/savedata/savedatanetwork.h"
#include "code/scene/networkmenucs/matching/matchingcommon.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene/networkmenucs/playermatch/playermatchsettingrows.h"
#include "code/scene/networkmenucs/playermatch/playermatchtextentry.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "code/toolfunc/wordfilter.h"

namespace {

// The fourteen rows: start, the room name, the comment, then the room rules.
using Row = PlayerMatchSettingRow;
// The position in this table is the row number that the rule slots, the row constants and Rows()
// go by, so moving or inserting a row means changing those in step.
constexpr std::array<Row, CPlayerMatchRootCreateMenuProcess::kRows> kCreateRows{{
    {Row::kStartRow, 0},
    {Row::kTextRow, 2},
    {Row::kTextRow, 14},
    {Row::kOptions, 3, 8, 7, 0},
    {Row::kOptions, 5, 5, 0, 5},
    {Row::kOptions, 6, 2, 0, 6},
    {Row::kOptions, 11, 5, 0, 11},
    {Row::kOptions, 7, 11, 0, 7},
    {Row::kOptions, 16, 3, 1, 15, 3, {12, 13, 14}},
    {Row::kOptions, 8, 11, 0, 0},
    {Row::kOptions, 12, 3, 1, 12},
    {Row::kOptions, 13, 4, 2, 13},
    {Row::kOptions, 9, 2, 0, 9},
    {Row::kOptions, 10, 9, 4, 10},
}};
// The slot of the remembered create settings of each rule row, from row 3 on.
constexpr std::array<int32_t, 11> kRuleSlots{0, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12};
// Added to an index of kRuleSlots, this gives the row: index 1 is row 4 and uses slot 2, index 9
// is row 12 and uses slot 11. Slots 1 and 10 are passed over. Rows 0 to 2 have no slot, as the two
// texts are saved separately.
constexpr int32_t kFirstRuleRow = 3;
constexpr int32_t kCreateHelpMessage = 9;
constexpr CSaveDataNetwork::List kCreateSettings = CSaveDataNetwork::kListA;
// The network save block's per-language texts: the room name and the comment.
constexpr int kSavedRoomName = 1, kSavedComment = 2;
constexpr int32_t kDialogEmptyName = 95, kDialogRefusedName = 96, kEntryDialogLayer = 500;
constexpr size_t kDefaultNameCharacters = 16;

// The next code point of a UTF-8 text (0 at its end or at a broken sequence).
uint32_t NextCodePoint(const std::string& text, size_t& at)
{
    if (at >= text.size()) return 0;
    const uint8_t lead = uint8_t(text[at]);
    // The high bits of the lead byte give the sequence length. A stray continuation byte, 0x80 to
    // 0xBF, matches no pattern and gets length 0, which ends the read.
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + size_t(length) > text.size()) return 0;
    // The mask strips the length bits from the lead byte. For C3 A9 the length is 2, the mask 0x1F
    // leaves 3, and the loop makes 3 << 6 | 0x29 = 0xE9.
    uint32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (int i = 1; i < length; ++i) {
        const uint8_t next = uint8_t(text[at + size_t(i)]);
        if ((next & 0xC0) != 0x80) return 0;
        code = code << 6 | (next & 0x3F);
    }
    // The position moves on only after a complete sequence, so a broken one leaves it where it
    // was.
    at += size_t(length);
    return code;
}

void CopySavedText(int which, char* out, size_t capacity)
{
    uint8_t saved[CSaveDataNetwork::kTextSize] = {};
    GetSaveDataNetwork().GetCurrentText(which, saved);
    // The smaller of the two buffer sizes is the limit, which keeps the copy inside both.
    CopyWholeCharacters(reinterpret_cast<const char*>(saved), out, capacity < sizeof saved ? capacity : sizeof saved);
}

void StoreSavedText(int which, const char* text)
{
    // Zero-filled because the whole fixed-size buffer is handed to the save data, not just the
    // bytes of the text.
    uint8_t saved[CSaveDataNetwork::kTextSize] = {};
    CopyWholeCharacters(text, reinterpret_cast<char*>(saved), sizeof saved);
    GetSaveDataNetwork().SetCurrentText(which, saved, sizeof saved);
}

// The single option of a text row shows `text`.
void ShowRowText(CNetworkConfigItemList& list, int32_t row, const std::string& text)
{
    CNetworkConfigItem* item = list.Item(row);
    if (item != nullptr && !item->options.empty()) item->options[0] = text;
}

}  // namespace

// Builds a plain ASCII name of at most 16 characters. Each code point adds exactly one byte, so
// the byte size also counts characters: "José" becomes "Jos*". A broken sequence ends the name but
// keeps what came before it. If either text check fails, the whole name is replaced by a single
// space.
std::string CPlayerMatchRootCreateMenuProcess::MakeDefaultRoomName(const std::string& displayName)
{
    std::string name;
    size_t at = 0;
    while (name.size() < kDefaultNameCharacters) {
        const uint32_t code = NextCodePoint(displayName, at);
        if (code == 0) break;
        name += code >= 128 ? '*' : char(code);
    }
    if (!IsTextClean(name) || !IsTextFreeOfPhoneNumbers(name)) return " ";
    return name;
}

// Assigning a fresh object puts the state, results and texts back to their initial values, so
// nothing carries over from an earlier opening.
void CPlayerMatchRootCreateMenuProcess::Reset()
{
    *this = CPlayerMatchRootCreateMenuProcess();
}

void CPlayerMatchRootCreateMenuProcess::BuildRows()
{
    BuildPlayerMatchSettingRows(menu_.list, GetNetworkMenuResourceData().Table(NetworkTextTableId::PlayerMatchCreateSetting),
                                kCreateRows);
}

// Needs the rows from BuildRows. A slot that was not stored yet is only marked here, and its row
// keeps the option it was built with; the row's value is written later by StoreRows.
void CPlayerMatchRootCreateMenuProcess::RestoreSettings()
{
    CSaveDataNetwork& save = GetSaveDataNetwork();
    for (int32_t i = 0; i < int32_t(kRuleSlots.size()); ++i) {
        const int32_t slot = kRuleSlots[size_t(i)];
        if (save.IsListNotStored(kCreateSettings, slot)) {
            save.MarkListStored(kCreateSettings, slot);
        } else {
            RestoreSettingOption(menu_.list, kFirstRuleRow + i, save.GetListValue(kCreateSettings, slot));
        }
    }
}

// Writes with the same slot and row pairing that RestoreSettings reads, so the two loops must stay
// alike.
void CPlayerMatchRootCreateMenuProcess::StoreRows()
{
    CSaveDataNetwork& save = GetSaveDataNetwork();
    for (int32_t i = 0; i < int32_t(kRuleSlots.size()); ++i) {
        const int32_t slot = kRuleSlots[size_t(i)];
        save.SetListValue(kCreateSettings, slot, menu_.list.GetOption(kFirstRuleRow + i));
        save.MarkListStored(kCreateSettings, slot);
    }
    StoreSavedText(kSavedRoomName, roomName_);
    StoreSavedText(kSavedComment, comment_);
}

void CPlayerMatchRootCreateMenuProcess::Open(PlayerMatchMenuOpen how, bool skipFade,
                                             const std::string& displayName)
{
    Reset();
    BuildRows();
    menu_.list.Open(kCreateHelpMessage);
    RestoreSettings();
    // Comes after the restore because the limit depends on the room size option just put back.
    LimitRows();
    // The remembered room name once the player typed one, else the display name.
    if (GetSaveDataNetwork().IsRoomNameEntered()) {
        CopySavedText(kSavedRoomName, roomName_, sizeof roomName_);
    } else {
        CopyWholeCharacters(MakeDefaultRoomName(displayName).c_str(), roomName_, sizeof roomName_);
    }
    CopySavedText(kSavedComment, comment_, sizeof comment_);
    // The shown strings start equal to the real texts and differ from them only while an entry is
    // running.
    nameShown_ = roomName_;
    commentShown_ = comment_;
    // Confirmed at once, the room is made with the remembered rows without showing the menu.
    OpenAs(how, NetworkMenuInfoSource::kPlayerMatchCreate, kCreateHelpMessage, skipFade);
}

void CPlayerMatchRootCreateMenuProcess::OpenPanel()
{
    menu_.look.panel.Open(0, true, menu_.list.CursorItem(), menu_.list.GetOption(menu_.list.CursorItem()));
}

// The room size can change during input, so the limit is applied again here whenever the menu is
// not idle.
void CPlayerMatchRootCreateMenuProcess::BeforeFrame()
{
    if (state_ != kIdle) LimitRows();
}

// Row 9's last option is only offered while the room size row is at its first option.
void CPlayerMatchRootCreateMenuProcess::LimitRows()
{
    CNetworkConfigItem* limited = menu_.list.Item(kRowLimited);
    if (limited == nullptr) return;
    // With the room size at option 0 the highest option is 10; at option 1 or above it is 9.
    limited->SetHighest(menu_.list.GetOption(kRowRoomSize) != 0 ? 9 : 10);
}

// Returns true once closing has begun, telling the caller to do nothing more in this step. An
// abort is tested first and wins over an exit request. It leaves pendingResult_ alone, whereas an
// exit request sets it to kResultBack.
bool CPlayerMatchRootCreateMenuProcess::LeaveOnRequest(bool abortClosesNow)
{
    if (abortFlag != 0) {
        BeginClose(abortClosesNow);
        return true;
    }
    if (exitRequest_ != 0) {
        pendingResult_ = kResultBack;
        BeginClose(false);
        return true;
    }
    return false;
}

void CPlayerMatchRootCreateMenuProcess::StepOwnState()
{
    switch (state_) {
    case kNameEntry:
    case kCommentEntry:
    case kErrorDialog:
        // A leaving menu skips the polling below, which could otherwise set a new state after
        // BeginClose. An abort passes true to BeginClose from the name entry and the error dialog,
        // but false from the comment entry.
        if (LeaveOnRequest(state_ != kCommentEntry)) break;
        if (state_ != kErrorDialog) {
            PollTextEntry();
        } else if (!UpdateNetworkDialog()) {
            CloseNetworkDialog();
            // Once the dialog has ended, the name entry starts again from roomName_, which still
            // holds the last accepted name because a refusal does not change it.
            if (lastDialog_ == kDialogEmptyName || lastDialog_ == kDialogRefusedName) OpenEntry(0);
        }
        break;
    case kConfirmed:
        // Confirmed: the menu closes once the owner aborts it or asks it to leave.
        if (abortFlag != 0 || exitRequest_ != 0) {
            pendingResult_ = kResultLeft;
            BeginClose(abortFlag != 0);
        }
        break;
    default: break;
    }
}

// Only the two text rows are handled here; false tells the caller that the row was not taken.
bool CPlayerMatchRootCreateMenuProcess::DecideRow(int32_t row)
{
    if (row != kRowName && row != kRowComment) return false;
    OpenEntry(row == kRowName ? 0 : 1);
    return true;
}

// Sets result_ at once as well as pendingResult_, so the confirmation can be read while the menu
// is still up. The menu then waits in kConfirmed until an abort or exit request, which changes the
// pending result to kResultLeft.
void CPlayerMatchRootCreateMenuProcess::Confirm()
{
    confirmedByStart = 1;
    pendingResult_ = kResultConfirmed;
    result_ = kResultConfirmed;
    StoreRows();
    state_ = kConfirmed;
}

// Takes 0 for the room name and 1 for the comment. The choice is kept in entryWhich_, which
// PollTextEntry uses to pick the text it updates. The caret starts out visible.
void CPlayerMatchRootCreateMenuProcess::OpenEntry(int32_t which)
{
    entryWhich_ = which;
    caretCounter_ = 0;
    caretShown_ = true;
    menu_.entry.Start(which == 0 ? roomName_ : comment_, which == 0);
    state_ = which == 0 ? kNameEntry : kCommentEntry;
}

void CPlayerMatchRootCreateMenuProcess::PollTextEntry()
{
    menu_.entry.Update();
    std::string& shown = entryWhich_ == 0 ? nameShown_ : commentShown_;
    char* target = entryWhich_ == 0 ? roomName_ : comment_;
    switch (menu_.entry.result) {
    case CNetworkMenuImeDialog::kRunning:
        // Only the display string follows the typing. The caret is added to it here and never
        // reaches the saved text.
        shown = TextWithCaret(menu_.entry.GetText(), caretCounter_, caretShown_);
        return;
    case CNetworkMenuImeDialog::kEmptyRefused:
    case CNetworkMenuImeDialog::kCheckRefused:
        // The entry stays open: after the dialog the room name is typed again.
        lastDialog_ = menu_.entry.result == CNetworkMenuImeDialog::kEmptyRefused ? kDialogEmptyName : kDialogRefusedName;
        ShowNetworkDialog(lastDialog_, kEntryDialogLayer, 0);
        state_ = kErrorDialog;
        return;
    case CNetworkMenuImeDialog::kAccepted:
        PlayDecideSe();
        // Both texts are cut to the same kNameBytes limit, so each buffer must have room for that
        // many bytes.
        CopyWholeCharacters(menu_.entry.resultText.c_str(), target, kNameBytes);
        GetSaveDataNetwork().SetRoomNameEntered(target[0] != '\0');
        break;
    case CNetworkMenuImeDialog::kCancelled:
    case CNetworkMenuImeDialog::kDismissed:
    case CNetworkMenuImeDialog::kOtherEnd: PlayCancelSe(); break;
    default: return;
    }
    // Reached after an accepted or a cancelled entry, but not after a refusal. Copying the target
    // back removes the caret and, after a cancel, also drops what was typed.
    menu_.entry.Reset();
    shown = target;
    ResumeInput();
}

void CPlayerMatchRootCreateMenuProcess::DrawMenu()
{
    if (state_ != kIdle && state_ != kFinished) {
        // The name and comment rows show the texts as typed so far.
        ShowRowText(menu_.list, kRowName, nameShown_);
        ShowRowText(menu_.list, kRowComment, commentShown_);
    }
    menu_.look.Draw(menu_.list, state_ == kInput);
    // Drawn after the menu so that the dialog lies on top of it.
    if (state_ == kErrorDialog) DrawNetworkDialog();
}

// Returns option indices for all rows in table order, including the start and text rows, so a rule
// is found at its row number.
PlayerMatchCreateRows CPlayerMatchRootCreateMenuProcess::Rows() const
{
    PlayerMatchCreateRows rows{};
    for (int32_t i = 0; i < kRows; ++i) rows[size_t(i)] = menu_.list.GetOption(i);
    return rows;
}
