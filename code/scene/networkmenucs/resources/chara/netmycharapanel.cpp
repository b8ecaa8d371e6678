/*
 * Drives the panel's entrance, rest and exit as a small state machine: Open and Close start two
 * movers, and Update steps them until the fade is done and the state moves on. Reopen compares the
 * stored selection with the current one to decide whether the entrance plays again. One animation
 * manager serves all panels, and its loaded flag gates Update, so a panel opened too early waits
 * at its starting position.
 */
#include "code/scene/networkmenucs/resources/chara/netmycharapanel.h"

#include <atomic>

#include "code/panimanager/pani_frame.h"
#include "code/scene_sub/netwidgets/netentrycharacter.h"

namespace {

constexpr int32_t kOpenMark = 101;
constexpr int32_t kSlideFrom = 70;
constexpr int32_t kSlideTo = 102;
constexpr int32_t kMoveFrames = 7;
constexpr int32_t kMaxUpdates = 65535;

struct PanelAnime {
    CPaniData_AnimeManager manager;
    // Set on the resource loader's thread, read by the game thread.
    std::atomic<bool> loaded{false};
};

PanelAnime& PanelAnimeSet()
{
    static PanelAnime anime;
    return anime;
}

}  // namespace

void MarkNetworkMyCharacterPanelAnimeLoaded()
{
    PanelAnime& anime = PanelAnimeSet();
    // Marking a loaded set again finalizes the manager first. The flag is stored last with release
    // order, so a thread that reads true also sees the work done before the store.
    if (anime.loaded.load(std::memory_order_acquire)) anime.manager.Finalize();
    anime.loaded.store(true, std::memory_order_release);
}

void ReleaseNetworkMyCharacterPanelAnime()
{
    PanelAnime& anime = PanelAnimeSet();
    if (!anime.loaded.load(std::memory_order_acquire)) return;
    anime.manager.Finalize();
    anime.loaded.store(false, std::memory_order_release);
}

bool IsNetworkMyCharacterPanelAnimeLoaded()
{
    return PanelAnimeSet().loaded.load(std::memory_order_acquire);
}

CNetworkMyCharacterPanel::CNetworkMyCharacterPanel()
{
    Reset();
}

CNetworkMyCharacterPanel::~CNetworkMyCharacterPanel()
{
    character.ClearAndReset();
    fade.Clear();
}

void CNetworkMyCharacterPanel::Reset()
{
    state = kInactive;
    openMark = 0;
    closeRequest = 0;
    shownChara = -1;
    shownValues.fill(0);
    fade.Clear();
    character.ClearAndReset();
}

bool CNetworkMyCharacterPanel::CaptureSelection()
{
    const CNetworkLocalCharaSelection& selection = GetNetworkLocalCharaSelection();
    const bool changed = selection.chara != shownChara || selection.values != shownValues;
    shownChara = selection.chara;
    shownValues = selection.values;
    return changed;
}

void CNetworkMyCharacterPanel::Open()
{
    slide.StartInt(kSlideFrom, kSlideFrom, 1, 0.9f);
    // Both movers take 7 frames, 70 to 102 here and 0 to 255 for the fade, which lets
    // UpdateOpening judge the end by the fade alone.
    slide.StartInt(kSlideFrom, kSlideTo, kMoveFrames, 0.9f);
    fade.StartInt(0, 255, kMoveFrames, 0.9f);
    state = kOpening;
}

bool CNetworkMyCharacterPanel::ForceReopen()
{
    Reset();
    // Reset has just put shownChara back to -1, so the selection is captured again; otherwise the
    // next Reopen would report a change that never happened.
    CaptureSelection();
    openMark = kOpenMark;
    Open();
    return true;
}

bool CNetworkMyCharacterPanel::Reopen()
{
    if (state == kOpening || state == kShown) {
        openMark = kOpenMark;
        if (!CaptureSelection()) return false;
    }
    return ForceReopen();
}

void CNetworkMyCharacterPanel::OpenIfChanged()
{
    if (CaptureSelection()) Open();
}

void CNetworkMyCharacterPanel::Close()
{
    slide.StartReturn();
    fade.StartReturn();
    state = kClosing;
}

MyCharacterPanelState CNetworkMyCharacterPanel::FinishOpening()
{
    // The cap ends the loop for a panel that cannot reach kShown, such as a closed one or one
    // whose animation set is not loaded.
    for (int32_t n = 0; n < kMaxUpdates && state != kInactive && state != kShown; ++n) Update();
    return state;
}

void CNetworkMyCharacterPanel::UpdateOpening()
{
    fade.Update();
    slide.Update();
    PanelAnimeSet().manager.Update();
    if (fade.IsDone()) state = kShown;
}

void CNetworkMyCharacterPanel::UpdateShown()
{
    // The request is read only in this state, so one made during the opening waits for its end;
    // Reset clears it.
    if (closeRequest == 1) {
        Close();
        return;
    }
    slide.Update();
    PanelAnimeSet().manager.Update();
}

void CNetworkMyCharacterPanel::UpdateClosing()
{
    slide.Update();
    fade.Update();
    PanelAnimeSet().manager.Update();
    if (fade.IsDone()) state = kClosed;
}

void CNetworkMyCharacterPanel::Update()
{
    if (!IsNetworkMyCharacterPanelAnimeLoaded() || state == kInactive) return;
    character.RefreshPending();
    switch (state) {
    case kOpening: UpdateOpening(); break;
    case kShown: UpdateShown(); break;
    case kClosing: UpdateClosing(); break;
    case kInactive:
    case kClosed: break;
    }
}
