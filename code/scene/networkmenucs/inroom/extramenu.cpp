/*
 * Runs the in-room extra menu: a fading window of twelve slots, some of which can be hidden, and
 * the windows and dialogs they open. Update hands each frame to the first open sub-window in a
 * fixed order, and the menu reads the pad when none of them is open. Choose records the slot and
 * opens what belongs to it. Closing with a choice sets closeRequest_, after which GetResult turns
 * the slot into the item id for the caller. Items must be hidden before Open, which computes the
 * window's height from them.
 */
#include "code/scene/networkmenucs/inroom/extramenu.h"

#include <cstring>

#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/inroom/inroomdialog.h"
#include "code/scene/networkmenucs/inroom/trainingwait.h"
#include "code/scene/networkmenucs/networkmenuresource.h"
#include "code/scene/networkmenucs/resources/widgets/netmenudraw.h"
#include "code/scene/optioncs/padsetcs.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "network/match/matchrecords.h"
#include "network/room/networkroom.h"
#include "network/room/roombattle.h"
#include "network/room/sessionsequence.h"
#include "network/transport/netframe.h"
#include "platform/storefront/steam.h"

namespace {

// Slot, item and text row are three separate numbers. The third slot, for example, is slot 2,
// reports item 10 and shows text row 12.
struct ExtraMenuSlot {
    int32_t item;
    int32_t textRow;
};
// The slots in display order: the item id each reports and its text row (slot 11's row depends on
// whether the local member owns the room).
constexpr ExtraMenuSlot kMenuSlots[kExtraMenuSlots] = {
    {0, 0}, {1, 0}, {10, 12}, {6, 5}, {7, 6}, {5, 1}, {2, 2}, {8, 7}, {9, 8}, {11, 13}, {3, 10}, {4, 4},
};
// These constants index kMenuSlots and are the cases of Choose, so reordering the table means
// renumbering them as well.
constexpr int32_t kMenuSlotMembers = 0, kMenuSlotProfiles = 1;
constexpr int32_t kMenuSlotTraining = 2, kMenuSlotSettingWindow = 3, kMenuSlotSettingChange = 4, kMenuSlotInvite = 5;
constexpr int32_t kMenuSlotKick = 6, kMenuSlotMusic = 7, kMenuSlotPad = 8, kMenuSlotKeyboard = 9, kMenuSlotLeaveSeats = 10;
constexpr int32_t kMenuSlotLeaveRoom = 11;
constexpr int32_t kMenuOwnerLeaveText = 3;
constexpr uint32_t kMenuWhite = 0xFFFFFFFFu, kMenuGrey = 0xFF808080u;
constexpr int32_t kMenuLeaveDialog = 164, kMenuOwnerLeaveDialog = 72, kMenuMemberLeaveDialog = 73;
constexpr int32_t kMenuTrainingLayer = 900;
constexpr int32_t kMenuEndReasonLeave = ProblemCode(NetworkProblem::kSeatGivenUp);
constexpr RoomMessageCode kMenuCodeLeaveSeats = RoomMessageCode::kSpectateRequest;
constexpr int32_t kMenuGuideRow = 12;
// Over the after-battle screens the menu shows its other key guide.
constexpr int32_t kMenuGuideRowAfterBattle = 19;
// The menu itself uses its layer plus 1 for the cursor and plus 2 for the captions, so sub-screens
// at plus 10 stay clear of both.
constexpr int32_t kMenuSettingLayerOffset = 10;
// The menu's top strip stands above the band, half the band's height over y 319.
constexpr int32_t kMenuBarTop = 319;
// The smallest dialog cursor (384 pixels), centred on the items.
constexpr int32_t kMenuCursorStyle = 0, kMenuCursorX = 640;

// Draw and Choose both ask this, so an item shown grey is also one that refuses to be chosen.
bool SlotGreyed(int32_t slot, const CNetworkRoom& room)
{
    if (slot == kMenuSlotTraining) return room.State() != RoomState::kInRoom;
    if (slot == kMenuSlotSettingChange) return !RoomSettingsMayChange(room);
    return false;
}

}

// Gives -1 for an id that is not in the table, which HideItem then ignores.
int32_t ExtraMenuSlotOfItem(int32_t item)
{
    for (int32_t slot = 0; slot < kExtraMenuSlots; ++slot)
        if (kMenuSlots[slot].item == item) return slot;
    return -1;
}

int32_t ExtraMenuItemOfSlot(int32_t slot)
{
    return slot >= 0 && slot < kExtraMenuSlots ? kMenuSlots[slot].item : -1;
}

// One member row in use with a phase other than 3 is enough to block a change; unused rows do not
// count. After that the match kind has to be 0, 1 or -1.
bool RoomSettingsMayChange(const CNetworkRoom& room)
{
    for (int32_t r = 0; r < kRoomRows; ++r) {
        const CRoomMemberConnection& row = room.Row(r);
        if (row.InUse() && row.phase != 3) return false;
    }
    const int32_t kind = room.MatchKind();
    return kind == 0 || kind == 1 || kind == -1;
}

// Bytes 4 and 6 are the variable ones. They are 0 for an owner whose open flags lack
// kOpenNoOwnerView and 1 for everyone else; the other ten bytes are fixed.
std::array<uint8_t, 12> ExtraMenuExitParams(const CNetworkRoom& room)
{
    const uint8_t keepsRoom = room.IsOwner() && (room.OpenFlags() & CNetworkRoom::kOpenNoOwnerView) == 0 ? 0 : 1;
    return {1, 0, 0, 0, keepsRoom, 1, keepsRoom, 0, 0, 0, 1, 0};
}

CPlayerMatchExtraMenu::CPlayerMatchExtraMenu()
{
    Reset();
}

CPlayerMatchExtraMenu::~CPlayerMatchExtraMenu() = default;

// Pass true when the menu closes over an open pad screen, so that its page is stored before the
// release. A keyboard screen is released without such a step. With neither screen open nothing
// happens.
void CPlayerMatchExtraMenu::ReleaseSettingScreens(bool applyAssignments)
{
    // A pad screen that closes early keeps what the player changed so far.
    if (padSetting_ && applyAssignments) padSetting_->StorePage();
    if (padSetting_) padSetting_->Release();
    padSetting_.reset();
    if (keyboardSetting_) keyboardSetting_->Release();
    keyboardSetting_.reset();
}

// Leaves hidden_ untouched, so items hidden once stay hidden through later resets and openings.
// The layers do go back to their defaults, which is why SetLayers has to come after this.
void CPlayerMatchExtraMenu::Reset()
{
    ReleaseSettingScreens(false);
    ReleaseNetworkDialogCursor(cursorAnime_);
    window_ = CNetworkFadeWindow{};
    window_.layer = kLayer;
    memberList_.Reset();
    settingWindow_.window = CNetworkFadeWindow{};
    settingWindow_.window.layer = CPlayerMatchRoomSetingWindow::kLayer;
    settingList_.Reset();
    change_.Reset();
    musicWindow_.Reset();
    closeRequest_ = kCloseNone;
    closing_ = closingForTraining_ = leaveDialog_ = settingChange_ = overlay_ = sharedDialog_ = 0;
    cursor_.InitWithMode(1);
    chosenSlot_ = -1;
    sceneStateAtOpen_ = 0;
}

// The screens opened from Choose take their layer from the menu's own layer, so menuLayer moves
// them too; dialogLayer reaches the setting window alone.
void CPlayerMatchExtraMenu::SetLayers(int32_t menuLayer, int32_t dialogLayer)
{
    window_.layer = menuLayer;
    settingWindow_.window.layer = dialogLayer;
}

// Does nothing unless the window is fully closed (state 0). The scene state given here is kept,
// and Update closes everything as soon as it is told a different one.
void CPlayerMatchExtraMenu::Open(int32_t sceneState)
{
    if (window_.state != 0) return;
    window_.Open();
    closeRequest_ = kCloseNone;
    closing_ = overlay_ = settingChange_ = leaveDialog_ = closingForTraining_ = sharedDialog_ = 0;
    sceneStateAtOpen_ = sceneState;
    musicWindow_.Reset();
    settingList_.Reset();
    ReleaseSettingScreens(false);
    cursor_.InitWithMode(1);
    cursor_.SetCursor(0);
    ReleaseNetworkDialogCursor(cursorAnime_);
    cursorAnime_.SetStyle(kMenuCursorStyle);
    cursorAnime_.visible = 1;
    int32_t hiddenCount = 0;
    for (uint8_t h : hidden_) hiddenCount += h ? 1 : 0;
    // Hidden slots take no room: with two hidden, the window is ten slot heights tall and is
    // centred on kCentreY. The size is not computed again while the menu is open.
    window_.targetSize = (kExtraMenuSlots - hiddenCount) * kSlotHeight;
    window_.y = kCentreY - window_.targetSize / 2;
}

// A cancelled menu gives -1, just like one still open. After a kick, chosenSlot_ is still slot 6,
// so the result is item 2.
int32_t CPlayerMatchExtraMenu::GetResult() const
{
    if (closeRequest_ != kCloseChosen) return -1;
    return ExtraMenuItemOfSlot(chosenSlot_);
}

void CPlayerMatchExtraMenu::CloseSharedDialog()
{
    if (sharedDialog_ || leaveDialog_) {
        if (!CloseNetworkDialogWindow()) CloseNetworkDialog();
        sharedDialog_ = 0;
    }
}

// closing_ makes repeated calls harmless until Open or Reset clears it. The member list is told to
// close too, since it may be open over the menu.
void CPlayerMatchExtraMenu::Close()
{
    if (window_.state == 0 || closing_) return;
    window_.Close();
    CloseSharedDialog();
    ReleaseSettingScreens(true);
    memberList_.Close();
    closing_ = 1;
}

// Update calls this on each frame while the scene state differs, so it has to stand repetition.
// Close returns early once the menu is closing, hence the sub-windows are closed here again on
// their own.
void CPlayerMatchExtraMenu::CloseAll()
{
    Close();
    memberList_.Close();
    if (settingWindow_.IsOpen()) settingWindow_.Close();
    if (musicWindow_.IsBusy()) musicWindow_.RequestClose();
    // A rule change under way ends without a result.
    if (settingChange_) settingList_.Abort();
    ReleaseSettingScreens(true);
    CloseSharedDialog();
}

void CPlayerMatchExtraMenu::HideItem(int32_t item)
{
    const int32_t slot = ExtraMenuSlotOfItem(item);
    if (slot >= 0) hidden_[size_t(slot)] = 1;
}

// Covers the same sub-windows that Update steps ahead of the menu's own input, so a new one has to
// be added in both places.
bool CPlayerMatchExtraMenu::HasSubWindow() const
{
    return leaveDialog_ || settingChange_ || overlay_ || padSetting_ || keyboardSetting_ || musicWindow_.IsBusy() ||
           settingWindow_.IsOpen() || memberList_.IsOpen() || sharedDialog_;
}

// Does not move if the current slot is visible. Adding kExtraMenuSlots before the remainder keeps
// the sum from going negative: from slot 0 upwards (0 - 1 + 12) % 12 gives 11, and from slot 11
// downwards (11 + 1 + 12) % 12 gives 0.
void CPlayerMatchExtraMenu::SkipHiddenSlots(int32_t direction)
{
    const int32_t step = direction < 0 ? -1 : 1;
    int32_t slot = cursor_.Selected();
    // One lap at most: with every slot hidden the cursor stays where it is.
    for (int32_t walked = 0; walked < kExtraMenuSlots && hidden_[size_t(slot)]; ++walked)
        slot = (slot + step + kExtraMenuSlots) % kExtraMenuSlots;
    cursor_.SetCursor(slot);
}

// Counts the visible slots above this one. With slot 2 hidden, slot 5 has index 4, so the captions
// and the cursor close the gap in the same way.
int32_t CPlayerMatchExtraMenu::VisibleIndex(int32_t slot) const
{
    int32_t index = 0;
    for (int32_t s = 0; s < slot; ++s) index += hidden_[size_t(s)] ? 0 : 1;
    return index;
}

void CPlayerMatchExtraMenu::Update(CNetworkRoom& room, CPlayerMatchStartTrainingWait& training, int32_t sceneState)
{
    cursorAnime_.Update();
    window_.Update();
    if (sceneState != sceneStateAtOpen_) CloseAll();
    // Runs without any input as well, because Open puts the cursor on slot 0, which may be hidden.
    SkipHiddenSlots(1);
    // Once training has been chosen the window still fades out, but no sub-window or input is
    // stepped any more.
    if (closingForTraining_) return;
    if (leaveDialog_) {
        StepLeaveDialog(room);
    } else if (settingChange_) {
        StepSettingChange(room);
    } else if (overlay_) {
        if (!plx::Steam::IsOverlayActive()) overlay_ = 0;
    } else if (padSetting_ || keyboardSetting_) {
        // At most one of the two screens exists, since Choose releases both before it creates
        // either.
        CButtonSetScreen* screen = padSetting_ ? static_cast<CButtonSetScreen*>(padSetting_.get()) : keyboardSetting_.get();
        screen->Update();
        if (screen->finished != 0) ReleaseSettingScreens(false);
    } else if (musicWindow_.IsBusy()) {
        musicWindow_.Update();
    } else if (settingWindow_.IsOpen()) {
        settingWindow_.Update();
    } else if (memberList_.IsOpen()) {
        memberList_.Update(room);
        // A list that closed after a kick takes the whole menu with it; closed in another way, it
        // leads back to the menu.
        if (!memberList_.IsOpen() && memberList_.closeResult == CPlayerMatchMemberList::kCloseKicked) {
            closeRequest_ = kCloseChosen;
            CloseAll();
        }
    } else if (sharedDialog_) {
        const int32_t answer = StepInRoomDialog();
        if (answer < 0) return;
        // A negative answer means the dialog is still open, and 2 is the one that accepts. Other
        // answers close the dialog and leave the menu up.
        if (answer == 2) {
            closeRequest_ = kCloseChosen;
            CloseAll();
        }
        CloseNetworkDialog();
        sharedDialog_ = 0;
    } else if (window_.state == 2 && closeRequest_ == kCloseNone) {
        MenuInput(room, training);
    }
}

// On acceptance the end code, the leaving mark, the exit parameters and the request flag are all
// set before the message goes to the owner. Any other answer returns to the menu with nothing
// changed.
void CPlayerMatchExtraMenu::StepLeaveDialog(CNetworkRoom& room)
{
    const int32_t answer = StepInRoomDialog();
    if (answer < 0) return;
    CloseNetworkDialog();
    leaveDialog_ = 0;
    if (answer != 2) return;
    NetworkLayerStatus& status = GetNetworkLayerStatus();
    // An end code that is already set is kept, so an earlier reason is not replaced by the leave.
    if (status.battleEndCode == 0) status.battleEndCode = kMenuEndReasonLeave;
    const uint16_t local = room.LocalIndex();
    // LocalIndex may lie outside the rows, so it is checked before it is used as an index.
    if (local < kRoomRows) room.Row(local).leaving = 1;
    room.Flags().exitParams = ExtraMenuExitParams(room);
    closeRequest_ = kCloseChosen;
    Close();
    // The room waits for the owner's answer (156) before it takes the member back after the match.
    room.Flags().spectateRequest = 1;
    // The owner's own message goes through its own queue.
    room.SendToOwner(kMenuCodeLeaveSeats);
}

// Works in two phases under the same settingChange_ flag: first the list is edited, then change_
// carries a published change to its end. While change_ is not idle the list is not stepped.
void CPlayerMatchExtraMenu::StepSettingChange(CNetworkRoom& room)
{
    // A published change is still on its way to the game session (notice, error dialogs).
    if (change_.State() != CNetworkRoomSettingChangeDialog::kIdle) {
        if (change_.Update()) return;
        change_.Reset();
        settingChange_ = 0;
        return;
    }
    CPlayerMatchRoomSettings& current = GetCurrentRoomSettings();
    if (settingList_.Update(current)) return;
    bool published = false;
    if (settingList_.Result() == CNetworkRoomSettingList::kResultApply) {
        // The edit goes into a copy, so the current settings stay as they were if nothing is
        // published.
        CPlayerMatchRoomSettings changed;
        changed.CopyFrom(current);
        bool rulesChanged = false;
        for (int32_t row = 0; row < kRoomSettingRuleRows; ++row) {
            // The record keeps rule word N in its word N - 1.
            int32_t& rule = changed.rules[RoomSettingRowRuleWord(row) - 1];
            const int32_t value = settingList_.GetRuleValue(row);
            rulesChanged = rulesChanged || rule != value;
            rule = value;
        }
        // Only the rule block travels; a change that leaves every rule as it was sends nothing.
        uint8_t delta[1024];
        // Length 0 covers both unchanged rules and a delta that wrote nothing; in either case
        // neither the room nor the current settings are touched.
        const size_t length = rulesChanged ? changed.WriteDelta(2, delta, sizeof delta) : 0;
        if (length != 0) {
            room.PublishRoomSettings(delta, uint32_t(length));
            // The local settings take in the same bytes that were published, so both come from one
            // delta.
            current.ReadDelta(delta, length);
            published = true;
        }
    }
    settingList_.Close();
    settingList_.Reset();
    if (published) {
        // The game session's searchable description follows the change.
        change_.Apply();
        // Returns with settingChange_ still set, so the next frame goes to change_ instead of the
        // menu.
        return;
    }
    settingChange_ = 0;
}

// The cursor sound is decided after hidden slots have been skipped. If slot 0 is the only visible
// one, a step to slot 1 wraps round to 0 again and stays silent. A confirm is handled before a
// cancel in the same frame.
void CPlayerMatchExtraMenu::MenuInput(CNetworkRoom& room, CPlayerMatchStartTrainingWait& training)
{
    const int32_t before = cursor_.Selected();
    cursor_.soundOn = 0;
    cursor_.Update(kExtraMenuSlots, kExtraMenuSlots);
    if (cursor_.Selected() != before) SkipHiddenSlots(cursor_.lastDirection < 0 ? -1 : 1);
    if (cursor_.Selected() != before) PlayCursorSe();
    CPadState pad;
    ReadMenuPad(pad);
    if (pad.IsConfirm(1)) {
        Choose(cursor_.Selected(), room, training);
        return;
    }
    if (pad.IsCancelPressed()) {
        PlayCancelSe();
        closeRequest_ = kCloseCancel;
        Close();
    }
}

void CPlayerMatchExtraMenu::Choose(int32_t slot, CNetworkRoom& room, CPlayerMatchStartTrainingWait& training)
{
    // Hidden and greyed slots are refused before chosenSlot_ changes and before the decide sound
    // plays.
    if (slot < 0 || slot >= kExtraMenuSlots || hidden_[size_t(slot)] || SlotGreyed(slot, room)) return;
    chosenSlot_ = slot;
    PlayDecideSe();
    const int32_t subLayer = window_.layer + kMenuSettingLayerOffset;
    switch (slot) {
    case kMenuSlotMembers: memberList_.Open(CPlayerMatchMemberList::kModeView); break;
    case kMenuSlotProfiles: memberList_.Open(CPlayerMatchMemberList::kModeProfile); break;
    case kMenuSlotTraining:
        room.Flags().trainingRequested = 1;
        training.Start(CPlayerMatchStartTrainingWait::Kind::kFromExtraMenu);
        training.layer = kMenuTrainingLayer;
        SetNowLoadingMessage(kMenuTrainingLayer);
        // This flag stops Draw and the sub-window steps from the next call on, while the training
        // wait takes over the screen.
        closingForTraining_ = 1;
        closeRequest_ = kCloseChosen;
        Close();
        break;
    case kMenuSlotSettingWindow:
        if (!settingWindow_.IsOpen()) settingWindow_.Open();
        break;
    case kMenuSlotSettingChange:
        settingList_.Open(subLayer, GetCurrentRoomSettings());
        settingChange_ = 1;
        break;
    case kMenuSlotInvite:
        // Holds back the menu's input until Update finds that Steam reports its overlay as
        // inactive.
        overlay_ = 1;
        plx::Steam::GetInstance().OpenInviteOverlay();
        break;
    case kMenuSlotKick: memberList_.Open(CPlayerMatchMemberList::kModeKick); break;
    case kMenuSlotMusic: musicWindow_.Open(1); break;
    case kMenuSlotPad:
        ReleaseSettingScreens(false);
        padSetting_ = std::make_unique<CPadSetCS>();
        padSetting_->layer = subLayer;
        // Without a controlling pad (a negative number) the screen keeps the pad its first column
        // already has.
        if (GetControllingPad() >= 0) padSetting_->SetColumnPad(0, GetControllingPad());
        padSetting_->Open();
        break;
    case kMenuSlotKeyboard:
        ReleaseSettingScreens(false);
        keyboardSetting_ = std::make_unique<CKeyboardSetCS>();
        keyboardSetting_->layer = subLayer;
        keyboardSetting_->SetPlayerColumns();
        keyboardSetting_->Open();
        break;
    case kMenuSlotLeaveSeats:
        dialogSerial_ = ShowNetworkDialog(kMenuLeaveDialog, 0, subLayer);
        // Leaving the seats has its own flag because acceptance needs the work in StepLeaveDialog.
        // Leaving the room uses sharedDialog_, where acceptance just closes the menu with item 4
        // as the result.
        leaveDialog_ = 1;
        break;
    case kMenuSlotLeaveRoom:
        dialogSerial_ = ShowNetworkDialog(room.IsOwner() ? kMenuOwnerLeaveDialog : kMenuMemberLeaveDialog, 0, subLayer);
        sharedDialog_ = 1;
        break;
    default: break;
    }
}

// Follows the order of Update for the sub-windows, with the two dialogs tested together. The empty
// overlay branch is needed: it keeps subActive true, so the key guide stays hidden behind the
// overlay.
void CPlayerMatchExtraMenu::Draw(const CNetworkRoom& room)
{
    if (closingForTraining_) return;
    bool subActive = true;
    if (leaveDialog_ || sharedDialog_) {
        DrawNetworkDialog();
    } else if (settingChange_) {
        settingList_.Draw();
    } else if (overlay_) {
    } else if (padSetting_) {
        padSetting_->Draw();
    } else if (keyboardSetting_) {
        keyboardSetting_->Draw();
    } else if (musicWindow_.IsBusy()) {
        musicWindow_.Draw();
    } else if (settingWindow_.IsOpen()) {
        settingWindow_.Draw();
    } else if (memberList_.IsOpen()) {
        memberList_.Draw(room);
    } else {
        subActive = false;
    }
    const char* guide =
        subActive ? nullptr : GetOldKeyText(NetworkKeyGuideMode() != 0 ? kMenuGuideRowAfterBattle : kMenuGuideRow);
    DrawFrameBar();
    window_.Draw("", guide != nullptr ? guide : "", 1, 256, window_.targetSize);
    // Captions and cursor wait for window state 2, the same state in which Update accepts input.
    if (window_.state != 2 || memberList_.IsOpen()) return;
    for (int32_t slot = 0; slot < kExtraMenuSlots; ++slot) {
        if (hidden_[size_t(slot)]) continue;
        const int32_t row = slot == kMenuSlotLeaveRoom && room.IsOwner() ? kMenuOwnerLeaveText : kMenuSlots[slot].textRow;
        NetworkMenuTextState& text = GetNetworkMenuTextState();
        text.textColour = SlotGreyed(slot, room) ? kMenuGrey : kMenuWhite;
        const char* caption = GetExtraMenuText(row);
        DrawNetworkMenuTextCentered(640, window_.y + VisibleIndex(slot) * kSlotHeight, caption != nullptr ? caption : "",
                                    window_.layer + 2);
        // The text state is shared, so the colour goes back to white; otherwise text drawn later
        // would come out grey after a greyed item.
        text.textColour = kMenuWhite;
    }
    if (!overlay_ && !sharedDialog_ && !leaveDialog_) {
        const CBMFont* font = GetKeyGuideFont(-1);
        cursorAnime_.x = kMenuCursorX;
        // Half a line of the key guide font moves the cursor from the top of the caption to its
        // middle; without a font that shift is 0.
        cursorAnime_.y = window_.y + VisibleIndex(cursor_.Selected()) * kSlotHeight +
                         (font != nullptr ? font->GetScaledLineHeight() / 2 : 0);
        cursorAnime_.layer = window_.layer + 1;
        cursorAnime_.Render();
    }
}

// The strip rises as the window fades in. With a target size of 400 and alpha 0.5, top is 319 -
// 200 / 2 = 219, and at alpha 1 it is 119. The colour is white with alpha in its top byte, 127 at
// one half.
void CPlayerMatchExtraMenu::DrawFrameBar() const
{
    if (window_.state == 0) return;
    const int32_t top = kMenuBarTop - int32_t(float(window_.targetSize) * window_.alpha) / 2;
    const uint32_t colour = uint32_t(int32_t(window_.alpha * 255.0f)) << 24 | 0xFFFFFFu;
    DrawNetworkWindowTopStrip(top, colour, window_.layer);
}
