#include "code/scene/networkmenucs/networkmenuscene.h"

#include "code/padinput/controllingpad.h"
#include "code/padinput/padstate.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/networkmenucs/matching/matchingdialog.h"
#include "code/scene/mainmenu/mainmenu.h"
#include "code/scene/networkmenucs/networkmenu.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene/networkmenucs/networkmenuexit.h"
#include "code/scene/networkmenucs/networkmenuloadingscene.h"
#include "code/scene/networkmenucs/matching/matchingdialog.h"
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
#include "code/sceneproc/loading/nowloading.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "librariesandsdks/dxtools/graphics/spritetexcache.h"
#include "network/match/netmatchwords.h"
#include "network/match/onlineflags.h"
#include "network/profile/localpublish.h"
#include "network/profile/networkstats.h"
#include "network/transport/netframe.h"
#include "platform/storefront/networkhub.h"

namespace {

// The scene's phases: before the first entry, the menu running, leaving, left.
enum class NetworkMenuScenePhase : int32_t { kBeforeEntry = 0, kMenuRunning = 1, kLeaving = 2, kLeft = 3 };

// The steps of a leave: the player boards released, the switchers stopped, the member chat sound
// loader ended, then the scene leaves.
enum class NetworkMenuLeaveStep : int32_t {
    kNone = 0,
    kReleasingBoards = 1,
    kStoppingSwitchers = 2,
    kEndingSoundLoader = 3,
    kDone = 4,
};

// The scene's phase record.
struct CNetworkMenuSceneState {
    NetworkMenuScenePhase phase = NetworkMenuScenePhase::kBeforeEntry;
    int32_t exitKind = 0;
    int32_t result = 0;
    NetworkMenuLeaveStep leaveStep = NetworkMenuLeaveStep::kNone;
};

CNetworkMenuSceneState g_scene;

// The online menu's selection words of the front end are on the online side while the menu runs
// and after it has been left for the title.
void SetOnlineSelectionWords()
{
    FrontEndSelectionWords& words = GetFrontEndSelectionWords();
    words.offlineSelection = 0;
    words.selectionMode = 2;
}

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
    if ((IsNetworkMatchSet() && LocalOnlineSide() >= 0) || OnlineModeWord() == kOnlineModeRankMatch) {
        DropLobbyJoinRequest();
        return 0;
    }
    // Back on the main menu the cursor rests on the online entry's place.
    CMainMenuCS::Instance().cursor = 2;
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
    ResetNetworkMenu(NetworkMenuReset::kEverything);
    ResetNetworkMenuLoadingScene();
    GetMatchingDialog().Reset();
    StopAndResetNetworkMenuLoad();
    InitNetworkMenuState();
}

void Enter()
{
    SetOnlineSelectionWords();
    ResetNetworkPlayerBoardCache();
    RequestNetworkMenuBgmOnEntry();
    InitNetworkPlayerBoardSlots();
    GetMatchingDialog().Reset();
    GetMatchingDialog().cards.RegisterHolders();
    g_scene = CNetworkMenuSceneState{};
    g_scene.phase = NetworkMenuScenePhase::kMenuRunning;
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

// Releases the menu's resources as the way out asks (NetworkMenuReleaseFor).
void ReleaseNetworkMenuResources(const NetworkMenuRelease& release)
{
    // A room's entry fade raises the screen fade's layer; the next scene fades at the usual one.
    SetScreenFadeLayer(1000);
    GetNetworkMenuPopupSet().ClearPanels();
    ResetNetworkMenu(release.reset);
    ReleaseNetworkMenuLoadingScene();
    GetNetworkMenuResourceData().Release(release.scope, release.keep ? 1 : 0);
    GetMatchingDialog().cards.ReleaseLoadedCards(release.keepFallbackCards);
    // The menus' sprite pictures go with them instead of ageing out over the next scene.
    ClearSpriteTextureCache();
}

// The leave's second step: the menu background switcher is stopped, then the illustration switcher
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
// member chat sound loader has ended (a battle start skips all three: its leave is done at once).
void StepSceneLeave()
{
    UpdateSharedNowLoading();
    switch (g_scene.leaveStep) {
    case NetworkMenuLeaveStep::kReleasingBoards:
        StepNetworkPlayerBoardCache();
        if (IsNetworkPlayerBoardCacheReleased()) g_scene.leaveStep = NetworkMenuLeaveStep::kStoppingSwitchers;
        return;
    case NetworkMenuLeaveStep::kStoppingSwitchers:
        if (StopMenuSwitchers()) g_scene.leaveStep = NetworkMenuLeaveStep::kEndingSoundLoader;
        return;
    case NetworkMenuLeaveStep::kEndingSoundLoader:
        if (GetNetworkSeLoadThread().IsRunning() == 0) g_scene.leaveStep = NetworkMenuLeaveStep::kDone;
        return;
    default:
        g_scene.exitKind = g_scene.result;
        g_scene.phase = NetworkMenuScenePhase::kLeft;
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
    if (kind == NetworkMenuResult::kStay) return 0;
    ReleaseNetworkMenuResources(NetworkMenuReleaseFor(kind));
    switch (kind) {
    case NetworkMenuResult::kToBattle:
    case NetworkMenuResult::kToTraining:
    case NetworkMenuResult::kToReplay:
    case NetworkMenuResult::kToCharacterSelectFromRoom:
    case NetworkMenuResult::kToCharacterSelect: return 0;
    case NetworkMenuResult::kToRoomResumed:
    case NetworkMenuResult::kToRoomRestarted:
        g_scene = CNetworkMenuSceneState{};
        g_scene.phase = NetworkMenuScenePhase::kMenuRunning;
        StartNetworkMenu(kind == NetworkMenuResult::kToRoomResumed ? NetworkMenuEntry::kRoomResumed
                                                                   : NetworkMenuEntry::kRoomRestarted,
                         0, 0);
        return 0;
    default:
        AssignPlayerPad(0, -1, 0);
        AssignPlayerPad(1, -1, 0);
        GetPadConnectionCheck().assignmentMode = 0;
        GetChatLog().Clear();
        // The menu music choice lives in the system save data: it is written on the way out.
        SetSystemDataChanged(1);
        SetOnlineSelectionWords();
        return kind == NetworkMenuResult::kToTitle ? 0 : -1;
    }
}

}  // namespace

NetworkMenuRelease NetworkMenuReleaseFor(NetworkMenuResult exitKind)
{
    using Scope = CNetworkMenuResourceData::ReleaseScope;
    switch (exitKind) {
    // A battle or a watch: the shared part stays; only each side's own matching card goes.
    case NetworkMenuResult::kToBattle:
    case NetworkMenuResult::kToTraining: return {Scope::kAllButScene, true, NetworkMenuReset::kEverything, true};
    case NetworkMenuResult::kToReplay: return {Scope::kAllButScene, false, NetworkMenuReset::kKeepRanking, false};
    // A room restart or the character select: everything goes but the player-match table and the
    // matching dialog's fallback cards.
    case NetworkMenuResult::kToRoomResumed:
    case NetworkMenuResult::kToRoomRestarted:
    case NetworkMenuResult::kToCharacterSelectFromRoom:
    case NetworkMenuResult::kToCharacterSelect:
        return {Scope::kEverything, true, NetworkMenuReset::kEverything, true};
    default: return {Scope::kEverything, false, NetworkMenuReset::kEverything, false};
    }
}

NetworkMenuEntry ChooseNetworkMenuEntryKind(const NetworkMenuEntrySource& s)
{
    if (s.returnRecordActive) return NetworkMenuEntry::kAfterTraining;
    if (s.roomWatchReturn) return NetworkMenuEntry::kRoomAfterWatchReturn;
    if (s.roomWatching) return NetworkMenuEntry::kRoomAfterWatching;
    if (s.afterMatchRoute == 2) return NetworkMenuEntry::kRoomAfterBattle;
    if (s.lobbyModeWord == CLobbyMatchModeWrapper::kModeBackToReplayBoard) return NetworkMenuEntry::kTopMenuAfterReplay;
    if (s.rankingState == CNetworkRankingMode::kReplayToWatch) return NetworkMenuEntry::kRankingAfterReplay;
    if (s.loadingSceneState == CNetworkMenu::kReplayChosenInViewer) return NetworkMenuEntry::kReplayViewerAfterReplay;
    if (!s.onlineBattle && !s.waitingBattle) return NetworkMenuEntry::kFresh;
    if (s.matchKind == kOnlineModeRankMatch) return NetworkMenuEntry::kAfterMatch;
    if (s.matchKind == kOnlineModeRoomMatch) return NetworkMenuEntry::kAfterRoomMatch;
    return NetworkMenuEntry::kNone;
}

int32_t NetworkMenuSceneFrame()
{
    if (GetSceneState().entryParameter != 0) Enter();
    if (g_scene.phase == NetworkMenuScenePhase::kMenuRunning) {
        if (GetNetworkMenu().ready != 0) StepNetworkPlayerBoardCache();
        const int32_t result = UpdateNetworkMenuStateMachine();
        g_scene.result = result;
        // A battle or a training starts at once: the player boards and switchers are left as they are.
        if (result == static_cast<int32_t>(NetworkMenuResult::kToBattle) ||
            result == static_cast<int32_t>(NetworkMenuResult::kToTraining)) {
            SetNowLoadingPriority(1010);
            g_scene.leaveStep = NetworkMenuLeaveStep::kDone;
            g_scene.phase = NetworkMenuScenePhase::kLeaving;
        } else if (result != 0) {
            SetNowLoadingPriority(1010);
            StopNetworkPlayerBoardLoader();
            g_scene.leaveStep = NetworkMenuLeaveStep::kReleasingBoards;
            g_scene.phase = NetworkMenuScenePhase::kLeaving;
        }
    } else if (g_scene.phase == NetworkMenuScenePhase::kLeaving) {
        StepSceneLeave();
    }
    if (g_scene.phase == NetworkMenuScenePhase::kMenuRunning) {
        DrawNetworkMenuScene();
        return 0;
    }
    if (g_scene.phase == NetworkMenuScenePhase::kLeaving) {
        DrawSharedNowLoading();
        return 0;
    }
    return Leave();
}
