/*
 * Plays a short win or lose animation at a given x, from two function-static sets of two slots
 * each. Loading builds a set and raises its loaded flag last; starting, updating and drawing a
 * record check that flag first. A record's Start picks the part for its kind, Update steps that
 * part's animation and counts its frames down, and Draw renders its slot. The animations belong to
 * the sets and not to the records, so two records with the same kind and slot move the same
 * animation.
 */
#include "code/scene_sub/netwidgets/netresulteffect.h"

#include <array>
#include <atomic>

#include "code/panimanager/pani_frame.h"
#include "code/scene_sub/scenehelpers.h"

namespace {

constexpr const char* kResultAnime = "Main";

// One set of the mark: its two slots and the loaded flag, which the resources' loader thread sets
// and the game thread reads.
struct ResultEffectSet {
    std::array<CPaniData_AnimeManager, 2> slots;
    std::atomic<bool> loaded{false};
};

ResultEffectSet& WinSet()
{
    static ResultEffectSet set;
    return set;
}

ResultEffectSet& LoseSet()
{
    static ResultEffectSet set;
    return set;
}

ResultEffectSet& SetOf(bool win)
{
    return win ? WinSet() : LoseSet();
}

void ReleaseSet(ResultEffectSet& set)
{
    // A set that was never loaded, or was already released, is left alone, so a second release
    // does nothing.
    if (!set.loaded.load(std::memory_order_acquire)) return;
    for (CPaniData_AnimeManager& slot : set.slots) slot.Finalize();
    set.loaded.store(false, std::memory_order_release);
}

// The mark grows in over frames 0-4, holds frame 4, and past the "END" label plays 4 and 5 once.
void LoadSet(ResultEffectSet& set, CPaniData* data, const char* pattern)
{
    ReleaseSet(set);
    for (CPaniData_AnimeManager& slot : set.slots) {
        CPaniData_Anime* anime = AddNamedAnime(slot, data, kResultAnime, 8);
        // A slot whose animation could not be made is skipped and the set still counts as loaded,
        // so users of MainOf have to test for null.
        if (anime == nullptr) continue;
        AddNumberedFrames(pattern, *anime, 0, 1, 25);
        AddNumberedFrames(pattern, *anime, 1, 4, 10);
        AddNumberedFrames(pattern, *anime, 4, 1, 10000);
        anime->AddTag("END");
        AddNumberedFrames(pattern, *anime, 4, 2, 10);
        anime->AddEnd(true);
    }
    // Raised last and with release order, so a thread that reads the flag with acquire also sees
    // the finished slots.
    set.loaded.store(true, std::memory_order_release);
}

bool SlotValid(int32_t slot)
{
    return slot == 0 || slot == 1;
}

CPaniData_Anime* MainOf(ResultEffectSet& set, int32_t slot)
{
    if (!SlotValid(slot)) return nullptr;
    return set.slots[size_t(slot)].GetCAnime(kResultAnime);
}

}  // namespace

void LoadNetworkWinEffect(CPaniData* data)
{
    LoadSet(WinSet(), data, "network_ef_win%03d");
}

void LoadNetworkLoseEffect(CPaniData* data)
{
    LoadSet(LoseSet(), data, "network_ef_lose%03d");
}

void ReleaseNetworkWinEffect()
{
    ReleaseSet(WinSet());
}

void ReleaseNetworkLoseEffect()
{
    ReleaseSet(LoseSet());
}

bool IsNetworkWinEffectLoaded()
{
    return WinSet().loaded.load(std::memory_order_acquire);
}

bool IsNetworkLoseEffectLoaded()
{
    return LoseSet().loaded.load(std::memory_order_acquire);
}

// Rewinds only the shared animations: the records keep their state and framesLeft, so a finished
// part stays finished while its mark plays again.
void RestartNetworkResultEffects()
{
    for (ResultEffectSet* set : {&WinSet(), &LoseSet()}) {
        if (!set->loaded.load(std::memory_order_acquire)) continue;
        for (int32_t slot = 0; slot < 2; ++slot)
            if (CPaniData_Anime* anime = MainOf(*set, slot)) {
                // The rewind keeps the mark where its seat placed it.
                const int32_t x = anime->GetX(), y = anime->GetY();
                anime->Reset();
                anime->SetPosition(x, y);
            }
    }
}

const CPaniData_Anime* NetworkResultEffectMain(NetworkResultKind kind, int32_t slot)
{
    // kNone has to leave here, because SetOf knows only win or not win and would give it the lose
    // set.
    if (kind == NetworkResultKind::kNone) return nullptr;
    ResultEffectSet& set = SetOf(kind == NetworkResultKind::kWin);
    if (!set.loaded.load(std::memory_order_acquire)) return nullptr;
    return MainOf(set, slot);
}

// ---- one part -----------------------------------------------------------------------------------

void CNetworkResultEffectPart::Start(bool isWin, int32_t atSlot, int32_t atX)
{
    // Returning before any assignment leaves the part as Clear made it, idle, and Update and Draw
    // skip an idle part.
    if (!SetOf(isWin).loaded.load(std::memory_order_acquire)) return;
    slot = atSlot;
    x = atX;
    Restart(isWin);
    framesLeft = kFrames;
}

void CNetworkResultEffectPart::StartWin(int32_t atSlot, int32_t atX)
{
    Start(true, atSlot, atX);
}

void CNetworkResultEffectPart::StartLose(int32_t atSlot, int32_t atX)
{
    Start(false, atSlot, atX);
}

// Places the animation again from the stored slot and x, and shows it even after a Hide. It does
// not refill framesLeft; only Start does.
void CNetworkResultEffectPart::Restart(bool isWin)
{
    y = kY;
    layer = kLayer;
    if (CPaniData_Anime* anime = MainOf(SetOf(isWin), slot)) {
        anime->Reset();
        anime->SetPosition(x, y);
        anime->SetPrio(layer);
        anime->SetView(1);
    }
    state = NetworkResultPartState::kPlaying;
}

void CNetworkResultEffectPart::Step(bool isWin)
{
    ResultEffectSet& set = SetOf(isWin);
    if (SlotValid(slot)) set.slots[size_t(slot)].Update();
    // Without its animation the mark has nothing to wait for.
    if (MainOf(set, slot) == nullptr) {
        state = NetworkResultPartState::kFinished;
        return;
    }
    // Start gives 80, so the 80th step brings the count to 0. Further steps of a win part take it
    // below zero, and it stays finished.
    if (--framesLeft <= 0) state = NetworkResultPartState::kFinished;
}

// ---- the record ---------------------------------------------------------------------------------

void CNetworkResultEffect::Start(NetworkResultKind newKind, int32_t slot, int32_t x)
{
    // Both parts are reset first, so a change from win to lose leaves no old win state behind.
    Clear();
    kind = newKind;
    if (kind == NetworkResultKind::kWin) win.StartWin(slot, x);
    if (kind == NetworkResultKind::kLose) lose.StartLose(slot, x);
}

void CNetworkResultEffect::Update()
{
    if (kind == NetworkResultKind::kWin && IsNetworkWinEffectLoaded() && win.state != NetworkResultPartState::kIdle) win.UpdateWin();
    if (kind == NetworkResultKind::kLose && IsNetworkLoseEffectLoaded() && lose.state == NetworkResultPartState::kPlaying) lose.UpdateLose();
}

void CNetworkResultEffect::Draw()
{
    const bool isWin = kind == NetworkResultKind::kWin;
    if (!isWin && kind != NetworkResultKind::kLose) return;
    ResultEffectSet& set = SetOf(isWin);
    const CNetworkResultEffectPart& part = isWin ? win : lose;
    if (!set.loaded.load(std::memory_order_acquire) || part.state == NetworkResultPartState::kIdle) return;
    if (SlotValid(part.slot)) set.slots[size_t(part.slot)].Render();
}

void CNetworkResultEffect::Hide(NetworkResultKind hideKind, int32_t slot)
{
    if (hideKind == NetworkResultKind::kNone) return;
    // Acts on the shared animation, so the slot is hidden for every record that draws it, while a
    // part's state and countdown run on.
    if (CPaniData_Anime* anime = MainOf(SetOf(hideKind == NetworkResultKind::kWin), slot)) anime->SetView(0);
}

bool CNetworkResultEffect::IsDone() const
{
    // A part left idle because its set was not loaded is not finished, so the record does not
    // count as done.
    if (kind == NetworkResultKind::kWin) return win.state == NetworkResultPartState::kFinished;
    if (kind == NetworkResultKind::kLose) return lose.state == NetworkResultPartState::kFinished;
    return true;
}
