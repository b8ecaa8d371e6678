#include "code/scene_sub/netwidgets/netconfigwindow.h"

#include <atomic>

#include "code/panimanager/pani_frame.h"

namespace {

constexpr int32_t kLayerMoveFrames = 5;
constexpr int32_t kLayerFadeFrames = 4;

struct ConfigWindowAnimes {
    CPaniData_AnimeManager managers[2];
    // Set on the resource loader's thread, read by the game thread.
    std::atomic<bool> ready{false};
};

ConfigWindowAnimes& WindowAnimes()
{
    static ConfigWindowAnimes animes;
    return animes;
}

}  // namespace

CPaniData_AnimeManager& ConfigWindowAnime(int32_t index)
{
    return WindowAnimes().managers[index == 1 ? 1 : 0];
}

void MarkConfigWindowAnimes()
{
    ConfigWindowAnimes& animes = WindowAnimes();
    if (animes.ready.load(std::memory_order_acquire)) {
        animes.managers[0].Finalize();
        animes.managers[1].Finalize();
    }
    animes.ready.store(true, std::memory_order_release);
}

void ReleaseConfigWindowAnimes()
{
    ConfigWindowAnimes& animes = WindowAnimes();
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

void CNetworkWindowLayer::StandAt(int32_t atX, int32_t atY)
{
    x.StartInt(atX, atX, 1, 1.0f);
    y.StartInt(atY, atY, 1, 1.0f);
}

void CNetworkWindowLayer::MoveXTo(int32_t toX)
{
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
    state = 0;
    closeRequest = false;
    closeSubWindowToo = false;
    for (int32_t i = 0; i < 3; ++i) {
        layers[i].x.Clear();
        layers[i].y.Clear();
        layers[i].alpha.Clear();
        scales[i] = 1000;
    }
}

void CNetworkConfigMenuWindow::Open(int32_t x, int32_t y)
{
    Clear();
    for (int32_t i = 0; i < 2; ++i) {
        layers[i].priority = kWindowPriority;
        layers[i].StandAt(x, y);
    }
    FadeIn();
}

void CNetworkConfigMenuWindow::FadeIn()
{
    layers[0].FadeIn();
    layers[1].FadeIn();
    state = 1;
}

void CNetworkConfigMenuWindow::OpenSubWindow(int32_t x, int32_t y, int32_t priority)
{
    layers[0].priority = priority;
    layers[0].MoveXTo(x);
    layers[0].MoveYTo(y);
    layers[2].priority = priority;
    layers[2].StandAt(x, y);
    FadeInSubWindow();
}

void CNetworkConfigMenuWindow::FadeInSubWindow()
{
    layers[2].FadeIn();
    state = 5;
}

void CNetworkConfigMenuWindow::CloseSubWindow(int32_t x, int32_t y)
{
    layers[0].priority = kWindowPriority;
    layers[0].MoveXTo(x);
    layers[0].MoveYTo(y);
    layers[2].FadeOut();
    layers[1].priority = kWindowPriority;
    layers[1].StandAt(x, y);
    state = 4;
}

void CNetworkConfigMenuWindow::MoveX(int32_t x)
{
    layers[0].MoveXTo(x);
    layers[2].MoveXTo(x);
}

void CNetworkConfigMenuWindow::MoveY(int32_t y)
{
    layers[0].MoveYTo(y);
    layers[2].MoveYTo(y);
}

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

bool CNetworkConfigMenuWindow::MainLayersSettled() const
{
    return layers[0].Arrived() && layers[0].AlphaSettled() && layers[1].Arrived() && layers[1].AlphaSettled() &&
           layers[2].AlphaSettled();
}

bool CNetworkConfigMenuWindow::SubWindowSettled() const
{
    return layers[0].Arrived() && layers[0].AlphaSettled() && layers[1].AlphaSettled() && layers[2].Arrived() &&
           layers[2].AlphaSettled();
}

void CNetworkConfigMenuWindow::Update()
{
    if (!AreConfigWindowAnimesReady()) return;
    switch (state) {
    case 1:
    case 4:
        StepAll();
        if (MainLayersSettled()) state = 2;
        break;
    case 2:
    case 6:
        if (!closeRequest) {
            StepAll();
            break;
        }
        layers[0].FadeOut();
        if (closeSubWindowToo) layers[2].FadeOut();
        state = 3;
        break;
    case 3:
        StepAll();
        if (MainLayersSettled()) state = 7;
        break;
    case 5:
        StepAll();
        if (SubWindowSettled()) state = 6;
        break;
    default:
        break;
    }
}
