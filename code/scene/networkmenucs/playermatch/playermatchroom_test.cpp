/*
 * Drives the room's member tables, fighter information, screen and view frame by frame, with fake
 * links in place of sound, input, music and the session. A room snapshot is the common input: the
 * table builders turn it into a session record, and the view reads it through its link on each
 * update. The view also updates the real screen through that link, so one RunView step moves both,
 * and the tests read the results from the screen's layout. Start comes before any update, and the
 * opening frames must pass before a test acts on the room or the input.
 */
#include <gtest/gtest.h>

#include "code/padinput/padstate.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "code/scene/networkmenucs/playermatch/playermatchroommembers.h"
#include "code/scene/networkmenucs/playermatch/playermatchroomscreen.h"
#include "code/scene/networkmenucs/playermatch/playermatchroomview.h"
#include "code/scene_sub/netwidgets/netroominfowindow.h"

namespace {

// A room of `count` seated members (member i on seat i), the local member 0, all lines measured.
RoomMemberSnapshot SeatedRoom(int32_t count, int32_t limit = 9, RoomState state = RoomState::kInRoom)
{
    // Seats are filled from 0 upwards without gaps; a test that needs an empty seat clears it
    // afterwards. Seat state 1 marks the member as a player, which the fighter motions below
    // depend on. The line value of 20000 divides by 20 to 1000, inside the best measured grade, so
    // lines do not disturb tests about other things.
    RoomMemberSnapshot room;
    room.roomState = state;
    room.localIndex = 0;
    room.ownerIndex = 0;
    room.memberLimit = limit;
    room.seatCount = count;
    for (int32_t i = 0; i < count; ++i) {
        RoomMemberSnapshot::Member& m = room.members[size_t(i)];
        m.inUse = m.sessionCurrent = m.lineUp = m.recordValid = true;
        m.lineValue = 20000;
        m.name = "member";
        room.seats[size_t(i)].member = uint16_t(i);
        room.seats[size_t(i)].state = 1;
    }
    return room;
}

class FakeProbes final : public RoomProbeLink {
public:
    // Counts the resets, so that a test can tell a new opponent from one already being measured.
    void ResetProbes() override { ++resets; }
    void SendProbe(uint16_t member) override { probed.push_back(member); }
    // Fixed values that the record must pass on unchanged; the -1 in the last place shows that it
    // is copied like the others.
    std::array<int32_t, 3> ReadRoundTrips() override { return {40000, 3, -1}; }
    int resets = 0;
    std::vector<uint16_t> probed;
};

}  // namespace

TEST(RoomMemberTable, RowsBeyondTheLimitEmptySeatsAndFreeRows)
{
    // Three seated members in a room for four give each kind of row at once: row 1 loses its
    // member and becomes an empty seat, row 3 is within the limit but unused and so free, and rows
    // 4 to 8 lie beyond the limit.
    RoomMemberSnapshot room = SeatedRoom(3, 4);
    room.seats[1].member = kEmptySeat;
    CPlayerMatchSessionRecord record;
    BuildRoomMemberConnectionTable(room, record);
    EXPECT_EQ(record.members[0].kind, RoomMemberEntry::kMember);
    EXPECT_EQ(record.members[1].kind, RoomMemberEntry::kEmptySeat);
    EXPECT_EQ(record.members[2].kind, RoomMemberEntry::kMember);
    EXPECT_EQ(record.members[3].kind, RoomMemberEntry::kFree);
    for (int32_t row = 4; row < 9; ++row) EXPECT_EQ(record.members[size_t(row)].kind, RoomMemberEntry::kBeyondLimit) << row;
    // Both counts ignore the gap: the table has nine rows whatever the limit, and the emptied seat
    // still counts among the three.
    EXPECT_EQ(record.entryCount, 9);
    EXPECT_EQ(record.seatCount, 3);
}

// The line grade of a measured line: value / 20 against the class bounds; the local member's own
// row is always 6, a member without a line 0.
TEST(RoomMemberTable, LineGradesAndTheLocalRow)
{
    const struct {
        // Each pair of values straddles a class bound: 31999 / 20 is 1599 and gives grade 5, 32000
        // / 20 is 1600 and gives 4; 165999 / 20 is 8299 and gives 2, 166000 / 20 is 8300 and gives
        // 1. A value of 0 counts as not measured and gives 0, not the best grade.
        int32_t line;
        int32_t grade;
    } cases[] = {{31999, 5}, {32000, 4}, {165999, 2}, {166000, 1}, {0, 0}};
    for (const auto& c : cases) {
        RoomMemberSnapshot room = SeatedRoom(2);
        // The local line would grade like any other; its value of 1 shows that the fixed 6 does
        // not come from a measurement.
        room.members[0].lineValue = 1;
        room.members[1].lineValue = c.line;
        CPlayerMatchSessionRecord record;
        BuildRoomMemberConnectionTable(room, record);
        EXPECT_EQ(record.members[1].grade, c.grade) << c.line;
        EXPECT_EQ(record.members[0].grade, 6);
        EXPECT_EQ(record.members[0].local, 1);
    }
    RoomMemberSnapshot room = SeatedRoom(2);
    // The snapshot still holds 20000 for this member, but without a line the old value must not
    // show: the row gets -1 and grade 0.
    room.members[1].lineUp = false;
    CPlayerMatchSessionRecord record;
    BuildRoomMemberConnectionTable(room, record);
    EXPECT_EQ(record.members[1].grade, 0);
    EXPECT_EQ(record.members[1].lineValue, -1);
}

TEST(RoomFighterInfo, AnEmptySeatIsAbsentWithoutBlinkAndTheOpponentLineOnlyInTheRoomState)
{
    RoomMemberSnapshot room = SeatedRoom(1);
    room.members[0].alert = 2;
    // The tracker lives across the calls below, as it remembers which opponent is being probed. A
    // new one for each call would reset the probes every time.
    RoomOpponentTracker tracker;
    FakeProbes probes;
    CPlayerMatchSessionRecord record;
    BuildFighterConnectionInfo(room, tracker, probes, record);
    EXPECT_EQ(record.fighters[0].presence, RoomFighterEntry::kFights);
    // One call moves the blink one step of 20, the same step as in the blink test below.
    EXPECT_EQ(record.fighters[0].blink, 20) << "fast blink";
    EXPECT_EQ(record.fighters[1].presence, RoomFighterEntry::kAbsent);
    EXPECT_EQ(record.fighters[1].blink, 0);
    EXPECT_EQ(record.opponent.valid, 0);

    room = SeatedRoom(2);
    // The serial names the opponent. Its change from none to 7 resets the probes once; the second
    // call with the same 7 only sends another probe, which makes one reset and two probes in all.
    room.opponentSerial = 7;
    BuildFighterConnectionInfo(room, tracker, probes, record);
    EXPECT_EQ(record.opponent.valid, 1);
    // The local member 0 sits on seat 0, so the own seat is the first.
    EXPECT_EQ(record.opponent.ownSeatFirst, 1);
    EXPECT_EQ(record.opponent.roundTrips, (std::array<int32_t, 3>{40000, 3, -1}));
    BuildFighterConnectionInfo(room, tracker, probes, record);
    EXPECT_EQ(probes.resets, 1) << "the same opponent keeps the probe ring";
    EXPECT_EQ(probes.probed.size(), 2u);

    // Outside the room state the opponent's line is withdrawn completely: the entry becomes
    // invalid, the round trips go back to -1 and the tracker forgets the serial, although both
    // members are still seated.
    room.roomState = RoomState::kAfterMatchIdle;
    BuildFighterConnectionInfo(room, tracker, probes, record);
    EXPECT_EQ(record.opponent.valid, 0);
    EXPECT_EQ(record.opponent.roundTrips[0], -1);
    EXPECT_EQ(tracker.serial, 0);
    EXPECT_EQ(record.fighters[0].ready, 2) << "no ready state while the room settles";
}

TEST(RoomFighterInfo, TheBlinkRisesToTheTopAndFallsBack)
{
    RoomBlinkEntry blink;
    // Alert 2 adds 20 each frame: twelve steps reach 240, and the thirteenth would make 260, so it
    // stops at 255 and turns the direction. The next step goes down to 235.
    for (int f = 0; f < 13; ++f) StepFighterBlink(blink, 2);
    EXPECT_EQ(blink.value, 255);
    EXPECT_FALSE(blink.rising);
    StepFighterBlink(blink, 2);
    EXPECT_EQ(blink.value, 235);
    // Without an alert the value drops to 0 at once instead of fading, and the direction is set to
    // rising so that the next alert starts from dark.
    StepFighterBlink(blink, 0);
    EXPECT_EQ(blink.value, 0);
    EXPECT_TRUE(blink.rising);
}

namespace {

class FakeScreenLink final : public CPlayerMatchRoomScreenLink {
public:
    void StartMusic() override {}
    // True means still loading. A count of 2 answers true twice and then false; the default 0
    // answers false at the first call, so tests that do not care about music pass straight
    // through.
    bool PollMusic() override { return musicFrames-- > 0; }
    void DrawMusicLoading() override { ++loadingDraws; }
    // Hands the input over and clears it, so a press lasts for one read. A test that holds a key
    // has to set it again before each update.
    Input ReadInput() override { return std::exchange(input, Input{}); }
    bool InputBlocked() override { return false; }
    void ReadPad(CPadState& pad) override { pad.Clear(); }
    void OpenMemberAction(int32_t, int32_t) override {}
    bool MemberActionBusy() override { return false; }
    void PlaySound(int32_t id) override { sounds.push_back(id); }
    void OpenMessagePicker() override { ++pickers; }
    // Uses the real log window, whose answer tells whether the view moved; the screen's cursor
    // sound depends on it.
    bool ScrollInfo(int32_t direction) override { return log.UpdateScroll(direction, logLines); }
    // The room's log as the screen scrolls it.
    CNetworkRoomInfoWindow log;
    int32_t logLines = 0;
    Input input;
    std::vector<int32_t> sounds;
    int pickers = 0;
    int musicFrames = 0, loadingDraws = 0;
};

// Runs the screen until it takes input; the frames of its settle counted.
int32_t OpenScreen(CPlayerMatchRoomScreenProcess& screen, FakeScreenLink& link, bool skipDelay,
                   const CPlayerMatchSessionRecord& record)
{
    // Start may be called again on a used screen, and some tests open the same one twice. The
    // limits of 200 and 10 frames keep a screen that never gets there from hanging the test; the
    // caller's checks fail instead.
    screen.Start(link, skipDelay, 0);
    for (int f = 0; f < 200 && screen.State() != CPlayerMatchRoomScreenProcess::kInput; ++f) screen.Update(record);
    int32_t frames = 0;
    // Reaching the input state is not yet enough: the screen takes keys only once it has settled,
    // and the updates needed for that are the returned count, 3 normally and 0 when the delay is
    // skipped.
    while (!screen.Settled() && frames < 10) {
        screen.Update(record);
        ++frames;
    }
    return frames;
}

}  // namespace

TEST(RoomScreen, TheInputWaitsThreeFramesUnlessTheDelayIsSkipped)
{
    CPlayerMatchSessionRecord record;
    FakeScreenLink link;
    CPlayerMatchRoomScreenProcess screen;
    EXPECT_EQ(OpenScreen(screen, link, false, record), 3);
    EXPECT_EQ(OpenScreen(screen, link, true, record), 0);
    EXPECT_EQ(screen.Layout().State(), CPlayerMatchRoomVisual::kShown);
}

// While the room's music loads the now-loading display shows with the room; it goes once the
// music has loaded.
TEST(RoomScreen, TheNowLoadingShowsWhileTheMusicLoads)
{
    CPlayerMatchSessionRecord record;
    FakeScreenLink link;
    // Two frames of loading: the first two updates stay in the loading state and each draw shows
    // the display. The third update finds the music loaded and moves on, so its draw leaves the
    // count at 2.
    link.musicFrames = 2;
    CPlayerMatchRoomScreenProcess screen;
    screen.Start(link, false, 0);
    for (int f = 0; f < 2; ++f) {
        screen.Update(record);
        screen.Draw(record);
    }
    EXPECT_EQ(screen.State(), CPlayerMatchRoomScreenProcess::kLoading);
    EXPECT_EQ(link.loadingDraws, 2);
    screen.Update(record);
    screen.Draw(record);
    EXPECT_EQ(screen.State(), CPlayerMatchRoomScreenProcess::kOpening);
    EXPECT_EQ(link.loadingDraws, 2);
}

// Up and down scroll the room's log while the screen takes its input, inside the log and with the
// cursor sound only when the view moved; the information view keeps the keys for its member window.
TEST(RoomScreen, UpAndDownScrollTheRoomLogOnlyWhileTheScreenTakesInput)
{
    CPlayerMatchSessionRecord record;
    FakeScreenLink link;
    link.logLines = 10;
    CPlayerMatchRoomScreenProcess screen;
    OpenScreen(screen, link, true, record);
    // Ten lines with eight in view let the top go no further than 2. Of the four presses the first
    // two move it to 1 and 2, each with sound 150; the other two change nothing and stay silent.
    for (int i = 0; i < 4; ++i) {
        link.input.down = true;
        screen.Update(record);
    }
    EXPECT_EQ(link.log.top, 2) << "ten lines, eight in view";
    EXPECT_EQ(std::count(link.sounds.begin(), link.sounds.end(), 150), 2);
    link.input.infoButton = true;
    screen.Update(record);
    ASSERT_EQ(screen.State(), CPlayerMatchRoomScreenProcess::kInformation);
    // The view stands at 2, so an up press that reached the log would bring it to 1.
    link.input.up = true;
    screen.Update(record);
    EXPECT_EQ(link.log.top, 2) << "the information view does not scroll the log";
}

TEST(RoomScreen, ALeaveDuringTheInformationViewEndsLeftAndTheMessageButtonOpensThePicker)
{
    CPlayerMatchSessionRecord record;
    FakeScreenLink link;
    CPlayerMatchRoomScreenProcess screen;
    OpenScreen(screen, link, true, record);
    link.input.messageButton = true;
    screen.Update(record);
    EXPECT_EQ(link.pickers, 1);
    link.input.infoButton = true;
    screen.Update(record);
    ASSERT_EQ(screen.State(), CPlayerMatchRoomScreenProcess::kInformation);
    EXPECT_EQ(link.sounds.back(), 156);
    // The request comes while the information view is open; the screen has to leave that view by
    // itself and finish, without another key.
    screen.RequestClose(CPlayerMatchRoomScreenProcess::kRequestLeave);
    for (int f = 0; f < 100 && !screen.Finished(); ++f) screen.Update(record);
    EXPECT_EQ(screen.State(), CPlayerMatchRoomScreenProcess::kLeft);

    // The same screen is started again to show the other exit: a battle request ends in kClosed
    // with a black layout, where leaving ends in kLeft.
    OpenScreen(screen, link, true, record);
    screen.RequestClose(CPlayerMatchRoomScreenProcess::kRequestBattle);
    for (int f = 0; f < 100 && !screen.Finished(); ++f) screen.Update(record);
    EXPECT_EQ(screen.State(), CPlayerMatchRoomScreenProcess::kClosed);
    EXPECT_EQ(screen.Layout().State(), CPlayerMatchRoomVisual::kBlack) << "the battle's exit ends black";
}

namespace {

// Stands between the view and the rest of the program, but holds a real room screen, so the view
// is tested together with the screen's own opening, fades and layout. Tests change `room` and
// `pending` between frames and read the recorded calls afterwards.
class FakeViewLink final : public CPlayerMatchRoomViewLink {
public:
    FakeViewLink() { room = SeatedRoom(1); }
    void RequestRoomScreen(bool resume) override
    {
        // A resumed room passes its flag on as the screen's skipped input delay.
        screen.Start(screenLink, resume, 0);
        runs = true;
        ++requests;
    }
    bool RunsRoomScreen() override { return runs; }
    bool KeepsRoomScreenOnResume() override { return false; }
    // The view's update reaches the screen only through here; a test must not update the screen as
    // well, or it would run at double speed.
    void UpdateTransitionScene() override { screen.Update(record); }
    CPlayerMatchRoomScreenProcess& RoomScreen() override { return screen; }
    const RoomMemberSnapshot& Room() override { return room; }
    int32_t TakePendingResult(int32_t member) override
    {
        // Taking a result clears it to -1, so a value still in `pending` proves that the view has
        // not asked for it yet.
        return std::exchange(pending[size_t(member)], -1);
    }
    void SetResultShown(int32_t member) override { shown.push_back(member); }
    int32_t LockValue() override { return 0; }
    bool DialogPending() override { return false; }
    bool RoomBusy() override { return false; }
    int32_t RoomKind() override { return 0; }
    bool EntryRequired() override { return false; }
    bool Exclusive() override { return false; }
    bool OverlayOpen() override { return false; }
    void PlaySound(int32_t id) override { sounds.push_back(id); }
    void ReturnHeader(int32_t entryKind) override { headers.push_back(entryKind); }

    RoomMemberSnapshot room;
    CPlayerMatchSessionRecord record;
    FakeScreenLink screenLink;
    CPlayerMatchRoomScreenProcess screen;
    bool runs = false;
    int requests = 0;
    std::array<int32_t, 9> pending{-1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::vector<int32_t> shown, sounds, headers;
};

void RunView(CPlayerMatchRoomView& view, int frames)
{
    for (int f = 0; f < frames; ++f) view.Update();
}

}  // namespace

TEST(RoomView, APairSeatedAgainReplaysTheVersusFlashAndReadySoundsFollowTheFlags)
{
    FakeViewLink link;
    CPlayerMatchRoomView view;
    view.Start(link, CPlayerMatchRoomView::kEnteredCreated);
    // Sixty frames are enough for the screen to open and the view to reach its running state; the
    // other view tests use the same lead.
    RunView(view, 60);
    ASSERT_EQ(view.State(), CPlayerMatchRoomView::kRunning);
    EXPECT_EQ(link.requests, 1);
    EXPECT_EQ(view.VersusPair()[0], kEmptySeat) << "one seat taken: no versus";

    link.room = SeatedRoom(2);
    RunView(view, 1);
    EXPECT_EQ(view.VersusPair(), (std::array<uint16_t, 2>{0, 1}));
    // Emptying a seat must clear the remembered pair. If the view kept it, the return of members 0
    // and 1 would look unchanged and the flash would not play again.
    link.room.seats[1].member = kEmptySeat;
    RunView(view, 1);
    EXPECT_EQ(view.VersusPair()[0], kEmptySeat);
    link.room = SeatedRoom(2);
    RunView(view, 1);
    EXPECT_EQ(view.VersusPair(), (std::array<uint16_t, 2>{0, 1})) << "the same pair seated again plays it again";

    link.room.ready = {true, false};
    RunView(view, 1);
    link.room.ready = {false, false};
    RunView(view, 1);
    // Sound 151 answers the flag going up and 143 the flag going down; the seat changes before
    // them add no sound.
    EXPECT_EQ(link.sounds, (std::vector<int32_t>{151, 143}));
}

// In the room's waiting states a fighter no longer ready stands again from its ready motion when
// its order slot holds it as a player; in state 19 a motion of request 2 or 3 ends for both.
TEST(RoomView, FightersStandAgainInTheRoomsWaitingStates)
{
    FakeViewLink link;
    link.room = SeatedRoom(2);
    CPlayerMatchRoomView view;
    view.Start(link, CPlayerMatchRoomView::kEnteredBySearch);
    RunView(view, 60);
    // A reference into the link's screen, so the requests below act on the same figures that the
    // view updates.
    CPlayerMatchRoomFloor& floor = link.screen.Layout().Floor();
    ASSERT_TRUE(floor.Fighter(0).active);
    struct Case {
        int32_t request, slotByte;
        RoomState roomState;
        int32_t after;
    };
    constexpr RoomState kIn = RoomState::kInRoom, kConnecting = RoomState::kMatchConnection,
                        kAfterMatch = RoomState::kAfterMatchIdle;
    // Request 4 ends in both the room and the connecting state, but needs slot byte 1; with byte
    // 2, or after a match, it stays. Requests 2 and 3 end only in the room state, again with byte
    // 1: request 2 goes back to 1 there and stays 2 while connecting.
    const Case cases[] = {
        {4, 1, kIn, 1}, {4, 1, kConnecting, 1}, {4, 2, kIn, 4}, {4, 1, kAfterMatch, 4},
        {2, 1, kIn, 1}, {3, 1, kIn, 1}, {2, 1, kConnecting, 2}, {3, 2, kIn, 3},
    };
    for (const Case& c : cases) {
        link.room = SeatedRoom(2, 9, c.roomState);
        link.room.seats[0].state = c.slotByte;
        // Back to standing first, so that the motion left by the case before does not carry over
        // into this one.
        floor.RequestFighter(0, 1);
        floor.RequestFighter(0, c.request);
        ASSERT_TRUE(floor.IsFighterReady(0, c.request));
        RunView(view, 1);
        EXPECT_TRUE(floor.IsFighterReady(0, c.after))
            << "request " << c.request << " slot " << c.slotByte << " room " << c.roomState;
    }
}

// The cards beside the fighter places follow who sits in each fighter seat: a seated fighter's card
// fades in, an emptied seat's card fades out and shows nothing.
TEST(RoomView, FighterCardsFollowTheFighterSeats)
{
    FakeViewLink link;
    link.room = SeatedRoom(2);
    link.room.members[0].accountId = 11;
    link.room.members[1].accountId = 12;
    CPlayerMatchRoomView view;
    view.Start(link, CPlayerMatchRoomView::kEnteredBySearch);
    RunView(view, 60);
    // Both cards are held by reference and so show the current state after each run.
    const CNetworkMemberPanel& left = link.screen.Layout().FighterCard(0);
    const CNetworkMemberPanel& right = link.screen.Layout().FighterCard(1);
    EXPECT_EQ(left.side, 0);
    EXPECT_EQ(right.side, 1);
    EXPECT_EQ(left.state, CNetworkMemberPanel::kShown);
    EXPECT_EQ(right.shown.userId, 12u);
    EXPECT_EQ(right.GetFadeAlpha(), 255);

    // Only the right seat is emptied. Thirty frames are enough for its card to fade from 255 to 0,
    // while the left card must keep its member.
    link.room.seats[1].member = kEmptySeat;
    RunView(view, 30);
    EXPECT_EQ(right.GetFadeAlpha(), 0) << "an emptied seat's card shows nothing";
    EXPECT_EQ(left.shown.userId, 11u);
}

// A result is taken once and shown once: the next one waits until the marks have played.
TEST(RoomView, EachBattleResultIsShownOnce)
{
    // The marks' animation sets, built as the online menu resources build them (on an empty file).
    CPaniData markData;
    // The sets have to exist before a result arrives: without them a mark does not play, as the
    // last part of this test shows.
    LoadNetworkWinEffect(&markData);
    LoadNetworkLoseEffect(&markData);
    FakeViewLink link;
    link.room = SeatedRoom(2);
    CPlayerMatchRoomView view;
    view.Start(link, CPlayerMatchRoomView::kEnteredBySearch);
    RunView(view, 60);
    // Result 1 is a win and 2 a loss, one for each seat in the same frame.
    link.pending[0] = 1;
    link.pending[1] = 2;
    RunView(view, 1);
    const CNetworkResultEffect& first = link.screen.Layout().ResultMark(0);
    const CNetworkResultEffect& second = link.screen.Layout().ResultMark(1);
    EXPECT_EQ(first.kind, NetworkResultKind::kWin);
    EXPECT_EQ(first.win.x, 912);
    EXPECT_EQ(second.kind, NetworkResultKind::kLose);
    EXPECT_EQ(second.lose.x, 1012);
    // A second result for seat 0 arrives while its first mark is playing. It stays pending for 20
    // frames and is taken within the next 100, once the first has ended.
    link.pending[0] = 1;
    RunView(view, 20);
    EXPECT_EQ(link.pending[0], 1) << "the next result waits for the marks";
    RunView(view, 100);
    // A member is reported when its mark has ended, not when the result is taken: the third result
    // has already left `pending` here but is not in this list yet.
    EXPECT_EQ(link.shown, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(link.pending[0], -1);

    // An unknown value must still be taken, or it would stay pending for good. It adds no entry
    // for seat 1 to the list below.
    link.pending[1] = 7;
    RunView(view, 1);
    EXPECT_EQ(link.pending[1], -1) << "an unknown result is consumed and shows nothing";

    RunView(view, 100);
    EXPECT_EQ(link.shown, (std::vector<int32_t>{0, 1, 0})) << "the second result for seat 0 played in turn";

    // Without the sets a mark never plays, so the room does not wait for it.
    ReleaseNetworkWinEffect();
    ReleaseNetworkLoseEffect();
    link.pending[0] = 1;
    // Four frames instead of about a hundred: with nothing to play, the result is reported as
    // shown almost at once.
    RunView(view, 4);
    EXPECT_EQ(link.shown, (std::vector<int32_t>{0, 1, 0, 0}));
}

TEST(RoomView, LeavingACreatedRoomClosesTheScreenAndReturnsTheHeaderToTheCreateMenu)
{
    FakeViewLink link;
    CPlayerMatchRoomView view;
    view.Start(link, CPlayerMatchRoomView::kEnteredCreated);
    RunView(view, 60);
    // Leaving takes time, as the view asks the screen to close and waits for it. After 5 frames it
    // is still leaving, and it has left after at most 100 more.
    view.RequestLeave();
    RunView(view, 5);
    EXPECT_EQ(view.State(), CPlayerMatchRoomView::kLeaving) << "the screen still fades out";
    RunView(view, 100);
    EXPECT_EQ(view.State(), CPlayerMatchRoomView::kLeft);
    // One entry only: the header returns once, with the kind the room was entered by, which
    // decides the menu it goes back to.
    EXPECT_EQ(link.headers, (std::vector<int32_t>{CPlayerMatchRoomView::kEnteredCreated}));
}
