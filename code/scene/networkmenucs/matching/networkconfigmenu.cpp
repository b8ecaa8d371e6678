/*
 * Runs a setting menu as a state machine that Update steps once per call, from opening through
 * input to closing. Open builds the rows, restores their saved options and sets the range limits;
 * input starts later, through StartInput or, with a parent in front, EnterFromParent. The list
 * holds cursor and options, and the visual and panel are fed from it at the top of each Update.
 * Leaving sets decision first, then TakeResult saves the options and fills the record, after which
 * Answer reports to the owner.
 */
#include "code/scene/networkmenucs/matching/networkconfigmenu.h"

#include <string>
#include <vector>

#include "code/padinput/padstate.h"
#include "code/savedata/savedatanetwork.h"
#include "code/scene/networkmenucs/matching/matchingcommon.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene/networkmenucs/resources/widgets/netconfigitemrows.h"
#include "code/scene_sub/netwidgets/netconfigwindow.h"
#include "code/scene_sub/netwidgets/nethelpbar.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "librariesandsdks/dxtools/files/eventlog.h"

namespace {

constexpr int32_t kHelpMessage = 4;
constexpr int32_t kFadeStep = 85;  // 0 to 255 in 3 frames
constexpr int32_t kListLayer = 100;
// The owner's help bar while this menu is in front of its parent.
constexpr int32_t kInFrontHelpBarLayer = 110;
// The parent's window stands at the left edge of the rows, two layers above them.
constexpr int32_t kParentWindowX = 0;
constexpr int32_t kParentWindowLayer = kListLayer + 2;

// Layout of one row: csvRow picks the line of the text table, whose cell 0 is the title and cells
// 1 onward the option texts. The start row has 0 options, so it can be confirmed but holds no
// value.
struct RowSpec {
    int32_t csvRow;
    int32_t options;
    int32_t defaultOption;
    bool rangeValues;
};
// Row = setting type. The range rows have ten options, the tenth the top of the class range (its
// text is the table's eleventh cell, which a table may leave empty); their option values are 2-11.
// CSV row 7 is not used.
constexpr RowSpec kRowSpecs[CNetworkConfigMenu::kRows] = {
    {0, 0, 0, false}, {1, 3, 0, false}, {2, 2, 0, false}, {3, 10, 0, true},
    {4, 10, 9, true}, {5, 5, 0, false}, {6, 2, 0, false}, {8, 2, 0, false},
};

const CNetworkTextTable& SettingTexts()
{
    return GetNetworkMenuResourceData().Table(NetworkTextTableId::RankMatchSettingMenu);
}

// The rows the list shows in the mode: the rank match's settings in mode 1.
NetworkMenuInfoSource RowsOfMode(int32_t mode)
{
    return mode == 1 ? NetworkMenuInfoSource::kRankMatchSettings : NetworkMenuInfoSource::kRootMenu;
}

// Every mode but 1 lands on list B, so StoreOptions and RestoreOptions turn away modes other than
// 0 and 1 before they ask for a set.
CSaveDataNetwork::List SavedSet(int32_t mode)
{
    return mode == 1 ? CSaveDataNetwork::kListA : CSaveDataNetwork::kListB;
}

}  // namespace

// keepCursor is left alone because Open reads it after this call. The borrowed help bar and window
// are dropped, so EnterFromParent has to come after a fresh Open.
void CNetworkConfigMenu::Reset()
{
    mode = -1;
    state = kIdle;
    finished = 0;
    result = 0;
    decision = 0;
    closeRequest = 0;
    ownClass = -1;
    helpBar = nullptr;
    menuWindow = nullptr;
    windowRow = 0;
    for (int32_t& word : resultRecord) word = 0;
    infoWindowState = InfoWindow::kClosed;
    fade = 0;
    list.Reset();
    visual.Reset();
    visual.state = CNetworkConfigMenuList::Look::kIdle;
    panel.Reset();
}

// Items go in by ascending type, so an item's index equals its setting type; RowOfType and the
// GetOption calls depend on that.
void CNetworkConfigMenu::AddRows()
{
    list.Clear();
    const CNetworkTextTable& texts = SettingTexts();
    for (int32_t type = 0; type < kRows; ++type) {
        const RowSpec& spec = kRowSpecs[type];
        std::vector<std::string> options;
        std::vector<int32_t> values;
        for (int32_t o = 0; o < spec.options; ++o) {
            options.emplace_back(texts.Text(spec.csvRow, 1 + o));
            if (spec.rangeValues) values.push_back(2 + o);
        }
        list.AddItem(texts.Text(spec.csvRow, 0), options, values, spec.defaultOption, type, type == 0);
    }
}

// A reopen ignores the first two arguments, neither rebuilds the rows nor reloads saved options,
// and goes straight to kOpen. A fresh open starts from Reset and passes through kOpening.
void CNetworkConfigMenu::Open(int32_t setMode, int32_t ownClassValue, bool reopen)
{
    if (reopen) {
        decision = 0;
        result = 0;
        for (int32_t& word : resultRecord) word = 0;
        finished = 0;
        list.Restart(true);
        LinkRange();
        // A cancel leaves the rows and panel open, so a reopen must not start their opening again.
        if (visual.state != CNetworkConfigMenuList::Look::kOpening && visual.state != CNetworkConfigMenuList::Look::kShown)
            visual.Open(RowsOfMode(mode), 0, kListLayer, 1.0f, kHelpMessage, true);
        if (panel.state != MenuPanelState::kOpening && panel.state != MenuPanelState::kShown)
            panel.Open(list.CursorItem(), list.GetOption(list.CursorItem()));
        state = kOpen;
        return;
    }
    // Read before Reset, which also resets the list and its cursor.
    const int32_t keptRow = list.CursorItem();
    Reset();
    mode = setMode;
    // A class above 9, for example 12, counts as 0, and so does 0 itself, while a negative one
    // leaves the -1 set by Reset.
    if (ownClassValue >= 0) ownClass = ownClassValue >= 1 && ownClassValue <= 9 ? ownClassValue : 0;
    AddRows();
    // The order matters: restoring needs the rows to exist, and the range limits are computed from
    // the restored upper bound.
    RestoreOptions();
    LinkRange();
    list.SelectRow(keepCursor != 0 ? keptRow : 0, 0);
    list.Open(kHelpMessage);
    visual.Open(RowsOfMode(mode), 0, kListLayer, 1.0f, kHelpMessage, true);
    panel.Open(list.CursorItem(), list.GetOption(list.CursorItem()));
    infoWindowState = InfoWindow::kOpening;
    fade = 0;
    state = kOpening;
}

void CNetworkConfigMenu::StoreOptions() const
{
    if (mode != 0 && mode != 1) return;
    CSaveDataNetwork& save = GetSaveDataNetwork();
    for (int32_t type = 1; type < kRows; ++type) save.SetListValue(SavedSet(mode), type, list.GetOption(type));
}

void CNetworkConfigMenu::RestoreOptions()
{
    if (mode != 0 && mode != 1) return;
    CSaveDataNetwork& save = GetSaveDataNetwork();
    for (int32_t type = 1; type < kRows; ++type) {
        CNetworkConfigItem* row = RowOfType(type);
        if (row == nullptr) continue;
        // A slot not stored yet is marked as stored and the row keeps its default; the value
        // itself is written by the next StoreOptions.
        if (save.IsListNotStored(SavedSet(mode), type)) {
            save.MarkListStored(SavedSet(mode), type);
            continue;
        }
        const int32_t option = save.GetListValue(SavedSet(mode), type);
        if (option < 0 || option >= row->OptionCount()) {
            // A slot outside its row's options keeps the default.
            LogDataError("CNetworkConfigMenu::RestoreOptions", __LINE__, "setting %d: saved option %d out of range",
                         int(type), int(option));
            continue;
        }
        row->optionIndex = option;
    }
}

// Limits are option indexes compared directly with the class number. With class 4 and the upper
// bound at option 9, the lower bound may rise to 4 and the upper may fall to 4. An unknown class
// counts as 0, which limits the lower bound to option 0. It has to run again after an option
// changes, as the lower limit depends on the upper option.
void CNetworkConfigMenu::LinkRange()
{
    CNetworkConfigItem* lower = RowOfType(3);
    CNetworkConfigItem* upper = RowOfType(4);
    if (lower == nullptr || upper == nullptr) return;
    // The range always holds the own class: the lower bound stays at or below it, the upper at or above.
    const int32_t own = ownClass < 0 ? 0 : ownClass;
    const int32_t up = upper->optionIndex;
    const int32_t lowestTop = own < up ? own : up;
    lower->SetHighest(lowestTop < 0 ? 0 : lowestTop);
    upper->SetLowest(own);
}

// When Update calls this from kWaitWindow, StepVisual has already run with the old state, so the
// active look is set here instead of one frame later.
void CNetworkConfigMenu::StartInput()
{
    list.StartInput();
    state = kInput;
    // The rows light up in the frame the input starts, also when the menu starts it itself.
    visual.SetActive(true);
}

// The window pointer is kept and used until the menu has closed, so the window must outlive that.
// Without a window the next Update starts the input.
void CNetworkConfigMenu::EnterFromParent(CNetworkMenuHelpBar* bar, CNetworkConfigMenuWindow* window)
{
    helpBar = bar;
    menuWindow = window;
    if (helpBar != nullptr && helpBar->shown) {
        helpBar->ChangeMessage(kHelpMessage, kInFrontHelpBarLayer);
        helpBar->RestartAppear();
    }
    if (keepCursor == 0) list.SelectRow(0, 0);
    const int32_t row = list.CursorItem();
    panel.Update(row, list.GetOption(row));
    if (menuWindow != nullptr) {
        windowRow = row;
        menuWindow->OpenSubWindow(kParentWindowX, CursorScreenY(), kParentWindowLayer);
    }
    state = kWaitWindow;
}

// Fixed rows do not scroll. With one fixed row and a scroll of 2, item 5 stands on screen row 3
// while item 0 stays on row 0.
int32_t CNetworkConfigMenu::CursorScreenY() const
{
    const int32_t item = list.CursorItem();
    const int32_t screenRow = item < list.fixedRows ? item : item - list.cursor.scroll;
    return CNetworkConfigMenuList::CursorY(screenRow);
}

bool CNetworkConfigMenu::ParentWindowMoving(ConfigWindowState moving) const
{
    // A window whose animations are not loaded stands still: nothing is shown to wait for.
    if (menuWindow == nullptr || !AreConfigWindowAnimesReady()) return false;
    // After the close request the window may still stand in its shown state, so that state counts
    // as closing too; otherwise the wait could end before the window has left.
    if (moving == ConfigWindowState::kClosing)
        return menuWindow->state == ConfigWindowState::kShownWithSubWindow || menuWindow->state == ConfigWindowState::kClosing;
    return menuWindow->state == moving;
}

void CNetworkConfigMenu::FollowCursorWithWindow()
{
    // The parent's window re-aims at the cursor row whenever another row is selected; the parent
    // steps it with its own visual.
    if (menuWindow == nullptr || list.CursorItem() == windowRow) return;
    windowRow = list.CursorItem();
    menuWindow->MoveX(kParentWindowX);
    menuWindow->MoveY(CursorScreenY());
}

// The caller sets decision first, as TakeResult reads it when the closing is over. Update then
// carries the close through in the state given by next.
void CNetworkConfigMenu::StartClosing(int32_t next)
{
    if (menuWindow != nullptr) menuWindow->RequestCloseAll();
    infoWindowState = InfoWindow::kClosing;
    list.RequestClose();
    visual.Close();
    panel.RequestClose();
    state = next;
}

// Words are numbered like csvRow: row 7 has CSV row 8 and goes to word 8, while word 7 stays 0.
// Word 0 keeps cancel (3) and close (4) apart, which Answer merges. The options are saved on a
// cancel too.
void CNetworkConfigMenu::TakeResult()
{
    resultRecord[0] = decision == kDecisionStart ? 2 : (decision == kDecisionCancel ? 3 : 4);
    for (int32_t row = 1; row <= 6; ++row) resultRecord[row] = list.GetOption(row);
    resultRecord[7] = 0;
    resultRecord[8] = list.GetOption(7);
    resultRecord[9] = 0;
    StoreOptions();
    finished = 1;
    result = decision;
}

// Runs ahead of the state switch, so a cursor or option changed in this Update reaches the panel
// in the next one.
void CNetworkConfigMenu::StepVisual()
{
    visual.SetActive(state == kInput);
    visual.Update();
    const int32_t row = list.CursorItem();
    panel.Update(row, list.GetOption(row));
}

void CNetworkConfigMenu::Update()
{
    StepVisual();
    switch (state) {
    case kOpening:
        list.SetItemsLocked(true);
        list.Update();
        if (infoWindowState == InfoWindow::kOpening) infoWindowState = InfoWindow::kShown;
        fade = fade + kFadeStep > 255 ? 255 : fade + kFadeStep;
        if (fade == 255 && list.IsIdle()) state = kOpen;
        return;
    case kOpen:
        if (closeRequest != 0) {
            decision = kDecisionClosed;
            StartClosing(kRequestClosing);
        }
        return;
    case kWaitWindow:
        if (!ParentWindowMoving(ConfigWindowState::kOpeningSubWindow)) StartInput();
        return;
    case kInput: {
        if (closeRequest != 0) {
            decision = kDecisionClosed;
            StartClosing(kRequestClosing);
            return;
        }
        list.Update();
        FollowCursorWithWindow();
        // The list update may have moved one bound, so the limits are renewed in the same frame.
        LinkRange();
        if (list.state == CNetworkConfigItemList::kDecided) {
            if (list.result == CNetworkConfigItemList::kResultConfirmed) {
                if (list.CursorItem() == 0) {
                    decision = kDecisionStart;
                    StartClosing(kStartClosing);
                } else {
                    list.StartInput();
                }
            } else {
                // A cancel skips the closing states: the result is taken at once, and the rows and
                // the parent's window stay as they are.
                decision = kDecisionCancel;
                TakeResult();
                state = kFinished;
            }
            return;
        }
        CPadState pad;
        ReadOnlineMenuPad(pad);
        if (IsMenuStartPressed(pad)) {
            // Start decides from any row with the options as they are.
            PlayDecideSe();
            decision = kDecisionStart;
            StartClosing(kStartClosing);
        }
        return;
    }
    case kStartClosing:
    case kRequestClosing:
        list.Update();
        infoWindowState = InfoWindow::kClosed;
        fade = fade - kFadeStep < 0 ? 0 : fade - kFadeStep;
        if (list.state != CNetworkConfigItemList::kClosed && list.state != CNetworkConfigItemList::kIdle) return;
        if (fade != 0) return;
        // After a start the parent's window closes with the rows.
        if (state == kStartClosing && ParentWindowMoving(ConfigWindowState::kClosing)) return;
        TakeResult();
        // A requested close does not wait for the parent's window and ends in kClosed, which
        // Answer reports like a cancel.
        state = state == kStartClosing ? kFinished : kClosed;
        return;
    default: return;
    }
}

int32_t CNetworkConfigMenu::Answer() const
{
    if (state != kFinished && state != kClosed) return kAnswerNone;
    return decision == kDecisionStart ? kAnswerDecided : kAnswerCancel;
}

MatchConditionValues CNetworkConfigMenu::Values() const
{
    // Items 1-5 are the rows 2-6 (item 2 and 3 the class range), item 6 row 7, item 7 row 1.
    MatchConditionValues values;
    for (int32_t item = 1; item <= 6; ++item) values.items[item - 1] = list.GetOption(item + 1);
    values.items[6] = list.GetOption(1);
    return values;
}

void CNetworkConfigMenu::Draw()
{
    if (!visual.IsOpen()) return;
    DrawNetworkConfigItemRows(list, visual, fade);
    panel.Draw();
}
