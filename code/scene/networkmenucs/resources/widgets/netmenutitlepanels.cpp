/*
 * Moves the menus' help-text panels through opening, shown and closing or fading, one step per
 * Update. A panel's Open resets the shared base state, opens the help window at the cursor and,
 * for some panels, prepares the header and background. While shown, Update passes cursor changes
 * on to the help window and watches for a close request. Fades run through the global screen fade,
 * which the panels share with CNetworkConfigModeFade.
 */
#include "code/scene/networkmenucs/resources/widgets/netmenutitlepanels.h"

#include "code/scene_sub/netwidgets/netmenubackground.h"
#include "code/scene_sub/netwidgets/netmenuheader.h"
#include "code/sceneproc/loading/nowloading.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

namespace {

constexpr int32_t kPanelFadeFrames = 12;
constexpr int32_t kPanelFadeLayer = 1000;

void StartPanelFade()
{
    SetScreenFadeLayer(kPanelFadeLayer);
    StartScreenFade(kPanelFadeFrames);
}

}  // namespace

void CNetworkMenuPanelBase::Reset()
{
    state = kIdle;
    headerMode = 0;
    windowEnabled = 1;
    closeRequest = 0;
    closeValue = 0;
    helpWindow.Close();
    row = 0;
    option = 0;
}

void CNetworkMenuPanelBase::OpenAt(int32_t atRow, int32_t atOption, bool openWindow)
{
    row = atRow;
    // A panel that does not track options stays at option 0, and StepShown then compares that
    // value with itself.
    option = design_.tracksOption ? atOption : 0;
    if (openWindow) helpWindow.Open(design_.menuKind, row, option);
}

void CNetworkMenuPanelBase::CheckBackground()
{
    CNetworkMenuBackground& background = CNetworkMenuBackground::Get();
    // Withdraws a pending close of the background, but only for kind 0; other kinds keep theirs.
    if (background.kind == 0) background.closeRequest = false;
}

void CNetworkMenuPanelBase::StepShown(int32_t cursorRow, int32_t cursorOption)
{
    // Closing goes before cursor changes, so the text is not changed in the same step.
    if (closeRequest != 0) {
        if (design_.fadesOnClose) {
            StartPanelFade();
            state = kFading;
        } else {
            SetClosing();
        }
        return;
    }
    if (windowEnabled == 0) return;
    // The window is stepped once either way; the design only chooses whether that happens before
    // or after the text changes.
    if (design_.stepFirst) helpWindow.Update();
    const int32_t shownOption = design_.tracksOption ? cursorOption : option;
    // The text is looked up again only when the cursor has moved since the last step or since
    // Open.
    if (cursorRow != row || shownOption != option) {
        row = cursorRow;
        option = shownOption;
        helpWindow.SetItem(row, design_.tracksOption ? option : 0);
    }
    if (!design_.stepFirst) helpWindow.Update();
}

bool CNetworkMenuPanelBase::Update(int32_t cursorRow, int32_t cursorOption)
{
    switch (state) {
    // The first Update after Open only gets here, so a cursor move or close request takes effect
    // from the second one.
    case kOpening: StepAndShow(); break;
    case kShown: StepShown(cursorRow, cursorOption); break;
    case kClosing: StepAndClose(); break;
    case kFading:
        StepScreenFade();
        if (!IsScreenFading()) state = kFaded;
        break;
    default: break;
    }
    return IsOpen();
}

void CNetworkMenuPanelBase::Draw()
{
    // A negative layer in the design means that this function draws no window for the panel.
    if (!IsOpen() || windowEnabled == 0 || design_.drawLayer < 0) return;
    helpWindow.Draw(design_.drawLayer);
}

void CNetworkMenuPanelBase::SetClosing()
{
    // Hidden at once, although the state reaches kClosed only with a later step.
    helpWindow.SetHidden(true);
    state = kClosing;
}

void CNetworkMenuPanelBase::SetClosed()
{
    helpWindow.ClearText();
    state = kClosed;
}

void CNetworkMenuPanelBase::StepAndShow()
{
    helpWindow.Update();
    state = kShown;
}

void CNetworkMenuPanelBase::StepAndClose()
{
    helpWindow.Update();
    state = kClosed;
}

void CPlayerMatchCreateMenuPanel::Open(int32_t mode, bool enableWindow, int32_t atRow, int32_t atOption)
{
    Reset();
    headerMode = uint8_t(mode);
    windowEnabled = enableWindow ? 1 : 0;
    OpenAt(atRow, atOption, enableWindow);
    if (headerMode == 0) CheckBackground();
    state = kOpening;
}

void CNetworkMenuTitlePanel::Open(int32_t mode, bool enableWindow, int32_t atRow, int32_t atOption)
{
    Reset();
    headerMode = uint8_t(mode);
    windowEnabled = enableWindow ? 1 : 0;
    OpenAt(atRow, atOption, enableWindow);
    if (headerMode == 0) {
        CNetworkMenuHeader::Get().OpenPlayerMatchCreate();
        CheckBackground();
    }
    state = kOpening;
}

void CPlayerMatchRootMenuPanel::Open(int32_t atRow)
{
    Reset();
    OpenAt(atRow, 0, true);
    CheckBackground();
    state = kOpening;
}

void CPlayerMatchSearchMenuPanel::Open(int32_t atRow, int32_t atOption)
{
    Reset();
    OpenAt(atRow, atOption, true);
    CNetworkMenuHeader::Get().OpenPlayerMatchSearch();
    CheckBackground();
    state = kOpening;
}

void CNetworkConfigMenuPanel::Open(int32_t atRow, int32_t atOption)
{
    Reset();
    // This field is not among those the base Reset clears; a request left from the previous
    // opening would survive.
    secondCloseRequest = 0;
    OpenAt(atRow, atOption, true);
    state = kOpening;
}

void CNetworkConfigMenuFadePanel::Open(int32_t atRow)
{
    Reset();
    OpenAt(atRow, 0, true);
    state = kOpening;
}

void CNetworkConfigModeFade::Update()
{
    switch (state) {
    case kOpening: state = kShown; return;
    case kShown:
        // The request is not cleared here; leaving kShown is what keeps the fade from starting
        // again.
        if (fadeRequest != 0) {
            StartPanelFade();
            state = kFading;
        }
        return;
    case kClosing: state = kClosed; return;
    case kFading:
        StepScreenFade();
        if (!IsScreenFading()) state = kFaded;
        return;
    default: return;
    }
}

void CNetworkConfigModeFade::Draw() const
{
    if (state == kFading) DrawScreenFade();
    // Once the fade has ended, a black rectangle over the full 1280 x 720 screen, on the fade's
    // layer, takes over from DrawScreenFade.
    if (state == kFaded) DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF000000u, kPanelFadeLayer, true);
}
