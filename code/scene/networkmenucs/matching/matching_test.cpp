// The matching's pieces without a network: the error sequence's messages and answers, the exported
// conditions, the join step's failure handling, the room list's join checks and states, and the
// matching mode's result codes and its wait for the room list on a network problem.
#include <gtest/gtest.h>

#include "code/btlfunc/world/btlglobals.h"
#include "code/scene/battle/battlenoticemode.h"
#include "code/scene/networkmenucs/matching/matchconditions.h"
#include "code/scene/networkmenucs/matching/matchingconditionstep.h"
#include "code/scene/networkmenucs/matching/matchingdialog.h"
#include "code/scene/networkmenucs/matching/networkerrorsequence.h"
#include "code/scene/networkmenucs/matching/networkmatchingmode.h"
#include "code/scene/networkmenucs/matching/networkmatchingprocess.h"
#include "code/scene/networkmenucs/matching/networkroomsearchprocess.h"
#include "code/scene/networkmenucs/matching/waitingbattle.h"
#include "code/scene/networkmenucs/networkmenu.h"
#include "code/scene/networkmenucs/networkmenuloadingscene.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/netwidgets/netillustslot.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/framework/scenestate.h"
#include "network/match/matchnotice.h"
#include "network/match/matchsession.h"
#include "network/match/onlinematching.h"
#include "network/match/netmatchwords.h"
#include "network/match/sessionsearch.h"
#include "network/profile/networkprofile.h"
#include "network/room/networkroom.h"
#include "network/transport/netframe.h"
#include "network/transport/requestworker.h"

namespace {

struct MatchingTest : ::testing::Test {
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    static void Clean()
    {
        CloseNetworkDialog();
        ResetNetworkDialogState();
        GetNetworkCommonDialog().presentationMode = 0;
        GetMatchSession().errorCode = 0;
        GetMatchSession().state = kMatchIdle;
        GetMatchSession().failureKind = 0;
        GetNetMatchWords() = NetMatchWords{};
        GetMatchSession().onlineMode = GetMatchSession().matchKind = 0;
        GetWaitingBattleWords() = WaitingBattleWords{};
        ResetMatchNotice();
        GetNetworkLayerStatus() = NetworkLayerStatus{};
        GetNetworkRoom().SetState(RoomState::kIdle);
    }
    static int32_t OpenMessage() { return GetNetworkCommonDialog().messageNumber; }
    // The player answers the open message window (2 is its second choice).
    static void Answer(int32_t answer)
    {
        CSceneMessageDlg* window = GetNetworkCommonDialog().wrapper.window.get();
        ASSERT_NE(window, nullptr);
        window->state = 0;
        window->result = answer;
    }
};

}  // namespace

TEST_F(MatchingTest, ErrorSequenceOpensTheMessageOfItsErrorKind)
{
    using P = NetworkProblem;
    const struct {
        NetworkProblem kind;
        int32_t subKind;
        int32_t message;
    } cases[] = {{P::kConnectionLost, 0, 68},   {P::kSecondLoss, 0, 66},      {P::kStorefrontError, 0, 67},
                 {P::kRoomFailed, 0, 57},       {P::kRoomFailed, 2, 188},     {P::kOwnerLeftRoom, 0, 58},
                 {P::kOwnerLeftRoom, 2, 189},   {P::kOpponentSilent, 1, 57},  {P::kRollbackPeerLost, 0, 177},
                 {NetworkProblem(-1), 0, 58},   {NetworkProblem(30), 2, 189}};
    for (const auto& c : cases) {
        Clean();
        GetMatchSession().onlineMode = 1;
        GetMatchSession().matchKind = c.subKind;
        CNetworkErrorSequence sequence;
        sequence.Start(0, c.kind, true, nullptr, nullptr);
        EXPECT_EQ(OpenMessage(), c.message) << c.kind << " " << c.subKind;
        EXPECT_EQ(sequence.state, CNetworkErrorSequence::kErrorDialog) << c.kind;
    }
}

TEST_F(MatchingTest, ErrorSequenceNoProblemAndLeavingShowNoErrorMessage)
{
    CNetworkErrorSequence sequence;
    sequence.Start(0, NetworkProblem::kNone, false, nullptr, nullptr);
    EXPECT_EQ(sequence.state, CNetworkErrorSequence::kFinished);
    EXPECT_EQ(sequence.result, CNetworkErrorSequence::kCancelled);
    EXPECT_EQ(OpenMessage(), 0);

    // With the notice wanted it follows at once: 54 for variant 1, 55 otherwise, 56 in a waiting battle.
    const struct {
        uint8_t variant;
        bool waiting;
        int32_t notice;
    } notices[] = {{1, false, 54}, {0, false, 55}, {1, true, 56}};
    for (const auto& c : notices) {
        Clean();
        GetWaitingBattleWords().active = c.waiting ? 1 : 0;
        sequence.Reset();
        sequence.Start(c.variant, NetworkProblem::kNone, true, nullptr, nullptr);
        EXPECT_EQ(sequence.state, CNetworkErrorSequence::kNotice);
        EXPECT_EQ(OpenMessage(), c.notice);
    }

    // A stored match code shows 59 first.
    Clean();
    GetMatchSession().errorCode = -997;
    sequence.Reset();
    sequence.Start(0, NetworkProblem::kNone, true, nullptr, nullptr);
    EXPECT_EQ(OpenMessage(), 59);

    Clean();
    sequence.Reset();
    sequence.Start(0, NetworkProblem::kLeftAfterBattle, true, nullptr, nullptr);
    EXPECT_EQ(sequence.state, CNetworkErrorSequence::kFinished);
    EXPECT_EQ(sequence.result, CNetworkErrorSequence::kNothingShown);
    EXPECT_FALSE(sequence.Update());
}

TEST_F(MatchingTest, ErrorSequenceAnswers)
{
    // Connection errors end with their message alone.
    CNetworkErrorSequence sequence;
    sequence.Start(0, NetworkProblem::kStorefrontError, true, nullptr, nullptr);
    EXPECT_TRUE(sequence.Update());
    Answer(1);
    EXPECT_FALSE(sequence.Update());
    EXPECT_EQ(sequence.result, CNetworkErrorSequence::kErrorOnly);

    // The error message is followed by the notice; its second choice cancels, any other goes on.
    for (const int32_t answer : {2, 1}) {
        Clean();
        sequence.Reset();
        sequence.Start(0, NetworkProblem::kRoomFailed, true, nullptr, nullptr);
        Answer(1);
        EXPECT_TRUE(sequence.Update());
        EXPECT_EQ(OpenMessage(), 55);
        Answer(answer);
        EXPECT_FALSE(sequence.Update());
        EXPECT_EQ(sequence.result, answer == 2 ? CNetworkErrorSequence::kCancelled : CNetworkErrorSequence::kAccepted);
    }

    // A timed notice (the dialog's side panel) always goes on.
    Clean();
    sequence.Reset();
    sequence.Start(0, NetworkProblem::kNone, true, nullptr, nullptr);
    CCompatibleDialog& wrapper = GetNetworkCommonDialog().wrapper;
    wrapper.modeInUse = 1;
    wrapper.sidePanel.state = 2;
    wrapper.sidePanel.showTime = 5;
    int frames = 0;
    while (sequence.Update() && frames < 1000) ++frames;
    EXPECT_EQ(sequence.result, CNetworkErrorSequence::kAccepted);
}

TEST_F(MatchingTest, ExportedConditions)
{
    const int32_t optionToLimit[][2] = {{0, 0}, {1, 4}, {2, 3}, {3, 2}, {4, 1}, {7, 0}};
    for (const auto& c : optionToLimit) EXPECT_EQ(ConnectionConditionIndex(c[0]), c[1]) << c[0];

    EXPECT_EQ(RatingClassInput(1999), 99);

    // The own class (rank 1, sub-rank 1: class 5) widens the chosen range before the search: a
    // range that holds it stays, one above it reaches down to it.
    CNetworkPlayerProfile& profile = GetLocalProfile();
    const NetworkProfileStored kept = profile.stored;
    profile.stored.rank = 1;
    profile.stored.subRank = 1;
    struct Range { int32_t lower, upper, searchedLower, searchedUpper; };
    for (const Range& r : {Range{3, 7, 3, 7}, Range{6, 9, 5, 9}}) {
        MatchConditionValues values;
        values.items[1] = r.lower;
        values.items[2] = r.upper;
        values.items[3] = 1;
        ExportMatchConditions(MatchingKind::kRank, values);
        const CRankMatchSearchSettings& search = GetRankMatchSearchSettings();
        EXPECT_EQ(search.ownRank, 5);
        EXPECT_EQ(search.rankLower, r.searchedLower) << r.lower << "-" << r.upper;
        EXPECT_EQ(search.rankUpper, r.searchedUpper) << r.lower << "-" << r.upper;
        EXPECT_EQ(search.connectionLimit, 4);
        EXPECT_EQ(search.modeWord, 1);
    }
    profile.stored = kept;
    GetRankMatchSearchSettings().Reset();
}

TEST_F(MatchingTest, JoinFailuresByKind)
{
    const struct {
        int32_t kind;
        bool waiting;
        int32_t state;
        int32_t reason;
    } cases[] = {{0, false, 4, 0}, {0, true, 7, -991}, {1, false, 5, 0}, {2, false, 7, -995}, {3, false, 7, -994},
                 {4, true, 7, -993}, {5, false, 7, -992}, {6, false, 2, 0}, {6, true, 7, -996}};
    for (const auto& c : cases) {
        const JoinFailure failure = JoinFailureForKind(c.kind, c.waiting);
        EXPECT_TRUE(failure.decided);
        EXPECT_EQ(failure.joinState, c.state) << c.kind << " " << c.waiting;
        EXPECT_EQ(failure.joinReason, c.reason) << c.kind << " " << c.waiting;
    }
    EXPECT_FALSE(JoinFailureForKind(9, false).decided);

    const int32_t dialogs[][4] = {{1, 0, 0, 186}, {1, 0, 1, 18}, {3, -995, 0, 187}, {3, -995, 1, 24},
                                  {3, -993, 0, 20}, {3, 0, 1, 18}, {4, 0, 0, 191},  {6, 0, 0, 103},
                                  {7, 0, 0, 104},   {8, 0, 0, 68},  {9, 0, 0, 25}};
    for (const auto& d : dialogs) EXPECT_EQ(EndDialogNumber(d[0], d[1], MatchingKind(d[2])), d[3]) << d[0] << " " << d[1];

    int32_t roomStatus = 1;
    EXPECT_EQ(SearchAnswerFor(-997, 1, false, roomStatus), 1004);
    EXPECT_EQ(SearchAnswerFor(-5, 1, false, roomStatus), 1005);
    EXPECT_EQ(SearchAnswerFor(0, 0, false, roomStatus), 1001);
    EXPECT_EQ(SearchAnswerFor(0, 1, false, roomStatus), 1000);
    EXPECT_EQ(roomStatus, 1);
    EXPECT_EQ(SearchAnswerFor(0, 1, true, roomStatus), 1003);
    EXPECT_EQ(roomStatus, 2);
    EXPECT_EQ(SearchAnswerFor(0, 0, true, roomStatus), 1003);
    EXPECT_EQ(roomStatus, 3);
}

TEST_F(MatchingTest, TheHelpBarAndPanelRestInOnePlaceAtATime)
{
    CNetworkMenuHelpBar* modeBar = nullptr;
    CNetworkMyCharacterPanel* modePanel = nullptr;
    MatchingMenuParts parts = OnlineMenuMatchingParts();
    parts.modeHelpBar = &modeBar;
    parts.modePanel = &modePanel;
    CNetworkMatchingProcess process;
    process.Open(MatchingKind::kCasual, parts);
    // Opening moves the menu's parts into the process; the menu's slot is empty now.
    EXPECT_EQ(process.helpBar, parts.helpBar);
    EXPECT_EQ(process.PeekHelpBar(), parts.helpBar);
    EXPECT_EQ(process.TakeHelpBar(), parts.helpBar);
    EXPECT_EQ(process.TakeHelpBar(), nullptr);
    EXPECT_EQ(process.PeekHelpBar(), nullptr);

    // Where the parts rest decides the order they are taken back in; a peek leaves them there.
    process.errorSequence.helpBar = parts.helpBar;
    process.roomProcess.resultList.panel = parts.panel;
    process.panel = nullptr;
    EXPECT_EQ(process.PeekHelpBar(), parts.helpBar);
    EXPECT_EQ(process.errorSequence.helpBar, parts.helpBar);
    EXPECT_EQ(process.TakeHelpBar(), parts.helpBar);
    EXPECT_EQ(process.errorSequence.helpBar, nullptr);
    EXPECT_EQ(process.TakePanel(), parts.panel);
    EXPECT_EQ(process.roomProcess.resultList.panel, nullptr);
    EXPECT_EQ(process.TakePanel(), nullptr);

    // Handed back to the mode, the parts are taken from the mode's slots again (a search resumed
    // after a waiting battle).
    modeBar = parts.helpBar;
    modePanel = parts.panel;
    EXPECT_EQ(process.PeekHelpBar(), parts.helpBar);
    EXPECT_EQ(process.TakeHelpBar(), parts.helpBar);
    EXPECT_EQ(modeBar, nullptr);
    EXPECT_EQ(process.TakePanel(), parts.panel);
    EXPECT_EQ(modePanel, nullptr);

    // Lent again, the menu's slot is the last place looked at and is emptied when taken from.
    process.Reset();
    process.LendMenuParts(parts);
    EXPECT_EQ(process.TakePanel(), parts.panel);
    EXPECT_EQ(process.TakePanel(), nullptr);
}

TEST_F(MatchingTest, ARefusedJoinShowsItsDialogAFrameLater)
{
    CNetworkMatchingProcess process;
    process.LendMenuParts(OnlineMenuMatchingParts());
    process.Reset();
    process.kind = MatchingKind::kCasual;
    process.state = MatchingState::kJoinStep;
    process.joinState = 1;
    GetMatchSession().state = kMatchFailed;
    GetMatchSession().failureKind = 3;
    EXPECT_TRUE(process.Update());
    EXPECT_EQ(process.joinReason, -994);
    EXPECT_EQ(process.state, MatchingState::kJoinStep);
    EXPECT_TRUE(process.Update());
    EXPECT_EQ(process.state, MatchingState::kEndDialog);
    EXPECT_EQ(OpenMessage(), 19);
}

TEST_F(MatchingTest, ASearchAgainWaitsForTheQueuedRequests)
{
    CNetworkMatchingProcess process;
    process.LendMenuParts(OnlineMenuMatchingParts());
    process.Reset();
    process.kind = MatchingKind::kCasual;
    process.mode = CNetworkMatchingProcess::kModeRoomList;
    process.state = MatchingState::kSearchAgain;
    ASSERT_TRUE(QueueRequest(RequestRecord{}));
    EXPECT_TRUE(process.Update());
    EXPECT_EQ(process.state, MatchingState::kSearchAgain) << "a request is still queued";
    ClearRequestQueue();
    EXPECT_TRUE(process.Update());
    EXPECT_EQ(process.state, MatchingState::kAfterSearch);
    EXPECT_EQ(process.searchEnd, 1);
}

TEST_F(MatchingTest, TheErrorSequenceAfterARefusedJoinShowsTheIllustrationsSecondExpressionAgain)
{
    LoadNetworkIllust(0);
    CNetworkIllustSlot& shown = GetNetworkIllustSlots()[0];
    shown.Show();
    CNetworkMatchingProcess process;
    process.LendMenuParts(OnlineMenuMatchingParts());
    process.Reset();
    process.kind = MatchingKind::kCasual;
    process.state = MatchingState::kJoinStep;
    process.joinState = 1;
    GetMatchSession().state = kMatchFailed;
    GetMatchSession().failureKind = 3;
    for (int f = 0; f < 2; ++f) process.Update();
    ASSERT_EQ(process.state, MatchingState::kEndDialog);
    EXPECT_EQ(shown.phase, IllustPhase::kFirstExpression);
    Answer(1);
    process.Update();
    EXPECT_EQ(process.state, MatchingState::kErrorSequence);
    EXPECT_EQ(shown.phase, IllustPhase::kSecondExpression);
    ResetNetworkIllustSlots();
}

TEST_F(MatchingTest, NoOpponentDuringAWaitingBattleEndsWithoutADialog)
{
    CNetworkMatchingProcess process;
    process.LendMenuParts(OnlineMenuMatchingParts());
    process.Reset();
    process.kind = MatchingKind::kRank;
    process.mode = CNetworkMatchingProcess::kModeWaitingBattle;
    process.state = MatchingState::kJoinStep;
    process.joinState = 1;
    GetWaitingBattleWords().active = 1;
    GetMatchSession().state = kMatchFailed;
    GetMatchSession().failureKind = kMatchFailNoOpponent;
    process.Update();
    EXPECT_EQ(process.state, MatchingState::kFinished);
    EXPECT_EQ(process.result, CNetworkMatchingProcess::kResultWaitingBattle);
    EXPECT_EQ(OpenMessage(), 0);
    EXPECT_FALSE(process.Update());
}

TEST_F(MatchingTest, RoomConnectionCheck)
{
    // v = (value / 20) x 12 / 10 graded against 801, 2467, ... 15795.
    const struct {
        int32_t limit;
        bool measured;
        int32_t value;
        int32_t code;
    } cases[] = {
        {0, false, 0, kJoinOk},            // no limit: unmeasured passes
        {1, false, 0, kJoinUnmeasured},    // offline or not probed yet
        {1, true, 0, kJoinUnmeasured},     // no measured value
        {2, true, 83340, kJoinOk},         // v 5000: grade 4
        {2, true, 96660, kJoinPoorConnection},  // v 5799: grade 5
        {4, true, 200000, kJoinOk},        // v 12000: grade 8, the most kind 4 allows
        {4, true, 263240, kJoinPoorConnection},  // v 15794: grade 10
        {4, true, 263260, kJoinPoorConnection},  // v 15795
        {1, true, 20000, kJoinOk},         // v 1200: grade 2
        {1, true, 50000, kJoinPoorConnection},   // v 3000: grade 3
    };
    for (const auto& c : cases) EXPECT_EQ(CheckRoomConnection(c.limit, c.measured, c.value), c.code) << c.value;
}

TEST_F(MatchingTest, RoomListStates)
{
    CNetworkRoomSearchProcess room;
    room.Reset();

    // A room without a readable record cannot be joined and shows nothing.
    int32_t code = -1;
    EXPECT_FALSE(room.CanJoinRoom(0, code));
    EXPECT_EQ(code, kJoinOk);

    // Waiting for a room's probe gives up after 180 frames with message 84.
    room.state = 13;
    room.pendingJoinIndex = 0;
    int frames = 0;
    while (room.state == 13 && frames < 400) {
        room.Update();
        ++frames;
    }
    EXPECT_EQ(frames, 181);
    EXPECT_EQ(room.state, 14);
    EXPECT_EQ(OpenMessage(), 84);

    // An abort while waiting leaves at once; the pending room stays until the next reset.
    room.StartSearch(nullptr, nullptr);
    room.state = 13;
    room.pendingJoinIndex = 3;
    room.RequestAbort(1);
    room.Update();
    EXPECT_EQ(room.state, 18);
    EXPECT_EQ(room.resultList.closeStyle, 1);
    EXPECT_EQ(room.pendingJoinIndex, 3);
    // The list reports itself closed once its page has left.
    for (int f = 0; f < 10 && room.state == 18; ++f) room.Update();
    EXPECT_EQ(room.state, 19);
    EXPECT_FALSE(room.IsBusy());

    // Room activity hides the list, unless the player has cancelled it.
    for (const bool cancelled : {true, false}) {
        room.Reset();
        room.state = 4;
        room.resultList.state = CNetworkConfigResultList::kInput;
        room.listCancelled = cancelled;
        GetNetworkRoom().SetState(RoomState::kSayingHello);
        room.Update();
        EXPECT_EQ(room.state, cancelled ? 4 : 8) << cancelled;
    }
}

TEST_F(MatchingTest, MatchingModeResultCodes)
{
    const int32_t codes[][3] = {{0, 0, 6}, {1, 0, 2}, {2, 0, 3}, {2, 1, 4}, {2, 2, 5}, {3, 0, 7}, {2, 5, 7}, {9, 0, 7}};
    for (const auto& c : codes) EXPECT_EQ(CNetworkMatchingMode::ResultCodeFor(c[0], c[1]), c[2]) << c[0] << " " << c[1];
    EXPECT_EQ(CNetworkMatchingMode::ProblemCodeFor(3), 8);
    EXPECT_EQ(CNetworkMatchingMode::ProblemCodeFor(1), 9);
    EXPECT_EQ(CNetworkMatchingMode::ProblemCodeFor(2), 10);
    EXPECT_EQ(CNetworkMatchingMode::ProblemCodeFor(0), 0);
}

TEST_F(MatchingTest, AProblemWhileTheRoomListShowsEndsOnceTheListHasClosed)
{
    CNetworkMatchingMode mode;
    mode.Reset();
    mode.state = CNetworkMatchingMode::kRunning;
    CNetworkMatchingProcess& process = mode.process;
    process.kind = MatchingKind::kCasual;
    process.mode = CNetworkMatchingProcess::kModeRoomList;
    process.state = MatchingState::kJoinStep;
    process.roomProcess.state = CNetworkRoomSearchProcess::kListShown;
    // The list shows one room and takes input.
    CNetworkResultEntry room;
    room.values[CNetworkResultEntry::kValueId] = 0;
    ASSERT_TRUE(process.roomProcess.rowStore.Append(room));
    CNetworkConfigResultList& list = process.roomProcess.resultList;
    list.StartWithEntries(&process.roomProcess.rowStore, nullptr, nullptr);
    list.RequestRefresh();
    for (int f = 0; f < 60 && list.state != CNetworkConfigResultList::kInput; ++f) list.Update();
    ASSERT_EQ(list.state, CNetworkConfigResultList::kInput);
    GetNetworkLayerStatus().storefrontStatus |= 2u;

    EXPECT_TRUE(mode.Update());
    EXPECT_EQ(mode.state, CNetworkMatchingMode::kEnding);
    EXPECT_TRUE(process.roomProcess.abortRequest);
    int frames = 0;
    while (mode.Update() && frames < 100) {
        ++frames;
        if (mode.state == CNetworkMatchingMode::kHandingBack) EXPECT_FALSE(process.roomProcess.IsBusy());
    }
    EXPECT_EQ(mode.state, CNetworkMatchingMode::kFinished);
    EXPECT_EQ(mode.GetResult(), 9);
    EXPECT_TRUE(process.roomProcess.IsFinished());
    // The help bar is never lost: the menu's own comes back when the process held none.
    EXPECT_NE(mode.helpBar, nullptr);
}

TEST_F(MatchingTest, ConditionStepEnds)
{
    EXPECT_EQ(InitialConditionSelection(3), 3);
    EXPECT_EQ(InitialConditionSelection(9), 9);
    EXPECT_EQ(InitialConditionSelection(8), 8);
    EXPECT_EQ(InitialConditionSelection(12), 8);

    // Entering starts the shown illustration's second expression again.
    LoadNetworkIllust(0);
    CNetworkIllustSlot& shown = GetNetworkIllustSlots()[0];
    shown.Show();
    // A forced end asks the menu to close and waits for its answer before giving 5.
    CMatchingConditionStep step;
    step.Reset();
    step.Enter(1);
    EXPECT_EQ(shown.phase, IllustPhase::kSecondExpression);
    ResetNetworkIllustSlots();
    step.Force();
    step.Update();
    EXPECT_EQ(step.state, CMatchingConditionStep::kEndingForced);
    while (step.Update()) {}
    EXPECT_EQ(step.state, CMatchingConditionStep::kDone);
    EXPECT_EQ(step.result, CMatchingConditionStep::kResultForced);
    EXPECT_TRUE(step.IsMenuClosed());
    EXPECT_FALSE(step.holder.Poll());
}

TEST_F(MatchingTest, AConnectedSearchFadesTheSearchingNoticeOutBeforeTheMatchStarts)
{
    CNetworkMenuLoadingScene& scene = GetNetworkMenuLoadingScene();
    ResetNetworkMenuLoadingScene();
    scene.Request(CNetworkMenuLoadingScene::kRequestSearchingNotice);
    CNetworkMatchingProcess process;
    process.LendMenuParts(OnlineMenuMatchingParts());
    process.Reset();
    process.kind = MatchingKind::kRank;
    process.mode = CNetworkMatchingProcess::kModeAuto;
    process.state = MatchingState::kJoinStep;
    process.joinState = 1;
    GetMatchSession().state = kMatchRunning;
    // The proceed request is taken once the notice is shown; the match waits for its fade.
    int frames = 0;
    while (process.state == MatchingState::kJoinStep && frames < 120) {
        process.Update();
        ++frames;
        if (process.state == MatchingState::kJoinStep) EXPECT_NE(scene.rankMatch.notice.state, CNetworkRankMatchNotice::kFadedOut);
    }
    EXPECT_EQ(process.state, MatchingState::kFinished);
    EXPECT_EQ(process.result, CNetworkMatchingProcess::kResultJoined);
    EXPECT_EQ(scene.rankMatch.notice.state, CNetworkRankMatchNotice::kFadedOut);
    EXPECT_GT(frames, CNetworkNoticeWindow::kFadeOutFrames);
    ResetNetworkMenuLoadingScene();
}

TEST_F(MatchingTest, AWithdrawnAcceptanceSendsTheMatchingDialogBackToItsChoice)
{
    MatchSession& s = GetMatchSession();
    s.state = kMatchSetup;
    s.subState = 9;
    s.confirmationStep = 0;
    // Only an answered acceptance can be taken back.
    s.localStatus = 1;
    s.decision = 2;
    EXPECT_FALSE(WithdrawMatchAcceptance());
    s.localStatus = 2;
    EXPECT_TRUE(WithdrawMatchAcceptance());
    EXPECT_EQ(s.decision, 4);
    EXPECT_EQ(s.confirmationStep, 1);

    // The rank match's dialog waits after its first choice; the withdrawal re-arms it.
    CNetworkMatchingDialog& dialog = GetMatchingDialog();
    dialog.Reset();
    dialog.StartForRankMatch(0, {});
    dialog.state = CNetworkMatchingDialog::kWaiting;
    dialog.result = dialog.pending = CNetworkMatchingDialog::kResultFirst;
    dialog.notice.state = NetworkPanelPhase::kShown;
    CNetworkMatchingProcess process;
    process.LendMenuParts(OnlineMenuMatchingParts());
    process.Reset();
    process.kind = MatchingKind::kRank;
    process.state = MatchingState::kJoinStep;
    process.joinState = 1;
    process.Update();
    EXPECT_EQ(dialog.state, CNetworkMatchingDialog::kBackToChoice);
    EXPECT_EQ(dialog.result, CNetworkMatchingDialog::kResultNone);
    EXPECT_EQ(s.decision, 1) << "the question is open again";
    dialog.Reset();
    s.subState = s.confirmationStep = s.localStatus = s.decision = 0;
}

namespace {
bool g_noticeConfirm = false;
}  // namespace

// A waiting battle's notice runs the online menu's matching in the background: the battle's first
// wish for the search winds the session down to the matching's hand-over step, from which the
// search resumes; a round that finds no one tells why and searches again; a found opponent's
// question waits for the confirm button on the notice; a joined match fades the notice out.
TEST_F(MatchingTest, AWaitingBattleNoticeWindsTheSessionDownAndSearchesAgain)
{
    MATCH_NOTICE_HOOKS hooks;
    hooks.confirmPressed = [] { return g_noticeConfirm; };
    SetMatchNoticeHooks(hooks);
    MatchNoticeTexts texts;
    texts.title = "waiting";
    texts.ended[2] = "no one found";
    SetMatchNoticeTexts(texts);
    ResetMatchNotice();
    CNetworkMatchingMode& mode = GetNetworkMenu().matching;
    mode.Reset();
    mode.Open(MatchingKind::kRank);
    CNetworkMatchingProcess& process = mode.process;
    MatchNotice& notice = GetMatchNotice();
    const NetworkMatchingState& words = GetNetworkMatching();

    // The fade of the setting menu's waiting-battle item ends: the battle and its notice start.
    process.state = MatchingState::kFadeToWaitingBattle;
    process.Update();
    ASSERT_TRUE(IsWaitingBattleRunning());
    EXPECT_EQ(process.state, MatchingState::kFinished);
    EXPECT_EQ(notice.state, MatchNotice::kStarted);

    // The battle wants the search: the session is wound down to the matching's step 18.
    SetMatchNoticeMode(1);
    EXPECT_EQ(notice.state, MatchNotice::kWaitingToResume);
    EXPECT_EQ(process.state, MatchingState::kWaitingBattleHandOver);
    EXPECT_EQ(words.screen, 18);
    // The notice steps the hand-over to its end (screen 22, result 2) and resumes the search.
    StepMatchNotice();
    EXPECT_EQ(notice.state, MatchNotice::kSearching);
    EXPECT_EQ(process.state, MatchingState::kSessionSequence);

    // A round that finds no opponent: the notice tells it (dialog 22) and the search starts over.
    process.state = MatchingState::kJoinStep;
    process.joinState = 1;
    GetMatchSession().state = kMatchFailed;
    GetMatchSession().failureKind = kMatchFailNoOpponent;
    StepMatchNotice();
    EXPECT_EQ(notice.state, MatchNotice::kWaitingToResume);
    EXPECT_STREQ(notice.window.title, "no one found");
    EXPECT_EQ(notice.window.countdown, 304);
    EXPECT_EQ(process.state, MatchingState::kWaitingBattleHandOver);
    EXPECT_EQ(OpenMessage(), 0) << "no dialog over the battle";
    GetMatchSession().state = kMatchIdle;
    // The hand-over waits while the ended session is still being left.
    for (int i = 0; i < 60 && notice.state == MatchNotice::kWaitingToResume; ++i) StepMatchNotice();
    EXPECT_EQ(notice.state, MatchNotice::kSearching);
    EXPECT_EQ(process.state, MatchingState::kSessionSequence);

    // An opponent asks: the notice opens and holds the matching dialog back until confirmed.
    MatchSession& s = GetMatchSession();
    s.state = kMatchSetup;
    s.subState = kStepConfirmation;
    s.confirmationStep = kConfirmWaiting;
    s.localStatus = kSideDeciding;
    s.decision = kDecisionPending;
    process.state = MatchingState::kJoinStep;
    process.joinState = 1;
    g_noticeConfirm = false;
    StepMatchNotice();
    EXPECT_EQ(notice.subState, MatchNotice::kAwaitingConfirm);
    EXPECT_STREQ(notice.window.title, "waiting");
    StepMatchNotice();
    EXPECT_FALSE(GetMatchingDialog().IsOpen());
    g_noticeConfirm = true;
    StepMatchNotice();
    EXPECT_EQ(notice.subState, MatchNotice::kOpened);
    EXPECT_TRUE(GetMatchingDialog().IsOpen()) << "confirmed: the question opens";
    g_noticeConfirm = false;
    GetMatchingDialog().Reset();

    // Joined: the notice fades to the match; the faded notice is what pulls the battle away.
    s.state = kMatchRunning;
    s.subState = s.confirmationStep = s.localStatus = s.decision = 0;
    for (int i = 0; i < 10 && notice.state == MatchNotice::kSearching; ++i) StepMatchNotice();
    EXPECT_EQ(process.result, CNetworkMatchingProcess::kResultJoined);
    StepMatchNotice();
    EXPECT_EQ(notice.state, MatchNotice::kFaded);

    SetMatchNoticeHooks({});
    SetMatchNoticeTexts({});
    ResetMatchNotice();
    mode.Reset();
    GetMatchSession().state = kMatchIdle;
}

// The battle's wish for the search: it goes on unless the player is leaving the paused battle or
// an online event pulls the running battle away.
TEST_F(MatchingTest, TheWaitingBattleWantsTheSearchUnlessItIsLeft)
{
    const struct {
        bool paused, leaving, interrupt;
        int32_t wanted;
    } cases[] = {
        {false, false, false, 1}, {false, false, true, 0}, {true, false, true, 1},
        {true, true, false, 0},   {false, true, false, 1},
    };
    for (const auto& c : cases) {
        BattleNoticeModeInputs in;
        in.paused = c.paused;
        in.leavingScene = c.leaving;
        const auto interrupt = c.interrupt ? +[] { return true; } : +[] { return false; };
        EXPECT_EQ(WantedNoticeMode(in, interrupt), c.wanted) << c.paused << c.leaving << c.interrupt;
    }
}

// The battle's final step drives the notice of its waiting battle: the running battle resumes the
// search, a paused battle being left only polls it and shows the second text, and a notice that is
// fading to its found match is left alone.
TEST_F(MatchingTest, TheWaitingBattleStepSwitchesTheNoticeModes)
{
    CBattleWorld world;
    CBattleScope scope{world};
    GetSceneState().sceneId = kSceneBattle;
    MatchNotice& notice = GetMatchNotice();
    UpdateNetworkNoticeOverlayMode();
    EXPECT_EQ(notice.state, MatchNotice::kOff) << "no waiting battle, no notice";

    GetWaitingBattleWords().active = 1;
    notice.state = MatchNotice::kStarted;
    UpdateNetworkNoticeOverlayMode();
    EXPECT_EQ(notice.state, MatchNotice::kWaitingToResume);
    EXPECT_EQ(notice.textChoice, 0);

    world.g.PauseFlag = 1;
    GetSceneState().sceneId = kSceneTitle;
    UpdateNetworkNoticeOverlayMode();
    EXPECT_EQ(notice.state, MatchNotice::kWaitingPolled);
    EXPECT_EQ(notice.textChoice, 1);

    world.g.PauseFlag = 0;
    GetSceneState().sceneId = kSceneBattle;
    notice.state = MatchNotice::kFadingToMatch;
    UpdateNetworkNoticeOverlayMode();
    EXPECT_EQ(notice.state, MatchNotice::kFadingToMatch);
    GetSceneState() = SceneState{};
}
