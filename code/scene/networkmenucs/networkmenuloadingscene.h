// The online menu's transition scene: the host of its full-screen sub-screens, one layer at a time.
// The online menu and the player-match controller choose the layer with Request, ask which layer
// runs with IsInLayer, and step and draw the scene once a frame; a layer that has finished falls
// back to the idle layer by itself. Layers: the rank match's searching notice (7), the player-match
// screens (8: the found rooms, the room screen), the ranking and replay-board lists (9) and the
// replay viewer's list (10); 3 covers the screen in black.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/matching/networkrankmatchprocess.h"
#include "code/scene/networkmenucs/resources/chara/netmycharapanel.h"
#include "code/scene_sub/netwidgets/nethelpbar.h"

class CPlayerMatchRoomScreenLink;

class CNetworkMenuLoadingScene {
public:
    enum : int32_t { kReset = 0, kEntered = 1, kIdle = 2, kBlack = 3, kRankMatch = 7, kPlayerMatch = 8,
                     kRankingList = 9, kReplayViewer = 10 };
    enum : int32_t { kRequestIdle = 0, kRequestBlack = 1, kRequestSearchingNotice = 2, kRequestFoundRooms = 3,
                     kRequestRoomScreen = 4, kRequestRoomScreenAgain = 5, kRequestRankingList = 6,
                     kRequestReplayViewer = 7, kRequestReplayLists = 8 };
    enum : int32_t { kQueryIdle = 0, kQueryBlack = 1, kQuerySearchingNotice = 2, kQueryFoundRooms = 3,
                     kQueryRoomScreen = 4, kQueryRankingList = 6 };
    // The dialog word once the replay viewer's list has handed over a chosen entry.
    static constexpr int32_t kReplayChosen = 3;

    CNetworkMenuLoadingScene() = default;
    virtual ~CNetworkMenuLoadingScene() = default;
    CNetworkMenuLoadingScene(const CNetworkMenuLoadingScene&) = delete;
    CNetworkMenuLoadingScene& operator=(const CNetworkMenuLoadingScene&) = delete;

    // Starts the layer of a request kind (an unknown kind, like 0, leaves the scene idle). A null
    // help bar or panel lends the scene's own; the room screen's requests run on the room's link.
    void Request(int32_t kind, CNetworkMenuHelpBar* bar = nullptr, CNetworkMyCharacterPanel* characterPanel = nullptr,
                 CPlayerMatchRoomScreenLink* roomLink = nullptr);
    [[nodiscard]] bool IsInLayer(int32_t query) const;
    void Update();
    void Draw();

    int32_t state = kReset;
    CNetworkMenuHelpBar helpBar;
    CNetworkMyCharacterPanel characterPanel;
    CNetworkRankMatchProcess rankMatch;
    // The replay viewer's words: the left flag and the dialog word (3: a replay was chosen).
    uint8_t replayViewerLeft = 0;
    int32_t dialogWord = 0;

private:
    void StartReplayViewer();
    void UpdateReplayViewer();
};

CNetworkMenuLoadingScene& GetNetworkMenuLoadingScene();
// State 0 with every layer reset (entering the online menu).
void ResetNetworkMenuLoadingScene();
// The layers' screens reset when the online menu is left.
void ReleaseNetworkMenuLoadingScene();
