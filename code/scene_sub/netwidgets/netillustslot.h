// The two animated picture slots behind the online menus: the character illustration slots (the
// player's character entering, changing expression, showing the name plate and leaving) and the
// menu background slots (a main-menu background picture). Each slot owns its loaded animation file
// and the animations built from it; loads may run on a loader thread while the game thread only
// looks at loaded slots.
#pragma once

#include <array>
#include <atomic>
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

// The load state of a picture slot.
enum class PictureSlotState : int32_t { kEmpty, kLoading, kLoaded };

// What the illustration shows; every phase but the hidden one plays an animation of its own.
enum class IllustPhase : int32_t {
    kHidden,
    kFirstExpression,
    kEntering,
    kToSecondExpression,
    // The second expression, with the name plate.
    kSecondExpression,
    kBackToFirstExpression,
    kLeaving,
};

class CNetworkIllustSlot {
public:
    using enum PictureSlotState;
    using enum IllustPhase;
    PictureSlotState state = kEmpty;
    IllustPhase phase = kHidden;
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

    // Frees the slot and loads the character's illustration file, hidden.
    void Load(int32_t chara);
    void Free();
    // Free, then the reset state: hidden, requests cleared, no character, base layer 0.
    void Reset();

    void Show() { Enter(kFirstExpression); }
    void StartEnter() { Enter(kEntering); }
    void StartToSecond() { Enter(kToSecondExpression); }
    void EnterSecond() { Enter(kSecondExpression); }
    void StartBack() { Enter(kBackToFirstExpression); }
    void StartLeave() { Enter(kLeaving); }
    void Hide() { phase = kHidden; }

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

    [[nodiscard]] bool IsLoaded() const { return state == kLoaded; }
    // The "Illust" animation of a phase; null for the hidden phase or before a load.
    [[nodiscard]] CPaniData_Anime* AnimeOf(IllustPhase ofPhase);

private:
    // Restarts the phase's animation and sets the phase.
    void Enter(IllustPhase toPhase);
    [[nodiscard]] bool PhaseFinished();
    void RenderPhase();
    void DrawNameplate(const CNetworkIllustNameplate& nameplate) const;

    // One manager per animated phase, in the order of the phases.
    std::array<CPaniData_AnimeManager, 6> managers_;
    [[nodiscard]] CPaniData_AnimeManager& ManagerOf(IllustPhase ofPhase);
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
    using enum PictureSlotState;
    // The background switcher loads a slot on its loader thread while the frame keeps updating and
    // drawing the slots: the frame reads these two while the loader writes them, and takes the
    // picture only once the state says loaded, which the loader stores after the picture is built.
    std::atomic<PictureSlotState> state{kEmpty};
    std::atomic<bool> visible{false};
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

    [[nodiscard]] bool IsLoaded() const { return state == kLoaded; }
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
