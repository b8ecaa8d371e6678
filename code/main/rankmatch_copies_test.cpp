// A rank match between two game copies, each driven from boot with its own pads over the local
// storefront service with 60 ms of latency, jitter and loss: both go online, choose the rank match, its automatic
// search and start it from the setting menu. The searching notice shows; one copy's session is
// found by the other's search, which joins it; the matching dialog opens on both, both take the
// match, see the opponent's ready mark and reach the versus screen and the battle under the
// rollback session. There each plays a scripted pad that keeps changing, so the session's
// predictions fail and it rolls back; the copies then compare every confirmed frame.
// The copies compare the shared checksums of every confirmed frame (battlechecksums_fixture.h).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "code/main/battlechecksums_fixture.h"
#include "code/main/gamecopies_scenario_fixture.h"
#include "code/playerresult/playerunlocks.h"
#include "code/savedata/savedatanetwork.h"
#include "code/scene/networkmenucs/matching/matchingdialog.h"
#include "code/scene/networkmenucs/networkmenuloadingscene.h"
#include "network/match/matchsession.h"
#include "network/rollback/rollbackglue.h"

namespace {

// Confirmed battle frames the copies compare.
constexpr int32_t kComparedFrames = 600;

class RankMatchCopy : public BattleCopyScenario {
protected:

    // From boot to the rank match's automatic search, started from its setting menu.
    void StartAutoSearch()
    {
        ASSERT_NO_FATAL_FAILURE(EnterOnline());
        ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
        ASSERT_NO_FATAL_FAILURE(OpenMatchingFromTopMenu(1, 1));
        ASSERT_NO_FATAL_FAILURE(ChooseRootEntry(0));
        // The start button stores the set as it stands and searches.
        const int32_t shown = SettingMenu().list.GetOption(1);
        Press(host::kPadStart);
        EXPECT_EQ(GetSaveDataNetwork().GetListValue(CSaveDataNetwork::kListA, 1), shown);
        ASSERT_TRUE(RunUntilLoaded([] { return GetNetworkMenuLoadingScene().IsInLayer(CNetworkMenuLoadingScene::kQuerySearchingNotice); }))
            << "process " << Menu().matching.process.state << ", dialog " << Dialog();
        EXPECT_EQ(Dialog(), 14) << "the searching notice";
    }

    // The matching dialog opens once the opponent has connected; its first choice takes the match,
    // the waiting notice follows and the opponent's ready mark shows.
    void TakeTheMatch(const std::function<void()>& watch = {})
    {
        CNetworkMatchingDialog& dialog = GetMatchingDialog();
        ASSERT_TRUE(RunUntilLoaded([&] { return dialog.state == CNetworkMatchingDialog::kChoosing &&
                                                dialog.choice.state == CNetworkMatchingChoiceWindow::kInput; }))
            << "process " << Menu().matching.process.state << ", match " << GetMatchSession().state << ", dialog "
            << dialog.state << ", message " << Dialog();
        Mark("dialog", std::to_string(GetMatchSession().owner));
        Press(host::kPadA);
        ASSERT_TRUE(RunUntil([&] { return dialog.state != CNetworkMatchingDialog::kChoosing; }, 120));
        EXPECT_EQ(dialog.result, CNetworkMatchingDialog::kResultFirst);
        bool opponentReady = false;
        ASSERT_TRUE(RunUntilLoaded([&] {
            if (watch) watch();
            opponentReady = opponentReady || dialog.ready[1 - dialog.localSide] != 0;
            return GetSceneState().sceneId != kSceneOnlineMenu;
        }))
            << "process " << Menu().matching.process.state << ", match " << GetMatchSession().state << ", dialog "
            << dialog.state;
        EXPECT_TRUE(opponentReady) << "the opponent's ready mark";
        EXPECT_TRUE(heard_.count(151)) << "the ready sound";
    }

    // The scripted pad of a side on a battle frame: a direction that changes every few frames and
    // a button now and then, different on each side.
    static uint16_t ScriptedPad(int32_t side, int32_t frame)
    {
        static constexpr uint16_t kDirections[] = {host::kPadLeft, host::kPadRight, host::kPadDown, 0,
                                                   host::kPadLeft | host::kPadDown, host::kPadRight | host::kPadUp};
        const int32_t step = frame / (side == 0 ? 7 : 11);
        uint16_t pad = kDirections[(step * 3 + side) % 6];
        if ((step + side) % 5 == 0) pad |= host::kPadX;
        return pad;
    }

    // The versus screen, then the battle under the rollback session; the pad plays until the
    // session has confirmed the compared frames. The confirmed frames' checksums, one line each.
    std::string PlayTheBattle()
    {
        EXPECT_TRUE(RunUntilLoaded([] { return GetSceneState().sceneId == kSceneBattle && GetRollbackSession() != nullptr; }))
            << "scene " << GetSceneState().sceneId;
        // The rank match's start asked for its achievement (the versus screen's battle-start check).
        EXPECT_TRUE(IsAchievementDone(24));
        const int32_t side = GetMatchStream().localSide;
        std::ostringstream lines;
        int32_t next = 0;
        int32_t played = 0;
        const auto until = LoadedWaitUntil();
        while (next <= kComparedFrames && std::chrono::steady_clock::now() < until) {
            GGPOSession* session = GetRollbackSession();
            if (session == nullptr || GetSceneState().sceneId != kSceneBattle) break;
            Step({ScriptedPad(side, played++)});
            next = SharedBattleChecksums::TakeConfirmed(next, kComparedFrames, lines);
        }
        EXPECT_GT(next, kComparedFrames) << "confirmed only to frame " << next << ", rollbacks "
                                         << GetRollbackGlueState().rollbacks;
        return lines.str();
    }

    // Both sides of the meeting: the match, the battle, the comparison.
    void PlayOneSide(const std::string& other)
    {
        ASSERT_NO_FATAL_FAILURE(StartAutoSearch());
        Mark("searching");
        AwaitMark(other, "searching");
        // The searching notice's second close fades the screen out before the versus screen.
        bool secondClose = false;
        ASSERT_NO_FATAL_FAILURE(TakeTheMatch([&] {
            secondClose = secondClose || GetNetworkMenuLoadingScene().rankMatch.notice.secondCloseFlag != 0;
        }));
        EXPECT_TRUE(secondClose);
        // One copy hosted the session the other's search found.
        EXPECT_NE(AwaitMark(other, "dialog"), std::to_string(GetMatchSession().owner));
        const std::string mine = PlayTheBattle();
        Mark("checksums", mine);
        Mark("rollbacks", std::to_string(GetRollbackGlueState().rollbacks));
        const std::string theirs = AwaitMark(other, "checksums");
        SharedBattleChecksums::ExpectSame(mine, theirs, kComparedFrames);
        // The link's delays made at least one copy mispredict the other's changing input and
        // simulate frames again, so the frames compared include re-simulated ones.
        EXPECT_GT(GetRollbackGlueState().rollbacks + std::stoul("0" + AwaitMark(other, "rollbacks")), 0u);
        Mark("done");
        AwaitMark(other, "done");
    }
};

// The rank match's room list: a search that finds no room offers to host, and the player hosts.
TEST_F(RankMatchCopy, DISABLED_RoomHost)
{
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    ASSERT_NO_FATAL_FAILURE(OpenMatchingFromTopMenu(1, 1));
    ASSERT_NO_FATAL_FAILURE(ChooseRootEntry(1));
    Press(host::kPadStart);
    const CNetworkRoomSearchProcess& rooms = Menu().matching.process.roomProcess;
    ASSERT_TRUE(RunUntilLoaded([] { return Dialog() == 185 && IsNetworkDialogFullyOpen(); }))
        << "room search " << rooms.state << ", dialog " << Dialog();
    // "Host a room of your own?" answered yes.
    Press(host::kPadA);
    ASSERT_TRUE(RunUntilLoaded([&] { return rooms.hostWaiting && Menu().matching.process.state == MatchingState::kJoinStep; }))
        << "room search " << rooms.state << ", process " << Menu().matching.process.state << ", dialog " << Dialog();
    Mark("hosting");
    ASSERT_NO_FATAL_FAILURE(TakeTheMatch());
    Mark("done");
    AwaitMark("RoomSeeker", "done");
}

// The rank match's room list finds the host's room: the result list slides in with its row, the
// player searches again and it slides in anew, then picks the room and joins; once the match is
// taken the list fades the screen to black.
TEST_F(RankMatchCopy, DISABLED_RoomSeeker)
{
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    AwaitMark("RoomHost", "hosting");
    ASSERT_NO_FATAL_FAILURE(OpenMatchingFromTopMenu(1, 1));
    ASSERT_NO_FATAL_FAILURE(ChooseRootEntry(1));
    Press(host::kPadStart);
    const CNetworkRoomSearchProcess& rooms = Menu().matching.process.roomProcess;
    const CNetworkConfigResultListVisual& list = rooms.resultList.visual;
    ASSERT_TRUE(RunUntilLoaded([&] { return list.state == ResultPageState::kSlidingIn; }))
        << "room search " << rooms.state << ", list " << int(list.state) << ", dialog " << Dialog();
    EXPECT_NEAR(list.xMover.position, 432.0f, 10.0f) << "the list slides in from x 432";
    ASSERT_TRUE(RunUntil([&] { return list.state == ResultPageState::kShown; }, 60));
    EXPECT_EQ(list.xMover.position, 480.0f);
    ASSERT_EQ(rooms.resultList.RowCount(), 1) << "the host's room";
    // The page's first row shows the host: the rank cursor's "on" picture (not its "off" one),
    // the host's avatar set up.
    Step();
    EXPECT_EQ(rooms.resultList.cursor, 0);
    const CNetworkSwitchCursor& cursor = list.rows.rows[0].cursor;
    ASSERT_TRUE(cursor.loaded);
    const auto shown = [&](const char* name) {
        const int32_t index = cursor.manager.FindAnimeIndex(name);
        return index >= 0 && cursor.manager.animes[size_t(index)] && cursor.manager.animes[size_t(index)]->GetView() != 0;
    };
    EXPECT_TRUE(shown("CursorOn"));
    EXPECT_FALSE(shown("CursorOff"));
    EXPECT_TRUE(list.rows.rows[0].avatar.setUp);
    // Start asks for a new search: the rows slide out, the searching message shows, and the list
    // slides in again on the rooms found anew.
    Press(host::kPadStart);
    ASSERT_TRUE(RunUntil([&] { return list.state == ResultPageState::kWaiting; }, 60)) << "list " << int(list.state);
    EXPECT_EQ(Dialog(), 15);
    EXPECT_EQ(rooms.resultList.closeResultCode, CNetworkConfigResultList::kCodeSearchAgain);
    ASSERT_TRUE(RunUntilLoaded([&] { return list.state == ResultPageState::kShown; }))
        << "room search " << rooms.state << ", list " << int(list.state) << ", dialog " << Dialog();
    ASSERT_EQ(rooms.resultList.RowCount(), 1) << "the host's room again";
    EXPECT_EQ(rooms.resultList.state, CNetworkConfigResultList::kInput);
    // Once the host's line is measured the room can be joined: the host's copy answers the
    // measure in its own time.
    ASSERT_TRUE(PressUntilLoaded(host::kPadA, [&] { return rooms.state != 4; })) << "the host's room was never joined";
    bool faded = false;
    const auto watchFade = [&] { faded = faded || list.state == ResultPageState::kFadingOut || list.state == ResultPageState::kFaded; };
    ASSERT_NO_FATAL_FAILURE(TakeTheMatch(watchFade));
    EXPECT_TRUE(faded) << "the list fades the screen to black as the match starts";
    Mark("done");
    AwaitMark("RoomHost", "done");
}

TEST_F(RankMatchCopy, DISABLED_First) { PlayOneSide("Second"); }
TEST_F(RankMatchCopy, DISABLED_Second) { PlayOneSide("First"); }

// The meeting: the service with a 60 ms link that varies and drops packets, and both copies.
TEST(RankMatchCopies, BothFindEachOtherTakeTheMatchAndAgreeOnEveryConfirmedBattleFrame)
{
    GameCopiesMeeting meeting;
    ASSERT_TRUE(meeting.Started());
    meeting.Hub().SetLatencyMs(60);
    meeting.Hub().SetJitterMs(20);
    meeting.Hub().SetLossPercent(3);
    ASSERT_TRUE(meeting.Start("RankMatchCopy", "First", "first player"));
    ASSERT_TRUE(meeting.Start("RankMatchCopy", "Second", "second player"));
    meeting.ExpectEveryCopyPassed();
}

// The meeting of the room list: one copy hosts, the other's room list finds it and joins.
TEST(RankMatchCopies, TheRoomListShowsTheHostsRoomAndJoinsIt)
{
    GameCopiesMeeting meeting;
    ASSERT_TRUE(meeting.Started());
    ASSERT_TRUE(meeting.Start("RankMatchCopy", "RoomHost", "room host"));
    ASSERT_TRUE(meeting.Start("RankMatchCopy", "RoomSeeker", "room seeker"));
    meeting.ExpectEveryCopyPassed();
}

}  // namespace
