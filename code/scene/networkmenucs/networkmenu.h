// The online menu: one global object driven once a frame by the online menu scene. Its state
// selects what runs: the resource load, the opening fade, the invitation notice, the sign-in and
// the profile upload, the top menu and the modes it opens, the leave sequence with its dialogs,
// the disconnect notice and the closing fade to the title. A frame returns kStay, or how the scene
// must leave through the exit request (see NetworkMenuResult).
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/networkmenubgm.h"
#include "code/scene/networkmenucs/networkmenuleave.h"
#include "code/scene/networkmenucs/networkmenumodes.h"
#include "code/scene/networkmenucs/networkmenusignin.h"
#include "code/scene/networkmenucs/networkmenustate.h"
#include "code/scene/networkmenucs/resources/chara/netmycharapanel.h"
#include "code/scene_sub/netwidgets/nethelpbar.h"

struct CNetworkMenu {
    // The loading scene's state word once a replay was chosen in the viewer.
    static constexpr int32_t kReplayChosenInViewer = 3;

    OnlineMenuState state = OnlineMenuState::kIdle;
    uint32_t frameCounter = 0;
    NetworkMenuEntry entryKind = NetworkMenuEntry::kFresh;
    // 0 none; a battle's end code (1-3: the network problem kinds' numbers, which leave); 20 an
    // invitation; any other code is handed to the player match that resumes.
    int32_t choice = 0;
    int32_t subFlag = 0;
    uint8_t ready = 0;
    int32_t invitationKind = 0;
    // The room connection notice was asked to close.
    uint8_t closeRequested = 0;
    // The loading scene's state word (kReplayChosenInViewer) and display mode.
    int32_t loadingSceneState = 0;
    int32_t loadingDisplayMode = 0;
    // The menu's own help bar and the local player's character panel, shown by the top menu.
    CNetworkMenuHelpBar helpBar;
    CNetworkMyCharacterPanel characterPanel;

    CLobbyMatchModeWrapper topMenu;
    CNetworkMatchingMode matching;
    CPlayerMatchMode playerMatch;
    CNetworkRankingMode ranking;
    CNetworkMenuSignIn signIn;
    CNetworkMenuLeave leave{topMenu.mode.replayBoard, ranking.replayBoard, ranking};
    // The music unit keeps the loader (the player match reaches it there).
    CNetworkMenuBgmLoader& bgmLoader = GetNetworkMenuBgmLoader();
};
CNetworkMenu& GetNetworkMenu();

// What the menu reads of the room when it resumes after a room battle: the room's connection state
// (8 and above: connected) and its member state (3 and above: every member back); a menu that
// resumes waits behind the room connection notice until they are reached. Nothing in the room flow
// writes them yet: they keep their ready values, so the notice does not open in the running game
// (tests set them to drive it).
struct NetworkMenuRoomStatus {
    int32_t connectionState = 8;
    int32_t memberState = 3;
};
NetworkMenuRoomStatus& GetNetworkMenuRoomStatus();

int32_t UpdateNetworkMenuStateMachine();
void DrawNetworkMenuScene();

// Starts the menu for an entry kind (see the scene's entry table); false and state -1 when a menu
// is still active, the kind is unknown or the load could not start.
bool StartNetworkMenu(NetworkMenuEntry entryKind, int32_t choice, int32_t invitationKind);
// The same with the settings given by the caller (the scene's inline starts).
bool StartNetworkMenuWith(NetworkMenuEntry entryKind, int32_t choice, int32_t invitationKind, int32_t displayKind,
                          int32_t subFlag, uint8_t loadMode, uint8_t skipFlag, bool withLoad);
void EnterNetworkMenuByKind();
// Back in the menu after a room battle: both players lose their pads and go back to the
// pad-join check's any-pad mode, their battle information and player records start afresh
// (default, not in use), and the battle's rollback session is closed.
void ResetOnlineBattlePlayers();
// Starts the leave sequence of the reason, waiting for what it names; the loading display mode
// goes back to 0.
void BeginNetworkMenuLeave(NetworkMenuLeaveReason reason, NetworkMenuLeaveWait wait);
// Leaves from a room or after its battle: the extra menu, the battle's leftovers and the result
// screens are released, the saved entry restored, the pad-join check and the sessions ended, then
// the leave sequence starts with the reason.
void LeaveNetworkMenuAfterBattle(NetworkMenuLeaveReason reason);
void GoToNetworkTopMenu(int32_t reset, int32_t argument);
void OpenNetworkTopMenu(int32_t argument);
void OpenNetworkTopMenuAfterReturn();
void OpenMatchingMode(MatchingKind kind);
void OpenPlayerMatch(PlayerMatchRootChoice rootChoice);
// What a reset of the menu keeps: nothing, or the ranking mode (a replay playback comes back to
// the list and its replay board).
enum class NetworkMenuReset : int32_t { kEverything, kKeepRanking };
void ResetNetworkMenu(NetworkMenuReset how);
void InitNetworkMenuState();
// At the program's end, while the graphics device exists: the replay boards, whose player panels
// keep their off-screen pages after they close.
void ReleaseNetworkMenuBoards();
