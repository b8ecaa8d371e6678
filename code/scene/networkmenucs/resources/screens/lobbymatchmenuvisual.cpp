/*
 * Moves the menu's widgets together through one state. Setup leads to kShown; from there a close
 * request goes through kClosing to kClosed, and a fade request through kFadingOut to kFaded. The
 * request methods only raise marks, which Update acts on in kShown. The guide bar belongs to the
 * caller and may be null, so each use of it is guarded.
 */
#include "code/scene/networkmenucs/resources/screens/lobbymatchmenuvisual.h"

#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene/networkmenucs/resources/widgets/netmenudraw.h"

#include "code/scene/networkmenucs/topmenu/netcardpreview.h"
#include "code/scene_sub/netwidgets/nethelpbar.h"
#include "code/scene_sub/netwidgets/netpopupset.h"
#include "code/sceneproc/loading/nowloading.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

namespace {

constexpr int32_t kGuideLayer = 110;
constexpr int32_t kRowsX = 0;
constexpr int32_t kRowsY = 110;
// The online menu resources' slot of the cursor animations.
constexpr int32_t kCursorAnimationSlot = 3;

CPaniData* CursorAnimationData()
{
    CNetworkMenuResourceData::AnimationSlot& slot = GetNetworkMenuResourceData().animations[kCursorAnimationSlot];
    // Null while the slot is not loaded; Setup then skips the load but still opens the row list.
    return slot.loaded != 0 ? &slot.data : nullptr;
}

D3DTEX_ST* ListStrip()
{
    return GetNetworkMenuResourceData().GetTexture(CNetworkMenuResourceData::kList);
}
constexpr int32_t kHelpWindowLayer = 111;
constexpr int32_t kFadeFrames = 12;
constexpr int32_t kFadeLayer = 1000;
constexpr int32_t kItemIconLayer = 300;
constexpr uint32_t kGreyedIcon = 0xFF646464u;

}  // namespace

// The guide has finished sliding out. A guide still appearing when the menu closed takes no close,
// so the menu does not wait for it.
bool CLobbyMatchMenuVisual::GuideGone() const
{
    return guide == nullptr || guideCloseMode != 1 || guide->state != NetworkPanelPhase::kClosing;
}

void CLobbyMatchMenuVisual::Reset()
{
    // The state and the guide pointer are not touched here; Setup writes both after calling this.
    guideCloseMode = 0;
    closeRequest = spareRequest = fadeRequest = 0;
    option = -1;
    cursorRow = -1;
    subMenuEntry = 0;
    subMenuShown = 0;
    items.Clear();
    helpWindow.Reset();
    // The highlights point into the resources' cursor data: they go before it can.
    rowList.Release();
    currentRow = 0;
}

void CLobbyMatchMenuVisual::Clear()
{
    currentRow = 0;
    items.Clear();
    helpWindow.Reset();
}

void CLobbyMatchMenuVisual::Setup(CNetworkMenuHelpBar* guideBar, int32_t row, int32_t subEntry, bool subShown)
{
    Clear();
    // Has to run before the new values are stored, since it puts the cursor row and the option
    // back to -1 and releases the old highlights.
    Reset();
    guide = guideBar;
    cursorRow = row;
    subMenuEntry = subEntry;
    subMenuShown = subShown ? 1 : 0;
    currentRow = row;
    CPaniData* cursors = CursorAnimationData();
    if (cursors != nullptr) rowList.Load(cursors);
    rowList.Open(cursors, kRowsX, kRowsY, subShown ? subEntry : -1);
    helpWindow.Open(NetworkMenuInfoSource::kRootMenu, row, 0);
    // The player's own card beside the menu, unless it is still shown from before.
    const CNetworkMenuPopupSet& popups = GetNetworkMenuPopupSet();
    if (popups.IsClosed()) GetNetworkCardPreview().Open(row);
    items.Open(CNetworkEightItemList::kItems);
    ShowGuide(subShown);
    state = kShown;
}

bool CLobbyMatchMenuVisual::Update(int32_t row, int32_t highlightedOption)
{
    switch (state) {
    case kShown:
        // The fade is tested first, so when both requests are up the menu fades and the close is
        // not acted on.
        if (fadeRequest != 0) {
            fadeRequest = 0;
            StartScreenFade(kFadeFrames);
            state = kFadingOut;
            return true;
        }
        if (closeRequest != 0) {
            closeRequest = 0;
            GetNetworkCardPreview().Close();
            helpWindow.Close();
            items.RequestClose();
            if (guide != nullptr) {
                if (guideCloseMode == 1) {
                    guide->Close();
                } else {
                    // This bar does not slide, so GuideGone is true at once and only the icons
                    // hold up the closing.
                    guide->text.clear();
                    guide->SetTextHidden(true);
                    helpWindow.ClearText();
                }
            }
            state = kClosing;
            return true;
        }
        if (guide != nullptr) guide->Update();
        helpWindow.Update();
        items.Update();
        GetNetworkCardPreview().SetKind(row);
        GetNetworkCardPreview().Update();
        // The help window is told only about a change of row, while the card preview above gets
        // the row every frame.
        if (row != currentRow) {
            currentRow = row;
            helpWindow.SetItem(currentRow, 0);
        }
        option = highlightedOption;
        cursorRow = currentRow;
        rowList.SelectWithSub(currentRow, option);
        return true;
    case kClosing:
        if (guide != nullptr) guide->Update();
        helpWindow.Update();
        items.Update();
        // The row and option last shown are held while closing; the arguments of this call are
        // ignored.
        rowList.SelectWithSub(currentRow, option);
        // Both the icons and a sliding guide must be done. The help window and the card are not
        // waited for.
        if (items.state == IconListState::kClosed && GuideGone()) state = kClosed;
        return true;
    case kClosed:
    case kFaded: return true;
    case kFadingOut:
        // The widgets are no longer updated during the fade, but Draw still shows them beneath it.
        StepScreenFade();
        if (!IsScreenFading()) state = kFaded;
        return true;
    case kIdle: return false;
    }
    return false;
}

void CLobbyMatchMenuVisual::Draw(bool greyOut)
{
    switch (state) {
    case kShown:
    case kClosing:
    case kFadingOut:
        if (guide != nullptr) guide->Draw();
        DrawItemIcons(greyOut);
        rowList.Draw(ListStrip());
        // The help window waits until the guide is fully shown, and without a guide it is not
        // drawn.
        if (guide != nullptr && guide->state == NetworkPanelPhase::kShown) helpWindow.Draw(kHelpWindowLayer);
        if (state == kFadingOut) DrawScreenFade();
        break;
    // The widgets are no longer drawn; this solid black rectangle keeps the screen dark after the
    // fade has ended.
    case kFaded: DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF000000u, kFadeLayer, true); break;
    case kIdle:
    case kClosed: break;
    }
}

// The three match kinds' icons grey out while the online services are away; the others keep their
// fade.
void CLobbyMatchMenuVisual::DrawItemIcons(bool greyOut) const
{
    D3DTEX_ST* sheet = ListStrip();
    if (sheet == nullptr) return;
    for (int32_t i = 0; i < items.count; ++i) {
        if (!items.IsItemShown(i)) continue;
        const CNetworkIconListItem& item = items.items[size_t(i)];
        const int32_t cell = CNetworkEightItemList::IconCell(item.kind);
        if (cell < 0) continue;
        const bool greyed = greyOut && item.kind <= 2;
        // A greyed icon is opaque and ignores its fade. Otherwise the alpha goes into the top byte
        // over white: 128 gives 0x80FFFFFF. The cast comes before the shift because 255 shifted by
        // 24 does not fit a signed 32-bit number.
        const uint32_t colour = greyed ? kGreyedIcon : (uint32_t(item.Alpha()) << 24) | 0x00FFFFFFu;
        DrawNetworkSprite(item.DrawX(), item.y, sheet, cell, colour, kItemIconLayer);
    }
}

void CLobbyMatchMenuVisual::RequestClose(int32_t closeMode, uint8_t spare)
{
    guideCloseMode = closeMode;
    spareRequest = spare;
    // Update reads this only in kShown; raised in another state, it waits there until Setup clears
    // it.
    closeRequest = 1;
}

void CLobbyMatchMenuVisual::ShowGuide(bool alternative)
{
    if (guide == nullptr) return;
    const int32_t message = alternative ? 2 : 1;
    // A bar that is already up only changes its message. Otherwise the text is unhidden first,
    // because a close in a mode other than 1 leaves it hidden.
    if (guide->shown) {
        guide->ChangeMessage(message, kGuideLayer);
        guide->icon = true;
    } else {
        guide->SetTextHidden(false);
        guide->OpenWithIcon(message, kGuideLayer);
    }
}

void CLobbyMatchMenuVisual::CloseDialog(bool accept)
{
    // The answer is stored along with the closing, so an owner who finds the dialog closed can
    // read it from dialogAccepted.
    dialogOpen = 0;
    dialogAccepted = accept ? 1 : 0;
}
