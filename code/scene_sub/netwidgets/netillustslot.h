// The two animated picture slots behind the online menus: the character illustration slots (the
// player's character entering, changing expression, showing the name plate and leaving) and the
// menu background slots (a main-menu background picture). Each slot owns its loaded animation file
// and the animations built from it; loads may run on a loader thread while the game thread only
// looks at loaded slots.
#pragma once

#include <array>
#include <cstdint>

#include "code/panimanager/pani_frame.h"
#include "code/scene_sub/netwidgets/netformat.h"

// The player's name and rank shown beside the second expression.
struct CNetworkIllustNameplate {
    bool show = false;
    int32_t grade = 0;
    int32_t step = -1;
    CNetworkPlayerNameInfo name;
};

class CNetworkIllustSlot {
public:
    // 0 empty, 1 loading, 2 loaded.
    int32_t state = 0;
    // 1 hidden, 2 first expression, 3 entering, 4 to the second expression, 5 second expression
    // with the name plate, 6 back to the first, 7 leaving.
    int32_t phase = 1;
    bool enterRequest = false;
    bool leaveRequest = false;
    bool toSecondRequest = false;
    bool backRequest = false;
    bool secondRequest = false;
    bool visible = false;
    CPaniData data;
    int32_t charaNo = -1;
    int32_t baseLayer = 0;

    CNetworkIllustSlot() = default;
    ~CNetworkIllustSlot() { Free(); }
    CNetworkIllustSlot(const CNetworkIllustSlot&) = delete;
    CNetworkIllustSlot& operator=(const CNetworkIllustSlot&) = delete;

    // Frees the slot and loads the character's illustration file, hidden (phase 1).
    void Load(int32_t chara);
    void Free();
    // Free, then the reset state: phase 1, requests cleared, no character, base layer 0.
    void Reset();

    void Show() { Enter(2); }
    void StartEnter() { Enter(3); }
    void StartToSecond() { Enter(4); }
    void EnterSecond() { Enter(5); }
    void StartBack() { Enter(6); }
    void StartLeave() { Enter(7); }
    void Hide() { phase = 1; }

    void RequestEnter() { enterRequest = true; }
    void RequestLeave() { leaveRequest = true; }
    void RequestToSecond() { toSecondRequest = true; }
    void RequestSecond() { secondRequest = true; }
    void RequestBack() { backRequest = true; }
    void ShowUnlessBusy();

    // One frame of the phase machine; loaded slots only.
    void Update();
    // Draws by phase; loaded and visible slots only.
    void Draw(const CNetworkIllustNameplate& nameplate);

    [[nodiscard]] bool IsLoaded() const { return state == 2; }
    // The "Illust" animation of a phase (2-7); null for phase 1 or before a load.
    [[nodiscard]] CPaniData_Anime* AnimeOf(int32_t ofPhase);

private:
    // Restarts the phase's animation and sets the phase.
    void Enter(int32_t toPhase);
    [[nodiscard]] bool PhaseFinished();
    void RenderPhase();
    void DrawNameplate(const CNetworkIllustNameplate& nameplate) const;

    // One manager per animated phase, indexed phase - 2.
    std::array<CPaniData_AnimeManager, 6> managers_;
};

std::array<CNetworkIllustSlot, 2>& GetNetworkIllustSlots();
void ResetNetworkIllustSlots();
// Resets both slots and loads the character into the first, visible.
void LoadNetworkIllust(int32_t chara);
[[nodiscard]] CNetworkIllustSlot* FindFreeNetworkIllustSlot();
[[nodiscard]] CNetworkIllustSlot* FindLoadedNetworkIllustSlot();
void UpdateNetworkIllusts();
void DrawNetworkCharaIllusts(const CNetworkIllustNameplate& nameplate);
void RequestLeaveAllIllusts();
void RequestBackAllIllusts();
void RequestSecondAllIllusts();

class CNetworkMenuBgSlot {
public:
    // 0 empty, 1 loading, 2 loaded.
    int32_t state = 0;
    bool visible = false;
    CPaniData data;
    CPaniData_AnimeManager manager;
    int32_t number = -1;

    CNetworkMenuBgSlot() = default;
    ~CNetworkMenuBgSlot() { Free(); }
    CNetworkMenuBgSlot(const CNetworkMenuBgSlot&) = delete;
    CNetworkMenuBgSlot& operator=(const CNetworkMenuBgSlot&) = delete;

    // Frees the slot and loads menu background n, hidden.
    void Load(int32_t n);
    // Empty, hidden, no number.
    void Free();

    [[nodiscard]] bool IsLoaded() const { return state == 2; }
};

std::array<CNetworkMenuBgSlot, 2>& GetNetworkMenuBgSlots();
// Frees both slots and loads n into the first empty one, visible.
void LoadNetworkMenuBackground(int32_t n);
void FreeNetworkMenuBackgrounds();
[[nodiscard]] CNetworkMenuBgSlot* FindFreeNetworkMenuBackground();
[[nodiscard]] CNetworkMenuBgSlot* FindLoadedNetworkMenuBackground();
void DrawNetworkMenuBackgrounds();
void UpdateNetworkMenuBackgrounds();

// The main-menu background picture of number n: "menu_bg%03d" frame 100 for one tick with a
// visible end, centred, on the layer, as the animation "Meinmenu_BG" of the manager.
CPaniData_Anime* AddMenuBackgroundAnime(CPaniData_AnimeManager& manager, CPaniData* data, int32_t layer);
// The path of main-menu background file n.
void FormatMenuBackgroundPath(char (&path)[64], int32_t n);
