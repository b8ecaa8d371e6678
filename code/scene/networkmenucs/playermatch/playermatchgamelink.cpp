// The game's link of the player match. The room list is in its least form until its screen
// exists: it answers back.
#include <string>

#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene/networkmenucs/playermatch/playermatchholders.h"
#include "code/scene/networkmenucs/playermatch/playermatchlink.h"
#include "code/scene/networkmenucs/playermatch/playermatchmode.h"
#include "code/scene/networkmenucs/playermatch/playermatchrequests.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/netwidgets/netmenuheader.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "code/sysgrpfont/languagetables.h"
#include "network/match/matchrecords.h"
#include "network/match/matchsession.h"
#include "network/match/sessionsearch.h"
#include "network/room/networkroom.h"
#include "network/room/sessionclientcontext.h"
#include "network/transport/netframe.h"
#include "platform/storefront/npaccount.h"

namespace {

constexpr int32_t kPlayerMatchDialogLayer = 200;
// The search kind of a player-match room search.
constexpr int32_t kPlayerMatchSearchTag = 2;

class CGamePlayerMatchLink final : public CPlayerMatchLink {
public:
    void ShowMessage(int32_t message) override { ShowNetworkDialog(message, kPlayerMatchDialogLayer, 0); }
    void ShowSystemMessage(int32_t systemMessage) override
    {
        const char* text = GetSystemMessage(systemMessage);
        if (text == nullptr || *text == '\0') {
            ShowMessage(0);
            return;
        }
        ShowNetworkDialogText(4, text, 2, 0, kPlayerMatchDialogLayer);
    }
    bool PollDialog() override { return UpdateNetworkDialog(); }
    void RequestDialogClose() override { CloseNetworkDialogWindow(); }
    void CloseDialog() override { CloseNetworkDialog(); }
    void DrawDialog() override { DrawNetworkDialog(); }

    bool CancelPressed() override
    {
        CPadState pad;
        ReadOnlineMenuPad(pad);
        return pad.IsCancelPressed();
    }
    void PlaySound(int32_t id) override { id == 143 ? PlayCancelSe() : PlayDecideSe(); }

    bool IsOnlineSessionBusy() override { return ::IsOnlineSessionBusy(); }
    void SetOnlineKind(int32_t kind) override { GetMatchSession().onlineMode = kind; }
    void StartPlayerMatchRequest(int32_t mode) override
    {
        CSessionSequence& sequence = SessionClient().sequence;
        OnlineMenuSessionOpenFlag() = 1;
        switch (mode) {
        case 1: sequence.StartCreate(); return;
        case 4: sequence.StartPrepare(); return;
        case 7: sequence.StartJoin(1); return;
        default: sequence.StartJoin(2); return;
        }
    }
    bool PollPlayerMatchRequest() override { return SessionClient().sequence.Update(); }
    int32_t JoinResult() override
    {
        const CSessionSequence& sequence = SessionClient().sequence;
        return sequence.state == CSessionSequence::kFailed ? 5 : 0;
    }
    int32_t JoinError() override { return SessionClient().sequence.GetFailureCode(); }
    void StartRoomSearch() override
    {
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
        UpdateJoinTarget();
        const CSessionJoinTarget& target = SessionClient().joinTarget;
        // The overlay closed: a lobby was chosen when it left a target behind.
        if (target.state == CSessionJoinTarget::kOverlayClosed) return target.text[0] != '\0' && target.text[0] != '0' ? 4 : 0;
        return target.state;
    }
    int32_t LobbyJoinError() override { return SessionClient().joinTarget.result; }

    void StartRoom(int32_t flags) override
    {
        CNetworkRoom& room = GetNetworkRoom();
        std::lock_guard lock(room.Mutex());
        room.Open((flags & 1) != 0 ? CNetworkRoom::kOpenOwner : 0);
    }
    int32_t RoomState() override { return GetNetworkRoom().State(); }
    int32_t RoomErrorCode() override { return GetNetworkRoom().ErrorCode(); }
    int32_t NetworkProblemKind() override { return GetNetworkProblemKind(); }

    // The online menu has no transition scene of its own yet.
    void ResetTransitionScene() override {}
    void OpenHeader(int32_t kind) override
    {
        CNetworkMenuHeader& header = CNetworkMenuHeader::Get();
        if (kind == 1) header.OpenPlayerMatchCreate();
        else if (kind == 2) header.OpenPlayerMatchSearch();
        else header.OpenPlayerMatchMenu();
    }

    void StartCreateMenu() override { createHolder_.Start(GetOwnPersonaName()); }
    bool UpdateCreateMenu() override
    {
        createHolder_.Update(false, [] { return ::IsLobbyJoinRequestPending(); });
        return createHolder_.state != kHolderFinished;
    }
    int32_t CreateMenuResult() override { return createHolder_.result; }
    void StartSearchMenu() override { searchHolder_.Start(); }
    bool UpdateSearchMenu() override
    {
        searchHolder_.Update(false, [] { return ::IsLobbyJoinRequestPending(); });
        return searchHolder_.state != kHolderFinished;
    }
    int32_t SearchMenuResult() override { return searchHolder_.result; }
    void BuildCreateRequest() override
    {
        BuildRoomCreateRequest(createHolder_.menu.Rows(), createHolder_.menu.RoomName(), CurrentPlayerMatchLocalValues(),
                               GetCurrentRoomSettings(), GetRoomSettingDraft());
    }
    void BuildSearchRequest() override
    {
        BuildRoomSearchRequest(searchHolder_.values, searchHolder_.keyword.c_str(), CurrentPlayerMatchLocalValues(),
                               GetRoomSettingDraft());
    }

    void StartRoomList() override {}
    int32_t UpdateRoomList(int32_t& chosen) override
    {
        chosen = -1;
        return 2;
    }

    int32_t ErrorStep() override
    {
        switch (GetNetworkProblemKindShort()) {
        case 3: return 11;
        case 1: return 12;
        case 2: return 13;
        default: return 0;
        }
    }
    bool SingleRoomVisit() override { return false; }

private:
    CPlayerMatchCreateHolder createHolder_;
    CPlayerMatchSearchHolder searchHolder_;
};

}  // namespace

CPlayerMatchLink& GamePlayerMatchLink()
{
    static CGamePlayerMatchLink link;
    return link;
}
