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
    // The mode's states.
    enum : int32_t { kModeIdle = 0, kModeRunning = 1, kModeHandingBack = 3, kModeFinished = 4 };
    // The step the online menu takes once the player match ends: back to the top menu; ended
    // after an error; a room battle (again); into the room resumed or restarted; the training
    // select (again); character select; and, from the services, a connection problem.
    enum Step : int32_t {
        kNoStep = 0,
        kStepRunning = 1,
        kBackToTopMenu = 2,
        kEndedAfterError = 3,
        kRoomBattle = 4,
        kRoomBattleAgain = 5,
        kRoomResume = 6,
        kRoomRestart = 7,
        kTrainingSelect = 8,
        kTrainingSelectAgain = 9,
        kCharacterSelect = 10,
        kStorefrontError = 11,
        kConnectionLost = 12,
        kSecondLoss = 13,
    };

    // How the controller ended as the online menu's step; the error steps come from the services.
    [[nodiscard]] static Step StepOfExitCode(CPlayerMatchController::Exit exit);

    // Starts the player match by a way in and its root choice; `link` null uses the game's.
    void StartPlayerMatch(PlayerMatchEntry entry, PlayerMatchRootChoice rootChoice, CNetworkMenuHelpBar* bar,
                          CNetworkMyCharacterPanel* panel, CPlayerMatchLink* link = nullptr);
    // The online menu's start for a top-menu choice: a pending lobby join is joined instead; a
    // value that is no root choice goes back to the online menu's top.
    void Open(PlayerMatchRootChoice rootChoice, CNetworkMenuHelpBar* bar, CNetworkMyCharacterPanel* panel);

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
        if (state == kModeRunning) controller_.Draw();
    }
    void Reset();

    [[nodiscard]] const CPlayerMatchController& Controller() const { return controller_; }
    CPlayerMatchController& Controller() { return controller_; }

    int32_t state = kModeIdle;
    // The step the online menu takes next, set when the mode finishes.
    Step result = kNoStep;
    Step pendingStep = kNoStep;
    // The help bar and panel once handed back (null while the controller holds them).
    CNetworkMenuHelpBar* helpBar = nullptr;
    CNetworkMyCharacterPanel* panel = nullptr;

private:
    // Every start: the mode runs, the controller holds the lent parts.
    void BeginStart(CNetworkMenuHelpBar* bar, CNetworkMyCharacterPanel* panel, CPlayerMatchLink* link);
    void HandBack(Step step);

    CPlayerMatchController controller_;
    CPlayerMatchLink* link_ = nullptr;
};

// The game's link of the player match: the network dialog, the online menu pad, the session
// client, the storefront lobby join and the program's room.
CPlayerMatchLink& GamePlayerMatchLink();
// Opens the online menu header of the player-match menu a root choice leads to.
void OpenPlayerMatchHeader(PlayerMatchRootChoice choice);
