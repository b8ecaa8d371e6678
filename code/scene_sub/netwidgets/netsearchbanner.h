// The searching banner: a caption at the top centre of the screen while a match search runs in the
// background (a waiting battle, a search of the rank match) or a room wait goes on, shown by the
// screens in front of it. Its two animations ("Searching" while the search runs, "Stop" otherwise)
// are built from the online menu window animations when the online menu resources load; what it
// shows comes from the online menus through a source they install.
#pragma once

#include <atomic>
#include <cstdint>

#include "code/panimanager/pani_frame.h"

struct NetworkSearchBannerInputs {
    // The background search kind (1 or 2) and whether a background search is on.
    int32_t searchKind = 0;
    bool searchFlag = false;
    // The search itself is still looking (the background match notice searching); the banner reads
    // it itself.
    bool searchRunning = false;
    // A room wait: the room's training while it waits for its fighters.
    bool roomWait = false;
};
struct NetworkSearchBannerSource {
    NetworkSearchBannerInputs (*inputs)() = nullptr;
};
void SetNetworkSearchBannerSource(const NetworkSearchBannerSource& source);
// What the banner shows from this frame: the installed source's inputs with the search's running
// state.
[[nodiscard]] NetworkSearchBannerInputs CurrentNetworkSearchBannerInputs();

// "Searching" (frames 0-3) and "Stop" (frames 100-103) of "network_search%03d", 30 ticks each. Runs
// on the resource loader thread; the loaded flag publishes the built animations.
void LoadSearchingBanner(CPaniData* windowData);
void ReleaseSearchingBanner();
[[nodiscard]] bool IsSearchingBannerLoaded();
// The manager of "Searching" (running) or of "Stop".
[[nodiscard]] CPaniData_AnimeManager& SearchingBannerAnime(bool running);

// Steps both animations while a kind-1 search or a room wait is on (kind 2 shows still frames); never
// during an online battle.
void UpdateSearchingBanner();
// The banner of the current search, or nothing.
void DrawSearchingBanner();
// One panel: label kind 0 (kind-2 search), 1 (kind-1 search) or 2 (room wait) at x, y 16, layer 1200.
void DrawSearchingPanel(int32_t labelKind, int32_t x, bool running);
void DrawSearchingPanelCentred(int32_t labelKind, bool running);
// Which label kind the banner shows for the inputs (-1 none) and whether it shows it running.
[[nodiscard]] int32_t SearchingBannerLabelKind(const NetworkSearchBannerInputs& in, bool onlineBattle, bool* running);
// The "battle.csv" row of a label kind, running or stopped (-1 for no label).
[[nodiscard]] int32_t SearchingBannerLabelRow(int32_t labelKind, bool running);
