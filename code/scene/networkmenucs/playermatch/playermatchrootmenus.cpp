/*
 * Runs the root list, its tab header and the two menus under it as one state machine. `Start`
 * builds the list and opens the visuals, and `Update` then steps the parts until they have settled
 * and `ReturnToRoot` opens the input. From there a decided row either hands the input to a menu or
 * goes to `BeginExit`, and the closing state publishes the result once the parts are gone.
 * `root_`'s cursor and `tab_` name the same choice and have to stay equal, since the header, the
 * description and the exit kind are taken from one or the other.
 */
#include "code/scene/networkmenucs/playermatch/playermatchrootmenus.h"

#include <utility>

#include "code/scene/networkmenucs/resources/chara/netmycharapanel.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene_sub/netwidgets/nethelpbar.h"
#include "platform/storefront/npaccount.h"

namespace {

// The root menus' help texts and key guide.
constexpr int32_t kRootHelpMessage = 7;
constexpr int32_t kOpenHelpMessage = 0;
constexpr int32_t kHelpBarLayer = 110;
constexpr int32_t kRootListLayer = 100;
// Entries of the root menu table: the choices are entries 3-5.
constexpr int32_t kFirstChoiceEntry = 3;
// The tabs move with the page buttons.
constexpr int32_t kTabCursorMode = 3;

}  // namespace

// One function-local static, so whoever sets the flags and `Start` work on the same object.
// `Start` clears at most one preselect flag in it and leaves `twoChoice` alone, so that choice
// holds for later starts until it is changed.
CPlayerMatchRootMenuConfig& GetPlayerMatchRootMenuConfig()
{
    static CPlayerMatchRootMenuConfig config;
    return config;
}

int32_t& PlayerMatchRootMenuResult()
{
    static int32_t result = 0;
    return result;
}

// Leaves `root_` on the three-choice list, so `RootList()` has something to return before `Start`
// has picked a list. The shared result goes back to 0 here too, which wipes the answer of an
// earlier run.
void CPlayerMatchRootMenuProcess::Reset()
{
    state_ = kIdle;
    exitCopy_ = exitKind_ = kExitNone;
    abortFlag = 0;
    helpBar_ = nullptr;
    panel_ = nullptr;
    active_ = nullptr;
    PlayerMatchRootMenuResult() = 0;
    tabCursor_.InitWithMode(kTabCursorMode);
    tab_ = 0;
    tabCount_ = 3;
    threeChoice_.Reset();
    twoChoice_.Reset();
    root_ = &threeChoice_;
    tabHeader_.Reset();
    tabHeader_.state = MenuVisualState::kIdle;
    search_.Reset();
    create_.Reset();
    rootVisual_.Reset();
    description_.Reset();
}

// `Reset` has to come first because it nulls the borrowed pointers. Neither is owned or deleted
// here, so both must outlive the run or be replaced by another `Start`.
void CPlayerMatchRootMenuProcess::Start(CNetworkMenuHelpBar* bar, CNetworkMyCharacterPanel* panel)
{
    Reset();
    helpBar_ = bar;
    if (bar != nullptr) {
        if (bar->shown) (void)bar->Reopen();
        else bar->OpenWithIcon(kOpenHelpMessage, kHelpBarLayer);
    }
    panel_ = panel;
    if (panel != nullptr) panel->Reopen();

    const CNetworkMenuResourceData& resources = GetNetworkMenuResourceData();
    const CNetworkTextTable& entries = resources.Table(NetworkTextTableId::PlayerMatchRootMenu);
    CPlayerMatchRootMenuConfig& config = GetPlayerMatchRootMenuConfig();
    const int32_t choices = config.twoChoice != 0 ? 2 : 3;
    CNetworkConfigItemList& list = config.twoChoice != 0 ? twoChoice_ : threeChoice_;
    list.Clear();
    for (int32_t i = 0; i < choices; ++i) {
        // Row i reads table entry 3 + i, so row 1 shows entry 4. The text is kept in `tabTexts_`
        // because `OpenVisuals` gives the same strings to the tab header.
        tabTexts_[i] = entries.Text(kFirstChoiceEntry + i);
        list.AddItem(tabTexts_[i], {}, {}, 0, 0, true);
    }
    list.Open(kRootHelpMessage);
    // The two-choice list skips the preselects, and their flags stay set for a later start with
    // three choices.
    if (config.twoChoice == 0) {
        // Only the first flag of this order applies, and only that one is cleared.
        const std::pair<uint8_t*, int32_t> preselects[] = {{&config.preselectThird, 2},
                                                           {&config.preselectSecondWithTitle, 1},
                                                           {&config.preselectSecond, 1},
                                                           {&config.preselectFirst, 0}};
        for (const auto& [flag, row] : preselects) {
            if (*flag == 0) continue;
            list.SelectRow(row, 0);
            *flag = 0;
            break;
        }
    }
    rootVisual_.Open(NetworkMenuInfoSource::kPlayerMatchRoot, 0, kRootListLayer, 1.0f, kRootHelpMessage, false);
    tabCount_ = choices;
    root_ = &list;
    OpenVisuals();
}

void CPlayerMatchRootMenuProcess::OpenTabMenu(int32_t tab, bool skipFade)
{
    if (tab == kTabSearch) search_.Open(PlayerMatchMenuOpen::kShown, skipFade);
    if (tab == kTabCreate) create_.Open(PlayerMatchMenuOpen::kShown, skipFade, GetOwnPersonaName());
}

void CPlayerMatchRootMenuProcess::OpenVisuals()
{
    // The tab is taken from the list's cursor, so the list must be filled, preselected and stored
    // in `root_` before this runs. With the third row preselected the tab is 2, and `OpenTabMenu`
    // then opens neither menu.
    tab_ = root_->CursorItem();
    tabCursor_.SetCursor(tab_);
    tabHeader_.Open(NetworkMenuInfoSource::kPlayerMatchRoot, helpBar_, tab_, tabCount_, tabTexts_);
    OpenTabMenu(tab_, false);
    description_.Open(root_->CursorItem());
    state_ = kOpening;
}

bool CPlayerMatchRootMenuProcess::TabHeaderShown() const
{
    return tabHeader_.state == MenuVisualState::kShown && tabHeader_.listState == SettingOptionListState::kShown;
}

bool CPlayerMatchRootMenuProcess::TabHeaderClosed() const
{
    return tabHeader_.state == MenuVisualState::kClosed || tabHeader_.state == MenuVisualState::kFaded;
}

// Steps the parts but not `root_`, so the root list reads no input while the screen opens, reopens
// or closes.
void CPlayerMatchRootMenuProcess::StepParts()
{
    tabHeader_.Update(tab_);
    description_.Update(root_->CursorItem(), 0);
    rootVisual_.Update();
    search_.Update();
    create_.Update();
}

void CPlayerMatchRootMenuProcess::Update()
{
    if (panel_ != nullptr) panel_->Update();
    switch (state_) {
    case kOpening:
    case kReopening:
        StepParts();
        // Input waits for the slowest part. `state_` still holds kReopening when it is compared
        // for `ReturnToRoot`, so the list is rearmed after a menu was backed out of but not on the
        // first opening.
        if (rootVisual_.state == CNetworkConfigMenuList::Look::kShown && TabHeaderShown() && description_.state == MenuPanelState::kShown &&
            search_.IsSettled() && create_.IsSettled())
            ReturnToRoot(state_ == kReopening);
        return;
    case kRootInput: StepRootInput(); return;
    case kSubMenu: StepSubMenu(); return;
    case kSearchOnly: search_.Update(); return;
    case kCreateOnly: create_.Update(); return;
    case kClosing:
        StepParts();
        // The result is withheld until the parts have closed, so an owner that polls it does not
        // tear the menus down in mid-fade. Backing out is kind 4 and publishes 5.
        if (rootVisual_.state == CNetworkConfigMenuList::Look::kClosed && TabHeaderClosed() && description_.state == MenuPanelState::kClosed &&
            search_.IsIdle() && create_.IsIdle()) {
            PlayerMatchRootMenuResult() = exitKind_ + 1;
            exitCopy_ = exitKind_;
            state_ = kFinished;
        }
        return;
    default: return;
    }
}

void CPlayerMatchRootMenuProcess::StepRootInput()
{
    if (abortFlag != 0) {
        BeginExit(kExitAborted, true);
        return;
    }
    // The tabs and the root list's rows are the same choices: the page buttons move the list's
    // cursor, and moving the list's cursor turns the tab.
    const int32_t before = tab_;
    tabCursor_.Update(tabCount_, tabCount_);
    if (tabCursor_.Selected() != before) root_->SelectRow(tabCursor_.Selected(), 0);
    root_->Update();
    const int32_t now = root_->CursorItem();
    if (now != before) {
        tab_ = now;
        tabCursor_.SetCursor(now);
        SwitchTab(before, now);
    }
    tabHeader_.Update(tab_);
    search_.Update();
    create_.Update();

    if (root_->state == CNetworkConfigItemList::kDecided) {
        const int32_t row = root_->CursorItem();
        // Cancel is tested before the row, as the cursor still stands on some row when the player
        // cancels.
        if (root_->result == CNetworkConfigItemList::kResultCancelled) {
            BeginExit(kExitBack, false);
        } else if (root_ == &twoChoice_) {
            BeginExit(row == 0 ? kExitSearch : kExitCreate, true);
        } else if (row == 0) {
            ActivateSubMenu(search_);
        } else if (row == 1) {
            ActivateSubMenu(create_);
        } else if (row == 2) {
            BeginExit(kExitThird, true);
        } else {
            root_->Restart(false);
        }
    }
    // A choice above may have started a menu or the exit. The list's visual and the description
    // then wait for the next frame, where the new state decides whether they are stepped.
    if (state_ != kRootInput) return;
    rootVisual_.Update();
    description_.Update(root_->CursorItem(), 0);
}

void CPlayerMatchRootMenuProcess::StepSubMenu()
{
    if (abortFlag != 0) {
        BeginExit(kExitAborted, true);
        return;
    }
    root_->Update();
    active_->Update();
    switch (active_->GetResult()) {
    case CPlayerMatchRootConfigMenuProcessBase::kResultConfirmed:
        // Rows and exit kinds run in the same order: row 0 gives 1 (search), row 1 gives 2
        // (create). It holds because rows 0 and 1 are the ones that lead to a menu.
        BeginExit(kExitSearch + root_->CursorItem(), true);
        return;
    case CPlayerMatchRootConfigMenuProcessBase::kResultBack:
        // Back from the menu: its rows come back at once, and the root list takes the input again
        // with every tab selectable once they have.
        OpenTabMenu(tab_, true);
        if (panel_ != nullptr) panel_->Reopen();
        tabHeader_.Reopen(NetworkMenuInfoSource::kPlayerMatchRoot, helpBar_);
        tabHeader_.UndimAll();
        state_ = kReopening;
        return;
    default: return;
    }
}

void CPlayerMatchRootMenuProcess::ReturnToRoot(bool rearm)
{
    if (rearm) {
        root_->Rearm(CNetworkConfigItemList::kInput);
        // Puts the menu that was left back to waiting for `Show`, which `ActivateSubMenu` calls
        // when the row is chosen again.
        if (active_ != nullptr) active_->Enter(true);
    }
    PlayerMatchRootMenuResult() = 1;
    tabCursor_.InitWithMode(kTabCursorMode);
    tabCursor_.SetCursor(tab_);
    root_->SetItemsLocked(false);
    root_->StartInput();
    state_ = kRootInput;
}

void CPlayerMatchRootMenuProcess::ActivateSubMenu(CPlayerMatchRootConfigMenuProcessBase& menu)
{
    active_ = &menu;
    tabHeader_.DimAllBut(tab_);
    menu.Show();
    state_ = kSubMenu;
}

// Between search and create the new menu takes over at once, so the old one is aborted on the
// spot. Towards the third tab nothing takes its place, so the old menu is asked to exit and may
// close in its own time.
void CPlayerMatchRootMenuProcess::SwitchTab(int32_t from, int32_t to)
{
    if (from == to) return;
    // The new tab's menu opens without its fade when it takes over from the other menu.
    if (to == kTabSearch) search_.Open(PlayerMatchMenuOpen::kShown, from == kTabCreate);
    if (to == kTabCreate) create_.Open(PlayerMatchMenuOpen::kShown, from == kTabSearch, GetOwnPersonaName());
    if (to == kTabSearch || to == kTabCreate) {
        if (from == kTabCreate) create_.AbortNow();
        if (from == kTabSearch) search_.AbortNow();
    } else if (from == kTabSearch) {
        search_.RequestExit();
    } else if (from == kTabCreate) {
        create_.RequestExit();
    }
}

// Starts the closing but publishes nothing: `ExitKind()` reads the kind from now on, `Result()`
// stays 0 until kFinished. Both menus are asked to leave whichever tab is current, since the
// closing state waits for both to be idle. Backing out of the root list is the one exit that
// leaves the character panel open.
void CPlayerMatchRootMenuProcess::BeginExit(int32_t kind, bool closePanel)
{
    exitKind_ = kind;
    rootVisual_.Close();
    description_.SetClosing();
    tabHeader_.RequestClose(helpBar_ != nullptr ? 1 : 0, 0);
    search_.RequestExit();
    create_.RequestExit();
    if (closePanel && panel_ != nullptr) panel_->RequestClose();
    state_ = kClosing;
}

void CPlayerMatchRootMenuProcess::Draw()
{
    switch (state_) {
    case kOpening:
    case kReopening:
    case kRootInput:
    case kSubMenu:
    case kClosing:
        search_.DrawMenu();
        create_.DrawMenu();
        tabHeader_.Draw();
        tabHeader_.DrawHighlightWindow();
        return;
    case kSearchOnly: search_.DrawMenu(); return;
    case kCreateOnly: create_.DrawMenu(); return;
    default: return;
    }
}
