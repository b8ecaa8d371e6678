/*
 * Runs a side window through opening, shown and closing, and draws its title, optional text and
 * frame. Open clears what the last use left, loads the frames and starts the mover; Update then
 * steps the phases, taking the end of each slide from the mover's state. Draw works apart from
 * that: it computes its x from its own count of draws and checks the title, not the phase. The
 * frame helpers also serve the match notice.
 */
#include "code/scene_sub/netwidgets/netmatchwindow.h"

#include <cstring>

#include "code/scene_sub/scenehelpers.h"
#include "code/scene_sub/syswindow.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"

namespace {

constexpr int32_t kWindowFromX = 1280;
constexpr int32_t kWindowToX = 848;
constexpr int32_t kSlideFrames = 5;
constexpr int32_t kDrawSlideFrames = 8;
constexpr int32_t kDrawRestX = 860;
constexpr int32_t kDrawTravel = 420;
constexpr int32_t kLongTitle = 40;
constexpr int32_t kPixelsPerExtraCharacter = 6;

}  // namespace

CPaniData_Anime* AddMatchWindowFrame(CPaniData_AnimeManager& manager, CPaniData* data, int32_t frame)
{
    CPaniData_Anime* anime = AddNamedAnime(manager, data, "Window", 0);
    if (anime != nullptr) AddNumberedFrames("network_matchwin%03d", *anime, frame, 1, 1);
    return anime;
}

// Either frame may be null; the other one is still hidden or shown.
void PlaceMatchWindowFrame(CPaniData_Anime* shown, CPaniData_Anime* hiddenFrame, int32_t x, int32_t layer)
{
    if (hiddenFrame != nullptr) hiddenFrame->SetView(0);
    if (shown == nullptr) return;
    shown->SetPosition(x, 496);
    shown->SetPrio(layer);
    shown->SetView(1);
}

int32_t CNetworkMatchWindow::TitleShift(const std::string& titleTag)
{
    const CReplaceWordListBase* words = GetReplaceWordList();
    if (words == nullptr || titleTag.empty()) return -1;
    // The tag's word runs from after its first character up to the first '>'.
    const size_t close = titleTag.find('>');
    // With the first '>' at index 4 the word is the three characters at 1 to 3; at index 1 it
    // would be empty.
    if (close == std::string::npos || close <= 1) return -1;
    const std::string word = titleTag.substr(1, close - 1);
    const char* replacement = words->FindReplacement(word.c_str());
    if (replacement == nullptr) return -1;
    const int32_t length = int32_t(std::strlen(replacement));
    // A length of 40 or less gives 0, which still draws; 50 gives 60 pixels.
    return length > kLongTitle ? (length - kLongTitle) * kPixelsPerExtraCharacter : 0;
}

void CNetworkMatchWindow::Reset()
{
    state = NetworkPanelPhase::kInactive;
    closeMode = MatchWindowClose::kAfterDelay;
    mover.Clear();
    shownFrames = 0;
    title.clear();
    text.clear();
    layer = 0;
    fullyShown = closeRequest = active = false;
    drawCounter = 0;
    ReleaseResources();
}

void CNetworkMatchWindow::ReleaseResources()
{
    title.clear();
    text.clear();
    if (!loaded_) return;
    manager_.Finalize();
    data_.Free();
    tallFrame_ = titleFrame_ = nullptr;
    loaded_ = false;
}

void CNetworkMatchWindow::Open(MatchWindowClose mode, const char* titleTag, const char* line, int32_t drawLayer)
{
    ReleaseResources();
    Reset();
    closeMode = mode;
    // Both strings were cleared above before the arguments are copied, so titleTag and line must
    // not point into this window's own title or text.
    title = titleTag != nullptr ? titleTag : "";
    text = line != nullptr ? line : "";
    layer = drawLayer;
    mover.Start(kWindowFromX, kWindowToX, kSlideFrames);
    active = true;
    state = NetworkPanelPhase::kOpening;
    data_.ResetMembers();
    data_.Load("grpdat/Network/new/network00.pat");
    tallFrame_ = AddMatchWindowFrame(manager_, &data_, 0);
    titleFrame_ = AddMatchWindowFrame(manager_, &data_, 1);
    loaded_ = true;
}

void CNetworkMatchWindow::StartClose()
{
    mover.StartReturn();
    state = NetworkPanelPhase::kClosing;
}

// The title and frames stay until ReleaseResources runs, through Reset, the next Open or the
// destructor.
void CNetworkMatchWindow::Finish()
{
    active = false;
    state = NetworkPanelPhase::kClosed;
}

bool CNetworkMatchWindow::Update()
{
    switch (state) {
    case NetworkPanelPhase::kOpening:
        mover.Update();
        if (mover.state == CDestinationMover::State::kAtEnd) {
            fullyShown = true;
            shownFrames = 0;
            state = NetworkPanelPhase::kShown;
        }
        break;
    case NetworkPanelPhase::kShown:
        if (closeMode == MatchWindowClose::kAfterDelay) {
            // Counting starts on the update after the slide-in ends, and the 180th shown update
            // starts the close.
            if (++shownFrames >= kAutoCloseFrames) StartClose();
        } else if (closeMode == MatchWindowClose::kWhenAsked && closeRequest) {
            // A request made during the slide-in is kept and acted on once the window is shown;
            // the other modes ignore it.
            StartClose();
        }
        break;
    case NetworkPanelPhase::kClosing:
        mover.Update();
        if (mover.state == CDestinationMover::State::kBackAtStart) Finish();
        break;
    default: break;
    }
    return IsNetworkPanelOnScreen(state);
}

void CNetworkMatchWindow::Draw()
{
    if (title.empty()) return;
    if (drawCounter < kDrawSlideFrames) ++drawCounter;
    const int32_t shift = TitleShift(title);
    if (shift < 0) return;
    // The count was raised first, so the first draw gives 860 + 420 * 7 / 8 = 1227 and the eighth
    // rests at 860; a shift of 60 makes that 800.
    const int32_t x = kDrawRestX + kDrawTravel * (kDrawSlideFrames - drawCounter) / kDrawSlideFrames - shift;
    if (CBMFont* font = GetBMFont(GetBMFontCurrentSlot())) font->DrawText(GetDefaultDrawList(), x + 24, 512, title.c_str(), 0xFFFFFFFFu, layer);
    if (!text.empty()) {
        DrawKeyGuideLabel(text.c_str(), 0xFFFFFFFFu, layer, x + 24, 552);
        PlaceMatchWindowFrame(tallFrame_, titleFrame_, x, layer);
    } else {
        PlaceMatchWindowFrame(titleFrame_, tallFrame_, x, layer);
    }
    manager_.Update();
    manager_.Render();
}
