/*
 * Runs two small open-and-close animations, the help bar's icon slide and a row of page dots.
 * Opening starts a mover, Update moves the phase on when the mover is done, and a close request
 * waits until the shown phase. The icon moves only while a shared animation set is marked loaded,
 * a flag that passes between the loader thread and the game thread. The dots need no animation
 * set, but draw nothing without the shared parts sheet.
 */
#include "code/scene_sub/netwidgets/nethelpicon.h"

#include <atomic>

#include "code/panimanager/pani_frame.h"
#include "code/scene_sub/keyguidetext.h"

namespace {

constexpr int32_t kHelpIconSlideFrom = 200;
constexpr int32_t kHelpIconFrames = 7;
constexpr int32_t kPageDotSize = 16;
constexpr int32_t kPageDotPitch = 18;
constexpr int32_t kPageDotsY = 112;
constexpr int32_t kPageDotsLayer = 103;

struct HelpIconAnime {
    CPaniData_AnimeManager manager;
    // Set on the resource loader's thread, read by the game thread.
    std::atomic<bool> loaded{false};
};

HelpIconAnime& HelpIconAnimeSet()
{
    static HelpIconAnime anime;
    return anime;
}

D3DTEX_ST*& NetworkPartsSheet()
{
    static D3DTEX_ST* texture = nullptr;
    return texture;
}

}  // namespace

void MarkNetworkHelpBarIconAnimeLoaded()
{
    // A reload starts the set afresh.
    if (HelpIconAnimeSet().loaded.load(std::memory_order_acquire)) HelpIconAnimeSet().manager.Finalize();
    // Pairs with the acquire loads: a thread that reads true also sees what the loading thread
    // wrote to the set before this store. The set must therefore be filled before the call.
    HelpIconAnimeSet().loaded.store(true, std::memory_order_release);
}

void ReleaseNetworkHelpBarIconAnime()
{
    // A release without a loaded set, or a second one in a row, does nothing.
    if (!HelpIconAnimeSet().loaded.load(std::memory_order_acquire)) return;
    HelpIconAnimeSet().manager.Finalize();
    HelpIconAnimeSet().loaded.store(false, std::memory_order_release);
}

bool IsNetworkHelpBarIconAnimeLoaded()
{
    return HelpIconAnimeSet().loaded.load(std::memory_order_acquire);
}

// ---- CNetworkHelpBarIcon ----

void CNetworkHelpBarIcon::Reset()
{
    state = NetworkPanelPhase::kInactive;
    word = 0;
    closeRequest = false;
    slide.Clear();
}

void CNetworkHelpBarIcon::Open()
{
    // Clears a close request left from the last use, which would otherwise close the icon as soon
    // as it was shown.
    Reset();
    slide.StartInt(kHelpIconSlideFrom, 0, kHelpIconFrames, 0.9f);
    state = NetworkPanelPhase::kOpening;
}

void CNetworkHelpBarIcon::Close()
{
    slide.StartReturn();
    state = NetworkPanelPhase::kClosing;
}

void CNetworkHelpBarIcon::Update()
{
    // Leaves before the switch, so phases and close requests stand still too, and a help bar
    // waiting for its icon waits with them.
    if (!IsNetworkHelpBarIconAnimeLoaded()) return;
    switch (state) {
    case NetworkPanelPhase::kOpening:
        HelpIconAnimeSet().manager.Update();
        slide.Update();
        if (slide.IsDone()) state = NetworkPanelPhase::kShown;
        break;
    case NetworkPanelPhase::kShown:
        HelpIconAnimeSet().manager.Update();
        // Only starts the return; the slide first moves back on the next update.
        if (closeRequest) Close();
        break;
    case NetworkPanelPhase::kClosing:
        HelpIconAnimeSet().manager.Update();
        slide.Update();
        if (slide.IsDone()) state = NetworkPanelPhase::kClosed;
        break;
    default:
        break;
    }
}

// ---- page dots ----

void SetNetworkPartsTexture(D3DTEX_ST* texture)
{
    NetworkPartsSheet() = texture;
}

D3DTEX_ST* GetNetworkPartsTexture()
{
    return NetworkPartsSheet();
}

void CNetworkPageDots::Reset()
{
    state = NetworkPanelPhase::kInactive;
    currentPage = 0;
    count = 0;
    closeRequest = false;
    fade.Clear();
}

// Keeps page, count and any close request; ResetAndOpen is the call that clears them first.
void CNetworkPageDots::Open()
{
    fade.Start(0.0f, 255.0f, kHelpIconFrames, 1.0f);
    state = NetworkPanelPhase::kOpening;
}

void CNetworkPageDots::ResetAndOpen()
{
    Reset();
    count = 7;
    Open();
}

void CNetworkPageDots::Close()
{
    fade.StartReturn();
    state = NetworkPanelPhase::kClosing;
}

void CNetworkPageDots::CloseIfRequested()
{
    if (closeRequest) Close();
}

void CNetworkPageDots::Update()
{
    switch (state) {
    case NetworkPanelPhase::kOpening:
        fade.Update();
        if (fade.IsDone()) state = NetworkPanelPhase::kShown;
        break;
    case NetworkPanelPhase::kShown: CloseIfRequested(); break;
    case NetworkPanelPhase::kClosing:
        fade.Update();
        if (fade.IsDone()) state = NetworkPanelPhase::kClosed;
        break;
    default: break;
    }
}

int32_t CNetworkPageDots::Width() const
{
    // The last dot has no gap after it: seven dots take 18 * 6 + 16 = 124 pixels.
    return count >= 1 ? kPageDotPitch * (count - 1) + kPageDotSize : 0;
}

void CNetworkPageDots::Draw() const
{
    D3DTEX_ST* sheet = GetNetworkPartsTexture();
    if (!IsNetworkPanelOnScreen(state) || sheet == nullptr) return;
    // Seven dots start at 640 - 62 = 578.
    const int32_t left = 640 - Width() / 2;
    // The fade runs from 0 to 255 and becomes the top byte, the alpha, over white; at 255 the
    // colour is 0xFFFFFFFF.
    const uint32_t colour = uint32_t(int32_t(fade.position)) << 24 | 0xFFFFFFu;
    for (int32_t i = 0; i < count; ++i) {
        // The lit and plain dots are neighbouring 16-pixel cells of the sheet. A currentPage
        // outside the row lights none.
        const int32_t srcX = i == currentPage ? 64 : 48;
        QueueSheetRect(GetWindowSink(), sheet, left + kPageDotPitch * i, kPageDotsY, kPageDotSize, kPageDotSize, srcX, 128, kPageDotSize,
                       kPageDotSize, colour, kPageDotsLayer);
    }
}
