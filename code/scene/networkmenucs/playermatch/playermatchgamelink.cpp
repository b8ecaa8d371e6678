// The game's link of the player match.
#include <algorithm>
#include <array>
#include <iterator>
#include <string>

#include "code/padinput/padstate.h"
#include "code/scene/afterbattlescene.h"
#include "code/scene/networkmenucs/inroom/inroomwindows.h"
#include "code/scene/networkmenucs/networkmenubgm.h"
#include "code/scene/networkmenucs/networkmenuleave.h"
#include "code/scene/networkmenucs/networkmenuloadingscene.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene/networkmenucs/playermatch/playermatchholders.h"
#include "code/scene/networkmenucs/playermatch/playermatchlink.h"
#include "code/scene/networkmenucs/playermatch/playermatchmenucontainer.h"
#include "code/scene/networkmenucs/playermatch/playermatchmode.h"
#include "code/scene/networkmenucs/playermatch/playermatchrequests.h"
#include "code/scene/networkmenucs/playermatch/playermatchroomgame.h"
#include "code/scene/networkmenucs/playermatch/playermatchroomlist.h"
#include "code/scene/networkmenucs/playermatch/playermatchsearchresults.h"
#include "code/scene/networkmenucs/resources/tables/bgmlist.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/netwidgets/netmenuheader.h"
#include "code/scene_sub/netwidgets/netnowloading.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "code/scene_sub/netwidgets/netpopupset.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/sysgrpfont/languagetables.h"
#include "network/match/matchrecords.h"
#include "network/match/matchsession.h"
#include "network/match/sessionsearch.h"
#include "network/profile/networkprofile.h"
#include "network/room/networkroom.h"
#include "network/room/sessionclientcontext.h"
#include "network/transport/netframe.h"
#include "platform/storefront/npaccount.h"

namespace {

constexpr int32_t kPlayerMatchDialogLayer = 200;
// The room's questions and notices stand over the room screens.
constexpr int32_t kPromptLayer = 900;
// The search kind of a player-match room search.
constexpr int32_t kPlayerMatchSearchTag = 2;
// Message 121's mode for a member back from a training while waiting: it may fight again.
constexpr uint16_t kReturnForBattle = 0;

// Binds the player match's steps to the running game. Most overrides forward to shared objects
// such as the session client, the network room and the loading scene, whose state can also change
// from elsewhere; the two menu holders and the room list are this class's own. Work that takes
// several frames comes in pairs: a Start call sets it going, and a Poll or Update call has to
// follow frame by frame to move it on.
class CGamePlayerMatchLink final : public CPlayerMatchLink {
public:
    void ShowMessage(int32_t message) override { ShowNetworkDialog(message, kPlayerMatchDialogLayer, 0); }
    void ShowSystemMessage(int32_t systemMessage) override
    {
        const char* text = GetSystemMessage(systemMessage);
        // A null or empty text has nothing to show, so message 0 takes its place and a dialog is
        // requested either way.
        if (text == nullptr || *text == '\0') {
            ShowMessage(0);
            return;
        }
        ShowNetworkDialogText(4, text, 2, 0, kPlayerMatchDialogLayer);
    }
    bool PollDialog() override { return UpdateNetworkDialog(); }
    bool RequestDialogClose() override { return CloseNetworkDialogWindow(); }
    void CloseDialog() override { CloseNetworkDialog(); }
    void DrawDialog() override { DrawNetworkDialog(); }

    bool CancelPressed() override
    {
        CPadState pad;
        ReadOnlineMenuPad(pad);
        return pad.IsCancelPressed();
    }
    // Id 143 plays the cancel sound; every other id, whatever its value, plays the decide sound.
    void PlaySound(int32_t id) override { id == 143 ? PlayCancelSe() : PlayDecideSe(); }

    // The `::` picks the global function. Without it the name would find this override first and
    // call itself without end. The same holds for the other overrides that share a name with the
    // function they call.
    bool IsOnlineSessionBusy() override { return ::IsOnlineSessionBusy(); }
    // The match layer's and the online menus' online mode alike: the menus resume the room after
    // its battle by the mode word.
    void SetOnlineKind(int32_t kind) override
    {
        // RebuildRoomAfterBattle reads this copy back to choose the match kind, so the kind has to
        // be set before a room is rebuilt.
        GetMatchSession().onlineMode = kind;
        OnlineModeWord() = kind;
    }
    void StartPlayerMatchRequest(Request request) override
    {
        // This call just starts the sequence; PollPlayerMatchRequest steps it. JoinResult and
        // JoinError read the same object, so take their answers before starting another request.
        CSessionSequence& sequence = SessionClient().sequence;
        OnlineMenuSessionOpenFlag() = 1;
        // A room created or joined starts with its own windows: no log lines, picker or menus left
        // from an earlier room.
        if (request != Request::kBeforeSearch) GetRoomInRoomWindows().Reset();
        switch (request) {
        case Request::kCreate: sequence.StartCreate(); return;
        case Request::kBeforeSearch: sequence.StartPrepare(); return;
        case Request::kJoinInvitation: sequence.StartJoin(1); return;
        case Request::kJoinFound: sequence.StartJoin(2); return;
        }
    }
    bool PollPlayerMatchRequest() override { return SessionClient().sequence.Update(); }
    int32_t JoinResult() override
    {
        const CSessionSequence& sequence = SessionClient().sequence;
        // 5 stands for a failed sequence and 0 for every other state, one still running included.
        // A 0 therefore says nothing about success until the polling has reported the end.
        return sequence.state == CSessionSequence::kFailed ? 5 : 0;
    }
    int32_t JoinError() override { return SessionClient().sequence.GetFailureCode(); }
    void StartRoomSearch() override
    {
        // The kind goes in first, because StartGameSessionSearch takes no argument and relies on
        // the request already made.
        RequestGameSessionSearch(kPlayerMatchSearchTag);
        StartGameSessionSearch();
    }
    bool PollRoomSearch() override { return UpdateGameSessionSearch(); }
    int32_t RoomSearchError() override { return SessionClient().search.result; }
    void SelectFoundRoom(int32_t position) override { SelectFoundSession(position); }
    // The local match entry goes back, the room and the match layer's session go back to idle,
    // then the joined sessions are left.
    void EndOnlineSession() override
    {
        RestoreSavedMatchEntry();
        ResetNetworkSession();
        ::EndOnlineSession();
    }

    bool IsLobbyJoinRequestPending() override { return ::IsLobbyJoinRequestPending(); }
    void StartLobbyJoin(bool fromRequest) override { StartJoinTarget(fromRequest ? 1 : 0); }
    int32_t LobbyJoinState() override
    {
        // Polling is what moves the join on: each call steps the target before reading it. Once
        // the overlay has closed, the first character of the text decides: an empty text or "0"
        // gives kIdle, "1234" gives kReady. Other states pass through unchanged.
        UpdateJoinTarget();
        const CSessionJoinTarget& target = SessionClient().joinTarget;
        // The overlay closed: a lobby was chosen when it left a target behind.
        if (target.state == CSessionJoinTarget::kOverlayClosed)
            return target.text[0] != '\0' && target.text[0] != '0' ? CSessionJoinTarget::kReady : CSessionJoinTarget::kIdle;
        return target.state;
    }
    int32_t LobbyJoinError() override { return SessionClient().joinTarget.result; }

    void StartRoom(int32_t flags) override
    {
        CNetworkRoom& room = GetNetworkRoom();
        // ExtraMenuLeaveChosen reads this word; a choice left over from the last room would
        // otherwise be reported at once in the new one.
        GetRoomInRoomWindows().leaveChosen = 0;
        // After a room battle the room kept its members through the battle: it goes back to its
        // waiting state instead of opening anew.
        if ((flags & kRoomEntryAfterBattle) != 0) {
            // The after-battle flag is tested first, so it wins over kRoomEntryCreated when both
            // are set, and neither the lock below nor Open is reached.
            room.FinishRoomMatch();
            return;
        }
        // Held until the function returns, so Open runs entirely under the room's mutex.
        std::lock_guard lock(room.Mutex());
        room.Open((flags & kRoomEntryCreated) != 0 ? CNetworkRoom::kOpenOwner : 0);
    }
    RoomState CurrentRoomState() override { return GetNetworkRoom().State(); }
    RoomError RoomErrorCode() override { return GetNetworkRoom().ErrorCode(); }
    NetworkProblem NetworkProblemKind() override { return static_cast<NetworkProblem>(GetNetworkProblemKind()); }

    RoomPrompt RoomPromptKind() override { return GetNetworkRoom().AfterMatchPrompt(); }
    bool LocalMemberOwnsRoom() override { return GetNetworkRoom().IsOwner(); }
    void SetRoomPromptAnswer(int32_t answer) override { GetNetworkRoom().SetAfterMatchAnswer(answer); }
    void ShowPrompt(int32_t message) override { ShowNetworkDialog(message, kPromptLayer, 0); }
    // The side-panel form has no choice: it answers 0.
    int32_t PromptChoice() override
    {
        const CCompatibleDialog& wrapper = GetNetworkCommonDialog().wrapper;
        // A missing window answers 0 too, and the pointer is tested before its result is read.
        return wrapper.modeInUse == 0 && wrapper.window != nullptr ? wrapper.window->result : 0;
    }

    // The transition scene is back at its idle layer: the found rooms' screen is gone.
    void ResetTransitionScene() override { Container().Reset(); }
    void OpenHeader(PlayerMatchRootChoice choice) override { OpenPlayerMatchHeader(choice); }

    void StartCreateMenu() override { createHolder_.Start(GetOwnPersonaName()); }
    bool UpdateCreateMenu() override
    {
        // The exit request stays false here, so the holder closes early just for a pending lobby
        // join. It asks the lambda while in kRunning, not once it is closing. The method returns
        // true until the holder has finished, closing frames included.
        createHolder_.Update(false, [] { return ::IsLobbyJoinRequestPending(); });
        return createHolder_.state != PlayerMatchHolderState::kFinished;
    }
    PlayerMatchMenuAnswer CreateMenuResult() override { return createHolder_.result; }
    void StartSearchMenu() override { searchHolder_.Start(); }
    bool UpdateSearchMenu() override
    {
        searchHolder_.Update(false, [] { return ::IsLobbyJoinRequestPending(); });
        return searchHolder_.state != PlayerMatchHolderState::kFinished;
    }
    PlayerMatchMenuAnswer SearchMenuResult() override { return searchHolder_.result; }
    void DrawCreateMenu() override { createHolder_.menu.DrawMenu(); }
    void DrawSearchMenu() override { searchHolder_.menu.DrawMenu(); }
    void BuildCreateRequest() override
    {
        // The rows, name and comment are read from the menu itself, not from a copy, so this has
        // to run after the confirm and before StartCreateMenu opens the menu again.
        BuildRoomCreateRequest(createHolder_.menu.Rows(), createHolder_.menu.RoomName(), createHolder_.menu.Comment(),
                               CurrentPlayerMatchLocalValues(), GetCurrentRoomSettings(), GetRoomSettingDraft());
    }
    void BuildSearchRequest() override
    {
        // Here the holder's own copies are used: values and keyword were taken in the frame the
        // menu answered with a search, and stay until the holder is reset or another search
        // replaces them.
        BuildRoomSearchRequest(searchHolder_.values, searchHolder_.keyword.c_str(), CurrentPlayerMatchLocalValues(),
                               GetRoomSettingDraft());
    }

    // The found rooms' screen runs beside the list until the online menu's transition scene holds
    // it: both start together and the screen is stepped before the list reads its events.
    void StartRoomList() override
    {
        roomList_.Start(GameFoundRooms(), false);
        GetNetworkMenuLoadingScene().Request(CNetworkMenuLoadingScene::kRequestFoundRooms);
    }
    int32_t UpdateRoomList(int32_t& chosen) override
    {
        const PlayerMatchListInput input = ReadPlayerMatchListInput();
        StepResults();
        roomList_.Update(input.refresh);
        // Written on every call, finished or not. The caller should take it as a choice only when
        // the return value is not 0, which it is while the list still runs.
        chosen = roomList_.chosenRoom;
        return roomList_.state == CNetworkPlayerMatchRoomList::kFinished ? roomList_.result : 0;
    }
    void RestartRoomList(PlayerMatchRoomListRestart how) override { roomList_.Restart(how); }
    // Steps the same screen as UpdateRoomList; calling both in one frame would advance it twice.
    void UpdateTransitionScene() override { StepResults(); }
    void DrawTransitionScene() override { GetNetworkMenuLoadingScene().Draw(); }
    bool ShowsSearchResults() override { return Container().ShowsSearchResults(); }

    bool StartMusicLoad() override
    {
        // With slot 0 no load is started, and false tells the caller that there is nothing to
        // poll.
        if (GetNetworkMenuMusicWords().slot == 0) return false;
        GetNetworkMenuBgmLoader().Start();
        return true;
    }
    bool UpdateMusicLoad() override { return GetNetworkMenuBgmLoader().Update(); }
    void SetNowLoadingMessage(int32_t priority) override { SetNowLoadingPriority(priority); }
    void UpdateNowLoading() override { UpdateSharedNowLoading(); }
    void DrawNowLoading() override { DrawSharedNowLoading(); }

    // The training the local member left the room for, while it lasts.
    RoomTrainingKind RoomTraining() override
    {
        const RoomMatchFlags& flags = GetNetworkRoom().Flags();
        // The kind is handed on only while inTraining is set, so a value still standing in
        // trainingKind afterwards is not taken for a running training.
        return flags.inTraining ? flags.trainingKind : RoomTrainingKind::kNone;
    }
    bool SecondTrainingFlag() override { return false; }
    bool LeaveChosenDuringTraining() override { return GetNetworkRoom().Flags().trainingLeave != 0; }
    // Back from a training while waiting: the owner may count the member for a battle again.
    void PrepareRoomBattleStart() override { GetNetworkRoom().SendMemberReturn(kReturnForBattle); }
    void SendRoomReturnFromTraining() override { GetNetworkRoom().SendMemberReturnProfile(); }
    void ResetRoomAfterMatch() override { GetNetworkRoom().FinishRoomMatch(); }
    void ReturnToRoom(RoomReturn how) override
    {
        CNetworkRoom& room = GetNetworkRoom();
        // Three of the returns share kAfterMatchQuestion and differ in the prompt; an unplayed
        // match and a failed one have states of their own. The remaining cases skip
        // StartAfterMatchWait and call the room directly.
        switch (how) {
        case RoomReturn::kAfterBattle: room.ReturnToRoom(true); return;
        case RoomReturn::kMatchStopped:
            room.StartAfterMatchWait(RoomState::kAfterMatchQuestion, RoomPrompt::kMatchStopped);
            return;
        case RoomReturn::kClosedForWatch:
            room.StartAfterMatchWait(RoomState::kAfterMatchQuestion, RoomPrompt::kClosedForWatch);
            return;
        case RoomReturn::kWithoutNotice:
            room.StartAfterMatchWait(RoomState::kAfterMatchQuestion, RoomPrompt::kNoNotice);
            return;
        case RoomReturn::kToWait:
            room.StartAfterMatchWait(RoomState::kAfterMatchUnplayed, RoomPrompt::kMatchUnplayed);
            return;
        case RoomReturn::kAfterError:
            room.StartAfterMatchWait(RoomState::kAfterFailedMatch, RoomPrompt::kBattleFailed);
            return;
        case RoomReturn::kReentry:
            SetRoomExtraMenuLayers();
            room.RequestRoomReentry();
            return;
        case RoomReturn::kAfterQuestion: room.ReturnToAfterMatchQuestion(); return;
        }
    }
    // The room's creator rebuilds from its own copy, a member from the copy of the other side.
    void RebuildRoomAfterBattle(bool created) override
    {
        // Side 0 is read for the creator and side 1 for a member; `1 - side` gives the opposite
        // one. With `created` false, the words, counts and account come from side 1 and otherEntry
        // from side 0.
        const int side = created ? 0 : 1;
        const CNetworkPlayerProfile& owner = GetSideProfile(side);
        PlayerMatchOwnerCopy copy;
        copy.profileA = owner.stored.memberWords[0];
        copy.profileB = owner.stored.memberWords[1];
        copy.counter1 = owner.disconnectCount;
        copy.counter2 = owner.matchCount;
        copy.accountId = owner.accountId;
        copy.storedWord = int32_t(owner.stored.storedWord);
        copy.entry = PlayerMatchEntryWords(owner.entry);
        copy.otherEntry = PlayerMatchEntryWords(GetSideProfile(1 - side).entry);
        // Mode 2 stays 2 and every other mode becomes 1, so 0, 1 and 3 all give 1.
        const int32_t matchKind = GetMatchSession().onlineMode == 2 ? 2 : 1;
        BuildRoomAfterRoomBattle(copy, matchKind, CurrentPlayerMatchLocalValues(), GetCurrentRoomSettings(),
                                 GetRoomSettingDraft());
    }
    // chosenRoom is the same index ReadRoom takes, so the status lands on the row the player
    // picked.
    void SetChosenRowStatus(int32_t status) override { GameFoundRooms().SetRowStatus(roomList_.chosenRoom, status); }
    void ResetMenuPopups() override { ResetMenuPopupGlobals(); }
    // The controller resumes its own view; the room screen's start is the view's.
    void ResumeRoomView() override {}
    CPlayerMatchRoomViewLink* RoomViewLink() override { return &GamePlayerMatchRoomViewLink(); }
    void RefreshRoomMembers() override { RefreshPlayerMatchRoomMembers(); }
    bool ExtraMenuLeaveChosen() override { return GetRoomInRoomWindows().leaveChosen != 0; }
    bool RoomMemberListOpen() override { return GetRoomInRoomWindows().extraMenu.MemberList().IsOpen(); }
    void CloseRoomMemberList() override { GetRoomInRoomWindows().extraMenu.MemberList().CloseNow(); }
    void CloseExtraMenu() override { CloseRoomExtraMenu(); }
    bool PollBgmPreview() override { return PollBgmPreviewLoad(); }
    void LeaveAfterBattleScene() override { LeaveWinDemoScene(1, 0, 0); }

    int32_t ErrorStep() override
    {
        // Three problem kinds lead to a step of their own; every other value gives kNoStep.
        switch (static_cast<NetworkProblem>(GetNetworkProblemKindShort())) {
        case NetworkProblem::kStorefrontError: return CPlayerMatchMode::kStorefrontError;
        case NetworkProblem::kConnectionLost: return CPlayerMatchMode::kConnectionLost;
        case NetworkProblem::kSecondLoss: return CPlayerMatchMode::kSecondLoss;
        default: return CPlayerMatchMode::kNoStep;
        }
    }
    bool SingleRoomVisit() override { return false; }

private:
    // The player-match screens of the online menu's transition scene.
    static CPlayerMatchMenuContainer& Container() { return GetPlayerMatchMenuContainer(); }
    // Does nothing unless the search results are showing, so callers can run it each frame without
    // asking first.
    void StepResults()
    {
        if (ShowsSearchResults()) GetNetworkMenuLoadingScene().Update();
    }

    // These live as long as the static link, so a menu's last answer and the chosen room can still
    // be read after their screens have closed, until the next start or reset.
    CPlayerMatchCreateHolder createHolder_;
    CPlayerMatchSearchHolder searchHolder_;
    CNetworkPlayerMatchRoomList roomList_;
};

}  // namespace

CPlayerMatchLink& GamePlayerMatchLink()
{
    static CGamePlayerMatchLink link;
    return link;
}

void OpenPlayerMatchHeader(PlayerMatchRootChoice choice)
{
    CNetworkMenuHeader& header = CNetworkMenuHeader::Get();
    // Creating and searching have headers of their own; every other choice falls back to the
    // header of the player-match menu.
    switch (choice) {
    case PlayerMatchRootChoice::kCreate: header.OpenPlayerMatchCreate(); return;
    case PlayerMatchRootChoice::kSearch: header.OpenPlayerMatchSearch(); return;
    default: header.OpenPlayerMatchMenu(); return;
    }
}
