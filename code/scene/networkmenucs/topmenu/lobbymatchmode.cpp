/*
 * Runs the online top menu as nested state machines: the wrapper steps the mode, and the mode
 * steps the menu process or, depending on its state, the replay board, the BGM window or a dialog.
 * When the menu ends, the mode leaves an exit kind, which the wrapper translates into a result and
 * publishes after taking back the lent help bar and character panel. A network problem or an
 * invitation instead sets the mode's closing flag, which its menu, board, window and question
 * states act on. A caller enters once, calls Update each frame until it returns false, and then
 * reads the result.
 */
#include "code/scene/networkmenucs/topmenu/lobbymatchmode.h"

#include "code/scene_sub/netwidgets/netillustswitcher.h"

#include <ostream>

#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/networkmenuexit.h"
#include "code/scene/networkmenucs/networkmenuleave.h"
#include "code/scene/networkmenucs/networkmenumodeswitch.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene/networkmenucs/resources/chara/netmycharapanel.h"
#include "code/scene/networkmenucs/resources/tables/bgmlist.h"
#include "code/scene/networkmenucs/topmenu/lobbymatchrequest.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/netwidgets/netentrycharacter.h"
#include "code/scene_sub/netwidgets/nethelpbar.h"
#include "code/scene_sub/netwidgets/netillustswitcher.h"
#include "code/scene_sub/netwidgets/netmenuheader.h"
#include "code/scene_sub/netwidgets/netnowloading.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "code/scene_sub/netwidgets/netsearchbanner.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "network/profile/cloudstorage.h"
#include "network/transport/netframe.h"

namespace {

// The pad button bytes that open the replay board and the BGM select window.
constexpr int kReplayBoardButton = 0;
constexpr int kBgmWindowButton = 8;
constexpr int32_t kLeaveDialog = 105;
constexpr int32_t kLeaveDialogLayer = 500;
constexpr int32_t kSaveDialog = 124;
constexpr int32_t kSaveErrorDialog = 165;
constexpr int32_t kSaveDialogLayer = 200;
constexpr int32_t kSaveNoticeFrames = 90;
constexpr int32_t kProfileSlot = 0;
constexpr int32_t kReplayBoardPriority = 600;
// Cannot clash with the other kinds: 1 stands while the menu runs, and the entries' codes 1 to 9
// give 2 to 10. The wrapper maps 12 to kDisconnected.
constexpr int32_t kLeaveExitKind = 12;
constexpr int32_t kBlackLayer = 1000;

bool Pressed(const CPadState& pad, int button)
{
    return (pad.Button(button) & kPadButtonPressed) != 0;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, LobbyModeState state) { return out << int32_t(state); }

void CLobbyMatchMode::Reset()
{
    state = LobbyModeState::kIdle;
    exitKind = pendingExitKind = 0;
    closing = 0;
    process.Reset();
    bgmWindow.Reset();
    replayBoard.Reset();
    drawDelay = 0;
    dialogCloseAsked_ = 0;
}

void CLobbyMatchMode::Enter(int32_t startInSub, CNetworkMenuHelpBar* helpBar, CNetworkMyCharacterPanel* panel)
{
    // The request's first word is the player's entry character: without one (-1) the three match
    // entries answer with their "not available" dialogs.
    GetLobbyMatchRequest().availability = GetNetworkLocalCharaSelection().entryChara;
    drawDelay = 0;
    process.Open(startInSub, helpBar, panel);
    exitKind = pendingExitKind = 1;
    closing = 0;
    dialogCloseAsked_ = 0;
    OnlineMenuReturnRecord& back = GetOnlineMenuReturnRecord();
    const bool saveProfile = back.saveProfile != 0;
    // The flag was copied out first, because the record counts for one entry only; left set, it
    // would start another save the next time the menu is entered.
    back = OnlineMenuReturnRecord{};
    if (saveProfile) {
        StartProfileSave();
    } else {
        process.visual.CloseDialog(process.state == LobbyMenuState::kSubMenu);
        state = LobbyModeState::kMenu;
    }
    RequestIllustrationOfPlayer();
}

void CLobbyMatchMode::EnterReplayBoard(CNetworkMenuHelpBar* helpBar, CNetworkMyCharacterPanel* panel)
{
    // Draw skips one call for each count, so the first frame stays empty.
    drawDelay = 1;
    process.Open(0, helpBar, panel);
    exitKind = pendingExitKind = 1;
    closing = 0;
    dialogCloseAsked_ = 0;
    replayBoard.ResetPlayerInfo();
    // The order of the checks decides: a board returning from playback wins over a requested jump,
    // the jump wins over inactiveByte, and the list is the fallback.
    if (replayBoard.state == CReplayBoard::kHandedOver) {
        // Back from the replay the board handed over: its dialog again, or the profile.
        replayBoard.ReturnFromPlayback();
    } else if (replayBoard.jumpByte != 0) {
        replayBoard.OpenAt(replayBoard.jumpState);
    } else if (replayBoard.inactiveByte != 0) {
        replayBoard.OpenAt(CReplayBoard::kClosed);
    } else {
        replayBoard.OpenAt(CReplayBoard::kList);
    }
    // Cleared after the board is opened; a request left from before would send the next
    // UpdateReplayBoard straight into the fade-out.
    replayBoard.watchRequested = 0;
    state = LobbyModeState::kReplayBoard;
}

// The menu shows the player's own character as its illustration.
void CLobbyMatchMode::RequestIllustrationOfPlayer()
{
    const int32_t chara = GetNetworkLocalCharaSelection().entryChara;
    // The illustration switcher loads the requested character and shows it.
    if (chara >= 0) RequestNetworkIllust(chara, true);
}

// Steps the current state and returns false only in kEnded. kReplayChosen does nothing and still
// returns true, so the owner has to look at state to notice a chosen replay, as the wrapper does.
bool CLobbyMatchMode::Update()
{
    switch (state) {
    case LobbyModeState::kMenu: UpdateMenu(); break;
    case LobbyModeState::kReplayBoard: UpdateReplayBoard(); break;
    case LobbyModeState::kReplayFadeOut:
        process.StepOwnerParts();
        replayBoard.Update();
        if (process.visual.IsFinished()) state = LobbyModeState::kReplayChosen;
        break;
    case LobbyModeState::kBgmWindow: UpdateBgmWindow(); break;
    case LobbyModeState::kLeaveQuestion: UpdateLeaveQuestion(); break;
    case LobbyModeState::kSavingProfile: UpdateProfileSave(); break;
    case LobbyModeState::kSaveError: UpdateSaveError(); break;
    case LobbyModeState::kClosing:
        process.Update();
        if (process.PartsClosed()) {
            // The kind takes effect here and not when it was decided, so it shows up together with
            // kEnded, after the parts have closed.
            exitKind = pendingExitKind;
            state = LobbyModeState::kEnded;
        }
        break;
    case LobbyModeState::kIdle:
    case LobbyModeState::kReplayChosen:
    case LobbyModeState::kEnded: break;
    }
    return state != LobbyModeState::kEnded;
}

void CLobbyMatchMode::UpdateMenu()
{
    if (closing != 0) {
        CloseAndEnd();
        return;
    }
    CPadState pad;
    ReadOnlineMenuPad(pad);
    CNetworkMenuHelpBar* bar = process.helpBar;
    // The two buttons are looked at before the process is stepped, so a frame that opens the board
    // or the BGM window cannot also take a menu entry. In the sub-menu both are ignored.
    if (process.state == LobbyMenuState::kRootMenu && Pressed(pad, kReplayBoardButton)) {
        if (bar != nullptr) bar->Close();
        PlayDecideSe();
        replayBoard.Open();
        state = LobbyModeState::kReplayBoard;
        return;
    }
    if (process.state == LobbyMenuState::kRootMenu && Pressed(pad, kBgmWindowButton)) {
        if (bar != nullptr) bar->Close();
        PlayDecideSe();
        bgmWindow.Open(0);
        state = LobbyModeState::kBgmWindow;
        return;
    }
    process.Update();
    if (process.resultReady == 0) return;
    if (process.outcome == LobbyMenuOutcome::kBackedOut) {
        AskLeave();
        return;
    }
    const int32_t item = process.code;
    // The process publishes these codes after its visual has closed, so the mode can end without
    // passing through kClosing. Code 10 arrives while the menu is still up, which lets the leave
    // question open over it.
    if (item >= 1 && item <= 9) {
        pendingExitKind = exitKind = item + 1;
        state = LobbyModeState::kEnded;
    } else if (item == 10) {
        if (bar != nullptr) bar->Close();
        AskLeave();
    }
}

void CLobbyMatchMode::UpdateReplayBoard()
{
    process.StepOwnerParts();
    replayBoard.Update();
    if (closing != 0) {
        if (replayBoard.infoPanelClosed == 0) replayBoard.ClosePlayerInfo();
        if (replayBoard.state != CReplayBoard::kClosed) replayBoard.Close();
        CloseAndEnd();
        return;
    }
    if (replayBoard.watchRequested != 0) {
        // The menu fades out before the replay is handed over.
        process.visual.replayChosen = 1;
        process.visual.RequestFadeOut();
        state = LobbyModeState::kReplayFadeOut;
        return;
    }
    // Tested after watchRequested, so a board that closes with a replay chosen goes to the fade
    // and not back to the menu.
    if (replayBoard.state == CReplayBoard::kClosed) BackToMenu();
}

void CLobbyMatchMode::UpdateBgmWindow()
{
    process.StepOwnerParts();
    // Asked again on each step while the window is busy; the mode's own closing waits until the
    // window has gone.
    if (closing != 0 && bgmWindow.IsBusy()) bgmWindow.RequestClose();
    bgmWindow.Update();
    if (bgmWindow.IsBusy()) return;
    bgmWindow.Reset();
    if (closing != 0) {
        CloseAndEnd();
        return;
    }
    BackToMenu();
}

// Returns false when the mode is not closing, and the caller then handles the dialog's answer as
// usual. True means that the frame is used up: either the window is still closing, or it has gone
// and the mode has moved on to kClosing.
bool CLobbyMatchMode::CloseDialogForClosing()
{
    if (closing == 0) return false;
    // The flag is set only when the close request was accepted, so a refused request is repeated
    // on the next frame and an accepted one is not sent twice.
    if (dialogCloseAsked_ == 0 && CloseNetworkDialogWindow()) dialogCloseAsked_ = 1;
    if (UpdateNetworkDialog()) return true;
    CloseNetworkDialog();
    dialogCloseAsked_ = 0;
    CloseAndEnd();
    return true;
}

void CLobbyMatchMode::UpdateLeaveQuestion()
{
    process.StepOwnerParts();
    if (CloseDialogForClosing()) return;
    if (UpdateNetworkDialog()) return;
    // The question's answer 2 is its first choice, yes.
    const bool leave = IsNetworkDialogCancelled();
    CloseNetworkDialog();
    if (leave) {
        // Only the pending kind is set; exitKind takes it over at the end of kClosing.
        pendingExitKind = kLeaveExitKind;
        CloseAndEnd();
        return;
    }
    // Clears the published result. With resultReady still set, UpdateMenu would open the leave
    // question again at once.
    process.ReopenMenu();
    exitKind = 1;
    process.visual.CloseDialog(false);
    state = LobbyModeState::kMenu;
}

void CLobbyMatchMode::UpdateProfileSave()
{
    process.StepOwnerParts();
    // The return value is not used, because the upload and not the dialog decides when this state
    // ends.
    UpdateNetworkDialog();
    if (PollCloudStorageRequest(kProfileSlot)) return;
    if (GetCloudSlotResult(kProfileSlot) < 0) {
        // The slot is freed before the question appears, since a retry starts its upload in the
        // same slot.
        ReleaseCloudSlot(kProfileSlot);
        ShowNetworkDialog(kSaveErrorDialog, kSaveDialogLayer, 0);
        state = LobbyModeState::kSaveError;
        return;
    }
    // The save notice stays until it has been shown long enough to be read.
    if (CloseNetworkNoticeAfter(kSaveNoticeFrames)) return;
    // Held until the notice has gone, because the checks above read the slot again on each frame
    // of that wait.
    ReleaseCloudSlot(kProfileSlot);
    CloseNetworkDialog();
    const int32_t before = GetNetworkLocalCharaSelection().entryChara;
    ChooseEntryCharacter(true);
    // The choice just made may have picked another character; the illustration is requested again
    // only when it did.
    if (GetNetworkLocalCharaSelection().entryChara != before) RequestIllustrationOfPlayer();
    exitKind = 1;
    process.visual.CloseDialog(false);
    state = LobbyModeState::kMenu;
}

void CLobbyMatchMode::UpdateSaveError()
{
    process.StepOwnerParts();
    if (CloseDialogForClosing()) return;
    if (UpdateNetworkDialog()) return;
    // As in the leave question, this answer is the dialog's first choice, here yes to another try.
    const bool retry = IsNetworkDialogCancelled();
    CloseNetworkDialog();
    if (retry) {
        // Sets the state itself, so a retry that cannot start lands back in kSaveError with a new
        // dialog.
        StartProfileSave();
        return;
    }
    pendingExitKind = kLeaveExitKind;
    CloseAndEnd();
}

void CLobbyMatchMode::BackToMenu()
{
    exitKind = 1;
    process.visual.CloseDialog(false);
    // UpdateMenu closed the help bar when it opened the board or the window, so the guide must be
    // brought back, for the menu level the process is on.
    process.visual.ShowGuide(process.state == LobbyMenuState::kSubMenu);
    state = LobbyModeState::kMenu;
}

// Only begins the closing: kClosing then steps the process until its parts have closed. An exit
// with a kind of its own must set pendingExitKind before the call.
void CLobbyMatchMode::CloseAndEnd()
{
    process.RequestCloseParts();
    state = LobbyModeState::kClosing;
}

// Serves both the first try and the retry. An upload that cannot even start leads to the same
// question as one that fails later, and the state is set on either path, so callers must not set
// one afterwards.
void CLobbyMatchMode::StartProfileSave()
{
    if (UploadProfileToCloud(kProfileSlot)) {
        ShowNetworkDialog(kSaveDialog, kSaveDialogLayer, 0);
        state = LobbyModeState::kSavingProfile;
        return;
    }
    ReleaseCloudSlot(kProfileSlot);
    ShowNetworkDialog(kSaveErrorDialog, kSaveDialogLayer, 0);
    state = LobbyModeState::kSaveError;
}

void CLobbyMatchMode::AskLeave()
{
    ShowNetworkDialog(kLeaveDialog, kLeaveDialogLayer, 0);
    process.visual.leaveAsked = 1;
    state = LobbyModeState::kLeaveQuestion;
}

void CLobbyMatchMode::Draw()
{
    if (drawDelay > 0) {
        --drawDelay;
        return;
    }
    process.Draw();
    switch (state) {
    case LobbyModeState::kReplayBoard:
    case LobbyModeState::kReplayFadeOut:
    // The board stays on screen through the fade and after it, until the wrapper's owner moves on.
    case LobbyModeState::kReplayChosen: replayBoard.Draw(kReplayBoardPriority); break;
    case LobbyModeState::kBgmWindow: bgmWindow.Draw(); break;
    case LobbyModeState::kLeaveQuestion:
    case LobbyModeState::kSavingProfile:
    case LobbyModeState::kSaveError: DrawNetworkDialog(); break;
    default: break;
    }
}

void CLobbyMatchModeWrapper::Reset()
{
    state = LobbyWrapperState::kIdle;
    result = pendingResult = kNoResult;
    modeWord = kModeClosed;
    blackScreen = 0;
    helpBar = nullptr;
    panel = nullptr;
    bgmWait = 0;
    mode.Reset();
}

// The result reads kRunning from here on; the reason for ending collects in pendingResult and is
// copied over at the very end.
void CLobbyMatchModeWrapper::Begin()
{
    blackScreen = 0;
    bgmWait = 0;
    result = pendingResult = kRunning;
    modeWord = kModeOpened;
}

void CLobbyMatchModeWrapper::Enter(int32_t startInSub, CNetworkMenuHelpBar* bar,
                                   CNetworkMyCharacterPanel* characterPanel)
{
    Begin();
    helpBar = bar;
    panel = characterPanel;
    mode.Enter(startInSub, bar, characterPanel);
    state = LobbyWrapperState::kRunning;
}

void CLobbyMatchModeWrapper::EnterReplayBoard(CNetworkMenuHelpBar* bar, CNetworkMyCharacterPanel* characterPanel)
{
    Begin();
    helpBar = bar;
    panel = characterPanel;
    mode.EnterReplayBoard(bar, characterPanel);
    state = LobbyWrapperState::kRunning;
}

bool CLobbyMatchModeWrapper::Update()
{
    switch (state) {
    case LobbyWrapperState::kRunning: return UpdateRunning();
    case LobbyWrapperState::kEnding:
        mode.Update();
        // With closing at 1, as UpdateRunning sets it, the condition calls mode.Update a second
        // time in the frame, unless the first call ended the mode or the process is in
        // kLoadingMusic.
        if (mode.state == LobbyModeState::kEnded ||
            (mode.process.state != LobbyMenuState::kLoadingMusic && (mode.closing == 0 || !mode.Update()))) {
            HandOver();
        }
        return true;
    case LobbyWrapperState::kHandingOver:
        // The process has let go of the bar and the panel by now, so the wrapper steps them
        // itself.
        if (helpBar != nullptr) helpBar->Update();
        if (panel != nullptr) panel->Update();
        if (bgmWait != 0) {
            UpdateSharedNowLoading();
            if (PollBgmPreviewLoad()) return true;
        }
        // Result and return value change in the same call. HandOver's own frame still returned
        // true, so the result comes one frame later at the earliest, and later still while the
        // music loads.
        result = pendingResult;
        state = LobbyWrapperState::kDone;
        return false;
    case LobbyWrapperState::kIdle:
    case LobbyWrapperState::kDone: return false;
    }
    return false;
}

bool CLobbyMatchModeWrapper::UpdateRunning()
{
    // A lost connection ends the mode with its reason: storefront error, link lost, storefront lost.
    Result problem = kNoResult;
    switch (static_cast<NetworkProblem>(GetNetworkProblemKindShort())) {
    case NetworkProblem::kStorefrontError: problem = kStorefrontError; break;
    case NetworkProblem::kConnectionLost: problem = kLinkLost; break;
    case NetworkProblem::kSecondLoss: problem = kStorefrontLost; break;
    default: break;
    }
    // An invitation while the player is in no session ends the menu to follow it; one that
    // arrives during a match is dropped by the network layer and never pending here.
    if (problem == kNoResult && IsLobbyJoinRequestPending()) problem = kLobbyInvitation;
    // The reason is fixed here: kEnding does not come back to these checks, so a second problem
    // during the closing does not replace the first.
    if (problem != kNoResult) {
        pendingResult = problem;
        mode.closing = 1;
        state = LobbyWrapperState::kEnding;
        return true;
    }
    mode.Update();
    // The mode never reaches kEnded by this way, so it has to be checked separately.
    if (mode.state == LobbyModeState::kReplayChosen) {
        pendingResult = kReplayChosen;
        HandOver();
        return true;
    }
    if (mode.state != LobbyModeState::kEnded) return true;
    const int32_t kind = mode.exitKind;
    // The entries' exit kinds map onto the results in their order.
    if (kind >= 2 && kind <= 6) {
        // Relies on the results being numbered in the order of the kinds: kind 2 gives
        // kCasualMatch itself and kind 6 the value four above it.
        pendingResult = Result(kCasualMatch + (kind - 2));
    } else if (kind == 7) {
        pendingResult = kCharacterSelect;
        blackScreen = 1;
    } else if (kind >= 8 && kind <= 10) {
        pendingResult = Result(kRankingList + (kind - 8));
    } else if (kind == 12) {
        pendingResult = kDisconnected;
    } else {
        pendingResult = kOtherExit;
    }
    HandOver();
    return true;
}

// The help bar and the character panel go back to the online menu, which shows them over the
// screen that follows.
void CLobbyMatchModeWrapper::HandOver()
{
    // Read before ForgetLentParts, which clears the process's pointers.
    if (mode.process.helpBar != nullptr) helpBar = mode.process.helpBar;
    if (mode.process.panel != nullptr) panel = mode.process.panel;
    mode.process.ForgetLentParts();
    // Remembers whether a preview is still loading; if so, kHandingOver holds the result back and
    // shows the loading sign.
    bgmWait = PollBgmPreviewLoad() ? 1 : 0;
    // The header's sub-menu band, unfolded while row 2 was highlighted, folds with the menu. It
    // folds at once rather than by a close request, which would stay pending while the band
    // unfolds and then fold the header the next screen opens.
    CNetworkMenuHeader::Get().FoldSubMenu();
    SetNowLoadingPriority(900);
    state = LobbyWrapperState::kHandingOver;
}

void CLobbyMatchModeWrapper::Draw()
{
    mode.Draw();
    // A search going on in the background shows its banner over the menu.
    UpdateSearchingBanner();
    DrawSearchingBanner();
    // In these two states the process no longer holds the bar, so it would vanish before the next
    // screen if the wrapper did not draw it.
    if ((state == LobbyWrapperState::kHandingOver || state == LobbyWrapperState::kDone) && helpBar != nullptr) {
        helpBar->Draw();
    }
    if (bgmWait != 0) DrawSharedNowLoading();
    // The flag is cleared by Begin and Reset and not when Update returns false, so the picture
    // stays black after the result is out.
    if (blackScreen != 0) DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF000000u, kBlackLayer, true);
}
