// The online menu scene (the scene switch's scene 49). On the frame it is entered it picks the
// menu music, decides from the online session where the menu resumes (its entry kind) and starts
// the menu; every frame it runs the menu's state machine and drawing; when the state machine
// returns a result it leaves behind the now-loading animation, applies the menu's exit request and
// releases the menu's resources.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/networkmenu.h"
#include "code/scene/networkmenucs/networkmenustate.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"

// What the entry reads of the online session to choose where the menu resumes.
struct NetworkMenuEntrySource {
    bool returnRecordActive = false;
    bool roomWatchReturn = false;
    bool roomWatching = false;
    int32_t afterMatchRoute = 0;
    int32_t lobbyModeWord = 0;
    int32_t rankingState = 0;
    int32_t loadingSceneState = 0;
    bool onlineBattle = false;
    bool waitingBattle = false;
    int32_t matchKind = 0;
};
// The entry kind for a session state: 12, 11, 10, 9, 6, 7, 8, 0, 2, 3 in that order of precedence,
// kNone when none applies.
[[nodiscard]] NetworkMenuEntry ChooseNetworkMenuEntryKind(const NetworkMenuEntrySource& source);

// What a way out of the scene releases: the menu resources' scope and keep flag (the keep flag
// keeps the player-match table in a full release), how far the menu is reset, and whether the
// matching dialog's loaded fallback cards are kept. A battle keeps the resources the menus share
// with the battle and the versus screen; a replay keeps the ranking mode to come back to.
struct NetworkMenuRelease {
    CNetworkMenuResourceData::ReleaseScope scope = CNetworkMenuResourceData::ReleaseScope::kEverything;
    bool keep = false;
    NetworkMenuReset reset = NetworkMenuReset::kEverything;
    bool keepFallbackCards = false;
};
[[nodiscard]] NetworkMenuRelease NetworkMenuReleaseFor(NetworkMenuResult exitKind);

// The scene's frame function: 0 to stay in the switch's course, -1 when the program must stop.
int32_t NetworkMenuSceneFrame();
