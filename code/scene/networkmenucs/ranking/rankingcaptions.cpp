/*
 * Draws the header captions and the window pictures behind them. Build functions turn animation
 * sets into one-frame tracks held in one shared array, and a window that was not built is skipped
 * when drawn. The switcher is a state machine: Open starts it, Request and RequestClose only leave
 * flags, and Update, meant to run once a frame, acts on them and moves the slide and fades. Draw
 * reads that state and hands text, alpha and offset to the derived captions, which choose the
 * table row, position and layer.
 */
#include "code/scene/networkmenucs/ranking/rankingcaptions.h"

#include <algorithm>
#include <array>

#include "code/panimanager/pani_frame.h"
#include "code/scene_sub/scenehelpers.h"

#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene/networkmenucs/resources/widgets/netmenudraw.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "code/scene_sub/syswindow.h"

namespace {

constexpr float kSlideDistance = 20.0f;
constexpr int32_t kSwitchFrames = 7;
constexpr float kSlideFactor = 0.9f;
constexpr uint32_t kCaptionLightBlue = 0x40FDFFu;
constexpr uint32_t kCaptionWhite = 0xFFFFFFu;
// The sort caption uses one id range for characters and for these two special orders, so neither
// number may become a character index.
constexpr int32_t kOverallSortId = 27;
constexpr int32_t kRankMatchSortId = 28;

// A mover standing still at a value.
void HoldAt(CPosMoverBase& mover, float value)
{
    mover.Clear();
    mover.position = mover.start = mover.target = value;
    mover.state = PosMoverState::kIdle;
}

void DrawCaptionText(int32_t x, int32_t y, const char* text, uint32_t rgb, int32_t alpha, int32_t layer)
{
    // The text colour is shared by all menu text, so it is set back to opaque white after drawing.
    // Alpha fills the top byte and must stay within 0 to 255.
    SetNetworkMenuTextColor(uint32_t(alpha) << 24 | rgb);
    DrawNetworkMenuTextCentered(x, y, text, layer);
    SetNetworkMenuTextColor(0xFFFFFFFFu);
}

const char* CaptionTableText(NetworkTextTableId table, int32_t row)
{
    return GetNetworkMenuResourceData().Table(table).Text(row);
}

// Each shared window: its animation's name, its one frame (a numbered pattern, or a named one
// when `number` is negative), where it stands and its layer.
struct CaptionWindowPlan {
    const char* name;
    const char* frame;
    int32_t number;
    int32_t x, y, layer;
};
// Rows are picked by the NetworkCaptionWindow value, so they must keep the enum's order, and a new
// window needs a row here. A number fills the pattern: 100 turns header_replay%03d into
// header_replay100.
constexpr std::array<CaptionWindowPlan, 5> kCaptionWindows = {{
    {"RankingWin_Index", "network_ranking%03d", 0, 640, 100, 100},
    {"RankingWin_Sort", "header_filter002", -1, 640, 360, 101},
    {"ReplayBoardWin_Sort", "network_replay%03d", 0, 640, 100, 101},
    {"Replay_Header", "replay_listbg%03d", 0, 640, 360, 19},
    {"Replay_Filter", "header_replay%03d", 100, 640, 360, 20},
}};

struct CaptionWindowAnime {
    CPaniData_AnimeManager manager;
    bool loaded = false;
};

std::array<CaptionWindowAnime, kCaptionWindows.size()>& CaptionWindowAnimes()
{
    static std::array<CaptionWindowAnime, kCaptionWindows.size()> animes;
    return animes;
}

void ReleaseCaptionWindow(NetworkCaptionWindow window)
{
    // Releasing a window that is not loaded does nothing, so repeated calls are harmless.
    CaptionWindowAnime& anime = CaptionWindowAnimes()[size_t(window)];
    if (anime.loaded) anime.manager.Finalize();
    anime.loaded = false;
}

void BuildCaptionWindow(NetworkCaptionWindow window, CPaniData* data)
{
    // The old animation goes first, so building twice does not add a second track. With a null set
    // the window ends up unloaded, even if it was loaded before.
    ReleaseCaptionWindow(window);
    if (data == nullptr) return;
    const CaptionWindowPlan& plan = kCaptionWindows[size_t(window)];
    CaptionWindowAnime& anime = CaptionWindowAnimes()[size_t(window)];
    CPaniData_Anime* track = AddNamedAnime(anime.manager, data, plan.name, 2);
    if (track == nullptr) return;
    if (plan.number < 0) track->AddFrame(plan.frame, 1.0f / 60.0f);
    else AddNumberedFrames(plan.frame, *track, plan.number, 1, 1);
    // The end keeps the last frame on screen.
    track->AddEnd(true);
    track->SetPosition(plan.x, plan.y);
    track->SetPrio(plan.layer);
    track->SetView(1);
    // Set only once the track is complete, since drawing and release both depend on this flag.
    anime.loaded = true;
}

}  // namespace

// ---- the shared window pictures ----

// The windows built from the menu's own animation set.
constexpr NetworkCaptionWindow kMenuSetWindows[] = {NetworkCaptionWindow::kRankingIndex, NetworkCaptionWindow::kRankingSort,
                                                    NetworkCaptionWindow::kReplayBoardSort};

void BuildNetworkCaptionWindows(CPaniData* menuSet)
{
    for (const NetworkCaptionWindow window : kMenuSetWindows) BuildCaptionWindow(window, menuSet);
}

void ReleaseNetworkCaptionWindows()
{
    for (const NetworkCaptionWindow window : kMenuSetWindows) ReleaseCaptionWindow(window);
}

void BuildNetworkReplayListWindows(CPaniData* replaySet)
{
    BuildCaptionWindow(NetworkCaptionWindow::kReplayHeader, replaySet);
    BuildCaptionWindow(NetworkCaptionWindow::kReplayFilter, replaySet);
}

void ReleaseNetworkReplayListWindows()
{
    ReleaseCaptionWindow(NetworkCaptionWindow::kReplayHeader);
    ReleaseCaptionWindow(NetworkCaptionWindow::kReplayFilter);
}

bool IsNetworkCaptionWindowLoaded(NetworkCaptionWindow window)
{
    return CaptionWindowAnimes()[size_t(window)].loaded;
}

void DrawNetworkCaptionWindow(NetworkCaptionWindow window, int32_t alpha)
{
    CaptionWindowAnime& anime = CaptionWindowAnimes()[size_t(window)];
    if (!anime.loaded) return;
    // Without the clamp, an alpha of 256 would shift out of the 32 bits and make the window fully
    // transparent.
    const uint32_t top = uint32_t(std::clamp(alpha, 0, 255)) << 24;
    for (const auto& track : anime.manager.animes) track->colour = (track->colour & 0x00FFFFFFu) | top;
    anime.manager.Render();
}

// ---- CNetworkCaptionSwitcher ----

void CNetworkCaptionSwitcher::Reset()
{
    // closeAfterOneUpdate_ is not reset here, because StartClose writes it before the closing
    // phase reads it.
    mode_ = 0;
    phase_ = Phase::kClosed;
    closeRequest_ = switchRequest_ = false;
    requestedId_ = currentId_ = -1;
    requestedLeft_ = activeLeft_ = false;
    HoldAt(slide_, 0.0f);
    HoldAt(textFade_, 0.0f);
    HoldAt(emptyFade_, 0.0f);
    window_.Reset();
}

void CNetworkCaptionSwitcher::Open(int32_t mode, int32_t firstId)
{
    // Reset has to come first, as it would wipe the mode, id and fades set below. The first
    // caption does not slide in: it is held at full alpha and appears once the phase reaches idle.
    Reset();
    mode_ = mode;
    currentId_ = firstId;
    HoldAt(textFade_, 255.0f);
    HoldAt(emptyFade_, 255.0f);
    if (hasWindow_) window_.ResetAndOpen();
    phase_ = Phase::kOpening;
}

void CNetworkCaptionSwitcher::Request(int32_t id, bool towardsLeft)
{
    // Only the latest request is kept. One made during a switch out replaces the incoming id,
    // because StartSwitchIn reads requestedId_ at that point; one made during a switch in waits
    // for idle.
    requestedId_ = id;
    requestedLeft_ = towardsLeft;
    switchRequest_ = true;
}

int32_t CNetworkCaptionSwitcher::State() const
{
    // Only captions that can be empty ever reach kEmpty, so for the others the later phases move
    // down by one and 4 means switching in.
    switch (phase_) {
    case Phase::kOpening: return 1;
    case Phase::kIdle: return 2;
    case Phase::kSwitchingOut: return 3;
    case Phase::kEmpty: return 4;
    case Phase::kSwitchingIn: return canBeEmpty_ ? 5 : 4;
    case Phase::kClosing: return canBeEmpty_ ? 6 : 5;
    case Phase::kClosed: return canBeEmpty_ ? 7 : 6;
    }
    return 0;
}

void CNetworkCaptionSwitcher::StartSwitchOut()
{
    // The direction is fixed here so that a request arriving during the slide cannot change the
    // side the new caption enters from.
    activeLeft_ = requestedLeft_;
    slide_.Start(0.0f, activeLeft_ ? -kSlideDistance : kSlideDistance, kSwitchFrames, kSlideFactor);
    textFade_.Start(255.0f, 0.0f, kSwitchFrames, 1.0f);
    // The window fades only when the header is about to become empty. Between two texts it stays
    // at full strength.
    if (requestedId_ == -1 && canBeEmpty_) emptyFade_.Start(255.0f, 0.0f, kSwitchFrames, 1.0f);
    else HoldAt(emptyFade_, 255.0f);
    phase_ = Phase::kSwitchingOut;
}

void CNetworkCaptionSwitcher::StartSwitchIn(bool fromEmpty)
{
    if (fromEmpty) activeLeft_ = requestedLeft_;
    // The new caption enters opposite to where the old one left: after a slide from 0 to -20, it
    // starts at 20 and moves to 0. Coming from empty there was no slide out, so the direction is
    // taken just above.
    slide_.Start(activeLeft_ ? kSlideDistance : -kSlideDistance, 0.0f, kSwitchFrames, kSlideFactor);
    textFade_.Start(0.0f, 255.0f, kSwitchFrames, 1.0f);
    if (fromEmpty) emptyFade_.Start(0.0f, 255.0f, kSwitchFrames, 1.0f);
    // The shown id changes only now, when the old text has faded out, so the two texts never swap
    // while visible.
    currentId_ = requestedId_;
    phase_ = Phase::kSwitchingIn;
}

void CNetworkCaptionSwitcher::StartClose()
{
    closeRequest_ = false;
    textFade_.StartReturn();
    if (hasWindow_) window_.RequestClose();
    // Without a window there is no panel state to wait for, so the closing phase ends at its first
    // update.
    closeAfterOneUpdate_ = !hasWindow_;
    phase_ = Phase::kClosing;
}

bool CNetworkCaptionSwitcher::MoversDone() const
{
    const auto done = [](const CPosMoverBase& m) { return m.IsSettled(); };
    return done(slide_) && done(textFade_) && done(emptyFade_);
}

void CNetworkCaptionSwitcher::StepMovers()
{
    slide_.Update();
    textFade_.Update();
    emptyFade_.Update();
}

void CNetworkCaptionSwitcher::Update()
{
    // One phase is handled per call, so movers started here take their first step on the next
    // update.
    switch (phase_) {
    case Phase::kOpening:
        if (!hasWindow_) {
            phase_ = Phase::kIdle;
            break;
        }
        window_.Update();
        if (window_.state == NetworkPanelPhase::kShown || window_.state == NetworkPanelPhase::kClosed) phase_ = Phase::kIdle;
        break;
    case Phase::kIdle:
        // A switch request is taken before a close request of the same frame.
        if (switchRequest_) {
            switchRequest_ = false;
            // A request for the id already shown is dropped, and a pending close is then handled
            // in the same update. When a switch does start, the close flag stays set and cuts the
            // switch short on the next update.
            if (requestedId_ != currentId_) {
                StartSwitchOut();
                break;
            }
        }
        if (closeRequest_) StartClose();
        break;
    case Phase::kSwitchingOut:
        if (closeRequest_) {
            StartClose();
            break;
        }
        StepMovers();
        if (!MoversDone()) break;
        if (requestedId_ == -1 && canBeEmpty_) {
            currentId_ = -1;
            phase_ = Phase::kEmpty;
        } else {
            StartSwitchIn(false);
        }
        break;
    case Phase::kEmpty:
        if (switchRequest_) {
            switchRequest_ = false;
            // A request for -1 is dropped here, as the header is already empty.
            if (requestedId_ != -1) {
                StartSwitchIn(true);
                break;
            }
        }
        // No text is shown in this phase, so the caption closes at once without passing through
        // kClosing.
        if (closeRequest_) {
            closeRequest_ = false;
            phase_ = Phase::kClosed;
        }
        break;
    case Phase::kSwitchingIn:
        if (closeRequest_) {
            StartClose();
            break;
        }
        StepMovers();
        if (MoversDone()) phase_ = Phase::kIdle;
        break;
    case Phase::kClosing:
        // The slide is not stepped while closing, so a caption closed in the middle of a switch
        // fades where it stands.
        textFade_.Update();
        if (closeAfterOneUpdate_) {
            phase_ = Phase::kClosed;
            break;
        }
        window_.Update();
        if (window_.state == NetworkPanelPhase::kClosed || window_.state == NetworkPanelPhase::kShown || !window_.visible) phase_ = Phase::kClosed;
        break;
    case Phase::kClosed: break;
    }
}

void CNetworkCaptionSwitcher::Draw() const
{
    const bool textShown = phase_ == Phase::kIdle || phase_ == Phase::kSwitchingOut || phase_ == Phase::kSwitchingIn ||
                           phase_ == Phase::kClosing;
    if (textShown && currentId_ != -1) {
        const char* text = TextOf(currentId_);
        if (text != nullptr) DrawText(text, TextAlpha(), SlideOffset());
    }
    if (hasWindow_ && IsNetworkPanelOnScreen(window_.state)) {
        // The panel's own fade and the empty-header fade are multiplied, so either can hide the
        // window: 128 and 51 give 128 * 51 / 255 = 25.
        const int32_t alpha = int32_t(window_.alpha.position) * int32_t(emptyFade_.position) / 255;
        DrawWindow(alpha);
    }
}

// ---- the ranking category caption ----

const char* CNetworkRankingCategoryCaption::TextOf(int32_t id) const
{
    int32_t row = 0;
    // Mode 0 uses rows 0 to 6, with unknown ids falling back to row 0. Mode 1 uses rows 7 to 16:
    // id 0 reads row 7, ids 2 to 9 read rows 9 to 16, and id 1 or an unknown id reads row 8.
    if (Mode() == 0) {
        row = id >= 1 && id <= 6 ? id : 0;
    } else {
        row = id == 0 ? 7 : id >= 2 && id <= 9 ? id + 7 : 8;
    }
    return CaptionTableText(NetworkTextTableId::Ranking, row);
}

void CNetworkRankingCategoryCaption::DrawText(const char* text, int32_t alpha, int32_t offset) const
{
    DrawCaptionText(640 + offset, 89, text, kCaptionWhite, alpha, 101);
}

void CNetworkRankingCategoryCaption::DrawWindow(int32_t alpha) const
{
    D3DTEX_ST* sheet = GetSystemSheet(kSheetWindowA);
    const uint32_t colour = uint32_t(alpha) << 24 | kCaptionWhite;
    // The arrows stand evenly about the caption's centre: 393 + 16 = 409 and 855 + 16 = 871 are
    // both 231 pixels from 640.
    QueueSheetRect(GetWindowSink(), sheet, 393, 83, 32, 32, 480, 448, 32, 32, colour, 101);
    QueueSheetRect(GetWindowSink(), sheet, 855, 83, 32, 32, 512, 448, 32, 32, colour, 101);
    DrawNetworkCaptionWindow(NetworkCaptionWindow::kRankingIndex, alpha);
}

// ---- the sort and character captions ----

const char* CNetworkRankingSortCaption::TextOf(int32_t id) const
{
    // The two special orders have to be caught before the name look-up, which expects a character.
    if (id == kOverallSortId) return CaptionTableText(NetworkTextTableId::Ranking, 95);
    if (id == kRankMatchSortId) return CaptionTableText(NetworkTextTableId::RankMatch, 37);
    return GetCharacterDisplayName(id);
}

void CNetworkRankingSortCaption::DrawText(const char* text, int32_t alpha, int32_t offset) const
{
    DrawCaptionText(1110 + offset, 37, text, kCaptionLightBlue, alpha, 102);
}

void CNetworkRankingSortCaption::DrawWindow(int32_t alpha) const
{
    // The shift is done unsigned because an alpha of 128 or more reaches the sign bit of the
    // signed colour the glyph call takes.
    DrawL1ButtonGlyph(938, 37, int32_t(uint32_t(alpha) << 24 | kCaptionWhite), 102);
    DrawR1ButtonGlyph(1224, 37, int32_t(uint32_t(alpha) << 24 | kCaptionWhite), 102);
    DrawNetworkCaptionWindow(NetworkCaptionWindow::kRankingSort, alpha);
}

// ---- the replay-board sort caption ----

// The caption shows an icon, not a text: every id draws.
const char* CNetworkReplayBoardSortCaption::TextOf(int32_t) const { return ""; }

void CNetworkReplayBoardSortCaption::DrawText(const char*, int32_t alpha, int32_t offset) const
{
    // The icon follows CurrentId, so the old one slides out and the new one appears only when the
    // switch in begins.
    DrawNetworkIconTwice(446 + offset, 84, CurrentId(), uint32_t(alpha) << 24 | kCaptionWhite, 102);
}

void CNetworkReplayBoardSortCaption::DrawWindow(int32_t alpha) const
{
    // The button hints use layer 103, the icon 102 and the window picture 101.
    DrawL1ButtonGlyph(558, 89, int32_t(uint32_t(alpha) << 24 | kCaptionWhite), 103);
    DrawR1ButtonGlyph(844, 89, int32_t(uint32_t(alpha) << 24 | kCaptionWhite), 103);
    DrawNetworkCaptionWindow(NetworkCaptionWindow::kReplayBoardSort, alpha);
}

void CNetworkCharacterCaption::DrawText(const char* text, int32_t alpha, int32_t offset) const
{
    // Only the position and layer differ from the sort caption. With no window part, this caption
    // opens and closes in one update each.
    DrawCaptionText(725 + offset, 89, text, kCaptionLightBlue, alpha, 102);
}
