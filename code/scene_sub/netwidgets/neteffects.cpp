/*
 * Builds, steps and draws the menu flashes, each as an animation found by the same name in its own
 * manager. A load releases the old flash before it builds the new one; the owner then calls the
 * update once a frame and the draw with the place or layer it needs. One-shots are over when their
 * animation reports it has stopped, while the loop runs for as long as its owner keeps it active.
 */
#include "code/scene_sub/netwidgets/neteffects.h"

#include "code/scene_sub/scenehelpers.h"

namespace {

constexpr const char* kEffectAnime = "Effect";
constexpr int32_t kEffectCentreX = 960;
constexpr int32_t kEffectCentreY = 540;

// One "Effect" animation of numbered frames; a one-shot keeps its last frame when it ends.
void AddEffectAnime(CPaniData_AnimeManager& manager, CPaniData* data, const char* pattern, int32_t first, int32_t count,
                    int32_t frames, bool once)
{
    CPaniData_Anime* anime = AddNamedAnime(manager, data, kEffectAnime, 0);
    // The manager then stays without the animation, and the lookups by name give null, which the
    // one-shots treat as already finished.
    if (anime == nullptr) return;
    AddNumberedFrames(pattern, *anime, first, count, frames);
    if (once) anime->AddEnd(true);
}

// The manager keeps ownership of the animation. Null covers both an unknown name and an empty
// slot.
CPaniData_Anime* EffectOf(CPaniData_AnimeManager& manager)
{
    const int32_t index = manager.FindAnimeIndex(kEffectAnime);
    if (index < 0 || !manager.animes[size_t(index)]) return nullptr;
    return manager.animes[size_t(index)].get();
}

void ShowEffectAt(CPaniData_AnimeManager& manager, int32_t x, int32_t y, int32_t layer)
{
    if (CPaniData_Anime* anime = EffectOf(manager)) {
        anime->SetPosition(x, y);
        anime->SetPrio(layer);
        anime->SetView(1);
    }
    manager.Render();
}

}  // namespace

// ---- ready flash --------------------------------------------------------------------------------

void CNetworkReadyEffect::Load(CPaniData* windowData, int32_t forSide)
{
    // Has to come first: it resets side and state, which are set below, and clears the old
    // animation so that the name stays unique in each manager.
    Release();
    for (CPaniData_AnimeManager& manager : managers)
        AddEffectAnime(manager, windowData, "network_ef_ready%03d", 0, 3, 4, true);
    loaded = true;
    side = forSide;
    state = State::kArmed;
}

CPaniData_Anime* CNetworkReadyEffect::SideAnime()
{
    // Keeps a side of -1 from turning into a huge array index in the cast.
    if (!HasSide()) return nullptr;
    return EffectOf(managers[size_t(side)]);
}

void CNetworkReadyEffect::Update(bool trigger)
{
    switch (state) {
    case State::kArmed:
        // lastTrigger is written only while armed, so it stays true through the play. A trigger
        // still on when the flash ends is therefore no new edge; it must be seen off while armed
        // before the flash can play again.
        if (trigger && !lastTrigger) {
            if (CPaniData_Anime* anime = SideAnime()) {
                // An earlier play left the one-shot stopped on its last frame, so it is rewound
                // before it shows again.
                anime->Reset();
                anime->SetView(1);
            }
            state = State::kPlaying;
        }
        lastTrigger = trigger;
        break;
    case State::kPlaying:
        if (HasSide()) managers[size_t(side)].Update();
        // Checked after the step, so the update that stops the flash also arms it again.
        if (IsFinished()) state = State::kArmed;
        break;
    default: break;
    }
}

void CNetworkReadyEffect::Draw(int32_t x, int32_t y, int32_t layer)
{
    if (state != State::kPlaying || !HasSide()) return;
    ShowEffectAt(managers[size_t(side)], x, y, layer);
}

bool CNetworkReadyEffect::IsFinished()
{
    const CPaniData_Anime* anime = SideAnime();
    // A missing animation counts as finished; otherwise the state would stay at kPlaying for good.
    return anime == nullptr || anime->stopped != 0;
}

void CNetworkReadyEffect::Release()
{
    for (CPaniData_AnimeManager& manager : managers) manager.Finalize();
    state = State::kOff;
    side = -1;
    // With this false, a trigger that is already on at the first update after a load counts as a
    // rising edge.
    lastTrigger = false;
    loaded = false;
}

// ---- versus and slide flashes -------------------------------------------------------------------

void CNetworkMenuEffect::Build(CPaniData* data, const char* pattern, int32_t first, int32_t count, int32_t frames,
                               int32_t atX, int32_t atY)
{
    // Goes first because it zeroes the place and the active flag that are set below.
    Release();
    AddEffectAnime(manager, data, pattern, first, count, frames, true);
    loaded = true;
    x = atX;
    y = atY;
    active = true;
}

void CNetworkMenuEffect::LoadVersus(CPaniData* menuData)
{
    Build(menuData, "network_ef_vs%03d", 100, 6, 4, kEffectCentreX, kEffectCentreY);
}

void CNetworkMenuEffect::LoadOut(CPaniData* menuData, int32_t atX, int32_t atY)
{
    Build(menuData, "network_ef_out%03d", 0, 5, 8, atX, atY);
}

void CNetworkMenuEffect::LoadIn(CPaniData* menuData, int32_t atX, int32_t atY)
{
    Build(menuData, "network_ef_in%03d", 0, 5, 8, atX, atY);
}

bool CNetworkMenuEffect::Update()
{
    if (!loaded || !active) return false;
    const CPaniData_Anime* anime = EffectOf(manager);
    // Checked before the step, so the update that reaches the end still returns true and the next
    // one returns false.
    if (anime == nullptr || anime->stopped != 0) {
        active = false;
        return false;
    }
    manager.Update();
    return true;
}

void CNetworkMenuEffect::Draw(int32_t layer)
{
    if (!loaded || !active) return;
    ShowEffectAt(manager, x, y, layer);
}

void CNetworkMenuEffect::Release()
{
    if (loaded) manager.Finalize();
    loaded = false;
    active = false;
    x = 0;
    y = 0;
}

// ---- versus loop --------------------------------------------------------------------------------

void CNetworkLoopEffect::Load(CPaniData* menuData)
{
    Release();
    // Six frames of 20 make a round of 120 updates, and with no end added it starts over. The load
    // leaves active false, so the owner has to set it afterwards.
    AddEffectAnime(manager, menuData, "network_ef_vs%03d", 0, 6, 20, false);
    loaded = true;
}

void CNetworkLoopEffect::Update()
{
    if (active) manager.Update();
}

void CNetworkLoopEffect::Draw()
{
    if (loaded && active) ShowEffectAt(manager, kEffectCentreX, kEffectCentreY, CNetworkMenuEffect::kLayer);
}

void CNetworkLoopEffect::Release()
{
    if (loaded) manager.Finalize();
    loaded = false;
    active = false;
}
