// What the player-match controller asks of its neighbours, one interface per concern: the screen
// (the shared network dialog, the menu pad and sounds), the session layer (its requests, the room
// search, the storefront lobby join), the room, and the online menu's own menus (the transition
// scene, the root menus, the room list, the music and the now-loading display). The game's link
// calls the real ones; a test gives the controller a link of its own.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/playermatch/playermatchkinds.h"
#include "code/scene/networkmenucs/playermatch/playermatchrootmenu.h"
#include "network/room/roomstate.h"
#include "network/transport/networkproblem.h"
#include "network/room/roomtrainingkind.h"

class CPlayerMatchRoomViewLink;

// The shared network dialog, the menu pad and the menu sounds.
class CPlayerMatchScreenLink {
public:
    virtual ~CPlayerMatchScreenLink() = default;

    // The shared network dialog: a row of its table, or a system message (network message 0 when
    // the system message is absent), at layer 200.
    virtual void ShowMessage(int32_t message) = 0;
    virtual void ShowSystemMessage(int32_t systemMessage) = 0;
    // One step of the dialog; true while it is open.
    virtual bool PollDialog() = 0;
    // Asks the open dialog to close; false when it cannot close yet (still opening): ask again.
    virtual bool RequestDialogClose() = 0;
    virtual void CloseDialog() = 0;
    virtual void DrawDialog() = 0;

    // The menu pad's cancel press of this frame, and the menu sounds of "normal_se".
    virtual bool CancelPressed() = 0;
    virtual void PlaySound(int32_t id) = 0;
};

// The session layer and the storefront lobby join.
class CPlayerMatchSessionLink {
public:
    virtual ~CPlayerMatchSessionLink() = default;

    // The session layer: the player-match request, busy while it runs, then its result (0 done,
    // 5 failed) and error.
    virtual bool IsOnlineSessionBusy() = 0;
    // The online match's kind (kOnlineModeRankMatch, kOnlineModeRoomMatch).
    virtual void SetOnlineKind(int32_t kind) = 0;
    // The player-match requests: create a room; prepare before a room search; join the room of an
    // invitation; join a found room.
    enum class Request : int32_t { kCreate = 1, kBeforeSearch = 4, kJoinInvitation = 7, kJoinFound = 8 };
    virtual void StartPlayerMatchRequest(Request request) = 0;
    virtual bool PollPlayerMatchRequest() = 0;
    virtual int32_t JoinResult() = 0;
    virtual int32_t JoinError() = 0;
    // The room search: started (or restarted), polled (true while it runs), its error (0 none).
    virtual void StartRoomSearch() = 0;
    virtual bool PollRoomSearch() = 0;
    virtual int32_t RoomSearchError() = 0;
    // Picks the found room at a position of the last search as the join target.
    virtual void SelectFoundRoom(int32_t position) = 0;
    // Leaves the joined session: the failure sequence's and the leave's teardown.
    virtual void EndOnlineSession() = 0;

    // The storefront lobby join: a pending request (dropped when a match already runs), the join
    // of `RequestLobbyJoin` started from the request or through the overlay, its state (the join
    // target's: idle, waiting while the overlay is open, ready once a lobby was chosen) and error
    // (0 none).
    virtual bool IsLobbyJoinRequestPending() = 0;
    virtual void StartLobbyJoin(bool fromRequest) = 0;
    virtual int32_t LobbyJoinState() = 0;
    virtual int32_t LobbyJoinError() = 0;

    // The mode's error step (CPlayerMatchMode::kStorefrontError, kConnectionLost, kSecondLoss)
    // when the online services failed, else kNoStep.
    virtual int32_t ErrorStep() = 0;
    // The online menu was entered for a single room visit.
    virtual bool SingleRoomVisit() = 0;
};

// The joined room: its state, its prompts and its returns after another scene.
class CPlayerMatchRoomLink {
public:
    virtual ~CPlayerMatchRoomLink() = default;

    // The room: entered with its entry flags (kRoomEntryCreated and the others), and what it is
    // doing (joining, a battle starting, closed for a watch, left, failed).
    virtual void StartRoom(int32_t flags) = 0;
    virtual RoomState CurrentRoomState() = 0;
    // The room's error code once it failed (RoomState::kFailed).
    virtual RoomError RoomErrorCode() = 0;
    // The network problem of the joined room: the services', the session's or the room's.
    virtual NetworkProblem NetworkProblemKind() = 0;

    // The room's question or notice for the local member (the leave question, or the notices and
    // waits of a return), the answer the room waits for (1 yes), a dialog at the prompts' layer
    // and the message window's choice once it closed (2 the first).
    virtual RoomPrompt RoomPromptKind() = 0;
    // The local member owns the room now (the owner may have changed since it was created).
    virtual bool LocalMemberOwnsRoom() = 0;
    virtual void SetRoomPromptAnswer(int32_t answer) = 0;
    virtual void ShowPrompt(int32_t message) = 0;
    virtual int32_t PromptChoice() = 0;

    // The room's returns to the online menu after another scene. The training the local member
    // left for (none while it does not train) and the mark that it chose to leave the room
    // meanwhile.
    virtual RoomTrainingKind RoomTraining() = 0;
    // The waiting training goes on in its second form.
    virtual bool SecondTrainingFlag() = 0;
    virtual bool LeaveChosenDuringTraining() = 0;
    // Back from a waiting training the owner is told that the member's battle may start; back
    // from a fighter's training the member's record goes to the owner.
    virtual void PrepareRoomBattleStart() = 0;
    virtual void SendRoomReturnFromTraining() = 0;
    // The room resumes after its battle (its waiting state, or the return prompt it holds).
    virtual void ResetRoomAfterMatch() = 0;
    // How the room takes the local member back after another scene.
    enum class RoomReturn : int32_t {
        kAfterBattle,    // the battle's result is counted, the room waits again
        kMatchStopped,   // the notice that the owner stopped the match
        kClosedForWatch, // the notice that the owner closed the room for a watch
        kWithoutNotice,  // straight back, with nothing to show
        kToWait,         // the members' wait: the match ended before the battle
        kAfterError,     // the prompt after a failed battle
        kReentry,        // the member asks the owner to be admitted again
        kAfterQuestion,  // the after-match question of a watched battle
    };
    virtual void ReturnToRoom(RoomReturn how) = 0;
    // The room after a room battle is made again from the owner's profile copy; `created` when
    // the local member created the room.
    virtual void RebuildRoomAfterBattle(bool created) = 0;
    // Restarts the room view of the in-room screen on its running state.
    virtual void ResumeRoomView() = 0;
    // The in-room view's neighbours (none: the controller runs without a view) and the member
    // tables the room screen draws, read again from the room once a frame in the room.
    virtual CPlayerMatchRoomViewLink* RoomViewLink() { return nullptr; }
    virtual void RefreshRoomMembers() {}
    // The extra menu's leave item was chosen in this room.
    virtual bool ExtraMenuLeaveChosen() { return false; }
    // The room's member list window is open (it holds every decision of the in-room step), and
    // its closing at once.
    virtual bool RoomMemberListOpen() { return false; }
    virtual void CloseRoomMemberList() {}
    // Closes the in-room extra menu with its windows at once (the room is being left).
    virtual void CloseExtraMenu() {}
    // Drops an after-battle scene still pending from the room's battle (the online session stays).
    virtual void LeaveAfterBattleScene() {}
    // A room music preview is still loading (its music starts once it has loaded).
    virtual bool PollBgmPreview() { return false; }
};

// The online menu's own menus: the transition scene, the root menus, the room list, the music
// loader and the now-loading display.
class CPlayerMatchMenusLink {
public:
    virtual ~CPlayerMatchMenusLink() = default;

    // The transition scene back at its idle layer.
    virtual void ResetTransitionScene() = 0;
    // The header of the player-match menu a root choice opens.
    virtual void OpenHeader(PlayerMatchRootChoice choice) = 0;

    // The root menus: started, one frame each (true while running), then the answer: confirmed
    // (create or search), back or left, else an error. The search's conditions and keyword go into
    // the request before it answers.
    virtual void StartCreateMenu() = 0;
    virtual bool UpdateCreateMenu() = 0;
    virtual PlayerMatchMenuAnswer CreateMenuResult() = 0;
    virtual void StartSearchMenu() = 0;
    virtual bool UpdateSearchMenu() = 0;
    virtual PlayerMatchMenuAnswer SearchMenuResult() = 0;
    // The root menus on screen, once a frame while the controller runs them.
    virtual void DrawCreateMenu() = 0;
    virtual void DrawSearchMenu() = 0;
    // The requests of the create and search menus' answers go to the session layer.
    virtual void BuildCreateRequest() = 0;
    virtual void BuildSearchRequest() = 0;

    // The room list of the found rooms: started, one frame (its result: 0 running, 1 a room was
    // chosen with its position in `chosen`, 2 back, 3 search again), started over after a new
    // search (its rooms are graded again) or on the rooms it held.
    virtual void StartRoomList() = 0;
    virtual int32_t UpdateRoomList(int32_t& chosen) = 0;
    virtual void RestartRoomList(PlayerMatchRoomListRestart how) = 0;
    // Marks the room list's cursor row with a row status (9: the room can no longer be joined).
    virtual void SetChosenRowStatus(int32_t status) = 0;
    // Clears the online menu's shared popups.
    virtual void ResetMenuPopups() = 0;
    // One frame of the transition scene (the found rooms' screen while it shows them), and whether
    // it shows them.
    virtual void UpdateTransitionScene() = 0;
    virtual void DrawTransitionScene() = 0;
    [[nodiscard]] virtual bool ShowsSearchResults() = 0;

    // The online menu's music loader: started when the player-match entry of the menu's music
    // choice is set (true then), one step a frame (true while it loads), its now-loading display.
    virtual bool StartMusicLoad() = 0;
    virtual bool UpdateMusicLoad() = 0;
    // The now-loading display's priority (900 waiting, 200 leaving), its step and its drawing.
    virtual void SetNowLoadingMessage(int32_t priority) = 0;
    virtual void UpdateNowLoading() = 0;
    virtual void DrawNowLoading() = 0;
};

// Everything the controller reaches, by concern.
class CPlayerMatchLink : public CPlayerMatchScreenLink,
                         public CPlayerMatchSessionLink,
                         public CPlayerMatchRoomLink,
                         public CPlayerMatchMenusLink {};
