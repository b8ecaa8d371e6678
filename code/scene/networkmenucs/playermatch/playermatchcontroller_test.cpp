/*
 * Drives the player match controller one frame at a time against a scripted link: a test sets what
 * the link answers, calls Update, then checks the state, the exit code and what the link recorded.
 * The fixture's helpers walk the controller to a common starting point, such as a room being
 * created or a found room being joined, and the tests go on from there. Assigning a new fake to
 * the fixture's link wipes the script and the records, but the controller keeps its pointer and
 * its own state. The mode's tests run the same controller through CPlayerMatchMode. Two of the
 * last tests attach a real room view and room screen, to check that the room is left only after
 * the screen has closed.
 */
#include "code/scene/networkmenucs/playermatch/playermatchcontroller.h"

#include <gtest/gtest.h>

#include "code/padinput/padstate.h"

#include <string>
#include <utility>
#include <vector>

#include "code/scene/networkmenucs/playermatch/playermatchlink.h"
#include "code/scene/networkmenucs/playermatch/playermatchmode.h"
#include "code/scene/networkmenucs/playermatch/playermatchroomscreen.h"
#include "code/scene/networkmenucs/playermatch/playermatchsearchrecords.h"
#include "code/scene/networkmenucs/resources/chara/netmycharapanel.h"
#include "code/scene_sub/netwidgets/nethelpbar.h"

namespace {

using Exit = CPlayerMatchController::Exit;
using Entry = PlayerMatchEntry;
using Root = PlayerMatchRootChoice;

// A link that records what the controller asked and answers what the test set.
class FakePlayerMatchLink final : public CPlayerMatchLink {
public:
    // Both kinds of message go into one list, so a test can check their order and count. Showing a
    // message does not clear an earlier close request or refill closeFrames.
    void ShowMessage(int32_t message) override { shown.push_back(message), dialogOpen = true; }
    // System messages are stored with 1000 added to keep them apart from the plain ones: system
    // message 3 is recorded as 1003, and system message 0 as 1000.
    void ShowSystemMessage(int32_t systemMessage) override { shown.push_back(1000 + systemMessage), dialogOpen = true; }
    // The dialog stays open until a close has been taken and closeFrames polls have passed. With
    // closeFrames at 3, two polls after the request still answer true and the third answers false.
    // Once the count is spent a later close never ends by itself, so a test that closes a second
    // message sets closeFrames again.
    bool PollDialog() override
    {
        if (closeRequested && closeFrames > 0 && --closeFrames == 0) dialogOpen = false;
        return dialogOpen;
    }
    // Counts each request, refused ones included. With refuseCloses at 2 the first two calls
    // answer false and leave the dialog as it is; the third sets closeRequested and answers true.
    bool RequestDialogClose() override
    {
        ++closeRequests;
        if (refuseCloses > 0 && refuseCloses-- > 0) return false;
        return closeRequested = true;
    }
    // Shuts the dialog at once, without the countdown, and drops the pending close so that it
    // cannot shut the next message.
    void CloseDialog() override { dialogOpen = false, closeRequested = false; }
    void DrawDialog() override {}
    // Reading the press consumes it: one `cancel = true` counts for one frame, and a test that
    // wants a second press sets it again.
    bool CancelPressed() override { return std::exchange(cancel, false); }
    void PlaySound(int32_t id) override { sounds.push_back(id); }
    bool IsOnlineSessionBusy() override { return sessionBusy; }
    void SetOnlineKind(int32_t kind) override { onlineKind = kind; }
    // The request stays busy until the test clears requestBusy, so the test decides in which frame
    // the controller sees it end.
    void StartPlayerMatchRequest(Request request) override { requests.push_back(int32_t(request)), requestBusy = true; }
    bool PollPlayerMatchRequest() override { return requestBusy; }
    int32_t JoinResult() override { return joinResult; }
    int32_t JoinError() override { return joinError; }
    // Works like the requests above: the search runs until the test clears searching, and
    // searchError is what the controller then finds.
    void StartRoomSearch() override { ++searches, searching = true; }
    bool PollRoomSearch() override { return searching; }
    int32_t RoomSearchError() override { return searchError; }
    void SelectFoundRoom(int32_t position) override { selected = position; }
    void EndOnlineSession() override { ++sessionsEnded; }
    bool IsLobbyJoinRequestPending() override { return joinPending; }
    void StartLobbyJoin(bool fromRequest) override { lobbyJoins.push_back(fromRequest); }
    int32_t LobbyJoinState() override { return lobbyState; }
    int32_t LobbyJoinError() override { return lobbyError; }
    void StartRoom(int32_t flags) override { roomFlags = flags; }
    RoomState CurrentRoomState() override { return roomState; }
    RoomError RoomErrorCode() override { return roomError; }
    NetworkProblem NetworkProblemKind() override { return problem; }
    void ResetTransitionScene() override {}
    void OpenHeader(PlayerMatchRootChoice choice) override { headers.push_back(choice); }
    void StartCreateMenu() override { ++createMenus; }
    // The menu runs for as long as its scripted answer is kRunning. Any other value ends it, and
    // that same value is the answer the controller reads.
    bool UpdateCreateMenu() override { return createResult == PlayerMatchMenuAnswer::kRunning; }
    PlayerMatchMenuAnswer CreateMenuResult() override { return createResult; }
    void StartSearchMenu() override { ++searchMenus; }
    bool UpdateSearchMenu() override { return searchResult == PlayerMatchMenuAnswer::kRunning; }
    PlayerMatchMenuAnswer SearchMenuResult() override { return searchResult; }
    void DrawCreateMenu() override {}
    void DrawSearchMenu() override {}
    void BuildCreateRequest() override { ++createRequests; }
    void BuildSearchRequest() override { ++searchRequests; }
    void StartRoomList() override { ++roomLists; }
    // The choice is written on each call, even while the list is still running, so it only means
    // something together with the returned result. Result 1 is a chosen room and 3 asks for a new
    // search; 0 keeps the list open.
    int32_t UpdateRoomList(int32_t& chosen) override
    {
        chosen = listChosen;
        // A chosen room holds the mailbox on it, as the found rooms' screen does.
        if (listResult == 1) GetSearchResultSwitch().SetState(2);
        return listResult;
    }
    void RestartRoomList(PlayerMatchRoomListRestart how) override { restarts.push_back(how); }
    // The found rooms' screen closes as soon as the join may go ahead.
    void UpdateTransitionScene() override
    {
        // This is the mailbox the controller's side uses too, not a copy, so what is posted here
        // reaches the controller. The pump has to come first, as it brings the waiting events over
        // to the search side where the loop can pop them.
        CPlayerMatchSearchResultSwitch& mailbox = GetSearchResultSwitch();
        mailbox.PumpToSearch();
        PlayerMatchEvent e;
        while (mailbox.PopEvent(CPlayerMatchSearchResultSwitch::kSearchReads, e)) {
            // The answer goes out in the same call that reads the event. Events of other kinds are
            // popped and dropped, so the loop leaves the search side's queue empty.
            if (e.kind == 2) mailbox.PostEvent(CPlayerMatchSearchResultSwitch::kToController, 2, 0);
        }
    }
    bool ShowsSearchResults() override { return showsResults; }
    void DrawTransitionScene() override {}
    // A load exists only when the test gave it frames before the controller started; with 0 the
    // controller goes straight to the state after the music. The count of loads shows whether one
    // was begun twice.
    bool StartMusicLoad() override
    {
        if (musicFrames > 0) ++musicLoads;
        return musicFrames > 0;
    }
    // With musicFrames at 2 the polls answer true, true, false, so the load ends on the third. The
    // count then goes below zero and the answer stays false.
    bool UpdateMusicLoad() override { return musicFrames-- > 0; }
    void SetNowLoadingMessage(int32_t priority) override { loadingPriority = priority; }
    void UpdateNowLoading() override {}
    void DrawNowLoading() override { ++nowLoadingDraws; }
    RoomTrainingKind RoomTraining() override { return training; }
    bool SecondTrainingFlag() override { return secondTraining; }
    RoomPrompt RoomPromptKind() override { return promptKind; }
    bool LocalMemberOwnsRoom() override { return ownsRoom; }
    void SetRoomPromptAnswer(int32_t answer) override { promptAnswer = answer; }
    void ShowPrompt(int32_t message) override { prompts.push_back(message), dialogOpen = true; }
    int32_t PromptChoice() override { return promptChoice; }
    bool LeaveChosenDuringTraining() override { return leaveChosen; }
    // These calls are logged by name in one list, so a test can check which of them came and in
    // what order.
    void PrepareRoomBattleStart() override { roomCalls.push_back("battle start"); }
    void SendRoomReturnFromTraining() override { roomCalls.push_back("back from training"); }
    void ResetRoomAfterMatch() override { roomCalls.push_back("reset after match"); }
    void ReturnToRoom(RoomReturn how) override { returns.push_back(how); }
    void RebuildRoomAfterBattle(bool created) override { rebuilt.push_back(created); }
    void SetChosenRowStatus(int32_t status) override { rowStatus = status; }
    void ResetMenuPopups() override { roomCalls.push_back("popups"); }
    void ResumeRoomView() override { ++viewResumes; }
    CPlayerMatchRoomViewLink* RoomViewLink() override { return viewLink; }
    bool RoomMemberListOpen() override { return memberListOpen; }
    // Counts down once per poll, whether a preview was set or not. A test therefore sets
    // previewFrames just before the frames it wants held back.
    bool PollBgmPreview() override { return previewFrames-- > 0; }
    void LeaveAfterBattleScene() override { ++afterBattleLeaves; }
    void CloseRoomMemberList() override { memberListOpen = false; }
    void CloseExtraMenu() override { roomCalls.push_back("close extra menu"); }
    // 0 means no error. The mode test sets 12 and expects the mode to end with that number as its
    // result.
    int32_t ErrorStep() override { return errorStep; }
    bool SingleRoomVisit() override { return singleVisit; }

    std::vector<int32_t> shown, sounds, requests;
    std::vector<PlayerMatchRootChoice> headers;
    std::vector<bool> lobbyJoins;
    bool dialogOpen = false, closeRequested = false;
    // One poll after a taken close is enough by default. closeRequests counts refused requests as
    // well as taken ones.
    int32_t closeFrames = 1, closeRequests = 0;
    // Closes refused before one is taken (a message still opening).
    int32_t refuseCloses = 0;
    bool cancel = false, sessionBusy = false, requestBusy = false, searching = false;
    // -1 in selected means that no found room has been chosen yet, since 0 is a valid position.
    int32_t joinResult = 0, joinError = 0, searchError = 0, selected = -1, sessionsEnded = 0;
    bool joinPending = false, singleVisit = false;
    // The lobby join starts in state 1, which leaves the controller waiting. The tests set 4 for a
    // join that may go ahead and 5 for one that has ended, with lobbyError telling why.
    int32_t lobbyState = 1, lobbyError = 0, roomFlags = 0, errorStep = 0;
    RoomState roomState = RoomState::kIdle;
    int32_t createMenus = 0, searchMenus = 0, createRequests = 0, searchRequests = 0;
    PlayerMatchMenuAnswer createResult = PlayerMatchMenuAnswer::kRunning, searchResult = PlayerMatchMenuAnswer::kRunning;
    int32_t nowLoadingDraws = 0;
    int32_t musicFrames = 0, musicLoads = 0, loadingPriority = 0, rowStatus = 0, viewResumes = 0;
    RoomTrainingKind training = RoomTrainingKind::kNone;
    bool leaveChosen = false, showsResults = false, secondTraining = false;
    RoomPrompt promptKind = RoomPrompt::kNone;
    // -1 marks a prompt that has not been answered, as both 0 and 1 are real answers.
    int32_t promptAnswer = -1, promptChoice = 0;
    std::vector<int32_t> prompts;
    std::vector<PlayerMatchRoomListRestart> restarts;
    std::vector<std::string> roomCalls;
    std::vector<RoomReturn> returns;
    std::vector<bool> rebuilt;
    int32_t onlineKind = 0, roomLists = 0, listResult = 0, listChosen = -1, searches = 0;
    RoomError roomError = RoomError::kNone;
    NetworkProblem problem = NetworkProblem::kNone;
    // Null unless a test attaches a view. The controller then has no room screen to wait for, and
    // a decision in the room takes effect in the frame that meets it.
    CPlayerMatchRoomViewLink* viewLink = nullptr;
    bool memberListOpen = false, ownsRoom = true;
    int32_t previewFrames = 0, afterBattleLeaves = 0;
};

// The room screen and its view over a room of its own: the screen runs as soon as it is asked for.
class ControllerScreenLink final : public CPlayerMatchRoomScreenLink {
public:
    void StartMusic() override {}
    bool PollMusic() override { return false; }
    // No button is ever pressed on this screen, so whatever closes it comes from the controller or
    // the room and not from a player's input.
    Input ReadInput() override { return {}; }
    bool InputBlocked() override { return false; }
    void ReadPad(CPadState& pad) override { pad.Clear(); }
    void OpenMemberAction(int32_t, int32_t) override {}
    bool MemberActionBusy() override { return false; }
    void PlaySound(int32_t) override {}
    void OpenMessagePicker() override {}
    bool ScrollInfo(int32_t) override { return false; }
};

// Joins the controller's room view to a real room screen process. The view asks for the screen,
// steps it once per transition update and reads the room through this link, so the screen's fades
// take their real number of frames.
class ControllerViewLink final : public CPlayerMatchRoomViewLink {
public:
    explicit ControllerViewLink(FakePlayerMatchLink& link) : link_(link) {}
    // The screen starts inside the call, so the view finds it running at its next look. From then
    // on runs stays true, even after the screen has closed.
    void RequestRoomScreen(bool resume) override
    {
        screen.Start(screenLink, resume, 0);
        runs = true;
    }
    bool RunsRoomScreen() override { return runs; }
    bool KeepsRoomScreenOnResume() override { return false; }
    void UpdateTransitionScene() override { screen.Update(record); }
    CPlayerMatchRoomScreenProcess& RoomScreen() override { return screen; }
    // The room state is copied from the fake on each call. A test sets it in one place, the fake
    // link, and both the controller and the view see the same value.
    const RoomMemberSnapshot& Room() override
    {
        room.roomState = link_.roomState;
        return room;
    }
    int32_t TakePendingResult(int32_t) override { return -1; }
    void SetResultShown(int32_t) override {}
    int32_t LockValue() override { return 0; }
    bool DialogPending() override { return false; }
    bool RoomBusy() override { return false; }
    int32_t RoomKind() override { return 0; }
    bool EntryRequired() override { return false; }
    bool Exclusive() override { return false; }
    bool OverlayOpen() override { return false; }
    void PlaySound(int32_t) override {}
    // Records the kind the header is handed back with, which lets a test check that this happens
    // exactly once.
    void ReturnHeader(int32_t kind) override { headers.push_back(kind); }

    // A reference to the fixture's link, so it still reads the right object after a test has
    // assigned a new fake to it.
    FakePlayerMatchLink& link_;
    RoomMemberSnapshot room;
    CPlayerMatchSessionRecord record;
    ControllerScreenLink screenLink;
    CPlayerMatchRoomScreenProcess screen;
    bool runs = false;
    std::vector<int32_t> headers;
};

// Owns the scripted link and the controller under test. The link is declared first, so it is
// destroyed last and outlives the controller that points at it.
class PlayerMatchController : public ::testing::Test {
protected:
    void Start(Entry entry, Root rootChoice) { c.Start(link, entry, rootChoice); }
    // Drops Update's result, so it also runs on after the controller has finished. Tests that care
    // about the end check the result of a single Update or the state afterwards.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) c.Update();
    }
    // Search menu answered: the search is requested with message 26 up.
    void ToSearchRequested()
    {
        Start(Entry::kRootChoice, Root::kSearch);
        // The first frame leaves the entering state and opens the menu; the second steps the menu
        // while it is still running. Only then is the answer set, so the next frame is the one
        // that reads it.
        Frames(2);
        link.searchResult = PlayerMatchMenuAnswer::kConfirmed;
        c.Update();
        // A fatal assertion in a helper returns from the helper only. Callers that must not go on
        // after it wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(c.State(), CPlayerMatchController::kStateSearchRequested);
    }
    // Create menu answered: the room is being created.
    void ToCreating()
    {
        Start(Entry::kRootChoice, Root::kCreate);
        Frames(2);
        link.createResult = PlayerMatchMenuAnswer::kConfirmed;
        c.Update();
    }
    // The room created: the request ends and the room reaches its in-room state.
    void ToCreatedRoom()
    {
        ToCreating();
        link.requestBusy = false;
        c.Update();
        link.roomState = RoomState::kInRoom;
    }
    // Search menu answered, the step before the search done: the search runs.
    void ToSearching()
    {
        Start(Entry::kRootChoice, Root::kSearch);
        Frames(2);
        link.searchResult = PlayerMatchMenuAnswer::kConfirmed;
        // The first of these frames reads the menu's answer and puts message 26 up; the second
        // starts the request that has to end before the search. Clearing requestBusy then lets the
        // next frame start the search itself.
        Frames(2);
        link.requestBusy = false;
        c.Update();
    }
    // A found room chosen from the list: the join runs.
    void ToJoining()
    {
        ToSearching();
        link.searching = false;
        link.closeFrames = 1;
        // The finished search first has its message closed and then opens the list, and three
        // frames cover this with closeFrames at 1. The list must be up before its result is set,
        // or there would be nothing to choose from.
        Frames(3);
        link.listResult = 1;
        link.listChosen = 4;
        // Two frames take the choice from the list to the running join. After them position 4 is
        // selected, message 29 is up and the state is kStateJoining.
        Frames(2);
    }

    FakePlayerMatchLink link;
    CPlayerMatchController c;
};

TEST_F(PlayerMatchController, CreatingARoomEntersItAndItsBattleEndsWithTheRoomStatesExitCode)
{
    ToCreating();
    EXPECT_EQ(c.State(), CPlayerMatchController::kStateCreating);
    EXPECT_EQ(link.createRequests, 1);
    EXPECT_EQ(link.requests, std::vector<int32_t>{1});
    EXPECT_EQ(link.shown, std::vector<int32_t>{28});
    EXPECT_EQ(c.ReturnKind(), CPlayerMatchController::kReturnCreate);
    EXPECT_EQ(c.OnlineKind(), 2);
    EXPECT_EQ(link.onlineKind, 2);
    link.requestBusy = false;
    c.Update();
    EXPECT_EQ(link.roomFlags, kRoomEntryCreated);
    EXPECT_TRUE(c.CreatedRoom());
    // While the room is being joined the controller waits with the message open.
    link.roomState = RoomState::kWaitingForJoinReply;
    // Five frames show that the wait has no limit this short and that the message is not closed
    // early.
    Frames(5);
    EXPECT_EQ(c.State(), CPlayerMatchController::kStateEnteringRoom);
    EXPECT_TRUE(link.dialogOpen);
    link.roomState = RoomState::kInRoom;
    c.Update();
    EXPECT_EQ(c.State(), CPlayerMatchController::kStateInRoom);
    EXPECT_FALSE(link.dialogOpen);
    // kMatchStarted ends with kRoomBattleAgain, while kMatchStarting, in the next test, ends with
    // kRoomBattle.
    link.roomState = RoomState::kMatchStarted;
    EXPECT_FALSE(c.Update());
    EXPECT_EQ(c.ExitCode(), Exit::kRoomBattleAgain);
}

TEST_F(PlayerMatchController, TheRoomStatesLeadOutOfTheRoom)
{
    // The room's end and its loss also drop an after-battle scene still pending.
    struct Case { RoomState room; int32_t state; Exit exitCode; int32_t message; int32_t sceneLeaves; };
    // -1 in the message column means that none is checked. The kFailed row leaves the room's error
    // code at kNone, and a loss without a code falls to message 39.
    const Case cases[] = {{RoomState::kMatchStarting, CPlayerMatchController::kStateFinished, Exit::kRoomBattle, -1, 0},
                          {RoomState::kClosedForWatch, CPlayerMatchController::kStateFinished, Exit::kRoomResume, -1, 1},
                          {RoomState::kClosed, CPlayerMatchController::kStateLeaving, Exit::kNone, -1, 0},
                          {RoomState::kFailed, CPlayerMatchController::kStateFailed, Exit::kNone, 39, 1}};
    for (const Case& k : cases) {
        // Only the link is renewed; the same controller starts again for each row. Start must
        // therefore clear the exit code: the kClosed row expects kNone right after the row before
        // it ended with kRoomResume.
        link = FakePlayerMatchLink();
        ToCreatedRoom();
        c.Update();
        link.roomState = k.room;
        c.Update();
        EXPECT_EQ(c.State(), k.state) << k.room;
        EXPECT_EQ(c.ExitCode(), k.exitCode) << k.room;
        if (k.message >= 0) EXPECT_EQ(link.shown.back(), k.message) << k.room;
        EXPECT_EQ(link.afterBattleLeaves, k.sceneLeaves) << k.room;
    }
    // A storefront lobby join leaves the room with its extra menu closed first.
    link = FakePlayerMatchLink();
    ToCreatedRoom();
    c.Update();
    link.joinPending = true;
    c.Update();
    EXPECT_EQ(c.State(), CPlayerMatchController::kStateLeaving);
    EXPECT_EQ(link.roomCalls, (std::vector<std::string>{"close extra menu", "popups"}));
    EXPECT_EQ(link.afterBattleLeaves, 1);
}

TEST_F(PlayerMatchController, ProblemsAndTheRoomsLossInTheRoomShowTheirMessage)
{
    struct Case { NetworkProblem problem; RoomError roomError; int32_t message; int32_t returnKind; };
    // The room was created: return kind 1 unless the row says otherwise; -1 no message.
    using P = NetworkProblem;
    using E = RoomError;
    // The first rows raise a network problem in a room that stands; the last four lose the room
    // and let its error code choose. The values 99 and -5 belong to no known kind and show the
    // fallback: message 39 and the way out, return kind 5. Message 1000 is system message 0.
    const Case cases[] = {{P::kConnectionLost, E::kNone, 67, 5},
                          {P::kRoomGone, E::kNone, 40, 1},
                          {P::kRoomFailed, E::kNone, 43, 1},
                          {P::kMatchStopped, E::kNone, -1, 1},
                          {P::kRollbackTimedOut, E::kNone, -1, 1},
                          {static_cast<NetworkProblem>(99), E::kNone, 39, 5},
                          {P::kNone, E::kJoinRetries, 52, 1},
                          {P::kNone, E::kSessionJoinFailed, 1000, 6},
                          {P::kNone, E::kNoticePeerLost, 21, 1},
                          {P::kNone, static_cast<RoomError>(-5), 39, 5}};
    for (const Case& k : cases) {
        link = FakePlayerMatchLink();
        ToCreatedRoom();
        c.Update();
        ASSERT_EQ(c.State(), CPlayerMatchController::kStateInRoom);
        link.problem = k.problem;
        // An error code counts only once the room has failed, so the state and the code are set
        // together.
        if (k.roomError != RoomError::kNone) {
            link.roomState = RoomState::kFailed;
            link.roomError = k.roomError;
        }
        c.Update();
        // These problems are settled inside the room: no failure, no new message. The row ends
        // here, so its return kind is not checked.
        if (k.message < 0) {
            EXPECT_EQ(c.State(), CPlayerMatchController::kStateInRoom) << k.problem;
            EXPECT_EQ(link.shown.size(), 1u) << "only the creating message: " << k.problem;
            continue;
        }
        EXPECT_EQ(c.State(), CPlayerMatchController::kStateFailed) << k.problem << " " << k.roomError;
        EXPECT_EQ(link.shown.back(), k.message) << k.problem << " " << k.roomError;
        EXPECT_EQ(c.ReturnKind(), k.returnKind) << k.problem << " " << k.roomError;
    }
}

TEST_F(PlayerMatchController, JoinErrorsShowTheirMessageAndChooseWhereTheyLead)
{
    struct Case { int32_t result; int32_t error; int32_t message; int32_t returnKind; };
    // Return kind 2 is the search's own; the failures keep it unless their row says otherwise.
    const Case cases[] = {{5, -999, 35, 2}, {5, -998, 36, 2}, {5, -997, 37, 2}, {5, -996, 98, 2},
                          {5, -994, 125, 6}, {5, -992, 125, 6}, {5, -990, 125, 6}, {5, -989, 1003, 6},
                          {5, -5, 34, 5}, {3, 0, 34, 5}};
    for (const Case& k : cases) {
        link = FakePlayerMatchLink();
        ToJoining();
        ASSERT_EQ(c.State(), CPlayerMatchController::kStateJoining);
        EXPECT_EQ(link.selected, 4);
        EXPECT_EQ(link.shown.back(), 29);
        link.requestBusy = false;
        link.joinResult = k.result;
        link.joinError = k.error;
        c.Update();
        EXPECT_EQ(c.State(), CPlayerMatchController::kStateFailed) << k.error;
        EXPECT_EQ(link.shown.back(), k.message) << k.error;
        EXPECT_EQ(c.ReturnKind(), k.returnKind) << k.error;
        // Only return kind 5 leads out of the player match, so only those rows ask the character
        // panel to close. The others go back to a menu that may still need it.
        EXPECT_EQ(c.PanelCloseRequested(), k.returnKind == 5) << k.error;
        // The online session has ended by the frame that shows the message, before the player
        // closes it, and only once.
        EXPECT_EQ(link.sessionsEnded, 1) << k.error;
    }
}

TEST_F(PlayerMatchController, SearchErrorsLeaveThePlayerMatch)
{
    // -997 has a message of its own; -3 stands for the codes that share the general one. Both lead
    // to the same exit.
    for (const auto& [error, message] : {std::pair{-997, 191}, std::pair{-3, 33}}) {
        link = FakePlayerMatchLink();
        ToSearching();
        ASSERT_EQ(c.State(), CPlayerMatchController::kStateSearching);
        link.searching = false;
        link.searchError = error;
        c.Update();
        EXPECT_EQ(link.shown.back(), message);
        // The message closes, the player match is left: out of it after the error.
        link.dialogOpen = false;
        Frames(3);
        EXPECT_EQ(c.State(), CPlayerMatchController::kStateFinished);
        EXPECT_EQ(c.ExitCode(), Exit::kEndedAfterError);
    }
}

TEST_F(PlayerMatchController, AFinishedSearchWaitsForItsMessageToCloseBeforeTheListOpens)
{
    ToSearching();
    link.searching = false;
    // Three frames to close keep the message up long enough to see the controller wait: the list
    // must not open while the message still shows.
    link.closeFrames = 3;
    c.Update();
    EXPECT_EQ(link.closeRequests, 1);
    c.Update();
    EXPECT_EQ(c.State(), CPlayerMatchController::kStateSearching);
    EXPECT_EQ(link.roomLists, 0);
    Frames(2);
    EXPECT_EQ(link.closeRequests, 1) << "the close is asked once";
    EXPECT_EQ(c.State(), CPlayerMatchController::kStateRoomList);
    EXPECT_EQ(link.roomLists, 1);
}

// A message still opening refuses the close a cancel asks for: the controller asks again each
// frame until the message takes it, then leaves (it never waits on a close nobody took).
TEST_F(PlayerMatchController, ACloseTheOpeningMessageRefusedIsAskedAgainUntilTaken)
{
    ASSERT_NO_FATAL_FAILURE(ToSearchRequested());
    // Traced: the cancel's own frame asks and is refused, the next asks and is refused, the third
    // asks and is taken. That makes three requests, and the two frames after them close the
    // message, leave and reopen the menu.
    link.refuseCloses = 2;
    link.closeFrames = 1;
    link.cancel = true;
    c.Update();
    EXPECT_EQ(c.CancelMode(), CPlayerMatchController::Cancel::kClosingToLeave);
    Frames(2);
    EXPECT_EQ(link.closeRequests, 3) << "refused twice, taken the third time";
    Frames(2);
    EXPECT_EQ(c.State(), CPlayerMatchController::kStateSearchMenu) << "left, back in the search menu";
    EXPECT_TRUE(link.requests.empty()) << "the search was never asked for";
}

TEST_F(PlayerMatchController, ACancelAsTheSearchMessageOpensLeavesOnceTheMessageClosed)
{
    ASSERT_NO_FATAL_FAILURE(ToSearchRequested());
    link.closeFrames = 3;
    link.cancel = true;
    c.Update();
    EXPECT_EQ(link.sounds, std::vector<int32_t>{143});
    EXPECT_EQ(c.CancelMode(), CPlayerMatchController::Cancel::kClosingToLeave);
    // The second press falls while the message is closing. It must neither ask for another close
    // nor change the state.
    link.cancel = true;
    c.Update();
    EXPECT_EQ(link.closeRequests, 1) << "a second cancel does not restart the close";
    EXPECT_EQ(c.State(), CPlayerMatchController::kStateSearchRequested);
    Frames(2);
    EXPECT_EQ(c.State(), CPlayerMatchController::kStateLeaving);
    EXPECT_TRUE(link.requests.empty()) << "the search was never asked for";
    // Leaving returns to the search menu under its header once the session is idle.
    link.sessionBusy = true;
    c.Update();
    EXPECT_EQ(c.State(), CPlayerMatchController::kStateLeaving);
    link.sessionBusy = false;
    c.Update();
    // Exactly one header: the way in opens none, only the way back does. The search menu counts 2,
    // once on entry and once here.
    EXPECT_EQ(link.headers, std::vector<Root>{Root::kSearch});
    EXPECT_EQ(c.State(), CPlayerMatchController::kStateSearchMenu);
    EXPECT_EQ(link.searchMenus, 2);
}

TEST_F(PlayerMatchController, ASingleRoomVisitEndsWithTheRoomRestartWhenTheRoomIsLeft)
{
    // Set before the room is entered. The closed room then finishes the controller in one frame,
    // without the leaving state, and the online session is kept for the room that is made again.
    link.singleVisit = true;
    ToCreatedRoom();
    c.Update();
    link.roomState = RoomState::kClosed;
    c.Update();
    EXPECT_EQ(c.State(), CPlayerMatchController::kStateFinished);
    EXPECT_EQ(c.ExitCode(), Exit::kRoomRestart);
    EXPECT_EQ(link.sessionsEnded, 0);
}

TEST_F(PlayerMatchController, EntryKindsAndRootChoices)
{
    Start(Entry::kRootChoice, Root(3));
    Frames(3);
    EXPECT_EQ(c.State(), CPlayerMatchController::kStateEnter) << "a value that is no root choice does nothing";
    Start(Entry::kNotOffered, Root::kSearch);
    c.Update();
    EXPECT_EQ(link.shown.back(), 169);
    EXPECT_EQ(c.ReturnKind(), CPlayerMatchController::kReturnTop);
    // The menus answering back end at the online menu's top.
    for (const Root choice : {Root::kSearch, Root::kCreate}) {
        link = FakePlayerMatchLink();
        // The answers are set before Start, so the menu opened in the first frame is already over
        // when the second frame steps it.
        link.createResult = link.searchResult = PlayerMatchMenuAnswer::kBack;
        Start(Entry::kRootChoice, choice);
        Frames(2);
        EXPECT_EQ(c.ExitCode(), Exit::kBackToTopMenu) << int(choice);
    }
    // A menu ending without an answer is an error: message 30, out of the player match.
    link = FakePlayerMatchLink();
    link.createResult = PlayerMatchMenuAnswer::kNoAnswer;
    Start(Entry::kRootChoice, Root::kCreate);
    Frames(2);
    EXPECT_EQ(link.shown.back(), 30);
    EXPECT_EQ(c.ReturnKind(), CPlayerMatchController::kReturnOut);
}

TEST_F(PlayerMatchController, ALobbyJoinJoinsByInvitationOrFailsWithItsError)
{
    Start(Entry::kPendingLobbyJoin, Root::kSearch);
    Frames(3);
    EXPECT_EQ(link.lobbyJoins, std::vector<bool>{true});
    EXPECT_EQ(c.State(), CPlayerMatchController::kStateLobbyJoin);
    // State 4 lets the join go ahead: request 7 starts, and the return kind becomes the
    // invitation's. Once that request ends with join result 0, the room is entered as a member.
    link.lobbyState = 4;
    c.Update();
    EXPECT_EQ(link.requests, std::vector<int32_t>{7});
    EXPECT_EQ(c.ReturnKind(), CPlayerMatchController::kReturnInvitation);
    link.requestBusy = false;
    c.Update();
    EXPECT_EQ(link.roomFlags, kRoomEntryJoined);
    EXPECT_FALSE(c.CreatedRoom());

    struct Case { int32_t error; int32_t message; Exit exitCode; };
    // A lobby join that ends with error 0 was only given up, so it goes back to the top menu
    // without a message. Error -1000 shows system message 0, and -7 stands for the remaining codes
    // with message 126.
    for (const Case& k : {Case{0, -1, Exit::kBackToTopMenu}, Case{-1000, 1000, Exit::kNone}, Case{-7, 126, Exit::kNone}}) {
        link = FakePlayerMatchLink();
        Start(Entry::kRootChoice, Root::kStorefrontOverlay);
        c.Update();
        link.lobbyState = 5;
        link.lobbyError = k.error;
        c.Update();
        EXPECT_EQ(c.ExitCode(), k.exitCode) << k.error;
        if (k.message >= 0) {
            EXPECT_EQ(link.shown.back(), k.message) << k.error;
            EXPECT_EQ(c.ReturnKind(), CPlayerMatchController::kReturnMenu) << k.error;
        }
    }
}

TEST_F(PlayerMatchController, TheOverlayJoinWaitsBehindTheNowLoadingDisplay)
{
    // Through the overlay: the now-loading display waits at 900 while the overlay is open.
    Start(Entry::kRootChoice, Root::kStorefrontOverlay);
    // Cleared after Start, so the 900 checked below can only come from the frame that opens the
    // overlay.
    link.loadingPriority = 0;
    c.Update();
    EXPECT_EQ(link.loadingPriority, 900);
    link.lobbyState = 1;
    // Draw goes by the lobby state that the last Update read, so the state has to pass through an
    // Update before it shows on screen.
    c.Update();
    c.Draw();
    EXPECT_EQ(link.nowLoadingDraws, 1);
    // A join request names its lobby at once: nothing to wait behind.
    link = FakePlayerMatchLink();
    Start(Entry::kPendingLobbyJoin, Root::kSearch);
    link.loadingPriority = 0;
    c.Update();
    link.lobbyState = 2;
    c.Update();
    c.Draw();
    EXPECT_EQ(link.nowLoadingDraws, 0);
    EXPECT_EQ(link.loadingPriority, 0);
}

TEST_F(PlayerMatchController, ReasonThirteenTellsTheCreatorFromTheOthers)
{
    ToCreating();
    link.requestBusy = false;
    c.Update();
    c.Fail(13);
    EXPECT_EQ(link.shown.back(), 40);
    link = FakePlayerMatchLink();
    // The same controller created a room a moment ago. Message 41 instead of 40 shows that it no
    // longer counts as the creator once it joins someone else's room.
    ToJoining();
    c.Fail(13);
    EXPECT_EQ(link.shown.back(), 41);
    // A reason without an entry of its own falls back to message 30.
    c.Fail(99);
    EXPECT_EQ(link.shown.back(), 30);
}

TEST_F(PlayerMatchController, APendingJoinRequestCutsAFailureMessageShort)
{
    ToJoining();
    link.requestBusy = false;
    link.joinResult = 5;
    link.joinError = -999;
    c.Update();
    ASSERT_EQ(c.State(), CPlayerMatchController::kStateFailed);
    link.joinPending = true;
    // The message is still open here. Error -999 would lead back to the search menu, but the
    // pending request takes over: the controller leaves at once and ends at the top menu, where
    // the join can be picked up.
    c.Update();
    EXPECT_EQ(c.State(), CPlayerMatchController::kStateLeaving);
    c.Update();
    EXPECT_EQ(c.ExitCode(), Exit::kBackToTopMenu);
}

TEST(PlayerMatchMode, ExitCodesAndErrorStepsBecomeTheOnlineMenusStep)
{
    using Mode = CPlayerMatchMode;
    const std::pair<Exit, Mode::Step> steps[] = {
        {Exit::kBackToTopMenu, Mode::kBackToTopMenu},     {Exit::kEndedAfterError, Mode::kEndedAfterError},
        {Exit::kRoomBattle, Mode::kRoomBattle},           {Exit::kRoomBattleAgain, Mode::kRoomBattleAgain},
        {Exit::kRoomResume, Mode::kRoomResume},           {Exit::kRoomRestart, Mode::kRoomRestart},
        {Exit::kTrainingSelect, Mode::kTrainingSelect},   {Exit::kCharacterSelect, Mode::kCharacterSelect},
        {Exit::kTrainingSelectAgain, Mode::kTrainingSelectAgain}, {Exit::kNone, Mode::kNoStep}};
    // Each exit code has its own step, and kNone maps to kNoStep, so a controller that is still
    // running cannot be mistaken for one that ended.
    for (const auto& [exit, step] : steps) EXPECT_EQ(Mode::StepOfExitCode(exit), step) << int(exit);

    FakePlayerMatchLink link;
    CPlayerMatchMode mode;
    link.createResult = PlayerMatchMenuAnswer::kBack;
    mode.StartPlayerMatch(Entry::kRootChoice, Root::kCreate, nullptr, nullptr, &link);
    while (mode.Update()) {}
    EXPECT_EQ(mode.result, 2);

    // A lost storefront connection ends the mode before the controller runs.
    link = FakePlayerMatchLink();
    mode.StartPlayerMatch(Entry::kRootChoice, Root::kCreate, nullptr, nullptr, &link);
    // Set after the start, so the mode is already under way when the error appears. The first
    // Update still answers true and the second ends the mode; no create menu was opened in
    // between.
    link.errorStep = 12;
    EXPECT_TRUE(mode.Update());
    EXPECT_FALSE(mode.Update());
    EXPECT_EQ(mode.result, 12);
    EXPECT_EQ(link.createMenus, 0);
}

TEST_F(PlayerMatchController, TheMenuMusicLoadsBeforeThePlayerMatchEnters)
{
    // Must be set before Start, which is where the load is asked for. Two frames of loading keep
    // the music state for two updates; the third finds the load done and moves on, and the fourth
    // opens the menu.
    link.musicFrames = 2;
    Start(Entry::kRootChoice, Root::kCreate);
    EXPECT_EQ(c.State(), CPlayerMatchController::kStateMusic);
    Frames(2);
    EXPECT_EQ(c.State(), CPlayerMatchController::kStateMusic);
    EXPECT_EQ(link.createMenus, 0);
    c.Update();
    EXPECT_EQ(c.State(), CPlayerMatchController::kStateEnter);
    EXPECT_EQ(link.loadingPriority, 900);
    c.Update();
    EXPECT_EQ(c.State(), CPlayerMatchController::kStateCreateMenu);
    EXPECT_EQ(link.musicLoads, 1);
}

TEST_F(PlayerMatchController, AfterARoomBattleTheRoomIsRebuiltAndEnteredAgain)
{
    // The creator enters with 17, a member with 18; the music loads first when it has its own.
    for (const bool created : {true, false}) {
        link = FakePlayerMatchLink();
        // A new controller here, because the created flag survives the return and would otherwise
        // carry over from the creator's round into the member's.
        c = CPlayerMatchController();
        if (created) {
            ToCreating();
            link.requestBusy = false;
            // This frame enters the room as its creator. The flag is set by that, not by the
            // create menu's answer.
            c.Update();
        }
        link.musicFrames = created ? 0 : 1;
        c.StartAfterRoomBattle(link);
        // The rebuild is asked for within the call itself, before any music has loaded. Only
        // entering the room waits for the music.
        EXPECT_EQ(link.rebuilt, std::vector<bool>{created});
        EXPECT_TRUE(c.AfterRoomBattle());
        if (!created) {
            EXPECT_EQ(c.State(), CPlayerMatchController::kStateMusicAfterBattle);
            // One frame of music: the first poll still loads, the second finds it done and the
            // room is entered.
            Frames(2);
        }
        EXPECT_EQ(c.State(), CPlayerMatchController::kStateEnteringRoom);
        EXPECT_EQ(link.roomFlags, kRoomEntryAfterBattle | (created ? kRoomEntryCreated : kRoomEntryJoined));
        link.roomState = RoomState::kInRoom;
        c.Update();
        EXPECT_EQ(c.State(), CPlayerMatchController::kStateInRoom);
        EXPECT_EQ(c.ExitCode(), Exit::kNone);
    }
}

TEST_F(PlayerMatchController, ReturnsIntoTheRoomAfterAnotherScene)
{
    // Back from a waiting training: the owner hears of it, the room view resumes.
    link.training = RoomTrainingKind::kWhileWaiting;
    c.StartInRoom(link);
    EXPECT_EQ(c.State(), CPlayerMatchController::kStateInRoom);
    EXPECT_EQ(link.roomCalls, std::vector<std::string>{"battle start"});
    EXPECT_EQ(link.viewResumes, 1);
    // The room was lost meanwhile: its error chooses the message.
    link = FakePlayerMatchLink();
    // The return from the extra menu's training is reported to the room first and the popups are
    // reset after it. Both happen even though the room turns out to be lost.
    link.training = RoomTrainingKind::kFromExtraMenu;
    link.roomState = RoomState::kFailed;
    link.roomError = RoomError::kJoinRetries;
    c.StartInRoom(link);
    EXPECT_EQ(link.roomCalls, (std::vector<std::string>{"back from training", "popups"}));
    EXPECT_EQ(link.shown, std::vector<int32_t>{52});
    EXPECT_EQ(c.State(), CPlayerMatchController::kStateFailed);
    // The leave chosen during the training leaves now.
    link = FakePlayerMatchLink();
    link.leaveChosen = true;
    c.StartInRoom(link);
    EXPECT_EQ(c.State(), CPlayerMatchController::kStateLeaving);
    // After the battle with the room still standing: its waiting state again.
    link = FakePlayerMatchLink();
    c.ResumeAfterRoomBattle(link);
    EXPECT_EQ(c.State(), CPlayerMatchController::kStateInRoom);
    EXPECT_EQ(link.roomCalls, std::vector<std::string>{"reset after match"});
    link = FakePlayerMatchLink();
    c.StartLeaving(link);
    EXPECT_EQ(c.State(), CPlayerMatchController::kStateLeaving);
    EXPECT_EQ(link.loadingPriority, 200);
}

TEST_F(PlayerMatchController, TheResumeTableByProblemKind)
{
    using How = CPlayerMatchLink::RoomReturn;
    struct Case {
        NetworkProblem problem;
        int32_t state;
        int32_t message;  // -1 none
        int32_t returnKind;
        int32_t rowStatus;
        std::vector<How> returns;
    };
    const int32_t kIn = CPlayerMatchController::kStateInRoom, kFailed = CPlayerMatchController::kStateFailed,
                  kLeaving = CPlayerMatchController::kStateLeaving;
    using P = NetworkProblem;
    // Three outcomes: back into the room by a RoomReturn, a message with a failure, or leaving
    // without a word. Return kind 5 replaces the create menu's 1 where the online session itself
    // is gone or the problem is unknown. Kinds 4 and 99 have no entry and share message 39. Row
    // status 9 goes with the two problems after which the room cannot be joined any more.
    const std::vector<Case> cases{
        {P::kNone, kIn, -1, 1, 0, {How::kAfterBattle}},    {P::kConnectionLost, kFailed, 67, 5, 0, {}},
        {P::kSecondLoss, kFailed, 66, 5, 0, {}},                  {P::kStorefrontError, kFailed, 68, 5, 0, {}},
        {P::kRoomGone, kFailed, 41, 1, 9, {}},                  {P::kRoomFailed, kFailed, 43, 1, 9, {}},
        {P::kRoomRequestFailed, kFailed, 44, 5, 0, {}},                  {P::kOwnerLeftRoom, kLeaving, -1, 1, 0, {}},
        {P::kLeftAfterBattle, kLeaving, -1, 1, 0, {}},                {P::kMatchStopped, kIn, -1, 1, 0, {How::kMatchStopped}},
        {P::kMatchWentOn, kIn, -1, 1, 0, {How::kToWait}},         {P::kSeatGivenUp, kIn, -1, 1, 0, {How::kReentry}},
        {P::kOpponentLeft, kFailed, 48, 1, 0, {}},                 {P::kOwnerLost, kFailed, 42, 1, 0, {}},
        {P::kRollbackPeerLost, kIn, -1, 1, 0, {How::kAfterQuestion}}, {P::kRollbackTimedOut, kIn, -1, 1, 0, {How::kAfterError}},
        {static_cast<NetworkProblem>(4), kFailed, 39, 5, 0, {}},                  {static_cast<NetworkProblem>(99), kFailed, 39, 5, 0, {}},
    };
    for (const Case& k : cases) {
        link = FakePlayerMatchLink();
        c = CPlayerMatchController();
        // Come from the create menu (return kind 1), the room not entered as its creator yet.
        ToCreating();
        // Wipes the creating message and the request, so the lists below hold only what the return
        // adds. The controller keeps its return kind 1 and has not become a creator, which is why
        // kRoomGone gives 41 here and not 40.
        link = FakePlayerMatchLink();
        // A dialog left over from the scene before: the return has to cope with one that is
        // already open.
        link.dialogOpen = true;
        c.ResumeWithProblem(link, k.problem);
        EXPECT_EQ(c.State(), k.state) << k.problem;
        EXPECT_EQ(c.ExitCode(), Exit::kNone) << k.problem;
        EXPECT_EQ(link.shown, k.message < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{k.message}) << k.problem;
        EXPECT_EQ(c.ReturnKind(), k.returnKind) << k.problem;
        EXPECT_EQ(link.rowStatus, k.rowStatus) << k.problem;
        EXPECT_EQ(link.returns, k.returns) << k.problem;
        // The room view resumes exactly when the return ends in the room; a failure or a leave
        // must not bring the screen back.
        EXPECT_EQ(link.viewResumes, k.state == kIn ? 1 : 0) << k.problem;
        EXPECT_EQ(link.afterBattleLeaves, k.problem == NetworkProblem::kSeatGivenUp ? 1 : 0) << k.problem;
    }
}

TEST_F(PlayerMatchController, ASearchAgainFromTheFoundRoomsGoesBackToThemOnCancelAndWhenItEnds)
{
    ToSearching();
    link.searching = false;
    Frames(3);
    ASSERT_EQ(c.State(), CPlayerMatchController::kStateRoomList);
    link.showsResults = true;
    // The start button on the found rooms: a new search, message 26 again.
    link.listResult = 3;
    c.Update();
    // Back to 0, or the list would ask for another new search as soon as it is shown again.
    link.listResult = 0;
    ASSERT_EQ(c.State(), CPlayerMatchController::kStateSearchingAgain);
    EXPECT_EQ(link.shown.back(), 26);
    // A cancel while it runs goes back to the rooms the list held, once the message has closed.
    link.searching = true;
    link.closeFrames = 2;
    link.cancel = true;
    c.Update();
    EXPECT_EQ(c.CancelMode(), CPlayerMatchController::Cancel::kClosingToRoomList);
    Frames(2);
    EXPECT_EQ(c.State(), CPlayerMatchController::kStateRoomList);
    using Restart = PlayerMatchRoomListRestart;
    EXPECT_EQ(link.restarts, std::vector<Restart>{Restart::kSameRooms});
    // A new search that ends lists its rooms afresh.
    link.listResult = 3;
    c.Update();
    link.listResult = 0;
    link.searching = false;
    // The cancel before used up the count, so it is set again; at 0 the second message would never
    // close and the list would not return.
    link.closeFrames = 1;
    Frames(3);
    EXPECT_EQ(c.State(), CPlayerMatchController::kStateRoomList);
    EXPECT_EQ(link.restarts, (std::vector<Restart>{Restart::kSameRooms, Restart::kAfterNewSearch}));
}

TEST_F(PlayerMatchController, InTheRoomProblemsThirteenAndTwentyOneReturnThroughTheRoom)
{
    using How = CPlayerMatchLink::RoomReturn;
    ToCreating();
    link.requestBusy = false;
    link.roomState = RoomState::kInRoom;
    // The room state is already kInRoom, so the first frame ends the request and enters the room
    // and the second reaches the in-room state.
    Frames(2);
    ASSERT_EQ(c.State(), CPlayerMatchController::kStateInRoom);
    link.problem = NetworkProblem::kMatchStopped;
    c.Update();
    // Each problem is held for one frame, and each gives exactly one return to the room. The
    // controller stays in the room, so the next problem can follow directly.
    link.problem = NetworkProblem::kRollbackTimedOut;
    c.Update();
    EXPECT_EQ(link.returns, (std::vector<How>{How::kMatchStopped, How::kAfterError}));
    EXPECT_EQ(c.State(), CPlayerMatchController::kStateInRoom);
    link.problem = NetworkProblem::kRoomFailed;
    c.Update();
    EXPECT_EQ(link.rowStatus, 9) << "the room can no longer be joined from the list";
    EXPECT_EQ(link.shown.back(), 43);
}

TEST_F(PlayerMatchController, TrainingWhileWaitingLeavesTheRoomByItsKind)
{
    using Kind = RoomTrainingKind;
    struct Case {
        Kind kind;
        bool second;
        Exit exitCode;
    };
    for (const Case k : {Case{Kind::kWhileWaiting, false, Exit::kTrainingSelect},
                         Case{Kind::kWhileWaiting, true, Exit::kTrainingSelectAgain},
                         Case{Kind::kFromExtraMenu, false, Exit::kCharacterSelect}}) {
        link = FakePlayerMatchLink();
        c = CPlayerMatchController();
        ToCreating();
        link.requestBusy = false;
        link.roomState = RoomState::kInRoom;
        Frames(2);
        link.training = k.kind;
        link.secondTraining = k.second;
        // One frame is enough, as no view is attached and there is no room screen to close first.
        // The second flag only turns the training select into its repeated form.
        c.Update();
        EXPECT_EQ(c.ExitCode(), k.exitCode) << int(k.kind) << k.second;
    }
}

TEST_F(PlayerMatchController, TheRoomsPromptsAreShownAndAnswered)
{
    ToCreating();
    link.requestBusy = false;
    link.roomState = RoomState::kInRoom;
    Frames(2);
    ASSERT_EQ(c.State(), CPlayerMatchController::kStateInRoom);
    // Notices are answered at once and shown at the prompts' layer.
    using P = RoomPrompt;
    const std::pair<RoomPrompt, int32_t> notices[] = {
        {P::kMatchStopped, 45}, {P::kClosedForWatch, 46}, {P::kMatchUnplayed, 47}, {P::kWatchedBattleOver, 178}, {P::kBattleFailed, 47}};
    for (const auto& [prompt, message] : notices) {
        // Cleared for each notice, so the list shows that exactly one message was raised and the
        // answer is known to belong to this prompt.
        link.prompts.clear();
        link.promptAnswer = -1;
        link.promptKind = prompt;
        c.Update();
        EXPECT_EQ(link.prompts, std::vector<int32_t>{message}) << prompt;
        EXPECT_EQ(link.promptAnswer, 1) << prompt;
        // The notice is answered but still on screen; it is closed here so the next one starts
        // without a dialog.
        link.CloseDialog();
    }
    // The leave question: the owner's form, answered by the window's choice once it closed.
    for (const int32_t choice : {2, 1}) {
        link.prompts.clear();
        link.promptAnswer = -1;
        link.promptKind = RoomPrompt::kLeaveQuestion;
        link.promptChoice = choice;
        c.Update();
        // The second frame finds the question still open. It must neither ask again nor answer
        // before the player has chosen.
        c.Update();
        EXPECT_EQ(link.prompts, std::vector<int32_t>{72}) << "asked once";
        EXPECT_EQ(link.promptAnswer, -1);
        link.dialogOpen = false;
        c.Update();
        // The window's choice 2 becomes answer 1 and choice 1 becomes answer 0; the two numberings
        // must not be mixed up.
        EXPECT_EQ(link.promptAnswer, choice == 2 ? 1 : 0);
        // A frame without a prompt ends the question. The next round then counts as a new question
        // and is shown again.
        link.promptKind = RoomPrompt::kNone;
        c.Update();
    }
    // The room's ownership passed on since it was created: the member's form.
    link.ownsRoom = false;
    link.prompts.clear();
    link.promptKind = RoomPrompt::kLeaveQuestion;
    c.Update();
    EXPECT_EQ(link.prompts, std::vector<int32_t>{73}) << "who owns the room now, not who created it";
    link.dialogOpen = false;
    c.Update();
    link.promptKind = RoomPrompt::kNone;
    c.Update();
    // The close prompt closes the dialog and answers once it has closed.
    link.promptKind = RoomPrompt::kCloseNotice;
    link.promptAnswer = -1;
    link.dialogOpen = true;
    link.closeFrames = 2;
    // Earlier prompts may have asked for closes too, so the check below compares with the count
    // taken here and not with zero.
    const int32_t requests = link.closeRequests;
    c.Update();
    EXPECT_EQ(link.promptAnswer, -1);
    c.Update();
    EXPECT_EQ(link.closeRequests, requests + 1);
    EXPECT_EQ(link.promptAnswer, 1);
}

TEST(PlayerMatchMode, TheLentHelpBarAndPanelComeBackWhenTheModeEnds)
{
    FakePlayerMatchLink link;
    CPlayerMatchMode mode;
    CNetworkMenuHelpBar bar;
    CNetworkMyCharacterPanel panel;
    link.createResult = PlayerMatchMenuAnswer::kBack;
    mode.StartPlayerMatch(Entry::kRootChoice, Root::kCreate, &bar, &panel, &link);
    // Lending moves the pointers: the mode gives them up at the start and gets them back when the
    // controller finishes. At no time do both hold them, so the parts are not stepped or drawn
    // twice in a frame.
    EXPECT_EQ(mode.helpBar, nullptr) << "the controller holds them while it runs";
    while (mode.Update()) {}
    EXPECT_EQ(mode.result, 2);
    EXPECT_EQ(mode.helpBar, &bar);
    EXPECT_EQ(mode.panel, &panel);
    // A failure that leads out of the player match closes the panel.
    link = FakePlayerMatchLink();
    mode.StartPlayerMatch(Entry::kRootChoice, Root::kCreate, &bar, &panel, &link);
    link.createResult = PlayerMatchMenuAnswer::kNone;
    while (mode.Update()) {
        // Nobody closes the failure's message here, and the controller waits for it, so without
        // this the loop would not end.
        if (link.shown.size() == 1) link.dialogOpen = false;
    }
    EXPECT_EQ(mode.result, 3);
    EXPECT_EQ(panel.closeRequest, 1);
}

}  // namespace

// Every way out of the room first closes the room screen: a battle start or a network problem met
// while the screen still fades out waits until the view has closed it.
TEST_F(PlayerMatchController, TheRoomIsLeftOnlyOnceTheRoomViewHasClosedTheScreen)
{
    ControllerViewLink view(link);
    link.viewLink = &view;
    ToCreatedRoom();
    // Enough frames for the screen to fade in and take input. Started earlier, the closing below
    // would fall into the opening.
    Frames(60);
    ASSERT_EQ(c.State(), CPlayerMatchController::kStateInRoom);
    ASSERT_EQ(c.RoomView().State(), CPlayerMatchRoomView::kRunning);
    ASSERT_EQ(view.screen.State(), CPlayerMatchRoomScreenProcess::kInput);

    // The training asks for a way out, which only sets the view closing. The connection is lost
    // during that fade, and the loss is what counts once the view has closed: message 67 shows
    // instead of the character select following.
    link.training = RoomTrainingKind::kFromExtraMenu;
    Frames(2);
    EXPECT_EQ(c.RoomView().State(), CPlayerMatchRoomView::kClosing);
    link.problem = NetworkProblem::kConnectionLost;
    Frames(3);
    EXPECT_EQ(c.State(), CPlayerMatchController::kStateInRoom) << "the problem waits for the screen";
    EXPECT_TRUE(link.shown.size() == 1) << "only the creation message so far";
    Frames(60);
    EXPECT_EQ(c.RoomView().State(), CPlayerMatchRoomView::kClosed);
    EXPECT_EQ(link.shown.back(), 67) << "the problem's message once the view closed";
}

TEST_F(PlayerMatchController, LeavingACreatedRoomReturnsTheHeaderToTheCreateMenu)
{
    ControllerViewLink view(link);
    link.viewLink = &view;
    ToCreatedRoom();
    Frames(60);
    link.roomState = RoomState::kClosed;
    // Covers the screen's fade, the view's close and the controller's step out of the room. The
    // header is handed back once, with the kind the room was entered by.
    Frames(60);
    EXPECT_EQ(view.headers, std::vector<int32_t>{CPlayerMatchRoomView::kEnteredCreated});
    EXPECT_NE(c.State(), CPlayerMatchController::kStateInRoom);
}

// An open member list holds every decision of the room: the room's battle waits for it; a pending
// lobby join closes it.
TEST_F(PlayerMatchController, AnOpenMemberListHoldsTheRoomsDecisions)
{
    ToCreatedRoom();
    c.Update();
    ASSERT_EQ(c.State(), CPlayerMatchController::kStateInRoom);
    link.memberListOpen = true;
    link.roomState = RoomState::kMatchStarting;
    Frames(3);
    EXPECT_EQ(c.State(), CPlayerMatchController::kStateInRoom);
    EXPECT_EQ(c.ExitCode(), Exit::kNone);
    // The frame that closes the list takes no decision yet. With the request withdrawn again, the
    // next frame finds the list shut and the battle start still waiting, and takes it.
    link.joinPending = true;
    c.Update();
    EXPECT_FALSE(link.memberListOpen);
    link.joinPending = false;
    EXPECT_FALSE(c.Update());
    EXPECT_EQ(c.ExitCode(), Exit::kRoomBattle);
}

// A room music preview still loading holds the room's decisions back until it has loaded.
TEST_F(PlayerMatchController, ALoadingMusicPreviewHoldsTheRoomsDecisions)
{
    ToCreatedRoom();
    c.Update();
    ASSERT_EQ(c.State(), CPlayerMatchController::kStateInRoom);
    // The preview is polled once a frame: three frames are held back, and the fourth takes the
    // battle start that was there all along.
    link.previewFrames = 3;
    link.roomState = RoomState::kMatchStarting;
    Frames(3);
    EXPECT_EQ(c.ExitCode(), Exit::kNone);
    EXPECT_FALSE(c.Update());
    EXPECT_EQ(c.ExitCode(), Exit::kRoomBattle);
}
