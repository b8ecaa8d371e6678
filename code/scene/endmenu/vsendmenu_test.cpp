// The end menu through its step driver with scripted pads: the confirmation before the main menu,
// decisions per kind, the win limit, the replay save by a start press and by the option; the
// bytes of the online choice messages and of the replay records.
#include "code/scene/endmenu/vsendmenu.h"

#include <gtest/gtest.h>

#include "code/btlfunc/info/btlpcinfo.h"
#include "code/playerresult/playerresult.h"
#include "code/playerresult/playerunlocks.h"
#include "code/replay/replayfile.h"
#include "code/scene/replayviewer/replayrecords.h"
#include "code/replay/replaycontrol.h"
#include "code/savedata/replaysavekeep.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/endmenu/vsrepsavemenu.h"
#include "code/scene/frontend/frontend.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"
#include "code/scene/endmenu/replaysaveanswers_testing.h"
#include "code/scene_sub/savemessagedlg.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "base/bytestream.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"
#include "tools/sample_windemo.h"
#include "tools/sampledata.h"
#include "network/profile/cloudstorage.h"
#include "network/profile/leaderboardtable.h"
#include "network/match/matchflowrecords.h"
#include "network/match/matchsession.h"
#include "network/profile/networkprofile.h"
#include "network/transport/waitcounter.h"
#include "network/room/networkroom.h"
#include "network/testing/roomloopback.h"
#include "platform/cloud/leaderboardrequests.h"
#include "platform/sessions/sessionusers_test.h"

namespace {

// Plays the after-battle step frame by frame on two scripted pads. A test calls step.Enter with a
// match and then Frame, Press or Idle; leave holds the answer of the latest update. Because Idle
// runs no frame while leave is nonzero, a test that opens another menu after a decision must set
// leave back to 0 first.
class EndMenu : public PadLayerTest {
protected:
    // The records touched here are global and outlive a test, so what an earlier test left must go
    // before the step runs: a replay option still set would open the save menu without a press,
    // and a kept save would spoil the tests that count exactly one.
    void SetUp() override
    {
        PadLayerTest::Start();
        InstallSaveMessageDialogs();
        SetSceneDlgInputReader(&AnswerReplaySaveWindows);
        GetBtlStatus().battleMode = 1;
        for (int side = 0; side < 2; ++side) GetPcInfo(side).ClearMatchStatistics();
        KeptReplaySaves().clear();
        GetSystemSaveData().ClearReplayOptions();
        GetReplayControl().Reset();
        // Recording is on from the start, so a test can check after a decision that the menu did
        // not switch it off.
        GetReplayControl().mode = CReplayControl::kModeRecording;
    }
    // Takes the input reader away and deletes the menus while the fixture is still whole. Byte 12
    // of the settings is the one the win-limit test raises to 3; putting it back to 0 keeps that
    // limit out of later tests.
    void TearDown() override
    {
        SetSceneDlgInputReader(nullptr);
        step.Release();
        GetSystemSettingData().MutableBytes()[12] = 0;
        GetSystemSaveData().ClearReplayOptions();
    }
    // One frame with the pads' buttons held; the driver's answer.
    int32_t Frame(uint16_t pad0 = 0, uint16_t pad1 = 0)
    {
        // Both pads are written as whole new states in every frame, so a button that is not passed
        // counts as released and nothing stays held from the frame before.
        fake->controllers[0] = host::ControllerState{.buttons = pad0};
        fake->controllers[1] = host::ControllerState{.buttons = pad1};
        // The pad layer runs before the step, so the update below reads the buttons set just above
        // and not those of the previous frame.
        PadLayerTest::Frame();
        return leave = step.Update();
    }
    // A press on one pad, then a frame of release.
    int32_t Press(int pad, uint16_t button)
    {
        // When the pressed frame already brings the decision, the release frame is skipped: the
        // menus are gone by then, and one more update without Enter would open a new menu and
        // overwrite the answer. Otherwise a press takes two frames, and the release lets the next
        // press of the same button count as a new one.
        if (Frame(pad == 0 ? button : 0, pad == 1 ? button : 0)) return leave;
        return Frame();
    }
    // Runs up to the given number of frames and stops at the first nonzero answer, so the number
    // is an upper bound. Running on would make the step open a new menu.
    int32_t Idle(int frames)
    {
        for (int i = 0; i < frames && !leave; ++i) Frame();
        return leave;
    }
    // An offline match won by side 0, whose side 1 is a person or the computer. The online tests
    // start from it too and overwrite the network fields.
    END_MENU_MATCH Versus(bool secondIsComputer)
    {
        END_MENU_MATCH m;
        m.winnerSide = 0;
        m.computerSide = {false, secondIsComputer};
        return m;
    }
    // Declared before the step and so destroyed after it: the folder still exists while the step's
    // menus are taken down.
    TempDataFolder folder_;
    CEndMenuStep step;
    int32_t leave = 0;
};

// Follows one window through a cancelled and then an accepted confirmation. The reference to the
// menu is good only until the decision deletes the menu, so the last checks go through the step
// and leave instead.
TEST_F(EndMenu, AgainstTheComputerTheMainMenuAsksAndCancelReopensTheWindow)
{
    step.Enter(Versus(true));
    // Gives the window time to pass from opening (state 2) to choosing (state 3); the presses
    // below count on a window that already takes input.
    Idle(40);
    ASSERT_NE(step.Menu(), nullptr);
    const CVsEndMenu& menu = *step.Menu();
    EXPECT_EQ(menu.kind, 2);
    EXPECT_EQ(menu.windows[1].result, -1) << "the computer's window does not take part";
    EXPECT_EQ(menu.windows[0].state, 3);

    // Two steps down move the cursor from rematch (0) over character select (1) to the main menu
    // (2).
    Press(0, host::kPadDown);
    Press(0, host::kPadDown);
    Press(0, host::kPadA);
    ASSERT_NE(menu.confirm, nullptr) << "the main menu is confirmed first";
    // The windows' input is off while the confirmation is up, so the presses that answer it do not
    // move the window's cursor as well. That is why the cursor is still on the main menu after the
    // cancel.
    EXPECT_EQ(menu.inputOn, 0);
    Idle(12);
    Press(0, host::kPadA);  // the cursor starts on CANCEL
    Idle(12);
    EXPECT_EQ(menu.confirm, nullptr);
    EXPECT_EQ(menu.windows[0].decided, 0);
    EXPECT_EQ(menu.windows[0].state, 3);
    EXPECT_EQ(menu.inputOn, 1);
    EXPECT_EQ(leave, 0);

    Idle(32);
    Press(0, host::kPadA);  // the cursor is still on the main menu
    ASSERT_NE(menu.confirm, nullptr);
    Idle(12);
    // Moves off CANCEL to the answer that leaves; without this step the press below would cancel a
    // second time.
    Press(0, host::kPadUp);
    Press(0, host::kPadA);
    Idle(30);
    EXPECT_EQ(leave, kLeaveMainMenu);
    // For the main menu the decision and the leave code are both 3. The two numberings differ for
    // the other items: rematch has id 0 and result 1 but leave code 2, character select has id 1
    // and result 2 but leave code 1.
    EXPECT_EQ(step.LastDecision(), 3);
    EXPECT_EQ(step.Menu(), nullptr) << "the menus are deleted with the decision";
}

// With two people the higher id wins: choices 1 and 0 give 1, character select, so one player
// alone can turn a rematch down. The mirrored third case shows that it does not matter which side
// asks for it.
TEST_F(EndMenu, TwoPlayersTheHighestChoiceDecides)
{
    struct Case {
        int downs0, downs1;
        int32_t leave;
    } cases[] = {{0, 0, kLeaveRematch}, {1, 0, kLeaveCharaSelect}, {0, 1, kLeaveCharaSelect}};
    for (const Case& c : cases) {
        // The case before left its answer here, and with it Idle would return at once and the
        // presses would meet a window that has not opened.
        leave = 0;
        step.Enter(Versus(false));
        Idle(40);
        for (int i = 0; i < c.downs0; ++i) Press(0, host::kPadDown);
        for (int i = 0; i < c.downs1; ++i) Press(1, host::kPadDown);
        Press(0, host::kPadA);
        EXPECT_EQ(leave, 0) << "the second window is still undecided";
        Press(1, host::kPadA);
        Idle(12);
        EXPECT_EQ(leave, c.leave) << c.downs0 << " " << c.downs1;
        // None of the cases picks the main menu, so this check speaks for rematch and character
        // select only.
        EXPECT_TRUE(GetReplayControl().IsRecording()) << "recording goes on after a rematch or select";
    }
}

// An online win of the local fighter unlocks its achievement when the menu is made; an offline
// win over a person, a lost match and a room spectator's view do not.
TEST_F(EndMenu, AnOnlineWinUnlocksItsAchievement)
{
    struct Case {
        const char* name;
        int32_t networkKind, memberIndex, winner;
        bool unlocked;
    };
    // Side 0 is the local side in every case. In the first and the last it is also the winner, so
    // only the network kind and the member index of -1 can hold the achievement back there.
    const Case cases[] = {
        {"offline, two players", 0, -1, 0, false},
        {"rank match won", 1, 0, 0, true},
        {"rank match lost", 1, 0, 1, false},
        {"room match won by its fighter", 2, 0, 0, true},
        {"room spectator", 2, -1, 0, false},
    };
    for (const Case& c : cases) {
        // An unlock stays in the table, so without this the won rank match would make the lost one
        // after it look unlocked.
        ResetAchievementTable();
        END_MENU_MATCH m = Versus(false);
        m.networkKind = c.networkKind;
        m.rankSubKind = c.networkKind == 1 ? 2 : 0;
        m.memberIndex = c.memberIndex;
        m.localSide = 0;
        m.winnerSide = c.winner;
        step.Enter(m);
        // One update is enough: it creates the menu, and the unlock belongs to the creation, not
        // to a choice.
        Idle(1);
        EXPECT_EQ(IsAchievementDone(26), c.unlocked) << c.name;
        step.Release();
    }
    ResetAchievementTable();
}

// Side 0 stands at the limit of 3 and side 1 at only 1, which shows that one side at the limit is
// enough to refuse the rematch.
TEST_F(EndMenu, AtTheWinLimitRematchIsRefusedAndBothCountersAreCleared)
{
    GetSystemSettingData().MutableBytes()[12] = 3;
    GetPcInfo(0).winCount = 3;
    GetPcInfo(1).winCount = 1;
    step.Enter(Versus(false));
    Idle(40);
    ASSERT_EQ(step.Menu()->rematchDisabled, 1);
    // The cursor starts on rematch. The refused press leaves the window choosing with its cursor
    // in place, so a single step down afterwards reaches character select.
    Press(0, host::kPadA);
    EXPECT_EQ(step.Menu()->windows[0].decided, 0) << "rematch cannot be chosen";
    Press(0, host::kPadDown);
    Press(0, host::kPadA);
    Press(1, host::kPadDown);
    Press(1, host::kPadA);
    Idle(12);
    EXPECT_EQ(leave, kLeaveCharaSelect);
    // The series ends for both sides: side 1's single win goes as well, although that side had not
    // reached the limit.
    EXPECT_EQ(GetPcInfo(0).winCount, 0);
    EXPECT_EQ(GetPcInfo(1).winCount, 0);
}

TEST_F(EndMenu, StartSavesTheReplayAndTheOptionSavesWithoutAPress)
{
    // A marker to look for in the saved record: it must come out as the character of the second
    // player.
    GetReplayControl().replay.header.sides[1].chara = 7;
    step.Enter(Versus(true));
    Idle(20);
    EXPECT_EQ(step.SaveMenu(), nullptr);
    Press(0, host::kPadStart);
    ASSERT_NE(step.SaveMenu(), nullptr);
    // The save menu takes the input away from the windows while it is up, so a press meant for its
    // dialogs does not choose an item behind them.
    EXPECT_EQ(step.MenuInputAllowed(), 0);
    // Frame is called directly because the loop has to look at the save menu after each update.
    // The limit of 400 turns a save menu that does not end into a failed check below instead of an
    // endless loop.
    for (int i = 0; i < 400 && step.SaveMenu() != nullptr; ++i) Frame();
    EXPECT_EQ(step.SaveMenu(), nullptr) << "the save menu fades out and reports";
    // Either sign is enough here: the file in the folder, or a save state other than 1. The
    // request itself is checked in detail below.
    EXPECT_TRUE(folder_.Exists("winsave/REP-DATA") || GetSaveDataReplay().State() != 1) << "the collection's flow ran";
    ASSERT_EQ(KeptReplaySaves().size(), 1u);
    const REPLAY_SAVE_REQUEST& saved = KeptReplaySaves()[0];
    EXPECT_EQ(bytes::LoadU32LE(saved.information.data()), 5u);
    // The player records begin at 312 and take 160 bytes each, so the second starts at 472; its
    // character is the word at offset 16.
    EXPECT_EQ(bytes::LoadU32LE(saved.information.data() + 472 + 16), 7u) << "player 2's character";
    EXPECT_EQ(bytes::LoadU32LE(saved.information.data() + 292), saved.data.size());
    EXPECT_EQ(saved.saveKind, 1);
    // A mask with one bit per pad: 3 is pads 0 and 1. Offline both may answer, even though side 1
    // is played by the computer here.
    EXPECT_EQ(saved.acceptedPlayers, 3);
    Press(0, host::kPadStart);
    EXPECT_EQ(step.SaveMenu(), nullptr) << "one save per menu";
    Idle(20);
    Press(0, host::kPadA);
    Idle(12);
    EXPECT_EQ(leave, kLeaveRematch);

    leave = 0;
    // This test uses option 0 for an offline match; the rank test of the first kind sets option 2
    // for its own automatic save. The step has to be entered after the option is set, as the save
    // starts with the first update.
    GetSystemSaveData().SetReplayOption(0, 1);
    step.Enter(Versus(true));
    Frame();
    EXPECT_NE(step.SaveMenu(), nullptr) << "the automatic save needs no press";
}

TEST_F(EndMenu, TheWatchModeSavesAndLeavesWithoutAChoice)
{
    END_MENU_MATCH m = Versus(true);
    // The flag alone selects the results-only kind 1: computerSide still marks side 0 as a person
    // here.
    m.cpuVsCpu = true;
    step.Enter(m);
    Frame();
    ASSERT_NE(step.Menu(), nullptr);
    EXPECT_EQ(step.Menu()->kind, 1);
    EXPECT_EQ(step.Menu()->items.Count(), 0) << "results panels only";
    // The plates are loaded when the menu is made, so they are complete after this single frame.
    // Side, owner and network are checked apart to catch a plate loaded for the wrong side.
    for (int32_t side = 0; side < 2; ++side) {
        const PLAYER_PLATE& plate = step.Menu()->plates[size_t(side)];
        EXPECT_EQ(plate.side, side) << "each side's results panel carries its own plate";
        EXPECT_EQ(plate.owner, side);
        EXPECT_EQ(plate.network, 0);
        EXPECT_EQ(plate.loaded, 1);
    }
    EXPECT_NE(step.SaveMenu(), nullptr) << "the watch mode always saves";
    // No button is pressed, so the step has to end by itself. Idle stops at the answer, which also
    // matters for the count below: a further update would open another menu, and this mode would
    // save once more.
    Idle(400);
    EXPECT_EQ(leave, kLeaveCharaSelect);
    EXPECT_EQ(KeptReplaySaves().size(), 1u);
}

// A rank session: the local window reads this machine's pad and tells the peer; the peer's window
// follows the peer's choice word; the menu closes after 90 frames once the peer took the choice.
// Unanswered, the countdown forces "leave", and a peer that quits counts as leaving.
TEST_F(EndMenu, RankSessionWindowsFollowThePeerAndTheCountdownForcesLeave)
{
    MatchSession& session = GetMatchSession();
    // Plays the match layer's part by writing the fields the menu reads about the peer: its choice
    // word (-1 while it has none), whether it took this side's choice, and whether it quit. The
    // state stays at running, so a quit is told by its own flag.
    auto peer = [&](int32_t choice, bool acknowledged, bool quit) {
        session.state = kMatchRunning;
        session.valueA = choice;
        session.valueAAcknowledged = acknowledged ? 1 : 0;
        session.opponentQuit = quit ? 1 : 0;
    };
    END_MENU_MATCH rank = Versus(false);
    rank.networkKind = 1;
    rank.rankSubKind = 2;
    rank.localSide = 0;

    peer(-1, false, false);
    // Two wins end a rank series, so the menu made by the next update must refuse the rematch.
    session.seriesWins[0] = 2;
    step.Enter(rank);
    Idle(2);
    ASSERT_NE(step.Menu(), nullptr);
    EXPECT_EQ(step.Menu()->rematchDisabled, 1) << "a side has won the series";
    // More wins than a series needs, to show the cap: 3 wins still draw 2 marks.
    session.seriesWins[1] = 3;
    EXPECT_EQ(EndMenuSeriesMarks(0), 2) << "one series mark per series win";
    EXPECT_EQ(EndMenuSeriesMarks(1), 2) << "never more than two";
    session.seriesWins[1] = 0;
    EXPECT_EQ(EndMenuSeriesMarks(1), 0);
    session.seriesWins[0] = 1;
    EXPECT_EQ(EndMenuSeriesMarks(0), 1);
    // Entering again makes the next update build a new menu. That is needed because
    // rematchDisabled belongs to the menu made while side 0 still had two wins.
    step.Enter(rank);
    Idle(40);
    ASSERT_NE(step.Menu(), nullptr);
    const CVsEndMenu& menu = *step.Menu();
    EXPECT_EQ(menu.rematchDisabled, 0);
    EXPECT_EQ(menu.kind, 3);
    // The update that creates the menu counts as well, so 40 updates take the 900 frames down to
    // 860.
    EXPECT_EQ(step.Countdown(), 900 - 40);
    Press(1, host::kPadA);
    EXPECT_EQ(menu.windows[1].decided, 0) << "the peer's window takes no local pad";
    Press(0, host::kPadA);  // rematch
    EXPECT_EQ(menu.windows[0].decided, 1);
    EXPECT_EQ(menu.windows[0].chosenId, kEndMenuRematch);
    // Long enough to pass the 90 frames of waiting, so the only thing that still holds the menu is
    // the peer's missing choice: the decision stays -1 while one window is undecided.
    Idle(150);
    EXPECT_EQ(leave, 0) << "the peer has not chosen";
    peer(kEndMenuLeave, false, false);
    Idle(150);
    EXPECT_EQ(menu.windows[1].chosenId, kEndMenuLeave);
    // The cursor counts rows, not ids. A running rank series lists rematch (id 0) and leave (id
    // 2), so leave is in row 1.
    EXPECT_EQ(menu.windows[1].cursor, 1) << "the peer's cursor moves onto its choice";
    EXPECT_EQ(leave, 0) << "the peer has not acknowledged this side's choice";
    peer(kEndMenuLeave, true, false);
    // The 150 frames above already used up the wait, so a short run is enough once the
    // acknowledgement arrives. The choices 0 and 2 then give 2, the main menu.
    Idle(20);
    EXPECT_EQ(leave, kLeaveMainMenu);

    // Nobody chooses: at the end of the countdown this side leaves; the peer's quit ends the menu.
    leave = 0;
    peer(-1, false, false);
    step.Enter(rank);
    // The countdown takes 900 frames; the five beyond it let the forced choice arrive in the
    // window.
    Idle(905);
    ASSERT_NE(step.Menu(), nullptr);
    EXPECT_EQ(step.Menu()->windows[0].chosenId, kEndMenuLeave);
    EXPECT_EQ(step.Menu()->windows[0].decided, 1);
    // The forced choice counts like a pressed one: it still waits for the peer, which has neither
    // chosen nor acknowledged anything.
    EXPECT_EQ(leave, 0);
    // A nonzero tally makes the clearing visible at the end.
    GetSeriesTally().games = 3;
    // The choice word stays at -1, so only the quit can settle the peer's window here.
    peer(-1, false, true);
    Idle(120);
    EXPECT_EQ(leave, kLeaveMainMenu);
    EXPECT_EQ(GetSeriesTally().games, 0) << "leaving the series starts a new one";
    // The session is global, so it is put back to idle without wins for the tests that follow.
    peer(-1, false, false);
    session.state = kMatchIdle;
    session.seriesWins[0] = session.seriesWins[1] = 0;
}

// In a room the menu's choices travel through the room. The room menus that lead here are not
// built yet: each case enters the room as its joining sequence leaves it (owner 0, fighters in
// play order, member 2 watching) with the room's link played by the test.
TEST_F(EndMenu, RoomWindowsTravelThroughTheRoomAndItsSeriesChoosesTheKind)
{
    using Sent = std::vector<std::vector<uint8_t>>;
    // One four-byte field of a test message. The cast to 32 bits comes first so that -1, not
    // chosen yet, becomes 0xFFFFFFFF; converted straight to 64 bits it would set the upper half
    // too.
    const auto word = [](int32_t id) { return std::pair<int, uint64_t>{4, uint32_t(id)}; };
    // Installs the loopback first, because the fighter's position is then looked up in the room it
    // sets up. Member 1 of {0, 1, 2} fights second and gets index 1 and local side 1; member 2
    // only watches and keeps index -1, while its local side is raised to 0 so that it remains a
    // valid side number.
    auto roomMatch = [&](int32_t local, std::array<int32_t, kRoomRows> members) {
        RoomLoopback::Install(0, local, members);
        END_MENU_MATCH m = Versus(false);
        m.networkKind = 2;
        m.memberIndex = RoomFighterPosition(local);
        m.localSide = std::max(m.memberIndex, 0);
        m.roomSeriesRunning = true;
        return m;
    };
    // A member fighting second: its press goes to the owner as 104 and 145; the other fighter's
    // choice arrives in the owner's table; rematch needs both.
    END_MENU_MATCH member = roomMatch(1, {0, 1, 2, -1, -1, -1, -1, -1, -1});
    step.Enter(member);
    Idle(40);
    ASSERT_NE(step.Menu(), nullptr);
    const CVsEndMenu& menu = *step.Menu();
    EXPECT_EQ(menu.kind, 4);
    EXPECT_EQ(step.Countdown(), 900 - 40);
    EXPECT_EQ(menu.items.Count(), 2);
    Press(0, host::kPadA);
    EXPECT_EQ(menu.windows[0].decided, 0) << "the other fighter's window takes no local pad";
    Press(1, host::kPadA);  // rematch
    EXPECT_EQ(menu.windows[1].chosenId, kEndMenuRematch);
    // A press sends two messages to the owner: 104 with the bare choice and 145 with the decision.
    // The case with the clogged link further down tells them apart.
    EXPECT_EQ(RoomLoopback::TakeSent(0),
              (Sent{RoomTestMessage(104, {{2, 0}, word(kEndMenuRematch)}), RoomTestMessage(145, {{4, 1}, word(kEndMenuRematch)})}));
    Idle(100);
    EXPECT_EQ(leave, 0) << "the other fighter has not chosen";
    RoomLoopback::Deliver(0, RoomTestMessage(105, {{2, 0}, word(kEndMenuRematch), word(kEndMenuRematch)}));
    // A delivered message takes effect only when the room is updated; the windows then find the
    // owner's table with both choices at their next step.
    UpdateRoom();
    Idle(100);
    EXPECT_EQ(menu.windows[0].chosenId, kEndMenuRematch);
    EXPECT_EQ(leave, kLeaveRematch);
    EXPECT_TRUE(RoomLoopback::TakeSent(2).empty()) << "only the owner speaks to the room";

    // The owner fighting first keeps the table itself and sends it to the room; its decision
    // comes back through its own queue and goes to the room too. Once decided, it tells the room
    // how the series goes on: its report comes back through its own queue and is relayed.
    leave = 0;
    END_MENU_MATCH owner = roomMatch(0, {0, 1, 2, -1, -1, -1, -1, -1, -1});
    // A different value in each rule word makes their order visible in message 110 at the end of
    // this part, which closes with 3, 2, 4, 5, 6: words 2 and 3 travel in swapped order.
    for (int32_t n = 1; n <= 6; ++n) GetNetworkRoom().Order().SetRuleWord(n, n);
    step.Enter(owner);
    Idle(40);
    // One step down reaches leave, since the room's menu has just two items.
    Press(0, host::kPadDown);
    Press(0, host::kPadA);  // leave
    EXPECT_EQ(RoomMemberChoice(0), kEndMenuLeave);
    // The second word is still -1, because the other fighter has not chosen.
    EXPECT_EQ(RoomLoopback::TakeSent(2), (Sent{RoomTestMessage(105, {{2, 0}, word(kEndMenuLeave), word(-1)})}));
    // Drops what went to member 1. The checks of this part read the link to member 2, the watcher,
    // which shows what the whole room is told.
    RoomLoopback::TakeSent(1);
    RoomLoopback::Deliver(1, RoomTestMessage(104, {{2, 0}, word(kEndMenuRematch)}));
    UpdateRoom();
    // Member 1's choice completes the table, so two messages follow in this order: the table with
    // 2 and 0, then the decision, which is the higher of them, 2.
    EXPECT_EQ(RoomLoopback::TakeSent(2), (Sent{RoomTestMessage(105, {{2, 0}, word(kEndMenuLeave), word(kEndMenuRematch)}),
                                              RoomTestMessage(146, {{4, 0}, word(kEndMenuLeave)})}));
    Idle(100);
    EXPECT_EQ(leave, kLeaveMainMenu) << "the highest choice decides";
    // The owner's report on the series goes through its own queue first, so it needs one more room
    // update before it shows on the link.
    UpdateRoom();
    EXPECT_EQ(RoomLoopback::TakeSent(2), (Sent{RoomTestMessage(110, {word(1), word(1), word(3), word(2), word(4), word(5), word(6)})}));

    // A spectator's windows both follow the table; its countdown does not run in kind 4.
    leave = 0;
    END_MENU_MATCH spectator = roomMatch(2, {0, 1, 2, -1, -1, -1, -1, -1, -1});
    step.Enter(spectator);
    Idle(40);
    // After the same 40 frames a fighter's countdown stands at 860; the watcher's still shows its
    // starting 120.
    EXPECT_EQ(step.Countdown(), 120);
    Press(0, host::kPadA);
    Press(1, host::kPadA);
    // The presses on both pads must reach neither window, so the sum of the two flags stays 0.
    EXPECT_EQ(step.Menu()->windows[0].decided + step.Menu()->windows[1].decided, 0);
    RoomLoopback::Deliver(0, RoomTestMessage(105, {{2, 0}, word(kEndMenuLeave), word(kEndMenuRematch)}));
    UpdateRoom();
    Idle(100);
    EXPECT_EQ(leave, kLeaveMainMenu);
    EXPECT_TRUE(RoomLoopback::TakeSentWithoutProfiles(0).empty()) << "a spectator sends no choice";

    // A full link to the owner holds the decision back (the choice still goes).
    leave = 0;
    member = roomMatch(1, {0, 1, 2, -1, -1, -1, -1, -1, -1});
    // Follows roomMatch because that call installs the loopback anew. With the link full, only
    // message 104 is sent; 145, which went along with it in the first part, is missing.
    RoomLoopback::Clog(0, 20);
    step.Enter(member);
    Idle(40);
    Press(1, host::kPadA);
    EXPECT_EQ(RoomLoopback::TakeSent(0), (Sent{RoomTestMessage(104, {{2, 0}, word(kEndMenuRematch)})}));

    // The room's series and flags choose the kind: over with a limit 5, over without one 1, the
    // flag 0x20 takes the leave item away.
    struct Case {
        // The expected values are for the first update after Enter. The countdown is therefore
        // checked as one less than its start, such as 299 for 300, and the room flag turns the two
        // items of kind 4 into one.
        bool running;
        int32_t limit;
        uint32_t flags;
        int32_t kind, countdown, items;
    } cases[] = {{false, 3, 0, 5, 300, 0}, {false, 0, 0, 1, 300, 0}, {true, 3, kRoomFlagNoLeaveItem, 4, 900, 1}};
    for (const Case& c : cases) {
        END_MENU_MATCH m = roomMatch(1, {0, 1, 2, -1, -1, -1, -1, -1, -1});
        m.roomSeriesRunning = c.running;
        m.roomSeriesLimit = c.limit;
        m.roomFlags = c.flags;
        step.Enter(m);
        // The earlier parts ended with a decision, and a leftover answer would keep Idle from
        // running the one frame that creates the menu.
        leave = 0;
        Idle(1);
        ASSERT_NE(step.Menu(), nullptr);
        EXPECT_EQ(step.Menu()->kind, c.kind) << c.kind;
        EXPECT_EQ(step.Countdown(), c.countdown - 1) << c.kind;
        EXPECT_EQ(step.Menu()->items.Count(), c.items) << c.kind;
    }
    RoomLoopback::Uninstall();
}

// Online only the local side's own pad asks for the save, and the save accepts that pad alone.
TEST_F(EndMenu, AnOnlineSaveTakesTheLocalSidesPadOnly)
{
    MatchSession& session = GetMatchSession();
    session.state = kMatchRunning;
    session.valueA = -1;
    END_MENU_MATCH rank = Versus(false);
    rank.networkKind = 1;
    rank.rankSubKind = 2;
    rank.localSide = 1;
    // The presses below name pads while the match names a side, so the test first makes sure that
    // side 1 really plays on pad 1.
    ASSERT_EQ(GetPlayerPad(1), 1);
    step.Enter(rank);
    Idle(40);
    Press(0, host::kPadStart);
    EXPECT_EQ(step.SaveMenu(), nullptr) << "the other side's pad does not ask";
    Press(1, host::kPadStart);
    ASSERT_NE(step.SaveMenu(), nullptr);
    EXPECT_EQ(step.SaveMenu()->localPad, 1);
    for (int i = 0; i < 400 && step.SaveMenu() != nullptr; ++i) Frame();
    ASSERT_EQ(KeptReplaySaves().size(), 1u);
    EXPECT_EQ(KeptReplaySaves()[0].saveKind, 2);
    // Pad n is bit n of the mask, so pad 1 alone gives 2; offline the same field held 3 for both
    // pads.
    EXPECT_EQ(KeptReplaySaves()[0].acceptedPlayers, 1 << 1) << "the local pad, not pad 0";
    session.state = kMatchIdle;
}

// A rank match of the first kind with the automatic save and upload option: the replay is saved
// without a press and the upload waits for Start; meanwhile the player's window still chooses, and
// the choice withdraws the upload question.
TEST_F(EndMenu, AChoiceWhileTheUploadPressIsAwaitedWithdrawsTheQuestion)
{
    MatchSession& session = GetMatchSession();
    session.state = kMatchRunning;
    session.valueA = -1;
    // Has to be set before the first update, which starts the automatic save.
    GetSystemSaveData().SetReplayOption(2, 1);
    END_MENU_MATCH rank = Versus(false);
    rank.networkKind = 1;
    rank.rankSubKind = 1;
    rank.localSide = 0;
    step.Enter(rank);
    Frame();
    ASSERT_NE(step.SaveMenu(), nullptr) << "the option saves without a press";
    // The save menu is tested for null again in each turn, before its state is read, because the
    // step deletes it when it ends.
    for (int i = 0; i < 400 && step.SaveMenu() != nullptr && step.SaveMenu()->state != 5; ++i) Frame();
    ASSERT_NE(step.SaveMenu(), nullptr);
    ASSERT_EQ(step.SaveMenu()->state, 5) << "saved; the upload waits for its press";
    Idle(40);
    const CVsEndMenu& menu = *step.Menu();
    // The menu's general input is off while the save menu is up, yet the window takes the press
    // below: waiting for the upload press is the one exception.
    EXPECT_EQ(menu.inputOn, 0);
    Press(0, host::kPadA);  // rematch
    EXPECT_EQ(menu.windows[0].decided, 1) << "the window chose while the save menu waited";
    EXPECT_EQ(menu.windows[0].chosenId, kEndMenuRematch);
    ASSERT_NE(step.SaveMenu(), nullptr);
    EXPECT_EQ(step.SaveMenu()->state, 15) << "the upload question is withdrawn";
    // The withdrawn question still fades before the step deletes the save menu, so the pointer is
    // gone only after some frames.
    Idle(12);
    EXPECT_EQ(step.SaveMenu(), nullptr) << "the save menu faded out and was released";
    session.state = kMatchIdle;
}

// Works on a save menu without the step. The cancel is taken only in state 5, and the result stays
// 0 through seven updates of the fade; the eighth sets it to 2 and the state back to 0, so an
// owner must keep updating the menu after a cancel.
TEST(ReplaySaveMenu, AQuestionCancelledFromOutsideEndsWithResultTwoAfterItsFade)
{
    CVsRepSaveMenu menu;
    EXPECT_EQ(menu.CancelQuestion(), 0) << "only a menu waiting for the upload press";
    menu.SetState(5);
    EXPECT_EQ(menu.CancelQuestion(), 1);
    for (int i = 0; i < 7; ++i) menu.Update();
    EXPECT_EQ(menu.result, 0);
    menu.Update();
    EXPECT_EQ(menu.result, 2);
    EXPECT_EQ(menu.state, 0);
}

TEST(EndMenuMessages, RankChoiceMessagesKeepALittleEndianCode)
{
    // The two halves use opposite byte orders: code 160 has its low byte first (160, 0), while id
    // 2 has its high byte first (0, 0, 0, 2).
    EXPECT_EQ(EncodeRankChoiceMessage(160, 2), (std::vector<uint8_t>{160, 0, 0, 0, 0, 2}));
    EXPECT_EQ(EncodeRankChoiceMessage(162, 1), (std::vector<uint8_t>{162, 0, 0, 0, 0, 1}));
}

TEST(EndMenuItems, ARankSeriesWithTwoWinsOffersTheNextSeriesMatch)
{
    // Rank session (kind 3): rematch and leave while the series runs; once a side has two wins,
    // the next series match (id 1) in place of the rematch.
    for (uint8_t decided : {uint8_t(0), uint8_t(1)}) {
        CVsEndMenu menu;
        menu.SetKind(3);
        // Set before BuildItems, which reads it to pick the first item; a later change would not
        // alter a list already built.
        menu.seriesDecided = decided;
        menu.BuildItems();
        std::vector<int32_t> ids;
        for (const auto& item : menu.items.items) ids.push_back(item->id);
        EXPECT_EQ(ids, (std::vector<int32_t>{decided ? kEndMenuCharaSelect : kEndMenuRematch, kEndMenuLeave})) << int(decided);
    }
}

TEST(EndMenuDrawing, TheBattleBehindIsDimmedWithTheWindows)
{
    RecordingGraphics graphics;
    CVsEndMenu menu;
    menu.SetKind(2);
    menu.BuildItems();
    menu.layer = 900;
    // Finds the dimming among the recorded primitives by its shape: an untextured quad from the
    // left edge, 1280 by 720. The top byte of its colour is the alpha. Without such a quad the
    // answer is 0, which fails the check.
    auto dim = [] {
        uint32_t alpha = 0;
        for (const DRAW_PRIM* p : CollectDrawPrims(nullptr)) {
            if (p->kind == DPK_SCREEN_QUAD && p->texture == nullptr && p->screen[0].x == 0.0f &&
                p->screen[3].x - p->screen[0].x == 1280.0f && p->screen[3].y - p->screen[0].y == 720.0f)
                alpha = p->screen[0].diffuse >> 24;
        }
        return alpha;
    };
    // Only window 1 gets an alpha; window 0 keeps 0, so the dimming cannot hang on window 0 alone.
    // The full 255 gives 150, and 85 gives 85 x 150 / 255 = 50.
    for (int32_t windowAlpha : {255, 85}) {
        menu.windows[1].windowAlpha = windowAlpha;
        // Empties the list so that the quad of the previous turn is not found again.
        ResetDrawList(nullptr);
        EXPECT_EQ(DrawEndMenu(menu), 1);
        EXPECT_EQ(dim(), uint32_t(windowAlpha * 150 / 255)) << windowAlpha;
    }
}

// The statistics under each window: three lines of the versus record offline, one line of the
// member's room record in a room battle.
TEST(EndMenuDrawing, ARoomBattleShowsEachFightersRoomRecord)
{
    RecordingGraphics graphics;
    // Counts the dark bands behind the statistics lines by size and colour. The alpha is masked
    // out, since it follows the window's fade.
    auto bands = [] {
        int32_t count = 0;
        for (const DRAW_PRIM* p : CollectDrawPrims(nullptr)) {
            if (p->kind == DPK_SCREEN_QUAD && p->texture == nullptr && (p->screen[0].diffuse & 0xFFFFFFu) == 0x303030u &&
                p->screen[3].x - p->screen[0].x == 320.0f && p->screen[3].y - p->screen[0].y == 30.0f)
                ++count;
        }
        return count;
    };
    for (int32_t networkKind : {0, 2}) {
        RoomLoopback::Install(0, 0, {0, 1, -1, -1, -1, -1, -1, -1, -1});
        CVsEndMenu menu;
        menu.match.networkKind = networkKind;
        menu.SetKind(networkKind == 2 ? 4 : 2);
        menu.BuildItems();
        // No update runs here, so the windows would stay at alpha 0; this stands for windows that
        // are fully open.
        for (EndMenuWindow& w : menu.windows) w.windowAlpha = 255;
        ResetDrawList(nullptr);
        DrawEndMenu(menu);
        // Two windows with one line each make 2 bands in a room, and with three lines each 6
        // offline.
        EXPECT_EQ(bands(), networkKind == 2 ? 2 : 6) << networkKind;
    }
    RoomLoopback::Uninstall();
}

TEST(EndMenuDrawing, TheUploadQuestionOpensItsWindowAndLeftAloneDoesNotUpload)
{
    RecordingGraphics graphics;
    // A reader that leaves the input untouched: nobody answers the question.
    SetSceneDlgInputReader([](CSceneDlgInput&) {});
    CVsRepSaveMenu menu;
    menu.showCompletion = 0;
    menu.SetState(4);
    // This first update opens the question and is not part of the count below.
    menu.Update();
    EXPECT_EQ(menu.uploadQuestion.state, 1) << "the question opens";
    EXPECT_EQ(menu.uploadQuestion.window.layer, 930);
    int32_t frames = 0;
    while (menu.state == 4 && frames < 2000) {
        menu.Update();
        ++frames;
    }
    // Ten frames of fade-in, 900 of choosing, 120 of waiting and ten of fade-out.
    EXPECT_EQ(frames, 10 + 900 + 120 + 11);
    // With no answer the menu goes on as for a refusal: state 14 is reached without an upload.
    EXPECT_EQ(menu.state, 14) << "no upload: straight to the fade";
    EXPECT_EQ(menu.uploadQuestion.state, 0);
    SetSceneDlgInputReader(nullptr);
}

// A player who leaves many matches is marked by a red name in the end menu of every online session
// (the room's included, where the battle's own name colour does not mark); the local player's name
// stays yellow.
TEST(EndMenuDrawing, AMarkedSidesNameIsRed)
{
    // 20 broken-off matches out of 40, enough for the mark. The counts are set for side 1 only, so
    // side 0 shows that the mark stays with its own side.
    GetSideProfile(1).disconnectCount = 20;
    GetSideProfile(1).matchCount = 40;
    EXPECT_EQ(EndMenuNameColour(1, 255), 0xFFFF4040u);
    // An unmarked side is white, and the alpha passed in becomes the top byte: 128 is 0x80.
    EXPECT_EQ(EndMenuNameColour(0, 128), 0x80FFFFFFu);
    GetSideProfile(1).Clear();
    EXPECT_EQ(EndMenuNameColour(1, 255), 0xFFFFFFFFu);
}

TEST(EndMenuDrawing, WinRateAndCountdownColour)
{
    char text[32];
    // 7 x 1000 / 9 is 777 in whole numbers, shown as 77.7: the rest is cut off, not rounded up to
    // 77.8.
    FormatEndMenuWinRate(text, sizeof text, 7, 9);
    EXPECT_STREQ(text, "  77.7 %");
    // Without games the rate is 0, which avoids a division by zero.
    FormatEndMenuWinRate(text, sizeof text, 0, 0);
    EXPECT_STREQ(text, "   0.0 %");
    EXPECT_EQ(EndMenuCountdownColour(6 * 60, 255), 0xFFFFFFFFu);
    // Five seconds are 300 frames, and exactly 300 already counts as red. 300 mod 32 is 12, times
    // 8 is 96 or 0x60, so green and blue are 0x60 and the colour is 0xFFFF6060.
    EXPECT_EQ(EndMenuCountdownColour(5 * 60, 255), 0xFFFF0000u | (300 % 32 * 8) << 8 | (300 % 32 * 8));
}

// Fills a record with values chosen to expose mistakes: uneven byte patterns show a wrong byte
// order, negative numbers a wrong widening, and the long name a missing cut. The tests of both
// layouts use it, so a changed value has to be followed in both.
REPLAY_SAVE_INFO SampleInfo()
{
    REPLAY_SAVE_INFO info;
    info.playCode = 101;
    info.memberSlots = {1, 2};
    info.sessionId = 0x0102030405060708ull;
    info.counterRatio = 0x0A0B;
    info.time = {2026, 12, 1, 14, 5, 6, 7, 890};
    info.dataLength = 3;
    info.replayWords = {-1, 1, 9};
    REPLAY_SAVE_PLAYER& p = info.players[1];
    p.accountId = 0x1122334455667788ull;
    p.charaValue = 42;
    p.rankWords = {3, -2};
    p.chara = 5;
    p.profile = {1, 2, 3, 4};
    p.cardParts = {7, 8, 9};
    p.cardData[0] = 0x10;
    p.cardData[4] = 0x20;
    p.name = "A name longer than the thirty-one bytes of its field";
    p.charaValues16 = {-5, 6};
    p.colour = 43;
    p.colourEdit = {0xAABBCCDDu, 0, 0, 0, 0, 0, 0, 0x01020304u};
    p.counterRatio = 77;
    // The first player has colour-edit data with colour 41, which the written record must leave
    // out; the second has colour 43, whose data must be kept.
    info.players[0].colour = 41;
    info.players[0].colourEdit = {9, 9, 9, 9, 9, 9, 9, 9};
    return info;
}

// The information record's session and player fields come from the session, the side records
// and the online profiles: the play code and member slots by session, each side's account, card,
// name, the recorded character's play count and streaks, the online rank words and the mark.
TEST(ReplaySaveRecords, TheSessionAndPlayerFieldsComeFromTheSideRecordsAndProfiles)
{
    REPLAY_FILE_HEADER header;
    // The two sides use different characters, so a count or streak looked up under the other
    // side's character gives a wrong number.
    header.sides[0].chara = 4;
    header.sides[1].chara = 9;
    for (int32_t side = 0; side < 2; ++side) {
        CPlayerResult& record = GetSidePlayerResult(side);
        record.Reset();
        record.hasAccount = side == 0 ? 1 : 0;
        record.accountId = 0x1000 + uint64_t(side);
        record.SetPlayerName(side == 0 ? "Ilse" : "Oren");
        record.block[record_block::kUseCounts + size_t(header.sides[size_t(side)].chara)] = uint8_t(30 + side);
        record.inUse = 1;
        record.RecordWinStreak(header.sides[size_t(side)].chara, 5 + uint32_t(side));
        for (uint32_t k = 0; k < 4; ++k) record.SetProfileSlot(k, int32_t(10 * side + k + 1));
        record.SetInfoLineKind(2, uint8_t(6 + side));
        record.infoLineParams[2][1] = 700 + side;
        CNetworkPlayerProfile& profile = GetSideProfile(side);
        profile.stored.rank = 3 + side;
        profile.stored.subRank = 1;
        // Side 1 is marked by its profile, 25 of 50 matches, while the room flags further down
        // mark member 2, who fights first. The two sources disagree on purpose, so the expected
        // marks show which one was read.
        profile.disconnectCount = side == 1 ? 25 : 0;
        profile.matchCount = 50;
    }
    CRoomMatchOrder& order = GetNetworkRoom().Order();
    order.Reset();
    // Members 2 and 6 become the fighters in that order, so member 2's flag belongs to side 0 and
    // member 6's to side 1.
    order.AddToPlayOrder(2);
    order.AddToPlayOrder(6);
    GetNetworkRoom().Profile(2).disconnectFlag = 1;
    GetNetworkRoom().Profile(6).disconnectFlag = 0;

    struct Case {
        const char* what;
        REPLAY_SAVE_SESSION session;
        uint8_t playCode;
        std::array<uint8_t, 2> slots;
        std::array<int16_t, 2> rankWords;  // side 1's
        std::array<int32_t, 2> marks;
    };
    // The rank words are the sub-rank followed by the rank: side 1 has sub-rank 1 and rank 3 + 1 =
    // 4, hence {1, 4}, and zeros offline. In the rank cases the local side has slot 1, so local
    // side 1 turns the slots into {2, 1}.
    const Case cases[] = {
        {"offline", {0, 0, false, 0, false}, 0, {0, 0}, {0, 0}, {0, 0}},
        {"rank, first kind, local side 1", {1, 1, false, 1, false}, 100, {2, 1}, {1, 4}, {0, 1}},
        {"rank, second kind", {1, 2, false, 0, false}, 103, {1, 2}, {1, 4}, {0, 1}},
        {"room fighter", {2, 0, false, 0, false}, 101, {1, 2}, {1, 4}, {1, 0}},
        {"room spectator", {2, 0, true, 0, false}, 102, {2, 2}, {1, 4}, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const REPLAY_SAVE_INFO info = FillReplaySaveInformation(header, 123, c.session);
        EXPECT_EQ(info.playCode, c.playCode);
        EXPECT_EQ(info.memberSlots, c.slots);
        EXPECT_EQ(info.dataLength, 123u);
        EXPECT_EQ(info.players[1].rankWords, c.rankWords);
        EXPECT_EQ(info.players[0].counterRatio, c.marks[0]);
        EXPECT_EQ(info.players[1].counterRatio, c.marks[1]);
        for (int32_t side = 0; side < 2; ++side) {
            const REPLAY_SAVE_PLAYER& p = info.players[size_t(side)];
            // Side 1's record does hold an id, 0x1001, but its account flag is 0, so the id must
            // not reach the replay.
            EXPECT_EQ(p.accountId, side == 0 ? 0x1000u : 0u) << "only a side with an online identity has an id";
            EXPECT_EQ(p.chara, header.sides[size_t(side)].chara);
            EXPECT_EQ(p.charaValue, 30 + side) << "the recorded character's play count";
            EXPECT_EQ(p.charaValues16[1], 5 + side) << "its current streak";
            EXPECT_EQ(p.profile[3], 10 * side + 4);
            EXPECT_EQ(p.cardParts[2], 6 + side);
            EXPECT_EQ(bytes::LoadU32LE(p.cardData.data() + 4 * 7), uint32_t(700 + side)) << "info line 2, word 1";
            EXPECT_EQ(p.name, side == 0 ? "Ilse" : "Oren");
        }
    }

    // A played replay's marks are the ones it was saved with.
    CReplayMatchInfo watched;
    watched.players[0].cardFlag = 1;
    GetReplayViewerGlobals().playingHeader = WriteReplayMatchImage(watched);
    // The session is given as offline, which yields no marks in the first case above, so the 1
    // expected for side 0 can come only from the played replay's header.
    const REPLAY_SAVE_INFO replayed = FillReplaySaveInformation(header, 1, {0, 0, false, 0, true});
    EXPECT_EQ(replayed.players[0].counterRatio, 1);
    EXPECT_EQ(replayed.players[1].counterRatio, 0);

    // The header, play order, profiles and side records are global; they are emptied so that later
    // tests do not meet these players.
    GetReplayViewerGlobals().playingHeader = {};
    order.Reset();
    GetNetworkRoom().Profile(2).disconnectFlag = 0;
    for (int32_t side = 0; side < 2; ++side) {
        GetSideProfile(side).Clear();
        GetSidePlayerResult(side).Reset();
        GetSidePlayerResult(side).hasAccount = 0;
        GetSidePlayerResult(side).accountId = 0;
    }
}

TEST(ReplaySaveRecords, TheInformationRecordLittleEndian)
{
    const auto r = WriteReplaySaveInformation(SampleInfo());
    using namespace bytes;
    EXPECT_EQ(LoadU32LE(&r[0]), 5u);
    EXPECT_EQ(r[4], 0);
    EXPECT_EQ(r[259], 0);
    EXPECT_EQ(r[260], 101);
    EXPECT_EQ(r[261], 0);
    EXPECT_EQ(r[262], 1);
    EXPECT_EQ(r[263], 2);
    // The 64-bit session id is stored low half first, so its two words appear swapped when read
    // one after the other.
    EXPECT_EQ(LoadU32LE(&r[264]), 0x05060708u);
    EXPECT_EQ(LoadU32LE(&r[268]), 0x01020304u);
    EXPECT_EQ(LoadU16LE(&r[272]), 0x0A0B);
    EXPECT_EQ(LoadU16LE(&r[274]), 2026);
    EXPECT_EQ(LoadU16LE(&r[276]), 12);
    EXPECT_EQ(LoadU16LE(&r[278]), 1);
    EXPECT_EQ(LoadU16LE(&r[288]), 890);
    // The time's eight 16-bit values end at byte 290, and the length follows at 292: two bytes are
    // skipped so that it starts on a multiple of four.
    EXPECT_EQ(LoadU32LE(&r[292]), 3u);
    EXPECT_EQ(LoadU32LE(&r[300]), 0xFFFFFFFFu);
    EXPECT_EQ(LoadU32LE(&r[308]), 9u);
    // Player 1: colour 41 carries no colour-edit data.
    EXPECT_EQ(LoadU32LE(&r[312 + 116]), 41u);
    EXPECT_EQ(LoadU32LE(&r[312 + 120]), 0u);
    // Player 2.
    const uint8_t* p = &r[472];
    EXPECT_EQ(LoadU32LE(p), 0x55667788u);
    EXPECT_EQ(LoadU32LE(p + 8), 42u);
    EXPECT_EQ(LoadU16LE(p + 12), 3);
    // The 16-bit value -2 keeps its bit pattern, 0xFFFE.
    EXPECT_EQ(LoadU16LE(p + 14), 0xFFFE);
    EXPECT_EQ(LoadU32LE(p + 16), 5u);
    EXPECT_EQ(LoadU32LE(p + 32), 4u);
    EXPECT_EQ(p[36], 7);
    EXPECT_EQ(p[38], 9);
    EXPECT_EQ(p[39], 0);
    EXPECT_EQ(p[40], 0x10);
    // The name field runs from 76 to 107, 32 bytes. The long name is cut to 31 characters, which
    // leaves the last byte for the zero this string read depends on.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 76)), std::string(SampleInfo().players[1].name, 0, 31));
    // The 16-bit value -5 is widened to 32 bits with its sign, giving 0xFFFFFFFB and not
    // 0x0000FFFB.
    EXPECT_EQ(LoadU32LE(p + 108), 0xFFFFFFFBu);
    EXPECT_EQ(LoadU32LE(p + 112), 6u);
    EXPECT_EQ(LoadU32LE(p + 116), 43u);
    EXPECT_EQ(LoadU32LE(p + 120), 0xAABBCCDDu);
    EXPECT_EQ(LoadU32LE(p + 148), 0x01020304u);
    EXPECT_EQ(LoadU32LE(p + 152), 77u);
    EXPECT_EQ(LoadU32LE(p + 156), 0u);
}

TEST(ReplaySaveRecords, TheUploadRecordBigEndianWithTheDataAndTheTimeAgain)
{
    const std::vector<uint8_t> data = {0xDE, 0xAD, 0xBE};
    // Everything but the replay data takes 638 bytes: 622 in front of it and 16 for the repeated
    // time behind it. With 3 data bytes that makes 641.
    std::vector<uint8_t> out(638 + 3);
    ASSERT_EQ(WriteReplayUploadRecord(SampleInfo(), data, out), 641u);
    using namespace bytes;
    EXPECT_EQ(LoadU32BE(&out[0]), 5u);
    EXPECT_EQ(out[260], 101);
    EXPECT_EQ(out[262], 1);
    EXPECT_EQ(LoadU32BE(&out[264]), 0x01020304u);
    EXPECT_EQ(LoadU16BE(&out[272]), 0x0A0B);
    EXPECT_EQ(LoadU16BE(&out[274]), 2026);
    // This layout is packed: the length follows the time directly at 290, two bytes earlier than
    // in the information record, and so do the words after it.
    EXPECT_EQ(LoadU32BE(&out[290]), 3u);
    EXPECT_EQ(LoadU32BE(&out[294]), 0u);
    EXPECT_EQ(LoadU32BE(&out[306]), 9u);
    // The first player starts at 310, and a player takes 156 bytes here instead of 160, so the
    // second starts at 466 and the data at 622.
    const uint8_t* p = &out[466];
    EXPECT_EQ(LoadU32BE(p), 0x11223344u);
    EXPECT_EQ(LoadU32BE(p + 8), 42u);
    EXPECT_EQ(LoadU32BE(p + 16), 5u);
    EXPECT_EQ(p[36], 7);
    EXPECT_EQ(LoadU32BE(p + 40), 0x10u) << "the card data as little-endian words, written big-endian";
    EXPECT_EQ(LoadU32BE(p + 44), 0x20u);
    EXPECT_EQ(p[76], 'A');
    EXPECT_EQ(LoadU32BE(p + 116), 43u);
    // The first two colour-edit words form one 64-bit value with the first word as its low half.
    // Written high half first, the first word therefore lands at 124 and not at 120.
    EXPECT_EQ(LoadU32BE(p + 124), 0xAABBCCDDu) << "the avatar value is one 64-bit word, high half first";
    EXPECT_EQ(LoadU32BE(p + 148), 0x01020304u);
    EXPECT_EQ(LoadU32BE(p + 152), 77u);
    EXPECT_EQ(out[622], 0xDE);
    EXPECT_EQ(out[624], 0xBE);
    // The repeated time starts right behind the three data bytes, at 622 + 3 = 625, with no
    // alignment; its last value fills bytes 639 and 640.
    EXPECT_EQ(LoadU16BE(&out[625]), 2026);
    EXPECT_EQ(LoadU16BE(&out[639]), 890);
    // One byte short of the 641 needed, the closest case that must be refused.
    std::vector<uint8_t> small(640);
    EXPECT_EQ(WriteReplayUploadRecord(SampleInfo(), data, small), 0u) << "a buffer too small is not written";
}

}  // namespace

namespace {

// The input reader gets only the input to fill in, so the menu it has to look at is handed over
// here. It points to a local object of the test and is set back to null before that object goes.
CVsRepSaveMenu* g_uploadMenu = nullptr;
// Answers the save windows, then YES in the upload question.
void AnswerSaveThenUpload(CSceneDlgInput& input)
{
    // While the replay save is in state 1 its own windows are the ones asking; only afterwards may
    // the confirm press go to the upload question.
    if (GetSaveDataReplay().State() == 1) {
        AnswerReplaySaveWindows(input);
        return;
    }
    // Confirm is also written as 0 in the frames without a choosing question, so no press is
    // carried over into its opening or closing.
    input.confirm = g_uploadMenu != nullptr && g_uploadMenu->uploadQuestion.state == 2 ? 1 : 0;
}

}  // namespace

// In a rank session of the first kind a saved replay is offered for upload: YES attaches the
// upload record to the side pair's three leaderboard entries (the base board of the local side's
// kind and each side's character board) and sends it to the replay board; the menu then fades out.
TEST_F(EndMenu, ARankSessionSaveIsUploadedWithTheLeaderboardEntriesAndToTheReplayBoard)
{
    SessionTestWorld world;
    SessionTestUser& user = world.Add("ranked");
    CMatchSideSlots& slots = GetMatchSideSlots();
    slots.Reset();
    slots.valid = 1;
    for (int side = 0; side < 2; ++side) {
        // The B words 2 and 5 are the kinds whose boards are read at the end; they differ so that
        // each side's entry can be found on a board of its own.
        slots.SetWordA(side, 1000 + side);
        slots.SetWordB(side, side == 0 ? 2 : 5);
        slots.SetWordD(side, 0);
    }
    GetMatchSession().stream.localSide = 0;
    GetMatchSession().dataUploadState = kDataUploadIdle;
    // Starts at 0, so the 1 expected after the run shows that the upload to the replay board set
    // it.
    GetLocalProfile().stored.matchFlag = 0;
    user.As([] {
        StartLeaderboardLayer();
        SetLeaderboardStartUser(1);
        SetCloudStorageStartUser(1);
    });

    CVsRepSaveMenu menu;
    g_uploadMenu = &menu;
    InstallSaveMessageDialogs();
    // Replaces the reader installed by SetUp, which answers only the save windows; TearDown
    // removes it again.
    SetSceneDlgInputReader(&AnswerSaveThenUpload);
    menu.online = true;
    menu.uploadOffered = true;
    menu.showCompletion = 0;
    menu.SetState(2);
    bool asked = false;
    user.As([&] {
        for (int i = 0; i < 3000 && menu.result == 0; ++i) {
            // The session world and the pad layer advance before the menu, so its update sees this
            // turn's answers. The pause gives work on other threads real time, and the 3000 turns
            // bound the wait.
            world.Frame();
            PadLayerTest::Frame();
            menu.Update();
            // The question's state returns to 0 when it closes, so its appearance has to be
            // remembered while the loop runs.
            asked = asked || menu.uploadQuestion.state != 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    g_uploadMenu = nullptr;
    EXPECT_TRUE(asked);
    EXPECT_EQ(menu.result, 1);
    // More than the fixed 638 bytes, so the record really contains replay data.
    ASSERT_GT(menu.writtenLength, 638);
    EXPECT_TRUE(IsMatchDataUploadDone());
    EXPECT_EQ(GetLocalProfile().stored.matchFlag, 1) << "the replay board took the record";
    for (int32_t board : {GetLeaderboardBaseId(0), GetLeaderboardIdForKind(0, 2), GetLeaderboardIdForKind(0, 5)}) {
        CNpCppWebApiLeaderboardsGetRanking ranking;
        ranking.SetBoard(board);
        ranking.SetFirstRank(0);
        ranking.SetRowCount(5);
        ASSERT_EQ(world.Run(user, ranking), 0) << board;
        ASSERT_EQ(ranking.RowsFilled(), 1) << board;
        // The entry must exist on all three boards, but the attached data is read back from the
        // base board alone.
        if (board != GetLeaderboardBaseId(0)) continue;
        // The base board's entry carries the upload record.
        CNpCppWebApiLeaderboardsGetLargeDataByObjectId content;
        content.SetObjectId(ranking.GetRow(0).objectId);
        content.SetBuffer(32768);
        ASSERT_EQ(world.Run(user, content), 0);
        // The lengths must agree before the bytes are compared, since the comparison below reads
        // that many from the downloaded content.
        ASSERT_EQ(content.Total(), menu.writtenLength);
        EXPECT_EQ(bytes::LoadU32BE(content.Data().data()), 5u) << "record kind 5, big-endian";
        EXPECT_TRUE(std::equal(menu.upload.begin(), menu.upload.begin() + menu.writtenLength, content.Data().begin()));
    }
    // Open requests are ended first, as the same user that started the layer; then the global
    // slots, upload state and profile are reset for the tests that follow.
    user.As([] { AbortAllLeaderboardRequests(); });
    GetMatchSideSlots().Reset();
    GetMatchSession().dataUploadState = kDataUploadIdle;
    GetLocalProfile().Clear();
}
