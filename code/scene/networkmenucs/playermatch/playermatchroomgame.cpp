// The game's side of the room screen: the room's members read into the member tables once a frame,
// the room screen's music, pad and sounds, and the in-room view's links to the room, the container
// and the online menu header.
#include "code/scene/networkmenucs/playermatch/playermatchroomgame.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/inroom/inroomwindows.h"
#include "code/scene/networkmenucs/networkmenuloadingscene.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene/networkmenucs/playermatch/playermatchmenucontainer.h"
#include "code/scene/networkmenucs/playermatch/playermatchmusiclink.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/netwidgets/netmenuheader.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/scenedlgbase.h"
#include "network/match/matchstream.h"
#include "network/room/networkroom.h"
#include "network/transport/packetlayer.h"
#include "network/transport/rttprobe.h"
#include "platform/sessions/sessionmember.h"
#include "platform/storefront/npaccount.h"
#include "platform/storefront/steam.h"
#include "librariesandsdks/gamelibrary/sound.h"

namespace {

constexpr int32_t kInfoButton = 5;
// The room screen's button that opens the message picker: the right shoulder, beside the member
// window's left shoulder (button 1 is the room's sit-out request).
constexpr int32_t kMessageButton = 4;

RoomMemberSnapshot ReadSnapshot(CNetworkRoom& room)
{
    std::lock_guard lock(room.Mutex());
    RoomMemberSnapshot s;
    s.roomState = room.State();
    s.localIndex = room.LocalIndex();
    s.ownerIndex = room.OwnerIndex();
    s.memberLimit = room.Capacity();
    const CRoomMatchOrder& order = room.Order();
    s.seatCount = std::clamp(order.Count(), 0, kRoomMemberRows);
    for (int32_t seat = 0; seat < s.seatCount; ++seat) {
        RoomMemberSnapshot::Seat& to = s.seats[size_t(seat)];
        to.member = order.MemberAt(seat);
        to.marker = order.SitOutMark(seat);
        to.state = order.SlotStatus(seat);
    }
    s.ready = {order.SlotReady(0), order.SlotReady(1)};
    for (int32_t i = 0; i < kRoomMemberRows; ++i) {
        const CRoomMemberConnection& row = room.Row(i);
        RoomMemberSnapshot::Member& m = s.members[size_t(i)];
        m.inUse = row.InUse();
        if (!m.inUse) continue;
        const CRoomMemberProfile& profile = room.Profile(i);
        m.name = profile.name;
        m.rankValue = profile.rankByte;
        m.accountId = row.AccountId();
        CConnectSessionMember record;
        if (row.SessionRecord(&record)) {
            m.sessionCurrent = true;
            m.lineUp = record.peerInfo.peerState == 1 && record.peerInfo.lineSpec.hasPing != 0;
            m.lineValue = record.peerInfo.lineSpec.ping;
        }
        // The local member's own entry is the one it brought into the room.
        const CNetworkEntryRecord& entry =
            i == s.localIndex && room.MemberEntry(i).charaIndex < 0 ? room.TemporaryEntry() : room.MemberEntry(i);
        // Every member's room record is valid once its row is in use; its character may still be
        // the random choice (-1).
        m.recordValid = true;
        m.words = {0, 0};
        m.charaNo = entry.charaIndex;
        m.chara[0] = entry.colourSlot;
        std::copy(std::begin(entry.entryColourValues), std::end(entry.entryColourValues), m.chara.begin() + 1);
        m.waiting = order.SitOutPosition(uint16_t(i));
    }
    // The local member's own row carries no session record: its name is its own.
    if (RoomMemberSnapshot::ValidMember(s.localIndex)) {
        RoomMemberSnapshot::Member& local = s.members[s.localIndex];
        if (local.name.empty()) local.name = GetOwnPersonaName();
        local.inUse = true;
    }
    return s;
}

class CGameRoomProbes final : public RoomProbeLink {
public:
    explicit CGameRoomProbes(CNetworkRoom& room) : room_(room) {}
    void ResetProbes() override
    {
        std::lock_guard lock(NetworkMutex());
        ResetRttProbeRingLocked();
    }
    void SendProbe(uint16_t member) override
    {
        CConnectSessionMember record;
        if (member < kRoomRows && room_.Row(member).SessionRecord(&record)) (void)SendRttProbe(PacketPeerOf(record), true);
    }
    // The receive thread writes the statistics: they are read under the network mutex.
    std::array<int32_t, 3> ReadRoundTrips() override
    {
        std::lock_guard lock(NetworkMutex());
        const RttProbeStatistics stats = GetRttStatistics();
        return {stats.mean, stats.jitter, stats.lossPercent};
    }

private:
    CNetworkRoom& room_;
};


class CGameRoomScreenLink final : public CPlayerMatchRoomScreenLink {
public:
    // The room's music is the player match's menu music.
    void StartMusic() override { (void)GamePlayerMatchMusicLink().StartMusic(); }
    bool PollMusic() override { return GamePlayerMatchMusicLink().PollMusic(); }
    void DrawMusicLoading() override { GamePlayerMatchMusicLink().DrawLoading(); }
    Input ReadInput() override
    {
        CPadState pad;
        ReadOnlineMenuPad(pad);
        Input input;
        input.infoButton = (pad.Button(kInfoButton) & kPadButtonPressed) != 0;
        input.messageButton = (pad.Button(kMessageButton) & kPadButtonPressed) != 0;
        const int32_t direction = int32_t(pad.Direction() & 0xFF);
        input.up = direction == 8;
        input.down = direction == 2;
        input.cancel = pad.IsCancelPressed();
        return input;
    }
    void ReadPad(CPadState& pad) override { ReadOnlineMenuPad(pad); }
    // Confirm opens the member's profile as the member list does; select opens the member's
    // profile dialog, which for the local member itself shows message 75 instead.
    void OpenMemberAction(int32_t action, int32_t member) override
    {
        if (member < 0) return;
        CRoomMemberProfileDialog& profile = GetRoomInRoomWindows().memberProfile;
        const CNetworkRoom& room = GetNetworkRoom();
        if (action == CNetworkRoomVisual::kActionProfile) {
            (void)profile.Open(room, uint16_t(member), CRoomMemberProfileDialog::kLayer);
        } else {
            profile.Reset();
            (void)profile.OpenPanel(room, uint16_t(member));
        }
    }
    // The member window waits while the profile or message 75 is open.
    bool MemberActionBusy() override { return UpdateMemberInfoWindow(); }
    bool InputBlocked() override
    {
        // The after-match question and the windows over the room take the pad while they are open.
        CNetworkRoom& room = GetNetworkRoom();
        const bool roomBlocks = room.AfterMatchPrompt() != RoomPrompt::kNone || room.KeepsItsPlayers() ||
                                room.Flags().inTraining != 0;
        return roomBlocks || IsRoomOverlayOpen();
    }
    void BlockRoomKeys(bool blocked) override { GetNetworkRoom().SetKeysBlocked(blocked); }
    void PlaySound(int32_t id) override { CSoundEffect_Manager::Play("normal_se", id); }
    void OpenMessagePicker() override { OpenRoomMessagePicker(); }
    bool ScrollInfo(int32_t direction) override
    {
        CRoomInRoomWindows& w = GetRoomInRoomWindows();
        return w.chatWindow.UpdateScroll(direction, GetChatLog().Count());
    }
};

class CGameRoomViewLink final : public CPlayerMatchRoomViewLink {
public:
    void RequestRoomScreen(bool resume) override
    {
        GetNetworkMenuLoadingScene().Request(resume ? CNetworkMenuLoadingScene::kRequestRoomScreenAgain
                                                    : CNetworkMenuLoadingScene::kRequestRoomScreen,
                                             nullptr, nullptr, &screenLink_);
    }
    bool RunsRoomScreen() override
    {
        return GetNetworkMenuLoadingScene().IsInLayer(CNetworkMenuLoadingScene::kQueryRoomScreen);
    }
    bool KeepsRoomScreenOnResume() override
    {
        const CPlayerMatchMenuContainer& c = GetPlayerMatchMenuContainer();
        return c.RunsRoomScreen() && c.RoomScreenKind() == CPlayerMatchMenuContainer::kStartRoomScreenAgain;
    }
    void UpdateTransitionScene() override { GetNetworkMenuLoadingScene().Update(); }
    CPlayerMatchRoomScreenProcess& RoomScreen() override { return GetPlayerMatchMenuContainer().RoomScreen(); }
    const RoomMemberSnapshot& Room() override { return snapshot_; }
    int32_t TakePendingResult(int32_t member) override
    {
        if (member < 0 || member >= kRoomRows) return -1;
        int32_t& standing = GetNetworkRoom().Flags().standing[size_t(member)];
        const int32_t result = standing;
        if (result == 1 || result == 2) standing = -1;
        return result;
    }
    // The member's result was shown: its result mark lets the room's return after the battle go on.
    void SetResultShown(int32_t member) override
    {
        if (member >= 0 && member < kRoomRows) GetNetworkRoom().Flags().resultMarks[size_t(member)] = 1;
    }
    int32_t LockValue() override { return 0; }
    bool DialogPending() override { return IsNetworkDialogActive(); }
    // A request of the local member waits for the owner's answer.
    bool RoomBusy() override
    {
        RoomMatchFlags& flags = GetNetworkRoom().Flags();
        return flags.sideSwapSent != 0 || flags.pendingReadyRequest != 0 || flags.sitOutSent != 0;
    }
    int32_t RoomKind() override { return GetNetworkRoom().MatchKind(); }
    bool EntryRequired() override { return GetNetworkRoom().Flags().entryRequired != 0; }
    bool Exclusive() override { return GetNetworkRoom().Flags().inTraining != 0; }
    bool OverlayOpen() override { return plx::Steam::IsOverlayActive(); }
    void PlaySound(int32_t id) override { CSoundEffect_Manager::Play("normal_se", id); }
    void ReturnHeader(int32_t entryKind) override
    {
        CNetworkMenuHeader& header = CNetworkMenuHeader::Get();
        if (entryKind == CPlayerMatchRoomView::kEnteredCreated) header.OpenPlayerMatchCreate();
        else if (entryKind == CPlayerMatchRoomView::kEnteredBySearch) header.OpenPlayerMatchSearch();
        else header.OpenPlayerMatchMenu();
    }

    // Once a frame: the room read again and the member tables built from it.
    void Refresh()
    {
        CNetworkRoom& room = GetNetworkRoom();
        snapshot_ = ReadSnapshot(room);
        CPlayerMatchSessionRecord& record = GetPlayerMatchSessionRecord();
        // The tables are built while the room stands between its battles.
        if (!IsRoomLobbyState(snapshot_.roomState)) return;
        CGameRoomProbes probes(room);
        BuildFighterConnectionInfo(snapshot_, tracker_, probes, record);
        BuildRoomMemberConnectionTable(snapshot_, record);
    }

private:
    RoomMemberSnapshot snapshot_;
    RoomOpponentTracker tracker_;
    CGameRoomScreenLink screenLink_;
};

CGameRoomViewLink& GameRoomViewLink()
{
    static CGameRoomViewLink link;
    return link;
}

}  // namespace

CPlayerMatchRoomViewLink& GamePlayerMatchRoomViewLink()
{
    return GameRoomViewLink();
}

void RefreshPlayerMatchRoomMembers()
{
    GameRoomViewLink().Refresh();
}
