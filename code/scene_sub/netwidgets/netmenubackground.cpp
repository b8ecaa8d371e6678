/*
 * Builds, steps and draws the picture sets behind the online menus, and switches the character
 * background through black. The online, replay and random sets live in function statics with a
 * flag that says whether they are built; loading releases an earlier set first, and updating or
 * drawing an unbuilt set does nothing. The switcher is a state machine stepped once per Update: a
 * changed number starts a loader thread on a free slot, the end of that thread starts the
 * darkening, the slots are swapped at full black, and the overlay then fades away.
 */
#include "code/scene_sub/netwidgets/netmenubackground.h"

#include "code/panimanager/pani_frame.h"
#include "code/scene_sub/netwidgets/netentrycharacter.h"
#include "code/scene_sub/netwidgets/netillustslot.h"
#include "code/scene_sub/netwidgets/netrequestedvalue.h"
#include "code/scene_sub/scenehelpers.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"

namespace {

constexpr int32_t kSlideLayer = 10;
constexpr int32_t kSlideTicks = 240;
constexpr int32_t kSlideCount = 12;
constexpr int32_t kRandomBgLayer = 5;
constexpr int32_t kOverlayLayer = 9;
constexpr int32_t kFadeFrames = 12;

// A full-screen picture run with no end, centred on the slide show's layer.
void AddFullScreenPictures(CPaniData_AnimeManager& manager, CPaniData* data, const char* name, const char* pattern,
                           int32_t count, int32_t ticks)
{
    CPaniData_Anime* anime = AddNamedAnime(manager, data, name, 0);
    // Without the animation the set has no pictures, and ShownSlide answers -1 when it finds no
    // "Main".
    if (anime == nullptr) return;
    AddNumberedFrames(pattern, *anime, 0, count, ticks);
    anime->SetPosition(640, 360);
    anime->SetPrio(kSlideLayer);
    anime->SetView(1);
}

// The slide show: twelve pictures of 4 s with no end, so it starts again after the last.
void AddSlideShow(CPaniData_AnimeManager& manager, CPaniData* data)
{
    AddFullScreenPictures(manager, data, "Main", "network_bg_%03d", kSlideCount, kSlideTicks);
}

void AddRoomBackground(CPaniData_AnimeManager& manager, CPaniData* data)
{
    AddFullScreenPictures(manager, data, "Room", "room_bg%02d", 1, 5);
}

struct OnlineBackgroundSets {
    bool built = false;
    CPaniData_AnimeManager online;
    CPaniData_AnimeManager room;
};
OnlineBackgroundSets& OnlineSets()
{
    static OnlineBackgroundSets sets;
    return sets;
}

struct ReplayViewerSet {
    bool loaded = false;
    CPaniData_AnimeManager manager;
};
ReplayViewerSet& ReplaySet()
{
    static ReplayViewerSet set;
    return set;
}

struct RandomMenuBackground {
    bool loaded = false;
    int32_t number = -1;
    CPaniData data;
    CPaniData_AnimeManager manager;
    CRandomGenerator random;
    // Seeded once, when the static is first used; later loads go on along the same sequence
    // instead of starting it again.
    RandomMenuBackground() { random.Seed(0x4D42); }
};
RandomMenuBackground& RandomBackground()
{
    static RandomMenuBackground background;
    return background;
}

// The slide show's current picture (0-11); -1 when the set holds no slide show.
int32_t ShownSlide(CPaniData_AnimeManager& manager)
{
    const CPaniData_Anime* anime = manager.GetCAnime("Main");
    if (anime == nullptr) return -1;
    // Past the last picture the slide show starts again with the first.
    return anime->index < int32_t(anime->tags.size()) ? anime->index : 0;
}

// Hides, frees and forgets a slot (the slot ends empty with no number).
void DropSlot(CNetworkMenuBgSlot*& slot)
{
    // The pointer is taken by reference so that the caller's copy is cleared too; null is accepted
    // because there may be no old picture to drop.
    if (slot == nullptr) return;
    slot->Free();
    slot = nullptr;
}

}  // namespace

// ---- online background --------------------------------------------------------------------------

CNetworkMenuBackground& CNetworkMenuBackground::Get()
{
    static CNetworkMenuBackground background;
    return background;
}

void CNetworkMenuBackground::Load(CPaniData* data)
{
    Release();
    OnlineBackgroundSets& sets = OnlineSets();
    AddSlideShow(sets.online, data);
    AddRoomBackground(sets.room, data);
    sets.built = true;
}

void CNetworkMenuBackground::Release()
{
    OnlineBackgroundSets& sets = OnlineSets();
    // Makes a second Release, or the one at the start of the first Load, do nothing.
    if (!sets.built) return;
    sets.online.Finalize();
    sets.room.Finalize();
    sets.built = false;
}

bool CNetworkMenuBackground::IsBuilt() const
{
    return OnlineSets().built;
}

int32_t CNetworkMenuBackground::SlideShowPicture() const
{
    OnlineBackgroundSets& sets = OnlineSets();
    return sets.built ? ShownSlide(sets.online) : -1;
}

void CNetworkMenuBackground::Update()
{
    OnlineBackgroundSets& sets = OnlineSets();
    if (!sets.built) return;
    // Only the background on show is stepped, so the slide show stands still while the room is
    // shown and goes on from the same picture afterwards.
    if (kind == kOnline) {
        sets.online.Update();
    } else if (kind == kRoom) {
        sets.room.Update();
        // The request is taken after the step and puts the slide show back; while the slide show
        // is on, a request is left waiting.
        if (closeRequest) Reset();
    }
}

void CNetworkMenuBackground::Draw()
{
    OnlineBackgroundSets& sets = OnlineSets();
    if (!sets.built) return;
    if (kind == kOnline)
        sets.online.Render();
    else if (kind == kRoom)
        sets.room.Render();
}

void CNetworkMenuBackground::RequestClose()
{
    if (active) closeRequest = true;
}

void CNetworkMenuBackground::Hide()
{
    // Unlike Reset, this leaves closeRequest as it is.
    kind = kOnline;
    active = false;
}

void CNetworkMenuBackground::Reset()
{
    kind = kOnline;
    active = false;
    closeRequest = false;
}

void CNetworkMenuBackground::HideIfOnline()
{
    if (kind == kOnline) active = false;
}

// ---- replay viewer background -------------------------------------------------------------------

CReplayViewerBackground& CReplayViewerBackground::Get()
{
    static CReplayViewerBackground background;
    return background;
}

void CReplayViewerBackground::Load(CPaniData* data)
{
    Release();
    AddSlideShow(ReplaySet().manager, data);
    ReplaySet().loaded = true;
}

void CReplayViewerBackground::Release()
{
    ReplayViewerSet& set = ReplaySet();
    if (!set.loaded) return;
    set.manager.Finalize();
    set.loaded = false;
}

void CReplayViewerBackground::Update()
{
    // While hidden the slide show is not stepped either, so it comes back at the picture it left.
    if (ReplaySet().loaded && hidden == 0) ReplaySet().manager.Update();
}

void CReplayViewerBackground::Draw()
{
    if (ReplaySet().loaded && hidden == 0) ReplaySet().manager.Render();
}

int32_t CReplayViewerBackground::SlideShowPicture() const
{
    return ReplaySet().loaded ? ShownSlide(ReplaySet().manager) : -1;
}

void CReplayViewerBackground::Reset()
{
    hidden = 0;
    spare = false;
}

// ---- random menu background ---------------------------------------------------------------------

void LoadRandomMenuBackground()
{
    ReleaseRandomMenuBackground();
    RandomMenuBackground& background = RandomBackground();
    // The remainder 0 to 8 becomes picture 1 to 9; a drawn 17 leaves 8 and loads picture 9.
    const int32_t number = background.random.Next() % 9 + 1;
    char path[64];
    FormatMenuBackgroundPath(path, number);
    background.data.ResetMembers();
    background.data.Load(path);
    AddMenuBackgroundAnime(background.manager, &background.data, kRandomBgLayer);
    background.number = number;
    background.loaded = true;
}

void DrawRandomMenuBackground()
{
    if (RandomBackground().loaded) RandomBackground().manager.Render();
}

void UpdateRandomMenuBackground()
{
    if (RandomBackground().loaded) RandomBackground().manager.Update();
}

void ReleaseRandomMenuBackground()
{
    RandomMenuBackground& background = RandomBackground();
    if (!background.loaded) return;
    // The animation was built on the data, so the manager is cleared before the data is freed.
    background.manager.Finalize();
    background.data.Free();
    background.number = -1;
    background.loaded = false;
}

int32_t GetRandomMenuBackgroundNumber()
{
    return RandomBackground().number;
}

// ---- menu background selection ------------------------------------------------------------------

void SetMenuBackgroundNumber(int32_t n)
{
    GetRequestedMenuBackground().Set(n);
}

void RequestMenuBackgroundNumber(int32_t n)
{
    GetRequestedMenuBackground().Request(n);
}

void ShowSelectedMenuBackground(bool keepSelection)
{
    // LoadNetworkMenuBackground frees both slots before it loads.
    if (!keepSelection) ChooseEntryCharacter(false);
    // Read after the entry character is settled, because settling it may change the current
    // number.
    LoadNetworkMenuBackground(GetRequestedMenuBackground().Current());
}

int CNetworkMenuSelectStageBGThread::Run()
{
    // No target means that no slot was free; the run still ends normally, so the switcher goes on
    // to its fade.
    if (target != nullptr) target->Load(number);
    SetResult(1);
    return 1;
}

CNetworkMenuSelectStageBGThread& GetNetworkMenuSelectStageBGThread()
{
    static CNetworkMenuSelectStageBGThread thread;
    return thread;
}

void StartMenuBackgroundLoad(CNetworkMenuBgSlot* slot, int32_t n)
{
    CNetworkMenuSelectStageBGThread& thread = GetNetworkMenuSelectStageBGThread();
    // A previous run has ended (the switcher waits for it); Start joins it before reusing the object.
    thread.Join();
    // Target and number are written between Join and Start, when no run can be reading them.
    thread.target = slot;
    thread.number = n;
    thread.Start();
}

// ---- switcher -----------------------------------------------------------------------------------

CNetworkMenuBgSwitcher& CNetworkMenuBgSwitcher::Get()
{
    static CNetworkMenuBgSwitcher switcher;
    return switcher;
}

void CNetworkMenuBgSwitcher::Reset()
{
    state = kIdle;
    stopRequest = false;
    // The slots are forgotten, not freed: a loaded picture stays loaded.
    newSlot = oldSlot = nullptr;
    fade.Clear();
}

void CNetworkMenuBgSwitcher::Start()
{
    Reset();
    // Sets up the overlay's path from 0 to 255 in 12 updates; it is not stepped before darkening,
    // where Restart has it run from the beginning.
    fade.Start(0.0f, 255.0f, kFadeFrames, 0.0f);
    state = kWatching;
}

void CNetworkMenuBgSwitcher::UpdateWatching()
{
    // Looked at in this state alone, so a stop asked during a switch waits until the fade has
    // finished.
    if (stopRequest) {
        state = kStopped;
        return;
    }
    UpdateNetworkMenuBackgrounds();
    CRequestedMenuValue& number = GetRequestedMenuBackground();
    if (!number.Changed()) return;
    // Makes the requested number current, so Changed answers false until a different one is
    // requested.
    const int32_t wanted = number.Commit();
    // Looked up before the load starts; once both slots are loaded, the first loaded one could be
    // the new picture.
    oldSlot = FindLoadedNetworkMenuBackground();
    newSlot = FindFreeNetworkMenuBackground();
    StartMenuBackgroundLoad(newSlot, wanted);
    state = kLoading;
}

void CNetworkMenuBgSwitcher::UpdateLoading()
{
    UpdateNetworkMenuBackgrounds();
    // The loader writes only the new slot; it is touched again only after the thread has ended.
    CNetworkMenuSelectStageBGThread& thread = GetNetworkMenuSelectStageBGThread();
    // Polled instead of joined at once, so the menus keep being updated and drawn during the load.
    if (thread.IsRunning() != 0) return;
    thread.Join();
    fade.Restart();
    state = kDarkening;
}

void CNetworkMenuBgSwitcher::SwapSlots()
{
    DropSlot(oldSlot);
    if (newSlot != nullptr) newSlot->visible = true;
    // The slot itself stays loaded; the next change finds it as its old slot.
    newSlot = nullptr;
}

void CNetworkMenuBgSwitcher::UpdateDarkening()
{
    UpdateNetworkMenuBackgrounds();
    fade.Update();
    if (!fade.IsDone()) return;
    // Done on the update that reaches alpha 255, so the drawing that follows is fully black and
    // hides the change.
    SwapSlots();
    fade.StartReturn();
    state = kBrightening;
}

void CNetworkMenuBgSwitcher::UpdateBrightening()
{
    UpdateNetworkMenuBackgrounds();
    fade.Update();
    if (fade.IsDone()) state = kWatching;
}

bool CNetworkMenuBgSwitcher::Update()
{
    switch (state) {
    case kWatching: UpdateWatching(); break;
    case kLoading: UpdateLoading(); break;
    case kDarkening: UpdateDarkening(); break;
    case kBrightening: UpdateBrightening(); break;
    default: break;
    }
    // Tested after the step, so the update that takes a stop request already returns false. The
    // range relies on the order of the State values.
    return state >= kWatching && state <= kBrightening;
}

void CNetworkMenuBgSwitcher::Draw()
{
    if (state < kWatching || state > kBrightening) return;
    DrawNetworkMenuBackgrounds();
    if (state != kDarkening && state != kBrightening) return;
    // Alpha goes in the top byte with black below it: 255 gives 0xFF000000, which covers the
    // screen.
    const uint32_t colour = uint32_t(OverlayAlpha()) << 24;
    const uint32_t corners[4] = {colour, colour, colour, colour};
    DrawColorRect(GetDefaultDrawList(), 0, 0, 1280, 720, corners, kOverlayLayer, true);
}
