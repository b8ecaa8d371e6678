/*
 * Picks, opens and starts the background music of the online menus. The choice held in the network
 * save block becomes a request and then a track number; the old stream is closed and the new one
 * opened under the music lock. The loader runs that opening on a worker thread, and its Update
 * joins the worker before it starts playback. g_music carries the request and the random-pick
 * state between calls.
 */
#include "code/scene/networkmenucs/networkmenubgm.h"

#include <mutex>

#include "code/savedata/savedatanetwork.h"
#include "code/scene/networkmenucs/networkmenuloadingdisplay.h"
#include "code/scene/networkmenucs/networkmenuresource.h"
#include "code/scene/networkmenucs/resources/tables/bgmlist.h"
#include "code/scene_sub/netwidgets/netnowloading.h"
#include "librariesandsdks/gamelibrary/musicplayerlock.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {
NetworkMenuMusicWords g_music;
}  // namespace

NetworkMenuMusicWords& GetNetworkMenuMusicWords() { return g_music; }

int32_t GetStoredMenuMusic() { return GetSaveDataNetwork().GetListEValue(0); }
bool IsMenuMusicChosen() { return !GetSaveDataNetwork().IsListENotStored(0); }

void StoreMenuMusic(int32_t stored)
{
    CSaveDataNetwork& save = GetSaveDataNetwork();
    save.SetListEValue(0, stored);
    save.MarkListEStored(0);
}

int32_t RequestNetworkMenuBgmOnEntry()
{
    int32_t request = kBgmDefault;
    if (IsMenuMusicChosen()) request = BgmChoiceToSaved(GetStoredMenuMusic());
    g_music.request = request;
    g_music.randomPicked = 0;
    g_music.randomSlot = -1;
    // Converting twice restores the saved form: a stored -1 becomes request -2 and is written as
    // -1 again.
    StoreMenuMusic(BgmChoiceToSaved(request));
    return request;
}

int32_t ChooseNetworkMenuBgm(int32_t slot, bool& random)
{
    random = false;
    if (slot != 0) return 0;
    if (!IsMenuMusicChosen()) {
        // Writing the value back unchanged just sets the stored flag; OpenNetworkMenuBgm saves the
        // default over it once past its early returns.
        StoreMenuMusic(GetStoredMenuMusic());
        g_music.request = kBgmDefault;
        return kBgmDefault;
    }
    const int32_t stored = GetStoredMenuMusic();
    if (stored == kBgmRandom) {
        g_music.request = kBgmNone;
        return kBgmNone;
    }
    if (stored == kBgmNone) {
        g_music.request = kBgmRandom;
        random = true;
        LoadBgmList();
        return PickRandomBgm();
    }
    g_music.request = stored;
    return stored;
}

void StopNetworkMenuBgm() { StopAndCloseMenuBgm(); }

int32_t CurrentlyPlayingBgm() { return GetCurrentBgm(); }

bool OpenNetworkMenuBgm(int32_t slot, int32_t loadingDisplayKind)
{
    // Held from the choice to the save. StartNetworkMenuBgm takes the same non-recursive mutex, so
    // calling it from in here would deadlock.
    std::lock_guard<std::mutex> lock(GetMusicPlayerLock());
    bool random = false;
    const int32_t number = ChooseNetworkMenuBgm(slot, random);
    // A random pick already playing in slot 0 keeps playing.
    if (random && slot == 0 && g_music.randomPicked != 0 && g_music.randomSlot == 0) return false;
    // Leaving here keeps the playing track uninterrupted, and the slot, saved choice and
    // random-pick words stay as they were.
    if (number == CurrentlyPlayingBgm()) return false;
    // In both cases the old music still stops and the choice is still saved, but no stream is
    // opened.
    const bool notOpening = number == kBgmNone || loadingDisplayKind == 1;
    StopNetworkMenuBgm();
    bool opened = false;
    if (!notOpening) opened = OpenBgmStream(number) != 0 && GetCurrentBgmNumber() == number;
    g_music.slot = slot;
    if (slot == 0) {
        StoreMenuMusic(BgmChoiceToSaved(g_music.request));
        g_music.randomPicked = random ? 1 : 0;
        g_music.randomSlot = 0;
    }
    return opened;
}

bool OpenNetworkMenuBgmForSlot(int32_t slot) { return OpenNetworkMenuBgm(slot, GetNetworkMenuLoadingDisplayKind()); }

void StartNetworkMenuBgm()
{
    std::lock_guard<std::mutex> lock(GetMusicPlayerLock());
    StartBgm();
}

int CNetworkMenuBgmLoadThread::Run()
{
    opened = OpenNetworkMenuBgmForSlot(slot) ? 1 : 0;
    SetResult(1);
    return 0;
}

CNetworkMenuBgmLoader& GetNetworkMenuBgmLoader()
{
    static CNetworkMenuBgmLoader loader;
    return loader;
}

void CNetworkMenuBgmLoader::Reset()
{
    // The worker writes opened and reads slot, so it must have ended before they are cleared.
    thread.Join();
    state = State::kIdle;
    previousMusic = -1;
    thread.opened = 0;
    thread.slot = 0;
    slotToLoad = 0;
}

void CNetworkMenuBgmLoader::Start()
{
    Reset();
    // Must be read before the worker runs, because the worker can change the current track.
    previousMusic = CurrentlyPlayingBgm();
    SetNowLoadingPriority(1005);
    thread.slot = slotToLoad;
    thread.Start();
    state = State::kLoading;
}

bool CNetworkMenuBgmLoader::Update()
{
    if (state != State::kLoading) return false;
    UpdateSharedNowLoading();
    if (thread.IsRunning() != 0) return true;
    thread.Join();
    // An unchanged number, say 41 before and after, means the worker left the track playing, so it
    // is not started again.
    if (previousMusic != GetCurrentBgmNumber()) StartNetworkMenuBgm();
    thread.opened = 0;
    thread.slot = 0;
    state = State::kDone;
    return true;
}

void CNetworkMenuBgmLoader::Draw()
{
    if (state == State::kLoading) DrawSharedNowLoading();
}
