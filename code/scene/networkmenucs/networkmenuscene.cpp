#include "code/scene/networkmenucs/networkmenuscene.h"

#include "code/padinput/controllingpad.h"
#include "code/padinput/padstate.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/networkmenucs/networkmenu.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene/networkmenucs/networkmenuexit.h"
#include "code/scene/networkmenucs/networkmenuloadingscene.h"
#include "code/scene/networkmenucs/networkmenuresource.h"
#include "code/scene/networkmenucs/resources/cards/netplayerboardcache.h"
#include "code/scene/networkmenucs/resources/chara/netavatarreflection.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene/networkmenucs/resources/tables/chatselist.h"
#include "code/scene_sub/netwidgets/netillustswitcher.h"
#include "code/scene_sub/netwidgets/netmenubackground.h"
#include "code/scene_sub/netwidgets/netnowloading.h"
#include "code/scene_sub/netwidgets/netpopupset.h"
#include "code/scene_sub/netwidgets/netroominfowindow.h"
#include "code/sceneproc/nowloading.h"
#include "code/sceneproc/sceneproc.h"
#include "network/match/onlineflags.h"
#include "network/profile/localpublish.h"
#include "network/profile/networkstats.h"
#include "network/transport/netframe.h"
#include "platform/storefront/networkhub.h"

namespace {

// The scene's phase record.
struct CNetworkMenuSceneState {
    int32_t phase = 0;  // 1 menu running, 2 leaving, 3 left; 0 before the first entry
    int32_t exitKind = 0;
    int32_t result = 0;
    int32_t leaveStep = 0;  // 1-4 while leaving
};

CNetworkMenuSceneState g_scene;

NetworkMenuEntrySource ReadEntrySource()
{
    NetworkMenuEntrySource source;
    const CNetworkMenu& menu = GetNetworkMenu();
    const OnlineMatchState& match = GetOnlineMatchState();
    source.returnRecordActive = GetOnlineMenuReturnRecord().active != 0;
    source.lobbyModeWord = menu.topMenu.modeWord;
    source.rankingState = menu.ranking.state;
    source.loadingSceneState = menu.loadingSceneState;
    // An online battle was prepared and not yet left: the match stream's network-battle flag, which
    // the online menus set for the battle and the player match clears when it leaves the room.
    source.onlineBattle = IsNetworkMatchSet();
    source.waitingBattle = match.battlePhase != 0;
    source.matchKind = OnlineModeWord();
    return source;
}

// The invitation a player followed into the game: 1 for a lobby join, 0 for none.
int32_t TakeOverInvitation()
{
    if (GetNetwork().IsStarted() || !GetLobbyJoinRequest()) return 0;
    const OnlineMatchState& match = GetOnlineMatchState();
    if ((IsNetworkMatchSet() && match.localMember >= 0) || OnlineModeWord() == 1) {
        DropLobbyJoinRequest();
        return 0;
    }
    return 1;
}

// What the menu takes up after an online battle of either kind (2 rank, 3 room): the battle's end
// code (a lost peer, a leave from the room's menu, a connection problem), taken once; without one,
// a followed invitation (20) or nothing.
int32_t TakeAfterBattleChoice(NetworkMenuEntry kind, int32_t invitation)
{
    NetworkLayerStatus& status = GetNetworkLayerStatus();
    const int32_t choice = status.battleEndCode;
    if (choice == 0) return invitation != 0 ? 20 : 0;
    status.battleEndCode = 0;
    if (kind == NetworkMenuEntry::kAfterMatch) CopyCharaValueTable();
    return choice;
}

void FreshEntryResets(int32_t invitation)
{
    if (!GetNetwork().IsStarted() && invitation != 0) OnlineMenuControllingPad() = -1;
    GetChatLog().Clear();
    GetNetworkMenuMusicWords().slot = 0;
    ResetNetworkMenu(0);
    StopAndResetNetworkMenuLoad();
    InitNetworkMenuState();
}

void Enter()
{
    ResetNetworkPlayerBoardCache();
    RequestNetworkMenuBgmOnEntry();
    InitNetworkPlayerBoardSlots();
    g_scene = CNetworkMenuSceneState{0, 0, 0, 0};
    g_scene.phase = 1;
    ResetNetworkMenuLoadingScene();
    GetNetworkMenuLoadingScene().state = CNetworkMenuLoadingScene::kEntered;
    // The local entry's availability masks and flags go with it into the rooms and matches.
    FillLocalEntryExtended();
    const int32_t invitation = TakeOverInvitation();
    const NetworkMenuEntry kind = ChooseNetworkMenuEntryKind(ReadEntrySource());
    switch (kind) {
    case NetworkMenuEntry::kAfterTraining:
        StartNetworkMenuWith(kind, 0, invitation, 0, 0, 0, 0, true);
        break;
    case NetworkMenuEntry::kRoomAfterWatchReturn:
        StartNetworkMenuWith(kind, 0, invitation, 1, 0, 0, 1, false);
        break;
    case NetworkMenuEntry::kRoomAfterWatching:
        StartNetworkMenuWith(kind, 0, invitation, 0, 1, 0, 1, true);
        break;
    case NetworkMenuEntry::kRoomAfterBattle:
    case NetworkMenuEntry::kTopMenuAfterReplay:
        StartNetworkMenuWith(kind, 0, invitation, 0, 0, 0, 1, true);
        break;
    case NetworkMenuEntry::kFresh:
        FreshEntryResets(invitation);
        StartNetworkMenu(kind, 0, invitation);
        break;
    case NetworkMenuEntry::kNone: break;
    default: StartNetworkMenu(kind, TakeAfterBattleChoice(kind, invitation), invitation); break;
    }
    const int32_t pad = OnlineMenuControllingPad();
    if (pad >= 0) {
        ApplyControllingPad(pad);
    } else {
        GetPadConnectionCheck().assignmentMode = 0;
    }
    // The avatars' floor reflection is drawn into a layer of its own for as long as the scene runs.
    GetNetworkAvatarReflectionLayer().Create();
    GetSceneState().entryParameter = 0;
}

// Releases the menu's resources; the player boards are kept with keepBoards. A replay playback
// stops the menu with reset kind 2, which keeps the ranking mode where it was left, so that the
// list and its replay board come back after the replay.
void ReleaseNetworkMenuResources(bool keepBoards, int32_t resetKind = 0)
{
    GetNetworkMenuPopupSet().ClearPanels();
    ResetNetworkMenu(resetKind);
    ReleaseNetworkMenuLoadingScene();
    GetNetworkMenuResourceData().Release(0, keepBoards ? 1 : 0);
}

// Step 2 of the leave: the menu background switcher is stopped, then the illustration switcher
// (unless a hide is already pending, the hide stops it); true once both have stopped, so that
// neither loader writes a slot the release is about to free.
bool StopMenuSwitchers()
{
    CNetworkMenuBgSwitcher& backgrounds = CNetworkMenuBgSwitcher::Get();
    backgrounds.Stop();
    if (backgrounds.Update()) return false;
    CNetworkMenuIllustSwitcher& illusts = CNetworkMenuIllustSwitcher::Get();
    if (!illusts.hideRequest) illusts.RequestHide(false);
    return !illusts.Update();
}

// Before the scene leaves: the player boards are released, both switchers stopped, then the
// member chat sound loader has ended (a battle start skips all three: its leave step is 4 at once).
void StepSceneLeave()
{
    UpdateSharedNowLoading();
    switch (g_scene.leaveStep) {
    case 1:
        StepNetworkPlayerBoardCache();
        if (IsNetworkPlayerBoardCacheReleased()) g_scene.leaveStep = 2;
        return;
    case 2:
        if (StopMenuSwitchers()) g_scene.leaveStep = 3;
        return;
    case 3:
        if (GetNetworkSeLoadThread().IsRunning() == 0) g_scene.leaveStep = 4;
        return;
    default:
        g_scene.exitKind = g_scene.result;
        g_scene.phase = 3;
        return;
    }
}

int32_t Leave()
{
    ApplyNetworkMenuExitRequest();
    const auto kind = static_cast<NetworkMenuResult>(g_scene.exitKind);
    // A player-match restart stays in the scene and keeps the reflection layer and the local
    // entry's extended part.
    const bool restartsRoom = kind == NetworkMenuResult::kToRoomResumed || kind == NetworkMenuResult::kToRoomRestarted;
    if (!restartsRoom) {
        GetNetworkAvatarReflectionLayer().Release();
        ClearLocalEntryExtended();
    }
    switch (kind) {
    case NetworkMenuResult::kStay: return 0;
    case NetworkMenuResult::kToBattle:
    case NetworkMenuResult::kToTraining: ReleaseNetworkMenuResources(false); return 0;
    case NetworkMenuResult::kToReplay: ReleaseNetworkMenuResources(false, 2); return 0;
    case NetworkMenuResult::kToRoomResumed:
    case NetworkMenuResult::kToRoomRestarted:
        ReleaseNetworkMenuResources(true);
        g_scene = CNetworkMenuSceneState{1, 0, 0, 0};
        StartNetworkMenu(kind == NetworkMenuResult::kToRoomResumed ? NetworkMenuEntry::kRoomResumed
                                                                   : NetworkMenuEntry::kRoomRestarted,
                         0, 0);
        return 0;
    case NetworkMenuResult::kToCharacterSelectFromRoom:
    case NetworkMenuResult::kToCharacterSelect: ReleaseNetworkMenuResources(true); return 0;
    default:
        AssignPlayerPad(0, -1, 0);
        AssignPlayerPad(1, -1, 0);
        GetPadConnectionCheck().assignmentMode = 0;
        ReleaseNetworkMenuResources(false);
        // The menu music choice lives in the system save data: it is written on the way out.
        SetSystemDataChanged(1);
        return kind == NetworkMenuResult::kToTitle ? 0 : -1;
    }
}

}  // namespace

NetworkMenuEntry ChooseNetworkMenuEntryKind(const NetworkMenuEntrySource& s)
{
    if (s.returnRecordActive) return NetworkMenuEntry::kAfterTraining;
    if (s.roomWatchReturn) return NetworkMenuEntry::kRoomAfterWatchReturn;
    if (s.roomWatching) return NetworkMenuEntry::kRoomAfterWatching;
    if (s.afterMatchRoute == 2) return NetworkMenuEntry::kRoomAfterBattle;
    if (s.lobbyModeWord == 4) return NetworkMenuEntry::kTopMenuAfterReplay;
    if (s.rankingState == 7) return NetworkMenuEntry::kRankingAfterReplay;
    if (s.loadingSceneState == 3) return NetworkMenuEntry::kReplayViewerAfterReplay;
    if (!s.onlineBattle && !s.waitingBattle) return NetworkMenuEntry::kFresh;
    if (s.matchKind == 1) return NetworkMenuEntry::kAfterMatch;
    if (s.matchKind == 2) return NetworkMenuEntry::kAfterRoomMatch;
    return NetworkMenuEntry::kNone;
}

int32_t NetworkMenuSceneFrame()
{
    if (GetSceneState().entryParameter != 0) Enter();
    if (g_scene.phase == 1) {
        if (GetNetworkMenu().ready != 0) StepNetworkPlayerBoardCache();
        const int32_t result = UpdateNetworkMenuStateMachine();
        g_scene.result = result;
        // A battle or a training starts at once: the player boards and switchers are left as they are.
        if (result == static_cast<int32_t>(NetworkMenuResult::kToBattle) ||
            result == static_cast<int32_t>(NetworkMenuResult::kToTraining)) {
            SetNowLoadingPriority(1010);
            g_scene.leaveStep = 4;
            g_scene.phase = 2;
        } else if (result != 0) {
            SetNowLoadingPriority(1010);
            StopNetworkPlayerBoardLoader();
            g_scene.leaveStep = 1;
            g_scene.phase = 2;
        }
    } else if (g_scene.phase == 2) {
        StepSceneLeave();
    }
    if (g_scene.phase == 1) {
        DrawNetworkMenuScene();
        return 0;
    }
    if (g_scene.phase == 2) {
        DrawSharedNowLoading();
        return 0;
    }
    return Leave();
}
