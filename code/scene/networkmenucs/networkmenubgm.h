// The online menus' own music. The choice is kept in the network save block (its list-E value and
// stored flag: the menu music and whether it was ever chosen) in its saved form, random and none
// exchanged. Opening the stream reads a file, so it happens on a worker: the menu load worker, or
// the music loader a mode starts when it opens; the caller starts the music once the worker ended.
#pragma once

#include <cstdint>

#include "code/sceneproc/loading/sceneloader.h"

// The music words shared with the BGM select window: the request per slot (41 first, -1 random
// pick, -2 none), the slot last opened, the random-pick byte per slot and the random-pick slot.
struct NetworkMenuMusicWords {
    int32_t request = 0;
    int32_t slot = 0;
    uint8_t randomPicked = 0;
    int32_t randomSlot = -1;
};
NetworkMenuMusicWords& GetNetworkMenuMusicWords();

// The saved choice: the stored menu music and the chosen flag of the network save block.
[[nodiscard]] int32_t GetStoredMenuMusic();
[[nodiscard]] bool IsMenuMusicChosen();
void StoreMenuMusic(int32_t stored);

// The scene entry's choice: a first entry requests 41 and marks the music chosen; a stored -1
// requests -2 (none) and a stored -2 requests -1 (a random pick when the music starts). The stored
// number is written back in its saved form. Returns the request.
int32_t RequestNetworkMenuBgmOnEntry();

// The number to open for a slot (slot 0 only; any other slot 0) and whether it is a random pick.
int32_t ChooseNetworkMenuBgm(int32_t slot, bool& random);
// Stops the music and drops its stream (unless another owner locked it).
void StopNetworkMenuBgm();
// Chooses, stops and opens the menu music (under the music lock); true when a stream was opened.
bool OpenNetworkMenuBgm(int32_t slot, int32_t loadingDisplayKind);
// The same with the online menu's current loading display kind.
bool OpenNetworkMenuBgmForSlot(int32_t slot);
// The music now playing, or -1.
[[nodiscard]] int32_t CurrentlyPlayingBgm();
// Starts the opened music (under the music lock).
void StartNetworkMenuBgm();

class CNetworkMenuBgmLoadThread : public CSceneResourceThread {
public:
    ~CNetworkMenuBgmLoadThread() override { Join(); }
    uint8_t opened = 0;
    int32_t slot = 0;

protected:
    int Run() override;
};

// The loader a mode starts when it opens: the stream opens on the thread behind the now-loading
// animation, and the music starts when the thread has ended.
class CNetworkMenuBgmLoader {
public:
    void Start();
    // True while loading, the frame on which the load finishes included.
    bool Update();
    void Draw();
    void Reset();

    enum class State : int32_t { kIdle, kLoading, kDone };
    State state = State::kIdle;
    int32_t previousMusic = -1;
    CNetworkMenuBgmLoadThread thread;
    int32_t slotToLoad = 0;
};

// The online menu's own music loader: the menu, its matching and the player match's screens run it.
// It lives here, with the music, so that those screens reach it without the menu.
CNetworkMenuBgmLoader& GetNetworkMenuBgmLoader();
