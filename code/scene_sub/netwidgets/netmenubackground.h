// The full-screen backgrounds behind the online menus: the online slide show of twelve pictures
// (swapped for the room background inside a room), the replay viewer's copy of it with a random
// main-menu picture, and the menu background of the local player's online character, which the
// switcher cross-fades through black when that character changes while the menus are shown.
#pragma once

#include <cstdint>

#include "code/scene_sub/netwidgets/posmover.h"
#include "code/sceneproc/loading/sceneloader.h"

class CPaniData;
class CNetworkMenuBgSlot;

class CNetworkMenuBackground {
public:
    // Which background shows: the online slide show or the room background.
    static constexpr int32_t kOnline = 0, kRoom = 1;
    int32_t kind = kOnline;
    bool active = false;
    bool closeRequest = false;

    static CNetworkMenuBackground& Get();

    // Builds "Main" and "Room" from the online menu animation file (earlier sets released first).
    void Load(CPaniData* data);
    void Release();
    [[nodiscard]] bool IsBuilt() const;
    // The slide show's current picture (0-11); -1 while not built.
    [[nodiscard]] int32_t SlideShowPicture() const;

    void Update();
    void Draw();

    void ShowRoom() { kind = kRoom; }
    // Taken by the room background's next update (only while active).
    void RequestClose();
    void Hide();
    void Reset();
    void HideIfOnline();
};

class CReplayViewerBackground {
public:
    // 0: drawn.
    int32_t hidden = 0;
    bool spare = false;

    static CReplayViewerBackground& Get();

    void Load(CPaniData* data);
    void Release();
    void Update();
    void Draw();
    void Show() { hidden = 0; }
    void Reset();
    // The slide show's current picture (0-11); -1 while not loaded.
    [[nodiscard]] int32_t SlideShowPicture() const;
};

// The random main-menu picture (1-9) of the replay viewer, loaded by the resource loader.
void LoadRandomMenuBackground();
void DrawRandomMenuBackground();
void UpdateRandomMenuBackground();
void ReleaseRandomMenuBackground();
// The number of the loaded random picture; -1 when none is loaded.
[[nodiscard]] int32_t GetRandomMenuBackgroundNumber();

// ---- the menu background of the online character ------------------------------------------------

// The number lives in the menu's requested background value (GetRequestedMenuBackground); the
// switcher takes a waiting request. Requested = current = n, nothing waiting.
void SetMenuBackgroundNumber(int32_t n);
// A change to n when it differs from the current number.
void RequestMenuBackgroundNumber(int32_t n);
// Loads the current background into the first empty slot and shows it; unless keepSelection,
// the entry character is settled first and becomes the current number.
void ShowSelectedMenuBackground(bool keepSelection);

// Loads a menu background into a hidden slot while the old one stays on screen.
class CNetworkMenuSelectStageBGThread : public CSceneResourceThread {
public:
    ~CNetworkMenuSelectStageBGThread() override { Join(); }
    CNetworkMenuBgSlot* target = nullptr;
    int32_t number = 0;

protected:
    int Run() override;
};
CNetworkMenuSelectStageBGThread& GetNetworkMenuSelectStageBGThread();
void StartMenuBackgroundLoad(CNetworkMenuBgSlot* slot, int32_t n);

class CNetworkMenuBgSwitcher {
public:
    enum State : int32_t { kIdle = 0, kWatching = 1, kLoading = 2, kDarkening = 3, kBrightening = 4, kStopped = 5 };
    int32_t state = kIdle;
    bool stopRequest = false;
    // The black overlay's alpha.
    CPosMover fade;
    CNetworkMenuBgSlot* newSlot = nullptr;
    CNetworkMenuBgSlot* oldSlot = nullptr;

    static CNetworkMenuBgSwitcher& Get();

    void Start();
    // False in states 0 and 5.
    bool Update();
    void Draw();
    void Stop() { stopRequest = true; }
    void Reset();

    // The overlay's alpha (0-255) as drawn.
    [[nodiscard]] int32_t OverlayAlpha() const { return int32_t(fade.position); }

private:
    void UpdateWatching();
    void UpdateLoading();
    void UpdateDarkening();
    void UpdateBrightening();
    // At full black: the old picture goes, the new one shows.
    void SwapSlots();
};
