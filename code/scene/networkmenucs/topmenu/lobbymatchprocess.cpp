/*
 * Steps the online top menu as a state machine, one Update per frame: the music loads if needed,
 * the visual is set up, then the root menu, the sub-menu or a refusal dialog takes the input. A
 * choice first goes into the pending outcome and code; for most choices the parts then close, and
 * Publish copies the pair out with the ready flag. Backing out and the leave entry publish at once
 * and close once the owner acknowledges. Requests and marks live in two objects shared with the
 * rest of the online menu, and the help bar and panel are only borrowed pointers.
 */
#include "code/scene/networkmenucs/topmenu/lobbymatchprocess.h"

#include <ostream>

#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene/networkmenucs/resources/chara/netmycharapanel.h"
#include "code/scene/networkmenucs/topmenu/lobbymatchrequest.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/netwidgets/nethelpbar.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"

namespace {

constexpr int32_t kSubMenuEntry = 2;
// Character select: its screen keeps the character panel, so only the visual closes.
constexpr int32_t kCharacterSelectEntry = 3;
// Leave the online service: published at once, the owner asks the leave question over the menu.
constexpr int32_t kLeaveEntry = 7;
constexpr int32_t kDialogLayer = 400;
// Upper bound on the root steps ReturnToRoot runs within a single call when the menu is to start
// in its sub-menu.
constexpr int32_t kStartInSubPasses = 600;

// What each root entry gives when it is taken (entry 2 opens the sub-menu instead).
struct RootEntryRule {
    int32_t unavailableDialog;  // 0: always available
    int32_t code;
    uint8_t firstClose;
    uint8_t secondClose;
    uint8_t closePanel;
};
// Indexed by root entry, so the rows must stay in menu order. Row 1, for example, shows dialog 167
// when refused and otherwise gives code 2 with all close bytes zero. Row 2 has code 0 because
// taking it only opens the sub-menu, whose codes 4 and 3 are set in StepSubMenu.
constexpr RootEntryRule kRootEntries[CLobbyMatchProcess::kEntries] = {
    {190, 1, 0, 0, 0}, {167, 2, 0, 0, 0}, {168, 0, 0, 0, 0}, {0, 6, 0, 0, 1},
    {0, 7, 1, 1, 1},   {0, 8, 1, 1, 1},   {0, 9, 1, 1, 1},   {0, 10, 1, 0, 1},
};

}  // namespace

std::ostream& operator<<(std::ostream& out, LobbyMenuState state) { return out << int32_t(state); }

CLobbyMatchRequest& GetLobbyMatchRequest()
{
    // Built on the first call and kept for the rest of the program, so a request written before
    // the menu opens is still there when SetUpMenu reads it, even after frames spent loading
    // music.
    static CLobbyMatchRequest request;
    return request;
}

LobbyMatchMarks& GetLobbyMatchMarks()
{
    static LobbyMatchMarks marks;
    return marks;
}

// Drops the borrowed pointers without closing what they point to. The shared request and marks are
// not touched, so requests waiting for the next opening survive.
void CLobbyMatchProcess::Reset()
{
    state = LobbyMenuState::kIdle;
    startInSubMenu = 0;
    resultReady = 0;
    outcome = pendingOutcome = LobbyMenuOutcome::kNone;
    code = pendingCode = 0;
    acknowledged = 0;
    firstCloseByte = secondCloseByte = closePanel = 0;
    pendingPreselection = 0;
    helpBar = nullptr;
    panel = nullptr;
    rootCursor.InitWithMode(1);
    subCursor.InitWithMode(1);
    visual.Clear();
    visual.Reset();
    visual.state = MenuVisualState::kIdle;
    musicLoader.Reset();
}

void CLobbyMatchProcess::Open(int32_t startInSub, CNetworkMenuHelpBar* bar, CNetworkMyCharacterPanel* characterPanel)
{
    // Must come first: it clears the start flag and both pointers that are assigned below.
    Reset();
    startInSubMenu = startInSub;
    LobbyMatchMarks& marks = GetLobbyMatchMarks();
    marks.carriedFlags[0] = marks.pendingFlags[0];
    marks.carriedFlags[1] = marks.pendingFlags[1];
    marks.roomSearchPending = 0;
    helpBar = bar;
    panel = characterPanel;
    StartMenu();
}

void CLobbyMatchProcess::ForgetLentParts()
{
    helpBar = nullptr;
    panel = nullptr;
    // The visual keeps a guide pointer of its own, so clearing the two members here would not be
    // enough to let go of the help bar.
    visual.guide = nullptr;
}

// Keeps the animations running without reading the pad or advancing the state, so nothing can be
// chosen behind what the owner shows.
void CLobbyMatchProcess::StepOwnerParts()
{
    if (panel != nullptr) panel->Update();
    StepParts();
}

void CLobbyMatchProcess::RequestCloseParts()
{
    // The bytes have to be set before CloseVisual, which reads them to decide whether the panel
    // closes too.
    SetCloseBytes(1, 1, 1);
    CloseVisual();
    acknowledged = 0;
    state = LobbyMenuState::kClosing;
}

void CLobbyMatchProcess::ReopenMenu()
{
    resultReady = 0;
    outcome = pendingOutcome = LobbyMenuOutcome::kNone;
    acknowledged = 0;
    visual.leaveAsked = 0;
    ReturnToRoot();
    // ReturnToRoot can end in the sub-menu when the start flag is set, so the guide is chosen from
    // the state it left behind.
    visual.ShowGuide(state == LobbyMenuState::kSubMenu);
}

// The menu music opens on its loader first when a mode changed it; the menu waits behind the
// loader's animation.
void CLobbyMatchProcess::StartMenu()
{
    if (GetNetworkMenuMusicWords().slot != 0) {
        musicLoader.Start();
        state = LobbyMenuState::kLoadingMusic;
        return;
    }
    SetUpMenu();
}

void CLobbyMatchProcess::SetUpMenu()
{
    // The checks run in order and a later match overrides an earlier one: with both takeEntry0 and
    // takeEntry1 set, the preselection ends as 2. A room request with target 1 gives root entry 2,
    // sub-entry 1 and preselection 4.
    CLobbyMatchRequest& request = GetLobbyMatchRequest();
    if (request.takeEntry0 != 0) {
        rootCursor.SetCursor(0);
        pendingPreselection = 1;
    }
    if (request.takeEntry1 != 0) {
        rootCursor.SetCursor(1);
        pendingPreselection = 2;
    }
    if (request.roomRequest != 0 && request.roomTarget == 0) {
        rootCursor.SetCursor(kSubMenuEntry);
        subCursor.SetCursor(0);
        pendingPreselection = 3;
    }
    if ((request.roomRequest != 0 && request.roomTarget == 1) || request.openSubMenuEntry1 != 0) {
        rootCursor.SetCursor(kSubMenuEntry);
        subCursor.SetCursor(1);
        pendingPreselection = 4;
    }
    // Each request is used once; left set, it would be taken again at the next opening. The
    // availability value is kept, as the refusal check and Draw still read it.
    request.ClearRequests();
    const bool subShown = pendingPreselection >= 3 || startInSubMenu != 0;
    visual.Setup(helpBar, RootEntry(), SubEntry(), subShown);
    if (panel != nullptr) panel->Reopen();
    state = LobbyMenuState::kSetUp;
    if (startInSubMenu != 0) {
        rootCursor.SetCursor(kSubMenuEntry);
        ReturnToRoot();
    }
}

void CLobbyMatchProcess::ReturnToRoot()
{
    if (panel != nullptr) panel->OpenIfChanged();
    // The scroll and key repeat start afresh; the entry stays.
    rootCursor.InitKeepPosition();
    rootCursor.inputMode = 1;
    state = LobbyMenuState::kRootMenu;
    if (startInSubMenu == 0) return;
    // With the start flag set, StepRoot ignores the pad, so these passes only run the visual
    // forward, up to 600 steps in one frame. A waiting preselection is taken on the first pass and
    // leaves the root state, which ends the loop early.
    for (int32_t i = 0; i < kStartInSubPasses && state == LobbyMenuState::kRootMenu; ++i) StepRoot();
    if (state != LobbyMenuState::kRootMenu) return;
    startInSubMenu = 0;
    subCursor.InitWithMode(1);
    state = LobbyMenuState::kSubMenu;
    visual.subMenuShown = 1;
    visual.ShowGuide(true);
}

void CLobbyMatchProcess::Update()
{
    if (panel != nullptr) panel->Update();
    switch (state) {
    case LobbyMenuState::kLoadingMusic:
        musicLoader.Update();
        if (musicLoader.state == CNetworkMenuBgmLoader::State::kDone) SetUpMenu();
        return;
    case LobbyMenuState::kSetUp: ReturnToRoot(); return;
    case LobbyMenuState::kRootMenu: StepRoot(); return;
    case LobbyMenuState::kSubMenu: StepSubMenu(); return;
    case LobbyMenuState::kRefusalDialog: StepDialog(); return;
    case LobbyMenuState::kPublished:
        StepParts();
        if (acknowledged == 0) return;
        acknowledged = 0;
        // The result is withdrawn while the parts close and published again on reaching kClosed,
        // so the ready flag rises a second time for the same choice.
        resultReady = 0;
        CloseVisual();
        state = LobbyMenuState::kClosing;
        return;
    case LobbyMenuState::kClosing:
        StepParts();
        // The panel is waited for only when it was asked to close; otherwise it stays open and
        // would never become idle.
        if (!visual.IsFinished() || (closePanel != 0 && !PanelIdle())) return;
        state = LobbyMenuState::kClosed;
        Publish();
        return;
    case LobbyMenuState::kClosingKeepingPanel:
        StepParts();
        if (!visual.IsFinished()) return;
        state = LobbyMenuState::kClosedKeepingPanel;
        Publish();
        return;
    case LobbyMenuState::kIdle:
    case LobbyMenuState::kClosed:
    case LobbyMenuState::kClosedKeepingPanel: return;
    }
}

// The owner's acknowledgement ends the menu from any menu state.
bool CLobbyMatchProcess::TakeAcknowledge()
{
    if (acknowledged == 0) return false;
    acknowledged = 0;
    CloseVisual();
    state = LobbyMenuState::kClosing;
    return true;
}

void CLobbyMatchProcess::StepRoot()
{
    if (TakeAcknowledge()) return;
    CPadState pad;
    // Input is ignored while a preselection waits or the menu is heading for its sub-menu, so a
    // held button cannot take another entry. The pad object stays unread then, which is why the
    // tests below check this flag first.
    const bool readInput = pendingPreselection == 0 && startInSubMenu == 0;
    if (readInput) {
        ReadOnlineMenuPad(pad);
        rootCursor.Update(kEntries, kEntries);
    }
    StepParts();
    if ((readInput && pad.IsConfirm(1)) || pendingPreselection != 0) {
        TakeEntry(RootEntry(), pendingPreselection != 0);
    } else if (readInput && pad.IsCancelPressed()) {
        // Only the outcome marks a back-out; the pending code is not set here and says nothing
        // about it.
        pendingOutcome = LobbyMenuOutcome::kBackedOut;
        SetCloseBytes(1, 1, 1);
        Publish();
        state = LobbyMenuState::kPublished;
        PlayCancelSe();
    }
}

void CLobbyMatchProcess::TakeEntry(int32_t entry, bool preselected)
{
    if (entry < 0 || entry >= kEntries) return;
    const RootEntryRule& rule = kRootEntries[entry];
    // A refused preselection is dropped with the dialog, or it would be taken again after it.
    pendingPreselection = 0;
    // Zero and above count as available. With availability -1, entry 1 is refused with dialog 167,
    // while entry 3 has no dialog number and goes through.
    if (rule.unavailableDialog != 0 && GetLobbyMatchRequest().availability < 0) {
        ShowNetworkDialog(rule.unavailableDialog, kDialogLayer, 0);
        state = LobbyMenuState::kRefusalDialog;
        PlayDecideSe();
        return;
    }
    PlayDecideSe();
    if (entry == kSubMenuEntry) {
        // A preselection keeps the sub-cursor it set.
        if (!preselected) subCursor.InitWithMode(1);
        visual.subMenuShown = 1;
        state = LobbyMenuState::kSubMenu;
        visual.ShowGuide(true);
        return;
    }
    pendingOutcome = LobbyMenuOutcome::kTaken;
    pendingCode = rule.code;
    SetCloseBytes(rule.firstClose, rule.secondClose, rule.closePanel);
    if (entry == 0 || entry == 1) GetLobbyMatchMarks().roomSearchPending = 0;
    switch (entry) {
    case kLeaveEntry:
        Publish();
        state = LobbyMenuState::kPublished;
        return;
    case kCharacterSelectEntry:
        // Calls the visual directly because CloseVisual would also close the panel: this entry's
        // row has its panel byte set.
        visual.RequestClose(0, 0);
        state = LobbyMenuState::kClosingKeepingPanel;
        return;
    default:
        CloseVisual();
        state = LobbyMenuState::kClosing;
        return;
    }
}

// Cancel is tested before confirm, so pressing both in one frame goes back to the root menu,
// whereas in the root menu confirm wins.
void CLobbyMatchProcess::StepSubMenu()
{
    if (TakeAcknowledge()) return;
    CPadState pad;
    ReadOnlineMenuPad(pad);
    subCursor.Update(kSubEntries, kSubEntries);
    StepParts();
    if (pad.IsCancelPressed()) {
        visual.subMenuShown = 0;
        ReturnToRoot();
        visual.ShowGuide(false);
        PlayCancelSe();
    } else if (pad.IsConfirm(1)) {
        pendingOutcome = LobbyMenuOutcome::kTaken;
        // The codes run against the entry order: sub-entry 0 gives 4 and sub-entry 1 gives 3.
        pendingCode = SubEntry() == 0 ? 4 : 3;
        GetLobbyMatchMarks().roomSearchPending = 0;
        SetCloseBytes(0, 0, 0);
        CloseVisual();
        state = LobbyMenuState::kClosing;
        PlayDecideSe();
    }
}

void CLobbyMatchProcess::StepDialog()
{
    StepParts();
    if (UpdateNetworkDialog()) return;
    // The answer is read before the dialog is closed. The first answer returns to the root menu;
    // the second acts like taking entry 3, with code 6 and the panel kept open.
    const bool secondAnswer = IsNetworkDialogCancelled();
    CloseNetworkDialog();
    if (!secondAnswer) {
        ReturnToRoot();
        return;
    }
    pendingOutcome = LobbyMenuOutcome::kTaken;
    pendingCode = 6;
    SetCloseBytes(0, 0, 0);
    visual.RequestClose(0, 0);
    state = LobbyMenuState::kClosingKeepingPanel;
}

void CLobbyMatchProcess::StepParts()
{
    // The visual gets -1 as its sub-entry outside the sub-menu state, including while it closes
    // after a sub-menu choice.
    visual.Update(RootEntry(), state == LobbyMenuState::kSubMenu ? SubEntry() : -1);
}

void CLobbyMatchProcess::SetCloseBytes(uint8_t first, uint8_t second, uint8_t panelByte)
{
    firstCloseByte = first;
    secondCloseByte = second;
    closePanel = panelByte;
}

// A menu left for another screen lets the guide slide out; one whose screen keeps the guide
// clears its text at once. The character panel closes with it when the next screen has none.
void CLobbyMatchProcess::CloseVisual()
{
    if (closePanel != 0 && panel != nullptr) panel->RequestClose();
    visual.RequestClose(firstCloseByte, secondCloseByte);
}

void CLobbyMatchProcess::Publish()
{
    outcome = pendingOutcome;
    code = pendingCode;
    resultReady = 1;
}

bool CLobbyMatchProcess::PanelIdle() const
{
    using enum MyCharacterPanelState;
    // A missing panel counts as idle, so a menu opened without one can still finish closing.
    return panel == nullptr || panel->state == kInactive || panel->state == kClosed;
}

void CLobbyMatchProcess::Draw()
{
    switch (state) {
    case LobbyMenuState::kLoadingMusic: musicLoader.Draw(); return;
    case LobbyMenuState::kRefusalDialog:
        visual.Draw(GetLobbyMatchRequest().availability < 0);
        DrawNetworkDialog();
        return;
    // Only kClosed draws nothing; kClosedKeepingPanel falls to the default case and the visual is
    // still drawn.
    case LobbyMenuState::kClosed: return;
    default: visual.Draw(GetLobbyMatchRequest().availability < 0); return;
    }
}
