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
    if (loaded_[size_t(slot)]) manager.Finalize();
    if (CPaniData_Anime* anime = AddNamedAnime(manager, data, kCursorAnime, 0)) {
        AddNumberedFrames(pattern, *anime, first, count, frames);
        if (loop)
            anime->AddJump(0);
        else
            anime->AddEnd(true);
    }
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

void CNetworkAnimSet7::Clear()
{
    state = 0;
    loaded_.fill(false);
    activeRequest = inactiveRequest = false;
}

void CNetworkAnimSet7::Rewind(Slot slot)
{
    if (!loaded_[size_t(slot)]) return;
    if (CPaniData_Anime* anime = managers_[size_t(slot)].GetCAnime(kCursorAnime)) anime->Reset();
}

void CNetworkAnimSet7::Enter(Slot slot, int32_t toState)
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

void CNetworkAnimSet7::Reset()
{
    activeRequest = inactiveRequest = false;
    Rewind(kIdle);
    state = 1;
}

void CNetworkAnimSet7::Update()
{
    switch (state) {
    case 1:
        Step(kIdle);
        if (activeRequest) Enter(kAppear, 2);
        break;
    case 2:
        // A cleared request leaves before the appear phase steps.
        if (!activeRequest) {
            Enter(kDisappear, 7);
            break;
        }
        Step(kAppear);
        if (Finished(kAppear)) Enter(kActive, 3);
        break;
    case 3:
        Step(kActive);
        if (!activeRequest)
            Enter(kDisappear, 7);
        else if (inactiveRequest)
            Enter(kToInactive, 4);
        break;
    case 4:
        Step(kToInactive);
        // The inactive look is not rewound: it holds its frame.
        if (Finished(kToInactive)) state = 5;
        break;
    case 5:
        Step(kInactive);
        if (!activeRequest)
            Enter(kDisappear, 7);
        else if (!inactiveRequest)
            Enter(kFromInactive, 6);
        break;
    case 6:
        Step(kFromInactive);
        if (Finished(kFromInactive)) Enter(kActive, 3);
        break;
    case 7:
        Step(kDisappear);
        if (Finished(kDisappear)) Enter(kIdle, 1);
        break;
    default: break;
    }
}

CNetworkAnimSet7::Slot CNetworkAnimSet7::SlotOfState(int32_t ofState)
{
    constexpr Slot kSlots[8] = {kSlotCount, kIdle, kAppear, kActive, kToInactive, kInactive, kFromInactive, kDisappear};
    return ofState >= 0 && ofState < 8 ? kSlots[ofState] : kSlotCount;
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

void CNetworkRowCursor::Release()
{
    ReleaseAll();
    x = y = layer = 0;
}
