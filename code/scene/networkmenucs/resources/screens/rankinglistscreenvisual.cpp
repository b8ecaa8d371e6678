/*
 * Steps and draws the frame around an online list, for rankings or replays. The owner writes the
 * public category, character, cursorRow and closing fields; Update compares them with the values
 * last handed to the parts and starts a slide for whatever changed. Open leads through kOpening to
 * kShown, from where Close fades the parts out to kClosed, or the closing flag fades the screen to
 * black. The mode decides which captions and cursor take part, so it must stay the same from Open
 * until the screen is closed.
 */
#include "code/scene/networkmenucs/resources/screens/rankinglistscreenvisual.h"

#include <algorithm>
#include <initializer_list>

#include "code/scene/networkmenucs/ranking/rankinglayout.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene/networkmenucs/resources/widgets/netlistcursorbar.h"
#include "code/scene/networkmenucs/resources/widgets/netmenudraw.h"
#include "code/scene_sub/netwidgets/netmenuheader.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

namespace {

constexpr int32_t kPartFrames = 7;
constexpr int32_t kRowMoveFrames = 5;
constexpr int32_t kFadeOutFrames = 12;
constexpr int32_t kFrameLayer = 102;
constexpr int32_t kBodyLayer = 108;

// The result is shifted into the top byte of a colour, so it must fit in 8 bits: 127.5 becomes
// 127, and 300 would become 255.
int32_t AlphaOf(const CPosMoverBase& mover)
{
    return std::clamp(int32_t(mover.position), 0, 255);
}

bool Shown(const CPosMoverBase& mover)
{
    return mover.state == PosMoverState::kArrived;
}

// A mover that was not started counts as returned too, so it cannot hold up closing.
bool Returned(const CPosMoverBase& mover)
{
    return mover.state == PosMoverState::kNotStarted || mover.state == PosMoverState::kIdle;
}

}  // namespace

// The layout gives whole pixels; the movers need a float, and the cursors get it cast back to an
// integer.
float CRankingListScreenVisual::RowY(int32_t row)
{
    return float(GetRankingRowCentreY(row));
}

void CRankingListScreenVisual::Reset()
{
    state = kIdle;
    mode = kRankingListRankings;
    closing = false;
    cursorRow = 0;
    category = 0;
    character = 27;
    headerAlpha = CPowPosMover();
    topBarAlpha = CPowPosMover();
    bodyAlpha = CPosMover();
    bodyY = CPosMover();
    fadeFrames = 0;
    headerOpened = false;
    rankingCursor = CNetworkRankingCursor();
    replayCursor = CNetworkReplayCursor();
    pageDots = CNetworkPageDots();
    for (CNetworkCaptionSwitcher* caption :
         std::initializer_list<CNetworkCaptionSwitcher*>{&categoryCaption, &sortCaption, &replaySortCaption, &characterCaption})
        caption->Reset();
    // These three must match cursorRow, category and character above, or the first shown frame
    // would see a change that nobody made.
    shownRow_ = 0;
    captionCategory_ = 0;
    captionCharacter_ = 27;
}

void CRankingListScreenVisual::Open(int32_t listMode, int32_t listCategory, int32_t listCharacter, int32_t row)
{
    // Must run before the arguments are stored, as it sets the same fields to their defaults.
    Reset();
    mode = listMode;
    category = listCategory;
    character = listCharacter;
    cursorRow = shownRow_ = row;
    // The header animation opens unless it already shows this screen's header.
    CNetworkMenuHeader& header = CNetworkMenuHeader::Get();
    // headerOpened turns true only if this call set the header opening. A header that was already
    // up leaves it false, and Close then leaves that header alone.
    if (mode == kRankingListRankings && !header.Shows(NetworkMenuHeaderKind::kRanking)) {
        header.OpenRanking();
        headerOpened = header.Is(NetworkMenuHeaderKind::kRanking, NetworkMenuHeaderStep::kOpening);
    } else if (mode == kRankingListReplays && !header.Shows(NetworkMenuHeaderKind::kReplayBoard)) {
        header.OpenReplayBoard();
        headerOpened = header.Is(NetworkMenuHeaderKind::kReplayBoard, NetworkMenuHeaderStep::kOpening);
    }
    StartParts();
    state = kOpening;
}

void CRankingListScreenVisual::StartParts()
{
    headerAlpha.Start(0.0f, 255.0f, kPartFrames, 1.0f);
    topBarAlpha.Start(0.0f, 255.0f, kPartFrames, 1.0f);
    bodyAlpha.Start(0.0f, 255.0f, kPartFrames, 1.0f);
    // Start and end are the same row, which puts the body there without a slide.
    bodyY.Start(RowY(shownRow_), RowY(shownRow_), 1, 1.0f);
    if (HasPageDots()) {
        pageDots.ResetAndOpen();
        pageDots.currentPage = category;
    }
    if (mode == kRankingListRankings) rankingCursor.Open(int32_t(RowY(shownRow_)));
    else replayCursor.Open(int32_t(RowY(shownRow_)));
    // Remembered as already handed over, so that RequestCaptions stays quiet until the owner
    // changes something.
    captionCategory_ = category;
    captionCharacter_ = character;
    HeaderCaption().Open(0, category);
    TitleCaption().Open(0, character);
}

// The mode's pair of captions is the one opened, stepped, drawn and waited for; the other pair
// stays reset.
CNetworkCaptionSwitcher& CRankingListScreenVisual::HeaderCaption()
{
    if (mode == kRankingListRankings) return categoryCaption;
    return replaySortCaption;
}

CNetworkCaptionSwitcher& CRankingListScreenVisual::TitleCaption()
{
    if (mode == kRankingListRankings) return sortCaption;
    return characterCaption;
}

// Const twins for Draw and PartsClosed; they must choose the same captions as the versions above.
const CNetworkCaptionSwitcher& CRankingListScreenVisual::HeaderCaption() const
{
    if (mode == kRankingListRankings) return categoryCaption;
    return replaySortCaption;
}

const CNetworkCaptionSwitcher& CRankingListScreenVisual::TitleCaption() const
{
    if (mode == kRankingListRankings) return sortCaption;
    return characterCaption;
}

// Compares plain values to get the direction: category 2 to 3 passes true, while a wrap from 6 to
// 0 passes false. Storing the new value makes it one request per change.
void CRankingListScreenVisual::RequestCaptions()
{
    if (category != captionCategory_) {
        HeaderCaption().Request(category, category > captionCategory_);
        captionCategory_ = category;
    }
    if (character != captionCharacter_) {
        TitleCaption().Request(character, character > captionCharacter_);
        captionCharacter_ = character;
    }
}

// Runs while opening, shown and closing, but not during the fade to black, where the parts stand
// still.
void CRankingListScreenVisual::StepParts()
{
    headerAlpha.Update();
    topBarAlpha.Update();
    bodyAlpha.Update();
    bodyY.Update();
    if (HasPageDots()) {
        pageDots.currentPage = category;
        pageDots.Update();
    }
    if (mode == kRankingListRankings) rankingCursor.Update();
    else replayCursor.Update();
    HeaderCaption().Update();
    TitleCaption().Update();
}

// Neither the captions nor the row cursor are waited for, so they may still be moving when the
// screen counts as shown.
bool CRankingListScreenVisual::PartsShown() const
{
    return Shown(headerAlpha) && Shown(topBarAlpha) && Shown(bodyAlpha) && (!HasPageDots() || DotsSettled());
}

// Unlike on opening, both captions must have finished as well; the row cursor is not waited for.
bool CRankingListScreenVisual::PartsClosed() const
{
    const auto closed = [](const CNetworkCaptionSwitcher& caption) {
        return caption.GetPhase() == CNetworkCaptionSwitcher::Phase::kClosed;
    };
    return Returned(headerAlpha) && Returned(topBarAlpha) && Returned(bodyAlpha) &&
           (!HasPageDots() || DotsSettled()) && closed(HeaderCaption()) && closed(TitleCaption());
}

// Takes effect from any state. Both cursors are asked to close, although StartParts opened just
// the one for the mode.
void CRankingListScreenVisual::Close()
{
    headerAlpha.StartReturn();
    topBarAlpha.StartReturn();
    bodyAlpha.StartReturn();
    if (HasPageDots()) pageDots.RequestClose();
    rankingCursor.RequestClose();
    replayCursor.RequestClose();
    HeaderCaption().RequestClose();
    TitleCaption().RequestClose();
    if (headerOpened) CNetworkMenuHeader::Get().RequestClose();
    state = kClosing;
}

void CRankingListScreenVisual::Update()
{
    switch (state) {
    case kOpening:
        StepParts();
        if (PartsShown()) state = kShown;
        return;
    case kShown:
        // Checked in the shown state alone, so a flag set while opening waits until the parts are
        // in. It goes before the row and caption changes, which are then dropped.
        if (closing) {
            fadeFrames = 0;
            state = kFadingToBlack;
            return;
        }
        if (cursorRow != shownRow_) {
            // Starts from the present position, so a second move during a slide carries on from
            // there instead of jumping back.
            bodyY.Start(bodyY.position, RowY(cursorRow), kRowMoveFrames, 1.0f);
            if (mode == kRankingListRankings) rankingCursor.MoveTo(int32_t(RowY(cursorRow)));
            else replayCursor.MoveTo(int32_t(RowY(cursorRow)));
            // Changes at once, so the cursor bar drawn from it jumps to the new row while the
            // cursor slides.
            shownRow_ = cursorRow;
        }
        RequestCaptions();
        StepParts();
        return;
    case kClosing:
        StepParts();
        // A header that was never built has no animation to wait for.
        if (PartsClosed() && (!CNetworkMenuHeader::Get().IsBuilt() || IsNetworkMenuHeaderSettled())) state = kClosed;
        return;
    case kFadingToBlack:
        // The twelfth Update in this state reaches kFaded.
        if (++fadeFrames >= kFadeOutFrames) state = kFaded;
        return;
    default: return;
    }
}

void CRankingListScreenVisual::Draw() const
{
    if (state == kFadingToBlack || state == kFaded) {
        // Linear in the frame count: 6 of 12 frames give 6 * 255 / 12 = 127, and 12 give 255.
        const uint32_t alpha = uint32_t(std::min(fadeFrames, kFadeOutFrames) * 255 / kFadeOutFrames);
        DrawColorRectSolid(nullptr, 0, 0, 1280, 720, alpha << 24, 1000, true);
    }
    // While fading, the parts are still drawn along with the black; in kFaded the opaque rectangle
    // is enough.
    if (state == kIdle || state == kClosed || state == kFaded) return;
    // The header (category or sort icon) and the title (the board's character), each with its
    // window pieces.
    HeaderCaption().Draw();
    TitleCaption().Draw();
    // The bar's alpha goes in the top byte over plain white, so it fades without a tint.
    DrawNetworkBar(224, 152, 832, uint32_t(AlphaOf(topBarAlpha)) << 24 | 0x00FFFFFFu, kFrameLayer);
    if (HasPageDots()) pageDots.Draw();
}

void CRankingListScreenVisual::DrawCursor(int32_t entries)
{
    if (mode == kRankingListRankings) {
        DrawListCursorBar(AlphaOf(bodyAlpha), shownRow_);
        rankingCursor.Draw();
        return;
    }
    // The marks are placed on the manager the resource loader filled, so only once it is ready.
    if (!ReplayCursorAnime().IsReady()) return;
    PlaceReplayMarks();
    // The entry count may be higher than the number of marks the cursor has, or negative; both are
    // brought into range.
    replayCursor.SetMarkCount(std::clamp(entries, 0, CNetworkReplayCursor::kMarks));
    replayCursor.Draw(kBodyLayer);
}
