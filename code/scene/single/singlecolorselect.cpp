/*
 * Runs the colour page of the single-player menu: a colour list, a fighter preview and a hint band
 * for one side. The chosen colour lives in the shared side selection; the panel, the view's window
 * and the preview are brought in line with it as it changes. OpenColorPage starts a visit,
 * ColorPageStep runs each frame of it and closes it on confirm or cancel, and Draw shows the
 * result. A loader works on the preview slots meanwhile, so their pictures are read only at load
 * state 0 and under the slot's lock.
 */
#include "code/scene/single/singlecolorselect.h"

#include <algorithm>
#include <mutex>

#include "code/scene/charaselect/charapreview.h"
#include "code/scene/charaselect/charaselect.h"
#include "code/scene/charaselect/cselanim.h"
#include "code/scene/gamemode/selecthelpers.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/padinput/padstate.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

constexpr int32_t kSeOpen = 151, kSeColour = 152, kSingleColourSeCancel = 143;
constexpr int32_t kRandomChara = 99;
constexpr int32_t kPreviewX = 1110;
constexpr const char* kFavouriteHint = "スタートボタンを押しながら決定するとお気に入りカラーに登録されます";

std::array<SideSelection, 2> g_singleColourSides;

}  // namespace

SideSelection& GetSideSelection(int32_t side)
{
    // Any side other than 1 falls back to the first entry, so the index stays inside the array.
    return g_singleColourSides[size_t(side == 1 ? 1 : 0)];
}

CSingleColorSelect::CSingleColorSelect(int32_t s)
    : side(s == 1 ? 1 : 0), slots_(std::make_unique<CSelPreviewPair>()), view_(std::make_unique<CSel_PAni>())
{
    ResetColorList(panel);
    for (int32_t i = 0; i < 2; ++i) panel.sides[size_t(i)].side = i;
    // Only the colour window of the select screen's view is shown on this page.
    view_->HideScreenParts();
}

void CSingleColorSelect::TellView(int32_t colour, int32_t step)
{
    // The single page's window is the view's first record, drawn with the second side's parts.
    CSelSideAnimState& v = view_->Side(0);
    SetElementValue(v, colour);
    v.words[0] = step;
}

CSingleColorSelect::~CSingleColorSelect()
{
    // The loader has to end here, while the slots it works on still exist; members are destroyed
    // after this body.
    StopPreloader();
}

void CSingleColorSelect::StartPreloader() { slots_->StartLoader(); }
void CSingleColorSelect::StopPreloader() { slots_->Stop(); }

bool CSingleColorSelect::PreviewLoaded() const
{
    return previewChara >= 0 && previewLoads > 0 && slots_->Record(side).requestChara == previewChara;
}

void CSingleColorSelect::SetFavouriteColor(int32_t c)
{
    SideSelection& s = GetSideSelection(side);
    // The random entry, 99, has no favourite of its own and takes colour 0.
    s.color = c == kRandomChara ? 0 : GetSideFavouriteColor(side, c);
    savedColor = s.color;
}

void CSingleColorSelect::RefreshPanel()
{
    // Every colour 0..46 is selectable, in ascending order.
    ColorListSide& p = panel.sides[size_t(side)];
    const SideSelection& s = GetSideSelection(side);
    p.chara = s.chara;
    p.color = s.color;
    p.available.fill(1);
    RebuildColorList(p);
}

void CSingleColorSelect::OpenColorPage(int32_t c)
{
    SideSelection& s = GetSideSelection(side);
    s.chara = c;
    s.decided = 0;
    chara = c;
    // Kept for cancel, which puts this colour back.
    savedColor = s.color;
    // The count survives when the same character is opened again, so its preview stays shown. This
    // has to come before previewChara is overwritten, or the comparison would always hold.
    previewLoads = previewChara == c ? previewLoads : 0;
    previewChara = c;
    slots_->Request(side, c);
    RefreshPanel();
    SetColorFadeState(panel.sides[size_t(side)], 1);
    bandState = 0;
    view_->Side(0).windowState = 1;
    view_->Side(0).colorCount = kColorCount;
    TellView(s.color, 0);
}

void CSingleColorSelect::UpdatePreview()
{
    if (slots_->TakeLoaded(side)) ++previewLoads;
    // A character change the loader has not seen yet (it holds the slot while it loads); another
    // colour of the loaded character only rebuilds its palettes.
    const int32_t colour = GetSideSelection(side).color;
    // Asked again every frame, which is how a changed colour reaches the slot.
    if (previewChara >= 0) slots_->Request(side, previewChara, colour);
    PreviewFrameStep step;
    // The slot's own character is passed on, which can differ from previewChara until the loader
    // accepts the change.
    step.chara = slots_->Record(side).requestChara;
    step.colour = colour;
    // The preview moves only while the colour page is open.
    step.open = bandState != 255;
    // A colour of the loaded character is applied at once: the preview stays shown.
    step.keepShown = previewLoads > 0;
    slots_->StepFrame(side, step);
}

int32_t CSingleColorSelect::PreviewColour() const
{
    CSelPreviewLoad& load = slots_->Record(side);
    // The acquire load pairs with the loader's hand-over, and -1 is returned while a load is under
    // way.
    if (load.loadState.load(std::memory_order_acquire) != 0) return -1;
    std::lock_guard guard(load.lock);
    return load.colour;
}

bool CSingleColorSelect::PreviewShown() const
{
    CSelPreviewLoad& load = slots_->Record(side);
    if (load.loadState.load(std::memory_order_acquire) != 0) return false;
    std::lock_guard guard(load.lock);
    PreviewPlacement placement;
    return PlacePreviewPair(load.preview, side, kPreviewX, placement);
}

int32_t CSingleColorSelect::ColorPageStep(int32_t& page, int32_t& requestStatus)
{
    UpdatePreview();
    RefreshPanel();
    UpdateColorList(panel);
    view_->UpdateSingleColourWindow();
    // Counts up to 8 as the page opens; the closed value 255 is not below 8 and so stays put.
    if (bandState < 8) ++bandState;
    CPadState pad;
    pad.ReadAll();
    SideSelection& s = GetSideSelection(side);
    const uint32_t direction = (pad.Direction() >> 8) & 0xFF;
    if (direction == 4 || direction == 6) {
        const ColorListSide& p = panel.sides[size_t(side)];
        const int32_t count = std::max(p.count, 1);
        // Left adds count - 1 in place of subtracting 1, so the remainder never goes negative:
        // with 47 colours, left from 0 gives 46 and right from 46 gives 0.
        const int32_t next = (p.position + (direction == 6 ? 1 : count - 1)) % count;
        const int32_t colour = p.list[size_t(next)];
        if (colour != s.color) {
            s.color = colour;
            RefreshPanel();
            TellView(colour, direction == 6 ? 1 : -1);
            CSoundEffect_Manager::PlaySystemSe(kSeColour);
        }
        // A held direction ends the step here, so confirm and cancel are not looked at in that
        // frame.
        return 0;
    }
    const bool confirm = pad.IsConfirm(1);
    // Confirm wins when both are pressed.
    const bool cancel = !confirm && pad.IsCancelPressed();
    if (confirm) {
        // Single play has one side: no other side can wear the same character and colour.
        CSoundEffect_Manager::PlaySystemSe(kSeOpen);
        s.decided = 1;
        s.words = {1, 1, 0, 1};
        requestStatus = 4;
        savedColor = s.color;
    } else if (cancel) {
        CSoundEffect_Manager::PlaySystemSe(kSingleColourSeCancel);
        s.decided = 0;
        s.words = {0, 1, 0, 0};
        s.color = savedColor;
    }
    if (confirm || cancel) {
        SetColorFadeState(panel.sides[size_t(side)], 255);
        // 255 hides the band and the fighter in Draw and tells the preview step that the page is
        // closed.
        bandState = 255;
        page = 0;
    }
    return 0;
}

void CSingleColorSelect::Draw() const
{
    // The band opens over eight steps: state 1 gives 4 pixels, 4 gives 18 and 8 gives the full 36.
    // The top moves from 336 to 320 meanwhile, which keeps the band centred on 338.
    const int32_t h = bandState == 255 ? 0 : bandState * 36 / 8;
    if (h >= 1) {
        const int32_t top = 320 + (36 - h) / 2;
        DrawColorRectSolid(nullptr, 0, top, 1280, h, 0xC8FFFFFFu, 550, true);
        DrawColorRectSolid(nullptr, 0, top + 1, 1280, 2, 0xFFDCDCDCu, 551, true);
        DrawColorRectSolid(nullptr, 0, top + h - 3, 1280, 2, 0xFFDCDCDCu, 551, true);
        // The hint waits for the full height, since a narrower band could not hold the text.
        if (h == 36) DrawFontTextCentred(640, top + 6, kFavouriteHint, nullptr, 0xFFDCDCDCu, 551, 0, 100, 100, -1);
    }
    // The fighter in the chosen colour, once loaded and shown.
    CSelPreviewLoad& load = slots_->Record(side);
    // The load state is tested before locking, so drawing does not wait on the slot while a load
    // is running.
    if (bandState != 255 && load.requestChara >= 0 && load.loadState.load(std::memory_order_acquire) == 0) {
        std::lock_guard guard(load.lock);
        DrawPreviewPair(load.preview, side, kPreviewX);
    }
    DrawColorList(panel.sides[size_t(side)]);
    view_->Render();
}
