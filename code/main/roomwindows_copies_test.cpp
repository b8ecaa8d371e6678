// The room's windows between two game copies, each driven from boot with its own pads: the owner
// creates "ROOM W" and a member joins it. The member opens the owner's profile from the room's
// member window (select, then confirm, on the owner's row); the owner changes a rule of the open room from the
// extra menu, and the change reaches the member with the owner's next settings revision, where the
// member's setting window shows it; the owner removes the member from the room through the member
// list and its confirmation, and the member sees why and is back in its search menu. Alone in its
// room, the owner loses the service's servers: the player match ends with its lost-connection step
// and the online menu closes through its leave dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/main/gamecopies_scenario_fixture.h"
#include "code/scene/networkmenucs/inroom/inroomwindows.h"
#include "code/scene/networkmenucs/inroom/roomsettinglist.h"
#include "code/scene/networkmenucs/inroom/roomsettingwindow.h"
#include "code/scene/networkmenucs/playermatch/playermatchcontroller.h"
#include "code/scene/networkmenucs/playermatch/playermatchmenucontainer.h"
#include "code/scene/networkmenucs/ranking/playerinfopanel.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene_sub/netwidgets/netroommemberwindow.h"
#include "code/scene_sub/scenedlgbase.h"
#include "network/match/matchrecords.h"
#include "network/room/networkroom.h"
#include "platform/storefront/steamsession.h"

namespace {

class RoomWindowsCopy : public GameCopyScenario {
protected:
    // The extra menu's slots used here: the setting window, the rule change and removing a member.
    static constexpr int32_t kSettingWindowSlot = 3, kRuleChangeSlot = 4, kKickSlot = 6;
    // The rule list's row changed (the seat rule after a game, rule word 10), the option it takes,
    // and the setting window's line that shows that rule.
    static constexpr int32_t kChangedRow = 2, kChangedOption = 1, kChangedLine = 4;

    static CNetworkRoom& Room() { return GetNetworkRoom(); }
    static CPlayerMatchExtraMenu& ExtraMenu() { return GetRoomInRoomWindows().extraMenu; }

    // The extra menu opens (start) and its cursor walks down to the slot, skipping the slots the
    // room hides here.
    void OpenTheExtraMenuOn(int32_t slot)
    {
        Press(host::kPadStart);
        ASSERT_TRUE(RunUntil([] { return ExtraMenu().FadeState() == 2; }, 60)) << "extra menu " << ExtraMenu().FadeState();
        for (int i = 0; i < 12 && ExtraMenu().SelectedSlot() != slot; ++i) Press(host::kPadDown);
        ASSERT_EQ(ExtraMenu().SelectedSlot(), slot);
    }
    void CloseTheExtraMenu()
    {
        ASSERT_TRUE(PressUntil(host::kPadB, [] { return ExtraMenu().FadeState() == 0; })) << ExtraMenu().FadeState();
    }
    // The other member is in the table and the room knows its profile.
    void SeesTheOtherMember(int32_t otherRow)
    {
        ASSERT_TRUE(RunUntilLoaded([&] {
            return GetPlayerMatchSessionRecord().members[size_t(otherRow)].kind == RoomMemberEntry::kMember &&
                   Room().Profile(uint16_t(otherRow)).infoState == 3;
        }))
            << "member row " << otherRow << " room " << Room().State();
    }
};

TEST_F(RoomWindowsCopy, DISABLED_Owner)
{
    ASSERT_NO_FATAL_FAILURE(CreateRoomFromBoot("ROOM W"));
    Mark("room open");
    AwaitMark("Member", "in room");
    ASSERT_NO_FATAL_FAILURE(SeesTheOtherMember(1));
    Mark("saw member");
    AwaitMark("Member", "saw profile");

    // A rule of the open room changes: the extra menu's rule list, the seat rule's row one option
    // on, start applies it; the owner publishes it with its next revision.
    const int32_t revision = Room().PublishedRevision();
    ASSERT_NO_FATAL_FAILURE(OpenTheExtraMenuOn(kRuleChangeSlot));
    Press(host::kPadA);
    const CNetworkRoomSettingList& list = ExtraMenu().SettingList();
    ASSERT_TRUE(RunUntil([&] { return list.State() == CNetworkRoomSettingList::kActive && list.List().state == CNetworkOptionList::kInput; }, 120))
        << "rule list " << list.State();
    EXPECT_EQ(list.GetItemValue(kChangedRow), 0) << "the room was made with the seat rule's first option";
    for (int i = 0; i < kChangedRow; ++i) Press(host::kPadDown);
    ASSERT_EQ(list.CursorRow(), kChangedRow);
    Press(host::kPadRight);
    ASSERT_EQ(list.GetItemValue(kChangedRow), kChangedOption);
    Press(host::kPadStart);
    // The game session's description follows the change under its notice.
    ASSERT_TRUE(RunUntilLoaded([] { return !ExtraMenu().SettingChangeOpen(); }))
        << "dialog " << Dialog() << " change " << ExtraMenu().SettingChange().State();
    EXPECT_EQ(Room().PublishedRevision(), revision + 1);
    EXPECT_EQ(GetCurrentRoomSettings().rules[RoomSettingRowRuleWord(kChangedRow) - 1], kChangedOption);
    ASSERT_NO_FATAL_FAILURE(CloseTheExtraMenu());
    Mark("changed rule", std::to_string(Room().PublishedRevision()));
    AwaitMark("Member", "saw rule");

    // The member is removed: the member list in its removing mode, the member's seat, the
    // confirmation naming the member, yes.
    ASSERT_NO_FATAL_FAILURE(OpenTheExtraMenuOn(kKickSlot));
    Press(host::kPadA);
    CPlayerMatchMemberList& members = ExtraMenu().MemberList();
    ASSERT_TRUE(RunUntil([&] { return members.window.state == 2; }, 60)) << "member list " << members.window.state;
    EXPECT_EQ(members.mode, CPlayerMatchMemberList::kModeKick);
    Press(host::kPadDown);
    ASSERT_EQ(members.row, 1);
    Press(host::kPadA);
    ASSERT_EQ(members.kick.state, CPlayerMatchKickDialog::kConfirming);
    EXPECT_EQ(members.kick.member, 1);
    EXPECT_NE(members.kick.checkSerial, 0) << "the question names the member's session record";
    EXPECT_EQ(members.kick.checkAccount, GetPlayerMatchSessionRecord().members[1].accountId);
    ASSERT_GE(members.kick.dialog->lines.Count(), 1);
    EXPECT_NE(std::string(members.kick.dialog->lines.At(0)->text.get()).find("room member"), std::string::npos)
        << "the question names the member: " << members.kick.dialog->lines.At(0)->text.get();
    for (int f = 0; f < 20; ++f) Step();
    // The cursor starts on "no"; down takes it to "yes".
    Press(host::kPadDown);
    const CSceneMessageDlg& question = *members.kick.dialog;
    ASSERT_NE(question.choices.At(question.cursorIndex), nullptr);
    ASSERT_EQ(question.choices.At(question.cursorIndex)->id, 2);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([&] { return !members.IsOpen(); }, 120)) << "member list " << members.window.state;
    EXPECT_EQ(members.closeResult, CPlayerMatchMemberList::kCloseKicked);

    // The member leaves the room; the owner stays in it.
    AwaitMark("Member", "kicked");
    ASSERT_TRUE(RunUntilLoaded([] { return GetPlayerMatchSessionRecord().members[1].kind != RoomMemberEntry::kMember; }))
        << "the member's row";
    EXPECT_EQ(RoomController().State(), CPlayerMatchController::kStateInRoom);
    Mark("alone");

    // The service loses its servers: the player match ends with the lost-connection step (12), and
    // the online menu closes through its leave dialog to the title.
    ASSERT_TRUE(RunUntilLoaded([] { return Menu().state != OnlineMenuState::kPlayerMatch; }))
        << "player match " << RoomController().State() << " dialog " << Dialog();
    EXPECT_EQ(Menu().playerMatch.result, 12);
    ASSERT_NO_FATAL_FAILURE(LeavesThroughTheLeaveDialog());
}

TEST_F(RoomWindowsCopy, DISABLED_Member)
{
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    AwaitMark("Owner", "room open");
    ASSERT_NO_FATAL_FAILURE(JoinTheFoundRoom("ROOM W"));
    Mark("in room");
    ASSERT_NO_FATAL_FAILURE(SeesTheOtherMember(0));
    AwaitMark("Owner", "saw member");

    // The member window (left shoulder); select on the owner's row opens the owner's profile: the
    // information panel on the owner's downloaded profile. Cancel closes it and the window takes
    // the input again.
    const CNetworkRoomVisual& window = RoomScreen().Layout().MemberWindow();
    Press(host::kPadLeftShoulder);
    ASSERT_TRUE(RunUntil([&] { return window.state == CNetworkRoomVisual::kInput; }, 60)) << window.state;
    for (int i = 0; i < kRoomMemberRows && window.Slot() != 0; ++i) Press(host::kPadUp);
    ASSERT_EQ(window.Slot(), 0);
    Press(host::kPadBack);
    const CRoomMemberProfileDialog& profile = GetRoomInRoomWindows().memberProfile;
    ASSERT_TRUE(profile.PanelOpen()) << "profile " << profile.state << " dialog " << Dialog();
    EXPECT_EQ(window.state, CNetworkRoomVisual::kProfile);
    EXPECT_EQ(profile.member, 0);
    EXPECT_EQ(profile.account.id, GetPlayerMatchSessionRecord().members[0].accountId);
    EXPECT_FALSE(ExtraMenu().MemberList().IsOpen()) << "the profile opens directly, not through the member list";
    ASSERT_TRUE(RunUntilLoaded([&] {
        return profile.panel->state == PlayerInfoPanelState::kShowingPages && profile.panel->downloadState == kProfileReady;
    }))
        << "panel " << int(profile.panel->state) << " download " << profile.panel->downloadState;
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([&] { return window.state == CNetworkRoomVisual::kInput; }, 120))
        << "window " << window.state << " panel " << int(profile.panel->state);
    EXPECT_FALSE(profile.IsRunning());
    // Confirm on the owner's row opens the same profile, as the member list's profile row does.
    Press(host::kPadA);
    ASSERT_TRUE(profile.PanelOpen()) << "profile " << profile.state;
    EXPECT_EQ(window.state, CNetworkRoomVisual::kMemberMenu);
    EXPECT_EQ(profile.member, 0);
    ASSERT_TRUE(RunUntilLoaded([&] { return profile.panel->state == PlayerInfoPanelState::kShowingPages; }))
        << "panel " << int(profile.panel->state);
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([&] { return window.state == CNetworkRoomVisual::kInput; }, 120))
        << "window " << window.state << " panel " << int(profile.panel->state);
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([] { return RoomScreen().State() == CPlayerMatchRoomScreenProcess::kInput; }, 60));
    Mark("saw profile");

    // The owner's rule change arrives with the owner's revision; the setting window (extra menu)
    // shows the changed rule.
    const int32_t revision = std::stoi(AwaitMark("Owner", "changed rule"));
    ASSERT_TRUE(RunUntilLoaded([&] { return Room().SettingsSync().appliedRevision == revision; }))
        << "applied " << Room().SettingsSync().appliedRevision << " owner's " << revision;
    const int32_t word = RoomSettingRowRuleWord(kChangedRow);
    EXPECT_EQ(GetCurrentRoomSettings().rules[word - 1], kChangedOption);
    ASSERT_NO_FATAL_FAILURE(OpenTheExtraMenuOn(kSettingWindowSlot));
    Press(host::kPadA);
    CPlayerMatchRoomSetingWindow& settingWindow = ExtraMenu().SettingWindow();
    ASSERT_TRUE(RunUntil([&] { return settingWindow.window.state == 2; }, 60)) << settingWindow.window.state;
    const RoomSettingValueCell shown = RoomSettingLineValue(kChangedLine, GetCurrentRoomSettings());
    EXPECT_EQ(shown.row, 11) << "the seat rule's line";
    EXPECT_EQ(shown.cell, kChangedOption + 1) << "the changed option's text";
    ASSERT_TRUE(PressUntil(host::kPadB, [&] { return !settingWindow.IsOpen(); }));
    ASSERT_NO_FATAL_FAILURE(CloseTheExtraMenu());
    Mark("saw rule");

    // Removed by the owner: the room ends with its message, answered, and the member is back in
    // the search menu it found the room from.
    std::vector<int32_t> messages;
    const auto until = LoadedWaitUntil();
    while (RoomController().State() == CPlayerMatchController::kStateInRoom || IsNetworkDialogActive()) {
        ASSERT_LT(std::chrono::steady_clock::now(), until)
            << "player match " << RoomController().State() << " room " << Room().State() << " dialog " << Dialog();
        if (IsNetworkDialogActive() && (messages.empty() || messages.back() != Dialog())) messages.push_back(Dialog());
        if (IsNetworkDialogFullyOpen()) Press(host::kPadA);
        for (int f = 0; f < 10; ++f) Step();
    }
    EXPECT_EQ(messages, std::vector<int32_t>{43});
    EXPECT_TRUE(RunUntilLoaded([] { return RoomController().State() == CPlayerMatchController::kStateSearchMenu; }))
        << "player match " << RoomController().State();
    Mark("kicked");
}

// A room of three copies: the owner and the fighter ready themselves into the room's battle; the
// third member, queued (it comes in by the owner's lobby, as an invited player does), leaves the
// seats from the extra menu while the battle runs (its row 10 and the question 164): message 155
// reaches the owner, whose answer (156) ends the member's wait.
class RoomSpectatorCopy : public RoomWindowsCopy {
protected:
    static constexpr int32_t kLeaveSeatsSlot = 10;
    static constexpr int32_t kLeaveSeatsQuestion = 164;

    // Confirm on the room screen readies the local player; once both are, the online menu leaves
    // for the room's battle.
    void ReadyIntoTheBattle()
    {
        for (int f = 0; f < 10; ++f) Step();
        Press(host::kPadA);
        ASSERT_TRUE(RunUntilLoaded([] { return GetSceneState().sceneId != kSceneOnlineMenu; }))
            << "room " << Room().State() << " dialog " << Dialog();
    }
};

TEST_F(RoomSpectatorCopy, DISABLED_Owner)
{
    ASSERT_NO_FATAL_FAILURE(CreateRoomFromBoot("ROOM S"));
    Mark("room open", std::to_string(GetSteamSessionManager().CurrentLobby()));
    AwaitMark("Spectator", "in room");
    ASSERT_TRUE(RunUntilLoaded([] { return Room().Order().Count() == 3; }))
        << "order " << Room().Order().Count() << " room " << Room().State();
    Mark("all in");
    ASSERT_NO_FATAL_FAILURE(ReadyIntoTheBattle());
    Mark("in battle");
    AwaitMark("Spectator", "left seats");
    Mark("done");
}

TEST_F(RoomSpectatorCopy, DISABLED_Fighter)
{
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    AwaitMark("Owner", "room open");
    ASSERT_NO_FATAL_FAILURE(JoinTheFoundRoom("ROOM S"));
    Mark("in room");
    AwaitMark("Owner", "all in");
    ASSERT_NO_FATAL_FAILURE(ReadyIntoTheBattle());
    AwaitMark("Owner", "done");
}

TEST_F(RoomSpectatorCopy, DISABLED_Spectator)
{
    // The fighter takes the second seat first: the spectator joins only once it is in the room.
    WaitForMarkBeforeStart("Fighter", "in room");
    ASSERT_FALSE(HasFailure()) << "the fighter is in the room before the spectator joins";
    const std::string lobby = WaitForMarkBeforeStart("Owner", "room open");
    ASSERT_FALSE(lobby.empty());
    ASSERT_NO_FATAL_FAILURE(JoinTheLobbyFromBoot(std::stoull(lobby)));
    Mark("in room");
    AwaitMark("Owner", "in battle");
    ASSERT_TRUE(RunUntilLoaded([] { return IsRoomMatchState(Room().State()); }))
        << "room " << Room().State();
    // The extra menu offers the queued member the leave from the seats.
    Press(host::kPadStart);
    ASSERT_TRUE(RunUntil([] { return ExtraMenu().FadeState() == 2; }, 120))
        << "extra menu " << ExtraMenu().FadeState() << " scene " << GetSceneState().sceneId << " room " << Room().State();
    ASSERT_FALSE(ExtraMenu().IsHidden(kLeaveSeatsSlot));
    for (int i = 0; i < 12 && ExtraMenu().SelectedSlot() != kLeaveSeatsSlot; ++i) Press(host::kPadDown);
    ASSERT_EQ(ExtraMenu().SelectedSlot(), kLeaveSeatsSlot);
    Press(host::kPadA);
    ASSERT_TRUE(ExtraMenu().LeaveDialogOpen());
    ASSERT_TRUE(RunUntil([] { return Dialog() == kLeaveSeatsQuestion && IsNetworkDialogFullyOpen(); }, 120))
        << "dialog " << Dialog();
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([] { return !ExtraMenu().LeaveDialogOpen(); }, 120));
    EXPECT_EQ(ExtraMenu().GetResult(), CPlayerMatchExtraMenu::kItemLeaveSeats) << "the first choice leaves";
    EXPECT_EQ(GetNetworkLayerStatus().battleEndCode, 15);
    ASSERT_TRUE(RunUntilLoaded([] { return Room().Flags().spectateRequest == 0; }))
        << "the owner's answer to 155";
    Mark("left seats");
    AwaitMark("Owner", "done");
}

TEST(RoomWindowsCopies, AQueuedMemberLeavesTheSeatsDuringTheRoomsBattle)
{
    GameCopiesMeeting meeting;
    ASSERT_TRUE(meeting.Started());
    ASSERT_TRUE(meeting.Start("RoomSpectatorCopy", "Owner", "room owner"));
    ASSERT_TRUE(meeting.Start("RoomSpectatorCopy", "Fighter", "fighter"));
    ASSERT_TRUE(meeting.Start("RoomSpectatorCopy", "Spectator", "spectator"));
    meeting.ExpectEveryCopyPassed();
}

// The meeting: the service and both copies. Once the owner is alone in its room, the service loses
// its servers.
TEST(RoomWindowsCopies, AMemberSeesTheOwnersProfileAndItsRuleChangeIsRemovedAndTheOwnerLosesTheService)
{
    GameCopiesMeeting meeting;
    ASSERT_TRUE(meeting.Started());
    ASSERT_TRUE(meeting.Start("RoomWindowsCopy", "Owner", "room owner"));
    ASSERT_TRUE(meeting.Start("RoomWindowsCopy", "Member", "room member"));
    if (meeting.AwaitMark("Owner", "alone")) meeting.Hub().SetServerConnected(false);
    meeting.ExpectEveryCopyPassed();
}

}  // namespace
