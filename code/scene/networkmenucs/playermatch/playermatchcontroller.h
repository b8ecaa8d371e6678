// The player match: the room creation and search menus, the room search and the join, the wait
// for the room and the stay in it until its battle or the way back to the online menu. One state a
// frame; every wait and failure shows the shared network dialog, and a failure ends the online
// session and leads back by its return kind.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/playermatch/playermatchkinds.h"
#include "code/scene/networkmenucs/playermatch/playermatchroomview.h"
#include "code/scene/networkmenucs/playermatch/playermatchrootmenu.h"
#include "network/room/roomstate.h"
#include "network/transport/networkproblem.h"

class CNetworkMenuHelpBar;
class CNetworkMyCharacterPanel;
class CPlayerMatchLink;

class CPlayerMatchController {
public:
    // Return kinds: where leaving a room or a failure leads.
    enum : int32_t { kReturnNone = 0, kReturnCreate = 1, kReturnSearch = 2, kReturnInvitation = 3, kReturnTop = 4,
                     kReturnOut = 5, kReturnMenu = 6 };
    // How the player match ended, for the online menu's next step: back to its top menu; out after
    // an error; into the room's battle (again); back into the room as it was, or the room made
    // again; the training select (again); the character select.
    enum class Exit : int32_t { kNone, kBackToTopMenu, kEndedAfterError, kRoomBattle, kRoomBattleAgain, kRoomResume,
                                kRoomRestart, kTrainingSelect, kCharacterSelect, kTrainingSelectAgain };
    enum : int32_t { kStateMusic = 1, kStateEnter = 2, kStateCreateMenu = 4, kStateSearchMenu = 6, kStateLobbyJoin = 8,
                     kStateCreating = 10, kStateSearchRequested = 11, kStateBeforeSearch = 12, kStateSearching = 13,
                     kStateJoining = 15, kStateMusicAfterBattle = 16, kStateEnteringRoom = 17, kStateInRoom = 18,
                     kStateRoomList = 19, kStateRoomChosen = 20, kStateSearchingAgain = 21, kStateMessage = 22,
                     kStateMessageOverList = 23, kStateLeaving = 24, kStateFailed = 25, kStateFinished = 26 };

    void Reset();
    // Starts with the way in and the root choice: first the menu music's load when the player
    // match has music of its own, then the entering state.
    void Start(CPlayerMatchLink& link, PlayerMatchEntry entry, PlayerMatchRootChoice rootChoice);

    // The returns into the room after another scene; each keeps what the controller knew of the
    // room and clears the exit code.
    // Back from a training while waiting in the room.
    void StartInRoom(CPlayerMatchLink& link);
    // Back to the room screen as it was.
    void ResumeInRoom(CPlayerMatchLink& link);
    // After the room's battle: the room is made again and entered (after the menu music).
    void StartAfterRoomBattle(CPlayerMatchLink& link);
    // After the room's battle, the room still standing: its waiting state again.
    void ResumeAfterRoomBattle(CPlayerMatchLink& link);
    void StartLeaving(CPlayerMatchLink& link);
    // Back with the network problem another scene met (0 none): the room returns, or a message.
    void ResumeWithProblem(CPlayerMatchLink& link, NetworkProblem problem);

    // The online menu lends its help bar and character panel (either may be null); the controller
    // steps and draws them while it holds them and hands them back when the player match ends.
    void Lend(CNetworkMenuHelpBar* helpBar, CNetworkMyCharacterPanel* panel)
    {
        helpBar_ = helpBar;
        panel_ = panel;
    }
    CNetworkMenuHelpBar* TakeHelpBar();
    CNetworkMyCharacterPanel* TakePanel();
    // One frame; false once finished (the exit code then says how).
    bool Update();
    // Draws the shared network dialog in the states that show one.
    void Draw() const;

    // The failure reasons' messages, return kinds and the common failure sequence.
    void Fail(int32_t reason);
    void Leave();
    // The room was lost (room state -2): its error code chooses the message.
    void HandleRoomLost(RoomError errorCode);

    [[nodiscard]] int32_t State() const { return state_; }
    [[nodiscard]] Exit ExitCode() const { return exitCode_; }
    [[nodiscard]] int32_t ReturnKind() const { return returnKind_; }
    // The cancel of the waits: not offered; offered (the cancel button closes the wait's message);
    // the message closes, then the controller leaves; the message closes, then the found rooms
    // show again.
    enum class Cancel : int32_t { kOff = 0, kOffered = 1, kClosingToLeave = 2, kClosingToRoomList = 3 };
    [[nodiscard]] Cancel CancelMode() const { return cancelMode_; }
    [[nodiscard]] bool CreatedRoom() const { return createdRoom_; }
    // Set when a failure leads out of the player match: the character panel closes.
    [[nodiscard]] bool PanelCloseRequested() const { return panelClose_; }
    // The online kind the player match set (a room match once it creates, searches or joins).
    [[nodiscard]] int32_t OnlineKind() const { return onlineKind_; }
    // Set when the player match came back after a room battle.
    [[nodiscard]] bool AfterRoomBattle() const { return afterRoomBattle_; }
    [[nodiscard]] const CPlayerMatchRoomView& RoomView() const { return view_; }

private:
    void Enter(PlayerMatchEntry entry);
    void RequestLobbyJoin(bool fromRequest);
    void Finish(Exit exit);
    // The online match is a player match from now on (the session layer creates and joins its
    // sessions by it).
    void MarkPlayerMatch();
    void FailWith(int32_t message, int32_t systemMessage, int32_t returnKind);
    // A root menu's answer: confirmed (true) marks the room match, offers the cancel and comes
    // back as `returnKind`; backing out or leaving goes back to the top menu, anything else fails.
    bool RootMenuConfirmed(PlayerMatchMenuAnswer answer, int32_t returnKind);
    void StepCreateMenu();
    void StepSearchMenu();
    void StepLobbyJoin();
    void StepSearching();
    void StepJoining();
    void StepEnteringRoom();
    void StepInRoom();
    // The room view's close requests: every way out of the room first closes the room screen.
    // True once the decisions of the step may be taken.
    bool SettleRoomViewRequests();
    // The room view starts on entering the room and resumes on the returns into it.
    void StartRoomView();
    void ResumeRoomView();
    void HandleNetworkProblem(NetworkProblem problem);
    void StepPrompt(RoomPrompt kind);
    // A notice of the room: shown, answered at once.
    void AnswerNotice(int32_t message);
    void StepRoomList();
    void StepRoomChosen();
    // The found rooms again, after a new search or the rooms they held.
    void ShowRoomList(PlayerMatchRoomListRestart how);
    void StepLeaving();
    void StepFailed();
    // The cancel of the waits: true when the frame ends here.
    bool HandleCancel();
    void PollDialog();
    void StartSearch();
    void JoinRoom();
    void EnterRoom(int32_t flags);
    // The room after its battle: entered as its creator or a member.
    void EnterRoomAgain()
    {
        EnterRoom(kRoomEntryAfterBattle | (createdRoom_ ? kRoomEntryCreated : kRoomEntryJoined));
    }
    // The common start of the returns: the dialog closed, the exit code cleared.
    void BeginReturn(CPlayerMatchLink& link);
    // One step of the lent parts.
    void StepHelpBar();
    void StepPanel();
    void DrawHelpBar() const;

    CPlayerMatchLink* link_ = nullptr;
    int32_t state_ = 0;
    Exit exitCode_ = Exit::kNone;
    PlayerMatchEntry entry_ = PlayerMatchEntry::kRootChoice;
    PlayerMatchRootChoice rootChoice_ = PlayerMatchRootChoice::kSearch;
    int32_t returnKind_ = kReturnNone;
    Cancel cancelMode_ = Cancel::kOff;
    int32_t selectedRoom_ = -1;
    int32_t onlineKind_ = 0;
    bool createdRoom_ = false;
    bool panelClose_ = false;
    bool dialogOpen_ = false;
    bool closeRequested_ = false;
    bool afterRoomBattle_ = false;
    // The storefront lobby join's state as the last frame read it: the overlay's wait shows the
    // now-loading display.
    int32_t lobbyJoinState_ = 0;
    // The leave question was shown and waits for its answer.
    bool promptShown_ = false;
    CPlayerMatchRoomView view_;
    bool viewStarted_ = false;
    CNetworkMenuHelpBar* helpBar_ = nullptr;
    CNetworkMyCharacterPanel* panel_ = nullptr;
};
