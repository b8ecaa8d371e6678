// A room battle between two game copies, each driven from boot with its own pads: the owner creates
// "ROOM C", the member finds it and joins; both press confirm and are ready (sound 151). The
// room's match set-up runs between them (the first player's step-done message, the owner's
// broadcast of both players' entries), the match connection joins them, the online menu leaves for
// the room's battle, and the battle runs under the rollback session on both copies, which agree on
// every confirmed frame; the owner, the first player, fights on side 0 and knocks the member out.
// After the results both come back into the room through the title and the online menu's room
// entry, pass the room's return steps, and see the winner's seat play its win effect and the
// loser's its lose effect once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <array>
#include <string>
#include <vector>

#include "code/main/battlechecksums_fixture.h"
#include "code/main/fightingpad_fixture.h"
#include "code/main/gamecopies_scenario_fixture.h"
#include "code/scene/afterbattlescene.h"
#include "code/scene/charaselect/playerplate.h"
#include "code/scene/matchprep/vsload.h"
#include "code/scene/endmenu/vsendmenu.h"
#include "code/scene/networkmenucs/inroom/inroomwindows.h"
#include "code/scene_sub/netwidgets/netresulteffect.h"
#include "code/scene/networkmenucs/networkmenuexit.h"
#include "code/scene/networkmenucs/playermatch/playermatchcontroller.h"
#include "network/room/networkroom.h"
#include "network/transport/netframe.h"

namespace {

// Confirmed battle frames the copies compare.
constexpr int32_t kComparedFrames = 300;

class RoomBattleCopy : public BattleCopyScenario {
protected:
    // Each frame the room screen runs: the result effect each fighter seat starts (a part that
    // begins playing counts once).
    void FrameDrawn() override
    {
        GameCopyScenario::FrameDrawn();
        if (!GetPlayerMatchMenuContainer().RunsRoomScreen()) return;
        for (int32_t seat = 0; seat < 2; ++seat) {
            const CNetworkResultEffect& mark = RoomScreen().Layout().ResultMark(seat);
            const bool playing = (mark.kind == NetworkResultKind::kWin ? mark.win.state : mark.lose.state) == NetworkResultPartState::kPlaying;
            if (playing && !effectPlaying_[size_t(seat)]) effects_[size_t(seat)].push_back(mark.kind);
            effectPlaying_[size_t(seat)] = playing;
        }
    }
    std::array<std::vector<NetworkResultKind>, 2> effects_;
    std::array<bool, 2> effectPlaying_{};
    static CNetworkRoom& Room() { return GetNetworkRoom(); }

    // Both members are in the room's table.
    void SeesTheOtherMember(int32_t localRow)
    {
        const CPlayerMatchSessionRecord& record = GetPlayerMatchSessionRecord();
        ASSERT_TRUE(RunUntilLoaded([&] { return record.members[size_t(1 - localRow)].kind == RoomMemberEntry::kMember; }))
            << "the other member's row";
        ASSERT_TRUE(RunUntilLoaded([&] { return Room().Order().Count() >= 2; })) << "both in the play order";
        // The room's help line tells each of the two what it can do: play.
        constexpr int32_t kHelpPlayer = 27;
        const CNetworkMenuHelpBar& line = RoomScreen().Layout().HelpSequence().bar;
        EXPECT_TRUE(RunUntilLoaded([&] { return line.messageId == kHelpPlayer && line.state == NetworkPanelPhase::kShown; }))
            << "help line " << line.messageId << " state " << line.state;
    }

    // Confirm on the room screen: the local player is ready; then both are, and the room's match
    // set-up runs to the match connection and the online menu leaves for the battle.
    void ReadyIntoTheBattle(const std::string& other)
    {
        for (int f = 0; f < 10; ++f) Step();
        Press(host::kPadA);
        const int32_t position = Room().Order().OrderPosition(Room().LocalIndex());
        ASSERT_TRUE(RunUntilLoaded([&] { return Room().Order().SlotReady(position); }))
            << "own seat ready, room " << Room().State();
        Mark("ready");
        AwaitMark(other, "ready");
        int32_t highestState = 0, exitKind = 0;
        std::string trail;
        int32_t lastState = -100, lastDialog = -100, lastError = 0;
        ASSERT_TRUE(RunUntilLoaded(
            [&] {
                const auto state = static_cast<int32_t>(Room().State());
                highestState = std::max(highestState, state);
                if (GetNetworkMenuExitRequest().kind != 0) exitKind = GetNetworkMenuExitRequest().kind;
                if (state != lastState || Dialog() != lastDialog || static_cast<int32_t>(Room().ErrorCode()) != lastError) {
                    lastState = state, lastDialog = Dialog(), lastError = static_cast<int32_t>(Room().ErrorCode());
                    trail += " [room " + std::to_string(lastState) + " dialog " + std::to_string(lastDialog) + " error " +
                             std::to_string(lastError) + " match " + std::to_string(GetMatchSession().state) + "]";
                }
                return GetSceneState().sceneId != kSceneOnlineMenu;
            }))
            << "room " << Room().State() << " setup phase " << static_cast<int32_t>(Room().SetupPhase()) << " dialog " << Dialog() << trail;
        EXPECT_TRUE(heard_.count(151)) << "the both-ready sound";
        EXPECT_GE(highestState, static_cast<int32_t>(RoomState::kMatchStarting)) << "the match connection was made";
        EXPECT_EQ(exitKind, 7) << "the room's battle";
        // Both players' entries came to every member for the battle: the owner's broadcast (143),
        // which its set-up sends once the first player's step-done message (144) arrived.
        EXPECT_TRUE(Room().PlayerEntry(0).valid && Room().PlayerEntry(1).valid);
        bool versus = false, plates = false;
        ASSERT_TRUE(RunUntilLoaded(
            [&] {
                const bool onVersus = GetSceneState().sceneId == kSceneVersusLoad;
                versus = versus || onVersus;
                // The versus screen of an online match shows both players' card plates.
                plates = plates || (onVersus && GetPlateBoardMode() == 1 && GetVsSidePlate(0).IsReady() != 0 &&
                                    GetVsSidePlate(1).IsReady() != 0);
                return GetSceneState().sceneId == kSceneBattle && GetRollbackSession() != nullptr;
            }))
            << "scene " << GetSceneState().sceneId;
        EXPECT_TRUE(versus) << "the versus screen before the battle";
        EXPECT_TRUE(plates) << "both players' plates on the versus screen";
    }

    // The battle under the rollback session until it ends: the first player fights, the second
    // stands. The confirmed frames' checksums go to the other copy, whose must be the same.
    void PlayTheBattle(const std::string& other, bool fights)
    {
        const int32_t side = GetMatchStream().localSide;
        EXPECT_EQ(side, Room().Order().OrderPosition(Room().LocalIndex())) << "each player fights on its play-order side";
        std::ostringstream lines;
        int32_t next = 0;
        int32_t played = 0;
        const auto until = LoadedWaitUntil();
        while (GetSceneState().sceneId == kSceneBattle && std::chrono::steady_clock::now() < until) {
            const uint16_t pad = fights ? FightingPad(side, played++) : uint16_t(0);
            Step({pad});
            next = SharedBattleChecksums::TakeConfirmed(next, kComparedFrames, lines);
        }
        EXPECT_GT(next, kComparedFrames) << "confirmed only to frame " << next;
        ASSERT_NE(GetSceneState().sceneId, kSceneBattle) << "the battle never ended";
        Mark("checksums", lines.str());
        SharedBattleChecksums::ExpectSame(lines.str(), AwaitMark(other, "checksums"), kComparedFrames);
    }

    // Back in the room the winner's seat (the first player's, 0) plays its win effect and the
    // loser's seat its lose effect, each once. The seats' marks wait for the other member's
    // result to come back into the room, in that copy's own time.
    void SeesTheResultEffects()
    {
        const std::vector<NetworkResultKind> win{NetworkResultKind::kWin}, lose{NetworkResultKind::kLose};
        EXPECT_TRUE(RunUntilLoaded([&] { return !effects_[0].empty() && !effects_[1].empty(); })) << "no result effects";
        for (int f = 0; f < 200; ++f) Step();
        EXPECT_EQ(effects_[0], win) << "seat 0";
        EXPECT_EQ(effects_[1], lose) << "seat 1";
    }

    // After the battle: the end menu's results are confirmed, and the online menu takes the player
    // back into the room, whose screen takes the input again.
    void BackToTheRoom()
    {
        std::string trail;
        int32_t lastScene = -1, lastKind = -100;
        ASSERT_TRUE(RunUntilLoaded(
            [&] {
                const CVsEndMenu* menu = GetAfterBattleEndMenu().Menu();
                const int32_t kind = menu != nullptr ? menu->kind : -1;
                if (GetSceneState().sceneId != lastScene || kind != lastKind) {
                    lastScene = GetSceneState().sceneId, lastKind = kind;
                    trail += " [scene " + std::to_string(lastScene) + " end menu " + std::to_string(kind) + "]";
                }
                if (menu != nullptr && menu->inputOn && menu->windows[size_t(GetMatchStream().localSide)].frame > 30 &&
                    menu->windows[size_t(GetMatchStream().localSide)].frame % 20 == 0)
                    Press(host::kPadA);
                return GetSceneState().sceneId == kSceneOnlineMenu;
            }))
            << "scene " << GetSceneState().sceneId << trail;
        ASSERT_NO_FATAL_FAILURE(RoomScreenTakesInput());
        EXPECT_EQ(Menu().entryKind, NetworkMenuEntry::kAfterRoomMatch) << "the room after its battle";
        EXPECT_EQ(Room().Order().MemberAt(0), 0) << "the owner is the first player";
        // Both members pass the return steps' phase barriers and are in the room again.
        // The extra menu was closed by the menu's start and draws over the menu's screens.
        EXPECT_EQ(GetRoomInRoomWindows().extraMenu.Window().layer, CPlayerMatchExtraMenu::kRaisedLayer);
        EXPECT_EQ(GetRoomInRoomWindows().extraMenu.FadeState(), 0);
        EXPECT_TRUE(RunUntilLoaded([] { return Room().State() == RoomState::kInRoom; }))
            << "room " << Room().State() << " start pending " << int(Room().Flags().startPending) << " reset wait "
            << int(Room().Flags().resetWait) << " reentry " << int(Room().Flags().reentryWait) << " result wait "
            << int(Room().Flags().resultWait) << " spectate " << int(Room().Flags().spectateRequest) << " marks "
            << int(Room().Flags().resultMarks[0]) << int(Room().Flags().resultMarks[1]) << " standing " << Room().Flags().standing[0] << "/"
            << Room().Flags().standing[1] << " sync " << int(Room().SettingsSync().pending);
    }
};

TEST_F(RoomBattleCopy, DISABLED_Owner)
{
    ASSERT_NO_FATAL_FAILURE(CreateRoomFromBoot("ROOM C"));
    Mark("room open");
    AwaitMark("Member", "in room");
    ASSERT_NO_FATAL_FAILURE(SeesTheOtherMember(0));
    ASSERT_NO_FATAL_FAILURE(ReadyIntoTheBattle("Member"));
    ASSERT_NO_FATAL_FAILURE(PlayTheBattle("Member", true));
    ASSERT_NO_FATAL_FAILURE(BackToTheRoom());
    ASSERT_NO_FATAL_FAILURE(SeesTheResultEffects());
    Mark("done");
    AwaitMark("Member", "done");
}

TEST_F(RoomBattleCopy, DISABLED_Member)
{
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    AwaitMark("Owner", "room open");
    ASSERT_NO_FATAL_FAILURE(JoinTheFoundRoom("ROOM C"));
    Mark("in room");
    ASSERT_NO_FATAL_FAILURE(SeesTheOtherMember(1));
    ASSERT_NO_FATAL_FAILURE(ReadyIntoTheBattle("Owner"));
    ASSERT_NO_FATAL_FAILURE(PlayTheBattle("Owner", false));
    ASSERT_NO_FATAL_FAILURE(BackToTheRoom());
    ASSERT_NO_FATAL_FAILURE(SeesTheResultEffects());
    Mark("done");
    AwaitMark("Owner", "done");
}

// A player who quits the game in the middle of a room battle: the member's copy ends at once (its
// process is gone, as when the player closes the window). The owner's battle is taken away to the
// online menu, which takes the battle's end code as its after-battle choice. Which of the owner's
// checks sees the lost member first depends on the two copies' threads: the room's stop of its
// match (13, the member's seat emptied) brings the owner back into its room with the match-stopped
// notice; the lost rollback peer (16) shows the opponent-left notice and leaves the room.
class RoomBattleQuitCopy : public RoomBattleCopy {
protected:
    static constexpr int32_t kEndCodeMatchStopped = 13, kEndCodePeerLost = 16;
    static constexpr int32_t kNoticeMatchStopped = 45, kNoticeOpponentLeft = 48;

    void SeesTheOpponentLeaveAndReturns()
    {
        int32_t endCode = 0;
        std::string trail;
        int32_t lastEndCode = -1, lastScene = -1, lastDialog = -1, lastRoom = -100;
        const auto watch = [&] {
            const int32_t code = GetNetworkLayerStatus().battleEndCode;
            if (code != 0 && endCode == 0) endCode = code;
            const auto room = static_cast<int32_t>(Room().State());
            if (code != lastEndCode || GetSceneState().sceneId != lastScene || Dialog() != lastDialog || room != lastRoom) {
                lastEndCode = code, lastScene = GetSceneState().sceneId, lastDialog = Dialog(), lastRoom = room;
                trail += " [scene " + std::to_string(lastScene) + " end code " + std::to_string(code) + " dialog " +
                         std::to_string(lastDialog) + " room " + std::to_string(lastRoom) + "]";
            }
        };
        ASSERT_TRUE(RunUntilLoaded([&] {
            watch();
            return GetSceneState().sceneId != kSceneBattle;
        })) << "the battle went on without its opponent" << trail;
        ASSERT_TRUE(endCode == kEndCodeMatchStopped || endCode == kEndCodePeerLost) << trail;
        const int32_t notice = endCode == kEndCodeMatchStopped ? kNoticeMatchStopped : kNoticeOpponentLeft;
        ASSERT_TRUE(RunUntilLoaded([&] {
            watch();
            return GetSceneState().sceneId == kSceneOnlineMenu && Dialog() == notice && IsNetworkDialogFullyOpen();
        })) << "no notice " << notice << ":" << trail;
        EXPECT_EQ(Menu().entryKind, NetworkMenuEntry::kAfterRoomMatch) << "the room after its battle" << trail;
        EXPECT_EQ(GetNetworkLayerStatus().battleEndCode, 0) << "the menu took the end code";
        if (endCode == kEndCodeMatchStopped) {
            // The owner's room stays open: after the notice it is in the room again, alone.
            EXPECT_TRUE(RunUntilLoaded([] { return Room().State() == RoomState::kInRoom; }))
                << "room " << Room().State() << " prompt " << Room().AfterMatchPrompt();
            EXPECT_EQ(Room().Order().Count(), 1) << "the member's seat was emptied";
            EXPECT_EQ(RoomController().State(), CPlayerMatchController::kStateInRoom);
            return;
        }
        ASSERT_TRUE(PressUntil(host::kPadA, [] { return !IsNetworkDialogActive(); }));
        EXPECT_TRUE(RunUntilLoaded([] { return RoomController().State() == CPlayerMatchController::kStateCreateMenu; }))
            << "player match " << RoomController().State() << " dialog " << Dialog();
        EXPECT_EQ(Room().State(), RoomState::kIdle) << "the room was left";
        // The room creation menu is left for the online menu's top, which takes keys: the battle's
        // link went with the online session and nothing holds the way back.
        ASSERT_TRUE(RunUntil([] { return IsNetworkMenuHeaderSettled(); }, 120));
        for (int f = 0; f < 10; ++f) Step();
        Press(host::kPadB);
        CLobbyMatchProcess& process = Menu().topMenu.mode.process;
        ASSERT_TRUE(RunUntil([&] { return Menu().state == OnlineMenuState::kTopMenu && process.state == LobbyMenuState::kSubMenu; }, 600))
            << "state " << Menu().state << " player match " << RoomController().State() << " top menu " << process.state;
        Press(host::kPadB);
        ASSERT_EQ(process.state, LobbyMenuState::kRootMenu);
        ASSERT_NO_FATAL_FAILURE(LeaveFromTheTopMenu());
    }
};

TEST_F(RoomBattleQuitCopy, DISABLED_Owner)
{
    ASSERT_NO_FATAL_FAILURE(CreateRoomFromBoot("ROOM Q"));
    Mark("room open");
    AwaitMark("Member", "in room");
    ASSERT_NO_FATAL_FAILURE(SeesTheOtherMember(0));
    ASSERT_NO_FATAL_FAILURE(ReadyIntoTheBattle("Member"));
    AwaitMark("Member", "quit");
    ASSERT_NO_FATAL_FAILURE(SeesTheOpponentLeaveAndReturns());
}

TEST_F(RoomBattleQuitCopy, DISABLED_Member)
{
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    AwaitMark("Owner", "room open");
    ASSERT_NO_FATAL_FAILURE(JoinTheFoundRoom("ROOM Q"));
    Mark("in room");
    ASSERT_NO_FATAL_FAILURE(SeesTheOtherMember(1));
    ASSERT_NO_FATAL_FAILURE(ReadyIntoTheBattle("Owner"));
    for (int f = 0; f < 120; ++f) Step();
    // The player closes the game: nothing more goes out, the process simply ends.
    Mark("quit");
    std::_Exit(0);
}

// The meeting: the service and both copies.
TEST(RoomBattleCopies, BothReadyFightTheRoomBattleAndComeBackToTheRoom)
{
    GameCopiesMeeting meeting;
    ASSERT_TRUE(meeting.Started());
    ASSERT_TRUE(meeting.Start("RoomBattleCopy", "Owner", "room owner"));
    ASSERT_TRUE(meeting.Start("RoomBattleCopy", "Member", "room member"));
    meeting.ExpectEveryCopyPassed();
    // Both copies have the stages and characters the battle names: nothing was repaired.
    for (const char* role : {"Owner", "Member"}) {
        const std::string log = meeting.Log(role);
        const size_t repaired = log.find("; repaired");
        const size_t line = repaired == std::string::npos ? 0 : log.rfind('\n', repaired) + 1;
        EXPECT_EQ(repaired, std::string::npos) << role << " logged: " << log.substr(line, repaired - line);
    }
}

// The member quits the game during the battle; the owner is told and leaves the battle.
TEST(RoomBattleCopies, AMemberWhoQuitsDuringTheBattleLeavesTheOwnerToldAndOutOfIt)
{
    GameCopiesMeeting meeting;
    ASSERT_TRUE(meeting.Started());
    ASSERT_TRUE(meeting.Start("RoomBattleQuitCopy", "Owner", "room owner"));
    ASSERT_TRUE(meeting.Start("RoomBattleQuitCopy", "Member", "room member"));
    meeting.ExpectEveryCopyPassed();
}

}  // namespace
