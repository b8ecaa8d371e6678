// The player match: the room creation and search menus, the room search and the join, the wait
// for the room and the stay in it until its battle or the way back to the online menu. One state a
// frame; every wait and failure shows the shared network dialog, and a failure ends the online
// session and leads back by its return kind.
#pragma once

#include <cstdint>

class CPlayerMatchLink;

class CPlayerMatchController {
public:
    // Return kinds: where leaving a room or a failure leads.
    enum : int32_t { kReturnNone = 0, kReturnCreate = 1, kReturnSearch = 2, kReturnInvitation = 3, kReturnTop = 4,
                     kReturnOut = 5, kReturnMenu = 6 };
    enum : int32_t { kStateEnter = 2, kStateCreateMenu = 4, kStateSearchMenu = 6, kStateLobbyJoin = 8,
                     kStateCreating = 10, kStateSearchRequested = 11, kStateBeforeSearch = 12, kStateSearching = 13,
                     kStateJoining = 15, kStateEnteringRoom = 17, kStateInRoom = 18,
                     kStateRoomList = 19, kStateRoomChosen = 20, kStateSearchingAgain = 21, kStateMessage = 22,
                     kStateMessageOverList = 23, kStateLeaving = 24, kStateFailed = 25, kStateFinished = 26 };

    void Reset();
    // Starts at the entering state with the entry kind (0 the root choice, 1 the pending lobby
    // join, 2 not offered) and the root choice (0 search, 1 create, 2 the storefront overlay).
    void Start(CPlayerMatchLink& link, int32_t entryKind, int32_t rootChoice);
    // One frame; false once finished (the exit code then says how).
    bool Update();
    // Draws the shared network dialog in the states that show one.
    void Draw() const;

    // The failure reasons' messages, return kinds and the common failure sequence.
    void Fail(int32_t reason);
    void Leave();
    // The room was lost (room state -2): its error code chooses the message.
    void HandleRoomLost(int32_t errorCode);

    [[nodiscard]] int32_t State() const { return state_; }
    [[nodiscard]] int32_t ExitCode() const { return exitCode_; }
    [[nodiscard]] int32_t ReturnKind() const { return returnKind_; }
    [[nodiscard]] int32_t CancelMode() const { return cancelMode_; }
    [[nodiscard]] bool CreatedRoom() const { return createdRoom_; }
    // Set when a failure leads out of the player match: the character panel closes.
    [[nodiscard]] bool PanelCloseRequested() const { return panelClose_; }
    // The online kind the player match set (2 once it creates, searches or joins).
    [[nodiscard]] int32_t OnlineKind() const { return onlineKind_; }

private:
    void Enter(int32_t kind);
    void RequestLobbyJoin(bool fromRequest);
    void Finish(int32_t exitCode);
    // The online match is a player match from now on (the session layer creates and joins its
    // sessions by it).
    void MarkPlayerMatch();
    void FailWith(int32_t message, int32_t systemMessage, int32_t returnKind);
    void StepCreateMenu();
    void StepSearchMenu();
    void StepLobbyJoin();
    void StepSearching();
    void StepJoining();
    void StepEnteringRoom();
    void StepInRoom();
    void HandleNetworkProblem(int32_t problem);
    void StepRoomList();
    void StepLeaving();
    void StepFailed();
    // The cancel of the waits: true when the frame ends here.
    bool HandleCancel();
    void PollDialog();
    void StartSearch();
    void JoinRoom();
    void EnterRoom(int32_t flags);

    CPlayerMatchLink* link_ = nullptr;
    int32_t state_ = 0;
    int32_t exitCode_ = 0;
    int32_t entryKind_ = 0;
    int32_t rootChoice_ = 0;
    int32_t returnKind_ = kReturnNone;
    int32_t cancelMode_ = 0;
    int32_t selectedRoom_ = -1;
    int32_t onlineKind_ = 0;
    bool createdRoom_ = false;
    bool panelClose_ = false;
    bool dialogOpen_ = false;
    bool closeRequested_ = false;
};
