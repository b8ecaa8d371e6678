/*
 * Runs the card popups as two nested state machines: the set decides which panel opens or leaves,
 * and each panel moves its own position and alpha. Requests only raise flags, which Update takes
 * once the current panel is fully shown. Update looks at the panels first and steps them
 * afterwards, so the set notices a finished slide one call later. Open must come first, since it
 * chooses the current panel; drawing then goes through the installed cache functions and changes
 * no state here.
 */
#include "code/scene_sub/netwidgets/netpopupset.h"

#include <iterator>

namespace {

constexpr int32_t kPopupSlideFrames = 7;
constexpr int32_t kPopupSlideDistance = 100;
constexpr int32_t kCardCacheSlots = 288;

NetworkPopupCardCache& CardCache()
{
    static NetworkPopupCardCache cache;
    return cache;
}

}  // namespace

void SetNetworkPopupCardCache(const NetworkPopupCardCache& cache)
{
    CardCache() = cache;
}

int32_t PopupOfMenuEntry(int32_t entry)
{
    // The top menu's first entries in their order: casual match, rank match, player match.
    constexpr NetworkCardPopup kPopupOfEntry[] = {kCasualMatchPopup, kRankMatchPopup, kPlayerMatchPopup};
    // Entry 1 gives the rank match popup; -1 or 3 falls outside the table and gives the plain
    // card.
    if (entry < 0 || entry >= int32_t(std::size(kPopupOfEntry))) return kPlainCardPopup;
    return kPopupOfEntry[entry];
}

int32_t PopupCardSlot(int32_t index)
{
    const bool ownSlot = index == kPlainCardPopup || index == kPlayerMatchPopup || index == kCasualMatchPopup;
    return ownSlot ? index : kRankMatchPopup;
}

int32_t PopupFallbackSlot(int32_t index)
{
    // The four fallbacks follow the four card slots: popup 3 uses card slot 3 and fallback slot 7.
    return PopupCardSlot(index) + 4;
}

// ---- CNetworkMenuPopupPanel ----

void CNetworkMenuPopupPanel::Clear()
{
    state = kIdle;
    cardSlot = 0;
    fallbackSlot = 4;
    x = y = 0;
    closeRequest = finalClose = false;
    xMover.Clear();
    alphaMover.Clear();
}

void CNetworkMenuPopupPanel::Close()
{
    // Both movers go back from their targets: 100 pixels to the right while fading out.
    xMover.StartReturn();
    alphaMover.StartReturn();
    state = kSlidingOut;
}

void CNetworkMenuPopupPanel::Step()
{
    switch (state) {
    case kSlidingIn:
        // Returning before the movers update leaves the panel at its resting place for this frame,
        // even when it was only halfway in.
        if (closeRequest) {
            closeRequest = false;
            Close();
            return;
        }
        xMover.Update();
        alphaMover.Update();
        // Both movers must have arrived, otherwise a panel could rest with its position or alpha
        // unfinished.
        if (xMover.state == PosMoverState::kArrived && alphaMover.state == PosMoverState::kArrived) state = kShown;
        break;
    case kShown:
        if (finalClose) {
            Close();
        } else if (closeRequest) {
            closeRequest = false;
            Close();
        }
        break;
    case kSlidingOut:
        xMover.Update();
        alphaMover.Update();
        // A return ends in the movers' idle state, not in kArrived as the way in does.
        if (xMover.state == PosMoverState::kIdle && alphaMover.state == PosMoverState::kIdle) state = kGone;
        break;
    default:
        break;
    }
}

void CNetworkMenuPopupPanel::Draw(int32_t layer) const
{
    const NetworkPopupCardCache& cache = CardCache();
    if (!InMotion() || cache.draw == nullptr) return;
    // Asked again at each draw, so the card replaces its fallback as soon as its slot is loaded,
    // even in mid-slide.
    const bool loaded = cache.isLoaded != nullptr && cache.isLoaded(cardSlot);
    const int32_t slot = loaded ? cardSlot : fallbackSlot;
    if (slot < 0 || slot >= kCardCacheSlots) return;
    cache.draw(slot, int32_t(xMover.position), y, int32_t(alphaMover.position), layer);
}

// ---- CNetworkMenuPopupSet ----

void CNetworkMenuPopupSet::ClearPanels()
{
    for (CNetworkMenuPopupPanel& panel : panels) panel.Clear();
}

void CNetworkMenuPopupSet::Reset()
{
    state = kIdle;
    ClearPanels();
    next = -1;
    switchRequest = false;
    closing = -1;
    closeAllRequest = false;
}

void CNetworkMenuPopupSet::OpenPanel(int32_t index, int32_t atX, int32_t atY, int32_t card, int32_t fallback)
{
    if (index < 0 || index > 3) return;
    CNetworkMenuPopupPanel& panel = panels[index];
    panel.xMover.Clear();
    panel.alphaMover.Clear();
    panel.state = PopupPanelState::kIdle;
    panel.closeRequest = panel.finalClose = false;
    panel.x = atX;
    panel.y = atY;
    panel.cardSlot = card;
    panel.fallbackSlot = fallback;
    // Only the fallback's animation is restarted; the card slot's own is left running as it is.
    if (CardCache().resetAnimation != nullptr) CardCache().resetAnimation(fallback);
    // With atX 755 the slide starts at 855 and takes 7 steps, the same number as the fade, so both
    // end together.
    panel.xMover.StartInt(atX + kPopupSlideDistance, atX, kPopupSlideFrames, 0.9f);
    panel.alphaMover.Start(0.0f, 255.0f, kPopupSlideFrames, 1.0f);
    panel.state = PopupPanelState::kSlidingIn;
}

void CNetworkMenuPopupSet::Open(int32_t menuEntry)
{
    ClearPanels();
    // Drops requests left from an earlier showing; a RequestClose made before Open is therefore
    // lost. Reset does not touch current, x and y, which are set next.
    Reset();
    x = kPopupX;
    y = kPopupY;
    current = PopupOfMenuEntry(menuEntry);
    OpenPanel(current, x, y, PopupCardSlot(current), PopupFallbackSlot(current));
    state = kOpening;
}

void CNetworkMenuPopupSet::RequestSwitch(int32_t menuEntry)
{
    const int32_t index = PopupOfMenuEntry(menuEntry);
    // During a switch, current already names the incoming popup, so the comparison is with that
    // one and not with the card sliding out.
    if (index == current) return;
    next = index;
    switchRequest = true;
}

void CNetworkMenuPopupSet::Update()
{
    switch (state) {
    case kOpening:
        if (panels[current].state == PopupPanelState::kShown) state = kShown;
        break;
    case kShown:
        // Closing everything goes before a pending switch, so no further card opens.
        if (closeAllRequest) {
            panels[current].finalClose = true;
            closing = current;
            state = kSlidingOut;
        } else if (switchRequest) {
            panels[current].closeRequest = true;
            closing = current;
            // Changed before the old panel has left; closing remembers which panel to wait for.
            current = next;
            switchRequest = false;
            state = kSlidingOut;
        }
        break;
    case kSlidingOut:
        if (panels[closing].InMotion()) break;
        // A close request that arrived during a switch ends the set here, and the incoming popup
        // is never opened.
        if (closeAllRequest) {
            state = kClosed;
        } else {
            OpenPanel(current, x, y, PopupCardSlot(current), PopupFallbackSlot(current));
            state = kOpening;
        }
        break;
    default:
        // Idle and closed sets skip the panel step altogether.
        return;
    }
    StepPanels();
}

void CNetworkMenuPopupSet::StepPanels()
{
    for (CNetworkMenuPopupPanel& panel : panels) panel.Step();
}

void CNetworkMenuPopupSet::Draw(int32_t layer) const
{
    if (IsShowing()) DrawPanels(layer);
}

void CNetworkMenuPopupSet::DrawPanels(int32_t layer) const
{
    for (const CNetworkMenuPopupPanel& panel : panels) panel.Draw(layer);
}

CNetworkMenuPopupSet& GetNetworkMenuPopupSet()
{
    static CNetworkMenuPopupSet set;
    return set;
}

void ResetMenuPopupGlobals()
{
    // Only the set is reset; the installed card cache stays in place.
    CNetworkMenuPopupSet& set = GetNetworkMenuPopupSet();
    set.ClearPanels();
    set.Reset();
}
