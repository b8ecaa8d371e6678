// The screens a player passes through around a player-match room, one at a time: the wait for the
// menu music, the root menus (room search and room creation), the room search results and the
// room screen. The online menu's transition scene drives it every frame; it stays
// in its finished state 4 until started again.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/playermatch/playermatchmusiclink.h"
#include "code/scene/networkmenucs/playermatch/playermatchroomscreen.h"
#include "code/scene/networkmenucs/playermatch/playermatchrootmenus.h"
#include "code/scene/networkmenucs/playermatch/playermatchsearchresults.h"

class CNetworkMenuHelpBar;
class CNetworkMyCharacterPanel;

class CPlayerMatchMenuContainer {
public:
    // 0 music step, 1 root menus, 2 search results, 3 room screen, 4 finished.
    enum : int32_t { kMusic = 0, kRootMenus = 1, kSearchResults = 2, kRoomScreen = 3, kFinished = 4 };
    // The start kinds: 0 the root menus (after the menu music), 1 search results, 2 room screen,
    // 3 room screen without its opening delay.
    enum : int32_t { kStartRoot = 0, kStartSearchResults = 1, kStartRoomScreen = 2, kStartRoomScreenAgain = 3 };

    explicit CPlayerMatchMenuContainer(CPlayerMatchMusicLink& music) : music_(music) {}
    CPlayerMatchMenuContainer(const CPlayerMatchMenuContainer&) = delete;
    CPlayerMatchMenuContainer& operator=(const CPlayerMatchMenuContainer&) = delete;

    // Stops what ran and starts the screen of the kind; any other kind leaves the container in
    // state 1 with nothing running. The help bar and the character panel (either may be null)
    // are lent on to the running screen.
    void Start(int32_t kind, CPlayerMatchRoomScreenLink* roomLink, int32_t joinMode, CNetworkMenuHelpBar* bar = nullptr,
               CNetworkMyCharacterPanel* panel = nullptr);
    void StartRootMenus();
    void Update(const PlayerMatchListInput& input);
    void Draw();
    void Reset();

    [[nodiscard]] int32_t State() const { return state_; }
    [[nodiscard]] bool FinishedFlag() const { return finished_; }
    [[nodiscard]] bool ShowsSearchResults() const
    {
        return state_ == kSearchResults && results_.state != CPlayerMatchSearchResultProcess::kIdle &&
               results_.state != CPlayerMatchSearchResultProcess::kFinished;
    }
    [[nodiscard]] bool RunsRoomScreen() const { return state_ == kRoomScreen; }
    // The kind the room screen was last started with (3 after a battle).
    [[nodiscard]] int32_t RoomScreenKind() const { return roomKind_; }

    CPlayerMatchRootMenuProcess& RootMenus() { return rootMenus_; }
    CPlayerMatchSearchResultProcess& Results() { return results_; }
    CPlayerMatchRoomScreenProcess& RoomScreen() { return roomScreen_; }

private:
    int32_t state_ = kRootMenus;
    int32_t roomKind_ = 0;
    bool finished_ = false;
    CPlayerMatchMusicLink& music_;
    // The player match's own music is loading.
    bool musicLoading_ = false;
    CNetworkMenuHelpBar* helpBar_ = nullptr;
    CNetworkMyCharacterPanel* panel_ = nullptr;
    CPlayerMatchRootMenuProcess rootMenus_;
    CPlayerMatchSearchResultProcess results_;
    CPlayerMatchRoomScreenProcess roomScreen_;
};
// The one container; large, so it lives in static storage.
CPlayerMatchMenuContainer& GetPlayerMatchMenuContainer();
