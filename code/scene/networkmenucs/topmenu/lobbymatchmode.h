// The online top menu as a mode of the online menu: the menu process with its visual, the replay
// board (button 0) and the BGM select window (button 8) opened from it, the leave question and the
// profile save. `CLobbyMatchMode` turns the player's choice into an exit kind; the wrapper runs it
// for the online menu's state machine, watches the connection and pending invitations, maps the
// exit kind to the result the state machine acts on and hands the help bar and the character panel
// back when it ends (see CLobbyMatchModeWrapper::Result).
#pragma once

#include <cstdint>
#include <iosfwd>

#include "code/scene/networkmenucs/networkbgmselectwindow.h"
#include "code/scene/networkmenucs/resources/cards/replayboard.h"
#include "code/scene/networkmenucs/topmenu/lobbymatchprocess.h"

// The top menu mode's states.
enum class LobbyModeState : int32_t {
    kIdle = 0,
    kMenu = 1,
    kReplayBoard = 2,
    // A replay was chosen on the board: the menu fades out before it is handed over.
    kReplayFadeOut = 3,
    kReplayChosen = 4,
    kBgmWindow = 5,
    kLeaveQuestion = 6,
    kSavingProfile = 7,
    kSaveError = 8,
    // The menu's parts close, then the mode ends with its exit kind.
    kClosing = 9,
    kEnded = 10,
};
// Writes the state's number (for test messages).
std::ostream& operator<<(std::ostream& out, LobbyModeState state);

// The wrapper's states.
enum class LobbyWrapperState : int32_t {
    kIdle = 0,
    kRunning = 1,
    // A connection problem or an invitation: the mode closes in order.
    kEnding = 2,
    // The help bar and the panel go back; a BGM preview still loading is waited for.
    kHandingOver = 3,
    kDone = 4,
};

class CLobbyMatchMode {
public:
    LobbyModeState state = LobbyModeState::kIdle;
    // 1 none; 2-10 the process's items 1-9 plus one (item 10 asks to leave); 12 leave the online
    // service.
    int32_t exitKind = 0;
    int32_t pendingExitKind = 0;
    // Set by the wrapper to end the mode in order (dialogs, board and window closed first).
    uint8_t closing = 0;
    CLobbyMatchProcess process;
    CNetworkBgmSelectWindow bgmWindow;
    CReplayBoard replayBoard;
    // Frames during which nothing is drawn.
    int32_t drawDelay = 0;

    CLobbyMatchMode() { Reset(); }

    void Reset();
    // Opens the menu (in its sub-menu with startInSub set) and, when the player comes back from
    // character select with a profile to save, the save first.
    void Enter(int32_t startInSub, CNetworkMenuHelpBar* helpBar, CNetworkMyCharacterPanel* panel);
    // Opens on the replay board over the menu.
    void EnterReplayBoard(CNetworkMenuHelpBar* helpBar, CNetworkMyCharacterPanel* panel);
    // One frame; true while the mode has something to do (not ended).
    bool Update();
    void Draw();
    void StartProfileSave();
    void AskLeave();

private:
    void UpdateMenu();
    void UpdateReplayBoard();
    void UpdateBgmWindow();
    void UpdateLeaveQuestion();
    void UpdateProfileSave();
    void UpdateSaveError();
    // With the closing byte set, a dialog still open is asked to close once and stepped to its end.
    bool CloseDialogForClosing();
    void BackToMenu();
    void CloseAndEnd();
    void RequestIllustrationOfPlayer();

    uint8_t dialogCloseAsked_ = 0;
};

class CLobbyMatchModeWrapper {
public:
    // The wrapper's results, which the online menu acts on: a replay chosen on the board; the
    // entries taken with exit kinds 2-6 (3-7); character select for exit kind 7, the screen
    // turning black; exit kinds 8-10 (10-12); leaving the online service; any other exit; a
    // connection problem; a lobby invitation while in no session. The numbers are those the
    // menu's records and tests keep.
    enum Result : int32_t {
        kNoResult = 0,
        kRunning = 1,
        kReplayChosen = 2,
        kCasualMatch = 3,
        kRankMatch = 4,
        kRoomSearch = 5,
        kRoomCreation = 6,
        kPlayerMatchMenu = 7,
        kCharacterSelect = 8,
        kReopen = 9,
        kRankingList = 10,
        kReplayViewer = 11,
        kReplayList = 12,
        kDisconnected = 13,
        kOtherExit = 14,
        kStorefrontError = 15,
        kLinkLost = 16,
        kStorefrontLost = 17,
        kLobbyInvitation = 18,
    };
    // The mode word: opened, opened again on the return from another screen, or back to the
    // replay board after a replay of the player's own profile.
    enum ModeWord : int32_t { kModeClosed = 0, kModeOpened = 1, kModeReopened = 2, kModeBackToReplayBoard = 4 };

    LobbyWrapperState state = LobbyWrapperState::kIdle;
    Result result = kNoResult;
    Result pendingResult = kNoResult;
    int32_t modeWord = kModeClosed;
    // The mode left for character select: the screen stays black until the scene changes.
    uint8_t blackScreen = 0;
    CLobbyMatchMode mode;
    CNetworkMenuHelpBar* helpBar = nullptr;
    CNetworkMyCharacterPanel* panel = nullptr;
    // A BGM preview still loading when the menu ended: the now-loading animation shows until it has.
    uint8_t bgmWait = 0;

    void Reset();
    void Enter(int32_t startInSub, CNetworkMenuHelpBar* bar, CNetworkMyCharacterPanel* characterPanel);
    void EnterReplayBoard(CNetworkMenuHelpBar* bar, CNetworkMyCharacterPanel* characterPanel);
    // True while busy; the result word then says what the top menu chose.
    bool Update();
    void Draw();

private:
    void Begin();
    bool UpdateRunning();
    void HandOver();
};
