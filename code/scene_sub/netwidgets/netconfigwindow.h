// The window of the online setting menus moves and fades three layers whose position, alpha and
// priority its owner reads to draw its panels: the main window, a second panel that opens with it,
// and a sub-window that slides out of the main window while a setting is edited. The window's
// state tells the owner when an opening, a change of layer or a closing has finished.
#pragma once

#include <cstdint>

#include "code/scene_sub/netwidgets/posmover.h"

class CPaniData_AnimeManager;

// The two shared window animation managers of the online menu resources; the resource loader
// marks them ready on its loader thread, and the window stands still until then.
CPaniData_AnimeManager& ConfigWindowAnime(int32_t index);
void MarkConfigWindowAnimes();
void ReleaseConfigWindowAnimes();
[[nodiscard]] bool AreConfigWindowAnimesReady();

struct CNetworkWindowLayer {
    int32_t priority = 0;
    CPosMover x;
    CPosMover y;
    CPosMover alpha;

    void Clear();
    // On the spot in one frame.
    void StandAt(int32_t atX, int32_t atY);
    void MoveXTo(int32_t toX);
    void MoveYTo(int32_t toY);
    void FadeIn();
    void FadeOut() { alpha.StartReturn(); }
    void Step();
    [[nodiscard]] bool Arrived() const { return x.state == PosMoverState::kArrived && y.state == PosMoverState::kArrived; }
    [[nodiscard]] bool AlphaSettled() const { return alpha.IsSettled(); }
};

enum class ConfigWindowState : int32_t {
    kCleared,
    kOpening,
    kShown,
    kClosing,
    kReturningFromSubWindow,
    kOpeningSubWindow,
    kShownWithSubWindow,
    kClosed,
};

class CNetworkConfigMenuWindow {
public:
    using enum ConfigWindowState;
    static constexpr int32_t kWindowPriority = 102;
    // The layers, by index.
    static constexpr int32_t kMainLayer = 0;
    static constexpr int32_t kPanelLayer = 1;
    static constexpr int32_t kSubWindowLayer = 2;
    static constexpr int32_t kLayers = 3;

    ConfigWindowState state = kCleared;
    bool closeRequest = false;
    bool closeSubWindowToo = false;
    int32_t scales[kLayers] = {1000, 1000, 1000};
    CNetworkWindowLayer layers[kLayers];

    CNetworkConfigMenuWindow() { Clear(); }

    void Clear();
    void Open(int32_t x, int32_t y);
    void FadeIn();
    void OpenSubWindow(int32_t x, int32_t y, int32_t priority);
    void FadeInSubWindow();
    void CloseSubWindow(int32_t x, int32_t y);
    // The main window and the sub-window to a new x or y in 5 frames.
    void MoveX(int32_t x);
    void MoveY(int32_t y);
    void RequestClose();
    void RequestCloseAll();
    void Update();

private:
    void StepAll();
    [[nodiscard]] bool MainLayersSettled() const;
    [[nodiscard]] bool SubWindowSettled() const;
};
