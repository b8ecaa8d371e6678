/*
 * Hosts the online menu's full-screen layers behind a single state value. Request picks the layer
 * and starts its screen, and Update and Draw then pass each frame to the screen that state names.
 * The rank match process belongs to the scene, while the player-match container and the replay
 * viewer are reached through global functions, so resetting the scene has to reset them
 * separately. A layer that ends sets the state to kIdle, but a chosen replay holds its layer until
 * another request or a reset.
 */
#include "code/scene/networkmenucs/networkmenuloadingscene.h"

#include "code/scene/networkmenucs/playermatch/playermatchmenucontainer.h"
#include "code/scene/networkmenucs/playermatch/playermatchsearchresults.h"
#include "code/scene/replayviewer/replayviewer.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/netwidgets/netmenuheader.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

namespace {

// The black layer covers the menus but not the dialogs over them.
constexpr int32_t kBlackLayer = 510;
// The network dialog over the replay viewer's list once it has handed over a replay.
constexpr int32_t kReplayDialogLayer = 1106;

}  // namespace

// The one scene is built on the first call and lives until the program ends, so its state survives
// leaving the menu unless it is reset.
CNetworkMenuLoadingScene& GetNetworkMenuLoadingScene()
{
    static CNetworkMenuLoadingScene scene;
    return scene;
}

// In kReset neither Update nor Draw does anything, so the scene stays still until a Request or a
// caller sets another state.
void ResetNetworkMenuLoadingScene()
{
    CNetworkMenuLoadingScene& scene = GetNetworkMenuLoadingScene();
    scene.state = CNetworkMenuLoadingScene::kReset;
    scene.helpBar.Clear();
    scene.characterPanel.Reset();
    scene.rankMatch.Reset();
    scene.replayViewerLeft = 0;
    scene.dialogWord = 0;
    GetPlayerMatchMenuContainer().Reset();
}

// The state, help bar and character panel are left as they are; ResetNetworkMenuLoadingScene
// clears those.
void ReleaseNetworkMenuLoadingScene()
{
    CNetworkMenuLoadingScene& scene = GetNetworkMenuLoadingScene();
    GetPlayerMatchMenuContainer().Reset();
    scene.rankMatch.Reset();
    // A replay viewer list still open goes with the menu.
    ReleaseReplayViewer();
}

void CNetworkMenuLoadingScene::Request(int32_t kind, CNetworkMenuHelpBar* bar, CNetworkMyCharacterPanel* characterPanel,
                                       CPlayerMatchRoomScreenLink* roomLink)
{
    // The parameter characterPanel hides the member of the same name, hence the this-> on the next
    // line. Only the searching notice uses what is lent here.
    CNetworkMenuHelpBar* lentBar = bar != nullptr ? bar : &helpBar;
    CNetworkMyCharacterPanel* lentPanel = characterPanel != nullptr ? characterPanel : &this->characterPanel;
    // Every layer forgets what it was lent before another starts.
    rankMatch.helpBar = nullptr;
    rankMatch.panel = nullptr;
    CPlayerMatchMenuContainer& container = GetPlayerMatchMenuContainer();
    switch (kind) {
    case kRequestBlack: state = kBlack; return;
    case kRequestSearchingNotice:
        rankMatch.Open(1, CNetworkRankMatchProcess::kEntrySearchingNotice, lentBar, lentPanel);
        state = kRankMatch;
        return;
    case kRequestFoundRooms:
        container.Start(CPlayerMatchMenuContainer::kStartSearchResults, nullptr, 0);
        state = kPlayerMatch;
        return;
    case kRequestRoomScreen:
    // Both room requests share the layer and the link and differ only in the container's start
    // mode.
    case kRequestRoomScreenAgain:
        container.Start(kind == kRequestRoomScreen ? CPlayerMatchMenuContainer::kStartRoomScreen
                                                   : CPlayerMatchMenuContainer::kStartRoomScreenAgain,
                        roomLink, 0);
        state = kPlayerMatch;
        return;
    case kRequestRankingList:
    // Both lists share one state, so kQueryRankingList is true for either of them until the next
    // Update.
    case kRequestReplayLists: state = kRankingList; return;
    case kRequestReplayViewer: StartReplayViewer(); return;
    default: state = kIdle; return;
    }
}

// The words are cleared first: a dialogWord still at kReplayChosen from an earlier run would keep
// UpdateReplayViewer from ever stepping the new list.
void CNetworkMenuLoadingScene::StartReplayViewer()
{
    replayViewerLeft = 0;
    dialogWord = 0;
    // The header shows the replay header; one already there keeps its animation.
    CNetworkMenuHeader::Get().OpenReplay();
    OpenReplayViewerEmbedded();
    state = kReplayViewer;
}

// The rank match and player-match layers hold several screens, so their queries also check the
// inner state. A query without its own case, such as 5, is answered like the room screen's.
bool CNetworkMenuLoadingScene::IsInLayer(int32_t query) const
{
    const CPlayerMatchMenuContainer& container = GetPlayerMatchMenuContainer();
    switch (query) {
    case kQueryIdle: return state == kIdle;
    // The black layer never counts as shown.
    case kQueryBlack: return false;
    case kQuerySearchingNotice: return state == kRankMatch && rankMatch.state == CNetworkRankMatchProcess::kSearchingNotice;
    case kQueryFoundRooms: return state == kPlayerMatch && container.State() == CPlayerMatchMenuContainer::kSearchResults;
    case kQueryRankingList: return state == kRankingList;
    default: return state == kPlayerMatch && container.State() == CPlayerMatchMenuContainer::kRoomScreen;
    }
}

void CNetworkMenuLoadingScene::Update()
{
    switch (state) {
    case kRankMatch:
        rankMatch.Update();
        // A process that finished with a nonzero result keeps the layer, so the state stays
        // kRankMatch until the next request.
        if (rankMatch.finished != 0 && rankMatch.result == 0) state = kIdle;
        return;
    case kPlayerMatch: {
        CPlayerMatchMenuContainer& container = GetPlayerMatchMenuContainer();
        // List input is read only while the search results show; the room screen gets an empty
        // input.
        container.Update(container.ShowsSearchResults() ? ReadPlayerMatchListInput() : PlayerMatchListInput{});
        if (container.FinishedFlag()) state = kIdle;
        return;
    }
    // The ranking mode runs its list screen itself: the layer ends at once.
    case kRankingList: state = kIdle; return;
    case kReplayViewer: UpdateReplayViewer(); return;
    default: return;
    }
}

void CNetworkMenuLoadingScene::UpdateReplayViewer()
{
    // After a handed-over replay the list object is gone: the layer waits for the online menu.
    if (dialogWord == kReplayChosen) return;
    // A kPlay result returns before the idle check below, so the layer stays with dialogWord at 3.
    // A kLeave result sets the flag and falls through to kIdle in the same frame.
    const int32_t result = UpdateReplayViewerEmbedded();
    if (result == CReplayViewerList::kPlay) {
        SetNetworkDialogPriority(kReplayDialogLayer);
        dialogWord = kReplayChosen;
        return;
    }
    if (result == CReplayViewerList::kLeave) replayViewerLeft = 1;
    // The test reads the flag and not the result, so a flag that was already set ends the layer
    // too.
    if (replayViewerLeft != 0) state = kIdle;
}

void CNetworkMenuLoadingScene::Draw()
{
    switch (state) {
    // Covers the whole 1280 by 720 screen; the top byte 0xFF of the colour is full opacity.
    case kBlack: DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF000000u, kBlackLayer, true); return;
    case kRankMatch: rankMatch.Draw(); return;
    case kPlayerMatch: GetPlayerMatchMenuContainer().Draw(); return;
    case kReplayViewer:
        // Once a replay is chosen the list is gone, so there is nothing left to draw although the
        // layer still runs.
        if (dialogWord != kReplayChosen) DrawReplayViewer();
        return;
    default: return;
    }
}
