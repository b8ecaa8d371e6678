/*
 * Plays the highlight of a selected row as a state machine over seven animation managers, one per
 * slot. The Load methods fill slots, Reset enters idle, and Update then advances the slot of the
 * current state and changes state according to the two request flags and the end of one-shot
 * animations. Draw renders the slot that belongs to the state. The loaded_ flags guard access to
 * the managers, and a slot that was not loaded counts as finished, so a cursor may leave phases
 * out.
 */
#include "code/scene_sub/netwidgets/netanimset7.h"

#include "code/scene_sub/scenehelpers.h"

namespace {

constexpr const char* kCursorAnime = "Cursor";
constexpr const char* kIdlePattern = "Lcursor384_ac_%03d";
constexpr const char* kInactivePattern = "Lcursor384_na_%03d";
constexpr const char* kRowPattern = "Lcursor384_ac_%03d";
constexpr int32_t kQuickFrames = 3;
constexpr int32_t kSlowFrames = 20;
constexpr int32_t kRowCursorLayer = 202;

}  // namespace

void DrawCursorAnime(int32_t x, int32_t y, CPaniData_AnimeManager& manager, int32_t layer)
{
    const int32_t index = manager.FindAnimeIndex(kCursorAnime);
    // A missing animation, an index out of range or an empty entry skips the placement, but the
    // manager is still rendered.
    if (index >= 0 && size_t(index) < manager.animes.size() && manager.animes[size_t(index)]) {
        CPaniData_Anime& anime = *manager.animes[size_t(index)];
        anime.SetPosition(x, y);
        anime.SetPrio(layer);
        anime.SetView(1);
    }
    manager.Render();
}

void CNetworkAnimSet7::LoadSlot(Slot slot, CPaniData* data, const char* pattern, int32_t first, int32_t count,
                                int32_t frames, bool loop)
{
    CPaniData_AnimeManager& manager = managers_[size_t(slot)];
    // Loading over a filled slot finalises the old content first, so data can be reloaded without
    // a release in between.
    if (loaded_[size_t(slot)]) manager.Finalize();
    if (CPaniData_Anime* anime = AddNamedAnime(manager, data, kCursorAnime, 0)) {
        AddNumberedFrames(pattern, *anime, first, count, frames);
        // The loop jumps back to entry 0. The one-shot slots get an end instead, which is what
        // Finished waits for.
        if (loop)
            anime->AddJump(0);
        else
            anime->AddEnd(true);
    }
    // Set even when no animation could be added; Finished then finds none and reports the slot as
    // done.
    loaded_[size_t(slot)] = true;
}

void CNetworkAnimSet7::LoadIdle(CPaniData* data)
{
    LoadSlot(kIdle, data, kIdlePattern, 0, 1, kQuickFrames, false);
}

void CNetworkAnimSet7::LoadAppear(CPaniData* data, const char* pattern)
{
    LoadSlot(kAppear, data, pattern, 0, 4, kQuickFrames, false);
}

void CNetworkAnimSet7::LoadActive(CPaniData* data, const char* pattern)
{
    // A pattern numbers its phases in blocks: 0 to 3 appear, 100 to 103 loop, 200 to 203
    // disappear. The loop holds its frames for 20 rather than 3.
    LoadSlot(kActive, data, pattern, 100, 4, kSlowFrames, true);
}

void CNetworkAnimSet7::LoadDisappear(CPaniData* data, const char* pattern)
{
    LoadSlot(kDisappear, data, pattern, 200, 4, kQuickFrames, false);
}

void CNetworkAnimSet7::LoadInactive(CPaniData* data)
{
    LoadSlot(kToInactive, data, kInactivePattern, 0, 4, kQuickFrames, false);
    LoadSlot(kInactive, data, kInactivePattern, 100, 1, kSlowFrames, false);
    LoadSlot(kFromInactive, data, kInactivePattern, 200, 4, kQuickFrames, false);
}

void CNetworkAnimSet7::ReleaseSlot(Slot slot)
{
    // The flag makes a second release do nothing, which matters because the destructor calls
    // ReleaseAll even after an explicit Release.
    if (loaded_[size_t(slot)]) managers_[size_t(slot)].Finalize();
    loaded_[size_t(slot)] = false;
}

void CNetworkAnimSet7::ReleaseInactive()
{
    ReleaseSlot(kToInactive);
    ReleaseSlot(kInactive);
    ReleaseSlot(kFromInactive);
}

void CNetworkAnimSet7::ReleaseAll()
{
    ReleaseInactive();
    ReleaseDisappear();
    ReleaseActive();
    ReleaseAppear();
    ReleaseIdle();
}

// Release loaded slots before calling this: once the flags are down, neither ReleaseSlot nor
// LoadSlot finalises what the managers hold.
void CNetworkAnimSet7::Clear()
{
    state = RowHighlightState::kOff;
    loaded_.fill(false);
    activeRequest = inactiveRequest = false;
}

void CNetworkAnimSet7::Rewind(Slot slot)
{
    if (!loaded_[size_t(slot)]) return;
    if (CPaniData_Anime* anime = managers_[size_t(slot)].GetCAnime(kCursorAnime)) anime->Reset();
}

// The rewind is needed because a one-shot slot is still stopped from its last run; without it
// Finished would end the phase on its first check.
void CNetworkAnimSet7::Enter(Slot slot, RowHighlightState toState)
{
    Rewind(slot);
    state = toState;
}

void CNetworkAnimSet7::Step(Slot slot)
{
    if (loaded_[size_t(slot)]) managers_[size_t(slot)].Update();
}

bool CNetworkAnimSet7::Finished(Slot slot)
{
    if (!loaded_[size_t(slot)]) return true;
    const CPaniData_Anime* anime = managers_[size_t(slot)].GetCAnime(kCursorAnime);
    return anime == nullptr || anime->stopped != 0;
}

// Loading leaves the state alone, so a new set stays off and Update does nothing until this is
// called.
void CNetworkAnimSet7::Reset()
{
    activeRequest = inactiveRequest = false;
    Rewind(kIdle);
    state = RowHighlightState::kIdle;
}

// Makes at most one state change per call; the slot entered takes its first step on the next call.
// Requests are flags rather than events, so one set and cleared between two updates goes
// unnoticed.
void CNetworkAnimSet7::Update()
{
    switch (state) {
    case RowHighlightState::kIdle:
        Step(kIdle);
        if (activeRequest) Enter(kAppear, RowHighlightState::kAppearing);
        break;
    case RowHighlightState::kAppearing:
        // A cleared request leaves before the appear phase steps.
        if (!activeRequest) {
            Enter(kDisappear, RowHighlightState::kDisappearing);
            break;
        }
        Step(kAppear);
        if (Finished(kAppear)) Enter(kActive, RowHighlightState::kActive);
        break;
    case RowHighlightState::kActive:
        Step(kActive);
        // Losing the active request wins over a pending inactive request, so a deselected row
        // leaves without turning grey first.
        if (!activeRequest)
            Enter(kDisappear, RowHighlightState::kDisappearing);
        else if (inactiveRequest)
            Enter(kToInactive, RowHighlightState::kTurningInactive);
        break;
    // Neither request is read while turning; a change made meanwhile takes effect in the inactive
    // or active state that follows.
    case RowHighlightState::kTurningInactive:
        Step(kToInactive);
        // The inactive look is not rewound: it holds its frame.
        if (Finished(kToInactive)) state = RowHighlightState::kInactive;
        break;
    case RowHighlightState::kInactive:
        Step(kInactive);
        if (!activeRequest)
            Enter(kDisappear, RowHighlightState::kDisappearing);
        else if (!inactiveRequest)
            Enter(kFromInactive, RowHighlightState::kTurningActive);
        break;
    case RowHighlightState::kTurningActive:
        Step(kFromInactive);
        if (Finished(kFromInactive)) Enter(kActive, RowHighlightState::kActive);
        break;
    case RowHighlightState::kDisappearing:
        Step(kDisappear);
        // A row selected again during this phase plays it to the end, passes through idle and
        // appears on the update after that.
        if (Finished(kDisappear)) Enter(kIdle, RowHighlightState::kIdle);
        break;
    case RowHighlightState::kOff: break;
    }
}

CNetworkAnimSet7::Slot CNetworkAnimSet7::SlotOfState(RowHighlightState ofState)
{
    switch (ofState) {
    case RowHighlightState::kIdle: return kIdle;
    case RowHighlightState::kAppearing: return kAppear;
    case RowHighlightState::kActive: return kActive;
    case RowHighlightState::kTurningInactive: return kToInactive;
    case RowHighlightState::kInactive: return kInactive;
    case RowHighlightState::kTurningActive: return kFromInactive;
    case RowHighlightState::kDisappearing: return kDisappear;
    case RowHighlightState::kOff: break;
    }
    // kSlotCount stands for no slot and is not a valid index, so Draw tests for it before reading
    // loaded_.
    return kSlotCount;
}

void CNetworkAnimSet7::Draw(int32_t x, int32_t y, int32_t layer)
{
    const Slot slot = SlotOfState(state);
    if (slot == kSlotCount || !loaded_[size_t(slot)]) return;
    DrawCursorAnime(x, y, managers_[size_t(slot)], layer);
}

void CNetworkRowCursor::Load(CPaniData* data)
{
    LoadIdle(data);
    LoadAppear(data, kRowPattern);
    LoadActive(data, kRowPattern);
    LoadDisappear(data, kRowPattern);
    LoadInactive(data);
}

void CNetworkRowCursor::Open(int32_t atX, int32_t atY)
{
    x = atX;
    y = atY;
    layer = kRowCursorLayer;
    Reset();
}

// The state is kept, but with no slot loaded Draw returns early.
void CNetworkRowCursor::Release()
{
    ReleaseAll();
    x = y = layer = 0;
}
