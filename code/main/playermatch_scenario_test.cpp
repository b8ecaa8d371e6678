// The player match's room search from boot over the in-process storefront hub: another user of the
// hub has made a player-match room; the player goes online, opens the player match's room search,
// searches, sees that room among the found rooms, picks it, joins its session and enters it.
#include <gtest/gtest.h>

#include "code/main/drawntexts_fixture.h"
#include "code/scene/networkmenucs/ranking/playerinfopanel.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "code/main/onlinemenu_scenario_fixture.h"
#include "code/padinput/padscreenwords.h"
#include "code/savedata/savedatanetwork.h"
#include "code/scene/networkmenucs/playermatch/playermatchcreatemenu.h"
#include "code/scene/networkmenucs/inroom/inroomwindows.h"
#include "code/scene/networkmenucs/networkmenuexit.h"
#include "code/scene/networkmenucs/playermatch/playermatchcontroller.h"
#include "code/scene/networkmenucs/playermatch/playermatchmenucontainer.h"
#include "code/scene/networkmenucs/playermatch/playermatchsearchrecords.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "network/match/matchrecords.h"
#include "network/match/matchsession.h"
#include "network/match/sessionsearch.h"
#include "network/room/networkroom.h"
#include "network/room/roombattle.h"
#include "network/room/sessionclientcontext.h"
#include "network/room/sessionsequence.h"
#include "network/transport/netframe.h"
#include "platform/sessions/pingmanager.h"
#include "platform/sessions/sessionmanager.h"
#include "platform/storefront/networkhub.h"
#include "platform/storefront/steamsession.h"

namespace {

class PlayerMatchScenario : public OnlineMenuScenarioFixture {
protected:
    template <typename F>
    auto AsHost(F&& routine)
    {
        return host_->As([&] {
            SessionClientBinding binding(hostClient_);
            return routine();
        });
    }

    void TearDown() override
    {
        if (host_ != nullptr) {
            AsHost([] {
                GetNetwork().Session().GetJoinedRoomManager().Abandon();
                GetNetwork().StopNetworkServices();
            });
        }
        gameClient_.reset();
        OnlineMenuScenarioFixture::TearDown();
    }
    // Each frame the other user's storefront callbacks and network frame run too.
    void FrameDrawn() override
    {
        if (Menu().state == OnlineMenuState::kPlayerMatch && Menu().playerMatch.Controller().State() == CPlayerMatchController::kStateSearchMenu &&
            SearchRowsDrawn())
            searchRowsDrawn_ = true;
        OnlineMenuScenarioFixture::FrameDrawn();
        if (host_ != nullptr) {
            AsHost([] {
                SteamAPI_RunCallbacks();
                PerFrameNetworkUpdate();
            });
        }
    }
    // The search menu's nine rows are on screen: each row's cursor bar (512 x 32 from x 384), the
    // start row's at y 112 and the setting rows' every 40 pixels from y 172.
    static bool SearchRowsDrawn()
    {
        int rowsFound = 0;
        for (const DRAW_PRIM* p : CollectDrawPrims(nullptr)) {
            if (p->kind != DPK_SCREEN_QUAD) continue;
            const long x = std::lround(p->screen[0].x), y = std::lround(p->screen[0].y);
            const long width = std::lround(p->screen[3].x) - x, height = std::lround(p->screen[3].y) - y;
            if (x != 384 || width != 512 || height != 32) continue;
            for (int row = 0; row < 9; ++row)
                if (y == (row == 0 ? 112 : 132 + 40 * row)) ++rowsFound;
        }
        return rowsFound == 9;
    }
    // The other user signs in beside the game and makes a player-match room of its own.
    void HostMakesARoom()
    {
        // The game's thread works on the program's own session client while the other user's
        // threads (started as that user, so bound to its client) run beside it.
        gameClient_.emplace(ThreadBoundContext<CSessionClientContext>::Program());
        host_ = &world_.Add("room owner");
        AsHost([] {
            CNetwork& network = GetNetwork();
            // The game holds the process's services; this user's session layer is set up as
            // their start does it.
            if (network.StartNetworkServices() != 0) {
                CSessionManager& session = network.Session();
                session.SetUserContext(1);
                session.SetSignalingObserver();
                GetSignalingP2PPingManager().Bind(&session.GetSignalingManager(), &session.GetJoinedRoomManager());
            }
            network.RegisterOwnUser();
            network.Session().RegisterSignaling();
            CPlayerMatchRoomSettings& settings = GetCurrentRoomSettings();
            settings.Reset();
            settings.SetRoomName("ROOM A");
            GetRoomSettingDraft().Reset();
            GetRoomSettingDraft().maxMembers = 4;
            GetMatchSession().onlineMode = 2;
            SessionClient().sequence.StartCreate();
            OnlineMenuSessionOpenFlag() = 1;
        });
        ASSERT_TRUE(RunUntilLoaded([this] { return !AsHost([] { return SessionClient().sequence.Update(); }); }));
        AsHost([] { ASSERT_EQ(SessionClient().sequence.state, CSessionSequence::kDone); });
    }

    std::optional<SessionClientBinding> gameClient_;
    SessionTestUser* host_ = nullptr;
    bool searchRowsDrawn_ = false;
    CSessionClientContext hostClient_;
};

TEST_F(PlayerMatchScenario, TheRoomSearchListsAnotherUsersRoomAndJoinsTheOnePicked)
{
    CDrawnTextRecorder texts;
    texts.SetScreen("room search");
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    ASSERT_NO_FATAL_FAILURE(HostMakesARoom());

    // The player-match sub-menu's second entry searches rooms.
    ASSERT_NO_FATAL_FAILURE(OpenSearchMenu());
    const CPlayerMatchController& controller = Menu().playerMatch.Controller();
    EXPECT_TRUE(searchRowsDrawn_) << "the search menu's rows are drawn";
    // The start button searches with the menu's conditions: message 26 while the search runs.
    Press(host::kPadStart);
    ASSERT_TRUE(RunUntil([&] { return controller.State() == CPlayerMatchController::kStateSearching; }, 600))
        << "player match " << controller.State();
    EXPECT_EQ(Dialog(), 26);
    // The found rooms open with the other user's room on its first row.
    ASSERT_TRUE(RunUntilLoaded([&] { return GetSearchResultTable().GetCount() > 0; }))
        << "player match " << controller.State() << " dialog " << Dialog();
    EXPECT_EQ(controller.State(), CPlayerMatchController::kStateRoomList);
    const CPlayerMatchSearchResultEntry& row = GetSearchResultTable().entries[0];
    EXPECT_EQ(row.roomName, "ROOM A");
    EXPECT_EQ(row.memberLimit, 4);
    EXPECT_EQ(row.ownRoom, 0);
    // Once the owner's line is measured the room can be picked: message 29 while it is joined.
    for (int t = 0; t < 100 && controller.State() != CPlayerMatchController::kStateJoining; ++t) {
        Press(host::kPadA);
        for (int f = 0; f < 8 && controller.State() != CPlayerMatchController::kStateJoining; ++f) Step();
    }
    ASSERT_EQ(controller.State(), CPlayerMatchController::kStateJoining)
        << "available " << row.IsAvailable() << " unavailable " << int(row.unavailable[0]) << int(row.unavailable[1])
        << int(row.unavailable[2]);
    EXPECT_EQ(Dialog(), 29);
    EXPECT_EQ(controller.ReturnKind(), CPlayerMatchController::kReturnSearch);
    // The session is joined and the room entered as a member; its owner here is only a session of
    // the hub, so the room stays in its set-up with the message open.
    ASSERT_TRUE(RunUntilLoaded([&] { return controller.State() != CPlayerMatchController::kStateJoining; }));
    EXPECT_EQ(controller.State(), CPlayerMatchController::kStateEnteringRoom) << "dialog " << Dialog();
    EXPECT_FALSE(controller.CreatedRoom());
    EXPECT_EQ(GetNetworkRoom().OpenFlags() & CNetworkRoom::kOpenOwner, 0u);
    // Every text drawn on the way reads as words of the game's own.
    for (const std::string& text : texts.Unreadable()) ADD_FAILURE() << "unreadable text on " << text;
    for (const std::string& pair : texts.Overlapping()) ADD_FAILURE() << "texts over each other on " << pair;
}

// A lobby join asked for at the top menu (an invitation, or a lobby named on the command line) for
// another user's room: the player match joins it (message 29) as a room joined by invitation and
// enters the room.
TEST_F(PlayerMatchScenario, AJoinRequestForAnotherUsersLobbyJoinsItsRoom)
{
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    ASSERT_NO_FATAL_FAILURE(HostMakesARoom());
    const uint64_t lobby = AsHost([] { return GetSteamSessionManager().CurrentLobby(); });
    ASSERT_NE(lobby, 0u);
    RequestPendingLobbyJoin(lobby);
    const CPlayerMatchController& controller = Menu().playerMatch.Controller();
    ASSERT_TRUE(RunUntilLoaded([&] { return controller.State() == CPlayerMatchController::kStateJoining; }))
        << "state " << Menu().state << " player match " << controller.State();
    EXPECT_EQ(Dialog(), 29);
    EXPECT_EQ(controller.ReturnKind(), CPlayerMatchController::kReturnInvitation);
    ASSERT_TRUE(RunUntilLoaded([&] { return controller.State() != CPlayerMatchController::kStateJoining; }));
    EXPECT_EQ(controller.State(), CPlayerMatchController::kStateEnteringRoom) << "dialog " << Dialog();
    EXPECT_FALSE(controller.CreatedRoom());
}

// A cancel while the search's message is still opening closes the message once it can and leaves
// the search: the search menu opens again.
TEST_F(PlayerMatchScenario, ACancelWhileSearchingClosesTheMessageAndOpensTheSearchMenuAgain)
{
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    ASSERT_NO_FATAL_FAILURE(OpenSearchMenu());
    const CPlayerMatchController& controller = Menu().playerMatch.Controller();
    Press(host::kPadStart);
    ASSERT_TRUE(RunUntil([&] {
        return controller.State() >= CPlayerMatchController::kStateSearchRequested &&
               controller.State() <= CPlayerMatchController::kStateSearching;
    }, 120)) << "player match " << controller.State();
    EXPECT_EQ(Dialog(), 26);
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([&] { return controller.State() == CPlayerMatchController::kStateSearchMenu; }, 600))
        << "player match " << controller.State() << " dialog " << Dialog();
}

// A search that finds no room: the room list shows the no-room notice (77 when the search ended
// before the list opened, else 78); closing it leaves the search and opens the search menu again.
TEST_F(PlayerMatchScenario, ASearchThatFindsNoRoomShowsTheNoticeAndOpensTheSearchMenuAgain)
{
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    ASSERT_NO_FATAL_FAILURE(OpenSearchMenu());
    const CPlayerMatchController& controller = Menu().playerMatch.Controller();
    Press(host::kPadStart);
    ASSERT_TRUE(RunUntil([&] {
        return controller.State() == CPlayerMatchController::kStateRoomList && (Dialog() == 77 || Dialog() == 78);
    }, 6000)) << "player match " << controller.State() << " dialog " << Dialog();
    EXPECT_EQ(GetSearchResultTable().GetCount(), 0);
    for (int t = 0; t < 60 && controller.State() == CPlayerMatchController::kStateRoomList; ++t) {
        Press(host::kPadA);
        for (int f = 0; f < 8 && controller.State() == CPlayerMatchController::kStateRoomList; ++f) Step();
    }
    ASSERT_TRUE(RunUntil([&] { return controller.State() == CPlayerMatchController::kStateSearchMenu; }, 600))
        << "player match " << controller.State() << " dialog " << Dialog();
    EXPECT_EQ(Menu().state, OnlineMenuState::kPlayerMatch);
}

// A room of one's own from boot: the player creates a room and the room screen opens on it with
// the player standing at the first fighter place; the extra menu opens over it, its member list
// opens and closes, and leaving the room fades the screen back to the menu and brings the player
// back to the room creation menu.
TEST_F(PlayerMatchScenario, ACreatedRoomShowsTheRoomScreenItsMenuAndMemberListAndLeavesToTheCreateMenu)
{
    CDrawnTextRecorder texts;
    texts.SetScreen("room");
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    ASSERT_NO_FATAL_FAILURE(OpenCreateMenu());
    const CPlayerMatchController& controller = Menu().playerMatch.Controller();
    // A line left in the room log from an earlier room is gone once the new room is created.
    GetRoomInRoomWindows().messageLog.Add("earlier", "an earlier room's line");
    GetChatLog().AddNotice(ChatLogStamp{}, "earlier", -1, -1);
    // Row 1's text entry starts on the offered name (the persona name cut to 16); it is erased and
    // "ROOM A" typed on the keyboard. Row 3 (the room size) goes from its default option 7 to
    // option 2; the start button creates the room with the typed name and the menu's rule words.
    ASSERT_NO_FATAL_FAILURE(TypeRoomName("ROOM A"));
    for (int i = 0; i < 2; ++i) Press(host::kPadDown);
    for (int i = 0; i < 5; ++i) Press(host::kPadLeft);
    Press(host::kPadStart);
    ASSERT_TRUE(RunUntil([&] { return controller.State() == CPlayerMatchController::kStateCreating; }, 60));
    EXPECT_EQ(Dialog(), 28);
    EXPECT_EQ(GetCurrentRoomSettings().rules[0], 2);
    EXPECT_STREQ(GetCurrentRoomSettings().name, "ROOM A");
    ASSERT_TRUE(RunUntilLoaded([&] { return controller.State() == CPlayerMatchController::kStateInRoom; }))
        << "player match " << controller.State() << " room " << GetNetworkRoom().State();

    // The room screen runs in the transition scene and takes the input once it has faded in.
    EXPECT_EQ(GetRoomInRoomWindows().messageLog.Count(), 0);
    EXPECT_EQ(GetChatLog().Count(), 0) << "the chat log starts empty in each room";
    EXPECT_TRUE(GetRoomInRoomWindows().chatWindow.frameLoaded) << "the chat window's frame";
    CPlayerMatchMenuContainer& container = GetPlayerMatchMenuContainer();
    CPlayerMatchRoomScreenProcess& screen = container.RoomScreen();
    ASSERT_TRUE(RunUntil([&] { return screen.State() == CPlayerMatchRoomScreenProcess::kInput && screen.Settled(); }, 600))
        << "room screen " << screen.State() << " view " << controller.RoomView().State();
    EXPECT_TRUE(container.RunsRoomScreen());
    EXPECT_EQ(controller.RoomView().State(), CPlayerMatchRoomView::kRunning);
    EXPECT_EQ(screen.Layout().State(), CPlayerMatchRoomVisual::kShown);
    // The owner is alone: its own row, grade 6, and it stands at the first fighter place.
    const CPlayerMatchSessionRecord& record = GetPlayerMatchSessionRecord();
    EXPECT_EQ(record.members[0].kind, RoomMemberEntry::kMember);
    EXPECT_EQ(record.members[0].grade, 6);
    EXPECT_EQ(record.members[0].local, 1);
    const CRoomFloorCharacter& place = screen.Layout().Floor().Fighter(0);
    EXPECT_TRUE(place.active);
    EXPECT_EQ(int(place.position.x), 784);
    EXPECT_EQ(int(place.position.y), 575);
    EXPECT_EQ(screen.Layout().FighterCard(0).state, CNetworkMemberPanel::kShown) << "the owner's fighter card";
    // The owner's figure also stands in the floor's reflection, its feet on the layer's baseline;
    // the room screen rendered the layer and emptied its list in the same frame.
    const CNetworkAvatarReflectionLayer& reflection = GetNetworkAvatarReflectionLayer();
    EXPECT_EQ(reflection.baseline, 575);
    ASSERT_NE(reflection.GetList(), nullptr);
    EXPECT_EQ(reflection.GetList()->nextFree, 0);
    const CRoomMemberToken& owner = screen.Layout().Floor().Member(0);
    EXPECT_TRUE(owner.shown);
    EXPECT_TRUE(owner.iconPart.entrance.loaded) << "the owner arrived on the floor with a flash";

    // The left shoulder button (game button 5) slides the member window in from the left over ten
    // frames; the cancel button slides it out and the room takes the input again.
    CNetworkRoomVisual& window = screen.Layout().MemberWindow();
    Press(host::kPadLeftShoulder);
    ASSERT_EQ(screen.State(), CPlayerMatchRoomScreenProcess::kInformation);
    ASSERT_TRUE(RunUntil([&] { return window.state == CNetworkRoomVisual::kInput; }, 30)) << "window " << window.state;
    EXPECT_EQ(window.SlideX(), 0);
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(window.Row(0).kind, RoomMemberRowRecord::kMember) << "the owner's row";
    EXPECT_TRUE(window.Row(0).name.valid);
    EXPECT_NE(GetRoomMemberRowDrawers().avatarFrame, nullptr) << "the room screen installed the rows' drawers";
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([&] { return screen.State() == CPlayerMatchRoomScreenProcess::kInput; }, 60))
        << "window " << window.state << " screen " << screen.State();
    EXPECT_FALSE(window.visible);

    // The right shoulder (game button 4) opens the message picker over the room; cancel closes it.
    CRoomMessageSelectWindow& picker = GetRoomInRoomWindows().messagePicker;
    EXPECT_FALSE(IsNetworkDialogActive()) << "the window's cancel asked nothing of the room";
    Press(host::kPadRightShoulder);
    ASSERT_TRUE(RunUntil([&] { return picker.open != 0; }, 10));
    for (int f = 0; f < 20; ++f) Step();
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([&] { return picker.open == 0; }, 60));
    for (int f = 0; f < 10; ++f) Step();

    // The extra menu opens with the start button; its first row is the member list.
    CPlayerMatchExtraMenu& menu = GetRoomInRoomWindows().extraMenu;
    Press(host::kPadStart);
    ASSERT_TRUE(RunUntil([&] { return menu.FadeState() == 2; }, 60)) << "extra menu " << menu.FadeState();
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([&] { return menu.MemberList().IsOpen(); }, 60));
    for (int f = 0; f < 20; ++f) Step();
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([&] { return !menu.MemberList().IsOpen(); }, 120));
    // The second row lists the members to look at their profiles: confirm on the owner's own seat
    // opens the information panel while the profile downloads; cancel closes panel, then list. (The
    // owner is alone in its room, so no other member's profile is reachable here.)
    Press(host::kPadDown);
    ASSERT_EQ(menu.SelectedSlot(), 1);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([&] { return menu.MemberList().IsOpen() && menu.MemberList().window.state == 2; }, 60));
    EXPECT_EQ(menu.MemberList().mode, CPlayerMatchMemberList::kModeProfile);
    Press(host::kPadA);
    ASSERT_TRUE(menu.MemberList().ProfilePanelOpen());
    const CNetworkPlayerInfoPanel& panel = *menu.MemberList().profile.panel;
    // The signed-in owner's profile is in its cloud slot: it downloads and the pages show.
    using enum PlayerInfoPanelState;
    ASSERT_TRUE(RunUntil([&] { return panel.state == kShowingPages || panel.state == kDownloadFailed || panel.state == kDownloadRefused; }, 600))
        << "panel " << int(panel.state);
    EXPECT_EQ(panel.state, kShowingPages) << "the downloaded profile decoded";
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([&] { return !menu.MemberList().ProfilePanelOpen(); }, 60));
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([&] { return !menu.MemberList().IsOpen(); }, 120));
    // The fifth row changes the room's rules: the pick list of ten rule rows and the apply and
    // cancel buttons opens on the room's rules; only the buttons can be taken, left and right step
    // the rule under the cursor, and cancel closes the list with the rules as they were.
    for (int i = 0; i < 12 && menu.SelectedSlot() != 4; ++i) Press(host::kPadDown);
    ASSERT_EQ(menu.SelectedSlot(), 4);
    Press(host::kPadA);
    ASSERT_TRUE(menu.SettingChangeOpen());
    const CNetworkRoomSettingList& rules = menu.SettingList();
    ASSERT_TRUE(RunUntil([&] { return rules.State() == CNetworkRoomSettingList::kActive; }, 60)) << "list " << rules.State();
    const CNetworkOptionList& ruleList = rules.List();
    ASSERT_EQ(ruleList.EntryCount(), 12);
    EXPECT_EQ(ruleList.VisibleRows(), 13) << "all twelve rows show without a scroll bar";
    for (int32_t row = 0; row < 12; ++row) EXPECT_EQ(ruleList.IsSelectable(row), row >= 10) << "row " << row;
    EXPECT_EQ(ruleList.entries[0].label, "Connection");
    EXPECT_EQ(rules.Visual().x, 640);
    EXPECT_EQ(rules.Visual().y, 76);
    EXPECT_EQ(rules.Visual().state, SettingListVisualState::kShown) << "the window is shown";
    const int32_t roomSize = GetCurrentRoomSettings().rules[6];
    const int32_t before = rules.GetItemValue(0);
    EXPECT_EQ(rules.GetRuleValue(0), roomSize) << "row 0 starts on the room's rule";
    Press(host::kPadRight);
    EXPECT_EQ(rules.GetItemValue(0), (before + 1) % 5);
    Press(host::kPadA);
    EXPECT_EQ(rules.State(), CNetworkRoomSettingList::kActive) << "a rule row cannot be taken";
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([&] { return !menu.SettingChangeOpen(); }, 120)) << "list " << rules.State();
    EXPECT_EQ(GetCurrentRoomSettings().rules[6], roomSize) << "a cancel changes nothing";
    EXPECT_EQ(menu.FadeState(), 2);
    for (int i = 0; i < 12 && menu.SelectedSlot() != 1; ++i) Press(host::kPadUp);
    Press(host::kPadUp);
    // The menu's last row leaves the room: the owner's question (72) answered yes.
    Press(host::kPadUp);
    ASSERT_EQ(menu.SelectedSlot(), 11);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([] { return Dialog() == 72; }, 120)) << "dialog " << Dialog();
    for (int t = 0; t < 60 && controller.State() == CPlayerMatchController::kStateInRoom && Dialog() == 72; ++t) {
        Press(host::kPadA);
        for (int f = 0; f < 10; ++f) Step();
    }
    // The room screen fades back to the menu before the player match leaves the room.
    ASSERT_TRUE(RunUntil([&] { return controller.State() != CPlayerMatchController::kStateInRoom; }, 600))
        << "view " << controller.RoomView().State() << " screen " << screen.State() << " room " << GetNetworkRoom().State()
        << " dialog " << Dialog() << " menu " << menu.FadeState() << " problem " << GetNetworkProblemKind()
        << " end " << GetNetworkLayerStatus().battleEndCode;
    EXPECT_EQ(controller.RoomView().State(), CPlayerMatchRoomView::kLeft);
    EXPECT_FALSE(container.RunsRoomScreen());
    // The room was made from the creation menu: the player is back there, its rows and the typed
    // name remembered in the network save block (row 3's slot holds option 2).
    EXPECT_TRUE(RunUntil([&] { return controller.State() == CPlayerMatchController::kStateCreateMenu; }, 600))
        << "player match " << controller.State();
    EXPECT_EQ(GetSaveDataNetwork().GetListValue(CSaveDataNetwork::kListA, 0), 2);
    uint8_t savedName[CSaveDataNetwork::kTextSize] = {};
    ASSERT_TRUE(GetSaveDataNetwork().GetCurrentText(1, savedName));
    EXPECT_STREQ(reinterpret_cast<const char*>(savedName), "ROOM A");
    // Every text drawn on the way reads as words of the game's own.
    for (const std::string& text : texts.Unreadable()) ADD_FAILURE() << "unreadable text on " << text;
    for (const std::string& pair : texts.Overlapping()) ADD_FAILURE() << "texts over each other on " << pair;
}

// The owner of a created room chooses the extra menu's training: its own request (119) is
// acknowledged (120) through its own queue, and the player match leaves the online menu for the
// character select of free play (scene 24) with the way back armed; the room goes on meanwhile.
// Back through the main menu's "Online", the online menu takes the member into its room again.
TEST_F(PlayerMatchScenario, TheExtraMenusTrainingLeavesTheRoomForFreePlayAndTheOnlineMenuTakesTheMemberBack)
{
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    ASSERT_NO_FATAL_FAILURE(OpenCreateMenu());
    const CPlayerMatchController& controller = Menu().playerMatch.Controller();
    Press(host::kPadStart);
    ASSERT_TRUE(RunUntilLoaded([&] { return controller.State() == CPlayerMatchController::kStateInRoom; }));
    CPlayerMatchRoomScreenProcess& screen = GetPlayerMatchMenuContainer().RoomScreen();
    ASSERT_TRUE(RunUntil([&] { return screen.State() == CPlayerMatchRoomScreenProcess::kInput && screen.Settled(); }, 600));

    // The extra menu's third row is the training.
    ASSERT_NO_FATAL_FAILURE(ChooseTheExtraMenusTraining());
    CNetworkRoom& room = GetNetworkRoom();
    EXPECT_EQ(room.Flags().inTraining, 1);
    EXPECT_EQ(room.Flags().trainingKind, RoomTrainingKind::kFromExtraMenu);
    EXPECT_EQ(GetOnlineMenuReturnRecord().active, 1) << "the way back is armed";
    for (int f = 0; f < 30; ++f) Step();
    EXPECT_EQ(room.State(), RoomState::kInRoom) << "the room goes on";

    // Character select's leave question (cancel, then yes) ends at the title; the main menu's
    // "Online" enters the online menu again, which takes the member back into its room.
    ASSERT_NO_FATAL_FAILURE(BackToOnlineThroughTheMainMenu());
    ASSERT_TRUE(RunUntilLoaded([&] { return Menu().state == OnlineMenuState::kPlayerMatch && controller.State() == CPlayerMatchController::kStateInRoom; }))
        << "menu " << Menu().state << " player match " << controller.State();
    EXPECT_EQ(room.Flags().inTraining, 0) << "the return went to the owner";
    EXPECT_EQ(GetOnlineMenuReturnRecord().active, 0);
    EXPECT_EQ(room.State(), RoomState::kInRoom);
}

}  // namespace
