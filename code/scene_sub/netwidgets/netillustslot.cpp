/*
 * Steps, draws and loads two kinds of picture slot: character illustrations, which run a small
 * phase machine, and still menu backgrounds. A request only raises a flag on a slot; the slot's
 * next update takes it if the current phase allows, restarts the animation of the phase it enters,
 * and later updates move on when that animation has stopped. Both kinds live in static pairs, so
 * one picture can stay up while the other slot is filled. Loading keeps a slot hidden, and the
 * caller makes it visible afterwards.
 */
#include "code/scene_sub/netwidgets/netillustslot.h"

#include <cstdio>

#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/scenehelpers.h"

namespace {

constexpr int32_t kIllustLayer = 90;
constexpr int32_t kMenuBgSlotLayer = 8;
constexpr int32_t kCentreX = 640;
constexpr int32_t kCentreY = 360;
constexpr int32_t kPhaseTicks = 8;
constexpr const char* kIllustPattern = "face_net%03d";
constexpr const char* kIllustAnime = "Illust";

// One run of frames: numbers first .. first + count - 1.
struct IllustRun {
    int32_t first;
    int32_t count;
    int32_t ticks;
};
// One row per animated phase. The ticks of its runs add up to the length of the phase: entering
// plays frames 400, 411 and 412 for 8 ticks each, so 24 ticks, and going to the second expression
// plays 0, 1, 2 and 100, so 32.
struct IllustPhaseFrames {
    IllustPhase phase;
    IllustRun runs[3];
};
// Runs with count 0 are unused.
constexpr IllustPhaseFrames kIllustPhases[] = {
    {IllustPhase::kFirstExpression, {{0, 1, 1}, {0, 0, 0}, {0, 0, 0}}},
    {IllustPhase::kEntering, {{400, 1, kPhaseTicks}, {411, 2, kPhaseTicks}, {0, 0, 0}}},
    {IllustPhase::kLeaving, {{301, 2, kPhaseTicks}, {0, 0, 0}, {0, 0, 0}}},
    {IllustPhase::kToSecondExpression, {{0, 3, kPhaseTicks}, {100, 1, kPhaseTicks}, {0, 0, 0}}},
    {IllustPhase::kSecondExpression, {{100, 1, kPhaseTicks}, {0, 0, 0}, {0, 0, 0}}},
    {IllustPhase::kBackToFirstExpression, {{100, 1, kPhaseTicks}, {111, 2, kPhaseTicks}, {0, 1, kPhaseTicks}}},
};

// The first of a slot pair in the given load state; null when neither is.
template <typename Slots>
auto* FirstNetworkSlotInState(Slots& slots, PictureSlotState state)
{
    for (auto& slot : slots)
        if (slot.state == state) return &slot;
    // The cast gives this return the same pointer type as the one in the loop, which the deduced
    // return type needs; a bare nullptr would not compile.
    return static_cast<typename Slots::value_type*>(nullptr);
}

bool IsAnimatedPhase(IllustPhase phase)
{
    return phase != IllustPhase::kHidden;
}

// The name plate's fonts: text font 4 for the bitmap fonts of code-page types below 9, else 0.
int32_t NameplateFont()
{
    return GetNetworkMenuFontLanguageType() < 9 ? 4 : 0;
}

}  // namespace

// ---- illustration slots -------------------------------------------------------------------------

CPaniData_AnimeManager& CNetworkIllustSlot::ManagerOf(IllustPhase ofPhase)
{
    // The phase must be an animated one. The hidden phase is 0 and the first expression 1, so the
    // first expression maps to manager 0 and leaving (6) to manager 5; the hidden phase would wrap
    // round to an index far outside the array.
    return managers_[size_t(ofPhase) - size_t(kFirstExpression)];
}

CPaniData_Anime* CNetworkIllustSlot::AnimeOf(IllustPhase ofPhase)
{
    // This test has to come before ManagerOf, which has no entry for the hidden phase.
    if (!IsAnimatedPhase(ofPhase)) return nullptr;
    return ManagerOf(ofPhase).GetCAnime(kIllustAnime);
}

void CNetworkIllustSlot::Load(int32_t chara)
{
    Free();
    phase = kHidden;
    enterRequest = leaveRequest = toSecondRequest = backRequest = secondRequest = false;
    visible = false;
    // From here to the last line the slot is neither empty nor loaded, so the searches for a free
    // or a loaded slot pass it by and the per-frame loops skip it.
    state = kLoading;
    baseLayer = kIllustLayer;
    charaNo = chara;
    char path[64];
    std::snprintf(path, sizeof path, "./grpdat/Network/new/net_chr/net_chr%03d.pat", int(chara));
    data.ResetMembers();
    // A missing file leaves the data empty: the slot still loads and its animations draw nothing.
    data.Load(path);
    for (const IllustPhaseFrames& frames : kIllustPhases) {
        // Each phase has a manager of its own, so all the animations can carry the same name and
        // the phase alone picks the one to play.
        CPaniData_Anime* anime = AddNamedAnime(ManagerOf(frames.phase), &data, kIllustAnime, 0);
        if (anime == nullptr) continue;
        for (const IllustRun& run : frames.runs)
            if (run.count > 0) AddNumberedFrames(kIllustPattern, *anime, run.first, run.count, run.ticks);
        anime->AddEnd(false);
        anime->SetPrio(kIllustLayer);
    }
    state = kLoaded;
}

void CNetworkIllustSlot::Free()
{
    // An empty slot has nothing to release, so repeated calls do no work. Only the load state
    // changes here; phase, requests and character number are left for Reset or Load to set.
    if (state != kEmpty) {
        // The animations were built with a pointer to the data, so the managers are finalized
        // before the data goes.
        for (CPaniData_AnimeManager& manager : managers_) manager.Finalize();
        data.Free();
    }
    state = kEmpty;
}

void CNetworkIllustSlot::Reset()
{
    Free();
    phase = kHidden;
    enterRequest = leaveRequest = toSecondRequest = backRequest = secondRequest = false;
    visible = false;
    charaNo = -1;
    baseLayer = 0;
}

void CNetworkIllustSlot::Enter(IllustPhase toPhase)
{
    // Without the rewind, a phase entered for the second time would find its animation already
    // stopped and end at once.
    if (CPaniData_Anime* anime = AnimeOf(toPhase)) anime->Reset();
    phase = toPhase;
}

void CNetworkIllustSlot::ShowUnlessBusy()
{
    // Showing again would rewind a first expression already on screen or cut an entrance short,
    // and a waiting back request will lead to the first expression by itself.
    if (phase == kFirstExpression || phase == kEntering || backRequest) return;
    Show();
}

bool CNetworkIllustSlot::PhaseFinished()
{
    const CPaniData_Anime* anime = AnimeOf(phase);
    // A phase without an animation counts as finished, so the phase machine moves on rather than
    // waiting for a stop that cannot come.
    return anime == nullptr || anime->stopped != 0;
}

void CNetworkIllustSlot::Update()
{
    if (!IsLoaded()) return;
    // The animation advances before the phase is examined, so an animation that stops in this
    // update also ends its phase in this update. The phase entered then gets its first tick in the
    // next one.
    if (IsAnimatedPhase(phase)) ManagerOf(phase).Update();
    // A request the phase does not consume stays set for a later phase.
    switch (phase) {
    case kHidden:
        if (enterRequest) {
            StartEnter();
            enterRequest = false;
        } else if (secondRequest) {
            EnterSecond();
            secondRequest = false;
        }
        break;
    case kFirstExpression:
        // At most one request is taken per update, and leaving comes first. With leave and
        // to-second both set, the slot starts leaving and the to-second request stays set.
        if (leaveRequest) {
            StartLeave();
            leaveRequest = false;
        } else if (toSecondRequest) {
            StartToSecond();
            toSecondRequest = false;
        } else if (secondRequest) {
            EnterSecond();
            secondRequest = false;
        }
        break;
    case kEntering:
    case kBackToFirstExpression:
        // Both ways in end in the first expression, which then holds until a request comes.
        if (PhaseFinished()) Show();
        break;
    case kToSecondExpression:
        if (PhaseFinished()) EnterSecond();
        break;
    case kSecondExpression:
        // Leaving from the second expression hides at once, without the leaving animation.
        if (leaveRequest) {
            leaveRequest = false;
            phase = kHidden;
        } else if (backRequest) {
            StartBack();
            backRequest = false;
        }
        break;
    case kLeaving:
        if (PhaseFinished()) phase = kHidden;
        break;
    }
}

void CNetworkIllustSlot::RenderPhase()
{
    CPaniData_AnimeManager& manager = ManagerOf(phase);
    if (CPaniData_Anime* anime = manager.GetCAnime(kIllustAnime)) {
        anime->SetView(1);
        anime->SetPosition(kCentreX, kCentreY);
    }
    manager.Render();
}

void CNetworkIllustSlot::DrawNameplate(const CNetworkIllustNameplate& nameplate) const
{
    // The caller has checked that the plate is to be shown; a name that is not valid still draws
    // neither name nor icon.
    if (!nameplate.name.valid) return;
    SetNetworkMenuTextFont(NameplateFont());
    const int width = GetPlayerNameTextWidth(&nameplate.name.userId);
    // One layer above the illustration: 90 after a load, so the plate goes to 91.
    const int32_t layer = baseLayer + 1;
    // The name ends at x 346 with the rank icon before it; step -1 has no icon.
    if (nameplate.step != -1) DrawNetworkRankIcon(nameplate.grade, nameplate.step, 312 - width, 536, 0xFFFFFFFFu, layer);
    // For a name 100 wide the icon is at x 212 and the name starts at 246, so the name keeps its
    // right end at 346 whatever its width.
    DrawPlayerNameText(346 - width, 540, nameplate.name, 0xFFFFFFFFu, layer);
    // The font is a shared setting, so text drawn after the plate gets font 0 again.
    SetNetworkMenuTextFont(0);
}

void CNetworkIllustSlot::Draw(const CNetworkIllustNameplate& nameplate)
{
    if (!IsLoaded() || !visible || !IsAnimatedPhase(phase)) return;
    RenderPhase();
    if (phase == kSecondExpression && nameplate.show) DrawNameplate(nameplate);
}

std::array<CNetworkIllustSlot, 2>& GetNetworkIllustSlots()
{
    // Built on the first call and kept until the program ends, so pointers to a slot stay valid
    // between frames.
    static std::array<CNetworkIllustSlot, 2> slots;
    return slots;
}

void ResetNetworkIllustSlots()
{
    for (CNetworkIllustSlot& slot : GetNetworkIllustSlots()) slot.Reset();
}

void LoadNetworkIllust(int32_t chara)
{
    // Both slots are empty after this, so the search below yields the first one. The load runs on
    // the calling thread, and the slot stays in the hidden phase until something enters it.
    ResetNetworkIllustSlots();
    if (CNetworkIllustSlot* slot = FindFreeNetworkIllustSlot()) {
        slot->Load(chara);
        slot->visible = true;
    }
}

CNetworkIllustSlot* FindFreeNetworkIllustSlot()
{
    return FirstNetworkSlotInState(GetNetworkIllustSlots(), PictureSlotState::kEmpty);
}

CNetworkIllustSlot* FindLoadedNetworkIllustSlot()
{
    return FirstNetworkSlotInState(GetNetworkIllustSlots(), PictureSlotState::kLoaded);
}

namespace {

template <typename Step>
void ForEachLoadedIllust(Step step)
{
    // Slots that are empty or still loading are skipped, so a request made for all illustrations
    // is not kept for one that finishes loading later.
    for (CNetworkIllustSlot& slot : GetNetworkIllustSlots())
        if (slot.IsLoaded()) step(slot);
}

}  // namespace

void UpdateNetworkIllusts()
{
    ForEachLoadedIllust([](CNetworkIllustSlot& slot) { slot.Update(); });
}

void DrawNetworkCharaIllusts(const CNetworkIllustNameplate& nameplate)
{
    ForEachLoadedIllust([&](CNetworkIllustSlot& slot) { slot.Draw(nameplate); });
}

void RequestLeaveAllIllusts() { ForEachLoadedIllust([](CNetworkIllustSlot& slot) { slot.RequestLeave(); }); }
void RequestBackAllIllusts() { ForEachLoadedIllust([](CNetworkIllustSlot& slot) { slot.RequestBack(); }); }
void RequestSecondAllIllusts() { ForEachLoadedIllust([](CNetworkIllustSlot& slot) { slot.RequestSecond(); }); }

// ---- menu background slots ----------------------------------------------------------------------

void FormatMenuBackgroundPath(char (&path)[64], int32_t n)
{
    // Taking the array by reference keeps its size known here, so sizeof gives 64 and not the size
    // of a pointer. Number 3 gives menu_bg03.pat.
    std::snprintf(path, sizeof path, "./grpdat/MenuCommon/menu_bg%02d.pat", int(n));
}

CPaniData_Anime* AddMenuBackgroundAnime(CPaniData_AnimeManager& manager, CPaniData* data, int32_t layer)
{
    CPaniData_Anime* anime = AddNamedAnime(manager, data, "Meinmenu_BG", 1);
    if (anime == nullptr) return nullptr;
    AddNumberedFrames("menu_bg%03d", *anime, 100, 1, 1);
    anime->AddEnd(true);
    anime->SetPosition(kCentreX, kCentreY);
    anime->SetPrio(layer);
    return anime;
}

void CNetworkMenuBgSlot::Load(int32_t n)
{
    Free();
    visible = false;
    state = kLoading;
    number = n;
    char path[64];
    FormatMenuBackgroundPath(path, n);
    data.ResetMembers();
    data.Load(path);
    AddMenuBackgroundAnime(manager, &data, kMenuBgSlotLayer);
    // Set last, after the animation is built, because other code takes this state as leave to use
    // the manager.
    state = kLoaded;
}

void CNetworkMenuBgSlot::Free()
{
    if (state != kEmpty) {
        manager.Finalize();
        data.Free();
    }
    number = -1;
    state = kEmpty;
    visible = false;
}

std::array<CNetworkMenuBgSlot, 2>& GetNetworkMenuBgSlots()
{
    static std::array<CNetworkMenuBgSlot, 2> slots;
    return slots;
}

void LoadNetworkMenuBackground(int32_t n)
{
    FreeNetworkMenuBackgrounds();
    if (CNetworkMenuBgSlot* slot = FindFreeNetworkMenuBackground()) {
        slot->Load(n);
        slot->visible = true;
    }
}

void FreeNetworkMenuBackgrounds()
{
    for (CNetworkMenuBgSlot& slot : GetNetworkMenuBgSlots()) slot.Free();
}

CNetworkMenuBgSlot* FindFreeNetworkMenuBackground()
{
    return FirstNetworkSlotInState(GetNetworkMenuBgSlots(), PictureSlotState::kEmpty);
}

CNetworkMenuBgSlot* FindLoadedNetworkMenuBackground()
{
    return FirstNetworkSlotInState(GetNetworkMenuBgSlots(), PictureSlotState::kLoaded);
}

void DrawNetworkMenuBackgrounds()
{
    // The load state is tested before the manager is touched, since a loader may still be building
    // it.
    for (CNetworkMenuBgSlot& slot : GetNetworkMenuBgSlots())
        if (slot.IsLoaded() && slot.visible) slot.manager.Render();
}

void UpdateNetworkMenuBackgrounds()
{
    // A loaded background that is hidden does not advance either.
    for (CNetworkMenuBgSlot& slot : GetNetworkMenuBgSlots())
        if (slot.IsLoaded() && slot.visible) slot.manager.Update();
}
