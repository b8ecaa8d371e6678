/*
 * Moves and fades the layers of a config menu window and keeps the pair of animation managers that
 * such windows share. The opening and closing methods start motions on the layers and set a
 * transitional state; Update then steps everything and enters the resting state once the relevant
 * layers have settled. Close requests are flags that Update reads in the resting states. An atomic
 * ready flag links the loader's thread with the game thread, and Update does nothing until it is
 * set.
 */
#include "code/scene_sub/netwidgets/netconfigwindow.h"

#include <atomic>
#include <initializer_list>

#include "code/panimanager/pani_frame.h"

namespace {

constexpr int32_t kLayerMoveFrames = 5;
constexpr int32_t kLayerFadeFrames = 4;

struct ConfigWindowAnimes {
    CPaniData_AnimeManager managers[2];
    // Set on the resource loader's thread, read by the game thread.
    std::atomic<bool> ready{false};
};

// The static local is built on the first call, and the language makes that safe when two threads
// arrive together.
ConfigWindowAnimes& WindowAnimes()
{
    static ConfigWindowAnimes animes;
    return animes;
}

}  // namespace

CPaniData_AnimeManager& ConfigWindowAnime(int32_t index)
{
    // Any index other than 1 selects manager 0, so the array is not overrun.
    return WindowAnimes().managers[index == 1 ? 1 : 0];
}

void MarkConfigWindowAnimes()
{
    ConfigWindowAnimes& animes = WindowAnimes();
    if (animes.ready.load(std::memory_order_acquire)) {
        animes.managers[0].Finalize();
        animes.managers[1].Finalize();
    }
    // The release store pairs with the acquire loads: a thread that reads true also sees what this
    // thread wrote to the managers beforehand.
    animes.ready.store(true, std::memory_order_release);
}

void ReleaseConfigWindowAnimes()
{
    ConfigWindowAnimes& animes = WindowAnimes();
    // A second release, or one before anything was marked ready, ends here.
    if (!animes.ready.load(std::memory_order_acquire)) return;
    animes.managers[0].Finalize();
    animes.managers[1].Finalize();
    animes.ready.store(false, std::memory_order_release);
}

bool AreConfigWindowAnimesReady()
{
    return WindowAnimes().ready.load(std::memory_order_acquire);
}

// ---- CNetworkWindowLayer ----

void CNetworkWindowLayer::Clear()
{
    priority = 0;
    x.Clear();
    y.Clear();
    alpha.Clear();
}

// Start and end are the same point, so the layer is placed without a visible slide.
void CNetworkWindowLayer::StandAt(int32_t atX, int32_t atY)
{
    x.StartInt(atX, atX, 1, 1.0f);
    y.StartInt(atY, atY, 1, 1.0f);
}

void CNetworkWindowLayer::MoveXTo(int32_t toX)
{
    // Starts from the current position, so a new target given during a move bends the motion
    // instead of making it jump.
    x.Start(x.position, float(toX), kLayerMoveFrames, 1.0f);
}

void CNetworkWindowLayer::MoveYTo(int32_t toY)
{
    y.Start(y.position, float(toY), kLayerMoveFrames, 1.0f);
}

void CNetworkWindowLayer::FadeIn()
{
    alpha.Start(0.0f, 255.0f, kLayerFadeFrames, 1.0f);
}

void CNetworkWindowLayer::Step()
{
    x.Update();
    y.Update();
    alpha.Update();
}

// ---- CNetworkConfigMenuWindow ----

void CNetworkConfigMenuWindow::Clear()
{
    // Layer priorities are left as they were; Open and OpenSubWindow set them for the layers they
    // show.
    state = kCleared;
    closeRequest = false;
    closeSubWindowToo = false;
    for (int32_t i = 0; i < kLayers; ++i) {
        layers[i].x.Clear();
        layers[i].y.Clear();
        layers[i].alpha.Clear();
        scales[i] = 1000;
    }
}

void CNetworkConfigMenuWindow::Open(int32_t x, int32_t y)
{
    // Also drops a close request left from the previous use, which would otherwise close the
    // window as soon as it was shown.
    Clear();
    for (int32_t i : {kMainLayer, kPanelLayer}) {
        layers[i].priority = kWindowPriority;
        layers[i].StandAt(x, y);
    }
    FadeIn();
}

void CNetworkConfigMenuWindow::FadeIn()
{
    layers[kMainLayer].FadeIn();
    layers[kPanelLayer].FadeIn();
    state = kOpening;
}

// The main layer slides to (x, y) while the sub-window stands there from the start and fades in.
// Both share one priority.
void CNetworkConfigMenuWindow::OpenSubWindow(int32_t x, int32_t y, int32_t priority)
{
    layers[kMainLayer].priority = priority;
    layers[kMainLayer].MoveXTo(x);
    layers[kMainLayer].MoveYTo(y);
    layers[kSubWindowLayer].priority = priority;
    layers[kSubWindowLayer].StandAt(x, y);
    FadeInSubWindow();
}

void CNetworkConfigMenuWindow::FadeInSubWindow()
{
    layers[kSubWindowLayer].FadeIn();
    state = kOpeningSubWindow;
}

void CNetworkConfigMenuWindow::CloseSubWindow(int32_t x, int32_t y)
{
    layers[kMainLayer].priority = kWindowPriority;
    layers[kMainLayer].MoveXTo(x);
    layers[kMainLayer].MoveYTo(y);
    // The sub-window fades where it stands while the main layer slides away, and the window is not
    // shown again until that fade has ended.
    layers[kSubWindowLayer].FadeOut();
    layers[kPanelLayer].priority = kWindowPriority;
    // The panel is put straight at the destination instead of sliding there with the main layer.
    layers[kPanelLayer].StandAt(x, y);
    state = kReturningFromSubWindow;
}

void CNetworkConfigMenuWindow::MoveX(int32_t x)
{
    layers[kMainLayer].MoveXTo(x);
    layers[kSubWindowLayer].MoveXTo(x);
}

void CNetworkConfigMenuWindow::MoveY(int32_t y)
{
    layers[kMainLayer].MoveYTo(y);
    layers[kSubWindowLayer].MoveYTo(y);
}

// The later request wins: calling this after RequestCloseAll spares the sub-window again, provided
// the close has not begun.
void CNetworkConfigMenuWindow::RequestClose()
{
    closeRequest = true;
    closeSubWindowToo = false;
}

void CNetworkConfigMenuWindow::RequestCloseAll()
{
    closeRequest = true;
    closeSubWindowToo = true;
}

void CNetworkConfigMenuWindow::StepAll()
{
    for (CNetworkWindowLayer& layer : layers) layer.Step();
    ConfigWindowAnime(0).Update();
    ConfigWindowAnime(1).Update();
}

// The sub-window counts by its fade alone, so its position cannot hold up opening, returning or
// closing.
bool CNetworkConfigMenuWindow::MainLayersSettled() const
{
    const CNetworkWindowLayer& main = layers[kMainLayer];
    const CNetworkWindowLayer& panel = layers[kPanelLayer];
    return main.Arrived() && main.AlphaSettled() && panel.Arrived() && panel.AlphaSettled() &&
           layers[kSubWindowLayer].AlphaSettled();
}

// The mirror case: here the panel's position is ignored and the sub-window's is awaited.
bool CNetworkConfigMenuWindow::SubWindowSettled() const
{
    const CNetworkWindowLayer& main = layers[kMainLayer];
    const CNetworkWindowLayer& sub = layers[kSubWindowLayer];
    return main.Arrived() && main.AlphaSettled() && layers[kPanelLayer].AlphaSettled() && sub.Arrived() &&
           sub.AlphaSettled();
}

void CNetworkConfigMenuWindow::Update()
{
    // Motions and state both stand still until the animations are ready, so an opening fade is not
    // used up during loading.
    if (!AreConfigWindowAnimesReady()) return;
    switch (state) {
    case kOpening:
    case kReturningFromSubWindow:
        StepAll();
        if (MainLayersSettled()) state = kShown;
        break;
    case kShown:
    case kShownWithSubWindow:
        // A request made during a transition is not lost: the flag stays set and takes effect on
        // the first update in a resting state.
        if (!closeRequest) {
            StepAll();
            break;
        }
        // Nothing is stepped in this update; the fade starts to advance with the next one, in
        // kClosing.
        layers[kMainLayer].FadeOut();
        if (closeSubWindowToo) layers[kSubWindowLayer].FadeOut();
        state = kClosing;
        break;
    case kClosing:
        StepAll();
        if (MainLayersSettled()) state = kClosed;
        break;
    case kOpeningSubWindow:
        StepAll();
        if (SubWindowSettled()) state = kShownWithSubWindow;
        break;
    // Cleared and closed windows do not step. closeRequest stays set after closing until Clear,
    // which Open calls.
    default:
        break;
    }
}
