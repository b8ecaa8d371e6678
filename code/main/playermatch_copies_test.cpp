// A player-match room between two game copies, each driven from boot with its own pads: the owner
// creates "ROOM A" from the room creation menu with two rules changed; the member first searches
// with the keyword "ROOM" and cancels while the search runs, then searches without it, finds the
// room in the found rooms' list with its panel, picks it and is admitted. Each then sees the other
// in the room: the member table, the floor's member tokens and fighter places, the member window's
// rows; a phrase the owner picks arrives in the member's chat log with its sound.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "code/main/gamecopies_scenario_fixture.h"
#include "code/scene/networkmenucs/inroom/inroomwindows.h"
#include "code/scene/networkmenucs/netroominfopanel.h"
#include "code/scene/networkmenucs/netroomlistrow.h"
#include "code/scene/networkmenucs/playermatch/playermatchcontroller.h"
#include "code/scene/networkmenucs/playermatch/playermatchmenucontainer.h"
#include "code/scene/networkmenucs/playermatch/playermatchsearchmenu.h"
#include "code/scene/networkmenucs/playermatch/playermatchsearchrecords.h"
#include "code/scene/networkmenucs/playermatch/playermatchsearchresults.h"
#include "code/scene/networkmenucs/resources/screens/roomfloor.h"
#include "code/scene_sub/netwidgets/netroominfowindow.h"
#include "code/scene_sub/netwidgets/netroommemberwindow.h"
#include "network/match/sessionsearch.h"
#include "network/room/networkroom.h"
#include "platform/storefront/steamsession.h"
#include "platform/storefront/storefront.h"

namespace {

class PlayerMatchCopy : public GameCopyScenario {
protected:
    // The extra menu's row that leaves the room.
    static constexpr int32_t kLeaveRoomSlot = 11;
    // The phrase of the sample message table's first page that has a chime.
    static constexpr int32_t kChimePhrase = 1;

    static const CPlayerMatchController& Controller() { return RoomController(); }
    static CPlayerMatchRoomScreenProcess& Screen() { return RoomScreen(); }

    // Each frame: whether the versus flash showed on the room screen and the owner's chime played.
    void FrameDrawn() override
    {
        GameCopyScenario::FrameDrawn();
        if (GetPlayerMatchMenuContainer().RunsRoomScreen() && Screen().Layout().BigEffectVisible()) versusSeen_ = true;
        // A chime a member row asked for is loaded, then played (the slot's state 4).
        if (GetRoomInRoomWindows().chatSounds.slots[0].state == 4) ownerChimeLoaded_ = true;
    }
    bool versusSeen_ = false;
    bool ownerChimeLoaded_ = false;

    // Both members are in the table and on the floor, each once, the owner on row 0.
    void SeesBothMembers(int32_t localRow)
    {
        const CPlayerMatchSessionRecord& record = GetPlayerMatchSessionRecord();
        ASSERT_TRUE(RunUntilLoaded([&] { return record.members[1 - localRow].kind == RoomMemberEntry::kMember; }))
            << "the other member's row";
        EXPECT_EQ(record.members[localRow].kind, RoomMemberEntry::kMember);
        EXPECT_EQ(record.members[localRow].local, 1);
        EXPECT_EQ(record.members[localRow].grade, 6) << "the own row's line grade";
        EXPECT_EQ(record.members[1 - localRow].local, 0);
        ASSERT_TRUE(RunUntilLoaded([&] { return Screen().Layout().Floor().Member(1 - localRow).shown; }))
            << "the other member stands on the floor";
        EXPECT_TRUE(Screen().Layout().Floor().Member(localRow).shown);
        EXPECT_TRUE(RunUntilLoaded([&] { return versusSeen_; })) << "the versus flash for the seated pair";
        EXPECT_TRUE(RunUntil([&] { return Screen().Layout().VersusEffectVisible(); }, 60))
            << "the versus mark loops while both fighter places are taken";
        EXPECT_EQ(Screen().Layout().MemberWindow().Row(1 - localRow).kind, RoomMemberRowRecord::kMember)
            << "the member window's row of the other member";
    }
    // In the creation menu after the room name (row 1): row 3 from its default option 7 to 2, row 4
    // from option 0 to 1.
    void ChangeTwoRules()
    {
        for (int i = 0; i < 2; ++i) Press(host::kPadDown);
        for (int i = 0; i < 5; ++i) Press(host::kPadLeft);
        Press(host::kPadDown);
        Press(host::kPadRight);
    }
    // In the search menu with the cursor on the start row: the keyword row (row 2) takes the text.
    void TypeKeyword(const std::string& keyword)
    {
        ASSERT_NO_FATAL_FAILURE(TypeIntoTextRow(2, CPlayerMatchRootSearchMenuProcess::kKeywordCharacters, keyword));
    }
    // The found rooms show the owner's room: its row (owner, room name, one member of its limit,
    // the line's round trip once measured) and, slid in from the right edge in 7 frames, the panel
    // with the room's rules.
    void SeesTheOwnersRoomInTheList(const std::string& ownerName)
    {
        CPlayerMatchSearchResultProcess& results = GetPlayerMatchMenuContainer().Results();
        const CNetworkRoomInfoPanel& panel = results.infoPanel;
        // The panel slides in once the chosen room's details have come from the storefront.
        ASSERT_TRUE(RunUntilLoaded([&] { return panel.state >= CNetworkRoomInfoPanel::kSlidingIn; }))
            << "results " << results.state << " panel " << panel.state;
        const int32_t firstX = panel.X();
        int frames = 0;
        ASSERT_TRUE(RunUntil([&] { ++frames; return panel.state == CNetworkRoomInfoPanel::kOpen; }, 60));
        EXPECT_GT(firstX, 1000) << "the panel starts at the right edge";
        EXPECT_LE(frames, CNetworkRoomInfoPanel::kSlideFrames + 1);
        EXPECT_EQ(panel.X(), 0);
        const CPlayerMatchSearchResultEntry& row = results.rooms[0];
        EXPECT_EQ(row.roomName, "ROOM A");
        EXPECT_EQ(row.ownerName, ownerName);
        EXPECT_EQ(row.members, 1);
        EXPECT_EQ(CNetworkRoomListRow::MemberText(row.members, row.memberLimit), "1/" + std::to_string(row.memberLimit));
        ASSERT_TRUE(RunUntilLoaded([&] { return results.rooms[0].pingValue > 0; })) << "the owner's line is measured";
        // The owner's two changed rules came with the room; the panel lists the room-size order it
        // changed (rule 5, on row 4).
        EXPECT_EQ(row.rules[0], 2) << "row 3 at option 2";
        EXPECT_EQ(row.rules[5], 4) << "row 4 at option 1";
        ASSERT_TRUE(results.chosenRoom.IsComplete());
        EXPECT_TRUE(CNetworkRoomInfoPanel::IsRoomRuleShown(results.chosenRoom, 4));
        EXPECT_EQ(results.chosenRoom.rules[5], 4);
    }
    // With two members the first two of the order stand at the fighter places with their cards.
    void BothStandAtTheFighterPlaces()
    {
        const CPlayerMatchRoomFloor& floor = Screen().Layout().Floor();
        const RoomFloorPoint expected[2] = {{784, 575}, {1136, 575}};
        for (int32_t place = 0; place < 2; ++place) {
            const CRoomFloorCharacter& fighter = floor.Fighter(place);
            ASSERT_TRUE(RunUntilLoaded([&] { return fighter.active; })) << "fighter place " << place;
            EXPECT_EQ(int32_t(fighter.position.x), expected[place].x) << place;
            EXPECT_EQ(int32_t(fighter.position.y), expected[place].y) << place;
            // A card fades in once the room has the fighter's name, which the other copy sends.
            EXPECT_TRUE(RunUntilLoaded([&] { return Screen().Layout().FighterCard(place).state == CNetworkMemberPanel::kShown; }))
                << "fighter card " << place;
        }
    }
    // The left shoulder slides the member window in from x -2000 in 10 frames with both members'
    // rows; the member's own profile is not offered; cancel slides the window out and the room
    // takes the input again.
    void OpensTheMemberWindow(int32_t localRow)
    {
        const CNetworkRoomVisual& window = Screen().Layout().MemberWindow();
        Press(host::kPadLeftShoulder);
        ASSERT_EQ(Screen().State(), CPlayerMatchRoomScreenProcess::kInformation);
        ASSERT_TRUE(RunUntil([&] { return window.state == CNetworkRoomVisual::kSliding; }, 10)) << window.state;
        EXPECT_LT(window.SlideX(), -1000) << "the window starts far left";
        int frames = 0;
        ASSERT_TRUE(RunUntil([&] { ++frames; return window.state == CNetworkRoomVisual::kInput; }, 30));
        EXPECT_LE(frames, CNetworkRoomVisual::kSlideFrames + 1);
        EXPECT_EQ(window.SlideX(), 0);
        EXPECT_EQ(window.Row(0).kind, RoomMemberRowRecord::kMember);
        EXPECT_EQ(window.Row(1).kind, RoomMemberRowRecord::kMember);
        EXPECT_EQ(window.Row(2).kind == RoomMemberRowRecord::kMember, false);
        // The select button on the member's own row shows message 75 instead of a profile; once
        // it is closed the window takes the input again.
        for (int i = 0; i < kRoomMemberRows && window.Slot() != localRow; ++i) Press(host::kPadDown);
        ASSERT_EQ(window.Slot(), localRow);
        Press(host::kPadBack);
        ASSERT_TRUE(RunUntil([] { return Dialog() == 75 && IsNetworkDialogFullyOpen(); }, 120)) << "dialog " << Dialog();
        EXPECT_EQ(window.state, CNetworkRoomVisual::kProfile);
        EXPECT_FALSE(GetRoomInRoomWindows().extraMenu.MemberList().IsOpen()) << "no profile looked up";
        ASSERT_TRUE(PressUntil(host::kPadA, [&] { return window.state == CNetworkRoomVisual::kInput; }))
            << "window " << window.state << " dialog " << Dialog();
        EXPECT_FALSE(IsNetworkDialogActive());
        Press(host::kPadB);
        ASSERT_TRUE(RunUntil([] { return Screen().State() == CPlayerMatchRoomScreenProcess::kInput; }, 60));
    }
    // The member on the second fighter place is ready: its seat in the table, its token's ready
    // flash for that place, shown once.
    void SeesTheMemberReady()
    {
        const CPlayerMatchSessionRecord& record = GetPlayerMatchSessionRecord();
        ASSERT_TRUE(RunUntilLoaded([&] { return record.fighters[1].ready == 1; }))
            << "fighter seat 1 ready " << record.fighters[1].ready << " room " << GetNetworkRoom().State();
        const CRoomMemberToken& token = Screen().Layout().Floor().Member(1);
        ASSERT_TRUE(RunUntil([&] { return token.ready; }, 60));
        EXPECT_TRUE(token.readyEffect.loaded);
        EXPECT_EQ(token.readyEffect.side, 1);
        EXPECT_FALSE(Screen().Layout().Floor().Member(0).ready) << "the owner is not ready";
    }
    // The extra menu's last row leaves the room; its question (when `question` is not -1, that
    // message) is answered yes. The room screen fades back to the menu picture.
    void LeaveTheRoom(int32_t question)
    {
        CPlayerMatchExtraMenu& menu = GetRoomInRoomWindows().extraMenu;
        Press(host::kPadStart);
        ASSERT_TRUE(RunUntil([&] { return menu.FadeState() == 2; }, 60)) << "extra menu " << menu.FadeState();
        for (int i = 0; i < 12 && menu.SelectedSlot() != kLeaveRoomSlot; ++i) Press(host::kPadUp);
        ASSERT_EQ(menu.SelectedSlot(), kLeaveRoomSlot);
        Press(host::kPadA);
        if (question != -1) ASSERT_TRUE(RunUntil([&] { return Dialog() == question; }, 120)) << "dialog " << Dialog();
        // The room is left once the storefront's worker has left its lobby: the wait lasts until
        // then, up to the test's one limit.
        bool fadedToMenu = false;
        const auto until = LoadedWaitUntil();
        while (Controller().State() == CPlayerMatchController::kStateInRoom && std::chrono::steady_clock::now() < until) {
            if (IsNetworkDialogFullyOpen()) Press(host::kPadA);
            for (int f = 0; f < 10; ++f) {
                Step();
                fadedToMenu = fadedToMenu || Screen().Layout().State() == CPlayerMatchRoomVisual::kFadeInMenu;
            }
        }
        ASSERT_NE(Controller().State(), CPlayerMatchController::kStateInRoom)
            << "view " << Controller().RoomView().State() << " dialog " << Dialog();
        EXPECT_TRUE(fadedToMenu) << "the room faded back to the menu picture";
    }
    // The chat log's newest line (an empty line while the log is empty).
    static const ChatLogLine& LastChatLine()
    {
        static const ChatLogLine none;
        const CNetworkChatLog& log = GetChatLog();
        return log.Count() > 0 ? log.Line(log.Count() - 1) : none;
    }
};

TEST_F(PlayerMatchCopy, DISABLED_Owner)
{
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    ASSERT_NO_FATAL_FAILURE(OpenCreateMenu());
    ASSERT_NO_FATAL_FAILURE(TypeRoomName("ROOM A"));
    ASSERT_NO_FATAL_FAILURE(ChangeTwoRules());
    Press(host::kPadStart);
    ASSERT_NO_FATAL_FAILURE(RoomScreenTakesInput());
    EXPECT_TRUE(Controller().CreatedRoom());
    Mark("room open", GetOwnPersonaName());

    AwaitMark("Member", "in room");
    ASSERT_NO_FATAL_FAILURE(SeesBothMembers(0));
    ASSERT_NO_FATAL_FAILURE(BothStandAtTheFighterPlaces());
    Mark("saw member");
    AwaitMark("Member", "saw owner");

    // The right shoulder opens the message picker; the second phrase of its first page (with a
    // chime) is posted.
    CRoomMessageSelectWindow& picker = GetRoomInRoomWindows().messagePicker;
    Press(host::kPadRightShoulder);
    ASSERT_TRUE(RunUntil([&] { return picker.state == CRoomMessageSelectWindow::kOpen; }, 60)) << "picker " << picker.state;
    for (int f = 0; f < 10; ++f) Step();
    Press(host::kPadDown);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([&] { return picker.open == 0; }, 60));
    // The phrase goes out to the room's members, this copy among them, and comes back as a line
    // through the room's connection in its own time.
    ASSERT_TRUE(RunUntilLoaded([] { return LastChatLine().memberValid; })) << "the owner's own line";
    EXPECT_EQ(LastChatLine().phraseList, 0);
    EXPECT_EQ(LastChatLine().phraseNumber, kChimePhrase);
    Mark("posted");
    AwaitMark("Member", "read");
    AwaitMark("Member", "ready");
    ASSERT_NO_FATAL_FAILURE(SeesTheMemberReady());
    Mark("saw ready");

    // The member leaves: its row empties and its token goes from the floor.
    AwaitMark("Member", "left");
    const CPlayerMatchSessionRecord& record = GetPlayerMatchSessionRecord();
    EXPECT_TRUE(RunUntilLoaded([&] { return record.members[1].kind != RoomMemberEntry::kMember; }))
        << "the member's row";
    EXPECT_TRUE(RunUntilLoaded([] { return !Screen().Layout().Floor().Member(1).shown; })) << "the member's token";

    // The owner leaves its room (question 72) for the creation menu, then the online menu for the
    // title; the main menu saves what the menus remembered.
    ASSERT_NO_FATAL_FAILURE(LeaveTheRoom(72));
    ASSERT_TRUE(RunUntilLoaded([] { return Controller().State() == CPlayerMatchController::kStateCreateMenu; }))
        << "player match " << Controller().State();
    for (int f = 0; f < 10; ++f) Step();
    ASSERT_TRUE(PressUntil(host::kPadB, [] { return Menu().state == OnlineMenuState::kTopMenu && Menu().topMenu.mode.process.state == LobbyMenuState::kRootMenu; }))
        << "menu " << Menu().state << " player match " << Controller().State();
    ASSERT_NO_FATAL_FAILURE(LeaveFromTheTopMenu());
    ASSERT_NO_FATAL_FAILURE(ClosesToTheTitle());
    ASSERT_TRUE(RunUntilLoaded([] {
        return GetSceneState().sceneId == kSceneMainMenu || (GetSceneState().sceneId == kSceneTitle && IsTitleScriptRunning());
    })) << "scene " << GetSceneState().sceneId;
    for (int f = 0; f < 40; ++f) Step();
    ASSERT_TRUE(PressUntil(host::kPadA, [] { return GetSceneState().sceneId == kSceneMainMenu; }));
    ASSERT_TRUE(RunUntilLoaded([] { return CMainMenuCS::Instance().state == 3 && !IsSaveLoadBusy(); }));
    EXPECT_EQ(GetSystemDataChanged(), 0) << "the main menu saved";
}

// The owner starts the game again: its creation menu offers the room name it typed and the rules
// it chose, read from its save data; the start button creates a room with them, which a third
// player joins from the command line.
TEST_F(PlayerMatchCopy, DISABLED_OwnerAgain)
{
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    ASSERT_NO_FATAL_FAILURE(OpenCreateMenu());
    Press(host::kPadStart);
    ASSERT_TRUE(RunUntil([] { return Controller().State() == CPlayerMatchController::kStateCreating; }, 60))
        << "player match " << Controller().State();
    EXPECT_STREQ(GetCurrentRoomSettings().name, "ROOM A");
    EXPECT_EQ(GetCurrentRoomSettings().rules[0], 2) << "row 3 at option 2";
    EXPECT_EQ(GetCurrentRoomSettings().rules[5], 4) << "row 4 at option 1";

    // A third player starts the game on this room's lobby and comes in.
    ASSERT_NO_FATAL_FAILURE(RoomScreenTakesInput());
    Mark("room open", std::to_string(GetSteamSessionManager().CurrentLobby()));
    AwaitMark("Joiner", "in room");
    ASSERT_NO_FATAL_FAILURE(SeesBothMembers(0));
    // The owner's game ends at once, as a killed program does: it leaves nothing behind and tells
    // no one.
    Mark("ending");
    std::fflush(nullptr);
    std::_Exit(0);
}

// A player starts the game with "+connect_lobby <the owner's lobby>": the title goes to the online
// menu, which asks for a button of the player's pad (80); once signed in the player match joins
// that lobby (message 29) as a room joined by invitation and enters the owner's room.
TEST_F(PlayerMatchCopy, DISABLED_Joiner)
{
    const std::string lobby = WaitForMarkBeforeStart("OwnerAgain", "room open");
    ASSERT_FALSE(lobby.empty());
    ASSERT_NO_FATAL_FAILURE(JoinTheLobbyFromBoot(std::stoull(lobby)));
    Mark("in room");
    ASSERT_NO_FATAL_FAILURE(SeesBothMembers(1));

    // The owner's game is gone: the room is lost, its message shown and answered.
    AwaitMark("OwnerAgain", "ending");
    std::vector<int32_t> messages;
    const auto until = LoadedWaitUntil();
    while (Controller().State() == CPlayerMatchController::kStateInRoom || IsNetworkDialogActive()) {
        ASSERT_LT(std::chrono::steady_clock::now(), until)
            << "player match " << Controller().State() << " menu " << Menu().state << " dialog " << Dialog();
        if (IsNetworkDialogActive() && (messages.empty() || messages.back() != Dialog())) messages.push_back(Dialog());
        if (IsNetworkDialogFullyOpen()) Press(host::kPadA);
        for (int f = 0; f < 10; ++f) Step();
    }
    // The room's loss (room error -990) shows message 42; a room joined by invitation returns to
    // the player match's own menu, which waits for the next lobby.
    EXPECT_EQ(messages, std::vector<int32_t>{42});
    EXPECT_EQ(Controller().State(), CPlayerMatchController::kStateLobbyJoin);
    EXPECT_EQ(Menu().state, OnlineMenuState::kPlayerMatch);
}

TEST_F(PlayerMatchCopy, DISABLED_Member)
{
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    const std::string ownerName = AwaitMark("Owner", "room open");
    ASSERT_NO_FATAL_FAILURE(OpenSearchMenu());

    // The keyword "ROOM" typed into the keyword row goes into the search request; a cancel while the
    // search's message shows brings the search menu back.
    ASSERT_NO_FATAL_FAILURE(TypeKeyword("ROOM"));
    Press(host::kPadStart);
    ASSERT_TRUE(RunUntil([] {
        return Controller().State() >= CPlayerMatchController::kStateSearchRequested &&
               Controller().State() <= CPlayerMatchController::kStateSearching;
    }, 120)) << "player match " << Controller().State();
    EXPECT_EQ(Dialog(), 26);
    EXPECT_STREQ(GetRoomSettingDraft().search.keyword, "ROOM");
    // The search menu comes back once the storefront's worker has ended the cancelled search.
    Press(host::kPadB);
    ASSERT_TRUE(RunUntilLoaded([] { return Controller().State() == CPlayerMatchController::kStateSearchMenu; }))
        << "player match " << Controller().State() << " dialog " << Dialog();
    for (int f = 0; f < 10; ++f) Step();

    // Without a keyword the search finds the owner's room.
    ASSERT_NO_FATAL_FAILURE(TypeKeyword(""));
    Press(host::kPadStart);
    ASSERT_TRUE(RunUntilLoaded([] { return GetSearchResultTable().GetCount() > 0; }))
        << "player match " << Controller().State() << " dialog " << Dialog();
    EXPECT_STREQ(GetRoomSettingDraft().search.keyword, "");
    ASSERT_NO_FATAL_FAILURE(SeesTheOwnersRoomInTheList(ownerName));
    ASSERT_NO_FATAL_FAILURE(PickTheFirstFoundRoom());
    Mark("in room");

    ASSERT_NO_FATAL_FAILURE(SeesBothMembers(1));
    ASSERT_NO_FATAL_FAILURE(BothStandAtTheFighterPlaces());
    ASSERT_NO_FATAL_FAILURE(OpensTheMemberWindow(1));
    Mark("saw owner");
    AwaitMark("Owner", "saw member");

    // The owner's phrase arrives as the owner's line: its name and the phrase it picked, highlighted,
    // and its chime asked of the owner's row.
    AwaitMark("Owner", "posted");
    ASSERT_TRUE(RunUntilLoaded([] { return LastChatLine().memberValid; })) << "the owner's line";
    const ChatLogLine& line = LastChatLine();
    EXPECT_EQ(line.memberId, GetPlayerMatchSessionRecord().members[0].accountId);
    EXPECT_STREQ(line.text, GetPlayerMatchSessionRecord().members[0].name.c_str());
    EXPECT_EQ(line.phraseList, 0);
    EXPECT_EQ(line.phraseNumber, kChimePhrase);
    // The chime's sound loads on a loader thread before it plays.
    EXPECT_TRUE(RunUntilLoaded([&] { return ownerChimeLoaded_; })) << "the owner's row loaded the chime and played it";
    Mark("read");

    // The member, on the second fighter place, presses confirm: it is ready.
    for (int f = 0; f < 10; ++f) Step();
    Press(host::kPadA);
    ASSERT_NO_FATAL_FAILURE(SeesTheMemberReady());
    Mark("ready");
    AwaitMark("Owner", "saw ready");

    // The member leaves the room it found by searching: the room fades back to the menu picture and
    // the search menu opens again.
    ASSERT_NO_FATAL_FAILURE(LeaveTheRoom(-1));
    EXPECT_TRUE(RunUntilLoaded([] { return Controller().State() == CPlayerMatchController::kStateSearchMenu; }))
        << "player match " << Controller().State();
    Mark("left");
}

// The meeting: the service and both copies.
TEST(PlayerMatchCopies, AMemberFindsTheOwnersRoomAndJoinsItTheOwnersMenuKeepsItsRoomAndAThirdPlayerJoinsByLobby)
{
    GameCopiesMeeting meeting;
    ASSERT_TRUE(meeting.Started());
    ASSERT_TRUE(meeting.Start("PlayerMatchCopy", "Owner", "room owner"));
    ASSERT_TRUE(meeting.Start("PlayerMatchCopy", "Member", "room member"));
    meeting.ExpectEveryCopyPassed();
    ASSERT_TRUE(meeting.Start("PlayerMatchCopy", "OwnerAgain", "room owner"));
    ASSERT_TRUE(meeting.Start("PlayerMatchCopy", "Joiner", "lobby joiner"));
    meeting.ExpectEveryCopyPassed();
}

}  // namespace
