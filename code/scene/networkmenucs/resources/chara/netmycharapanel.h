// The panel of the online menus that stands for the local player's chosen character: whenever a
// screen reopens it, it slides and fades in again if the online character selection changed.
#pragma once

#include <array>
#include <cstdint>

#include "code/scene/networkmenucs/resources/chara/netcharaslots.h"
#include "code/scene_sub/netwidgets/posmover.h"

// The panel's animation set, marked loaded by the online menu resources on their loader thread;
// until then every panel stands still.
void MarkNetworkMyCharacterPanelAnimeLoaded();
void ReleaseNetworkMyCharacterPanelAnime();
[[nodiscard]] bool IsNetworkMyCharacterPanelAnimeLoaded();

enum class MyCharacterPanelState : int32_t { kInactive, kOpening, kShown, kClosing, kClosed };

class CNetworkMyCharacterPanel {
public:
    using enum MyCharacterPanelState;
    MyCharacterPanelState state = kInactive;
    int32_t openMark = 0;
    uint8_t closeRequest = 0;
    // The selection as last captured: character number and seven values.
    int32_t shownChara = -1;
    std::array<int32_t, 7> shownValues{};
    CPosMover slide;
    CPosMover fade;
    CNetworkCharaSlots character;

    CNetworkMyCharacterPanel();
    ~CNetworkMyCharacterPanel();
    CNetworkMyCharacterPanel(const CNetworkMyCharacterPanel&) = delete;
    CNetworkMyCharacterPanel& operator=(const CNetworkMyCharacterPanel&) = delete;

    void Update();
    // While opening or shown: the entrance restarts only when the selection changed (true);
    // otherwise it always restarts.
    bool Reopen();
    bool ForceReopen();
    void OpenIfChanged();
    void Open();
    void Close();
    void RequestClose() { closeRequest = 1; }
    // Steps an opening panel until it is shown; the state it ends in.
    MyCharacterPanelState FinishOpening();
    // Copies the online selection; true when any of the eight words changed.
    bool CaptureSelection();
    void Reset();

private:
    void UpdateOpening();
    void UpdateShown();
    void UpdateClosing();
};
