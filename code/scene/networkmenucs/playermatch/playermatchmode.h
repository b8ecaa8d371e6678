// The online menu's player-match mode: runs the player-match controller once a frame, turns its
// exit code into the online menu's next step, and cuts the player match short when the online
// services fail. Each start lends the online menu's help bar and character panel to the
// controller; the mode hands them back when it finishes.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/playermatch/playermatchcontroller.h"

class CNetworkMenuHelpBar;
class CNetworkMyCharacterPanel;
class CPlayerMatchLink;

class CPlayerMatchMode {
public:
    // The controller's exit code 1-9 as the online menu's step (2-10); the error steps 11-13
    // come from the services.
    [[nodiscard]] static int32_t StepOfExitCode(int32_t exitCode);

    // Starts the player match: entry kind 0 with the root choice (0 search, 1 create, 2 the
    // storefront overlay), 1 the pending lobby join; `link` null uses the game's.
    void StartPlayerMatch(int32_t entryKind, int32_t rootChoice, CNetworkMenuHelpBar* bar,
                          CNetworkMyCharacterPanel* panel, CPlayerMatchLink* link = nullptr);
    // The online menu's start for a top-menu choice (0-2): a pending lobby join is joined instead;
    // any other kind goes back to the online menu's top.
    void Open(int32_t rootChoice, CNetworkMenuHelpBar* bar, CNetworkMyCharacterPanel* panel);

    // The returns into the room after another scene (see the controller's operations of the
    // same names).
    void StartInRoom(CNetworkMenuHelpBar* bar, CNetworkMyCharacterPanel* panel, CPlayerMatchLink* link = nullptr);
    void ResumeInRoom(CNetworkMenuHelpBar* bar, CNetworkMyCharacterPanel* panel, CPlayerMatchLink* link = nullptr);
    void StartAfterRoomBattle(CNetworkMenuHelpBar* bar, CNetworkMyCharacterPanel* panel,
                              CPlayerMatchLink* link = nullptr);
    void ResumeAfterRoomBattle(CNetworkMenuHelpBar* bar, CNetworkMyCharacterPanel* panel,
                               CPlayerMatchLink* link = nullptr);
    void StartLeaving(CNetworkMenuHelpBar* bar, CNetworkMyCharacterPanel* panel, CPlayerMatchLink* link = nullptr);
    void ResumeWithProblem(int32_t problem, CNetworkMenuHelpBar* bar, CNetworkMyCharacterPanel* panel,
                           CPlayerMatchLink* link = nullptr);

    // One frame: true while the player match runs; once false `result` holds the step.
    bool Update();
    void Draw() const
    {
        if (state == 1) controller_.Draw();
    }
    void Reset();

    [[nodiscard]] const CPlayerMatchController& Controller() const { return controller_; }
    CPlayerMatchController& Controller() { return controller_; }

    // 0 idle, 1 running, 3 handing back, 4 finished.
    int32_t state = 0;
    // The step the online menu takes next (2-13), set when the mode finishes.
    int32_t result = 0;
    int32_t pendingStep = 0;
    // The help bar and panel once handed back (null while the controller holds them).
    CNetworkMenuHelpBar* helpBar = nullptr;
    CNetworkMyCharacterPanel* panel = nullptr;

private:
    // Every start: the mode runs, the controller holds the lent parts.
    void BeginStart(CNetworkMenuHelpBar* bar, CNetworkMyCharacterPanel* panel, CPlayerMatchLink* link);
    void HandBack(int32_t step);

    CPlayerMatchController controller_;
    CPlayerMatchLink* link_ = nullptr;
};

// The game's link of the player match: the network dialog, the online menu pad, the session
// client, the storefront lobby join and the program's room.
CPlayerMatchLink& GamePlayerMatchLink();
