#include "code/scene_sub/netwidgets/netpopupset.h"

namespace {

constexpr int32_t kPopupSlideFrames = 7;
constexpr int32_t kPopupSlideDistance = 100;
constexpr int32_t kCardCacheSlots = 288;

NetworkPopupCardCache& CardCache()
{
    static NetworkPopupCardCache cache;
    return cache;
}

bool InMotion(int32_t state)
{
    return state >= 1 && state <= 3;
}

}  // namespace

void SetNetworkPopupCardCache(const NetworkPopupCardCache& cache)
{
    CardCache() = cache;
}

int32_t PopupIndexOfKind(int32_t kind)
{
    switch (kind) {
    case 0: return 3;
    case 1: return 1;
    case 2: return 2;
    default: return 0;
    }
}

int32_t PopupCardSlot(int32_t index)
{
    return index == 0 || index == 2 || index == 3 ? index : 1;
}

int32_t PopupFallbackSlot(int32_t index)
{
    return PopupCardSlot(index) + 4;
}

// ---- CNetworkMenuPopupPanel ----

void CNetworkMenuPopupPanel::Clear()
{
    state = 0;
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
    state = 3;
}

void CNetworkMenuPopupPanel::Step()
{
    switch (state) {
    case 1:
        if (closeRequest) {
            closeRequest = false;
            Close();
            return;
        }
        xMover.Update();
        alphaMover.Update();
        if (xMover.state == PosMoverState::kArrived && alphaMover.state == PosMoverState::kArrived) state = 2;
        break;
    case 2:
        if (finalClose) {
            Close();
        } else if (closeRequest) {
            closeRequest = false;
            Close();
        }
        break;
    case 3:
        xMover.Update();
        alphaMover.Update();
        if (xMover.state == PosMoverState::kIdle && alphaMover.state == PosMoverState::kIdle) state = 4;
        break;
    default:
        break;
    }
}

void CNetworkMenuPopupPanel::Draw(int32_t layer) const
{
    const NetworkPopupCardCache& cache = CardCache();
    if (!InMotion(state) || cache.draw == nullptr) return;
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
    state = 0;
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
    panel.state = 0;
    panel.closeRequest = panel.finalClose = false;
    panel.x = atX;
    panel.y = atY;
    panel.cardSlot = card;
    panel.fallbackSlot = fallback;
    if (CardCache().resetAnimation != nullptr) CardCache().resetAnimation(fallback);
    panel.xMover.StartInt(atX + kPopupSlideDistance, atX, kPopupSlideFrames, 0.9f);
    panel.alphaMover.Start(0.0f, 255.0f, kPopupSlideFrames, 1.0f);
    panel.state = 1;
}

void CNetworkMenuPopupSet::Open(int32_t kind)
{
    ClearPanels();
    Reset();
    x = kPopupX;
    y = kPopupY;
    current = PopupIndexOfKind(kind);
    OpenPanel(current, x, y, PopupCardSlot(current), PopupFallbackSlot(current));
    state = 1;
}

void CNetworkMenuPopupSet::RequestSwitch(int32_t kind)
{
    const int32_t index = PopupIndexOfKind(kind);
    if (index == current) return;
    next = index;
    switchRequest = true;
}

void CNetworkMenuPopupSet::Update()
{
    switch (state) {
    case 1:
        if (panels[current].state == 2) state = 2;
        break;
    case 2:
        if (closeAllRequest) {
            panels[current].finalClose = true;
            closing = current;
            state = 3;
        } else if (switchRequest) {
            panels[current].closeRequest = true;
            closing = current;
            current = next;
            switchRequest = false;
            state = 3;
        }
        break;
    case 3:
        if (InMotion(panels[closing].state)) break;
        if (closeAllRequest) {
            state = 4;
        } else {
            OpenPanel(current, x, y, PopupCardSlot(current), PopupFallbackSlot(current));
            state = 1;
        }
        break;
    default:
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
    if (state >= 1 && state <= 3) DrawPanels(layer);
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
    CNetworkMenuPopupSet& set = GetNetworkMenuPopupSet();
    set.ClearPanels();
    set.Reset();
}
