/*
 * Runs the music window as a state machine that Update steps once a frame: opening, choosing,
 * previewing, closing, done. A confirmed entry goes through Preview, which writes the shared music
 * words at once and starts the load; the row takes the entry over when polling reports the load
 * ended. Every way out passes StartClosing, and Finish stores the music once the fade window is
 * closed. Open must come first, since Update does nothing while idle or done.
 */
#include "code/scene/networkmenucs/networkbgmselectwindow.h"

#include "code/padinput/padstate.h"
#include "code/savedata/savedatanetwork.h"
#include "code/scene/networkmenucs/networkmenubgm.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene/networkmenucs/resources/tables/bgmlist.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/netwidgets/netnowloading.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "code/scene_sub/syswindow.h"

namespace {

constexpr int32_t kWindowLayer = 500;
constexpr int32_t kResetLayer = 1116;
// Pad button bytes: 0 stops the preview, 8 leaves like cancel.
constexpr int kStopButton = 0;
constexpr int kLeaveButton = 8;

// An entry other than the one the row stands for (not chosen yet) shows in this colour.
constexpr uint32_t kUnchosenEntryColour = 0xFF64FFFFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int32_t kCursorStyle = 3;
constexpr int32_t kRowY = 340;
constexpr int32_t kArrowY = 350;

constexpr const char* kTitleText = "BGM";
constexpr const char* kRowLabelText = "Lobby / Room";
// Indexed by the window's mode; Draw shows an empty guide for a mode other than 0 or 1.
constexpr const char* kGuideTexts[] = {"Confirm: play   Stop: stop   Cancel: back", "Confirm: play   Cancel: back"};

bool IsButtonPressed(const CPadState& pad, int button)
{
    return (pad.Button(button) & kPadButtonPressed) != 0;
}

int32_t ListSize()
{
    return int32_t(GetBgmList().entries.size());
}

}  // namespace

CNetworkBgmSelectWindow::CNetworkBgmSelectWindow()
{
    entryCursor_.InitWithMode(2);
    Reset();
    // Set after Reset, which writes its own layer.
    window_.layer = kWindowLayer;
}

void CNetworkBgmSelectWindow::Reset()
{
    state_ = kIdle;
    window_.state = CNetworkFadeWindow::kClosed;
    window_.size = 0;
    window_.alpha = 0.0f;
    window_.layer = kResetLayer;
    mode_ = 0;
    rowValue_ = 0;
    previewEntry_ = 0;
    previewSide_ = -1;
    changed_ = 0;
    closeRequest_ = 0;
    decided_ = 0;
    ReleaseCursor();
}

void CNetworkBgmSelectWindow::ReleaseCursor()
{
    // Runs whether or not the cursor was loaded; the cleared flag then keeps Update and Draw away
    // from it.
    cursor_.animations.Finalize();
    cursorLoaded_ = 0;
}

bool CNetworkBgmSelectWindow::EntryExists(int32_t entry) const
{
    // An empty list has no valid entry, not even 0, so callers test here before indexing the list.
    return entry >= 0 && entry < ListSize();
}

void CNetworkBgmSelectWindow::Open(int32_t mode)
{
    if (window_.state != CNetworkFadeWindow::kClosed) return;
    LoadBgmList();
    const int32_t request = GetNetworkMenuMusicWords().request;
    int32_t index = 0;
    for (int32_t i = 0; i < ListSize(); ++i) {
        // The first match wins. With the list 41, random, none, a request for none gives index 2,
        // and an unlisted 999 leaves 0.
        if (GetBgmList().entries[size_t(i)].number == request) {
            index = i;
            break;
        }
    }
    if (ListSize() > 0) {
        entryCursor_.cursorRow = 0;
        entryCursor_.scroll = index;
    }
    rowValue_ = index;
    changed_ = 0;
    closeRequest_ = 0;
    decided_ = 0;
    mode_ = mode;
    window_.Open();
    // The highlight stands on the row at (640, 350), one layer above the window, fully opaque.
    cursor_.x = 640;
    cursor_.y = kArrowY;
    // The row's text and arrows are drawn at layer + 2, above this highlight.
    cursor_.layer = window_.layer + 1;
    cursor_.visible = 1;
    cursor_.alpha = 255;
    cursor_.SetStyle(kCursorStyle);
    cursorLoaded_ = 1;
    state_ = kOpening;
}

bool CNetworkBgmSelectWindow::Update()
{
    // The fade window moves first, so the switch sees a finished opening or closing in the same
    // frame.
    window_.Update();
    if (cursorLoaded_ != 0) cursor_.Update();
    switch (state_) {
    case kOpening:
        if (window_.state == CNetworkFadeWindow::kOpen) state_ = kChoosing;
        return true;
    case kChoosing:
        UpdateChoosing();
        return true;
    case kPreviewing:
        UpdatePreview();
        return true;
    case kClosing:
        if (window_.state == CNetworkFadeWindow::kClosed) Finish();
        return true;
    default:
        return false;
    }
}

void CNetworkBgmSelectWindow::UpdateChoosing()
{
    CPadState pad;
    ReadOnlineMenuPad(pad);
    // The cursor moves before the entry is read, so a confirm in the same frame takes the entry
    // just reached.
    MoveEntryCursor(pad);
    const int32_t entry = entryCursor_.Selected();
    if (pad.IsConfirm(1)) {
        // With nothing under the cursor a confirm is dropped and the window stays in choosing.
        if (!EntryExists(entry)) return;
        GetSaveDataNetwork().MarkListEStored(0);
        Preview(0, entry, false);
        changed_ = 1;
    } else if (pad.IsCancelPressed()) {
        Cancel();
        PlayCancelSe();
    } else if (IsButtonPressed(pad, kLeaveButton)) {
        if (mode_ == 0) PlayCancelSe();
        Cancel();
    } else if (IsButtonPressed(pad, kStopButton)) {
        StopPreview();
    } else if (closeRequest_ != 0) {
        // Reached only in a frame without a confirm, cancel, leave or stop press; the request
        // stays set until then.
        StartClosing();
    }
}

void CNetworkBgmSelectWindow::MoveEntryCursor(const CPadState& pad)
{
    // Moved from the window's own snapshot, which also serves before a controlling pad is chosen.
    const int32_t oldRow = entryCursor_.cursorRow;
    const int32_t oldScroll = entryCursor_.scroll;
    const int32_t direction = int32_t(pad.Direction() & 0xFF);
    if (direction == entryCursor_.ForwardDirection()) {
        entryCursor_.StepForward(1, ListSize(), false);
    } else if (direction == entryCursor_.BackwardDirection()) {
        entryCursor_.StepBackward(1, ListSize(), false);
    } else {
        // Without a step direction both hold counts start over, so a later press does not continue
        // an earlier hold.
        entryCursor_.forwardHold = 0;
        entryCursor_.backwardHold = 0;
    }
    entryCursor_.Clamp(1, ListSize(), oldRow, oldScroll, true);
}

void CNetworkBgmSelectWindow::StopPreview()
{
    if (previewSide_ == -1) return;
    // With no music chosen nothing plays that could be stopped.
    if (previewSide_ == 0 && GetNetworkMenuMusicWords().request == kBgmNone) return;
    // A stop leaves previewSide_ at -1 with changed_ set, the pair by which Cancel knows that the
    // music must be started again.
    StopAndCloseMenuBgm();
    previewSide_ = -1;
    changed_ = 1;
}

void CNetworkBgmSelectWindow::UpdatePreview()
{
    UpdateSharedNowLoading();
    // A close request does not wait for the load. The row value then stays old, but Finish stores
    // the music request and not the row.
    if (closeRequest_ != 0) {
        StartClosing();
        return;
    }
    // While the load goes on the poll returns true and the row value is left alone.
    if (PollBgmPreviewLoad()) return;
    rowValue_ = previewEntry_;
    // Set only by the replay from Cancel, which goes on to close; an ordinary preview returns to
    // choosing.
    if (decided_ != 0) {
        StartClosing();
    } else {
        state_ = kChoosing;
    }
}

void CNetworkBgmSelectWindow::Preview(int32_t row, int32_t entry, bool decided)
{
    state_ = kPreviewing;
    previewSide_ = row;
    decided_ = decided ? 1 : 0;
    previewEntry_ = entry;
    // A new load starts only when none is running; otherwise the music words keep their values,
    // though the state has already changed.
    if (row == 0 && GetBgmList().loaded != 0 && EntryExists(entry) && GetBgmLoadThread().IsRunning() == 0) {
        NetworkMenuMusicWords& music = GetNetworkMenuMusicWords();
        const int32_t number = GetBgmList().entries[size_t(entry)].number;
        // The loader opens the stream (a random draw for the random entry) when the music differs.
        RequestBgmPreview(0, entry);
        music.randomSlot = 0;
        music.randomPicked = number == kBgmRandom ? 1 : 0;
        music.request = number;
    }
    SetNowLoadingPriority(window_.layer + 2);
}

void CNetworkBgmSelectWindow::Cancel()
{
    // After previewing entry 0, stopping and moving to entry 2, a cancel replays entry 0, because
    // rowValue_ and not the cursor is passed on. Without a stop the window closes directly and
    // keeps the last preview.
    if (changed_ != 0 && previewSide_ == -1) {
        // The music was stopped: the row's music plays again before the window closes.
        if (EntryExists(entryCursor_.Selected())) Preview(0, rowValue_, true);
        // Must follow Preview, which sets this word to 0 when it starts a load.
        GetNetworkMenuMusicWords().randomSlot = -1;
        return;
    }
    StartClosing();
}

void CNetworkBgmSelectWindow::StartClosing()
{
    state_ = kClosing;
    // An already closed fade window is left alone; the next Update then goes straight to Finish.
    if (window_.state != CNetworkFadeWindow::kClosed) window_.Close();
}

void CNetworkBgmSelectWindow::RequestClose()
{
    // Ignored when idle or done. During opening the request waits for the choosing state.
    if (IsBusy()) closeRequest_ = 1;
}

void CNetworkBgmSelectWindow::Finish()
{
    ReleaseCursor();
    // The saved form exchanges the values of random and none, so the request must be converted
    // before it is stored.
    StoreMenuMusic(BgmChoiceToSaved(GetNetworkMenuMusicWords().request));
    state_ = kDone;
}

void CNetworkBgmSelectWindow::Draw()
{
    const int32_t modeIndex = mode_ == 0 || mode_ == 1 ? mode_ : -1;
    window_.Draw(kTitleText, modeIndex >= 0 ? kGuideTexts[modeIndex] : "", CNetworkFadeWindow::kBand, 0, 0);
    // The row, its arrows and the loading mark appear only when the window is fully open, not
    // while it fades.
    if (window_.state != CNetworkFadeWindow::kOpen) return;
    if (GetBgmLoadThread().IsRunning() != 0) DrawSharedNowLoading();
    const int32_t layer = window_.layer;
    DrawNetworkMenuTextCentered(640, 308 - window_.size / 2, kTitleText, layer + 1);
    DrawNetworkMenuText(283, kRowY, kRowLabelText, layer + 2);
    const int32_t entry = entryCursor_.Selected();
    if (EntryExists(entry)) {
        const char* name = GetBgmList().entries[size_t(entry)].name.c_str();
        // The text colour is shared by the online menu's texts, so it is put back after the name.
        const uint32_t saved = GetNetworkMenuTextState().textColour;
        SetNetworkMenuTextColor(EntryColour(entry));
        DrawNetworkMenuTextCentered(773, kRowY, name, layer + 2);
        SetNetworkMenuTextColor(saved);
        const int32_t halfWidth = GetNetworkMenuTextWidth(name) / 2;
        // The arrows keep 8 pixels from the name centred at 773: a name 100 wide puts them at 715
        // and 831.
        DrawLeftArrowIcon(765 - halfWidth, kArrowY, kWhite, layer + 2);
        DrawRightArrowIcon(781 + halfWidth, kArrowY, kWhite, layer + 2);
    }
    if (cursorLoaded_ != 0) cursor_.Render();
}

uint32_t CNetworkBgmSelectWindow::EntryColour(int32_t entry) const
{
    // rowValue_ changes only after the load, so a newly confirmed entry keeps the unchosen colour
    // until then.
    return entry == rowValue_ ? kWhite : kUnchosenEntryColour;
}
