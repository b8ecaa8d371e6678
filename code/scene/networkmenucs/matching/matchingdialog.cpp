/*
 * Runs the dialog that asks a player to take or refuse a match, then holds a waiting notice once
 * it is taken. The owner starts it with one of the two start methods, then calls Update and Draw
 * every frame. Update drives four separately phased pieces: the choice window, the panel with both
 * cards, the notice and the cursor. The choice window publishes a decision, and the dialog turns
 * it into a result. Taking the match sets the result at once and leaves the dialog waiting, while
 * refusing sets it after the panel has closed. The card pictures are read by a loader thread, so
 * each card's atomic state decides whether this code may touch it.
 */
#include "code/scene/networkmenucs/matching/matchingdialog.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <vector>

#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/matching/matchingcommon.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene/networkmenucs/resources/widgets/netmenudraw.h"
#include "code/scene/networkmenucs/topmenu/netcardpreview.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/netwidgets/netformat.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "code/scene_sub/syswindow.h"
#include "code/sceneproc/loading/nowloading.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "network/profile/networkprofile.h"

namespace {

// Shared with CNetworkMatchingPart::Step, so the notice's drawing divides by the same count that
// its phase runs on.
constexpr int32_t kPartFrames = CNetworkMatchingPart::kFrames;
constexpr int32_t kLastBannerCell = 31;
constexpr int32_t kWideBannerValue = 90;
// The rank match table's rows of the caption and the choices (the second one per kind).
constexpr int32_t kCaptionRow = 31, kFirstChoiceRow = 32, kSecondChoiceRows[2] = {33, 34};
// The status line under the cards: its y, the two grade icons' x from the centre, the line text's.
constexpr int32_t kStatusY = 439, kSecondGradeX = -109, kGradeX = -101, kPingX = -69;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// A player card's width.
constexpr int32_t kCardWidth = 512;
// The key guides: the choice's, the waiting notice's text and its guide.
// The strip on the panel window's top edge, 281 pixels above the centre.
constexpr int32_t kTopStripRise = 281;
// The choice's cursor: the narrowest dialog cursor.
constexpr int32_t kChoiceCursorStyle = 0;
constexpr int32_t kChoiceHelpMessage = 59, kNoticeMessage = 63, kNoticeHelpMessage = 64;
// The waiting notice's text stands this far below the top of its slide.
constexpr int32_t kNoticeTextY = 515, kNoticeSlide = 720;
// The window animations the ready flash is built from; where the flashes play.
constexpr int32_t kWindowAnimationSlot = 4, kReadyEffectX = 296, kReadyEffectY = 252;
// The panel window's title kind.
constexpr int32_t kPanelTitleKind = 13;

// A card the loader thread has queued or is reading belongs to it until it is done.
bool IsCardWithLoader(const CNetworkPlayerBoardHolder& holder)
{
    // The acquire load pairs with a release store to the same state: a card seen as no longer
    // queued or loading is also seen with the writes made before that store.
    const int32_t loadState = holder.state.load(std::memory_order_acquire);
    return loadState == kBoardQueued || loadState == kBoardLoading;
}

// Forgets a request for the card that waits for the cache's next step, so no request outlives it.
void DropPendingRequest(const CNetworkPlayerBoardHolder& holder)
{
    std::vector<NETWORK_BOARD_REQUEST>& pending = GetNetworkPlayerBoardCache().pending;
    // Matches by address and erases each matching entry at once, so a card requested twice leaves
    // nothing behind. Requests of other kinds stay in the list.
    std::erase_if(pending, [&holder](const NETWORK_BOARD_REQUEST& r) {
        return r.kind == NETWORK_BOARD_REQUEST::kHolder && r.holder == &holder;
    });
}

// The alpha is masked, not clamped: 189 over black gives 0xBD000000, but 260 would wrap to 4.
// Callers must pass 0 to 255.
uint32_t WithAlpha(uint32_t colour, int32_t alpha)
{
    return (uint32_t(alpha & 0xFF) << 24) | (colour & 0xFFFFFFu);
}

}  // namespace

std::ostream& operator<<(std::ostream& out, MatchingDialogState state) { return out << int32_t(state); }

void CNetworkMatchingChoiceWindow::Open(MatchingDialogKind dialogKind)
{
    // Clears the close request, the decision and the dim of an earlier question, so a choice
    // reopened after the waiting notice darkens the screen again from 0.
    Reset();
    kind = dialogKind;
    published = pending = kNone;
    cursor = 0;
    slide.StartInt(720, 0, kMoveFrames, 0.9f);
    alpha.StartInt(0, 255, kMoveFrames, 1.0f);
    helpBar.Open(kChoiceHelpMessage, 0, true, HelpBarAlign::kRight);
    state = kOpening;
}

void CNetworkMatchingChoiceWindow::StartClosing()
{
    slide.StartReturn();
    alpha.StartReturn();
    helpBar.Close();
    state = kClosing;
}

bool CNetworkMatchingChoiceWindow::StepMovers()
{
    slide.Update();
    alpha.Update();
    return slide.IsDone() && alpha.IsDone();
}

// The decision is read from published, not from the return value. The owner looks at it once this
// returns false, which happens in kWaiting or kClosed. Confirming the first line closes the window
// before publishing; the second line and a cancel publish first and keep the window in kWaiting
// until closeRequest is set.
bool CNetworkMatchingChoiceWindow::Update(bool secondChoiceEnabled)
{
    if (state >= kOpening && state <= kClosing) helpBar.Update();
    switch (state) {
    case kOpening:
        // Seven steps of 27 make 189, so the dim is full after as many frames as the movers are
        // given.
        dim = dim + kDimStep > kDimMax ? kDimMax : dim + kDimStep;
        if (StepMovers()) state = kInput;
        return true;
    case kInput: {
        CPadState pad;
        ReadOnlineMenuPad(pad);
        // The choice can become unavailable while the window is open, for instance when a player
        // match room drops from three members to two. Pulling the cursor back before the confirm
        // button is read keeps the second line from being confirmed then.
        if (!secondChoiceEnabled) cursor = 0;
        // Of the low byte's values, 2 selects the second line and 8 the first. Pushing towards the
        // line already selected neither moves the cursor nor plays its sound.
        const uint32_t direction = pad.Direction() & 0xFF;
        if (secondChoiceEnabled && (direction == 2 || direction == 8) && (pad.Direction() & 0xFF) != 0) {
            // Two items: either direction moves to the other one.
            const int32_t next = direction == 2 ? 1 : 0;
            if (next != cursor) {
                cursor = next;
                PlayCursorSe();
            }
        }
        // Left and right change the menu number the help line prints.
        AdjustMenuNumberSetting(pad);
        // Confirm is tested before cancel, so it wins when both arrive in one frame.
        if (pad.IsConfirm(1)) {
            if (cursor == 0) {
                pending = kFirst;
                PlayMenuSe151();
                closeAfterDecision = 1;
            } else {
                pending = kSecond;
                PlayCancelSe();
                closeAfterDecision = 0;
            }
            state = kDecided;
        } else if (pad.IsCancelPressed()) {
            PlayCancelSe();
            pending = kCancel;
            // A player match publishes the cancel in this same frame. A rank match has no separate
            // cancel result: the cursor jumps to the second line, is shown there through kDecided,
            // and the dialog later maps the cancel to the second result.
            if (kind == MatchingDialogKind::kPlayerMatch) {
                published = pending;
                state = kWaiting;
            } else {
                cursor = 1;
                closeAfterDecision = 0;
                state = kDecided;
            }
        }
        return true;
    }
    case kDecided:
        if (closeAfterDecision != 0) {
            StartClosing();
        } else {
            published = pending;
            state = kWaiting;
        }
        return true;
    case kWaiting:
        if (closeRequest != 0) StartClosing();
        return false;
    case kClosing:
        // The dim fades only when the whole dialog is leaving. After the first choice no close was
        // requested, so it stays at 189 behind the waiting notice.
        if (closeRequest != 0) dim = dim - kDimStep < 0 ? 0 : dim - kDimStep;
        if (StepMovers()) {
            published = pending;
            state = kClosed;
        }
        // Still true on the frame that reaches kClosed, so the owner sees the published decision
        // on its next step.
        return true;
    default: return false;
    }
}

// Rebuilds the side's own card and its fallback from one set of card data. A holder that the
// loader thread has queued or is reading is skipped, because writing its board here would race
// with that thread.
void CNetworkMatchingCardPanel::StartSide(int32_t side, const CNetworkCardData& card)
{
    CNetworkPlayerBoardPair& pair = sides[side];
    CNetworkPlayerBoardHolder* const holders[2] = {&pair.first, &pair.second};
    for (int32_t which = 0; which < 2; ++which) {
        CNetworkPlayerBoardHolder& holder = *holders[which];
        if (IsCardWithLoader(holder)) continue;
        // The old request, the old textures and the old state go before the board is refilled, so
        // the new request starts from a card with nothing loaded.
        DropPendingRequest(holder);
        CNetworkCardData shown = card;
        // The fallback shows the same player on the plain parts the shared tables always hold.
        if (which == 1) shown.parts[0] = shown.parts[1] = shown.parts[2] = shown.parts[3] = 0;
        holder.board.ReleasePartTextures(false);
        holder.state.store(kBoardNone, std::memory_order_release);
        FillPlayerBoardFrom(holder.board, shown, kCardLayout);
        holder.Request();
    }
}

void CNetworkMatchingCardPanel::Release()
{
    for (CNetworkPlayerBoardPair& pair : sides) {
        for (CNetworkPlayerBoardHolder* holder : {&pair.first, &pair.second}) {
            if (IsCardWithLoader(*holder)) continue;
            DropPendingRequest(*holder);
            holder->board.ReleasePartTextures(false);
            holder->state.store(kBoardNone, std::memory_order_release);
        }
    }
    for (CNetworkReadyEffect& effect : readyEffects) effect.Release();
}

// Unlike Release, this leaves the ready effects in place, so it can be used while the panel is
// still shown.
void CNetworkMatchingCardPanel::ReleaseLoadedCards(bool keepFallbacks)
{
    for (CNetworkPlayerBoardPair& pair : sides) pair.Release(keepFallbacks);
}

void CNetworkMatchingCardPanel::RegisterHolders()
{
    for (CNetworkPlayerBoardPair& pair : sides) {
        // The cache is handed addresses inside this panel, so the panel must stay where it is
        // while they are registered. The dialog that owns it cannot be copied, and
        // GetMatchingDialog keeps its instance in static storage.
        AddNetworkPlayerBoardHolder(&pair.first);
        AddNetworkPlayerBoardHolder(&pair.second);
    }
}

void CNetworkMatchingCardPanel::DrawSide(int32_t side, int32_t x, int32_t y, int32_t alpha, int32_t layer)
{
    sides[side].DrawAt(x, y, alpha, layer);
}

void CNetworkMatchingCardPanel::LoadReadyEffects()
{
    for (int32_t side = 0; side < 2; ++side) {
        // Both flashes come from the same window animation and are told apart by the side number.
        readyEffects[side].Load(&GetNetworkMenuResourceData().animations[kWindowAnimationSlot].data, side);
    }
}

void CNetworkMatchingCardPanel::UpdateReadyEffects(const uint8_t (&ready)[2])
{
    for (int32_t side = 0; side < 2; ++side) readyEffects[side].Update(ready[side] != 0);
}

void CNetworkMatchingCardPanel::DrawReadyEffects(int32_t centreX, int32_t layer)
{
    readyEffects[0].Draw(centreX - kReadyEffectX, kReadyEffectY, layer);
    readyEffects[1].Draw(centreX + kReadyEffectX, kReadyEffectY, layer);
}

// Examples: -4 gives cell 0, 17 gives cell 17, and 40 or 90 gives cell 31, so the result stays
// within 0 to 31.
int32_t CNetworkMatchingDialog::BannerCell(int32_t value)
{
    // The value comes from the peer: anything beyond the sheet shows its last cell.
    if (value < 0) return 0;
    if (value == kWideBannerValue || value > kLastBannerCell) return kLastBannerCell;
    return value;
}

void CNetworkMatchingDialog::Reset()
{
    // Replaces just the value part of the dialog. The cards hold atomic loader states that cannot
    // be assigned over and may still be in the loader's hands, so they are released one by one
    // instead.
    static_cast<CNetworkMatchingDialogWords&>(*this) = CNetworkMatchingDialogWords{};
    cards.Release();
    ReleaseNetworkDialogCursor(choiceCursor);
}


void CNetworkMatchingDialog::StartForRankMatch(int32_t bannerValue, const std::array<CNetworkMatchingSide, 2>& pairing)
{
    // Must come first: it sets the kind, the status words and the sides back to their defaults,
    // and would wipe anything stored before it.
    Reset();
    kind = MatchingDialogKind::kRankMatch;
    status[4] = bannerValue;
    for (int32_t side = 0; side < 2; ++side) {
        sides[side] = pairing[size_t(side)];
        const CNetworkCardEntryEx& record = sides[side].rankCard;
        // If both records carry a line grade, side 1 is handled last and its value stays in
        // status[5].
        cards.StartSide(side, record.card);
        // A record whose first flag is clear carries the side's line grade.
        if (record.values[0] == 0) status[5] = record.values[1];
    }
    state = kStarting;
}

void CNetworkMatchingDialog::StartForPlayerMatch(int32_t members)
{
    Reset();
    kind = MatchingDialogKind::kPlayerMatch;
    roomMembers = members;
    state = kStarting;
}

// After Open, seven calls bring frames to 7 and the part to kShown. A close requested during
// opening is kept and acted on once the part is shown. That call only resets the count; seven more
// follow, and the last returns false.
bool CNetworkMatchingPart::Step()
{
    switch (state) {
    case NetworkPanelPhase::kOpening:
        if (++frames >= kFrames) state = NetworkPanelPhase::kShown;
        return true;
    case NetworkPanelPhase::kShown:
        if (closeRequest != 0) {
            frames = 0;
            state = NetworkPanelPhase::kClosing;
        }
        return true;
    case NetworkPanelPhase::kClosing:
        if (++frames >= kFrames) state = NetworkPanelPhase::kClosed;
        return state != NetworkPanelPhase::kClosed;
    default: return false;
    }
}

// Called from the first Update rather than from the start methods, so the loading animation can be
// drawn before the panel appears.
void CNetworkMatchingDialog::OpenParts()
{
    panel.Open();
    panelScale.StartInt(0, 100, CNetworkMatchingPart::kFrames, 0.9f);
    panelAlpha.StartInt(0, 255, CNetworkMatchingPart::kFrames, 1.0f);
    cards.LoadReadyEffects();
    OpenChoice();
}

void CNetworkMatchingDialog::OpenChoice()
{
    choice.Open(kind);
    // This also runs when the player comes back from the waiting notice, so the cursor of the
    // previous question is released before it is styled again.
    ReleaseNetworkDialogCursor(choiceCursor);
    choiceCursor.SetStyle(kChoiceCursorStyle);
    choiceCursor.visible = 1;
}

// The panel borrows the part's phase and close request but not its Step: here the two movers
// decide when opening and closing end, and panel.frames is not advanced.
bool CNetworkMatchingDialog::StepPanel()
{
    const auto stepMovers = [this] {
        panelScale.Update();
        panelAlpha.Update();
        return panelScale.IsDone() && panelAlpha.IsDone();
    };
    switch (panel.state) {
    case NetworkPanelPhase::kOpening:
        if (stepMovers()) panel.state = NetworkPanelPhase::kShown;
        return true;
    case NetworkPanelPhase::kShown:
        if (panel.closeRequest != 0) {
            panelScale.StartReturn();
            panelAlpha.StartReturn();
            panel.state = NetworkPanelPhase::kClosing;
            return true;
        }
        // The ready effects run while the panel stays shown.
        cards.UpdateReadyEffects(ready);
        return true;
    case NetworkPanelPhase::kClosing:
        if (stepMovers()) panel.state = NetworkPanelPhase::kClosed;
        return panel.state != NetworkPanelPhase::kClosed;
    default: return false;
    }
}

void CNetworkMatchingDialog::OpenNotice()
{
    notice.Open();
    // The notice can open several times in one dialog, once for each time the first choice is
    // taken, so the bars are cleared of their last run.
    for (CNetworkMenuHelpBar& bar : noticeBars) bar.Reset();
    noticeBars[0].Open(kNoticeMessage, 0, false, HelpBarAlign::kRight);
    noticeBars[1].Open(kNoticeHelpMessage, 0, true, HelpBarAlign::kCentre);
}

bool CNetworkMatchingDialog::StepNotice()
{
    if (IsNetworkPanelOnScreen(notice.state)) {
        for (CNetworkMenuHelpBar& bar : noticeBars) bar.Update();
    }
    // The key guide leaves as the notice starts closing.
    if (notice.ClosingNext()) noticeBars[1].Close();
    return notice.Step();
}

// One frame of the dialog. The normal path is kStarting, kFirstStep, kChoosing, then kWaiting
// after the first choice, or kClosing and kFinished after the others. Nothing here leaves
// kWaiting; that takes ReturnToChoice, a reset or a new start.
void CNetworkMatchingDialog::Update()
{
    const bool secondChoice = IsSecondChoiceEnabled();
    // The cursor's animation runs while the choice window is on screen.
    if (choice.state >= CNetworkMatchingChoiceWindow::kOpening && choice.state <= CNetworkMatchingChoiceWindow::kClosing)
        choiceCursor.Update();
    switch (state) {
    case kStarting:
        GetNowLoading().Update();
        OpenParts();
        state = kFirstStep;
        return;
    case kFirstStep:
        choice.Update(secondChoice);
        StepPanel();
        state = kChoosing;
        return;
    case kChoosing:
        StepPanel();
        // While the choice window is busy its decision is not looked at, even if it was published
        // in this very step; it is picked up one frame later.
        if (choice.Update(secondChoice)) return;
        if (choice.published == CNetworkMatchingChoiceWindow::kFirst) {
            OpenNotice();
            // The result is readable while the dialog still counts as open, since the owner has to
            // act on it during the wait. The panel stays up and no close is requested.
            pending = result = kResultFirst;
            state = kWaiting;
            return;
        }
        if (choice.published == CNetworkMatchingChoiceWindow::kSecond) pending = kResultSecond;
        else if (choice.published == CNetworkMatchingChoiceWindow::kCancel)
            pending = kind == MatchingDialogKind::kRankMatch ? kResultSecond : kResultCancel;
        else return;
        // Both requests are made in the same frame, so the panel and the choice window start
        // leaving together on the next Update.
        panel.closeRequest = 1;
        choice.closeRequest = 1;
        state = kClosing;
        return;
    case kWaiting:
        choice.Update(secondChoice);
        StepPanel();
        StepNotice();
        return;
    case kBackToChoice:
        StepPanel();
        // The choice reopens only after the notice has closed completely, so the two are not
        // stepped at the same time.
        if (StepNotice()) return;
        OpenChoice();
        state = kChoosing;
        return;
    case kClosing:
        choice.Update(secondChoice);
        if (StepPanel()) return;
        // Held back until the panel is gone; up to here the result reads kResultNone, so an owner
        // polling it does not cut the closing short.
        result = pending;
        state = kFinished;
        return;
    default: return;
    }
}

void CNetworkMatchingDialog::ReturnToChoice()
{
    if (state != kWaiting) return;
    // Withdraws the first choice at once, before the notice has slid away, so the owner stops
    // seeing it as taken.
    result = pending = kResultNone;
    PlayCancelSe();
    counters[0] = counters[1] = 0;
    notice.closeRequest = 1;
    state = kBackToChoice;
}

int32_t CNetworkMatchingDialog::TakeSnapshot()
{
    // A local side other than 0 or 1 has no opponent entry, and this guards the index: local side
    // 0 watches ready[1], and local side 1 watches ready[0].
    if (localSide != 0 && localSide != 1) return 0;
    const uint8_t opponentReady = ready[1 - localSide];
    if (opponentReady == lastOpponentReady) return 0;
    // Storing the value makes each change count once. Draw calls this every frame, so a separate
    // caller would take the change, and its sound, away from Draw.
    lastOpponentReady = opponentReady;
    const int32_t sound = opponentReady != 0 ? 151 : 143;
    PlayMatchingSe(sound);
    return sound;
}

// Differs from GradeIconKind for values outside 1 to 5. The starting value 0 gives kind 5 here and
// so still shows an icon, whereas 0 there gives kind 6 and shows none.
int32_t CNetworkMatchingDialog::SecondGradeIconKind(int32_t value)
{
    // Values 1-5 show icons 1-5 (kinds 0-4), 6 shows none (kind 6), any other icon 0 (kind 5).
    if (value >= 1 && value <= 5) return value - 1;
    return value == 6 ? 6 : 5;
}

int32_t CNetworkMatchingDialog::GradeIconKind(int32_t value)
{
    // Values 1-5 show icons 1-5 (kinds 0-4), 6 shows icon 0 (kind 5), any other none (kind 6).
    if (value >= 1 && value <= 5) return value - 1;
    return value == 6 ? 5 : 6;
}

int32_t CNetworkMatchingDialog::CardX(int32_t side) const
{
    // With the centre at 640 and cards 512 wide, side 0 spans 80 to 592 and side 1 spans 688 to
    // 1200, leaving 96 pixels between them.
    return side == 0 ? centreX - kCardGap - kCardWidth : centreX + kCardGap;
}

int32_t CNetworkMatchingDialog::PanelScale() const
{
    if (!IsNetworkPanelOnScreen(panel.state)) return 0;
    return std::clamp(int32_t(panelScale.position), 0, 100);
}

int32_t CNetworkMatchingDialog::PanelAlpha() const
{
    if (!IsNetworkPanelOnScreen(panel.state)) return 0;
    // The clamp matters because WithAlpha keeps only the low eight bits; a position past 255 would
    // otherwise wrap to nearly transparent.
    return std::clamp(int32_t(panelAlpha.position), 0, 255);
}

void CNetworkMatchingDialog::Draw(int32_t layer)
{
    if (state == kStarting) {
        GetNowLoading().Draw();
        return;
    }
    if (state < kFirstStep || state > kClosing) return;
    // Drawing has a side effect here: a change of the opponent's ready flag plays its sound from
    // this call.
    TakeSnapshot();
    DrawPanel(layer);
    DrawChoice(layer);
    DrawNotice(layer);
}

void CNetworkMatchingDialog::DrawNotice(int32_t layer)
{
    if (!IsNetworkPanelOnScreen(notice.state)) return;
    // The notice slides up from below the screen as it opens and back down as it closes.
    int32_t moved = kPartFrames;
    // moved counts how far in the notice is, from 0 to 7. With 3 frames of opening, the slide is
    // 720 - 308 = 412, the text stands at y 927 and its alpha is 109. With 3 frames of closing,
    // moved is 4 and the slide is 309.
    if (notice.state == NetworkPanelPhase::kOpening) moved = notice.frames;
    else if (notice.state == NetworkPanelPhase::kClosing) moved = kPartFrames - notice.frames;
    const int32_t slide = kNoticeSlide - kNoticeSlide * moved / kPartFrames;
    noticeBars[0].anchorX = centreX;
    noticeBars[0].anchorY = kNoticeTextY + slide;
    noticeBars[0].layer = layer + 1;
    noticeBars[0].colour = WithAlpha(kWhite, 255 * moved / kPartFrames);
    noticeBars[0].Draw();
    noticeBars[1].layer = layer;
    noticeBars[1].Draw();
}

void CNetworkMatchingDialog::DrawPanel(int32_t layer)
{
    if (!IsNetworkPanelOnScreen(panel.state)) return;
    CSceneWindowFrame frame;
    frame.x = centreX;
    frame.y = centreY;
    frame.width = kPanelWidth;
    frame.height = kPanelHeight;
    frame.titleKind = kPanelTitleKind;
    frame.scale = float(PanelScale()) / 100.0f;
    frame.colour = kWhite;
    frame.layer = layer;
    frame.DrawPauseWindow();
    DrawNetworkWindowTopStrip(centreY - kTopStripRise, kWhite, layer + 1);
    const int32_t alpha = PanelAlpha();
    // The layers build up from the window: the strip, cards and status line at +1, the ready
    // flashes over the cards at +2, and the caption above them at +3.
    for (int32_t side = 0; side < 2; ++side) cards.DrawSide(side, CardX(side), kCardY, alpha, layer + 1);
    cards.DrawReadyEffects(centreX, layer + 2);
    const uint32_t colour = WithAlpha(kWhite, alpha);
    DrawFpsLevelIcon(centreX + kSecondGradeX, kStatusY, SecondGradeIconKind(status[5]), colour, layer + 1);
    DrawStatusIcon32(centreX + kGradeX, kStatusY, GradeIconKind(status[0]), colour, layer + 1);
    DrawPingText(centreX + kPingX, kStatusY, status[1], uint32_t(status[2]), uint32_t(status[3]), colour, layer + 1);
    const CNetworkTextTable& table = GetNetworkMenuResourceData().Table(NetworkTextTableId::RankMatch);
    DrawFontTextCentred(centreX, CaptionY(), table.Text(kCaptionRow), nullptr, colour, layer + 3, 0, 100, 100, -1);
}

void CNetworkMatchingDialog::DrawChoice(int32_t layer)
{
    // Includes kClosed, unlike the range that Update steps, because the dim has to remain behind
    // the waiting notice after the choice window has closed.
    if (choice.state < CNetworkMatchingChoiceWindow::kOpening || choice.state > CNetworkMatchingChoiceWindow::kClosed) return;
    choice.helpBar.layer = layer - 2;
    choice.helpBar.Draw();
    // The two lines and the cursor are drawn just in these two states; while the window opens,
    // waits or closes, only the help bar and the dim are. The dim also sits one layer further back
    // then.
    const bool input = choice.state == CNetworkMatchingChoiceWindow::kInput || choice.state == CNetworkMatchingChoiceWindow::kDecided;
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, WithAlpha(0, choice.dim), input ? layer - 5 : layer - 6, true);
    if (!input) return;
    const CNetworkTextTable& table = GetNetworkMenuResourceData().Table(NetworkTextTableId::RankMatch);
    const uint32_t second = IsSecondChoiceEnabled() ? kWhite : kGreyChoice;
    DrawFontTextCentred(kChoiceX, kFirstChoiceY, table.Text(kFirstChoiceRow), nullptr, kWhite, layer + 1, 0, 100, 100, -1);
    DrawFontTextCentred(kChoiceX, kSecondChoiceY, table.Text(kSecondChoiceRows[kind == MatchingDialogKind::kPlayerMatch ? 1 : 0]), nullptr, second,
                        layer + 1, 0, 100, 100, -1);
    // The dialog cursor on the current line, centred in the line's height.
    const CBMFont* font = GetKeyGuideFont(-1);
    choiceCursor.x = kChoiceX;
    choiceCursor.y = (choice.cursor == 0 ? kFirstChoiceY : kSecondChoiceY) + (font != nullptr ? font->GetScaledLineHeight() / 2 : 0);
    choiceCursor.layer = layer + 1;
    choiceCursor.Render();
}

CNetworkMatchingDialog& GetMatchingDialog()
{
    // Built on the first call and shared by all callers, so starting a new question replaces the
    // one in progress.
    static CNetworkMatchingDialog dialog;
    return dialog;
}

// Fills the account id and the rank card; the other fields of each side keep their defaults.
std::array<CNetworkMatchingSide, 2> MatchingSidesFromProfiles()
{
    std::array<CNetworkMatchingSide, 2> pairing;
    for (int32_t side = 0; side < 2; ++side) {
        const CNetworkPlayerProfile& profile = GetSideProfile(side);
        CNetworkMatchingSide& entry = pairing[size_t(side)];
        entry.accountId = profile.accountId;
        // The match layer exchanges no line grade with the card: the flag says so.
        const int32_t values[4] = {1, 0, 0, 0};
        entry.rankCard.Set(values, PlayerCardDataFrom(profile), 0);
    }
    return pairing;
}
