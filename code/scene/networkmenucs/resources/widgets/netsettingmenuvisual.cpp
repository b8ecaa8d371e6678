/*
 * Runs a short option menu from opening to closed or faded. Open fills the options and starts
 * their movers, the highlight window, the help window and the markers; Update then steps them all,
 * follows the owner's highlighted option and acts on the request flags. A close lets each part
 * finish by itself and waits for all of them, while a fade freezes the parts and steps only the
 * screen fade. The guide bar belongs to the owner and may be null, so each use of it is checked
 * first.
 */
#include "code/scene/networkmenucs/resources/widgets/netsettingmenuvisual.h"

#include <algorithm>
#include <initializer_list>

#include "code/scene_sub/netwidgets/nethelpbar.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/scenehelpers.h"
#include "code/scene_sub/syswindow.h"
#include "code/sceneproc/loading/nowloading.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

namespace {

constexpr int32_t kMenuOptionX = 54;
constexpr int32_t kMenuOptionStartX = 24;
constexpr int32_t kMenuSlideFrames = 4;
constexpr int32_t kMenuHighlightFrames = 5;
constexpr int32_t kMenuWindowLayer = 102;
// One above the highlight window's layer, so the texts stay readable over the lit bar.
constexpr int32_t kMenuOptionLayer = 103;
constexpr int32_t kMenuHelpLayer = 111;
constexpr int32_t kMenuGuideLayer = 110;
constexpr int32_t kMenuFadeFrames = 12;
constexpr int32_t kMenuFadeLayer = 1000;

bool MenuMoverSettled(const CPosMoverBase& mover)
{
    return mover.IsSettled();
}

// The animation of each part of the highlight window, by part index: the main part's lit bar
// pulses, the panel's resting bar and the sub-window's bar stand still.
constexpr const char* kHighlightPartNames[CNetworkConfigMenuWindow::kLayers] = {"Main", "Panel", "Sub"};
constexpr int32_t kHighlightPulseTicks = 8;

}  // namespace

void CNetworkSettingMenuVisual::BuildHighlightParts()
{
    // Built again on every opening: the shared cursor data is loaded anew with the system
    // resources, and the pictures must not keep the data they were built from before.
    highlightParts_.Finalize();
    CPaniData* data = GetCursorAnimeData();
    // Without the data the manager stays empty, and DrawHighlightWindow skips each part whose
    // animation it cannot find.
    if (data == nullptr) return;
    if (CPaniData_Anime* main = AddNamedAnime(highlightParts_, data, kHighlightPartNames[0], 4)) {
        AddNumberedFrames("Lcursor384_ac_%03d", *main, 100, 4, kHighlightPulseTicks);
        main->AddJump(0);
    }
    if (CPaniData_Anime* panel = AddNamedAnime(highlightParts_, data, kHighlightPartNames[1], 1)) {
        AddNumberedFrames("Lcursor384_na_%03d", *panel, 0, 1, 1);
        panel->AddEnd(true);
    }
    if (CPaniData_Anime* sub = AddNamedAnime(highlightParts_, data, kHighlightPartNames[2], 1)) {
        AddNumberedFrames("Rcursor288_na_%03d", *sub, 0, 1, 1);
        sub->AddEnd(true);
    }
}

// Clears the requests as well, so an earlier close or fade cannot act on the next opening. It
// leaves state alone, and only lets go of the guide bar pointer without closing the bar.
void CNetworkSettingMenuVisual::Reset()
{
    guideCloseMode = 0;
    closeRequest = spareRequest = fadeRequest = 0;
    window.Clear();
    guideBar = nullptr;
    helpWindow.Close();
    itemList.Clear();
    listState = SettingOptionListState::kIdle;
    listCloseRequest = 0;
    optionCount = 0;
    for (CNetworkSettingMenuOption& o : options) o = CNetworkSettingMenuOption{};
    highlighted = 0;
}

// Keeps the guide bar, the requests and the option texts; with optionCount at 0 no option is
// stepped or drawn any more.
void CNetworkSettingMenuVisual::Clear()
{
    highlighted = 0;
    itemList.Clear();
    listState = SettingOptionListState::kIdle;
    optionCount = 0;
    helpWindow.Close();
    window.Clear();
}

// The texts are copied, but the guide bar is kept by pointer and must outlive its use here. When
// texts is not null it must hold at least as many entries as the clamped count.
void CNetworkSettingMenuVisual::Open(NetworkMenuInfoSource menuKind, CNetworkMenuHelpBar* bar, int32_t option, int32_t count,
                                     const std::string* texts)
{
    Clear();
    // Has to come before the bar is stored, since Reset sets guideBar to null.
    Reset();
    guideBar = bar;
    BuildHighlightParts();
    window.Open(0, HighlightY(option));
    helpWindow.Open(menuKind, option, 0);
    highlighted = option;
    // Keeps the loops inside options: a count of 10 becomes 8, and -1 becomes 0.
    optionCount = count < 0 ? 0 : (count > kMaxOptions ? kMaxOptions : count);
    itemList.Open(optionCount);
    for (int32_t i = 0; i < optionCount; ++i) {
        CNetworkSettingMenuOption& o = options[i];
        o.text = texts != nullptr ? texts[i] : "";
        o.x = kMenuOptionX;
        // Six pixels below the top of the highlight: option 2 has its text at 182 and HighlightY
        // at 176.
        o.y = 86 + 48 * i;
        o.id = 2 * i;
        // Every option gets the same frame count for both movers, so all of them settle in the
        // same update; StepOptions relies on this.
        o.xMover.StartInt(kMenuOptionStartX, kMenuOptionX, kMenuSlideFrames, 1.0f);
        o.alphaMover.StartInt(0, 255, kMenuSlideFrames, 1.0f);
        o.state = SettingOptionState::kAppearing;
    }
    listState = SettingOptionListState::kOpening;
    ShowGuide(menuKind);
    // Shown at once, while the options are still sliding in; listState tracks that part
    // separately.
    state = kShown;
}

// Options, texts and the highlighted row are kept from the last Open, so this needs a menu that
// has been opened before.
void CNetworkSettingMenuVisual::Reopen(NetworkMenuInfoSource menuKind, CNetworkMenuHelpBar* bar)
{
    guideBar = bar;
    window.CloseSubWindow(0, HighlightY(highlighted));
    if (guideBar != nullptr) guideBar->Reopen();
    // Comes after the bar's own Reopen because ShowGuide does nothing with a bar that is not
    // shown.
    ShowGuide(menuKind);
    state = kShown;
}

void CNetworkSettingMenuVisual::ShowGuide(NetworkMenuInfoSource menuKind)
{
    if (guideBar == nullptr || !guideBar->shown) return;
    const bool rankMatch = menuKind == NetworkMenuInfoSource::kRankMatchSearchModes;
    // Other menus leave the bar's message as it is.
    if (!rankMatch && menuKind != NetworkMenuInfoSource::kPlayerMatchRoot) return;
    guideBar->ChangeMessage(rankMatch ? 5 : 7, kMenuGuideLayer);
    guideBar->MeasureMessage();
    guideBar->icon = true;
}

// Steps each option, then the list from what the options have in common. The list leaves kOpening
// only in an update where all options are kShown together. If some settled later than others while
// a close was requested, the early ones would already be disappearing and the list would never get
// past kOpening.
void CNetworkSettingMenuVisual::StepOptions()
{
    // With no options both stay true, so an empty list still passes through its states, one per
    // update.
    bool allShown = true;
    bool allGone = true;
    for (int32_t i = 0; i < optionCount; ++i) {
        CNetworkSettingMenuOption& o = options[i];
        switch (o.state) {
        case SettingOptionState::kAppearing:
            o.xMover.Update();
            o.alphaMover.Update();
            if (MenuMoverSettled(o.xMover) && MenuMoverSettled(o.alphaMover)) o.state = SettingOptionState::kShown;
            break;
        case SettingOptionState::kShown:
            // Looked at only in kShown, so an option asked to close while appearing finishes its
            // slide first.
            if (listCloseRequest != 0) {
                // Only the alpha goes back; the text fades out where it stands.
                o.alphaMover.StartReturn();
                o.state = SettingOptionState::kDisappearing;
            }
            break;
        case SettingOptionState::kDisappearing:
            o.alphaMover.Update();
            if (MenuMoverSettled(o.alphaMover)) o.state = SettingOptionState::kGone;
            break;
        case SettingOptionState::kUnset:
        case SettingOptionState::kGone: break;
        }
        allShown = allShown && o.state == SettingOptionState::kShown;
        allGone = allGone && o.state == SettingOptionState::kGone;
    }
    switch (listState) {
    case SettingOptionListState::kOpening:
        if (allShown) listState = SettingOptionListState::kShown;
        break;
    case SettingOptionListState::kShown:
        if (listCloseRequest != 0) listState = SettingOptionListState::kClosing;
        break;
    case SettingOptionListState::kClosing:
        if (allGone) listState = SettingOptionListState::kClosed;
        break;
    case SettingOptionListState::kIdle:
    case SettingOptionListState::kClosed: break;
    }
}

// In guide close mode 1 the bar itself closes; in the others it stays open for the owner with its
// text hidden, and the help text is dropped at once.
void CNetworkSettingMenuVisual::CloseParts()
{
    helpWindow.SetHidden(true);
    listCloseRequest = 1;
    itemList.RequestClose();
    window.RequestClose();
    if (guideBar != nullptr) {
        if (guideCloseMode == 1) {
            guideBar->Close();
        } else {
            guideBar->SetTextHidden(true);
        }
    }
    if (guideCloseMode != 1) helpWindow.ClearText();
}

bool CNetworkSettingMenuVisual::Update(int32_t option)
{
    switch (state) {
    case kShown:
        // Tested before the close request, so the fade wins when both are set. Requests are read
        // only in kShown: a fade asked for during closing has no effect.
        if (fadeRequest != 0) {
            SetScreenFadeLayer(kMenuFadeLayer);
            StartScreenFade(kMenuFadeFrames);
            state = kFadingOut;
            return true;
        }
        if (closeRequest != 0) {
            CloseParts();
            state = kClosing;
            return true;
        }
        if (guideBar != nullptr) guideBar->Update();
        helpWindow.Update();
        itemList.Update();
        StepOptions();
        // The movers start from their present position, so a change in mid-move does not jump: a
        // highlight at 100 on its way to 128 goes on from 100 to 176. This stands before
        // window.Update so that the move begins in the same frame.
        if (option != highlighted) {
            highlighted = option;
            for (int32_t part : {CNetworkConfigMenuWindow::kMainLayer, CNetworkConfigMenuWindow::kPanelLayer}) {
                window.layers[part].x.Start(window.layers[part].x.position, 0.0f, kMenuHighlightFrames, 0.0f);
                window.layers[part].y.Start(window.layers[part].y.position, float(HighlightY(option)), kMenuHighlightFrames, 0.0f);
            }
            helpWindow.SetItem(option, 0);
        }
        window.Update();
        highlightParts_.Update();
        return true;
    case kClosing: {
        if (guideBar != nullptr) guideBar->Update();
        helpWindow.Update();
        itemList.Update();
        StepOptions();
        window.Update();
        highlightParts_.Update();
        const bool partsClosed = listState == SettingOptionListState::kClosed &&
                                 itemList.state == IconListState::kClosed && window.state == ConfigWindowState::kClosed;
        // The bar is waited for only in mode 1; in the other modes it was never told to close, and
        // waiting would hold the menu in kClosing.
        const bool guideGone = guideBar == nullptr || guideCloseMode != 1 || guideBar->state == NetworkPanelPhase::kClosed;
        if (partsClosed && guideGone) state = kClosed;
        return true;
    }
    case kFadingOut:
        // Nothing else is stepped here, so the menu stands still under the darkening screen.
        StepScreenFade();
        if (!IsScreenFading()) state = kFaded;
        return true;
    case kIdle:
    case kClosed:
    case kFaded: return false;
    }
}

void CNetworkSettingMenuVisual::DrawOptions()
{
    if (listState == SettingOptionListState::kIdle || listState == SettingOptionListState::kClosed) return;
    for (int32_t i = 0; i < optionCount; ++i) {
        const CNetworkSettingMenuOption& o = options[i];
        if (!o.IsDrawn()) continue;
        int32_t alpha = int32_t(o.alphaMover.position);
        // A dimmed option keeps half of its current alpha, 127 when fully shown, so it still fades
        // in and out with the others.
        if (o.dimmed != 0) alpha /= 2;
        SetNetworkMenuTextColor((uint32_t(alpha & 0xFF) << 24) | 0xFFFFFFu);
        DrawNetworkMenuText(int32_t(o.xMover.position), o.y, o.text.c_str(), kMenuOptionLayer);
    }
    // The text colour stays set between calls; without this, later menu text would take on the
    // last option's alpha.
    SetNetworkMenuTextColor(0xFFFFFFFFu);
}

void CNetworkSettingMenuVisual::Draw()
{
    switch (state) {
    case kShown: case kClosing: case kFadingOut:
        if (guideBar != nullptr) guideBar->Draw();
        DrawOptions();
        // HighlightPartPlacement reads this priority, so Draw should run before
        // DrawHighlightWindow in a frame.
        window.layers[CNetworkConfigMenuWindow::kMainLayer].priority = kMenuWindowLayer;
        // The help text waits until the guide bar is fully shown; without a bar it is not drawn at
        // all.
        if (guideBar != nullptr && guideBar->state == NetworkPanelPhase::kShown) helpWindow.Draw(kMenuHelpLayer);
        if (state == kFadingOut) {
            SetScreenFadeLayer(kMenuFadeLayer);
            DrawScreenFade();
        }
        return;
    // The bar may have been left open by the close, so it is still drawn here.
    case kClosed:
        if (guideBar != nullptr) guideBar->Draw();
        return;
    // Keeps the screen black after the fade has ended, until the owner moves on.
    case kFaded: DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF000000u, kMenuFadeLayer, true); return;
    default: return;
    }
}

// Turns a part's animator position into its picture's place: with option 2 highlighted and
// settled, y is 176 + 22 = 198. A part out of range gives alpha 0, which counts as not shown.
CNetworkSettingMenuVisual::HighlightPlacement CNetworkSettingMenuVisual::HighlightPartPlacement(int32_t part) const
{
    HighlightPlacement placement;
    if (part < 0 || part >= CNetworkConfigMenuWindow::kLayers) return placement;
    const CNetworkWindowLayer& layer = window.layers[part];
    placement.x = int32_t(layer.x.position) + kHighlightLeft;
    placement.y = int32_t(layer.y.position) + kHighlightHeight / 2;
    // The clamp keeps the value within the eight bits it is shifted into when the colour is built.
    placement.alpha = std::clamp(int32_t(layer.alpha.position), 0, 255);
    placement.priority = layer.priority;
    return placement;
}

void CNetworkSettingMenuVisual::DrawHighlightWindow()
{
    if (state != kShown && state != kClosing && state != kFadingOut) return;
    for (int32_t part = 0; part < CNetworkConfigMenuWindow::kLayers; ++part) {
        CPaniData_Anime* picture = highlightParts_.GetCAnime(kHighlightPartNames[part]);
        if (picture == nullptr) continue;
        const HighlightPlacement placement = HighlightPartPlacement(part);
        // Parts with no alpha are switched off here because the Render below draws the whole
        // manager at once.
        picture->SetView(placement.Shown() ? 1 : 0);
        picture->SetPosition(placement.x, placement.y);
        picture->SetPrio(placement.priority);
        picture->colour = uint32_t(placement.alpha) << 24 | 0xFFFFFFu;
    }
    highlightParts_.Render();
}

// Covers all eight slots, not just those in use; an option outside 0 to 7 dims every one. The next
// Open clears the dimming.
void CNetworkSettingMenuVisual::DimAllBut(int32_t option)
{
    for (int32_t i = 0; i < kMaxOptions; ++i) options[i].dimmed = i != option ? 1 : 0;
}

void CNetworkSettingMenuVisual::UndimAll()
{
    for (CNetworkSettingMenuOption& o : options) o.dimmed = 0;
}
